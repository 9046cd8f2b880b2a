// Real sounds and movies for the media tests, made at test time by
// GStreamer's own test sources (nothing binary is kept in the repository),
// and files damaged on purpose.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace kxtest {

enum class Media { Wav, Mp3, OggVideo, WebmVideo };

inline bool gstLaunchAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty();
}

// A short tone (WAV, MP3 at 22050 Hz, which the media check knows by its
// first bytes) or a 2-second test picture (Theora/Ogg, VP8/WebM).
inline bool makeMedia(Media kind, const std::string& path, int seconds = 1) {
    const QString out = QStringLiteral("location=") + QString::fromStdString(path);
    const QString tone = QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=2205 ! audioconvert ! "
                                        "audioresample ! audio/x-raw,format=S16LE,rate=22050,channels=1")
                             .arg(seconds * 10);
    const QString picture = QStringLiteral("videotestsrc num-buffers=%1 pattern=ball ! "
                                           "video/x-raw,width=160,height=120,framerate=15/1")
                                .arg(seconds * 15);
    QString pipeline;
    switch (kind) {
    case Media::Wav:
        pipeline = tone + " ! wavenc ! filesink " + out;
        break;
    case Media::Mp3:
        pipeline = tone + " ! lamemp3enc ! filesink " + out;
        break;
    case Media::OggVideo:
        pipeline = picture + " ! theoraenc ! oggmux ! filesink " + out;
        break;
    case Media::WebmVideo:
        pipeline = picture + " ! vp8enc ! webmmux ! filesink " + out;
        break;
    }
    QProcess gst;
    gst.start(QStringLiteral("gst-launch-1.0"),
              QStringList{QStringLiteral("-q")} + QProcess::splitCommand(pipeline));
    return gst.waitForFinished(30000) && gst.exitStatus() == QProcess::NormalExit && gst.exitCode() == 0 &&
           QFile(QString::fromStdString(path)).size() > 0;
}

// The first bytes of a real file followed by bytes that decode as nothing.
inline bool writeDamaged(const std::string& from, const std::string& to, qint64 keep, qint64 junk) {
    QFile source(QString::fromStdString(from));
    if (!source.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = source.read(keep);
    for (qint64 i = 0; i < junk; ++i)
        bytes += static_cast<char>((i * 7919 + 13) % 251);
    QFile target(QString::fromStdString(to));
    return target.open(QIODevice::WriteOnly) && target.write(bytes) == bytes.size();
}

// Pumps events until done() holds or the time is up; the result of done().
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 5000) {
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace kxtest
