// One question page: its layer slots, building them from a question file in
// file order and ten depth passes, clearing them, writing the answers back
// into the page list, and the services layers call back into (media paths,
// selection limits, drag overlap, hover reset, feedback layers).
//
// The main window implements PageHost, creates one QuestionPage on its page
// area and keeps canvas() sized to that area; its showQuestion is a call of
// kx::showQuestion (pageflow.h) over its own state, and a LayerFactory gives
// the page its answer buttons, fields, drag items, videos and panels.
#pragma once

#include "layers/answerrules.h"
#include "layers/overlap.h"
#include "layers/pageblocks.h"
#include "layers/pagescale.h"
#include "layers/selectionorder.h"
#include "layers/ui/answerlayers.h"
#include "layers/ui/kxbackground.h"
#include "layers/ui/kxpicture.h"
#include "layers/ui/kxshape.h"
#include "layers/ui/kxtext.h"
#include "layers/ui/pagecanvas.h"

#include <QPixmap>
#include <QPointer>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kx {

class PageHost;

class QuestionPage {
public:
    static constexpr int kLayerSlots = 60;
    static constexpr int kVideoSlots = 5;
    static constexpr int kFeedbackSlots = 20;

    // The page canvas is created as a child of parent; the host sizes it to
    // the page area.
    QuestionPage(PageHost& host, QWidget* parent);
    ~QuestionPage();
    QuestionPage(const QuestionPage&) = delete;
    QuestionPage& operator=(const QuestionPage&) = delete;

    PageHost& host() const { return host_; }
    PageCanvas* canvas() const { return canvas_; }
    // The zoom every layer applies from the next page built (layers/pagescale.h).
    void setScale(PageScale scale) { scale_ = scale; }
    const PageScale& scale() const { return scale_; }
    void setLayerFactory(std::unique_ptr<LayerFactory> factory);

    // The question file of the page shown, updated as answers are collected.
    const std::string& currentPage() const { return currentPage_; }
    void setCurrentPage(std::string page) { currentPage_ = std::move(page); }
    // Writes an entry into the page record (a movie that cannot be shown).
    void recordPageNote(const std::string& name, const std::string& value);
    // Changes whenever a page is built or cleared: a late report of a layer
    // compares it to know whether its page is still the one on screen.
    uint64_t generation() const { return generation_; }

    void buildPage(const std::string& questionFile);
    void clearPage();
    // Writes the answers of the page shown (index shownPage) into the list.
    // Answer blocks without a live layer go back unchanged.
    void collectAnswers(std::string& questionFileList, int shownPage);
    std::string resolveMediaPath(std::string_view reference) const;
    // A picture of this page, decoded once however many controls show it
    // (the seven pictures of sixty true/false buttons are seven files);
    // forgotten when the page is cleared.
    QPixmap picture(const std::string& path);
    void loadMarkImages();
    void playQuestionAudio();
    // "bgColour": missing or unknown keeps the colour the page has.
    void setPageColour(std::string_view colourText);

    // Creators: a new layer in the first free slot; false when dropped.
    bool addButtonLayer(const std::string& block);
    bool addPictureLayer(const std::string& block);
    bool addShapeLayer(const std::string& block);
    bool addTextLayer(const std::string& block);
    bool addFieldLayer(const std::string& block);
    bool addDragLayer(const std::string& block);
    bool addVideoLayer(const std::string& block);
    bool addFeedbackLayer(const std::string& block);

    // Selection limit ("numSelections" of the page), buttons and drag items
    // counted apart.
    void buttonSelected(ButtonLayer* layer);
    void buttonDeselected(ButtonLayer* layer);
    void dragSelected(DragLayer* layer);
    void dragDeselected(DragLayer* layer);
    void clearSelections();
    // True when rect overlaps another drag item's control (edges touching count).
    bool dragIntersects(const DragLayer* layer, const EdgeRect& rect) const;

    void hideHoverImages();
    void showFeedbackLayers(const std::string& feedbackId, QWidget* parent);
    void hideFeedbackLayers(const std::string& feedbackId);
    // The Subtitles option changed: subtitle texts are drawn again (d = -1).
    void subtitlesChanged();
    // Keeps fields, videos and feedback panels above the lightweight layers.
    void raiseWindowed();
    // Restores the stacking of the page's own layers: the depth passes'
    // order, then drag items, then the windowed controls.
    void restack();

