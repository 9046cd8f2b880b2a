/*
 * Builds a question page from its tagged record, keeps its layers in fixed slots, and writes the
 * answers back into the record. buildPage takes blocks kind by kind, notes in taken_ which answer
 * block became which layer, and shows the layers by depth; collectAnswers later uses those notes
 * to put each answer in its block's place. Marking, selection limits, Cheat and feedback all work
 * on the same slots. A page is left by collectAnswers first and clearPage after, since clearing
 * drops the layers that hold the answers. Released layers wait in retired_ until they can be
 * destroyed.
 */
#include "layers/ui/questionpage.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "layers/colour.h"
#include "layers/markcap.h"
#include "layers/mediapath.h"
#include "layers/pageblocks.h"
#include "layers/ui/loadpicture.h"
#include "layers/ui/pagecanvas.h"
#include "layers/ui/pagehost.h"

#include <algorithm>
#include <filesystem>

namespace kx {
namespace {

// The two limits differ on purpose of the loops: a block of 5 to 19 bytes makes no layer of these
// kinds but lets the loop go on, while one under 5, such as an empty one, ends it.
constexpr size_t kMinLayerLength = 20; // texts, pictures, shapes, videos, panels
constexpr size_t kMinLoopLength = 5;   // a shorter block ends its kind's loop

size_t kindIndex(AnswerKind kind) {
    return static_cast<size_t>(kind);
}

// The layer just put into the last filled slot (slots fill from the front).
template <class T, size_t N> AnswerLayer* lastFilled(const std::array<std::unique_ptr<T>, N>& slotList) {
    // Right only while the filled slots have no gap after them that was filled later;
    // releaseLayers empties all slots together, so freeSlot hands them out in order.
    AnswerLayer* last = nullptr;
    for (const auto& slot : slotList)
        if (slot) last = slot.get();
    return last;
}

// Every entry called tag, in file order, removed from page (empty ones too).
std::vector<std::string> takeAllBlocks(std::string& page, std::string_view tag) {
    std::vector<std::string> blocks;
    for (;;) {
        const size_t before = page.size();
        std::string value = getTagValue(page, tag);
        page = removeTagEntry(page, tag);
        // The size, not the value, tells that no entry was left: an entry with an empty value
        // still shrinks the page and is kept in the list, so the positions of later entries stay
        // right.
        if (page.size() == before) break;
        blocks.push_back(std::move(value));
    }
    return blocks;
}

bool fileExists(const std::string& path) {
    // With an error code the file check reports failure as false instead of throwing; a folder
    // also gives false.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

} // namespace

QuestionPage::QuestionPage(PageHost& host, QWidget* parent)
    : host_(host), canvas_(new PageCanvas(parent)), factory_(std::make_unique<LayerFactory>()) {
    // The canvas can be painted between two pages, when the background layer has already been
    // retired, so the layer is looked up and checked at each paint.
    canvas_->paintBackground = [this](QPainter& painter) {
        if (backgroundLayer_) backgroundLayer_->paint(painter);
    };
    canvas_->afterPaint = [this] { host_.pagePainted(); };
    // The canvas is also the connection's context, so the connection ends with it.
    QObject::connect(canvas_, &PageCanvas::bareMouseMoved, canvas_, [this] { hideHoverImages(); });
}

QuestionPage::~QuestionPage() {
    // The host may be half destroyed by now: release without calling it.
    releaseLayers();
    // The layers were made on the canvas, so they are destroyed before it.
    destroyRetired();
    delete canvas_.data();
}

void QuestionPage::setLayerFactory(std::unique_ptr<LayerFactory> factory) {
    // A null factory brings back the standard one, so the creators can call factory_ without a
    // check.
    factory_ = factory ? std::move(factory) : std::make_unique<LayerFactory>();
}

template <class T, size_t N>
std::unique_ptr<T>* QuestionPage::freeSlot(std::array<std::unique_ptr<T>, N>& slotList) {
    // Null when every slot is taken; the creators then return false and the block gets no layer.
    for (auto& slot : slotList)
        if (!slot) return &slot;
    return nullptr;
}

std::string QuestionPage::resolveMediaPath(std::string_view reference) const {
    return kx::resolveMediaPath(reference, host_.mediaNames(), host_.mediaFiles(), host_.workFolder());
}

void QuestionPage::setPageColour(std::string_view colourText) {
    // A colour that cannot be parsed leaves the canvas as it was, with the colour of the page
    // before.
    if (auto colour = parseColour(colourText)) canvas_->setPageColour(QColor::fromRgb(*colour));
}

// ---- building and clearing ----

void QuestionPage::buildPage(const std::string& questionFile) {
    // Changed by both building and clearing, so a number remembered before either no longer
    // matches.
    ++generation_;
    currentPage_ = questionFile;
    // Blocks are taken from this walk while currentPage_ keeps the whole record, which noteTaken
    // needs to find the offsets and collectAnswers to write the answers back.
    BlockWalk text(questionFile);
    const RunState runState = host_.runState();
    raiseDeferred_ = true;

    if (!backgroundLayer_) backgroundLayer_ = std::make_unique<kxBackground>(canvas_, *this);
    if (std::string value = getTagValue(questionFile, "kxBackground"); !value.empty()) {
        backgroundLayer_->setDefinition(std::move(value));
        // The canvas is measured in screen pixels, the definition in page pixels, so the size is
        // converted back before the layer prepares itself.
        backgroundLayer_->prepare(scale_.toPage(canvas_->width()), scale_.toPage(canvas_->height()));
    }

    for (auto& list : taken_)
        list.clear();
    // Buttons are made before the depth loop because they are stacked in it among the other
    // layers. A pre-test page takes no answer items at all.
    if (!isPreTest(runState))
        takeAnswerLayers(text, AnswerKind::Button, &QuestionPage::addButtonLayer, buttonLayers_);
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
        // The id "0" is the page's own; showFeedbackLayers repeats this walk with a panel's id and
        // parent.
        for (auto& layer : pictureLayers_)
            if (layer) layer->show(d, "0", canvas_);
        for (auto& layer : shapeLayers_)
            if (layer) layer->show(d, "0", canvas_);
        for (auto& layer : buttonLayers_)
            if (layer) layer->show(d);
        for (auto& layer : textLayers_)
            if (layer) layer->show(d, "0", canvas_);
    }

