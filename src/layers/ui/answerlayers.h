// Interfaces of the page's other layer kinds: answer buttons, fields, drag
// items, videos and feedback panels. The page assembles, collects, marks and
// limits them through these; the concrete classes (kxButton, kxField, kxDrag,
// kxVideo, kxFeedback) implement them and a LayerFactory creates them.
#pragma once

#include "layers/ui/kxobject.h"

#include <QPixmap>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// A page's mark sums in hundredths.
struct MarkSums {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t score = 0;
};

class AnswerLayer : public kxObject {
public:
    using kxObject::kxObject;
    virtual void release() = 0;
    // "<kxButton>" (or field, drag) + definition with "userAnswer" replaced +
    // the closing tag + CR LF.
    virtual std::string answerRecord() = 0;
    virtual void mark(const QPixmap& tick, const QPixmap& cross, MarkSums& sums) = 0;
    virtual void cheatShow() = 0;
    // The control that takes keyboard focus for this item, in page order;
    // nothing when the item cannot be focused (for example never drawn).
    virtual QWidget* focusTarget() const { return nullptr; }
};

class ButtonLayer : public AnswerLayer {
public:
    using AnswerLayer::AnswerLayer;
    // Draws the button in the pass of its own depth ("ButtonLayer", 6).
    virtual void show(int depth) = 0;
    virtual void applyAnswer() = 0;
    virtual void forceDeselect() = 0;
    virtual void hideHover() = 0;
    // Brings the button's controls to the front in their own order (the page
    // restores its depth order with this).
    virtual void raiseControls() = 0;
};

// Fields show themselves when created and are windowed controls.
class FieldLayer : public AnswerLayer {
public:
    using AnswerLayer::AnswerLayer;
    virtual void cheatHide() = 0;
};

class DragLayer : public AnswerLayer {
public:
    using AnswerLayer::AnswerLayer;
    // Called by the page right after creation.
    virtual void show() = 0;
    virtual void placeFromAnswer() = 0;
    virtual void forceDeselect() = 0;
    virtual void hideHover() = 0;
    virtual void moveTo(int x, int y) = 0;
    // Brings the item's controls to the front in their own order.
    virtual void raiseControls() = 0;
    // Geometry of the item's control (its picture, else its plain button);
    // nothing when it has none.
    virtual std::optional<QRect> controlRect() const = 0;
};

class VideoLayer : public kxObject {
public:
    using kxObject::kxObject;
    // Shows the layer when its "feedback" entry equals feedbackId.
    virtual void showFor(std::string_view feedbackId, QWidget* parent) = 0;
    virtual void release() = 0;
};

class FeedbackLayer : public kxObject {
public:
    using kxObject::kxObject;
    virtual bool showIfMatched(int32_t score, int32_t minimum, int32_t maximum, bool showAll,
                               bool alreadyShown, bool secondPass) = 0;
    virtual void release() = 0;
    std::string id() const { return readText("id"); }
};

class QuestionPage;

// Creates the layers of the kinds above; a kind it cannot make (nullptr) is
// dropped like a block beyond the slots.
class LayerFactory {
public:
    virtual ~LayerFactory() = default;
    virtual std::unique_ptr<ButtonLayer> makeButton(std::string definition, QuestionPage& page);
    virtual std::unique_ptr<FieldLayer> makeField(std::string definition, QuestionPage& page);
    virtual std::unique_ptr<DragLayer> makeDrag(std::string definition, QuestionPage& page);
    virtual std::unique_ptr<VideoLayer> makeVideo(std::string definition, QuestionPage& page);
    virtual std::unique_ptr<FeedbackLayer> makeFeedback(std::string definition, QuestionPage& page);
};

} // namespace kx
