// The drag item: a picture (or, without one, a plain button) that the
// candidate drags onto one of its target areas, with the mouse or with the
// keyboard. Dropped on a target it snaps to the target's centre and its
// answer becomes the target's index; placements glide there.
#pragma once

#include "layers/answerrules.h"
#include "layers/dragdrop.h"
#include "layers/ui/answeraccess.h"
#include "layers/ui/answerlayers.h"
#include "layers/ui/picturebox.h"

#include <QPointer>
#include <QPushButton>
#include <memory>
#include <vector>

class QTimer;
class QKeyEvent;
class QMouseEvent;

namespace kx {

class DragEvents;

// The plain-button item: the layer draws its own focus frame, so the button
// never paints the style's focus rectangle.
class DragButton : public QPushButton {
public:
    explicit DragButton(QWidget* parent);

    // For assistive technology, as a picture item has it.
    AccessPress access;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The visible keyboard focus around an item; clicks pass through it. Its
// lines grow with the page's zoom factor.
class DragFocusFrame : public QWidget {
public:
    DragFocusFrame(QWidget* parent, double scale);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double scale_;
};

class kxDrag : public DragLayer {
public:
    kxDrag(std::string definition, QWidget* owner, QuestionPage& page);
    ~kxDrag() override;

    void show() override;
    void release() override;
    std::string answerRecord() override;
    void mark(const QPixmap& tick, const QPixmap& cross, MarkSums& sums) override;
    void cheatShow() override;
    void placeFromAnswer() override;
    void forceDeselect() override;
    void hideHover() override;
    void moveTo(int x, int y) override;
    void raiseControls() override;
    std::optional<QRect> controlRect() const override;
    QWidget* focusTarget() const override { return control(); }

    int answer() const { return answer_; }
    int32_t score() const { return score_; }
    // The item: its picture, else its plain button; nothing when it has none.
    QWidget* control() const;
    PictureBox* picture() const { return picture_; }
    PictureBox* overPicture() const { return overPicture_; }
    PictureBox* downPicture() const { return downPicture_; }
    QPushButton* plainButton() const { return plainButton_; }
    PictureBox* indicator() const { return indicator_; }
    DragFocusFrame* focusFrame() const { return focusFrame_; }
    // A placement is still gliding to its goal (controlRect is the goal).
    bool gliding() const;
    // Picked up with the keyboard and not yet dropped.
    bool carrying() const { return carrying_; }
    const DragTargets& targets() const { return targets_; }

private:
    friend class DragEvents;

    bool finished() const;
    void refuseFinished();
    void press(QPoint pointer);
    void dragTo(QPoint pointer);
    void drop();
    void sendHome();
    bool keyPressed(QKeyEvent* event);
    // Space, and assistive technology's Press: picks the item up, or drops
    // the item carried.
    void takeOrDrop();
    void connectAccess(AccessPress& access);
    void pickUp();
    void carryTo(int slot);
    void cancelCarry();

    // The item's size in page pixels (its control's on a zoomed page is larger).
    QSize itemSize() const;
    // Puts a control where page position at shows on screen.
    void moveControl(QWidget* control, QPoint at) const;
    QPoint startPosition() const;
    QPoint snapped(int slot) const;
    bool canIntersect() const;
    bool overlapsOthers(QPoint at) const;
    QPoint shownPosition() const;
    void placeControls(QPoint at);
    void stopGlide();
    void glideStep();
    void freeIndicator();
    void liftControls();
    void updateFocusFrame();
    void updateAccessible();
    int pageNumber() const;

    DragTargets targets_{};
    int32_t score_ = 0;
    int answer_ = -1;
    bool dragging_ = false;
    QPoint grab_;
    // Where the item is (or is gliding to), in page pixels.
    QPoint pos_;

    QPointer<PictureBox> picture_, overPicture_, downPicture_, indicator_;
    ShownMark shownMark_ = ShownMark::None;
    QPointer<DragButton> plainButton_;
    QPointer<DragFocusFrame> focusFrame_;
    std::unique_ptr<DragEvents> events_;

    std::unique_ptr<QTimer> glideTimer_;
    std::vector<GlidePoint> glide_;
    size_t glideAt_ = 0;

    bool carrying_ = false;
    // What screen readers were last told of carrying_.
    bool announcedCarrying_ = false;
    int carrySlot_ = -1;
    QPoint carryFrom_;
    // While Cheat is held: the slot Cheat shows the item on (-1: its start);
    // screen readers hear that place instead of the answer's.
    bool cheatShown_ = false;
    int cheatSlot_ = -1;
};

} // namespace kx
