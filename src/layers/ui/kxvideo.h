// The movie layer: a panel at the layer's rectangle, on the page or on its
// feedback panel, playing the movie with a play bar of its own. Flash movies
// have no player on this platform. A movie that cannot be shown leaves a note
// in the page record, so the failure is kept with the candidate's answers.
#pragma once

#include "kxutils/languagetext.h"

#include "layers/ui/answerlayers.h"
#include "media/ui/movieplayer.h"

#include <QFrame>
#include <QPointer>
#include <cstdint>
#include <memory>

namespace kx {

class kxVideo : public VideoLayer {
public:
    kxVideo(std::string definition, QuestionPage& page, bool flashAvailable);
    ~kxVideo() override;

    void showFor(std::string_view feedbackId, QWidget* parent) override;
    void release() override;

    QFrame* panel() const { return panel_; }
    MoviePlayer* movie() const { return movie_; }

private:
    void show(std::string_view feedbackId);
    // Makes and opens the movie and starts it by the start rules; runs from
    // the event loop, so that building a page never waits for a movie.
    void openMovie(const std::string& path, const std::string& feedbackId, uint64_t shownOnPage);
    void startIfDue(std::string_view feedbackId);
    void closeMovie();
    void movieFailed(uint64_t shownOnPage);
    // Language text 86 or 87 under the entry named by text 85.
    void recordFailure(kx::LanguageText note);

    QPointer<QFrame> panel_;
    QPointer<MoviePlayer> movie_;
    // Context of the queued opening: gone with the layer or its release, so
    // an opening still queued then never runs.
    std::unique_ptr<QObject> pendingOpen_;
    bool flashAvailable_;
};

} // namespace kx
