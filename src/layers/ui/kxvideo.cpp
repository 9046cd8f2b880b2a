/*
 * Shows a movie layer in two steps: show() puts up a black panel at once and queues openMovie(),
 * which makes the player from the event loop. A later show() that finds the player only asks
 * startIfDue() whether to play from the start. closeMovie() undoes the second step, whether still
 * queued or done, and release() frees the panel as well. Failures are noted in the page record.
 */
#include "layers/ui/kxvideo.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "layers/ui/pagecanvas.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "layers/ui/screenscale.h"
#include "media/ui/movieplayer.h"
#include "media/videostart.h"

#include <QFile>
#include <algorithm>
#include <filesystem>

namespace kx {
namespace {

// The dot is kept: "Clip.SWF" gives ".swf", and a name without an extension gives an empty string.
// The lambda takes unsigned char because tolower() is undefined for negative values.
std::string lowerExtensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

kxVideo::kxVideo(std::string definition, QuestionPage& page, bool flashAvailable)
    : VideoLayer(std::move(definition), page.canvas(), page), flashAvailable_(flashAvailable) {}

kxVideo::~kxVideo() {
    release();
}

void kxVideo::showFor(std::string_view feedbackId, QWidget* parent) {
    // A negative d makes acceptShow() ignore the depth, so the 0 has no effect and only the
    // feedback id decides.
    if (!acceptShow(-1, 0, feedbackId, parent)) return;
    show(feedbackId);
}

void kxVideo::show(std::string_view feedbackId) {
    if (!panel_) {
        panel_ = new QFrame(owner_);
        panel_->setObjectName(QStringLiteral("VideoPanel"));
        panel_->setFrameStyle(QFrame::NoFrame);
        panel_->setAutoFillBackground(true);
        QPalette desktop = panel_->palette();
        desktop.setColor(QPalette::Window, Qt::black);
        panel_->setPalette(desktop);
        // The mark lets PageCanvas::raiseWindowed() find the panel and lift it over unmarked
        // controls.
        markWindowed(panel_);
        panel_->setGeometry(onScreen(page_.scale(), readInt("VideoLeft", 0), readInt("VideoTop", 0),
                                     readInt("VideoWidth", 200), readInt("VideoHeight", 200)));
        panel_->show();
        panel_->raise();
    }

    const std::string path = resolve("videoFilePathAbs");
    const std::string extension = lowerExtensionOf(path);
    std::error_code error;
    // After closeMovie() the call at the end finds no player and does nothing.
    if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), error)) {
        closeMovie();
    } else if (mediaFileLooksValid(path)) {
        if (extension == ".swf") {
            closeMovie();
            // No Flash player exists here: the panel stays empty.
            if (!flashAvailable_) recordFailure(LanguageText::FlashNotAvailable);
        } else if (!movie_) {
            // A context object means an opening is already queued. Another show before it runs
            // adds no second one, and starting is left to openMovie().
            if (!pendingOpen_) {
                pendingOpen_ = std::make_unique<QObject>();
                // The id is copied because the view may not outlive this call. The page's
                // generation is taken now, so that movieFailed() can tell whether the page has
                // changed since.
                QMetaObject::invokeMethod(
                    pendingOpen_.get(),
                    [this, path, key = std::string(feedbackId), shownOnPage = page_.generation()] {
                        openMovie(path, key, shownOnPage);
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
    }
    startIfDue(feedbackId);
}

void kxVideo::openMovie(const std::string& path, const std::string& feedbackId, uint64_t shownOnPage) {
    // This runs inside an event of the context object: it goes later.
    pendingOpen_.release()->deleteLater();
    // The panel can have been deleted together with its owner while the call was queued.
    if (!panel_ || movie_) return;
    movie_ = new MoviePlayer(panel_);
    const PageHost& host = page_.host();
    movie_->setControlNames(host.namedText("MoviePlay"), host.namedText("MoviePause"),
                            host.namedText("MoviePosition"));
    movie_->setGeometry(panel_->rect());
    movie_->show();
    // Connected before open(), so a failure reported during that call is caught too; movieFailed()
    // then clears the player and startIfDue() finds none.
    QObject::connect(movie_, &MoviePlayer::failed, movie_, [this, shownOnPage] { movieFailed(shownOnPage); });
    movie_->open(QFile::decodeName(QByteArray::fromStdString(path)));
    startIfDue(feedbackId);
}

void kxVideo::startIfDue(std::string_view feedbackId) {
    if (movie_ && videoStartsByItself(page_.host().autoPlayOn(), feedbackId, readInt("videoAutoStart", 1),
                                      readInt("videoShowControls", 0)))
        movie_->playFromStart();
}

void kxVideo::movieFailed(uint64_t shownOnPage) {
    // This runs inside a signal of the player itself. That works because releaseControl() hides it
    // now and leaves the deletion to the event loop.
    release();
    // A page left since the movie was shown keeps no note of it.
    if (page_.generation() == shownOnPage) recordFailure(LanguageText::MovieCannotPlay);
}

void kxVideo::recordFailure(kx::LanguageText note) {
    std::string name = page_.host().rawLanguageText(LanguageText::MediaNote);
    // The entry needs a name even when the language text is empty.
    if (name.empty()) name = "mediaNote";
    page_.recordPageNote(name, page_.host().rawLanguageText(note));
}

void kxVideo::closeMovie() {
    pendingOpen_.reset();
    if (!movie_) return;
    // The player lives on until the event loop deletes it, and its failure handler holds this
    // layer. Cutting the connections first keeps stopping, or a late failure, from calling back
    // into it.
    QObject::disconnect(movie_, nullptr, nullptr, nullptr);
    movie_->stopAndFree();
    releaseControl(movie_);
}

void kxVideo::release() {
    // The player is a child of the panel, so it is stopped before the panel goes.
    closeMovie();
    releaseControl(panel_);
}

} // namespace kx
