#include "media/ui/movieplayer.h"

#include "media/ui/mediabackend.h"

#include <QApplication>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

namespace kx {
namespace {

int loadTimeoutMs = 20000;
constexpr int kBarHeight = 22;

QString clockText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Movie frames are taken on a thread of their own. The back end's streaming
// thread hands each frame to the thread of the sink it draws into and waits
// for it to be taken; were that the window thread, stopping a playing movie
// there (leaving its page) would keep both waiting for the back end's whole
// timeout, some 300 ms. The thread is joined when the program ends.
class FrameThread {
public:
    static QThread* get() {
        static FrameThread holder;
        return holder.thread_.get();
    }
    ~FrameThread() {
        thread_->quit();
        thread_->wait();
    }
    FrameThread(const FrameThread&) = delete;
    FrameThread& operator=(const FrameThread&) = delete;

private:
    FrameThread() : thread_(std::make_unique<QThread>()) {
        thread_->setObjectName(QStringLiteral("movie frames"));
        thread_->start();
    }
    std::unique_ptr<QThread> thread_;
};

} // namespace

MoviePicture::MoviePicture(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MoviePicture::setFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    frame_ = frame.toImage();
    update();
}

void MoviePicture::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull()) return;
    QRect target(QPoint(), frame_.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}

void MoviePlayer::setLoadTimeout(int milliseconds) {
    loadTimeoutMs = milliseconds;
}

MoviePlayer::MoviePlayer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MoviePlayer"));
    useGStreamerBackend();
    player = new QMediaPlayer(this);
    audio = new QAudioOutput(this);
    player->setAudioOutput(audio);
    video = new MoviePicture(this);
    video->setObjectName(QStringLiteral("MovieVideo"));
    // The player draws into a sink on the frame thread, which passes each
    // frame on to the picture.
    frames = new QVideoSink;
    frames->moveToThread(FrameThread::get());
    connect(frames, &QVideoSink::videoFrameChanged, video, &MoviePicture::setFrame, Qt::QueuedConnection);
    player->setVideoOutput(frames);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("MovieBar"));
    bar->setFixedHeight(kBarHeight);
    bar->setAutoFillBackground(true);
    // The panel is dark; the bar keeps the ordinary colours so its icon and time read.
    bar->setPalette(QApplication::palette());
    playPause = new QToolButton(bar);
    playPause->setObjectName(QStringLiteral("MoviePlay"));
    playPause->setAutoRaise(true);
    // Reached with Tab (Space plays and pauses); a click leaves the focus where it was.
    playPause->setFocusPolicy(Qt::TabFocus);
    position = new QSlider(Qt::Horizontal, bar);
    position->setObjectName(QStringLiteral("MoviePosition"));
    position->setFocusPolicy(Qt::TabFocus);
    position->setAccessibleName(QStringLiteral("Movie position"));
    position->setRange(0, 0);
    // The arrow keys step five seconds, Page Up and Page Down thirty.
    position->setSingleStep(5000);
    position->setPageStep(30000);
    time = new QLabel(bar);
    time->setObjectName(QStringLiteral("MovieTime"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 0, 4, 0);
    barLayout->setSpacing(4);
    barLayout->addWidget(playPause);
    barLayout->addWidget(position, 1);
    barLayout->addWidget(time);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(video, 1);
    layout->addWidget(bar);

    connect(playPause, &QToolButton::clicked, this, &MoviePlayer::togglePlay);
    connect(position, &QSlider::sliderMoved, player, &QMediaPlayer::setPosition);
    // Keys and clicks on the groove: the slider has moved, the value not yet.
    connect(position, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove && !freed) player->setPosition(position->sliderPosition());
    });
    connect(player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        position->setRange(0, static_cast<int>(duration));
        showPosition(player->position());
    });
    connect(player, &QMediaPlayer::positionChanged, this, &MoviePlayer::showPosition);
    connect(player, &QMediaPlayer::playbackStateChanged, this, &MoviePlayer::showState);
    connect(player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError) fail();
    });
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) fail();
        if (status != QMediaPlayer::LoadingMedia) loadWatch.stop();
    });
    // A damaged file can keep the back end loading for ever.
    loadWatch.setSingleShot(true);
    connect(&loadWatch, &QTimer::timeout, this, [this] {
        if (player->mediaStatus() == QMediaPlayer::LoadingMedia) fail();
    });
    showState();
    showPosition(0);
}

MoviePlayer::~MoviePlayer() {
    stopAndFree();
    // The player goes first: its pipeline holds the frame sink until then.
    delete player;
    player = nullptr;
    frames->deleteLater(); // on its own thread
}

void MoviePlayer::setControlNames(const QString& play, const QString& pause, const QString& positionName) {
    if (!play.isEmpty()) playName = play;
    if (!pause.isEmpty()) pauseName = pause;
    if (!positionName.isEmpty()) position->setAccessibleName(positionName);
    showState();
}

void MoviePlayer::open(const QString& path) {
    if (freed) return;
    file_ = path;
    failed_ = false;
    loadWatch.start(loadTimeoutMs);
    player->setSource(QUrl::fromLocalFile(path));
}

void MoviePlayer::playFromStart() {
    if (freed || failed_ || file_.isEmpty()) return;
    player->stop();
    player->setPosition(0);
    player->play();
}

void MoviePlayer::togglePlay() {
    if (freed || failed_ || file_.isEmpty()) return;
    if (player->playbackState() == QMediaPlayer::PlayingState)
        player->pause();
    else
        player->play();
}

void MoviePlayer::stopAndFree() {
    if (freed) return;
    freed = true;
    loadWatch.stop();
    player->disconnect(this);
    player->stop();
    player->setSource(QUrl());
}

bool MoviePlayer::isPlaying() const {
    return !freed && player->playbackState() == QMediaPlayer::PlayingState;
}

void MoviePlayer::fail() {
    if (failed_ || freed) return;
    failed_ = true;
    loadWatch.stop();
    // Reported from the event loop: the receiver frees this widget, which
    // must not happen inside the back end's own call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!freed) emit failed();
        },
        Qt::QueuedConnection);
}

void MoviePlayer::showPosition(qint64 positionMs) {
    if (!position->isSliderDown()) position->setValue(static_cast<int>(positionMs));
    time->setText(clockText(positionMs) + QStringLiteral(" / ") + clockText(player->duration()));
}

void MoviePlayer::showState() {
    const bool playing = player->playbackState() == QMediaPlayer::PlayingState;
    playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    // Named by what a press does now.
    const QString& name = playing ? pauseName : playName;
    playPause->setAccessibleName(name);
    playPause->setToolTip(name);
}

} // namespace kx
