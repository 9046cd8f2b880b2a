#include "media/ui/soundplayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace kx {

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
    stop();
    close();
}

void SoundPlayer::ensureDevice() {
    // Created on first use: the media back end is slow to start and many runs play nothing.
    if (player) return;
    output = std::make_unique<QAudioOutput>();
    player = std::make_unique<QMediaPlayer>();
    player->setAudioOutput(output.get());
}

bool SoundPlayer::open(const QString& path) {
    close();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    ensureDevice();
    player->setSource(QUrl::fromLocalFile(path));
    if (player->error() != QMediaPlayer::NoError) {
        player->setSource(QUrl());
        return false;
    }
    openedFile = path;
    return true;
}

void SoundPlayer::close() {
    if (!isOpen()) return;
    player->stop();
    player->setSource(QUrl());
    openedFile.clear();
}

bool SoundPlayer::isPlaying() const {
    return isOpen() && player->playbackState() == QMediaPlayer::PlayingState;
}

void SoundPlayer::stop() {
    if (isPlaying()) player->stop();
}

void SoundPlayer::seekTo(qint64 positionMs) {
    if (isOpen()) player->setPosition(positionMs);
}

void SoundPlayer::play() {
    if (!isOpen()) return;
    stop();
    seekTo(0);
    player->play();
}

} // namespace kx
