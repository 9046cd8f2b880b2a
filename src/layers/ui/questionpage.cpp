#include "layers/ui/questionpage.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "layers/colour.h"
#include "layers/mediapath.h"
#include "layers/pageblocks.h"
#include "layers/ui/loadpicture.h"
#include "layers/ui/pagecanvas.h"
#include "layers/ui/pagehost.h"

#include <filesystem>

namespace kx {
namespace {

constexpr size_t kMinLayerLength = 20;  // fields, texts, pictures, shapes, videos, panels
constexpr size_t kMinAnswerLength = 30; // buttons and drag items
constexpr size_t kMinLoopLength = 5;    // a shorter block ends its kind's loop

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

} // namespace

QuestionPage::QuestionPage(PageHost& host, QWidget* parent)
    : host_(host), canvas_(new PageCanvas(parent)), factory_(std::make_unique<LayerFactory>()) {
    canvas_->paintBackground = [this](QPainter& painter) {
        if (backgroundLayer_) backgroundLayer_->paint(painter);
    };
    canvas_->afterPaint = [this] { host_.pagePainted(); };
    canvas_->onBareMouseMove = [this] { hideHoverImages(); };
}

QuestionPage::~QuestionPage() {
    // The host may be half destroyed by now: release without calling it.
    releaseLayers();
    delete canvas_.data();
}

void QuestionPage::setLayerFactory(std::unique_ptr<LayerFactory> factory) {
    factory_ = factory ? std::move(factory) : std::make_unique<LayerFactory>();
}

template <class T, size_t N>
std::unique_ptr<T>* QuestionPage::freeSlot(std::array<std::unique_ptr<T>, N>& slotList) {
    for (auto& slot : slotList)
        if (!slot) return &slot;
    return nullptr;
}

std::string QuestionPage::resolveMediaPath(std::string_view reference) const {
    return kx::resolveMediaPath(reference, host_.mediaNames(), host_.mediaFiles(), host_.workFolder());
}

void QuestionPage::setPageColour(std::string_view colourText) {
    if (auto colour = parseColour(colourText)) canvas_->setPageColour(QColor::fromRgb(*colour));
}

// ---- building and clearing ----

void QuestionPage::buildPage(const std::string& questionFile) {
    currentPage_ = questionFile;
    BlockWalk text(questionFile);
    const int runState = host_.runState();

    if (!backgroundLayer_) backgroundLayer_ = std::make_unique<kxBackground>(canvas_, *this);
    if (std::string value = getTagValue(questionFile, "kxBackground"); !value.empty()) {
        backgroundLayer_->setDefinition(std::move(value));
        backgroundLayer_->prepare(canvas_->width(), canvas_->height());
    }

    if (runState != 1) {
        for (int i = 0; i < kLayerSlots; ++i) {
            const std::string block = takeFirstBlock(text, "kxButton");
            if (block.size() < kMinAnswerLength) break;
            addButtonLayer(block);
        }
    }
    for (int i = 0; i < kLayerSlots; ++i) {
        const std::string block = takeFirstBlock(text, "kxPicture");
        if (block.size() < kMinLoopLength) break;
        addPictureLayer(block);
    }
    for (int i = 0; i < kLayerSlots; ++i) {
        const std::string block = takeFirstBlock(text, "kxShape");
        if (block.size() < kMinLoopLength) break;
        addShapeLayer(block);
    }
    for (int i = 0; i < kLayerSlots; ++i) {
        const std::string block = takeFirstBlock(text, "kxText");
        if (block.size() < kMinLoopLength) break;
        addTextLayer(block);
    }

    // Depth 9 lies lowest; within a depth pictures < shapes < buttons < texts.
    for (int d = 9; d >= 0; --d) {
        for (auto& layer : pictureLayers_)
            if (layer) layer->show(d, "0", canvas_);
        for (auto& layer : shapeLayers_)
            if (layer) layer->show(d, "0", canvas_);
        for (auto& layer : buttonLayers_)
            if (layer) layer->show(d);
        for (auto& layer : textLayers_)
            if (layer) layer->show(d, "0", canvas_);
    }

    if (runState != 1) {
        for (int i = 0; i < kLayerSlots; ++i) {
            const std::string block = takeFirstBlock(text, "kxField");
            if (block.size() < kMinLoopLength) break;
            addFieldLayer(block);
        }
        for (int i = 0; i < kLayerSlots; ++i) {
            const std::string block = takeFirstBlock(text, "kxDrag");
            if (block.size() < kMinLoopLength) break;
            addDragLayer(block);
        }
    }
    for (int i = 0; i < kVideoSlots; ++i) {
        const std::string block = takeFirstBlock(text, "kxVideo");
        if (block.size() < kMinLoopLength) break;
        addVideoLayer(block);
    }
    for (auto& layer : videoLayers_)
        if (layer) layer->showFor("0", canvas_);
    for (int i = 0; i < kFeedbackSlots; ++i) {
        const std::string block = takeFirstBlock(text, "kxFeedback");
        if (block.size() < kMinLoopLength) break;
        addFeedbackLayer(block);
    }
    raiseWindowed();

    if (runState > 3) host_.markPage();
}

void QuestionPage::clearPage() {
    host_.hideResultsReports();
    host_.playSoundFile("0");
    releaseLayers();
    if (canvas_) canvas_->update();
}

void QuestionPage::releaseLayers() {
    clearSelections();
    if (backgroundLayer_) backgroundLayer_->release();
    backgroundLayer_.reset();
    auto releaseAll = [](auto& slotList) {
        for (auto& layer : slotList) {
            if (!layer) continue;
            layer->release();
            layer.reset();
        }
    };
    releaseAll(fieldLayers_);
    releaseAll(textLayers_);
    releaseAll(pictureLayers_);
    releaseAll(feedbackLayers_);
    releaseAll(shapeLayers_);
    releaseAll(videoLayers_);
    releaseAll(buttonLayers_);
    releaseAll(dragLayers_);
    tickImage_ = QPixmap();
    crossImage_ = QPixmap();
}

// ---- creators ----

bool QuestionPage::addButtonLayer(const std::string& block) {
    if (block.size() < kMinAnswerLength || getTagValue(block, "buttonMarkIfSelected").empty()) return false;
    auto* slot = freeSlot(buttonLayers_);
    if (!slot) return false;
    *slot = factory_->makeButton(block, *this);
    return *slot != nullptr;
}

bool QuestionPage::addPictureLayer(const std::string& block) {
    if (block.size() < kMinLayerLength) return false;
    auto* slot = freeSlot(pictureLayers_);
    if (!slot) return false;
    *slot = std::make_unique<kxPicture>(block, canvas_, *this);
    return true;
}

bool QuestionPage::addShapeLayer(const std::string& block) {
    if (block.size() < kMinLayerLength) return false;
    auto* slot = freeSlot(shapeLayers_);
    if (!slot) return false;
    *slot = std::make_unique<kxShape>(block, canvas_, *this);
    return true;
}

bool QuestionPage::addTextLayer(const std::string& block) {
    if (block.size() < kMinLayerLength) return false;
    auto* slot = freeSlot(textLayers_);
    if (!slot) return false;
    *slot = std::make_unique<kxText>(block, canvas_, *this);
    return true;
}

bool QuestionPage::addFieldLayer(const std::string& block) {
    if (block.size() < kMinLayerLength) return false;
    auto* slot = freeSlot(fieldLayers_);
    if (!slot) return false;
    *slot = factory_->makeField(block, *this); // a field shows itself when made
    return *slot != nullptr;
}

bool QuestionPage::addDragLayer(const std::string& block) {
    if (block.size() < kMinAnswerLength) return false;
    auto* slot = freeSlot(dragLayers_);
    if (!slot) return false;
    *slot = factory_->makeDrag(block, *this);
    if (!*slot) return false;
    (*slot)->show();
    return true;
}

bool QuestionPage::addVideoLayer(const std::string& block) {
    if (block.size() < kMinLayerLength) return false;
    auto* slot = freeSlot(videoLayers_);
    if (!slot) return false;
    *slot = factory_->makeVideo(block, *this);
    return *slot != nullptr;
}

bool QuestionPage::addFeedbackLayer(const std::string& block) {
    if (block.size() < kMinLayerLength) return false;
    auto* slot = freeSlot(feedbackLayers_);
    if (!slot) return false;
    *slot = factory_->makeFeedback(block, *this);
    return *slot != nullptr;
}

// ---- answers ----

void QuestionPage::collectAnswers(std::string& questionFileList, int shownPage) {
    // No page of the list on screen (e.g. the last pre-test page before the
    // test's first page): nothing of this list to write back.
    if (currentPage_.size() < 11 || shownPage < 0) return;
    std::string page = withoutAnswerBlocks(currentPage_);
    for (auto& layer : fieldLayers_)
        if (layer) page += layer->answerRecord();
    for (auto& layer : buttonLayers_)
        if (layer) page += layer->answerRecord();
    for (auto& layer : dragLayers_)
        if (layer) page += layer->answerRecord();
    currentPage_ = std::move(page);
    questionFileList = setTagValue(questionFileList, questionFileTag(shownPage), currentPage_);
}

void QuestionPage::loadMarkImages() {
    const std::string exeBase = getTagValue(currentPage_, "exeBase");
    auto load = [&](const char* tag, const char* fallback) {
        std::string path = resolveMediaPath(getTagValue(currentPage_, tag));
        if (!fileExists(path)) path = resolveMediaPath(exeBase + fallback);
        return loadPicture(path);
    };
    tickImage_ = load("tickFileAbs", "tick.gif");
    crossImage_ = load("crossFileAbs", "cross.gif");
}

void QuestionPage::playQuestionAudio() {
    const std::string reference = getTagValue(currentPage_, "questionAudioAbs");
    if (reference == "0") return;
    const std::string path = resolveMediaPath(reference);
    if (fileExists(path) && mediaFileLooksValid(path)) host_.playSoundFile(path);
}

// ---- selection limit and overlap ----

int QuestionPage::numSelections() const {
    return getTagInt(currentPage_, "numSelections", 0);
}

void QuestionPage::buttonSelected(ButtonLayer* layer) {
    if (ButtonLayer* oldest = selectedButtons_.select(layer, numSelections())) oldest->forceDeselect();
}

void QuestionPage::buttonDeselected(ButtonLayer* layer) {
    selectedButtons_.deselect(layer);
}

void QuestionPage::dragSelected(DragLayer* layer) {
    if (DragLayer* oldest = selectedDrags_.select(layer, numSelections())) oldest->forceDeselect();
}

void QuestionPage::dragDeselected(DragLayer* layer) {
    selectedDrags_.deselect(layer);
}

void QuestionPage::clearSelections() {
    selectedButtons_.clear();
    selectedDrags_.clear();
}

bool QuestionPage::dragIntersects(const DragLayer* layer, const EdgeRect& rect) const {
    for (const auto& other : dragLayers_) {
        if (!other || other.get() == layer) continue;
        const auto area = other->controlRect();
        if (!area) continue;
        const EdgeRect edges{area->left(), area->top(), area->left() + area->width(),
                             area->top() + area->height()};
        if (rectsOverlap(rect, edges)) return true;
    }
    return false;
}

// ---- hover, feedback, subtitles ----

void QuestionPage::hideHoverImages() {
    for (auto& layer : pictureLayers_)
        if (layer) layer->hideHover();
    for (auto& layer : buttonLayers_)
        if (layer) layer->hideHover();
    for (auto& layer : dragLayers_)
        if (layer) layer->hideHover();
}

void QuestionPage::showFeedbackLayers(const std::string& feedbackId, QWidget* parent) {
    for (int d = 9; d >= 0; --d) {
        for (auto& layer : pictureLayers_)
            if (layer) layer->show(d, feedbackId, parent);
        for (auto& layer : shapeLayers_)
            if (layer) layer->show(d, feedbackId, parent);
        for (auto& layer : textLayers_)
            if (layer) layer->show(d, feedbackId, parent);
    }
    for (auto& layer : videoLayers_)
        if (layer) layer->showFor(feedbackId, parent);
}

void QuestionPage::hideFeedbackLayers(const std::string& feedbackId) {
    auto hide = [&](auto& slotList) {
        for (auto& layer : slotList) {
            if (!layer || layer->feedbackId() != feedbackId) continue;
            layer->release();
            layer->unplace();
        }
    };
    hide(pictureLayers_);
    hide(shapeLayers_);
    hide(textLayers_);
    hide(videoLayers_);
}

void QuestionPage::subtitlesChanged() {
    for (auto& layer : textLayers_) {
        // Only texts on screen: the page's own, or those of a panel now shown.
        if (layer && layer->isSubtitle() && layer->placed()) layer->draw(-1);
    }
    // A subtitle that appears takes its place at its own depth, not on top.
    restack();
}

void QuestionPage::restack() {
    for (int d = 9; d >= 0; --d) {
        for (auto& layer : pictureLayers_)
            if (layer && layer->depth() == d) layer->raiseControls();
        for (auto& layer : shapeLayers_)
            if (layer && layer->depth() == d) layer->raiseControls();
        for (auto& layer : buttonLayers_)
            if (layer && getTagInt(layer->definition(), "ButtonLayer", 6) == d) layer->raiseControls();
        for (auto& layer : textLayers_)
            if (layer && layer->depth() == d) layer->raiseControls();
    }
    for (auto& layer : dragLayers_)
        if (layer) layer->raiseControls();
    raiseWindowed();
}

void QuestionPage::raiseWindowed() {
    canvas_->raiseWindowed();
}

// ---- marking ----

MarkSums QuestionPage::markPage(bool feedbackOn) {
    MarkSums sums;
    for (auto& layer : fieldLayers_)
        if (layer) layer->mark(tickImage_, crossImage_, sums);
    for (auto& layer : buttonLayers_)
        if (layer) layer->mark(tickImage_, crossImage_, sums);
    for (auto& layer : dragLayers_)
        if (layer) layer->mark(tickImage_, crossImage_, sums);
    if (!feedbackOn) return sums;

    for (auto& panel : feedbackLayers_)
        if (panel) panel->release();
    const bool showAll = getTagInt(currentPage_, "ShowAllFeedbackMatches", 0) != 0;
    bool alreadyShown = false;
    for (auto& panel : feedbackLayers_)
        if (panel &&
            panel->showIfMatched(sums.score, sums.minimum, sums.maximum, showAll, alreadyShown, false))
            alreadyShown = true;
    if (!alreadyShown) {
        for (auto& panel : feedbackLayers_)
            if (panel) panel->showIfMatched(sums.score, sums.minimum, sums.maximum, showAll, false, true);
    }
    raiseWindowed();
    return sums;
}

bool QuestionPage::hasStartTestPicture() const {
    for (const auto& layer : pictureLayers_)
        if (layer && layer->isStartTest()) return true;
    return false;
}

} // namespace kx
