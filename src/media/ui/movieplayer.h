// A movie in a panel: the picture above a small play bar of its own
// (play/pause, position, time). It plays whatever GStreamer can decode and
// reports a movie it cannot open or decode once, through failed(), from the
// event loop, so the receiver may free it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QMediaPlayer;
class QAudioOutput;
class QSlider;
class QToolButton;
class QVideoFrame;
class QVideoSink;

namespace kx {

// The movie's picture: each frame drawn, kept to its shape on black, in the
// window's own painting. It has no window of its own, so the page's texts and
// pictures around and over it (many see-through) draw as they always do.
class MoviePicture : public QWidget {
    Q_OBJECT
public:
    explicit MoviePicture(QWidget* parent);
    void setFrame(const QVideoFrame& frame);
    // The frame on show; null before the first.
    const QImage& frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
};

class MoviePlayer : public QWidget {
    Q_OBJECT
public:
    explicit MoviePlayer(QWidget* parent);
    ~MoviePlayer() override;

    // Starts loading the file; a failure arrives later as failed().
    void open(const QString& path);
    void playFromStart();
    void togglePlay();
    // Stops and lets go of the file at once; nothing is reported afterwards.
    void stopAndFree();

    QString file() const { return file_; }
    bool isPlaying() const;
    bool hasFailed() const { return failed_; }
    QMediaPlayer* mediaPlayer() const { return player; }
    QToolButton* playButton() const { return playPause; }
    QSlider* positionBar() const { return position; }
    QLabel* timeLabel() const { return time; }
    // The picture the frames are drawn in.
    MoviePicture* picture() const { return video; }

    // How long a movie may stay loading before it counts as not openable.
    static void setLoadTimeout(int milliseconds);

    // What the play bar's controls are called for assistive technology, in
    // the chosen language; empty keeps the English fallback.
    void setControlNames(const QString& play, const QString& pause, const QString& position);

signals:
    void failed();

private:
    void fail();
    void showPosition(qint64 positionMs);
    void showState();

    QMediaPlayer* player = nullptr;
    QAudioOutput* audio = nullptr;
    MoviePicture* video = nullptr;
    QVideoSink* frames = nullptr; // lives on the frame thread
    QToolButton* playPause = nullptr;
    QSlider* position = nullptr;
    QLabel* time = nullptr;
    QTimer loadWatch;
    QString file_;
    QString playName = QStringLiteral("Play");
    QString pauseName = QStringLiteral("Pause");
    bool failed_ = false;
    bool freed = false;
};

} // namespace kx
