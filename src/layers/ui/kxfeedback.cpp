#include "layers/ui/kxfeedback.h"

#include "kxutils/filters.h"
#include "layers/colour.h"
#include "layers/feedbackrules.h"
#include "layers/ui/pagecanvas.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"

#include <filesystem>

namespace kx {

kxFeedback::kxFeedback(std::string definition, QWidget* owner, QuestionPage& page)
    : FeedbackLayer(std::move(definition), owner, page) {}

kxFeedback::~kxFeedback() {
    // The page releases its panels (and their layers) before destroying them;
    // here only the control may be left.
    releaseControl(panel_);
}

bool kxFeedback::showIfMatched(int32_t score, int32_t minimum, int32_t maximum, bool showAll,
                               bool alreadyShown, bool secondPass) {
    if (!feedbackShows(feedbackRule(definition_), score, minimum, maximum, showAll, alreadyShown, secondPass))
        return false;
    display();
    return true;
}

void kxFeedback::display() {
    if (!owner_) return;
    std::string sound = "0";
    {
        const std::string path = resolve("FeedbackAudioAbs");
        std::error_code ec;
        if (!path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec) &&
            mediaFileLooksValid(path))
            sound = path;
    }

    if (!panel_) {
        panel_ = new QFrame(owner_);
        markWindowed(panel_);
        panel_->setAutoFillBackground(true);
        applyStyle(0); // a new panel starts raised
    }
    panel_->setGeometry(readInt("FeedbackLeft", 0), readInt("FeedbackTop", 0), readInt("FeedbackWidth", 20),
                        readInt("FeedbackHeight", 20));
    // Missing or unknown colour: the panel keeps its colour.
    if (const auto colour = parseColour(readText("FeedbackColor"))) {
        QPalette palette = panel_->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(*colour));
        panel_->setPalette(palette);
    }
    applyStyle(readInt("FeedbackStyle", 0));
    panel_->show();
    panel_->raise();

    if (sound != "0") page_.host().playSoundFile(sound);
    page_.showFeedbackLayers(id(), panel_);
}

void kxFeedback::applyStyle(int style) {
    switch (style) {
    case 0: // raised bevel, no border
        panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel_->setLineWidth(1);
        break;
    case 1: // lowered bevel, no border
        panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel_->setLineWidth(1);
        break;
    case 2: // single-line border
        panel_->setFrameStyle(QFrame::Box | QFrame::Plain);
        panel_->setLineWidth(1);
        break;
    case 3:
        panel_->setFrameStyle(QFrame::NoFrame);
        break;
    default: // other values keep the look the panel has
        break;
    }
}

void kxFeedback::release() {
    page_.hideFeedbackLayers(id());
    releaseControl(panel_);
}

} // namespace kx