    // The Mark button's work on the page: every field, button and drag item
    // adds its marks; then, when feedback is on, the panels are chosen.
    MarkSums markPage(bool feedbackOn);

    bool hasStartTestPicture() const;

    // The Cheat button held: every answer item shows its best answer, and
    // cheatHide puts the candidate's answers back. Nothing of the answers
    // changes; a hide without a show, or after the page changed, does nothing.
    void cheatShow();
    bool cheatHide();
    bool cheating() const { return cheating_; }
    const MarkSums& lastMarkSums() const { return lastMarkSums_; }

    // Controls that take keyboard focus, in the order of their blocks in the
    // question file, then the pictures that start the test.
    std::vector<QWidget*> focusOrder() const;

    template <class T> using Slots = std::array<std::unique_ptr<T>, kLayerSlots>;
    const Slots<kxText>& textLayers() const { return textLayers_; }
    const Slots<kxPicture>& pictureLayers() const { return pictureLayers_; }
    const Slots<kxShape>& shapeLayers() const { return shapeLayers_; }
    const Slots<ButtonLayer>& buttonLayers() const { return buttonLayers_; }
    const Slots<FieldLayer>& fieldLayers() const { return fieldLayers_; }
    const Slots<DragLayer>& dragLayers() const { return dragLayers_; }
    const std::array<std::unique_ptr<VideoLayer>, kVideoSlots>& videoLayers() const { return videoLayers_; }
    const std::array<std::unique_ptr<FeedbackLayer>, kFeedbackSlots>& feedbackLayers() const {
        return feedbackLayers_;
    }
    kxBackground* backgroundLayer() const { return backgroundLayer_.get(); }
    const SelectionOrder<ButtonLayer>& selectedButtons() const { return selectedButtons_; }
    const SelectionOrder<DragLayer>& selectedDrags() const { return selectedDrags_; }
    const QPixmap& tickImage() const { return tickImage_; }
    const QPixmap& crossImage() const { return crossImage_; }

private:
    // An answer block read by buildPage and the layer it became, if any.
    struct TakenBlock {
        size_t offset = 0; // where it stands in the question file
        AnswerLayer* layer = nullptr;
    };
    // Takes the answer blocks of one kind from the page as answerBlockRole
    // says, making a layer of each item with add.
    template <class T>
    void takeAnswerLayers(BlockWalk& text, AnswerKind kind, bool (QuestionPage::*add)(const std::string&),
                          const Slots<T>& made);
    void noteTaken(AnswerKind kind, size_t& cursor, bool made, AnswerLayer* layer);
    bool recordsItself(AnswerKind kind, const AnswerLayer* layer) const;
    void makeStartPicturesPressable();

    template <class T, size_t N>
    static std::unique_ptr<T>* freeSlot(std::array<std::unique_ptr<T>, N>& slots);
    int numSelections() const;
    void releaseLayers();
    void destroyRetired();

    PageHost& host_;
    QPointer<PageCanvas> canvas_;
    std::unique_ptr<LayerFactory> factory_;
    PageScale scale_;
    std::string currentPage_;
    uint64_t generation_ = 0;

    std::unique_ptr<kxBackground> backgroundLayer_;
    Slots<kxText> textLayers_;
    Slots<kxPicture> pictureLayers_;
    Slots<kxShape> shapeLayers_;
    Slots<ButtonLayer> buttonLayers_;
    Slots<FieldLayer> fieldLayers_;
    Slots<DragLayer> dragLayers_;
    std::array<std::unique_ptr<VideoLayer>, kVideoSlots> videoLayers_;
    std::array<std::unique_ptr<FeedbackLayer>, kFeedbackSlots> feedbackLayers_;
    SelectionOrder<ButtonLayer> selectedButtons_;
    SelectionOrder<DragLayer> selectedDrags_;
    QPixmap tickImage_, crossImage_;
    std::unordered_map<std::string, QPixmap> pictures_;

    // By AnswerKind: buttons, fields, drag items.
    std::array<std::vector<TakenBlock>, 3> taken_;
    bool cheating_ = false;
    bool cheatShowing_ = false;  // inside cheatShow: selections are not the candidate's
    bool raiseDeferred_ = false; // building or marking: windowed controls are raised once at the end
    MarkSums lastMarkSums_;
    // Layers of pages cleared while a message box waited: one of their
    // handlers may still be on the stack below the box.
    std::vector<std::unique_ptr<kxObject>> retired_;
};

} // namespace kx
