/*
 * Shows a coloured panel when the marks meet its criteria, and tells screen readers about it.
 * showIfMatched() tests the rule and hands over to display(), which creates or reuses the panel,
 * places and styles it, starts its sound, has the page put the matching layers on it and then
 * calls announce(). The announcement reads the text labels back from the panel, so it has to come
 * last. release() takes the layers and the panel away again, and a later display() builds a new
 * panel.
 */
#include "layers/ui/kxfeedback.h"

#include "kxutils/filters.h"
#include "layers/colour.h"
#include "layers/feedbackrules.h"
#include "layers/ui/kxtext.h"
#include "layers/ui/pagecanvas.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "layers/ui/screenscale.h"
#include "widgets/ui/accessfactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace kx {
namespace {

// Null for any other object lets Qt go on to its other accessibility factories.
QAccessibleInterface* panelAccessible(const QString&, QObject* object) {
    if (auto* panel = dynamic_cast<FeedbackPanel*>(object))
        return pageAreaAccessible(panel, QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

FeedbackPanel::FeedbackPanel(QWidget* parent) : QFrame(parent) {
    installAccessibleFactory(panelAccessible);
}

kxFeedback::kxFeedback(std::string definition, QWidget* owner, QuestionPage& page)
    : FeedbackLayer(std::move(definition), owner, page) {}

kxFeedback::~kxFeedback() {
    // The page releases its panels (and their layers) before destroying them;
    // here only the control may be left.
    releaseControl(panel_);
}

// The result reports that the criteria matched, not that a panel appeared: without an owner
// display() returns early.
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
        // "0" stands for no sound. The error_code overload makes a missing or unreadable path
        // count as no file instead of throwing.
        const std::string path = resolve("FeedbackAudioAbs");
        std::error_code ec;
        if (!path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec) &&
            mediaFileLooksValid(path))
            sound = path;
    }

    if (!panel_) {
        panel_ = new FeedbackPanel(owner_);
        markWindowed(panel_);
        // Qt fills the background from the palette's Window role, the one FeedbackColor replaces
        // below; without this the colour would not show.
        panel_->setAutoFillBackground(true);
        applyStyle(0); // a new panel starts raised
    }
    // Set at every display, so a reused panel also follows the current zoom.
    panel_->setGeometry(onScreen(page_.scale(), readInt("FeedbackLeft", 0), readInt("FeedbackTop", 0),
                                 readInt("FeedbackWidth", 20), readInt("FeedbackHeight", 20)));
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
    announce();
}

QString kxFeedback::spokenText() const {
    std::vector<std::pair<QPoint, QString>> texts;
    for (const auto& layer : page_.textLayers()) {
        if (!layer || layer->feedbackId() != id() || !layer->placed()) continue;
        const QLabel* label = layer->label();
        // Visibility is asked relative to the panel, so a label counts even while a parent of the
        // panel is hidden.
        if (!label || label->parentWidget() != panel_ || !label->isVisibleTo(panel_)) continue;
        // Line breaks and runs of spaces become single spaces, and a label of blanks drops out.
        const QString text = label->text().simplified();
        if (!text.isEmpty()) texts.emplace_back(label->pos(), text);
    }
    // Top to bottom, then left to right.
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    QStringList parts;
    for (const auto& text : texts)
        parts << text.second;
    return parts.join(QLatin1Char(' '));
}

// Said once the panel's texts are on it: the panel is named by them (a
// panel without texts by its kind) and an alert goes out.
void kxFeedback::announce() {
    QString text = spokenText();
    if (text.isEmpty()) text = page_.host().namedText("FeedbackPanel");
    // The name is set before the activity check, so a screen reader started later still finds it,
    // and before the alert, which leads readers to ask for it.
    if (panel_->accessibleName() != text) panel_->setAccessibleName(text);
    if (!QAccessible::isActive()) return;
    QAccessibleEvent alert(panel_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// With style 7 a new panel stays raised from the earlier applyStyle(0), while a reused one keeps
// its last look.
void kxFeedback::applyStyle(int style) {
    switch (style) {
    case 0: // raised bevel, no border
        panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel_->setLineWidth(page_.scale().toScreen(1));
        break;
    case 1: // lowered bevel, no border
        panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel_->setLineWidth(page_.scale().toScreen(1));
        break;
    case 2: // single-line border
        panel_->setFrameStyle(QFrame::Box | QFrame::Plain);
        panel_->setLineWidth(page_.scale().toScreen(1));
        break;
    case 3:
        panel_->setFrameStyle(QFrame::NoFrame);
        break;
    default: // other values keep the look the panel has
        break;
    }
}

void kxFeedback::release() {
    // Goes first, while the panel still exists, because the labels shown on it are its child
    // widgets.
    page_.hideFeedbackLayers(id());
    releaseControl(panel_);
}

} // namespace kx
