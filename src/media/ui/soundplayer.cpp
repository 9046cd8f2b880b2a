#include "media/ui/soundplayer.h"

#include "media/ui/mediabackend.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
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
    useGStreamerBackend();
    output = std::make_unique<QAudioOutput>();
    player = std::make_unique<QMediaPlayer>();
    player->setAudioOutput(output.get());
    // A file that cannot be decoded (damaged, cut short, not what its name
    // says) ends like a failed open: the device is given up, since the back
    // end keeps a failed player in a state where it refuses to play again.
    // The error may come from inside the back end's own call, so this waits
    // for the event loop, and an error of a file opened before is ignored.
    auto failed = [this] {
        const quint64 failedOpen = openCount;
        QTimer::singleShot(0, player.get(), [this, failedOpen] {
            if (failedOpen == openCount && player) discardDevice();
        });
    };
    QObject::connect(player.get(), &QMediaPlayer::errorOccurred, player.get(), failed);
    QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, player.get(),
                     [failed](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::InvalidMedia) failed();
                     });
}

void SoundPlayer::discardDevice() {
    ++openCount;
    openedFile.clear();
    player->disconnect();
    player->setSource(QUrl());
    player.release()->deleteLater();
    output.release()->deleteLater();
}

bool SoundPlayer::open(const QString& path) {
    close();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    ensureDevice();
    ++openCount;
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

qint64 SoundPlayer::position() const {
    return isOpen() ? player->position() : 0;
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
