// The one sound device of the player: opening a file closes the one before,
// so at most one sound plays at a time. Playback never blocks the caller.
#pragma once

#include <QString>
#include <memory>

class QMediaPlayer;
class QAudioOutput;

namespace kx {

class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Holds the file's device on success.
    bool open(const QString& path);
    void close();
    void stop();
    // From the beginning, without waiting.
    void play();
    void seekTo(qint64 positionMs);

    bool isOpen() const { return !openedFile.isEmpty(); }
    bool isPlaying() const;
    // The file the device holds, empty when none.
    QString currentFile() const { return openedFile; }
    // Playing position in milliseconds; 0 without a device.
    qint64 position() const;

private:
    void ensureDevice();
    void discardDevice();

    std::unique_ptr<QAudioOutput> output;
    std::unique_ptr<QMediaPlayer> player;
    QString openedFile;
    quint64 openCount = 0;
};

} // namespace kx