    if (!isPreTest(runState)) {
        // Fields and drag items come after the depth loop, so they are placed over the layers it
        // has shown, whatever their depth. restack keeps the same order for the drag items.
        takeAnswerLayers(text, AnswerKind::Field, &QuestionPage::addFieldLayer, fieldLayers_);
        takeAnswerLayers(text, AnswerKind::Drag, &QuestionPage::addDragLayer, dragLayers_);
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
    // Lowered before the call below, which would otherwise return without raising anything.
    raiseDeferred_ = false;
    raiseWindowed();
    // Runs after the depth loop because it passes over layers that have no picture control yet.
    if (isPreTest(runState)) makeStartPicturesPressable();

    // Last, because marking goes over the answer items and feedback panels, which must all have
    // been made.
    if (isFinished(runState)) host_.markPage();
}

void QuestionPage::clearPage() {
    ++generation_;
    host_.hideResultsReports();
    host_.playSoundFile("0");
    releaseLayers();
    // While a message box is open the layers stay in retired_; the next clearPage without one, or
    // the destructor, destroys them.
    if (!host_.messageBoxOpen()) destroyRetired();
    if (canvas_) canvas_->update();
}

void QuestionPage::releaseLayers() {
    const ReleaseBatch batch(canvas_);
    // The selection lists and taken_ hold plain pointers to layers, so they are emptied before the
    // layers go.
    clearSelections();
    for (auto& list : taken_)
        list.clear();
    // Cheat is ended here without putting the candidate's answers back. Whoever needs them calls
    // collectAnswers before the page is cleared, as showQuestion does.
    cheating_ = false;
    if (backgroundLayer_) backgroundLayer_->release();
    if (backgroundLayer_) retired_.push_back(std::move(backgroundLayer_));
    auto releaseAll = [this](auto& slotList) {
        for (auto& layer : slotList) {
            if (!layer) continue;
            layer->release();
            // Moving the pointer out frees the slot at once for the next page, even when the layer
            // itself has to live on for a while.
            retired_.push_back(std::move(layer));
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
    // The picture cache lasts for one page. The mark pictures go too, so loadMarkImages has to run
    // again after each clear.
    pictures_.clear();
}

void QuestionPage::destroyRetired() {
    // Moved out first: a layer's destructor must not find a half-emptied list.
    std::vector<std::unique_ptr<kxObject>> dead = std::move(retired_);
    // A moved-from vector is only sure to be valid, not empty, so it is cleared explicitly before
    // dead goes out of scope and destroys the layers.
    retired_.clear();
}

// ---- creators ----

bool QuestionPage::addButtonLayer(const std::string& block) {
    if (answerBlockRole(block, AnswerKind::Button, Reading::Page) != BlockRole::Item) return false;
    auto* slot = freeSlot(buttonLayers_);
    if (!slot) return false;
    *slot = factory_->makeButton(block, *this);
    // When the factory makes nothing the slot stays empty and the next block can use it. False
    // then tells takeAnswerLayers to note the block without a layer.
    return *slot != nullptr;
}

bool QuestionPage::addPictureLayer(const std::string& block) {
    if (block.size() < kMinLayerLength) return false;
    auto* slot = freeSlot(pictureLayers_);
    if (!slot) return false;
    *slot = std::make_unique<kxPicture>(block, canvas_, *this);
    // The layer is only made here; the depth loop of buildPage shows it, or showFeedbackLayers
    // when its panel opens.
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
    if (answerBlockRole(block, AnswerKind::Field, Reading::Page) != BlockRole::Item) return false;
    auto* slot = freeSlot(fieldLayers_);
    if (!slot) return false;
    *slot = factory_->makeField(block, *this); // a field shows itself when made
    return *slot != nullptr;
}

bool QuestionPage::addDragLayer(const std::string& block) {
    if (answerBlockRole(block, AnswerKind::Drag, Reading::Page) != BlockRole::Item) return false;
    auto* slot = freeSlot(dragLayers_);
    if (!slot) return false;
    *slot = factory_->makeDrag(block, *this);
    if (!*slot) return false;
    (*slot)->show();
    // Drag items are made after the depth loop, so they are shown here, one by one.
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

template <class T>
void QuestionPage::takeAnswerLayers(BlockWalk& text, AnswerKind kind,
                                    bool (QuestionPage::*add)(const std::string&), const Slots<T>& made) {
    // Each block taken is noted, with or without a layer, including the one that ends the kind. If
    // the second of three blocks ends it, taken_ holds a layer, then a null, and the third block
    // has no note; collectAnswers writes the last two back unchanged.
    size_t cursor = 0;
    for (int i = 0; i < kAnswerBlockLimit; ++i) {
        const std::string block = takeFirstBlock(text, answerBlockTag(kind));
        const BlockRole role = answerBlockRole(block, kind, Reading::Page);
        const bool item = role == BlockRole::Item && (this->*add)(block);
        noteTaken(kind, cursor, item, item ? lastFilled(made) : nullptr);
        if (role == BlockRole::EndOfKind) break;
    }
}

void QuestionPage::noteTaken(AnswerKind kind, size_t& cursor, bool made, AnswerLayer* layer) {
    // The n-th block taken from the front is the n-th entry of its kind in
    // the file: entries are found from the end of the previous one.
    const std::string open = "<" + std::string(answerBlockTag(kind)) + ">";
    const std::string close = "</" + std::string(answerBlockTag(kind)) + ">";
    TakenBlock entry;
    entry.offset = currentPage_.find(open, cursor);
    if (entry.offset != std::string::npos) {
        // In "<T>ab</T><T>c</T>" the first entry opens at 0 and closes at 5, so the cursor becomes
        // 9, where the second opens. Without a closing tag the cursor goes to the end, and later
        // searches find nothing.
        const size_t end = currentPage_.find(close, entry.offset + open.size());
        cursor = end == std::string::npos ? currentPage_.size() : end + close.size();
    }
    entry.layer = made ? layer : nullptr;
    // When no entry was found the offset stays npos. The note is still added, so that its index
    // goes on matching the order of the blocks.
    taken_[kindIndex(kind)].push_back(entry);
}

bool QuestionPage::recordsItself(AnswerKind kind, const AnswerLayer* layer) const {
    if (!layer) return false;
    // A button of a type the player does not know has no controls and no
    // answer of its own: its stored block stays as it was.
    if (kind == AnswerKind::Button) {
        const int type = getTagInt(layer->definition(), "buttonType", 0);
        return type == 0 || type == 1;
    }
    return true;
}

void QuestionPage::collectAnswers(std::string& questionFileList, int shownPage) {
    // No page of the list on screen (e.g. the last pre-test page before the
    // test's first page): nothing of this list to write back.
    if (currentPage_.size() < 11 || shownPage < 0) return;
    // A field shows the best answer while Cheat is held: put the typed one back first.
    cheatHide();
    // Works on a copy: the answer blocks are cut out of it kind by kind and gathered in records,
    // and currentPage_ is replaced only at the end.
    std::string page = currentPage_;
    std::string records;
    // Fields, then buttons, then drag items. Each block goes back in its own
    // place among its kind: as the layer's answer record when it became a
    // live layer, else unchanged (a kind the page could not make, a block
    // beyond the slots or after a short one), so nothing stored is lost.
    for (const AnswerKind kind : {AnswerKind::Field, AnswerKind::Button, AnswerKind::Drag}) {
        const std::string tag(answerBlockTag(kind));
        const auto& taken = taken_[kindIndex(kind)];
        const std::vector<std::string> blocks = takeAllBlocks(page, tag);
        std::vector<const AnswerLayer*> written;
        for (size_t n = 0; n < blocks.size(); ++n) {
            // Blocks and notes are matched by index, not by offset, because the offsets no longer
            // hold once entries have been cut out.
            AnswerLayer* layer = n < taken.size() ? taken[n].layer : nullptr;
            if (recordsItself(kind, layer)) {
                records += layer->answerRecord();
                // Remembered so that writeRest does not write the same layer's answer a second
                // time.
                written.push_back(layer);
            } else {
                records += "<" + tag + ">" + blocks[n] + "</" + tag + ">\r\n";
            }
        }
        // Layers made other than from this page's blocks still give their answers.
        auto writeRest = [&](auto& slotList) {
            for (auto& layer : slotList)
                if (layer && recordsItself(kind, layer.get()) &&
                    std::find(written.begin(), written.end(), layer.get()) == written.end())
                    records += layer->answerRecord();
        };
        if (kind == AnswerKind::Field) writeRest(fieldLayers_);
        if (kind == AnswerKind::Button) writeRest(buttonLayers_);
        if (kind == AnswerKind::Drag) writeRest(dragLayers_);
    }
    // The answer blocks now stand at the end of the record: fields, buttons, then drag items, each
    // kind in its former order. The rest of the page comes before them.
    currentPage_ = std::move(page) + records;
    // shownPage names the entry to overwrite, so the caller must not have moved it on to the new
    // page yet.
    questionFileList = setTagValue(questionFileList, questionFileTag(shownPage), currentPage_);
}

void QuestionPage::recordPageNote(const std::string& name, const std::string& value) {
    // Changes only the page's record and tells the host; the question list gets the note when
    // collectAnswers next writes this page back.
    currentPage_ = setTagValue(currentPage_, name, value);
    host_.currentPageChanged(currentPage_);
}

QPixmap QuestionPage::picture(const std::string& path) {
    const auto known = pictures_.find(path);
    if (known != pictures_.end()) return known->second;
    // An unreadable file is remembered too: it is not tried again.
    return pictures_.emplace(path, loadPicture(path)).first->second;
}

void QuestionPage::loadMarkImages() {
    // Works from currentPage_, so setCurrentPage must come first. Each mark uses the page's own
    // file if it exists, else the standard picture under exeBase.
    const std::string exeBase = getTagValue(currentPage_, "exeBase");
    auto load = [&](const char* tag, std::string_view fallback) {
        std::string path = resolveMediaPath(getTagValue(currentPage_, tag));
        if (!fileExists(path)) path = resolveMediaPath(exeBase + std::string(fallback));
        return picture(path);
    };
    tickImage_ = load("tickFileAbs", kTickPicture);
    crossImage_ = load("crossFileAbs", kCrossPicture);
}

void QuestionPage::playQuestionAudio() {
    const std::string reference = getTagValue(currentPage_, "questionAudioAbs");
    // A reference of "0" means the page has no audio, so it is not looked up as a file name.
    if (reference == "0") return;
    const std::string path = resolveMediaPath(reference);
    // The file must exist and look like valid media before the player gets it; otherwise the page
    // stays silent.
    if (fileExists(path) && mediaFileLooksValid(path)) host_.playSoundFile(path);
}

// ---- selection limit and overlap ----

int QuestionPage::numSelections() const {
    return getTagInt(currentPage_, "numSelections", 0);
}

void QuestionPage::buttonSelected(ButtonLayer* layer) {
    // Buttons set by Cheat are kept out of the selection list and are not reported to the host as
    // changed answers.
    if (cheatShowing_) return;
    // select returns the layer that has to give way, or null when the choice fits within the
    // limit. With a limit of 2 and two buttons chosen, a third can push one of them out.
    if (ButtonLayer* oldest = selectedButtons_.select(layer, numSelections())) oldest->forceDeselect();
    host_.answerChanged();
}

void QuestionPage::buttonDeselected(ButtonLayer* layer) {
    selectedButtons_.deselect(layer);
    host_.answerChanged();
}

void QuestionPage::dragSelected(DragLayer* layer) {
    // Items placed on their best targets by Cheat are not the candidate's
    // choice: the limit must not send the candidate's own items home.
    if (cheatShowing_) return;
    if (DragLayer* oldest = selectedDrags_.select(layer, numSelections())) oldest->forceDeselect();
    host_.answerChanged();
}

void QuestionPage::dragDeselected(DragLayer* layer) {
    // The item leaves the list as well as its target, so it no longer counts towards the limit.
    selectedDrags_.deselect(layer);
    host_.answerChanged();
}

void QuestionPage::clearSelections() {
    selectedButtons_.clear();
    selectedDrags_.clear();
}

bool QuestionPage::dragIntersects(const DragLayer* layer, const EdgeRect& rect) const {
    for (const auto& other : dragLayers_) {
        // The item itself is left out, or it would always overlap its own place. Items without a
        // control take up no room.
        if (!other || other.get() == layer) continue;
        const auto area = other->controlRect();
        if (!area) continue;
        // The far edges are left + width and top + height: left 10 and width 20 give 30, one past
        // the last column, where QRect::right() would give 29.
        const EdgeRect edges{area->left(), area->top(), area->left() + area->width(),
                             area->top() + area->height()};
        if (rectsOverlap(rect, edges)) return true;
    }
    return false;
}

// ---- hover, feedback, subtitles ----

void QuestionPage::hideHoverImages() {
    // Clears the hover pictures of all three kinds without asking which one is showing. The canvas
    // calls for this when the mouse moves over the bare page.
    for (auto& layer : pictureLayers_)
        if (layer) layer->hideHover();
    for (auto& layer : buttonLayers_)
        if (layer) layer->hideHover();
    for (auto& layer : dragLayers_)
        if (layer) layer->hideHover();
}

void QuestionPage::showFeedbackLayers(const std::string& feedbackId, QWidget* parent) {
    // The same order as in buildPage, from depth 9 up to 0, so a panel's layers overlap as the
    // page's do. Buttons are not part of it.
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
            // Layers of the page itself or of another panel are left alone. Those of this panel
            // lose their place but keep their slots, so the panel can be shown again.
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
    // Each raise puts a control on top of those before it, so the last raised lies highest: a
    // shape of depth 3 ends above a text of depth 4, but below a text of its own depth.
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

// buildPage and markPage hold raiseDeferred_ up while they work through the items, then lower it
// and call this once.
void QuestionPage::raiseWindowed() {
    // Every item asks after placing itself; raising all windowed controls
    // each time costs the square of the page's controls.
    if (raiseDeferred_) return;
    canvas_->raiseWindowed();
}

// ---- marking ----

MarkSums QuestionPage::markPage(bool feedbackOn) {
    // Marking judges the candidate's answers, never the ones Cheat shows.
    cheatHide();
    MarkSums sums;
    raiseDeferred_ = true;
    // Each layer adds its own part to the same sums, so the totals are complete only after all
    // three kinds.
    for (auto& layer : fieldLayers_)
        if (layer) layer->mark(tickImage_, crossImage_, sums);
    for (auto& layer : buttonLayers_)
        if (layer) layer->mark(tickImage_, crossImage_, sums);
    for (auto& layer : dragLayers_)
        if (layer) layer->mark(tickImage_, crossImage_, sums);
    const auto any = [](const auto& layers) {
        return std::any_of(layers.begin(), layers.end(), [](const auto& layer) { return layer != nullptr; });
    };
    // As the finish: the page's own mark range counts only where it has answer items.
    if (any(fieldLayers_) || any(buttonLayers_) || any(dragLayers_))
        applyMarkCap(pageMarkCap(currentPage_), sums.score, sums.minimum, sums.maximum);
    // Kept after the cap has been applied, so these are the same figures that are returned and
    // matched against the panels.
    lastMarkSums_ = sums;
    raiseDeferred_ = false;
    if (!feedbackOn) {
        raiseWindowed();
        return sums;
    }

    // Panels left from an earlier marking are taken down first, so marking again with a new score
    // does not leave the old feedback standing.
    for (auto& panel : feedbackLayers_)
        if (panel) panel->release();
    const bool showAll = getTagInt(currentPage_, "ShowAllFeedbackMatches", 0) != 0;
    bool alreadyShown = false;
    // The first pass tells each panel whether one before it was shown. Only if none was does the
    // second pass ask them all again, with the last argument true, and it does not note what they
    // answer.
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

// ---- cheat ----

void QuestionPage::cheatShow() {
    // A second press (a key while the mouse holds the button) must not save
    // the shown answers as the candidate's.
    if (cheating_) return;
    // cheating_ stays up until cheatHide, while cheatShowing_ covers only this call and keeps the
    // selection handlers from acting on the answers being shown.
    cheating_ = true;
    cheatShowing_ = true;
    for (auto& layer : buttonLayers_)
        if (layer) layer->cheatShow();
    for (auto& layer : fieldLayers_)
        if (layer) layer->cheatShow();
    selectedDrags_.clear();
    // A loop of its own: every item goes back to the place in its definition before the first is
    // put on a target, so none still lies where another has to go.
    for (auto& layer : dragLayers_)
        if (layer)
            layer->moveTo(getTagInt(layer->definition(), "DragLeft", 0),
                          getTagInt(layer->definition(), "DragTop", 0));
    for (auto& layer : dragLayers_)
        if (layer) layer->cheatShow();
    cheatShowing_ = false;
}

bool QuestionPage::cheatHide() {
    // Does nothing unless Cheat is on, so markPage and collectAnswers can call it each time. The
    // result tells whether answers were put back.
    if (!cheating_) return false;
    cheating_ = false;
    for (auto& layer : buttonLayers_)
        if (layer) layer->applyAnswer();
    for (auto& layer : fieldLayers_)
        if (layer) layer->cheatHide();
    // Emptied before the items return to their stored places, so that no entry from the Cheat view
    // is left in the list.
    selectedDrags_.clear();
    for (auto& layer : dragLayers_)
        if (layer) layer->placeFromAnswer();
    return true;
}

bool QuestionPage::hasStartTestPicture() const {
    // showQuestion asks this on the last pre-test page: with such a picture on it, the window's
    // own Start Test button is not highlighted or brought up there.
    for (const auto& layer : pictureLayers_)
        if (layer && layer->isStartTest()) return true;
    return false;
}

} // namespace kx
