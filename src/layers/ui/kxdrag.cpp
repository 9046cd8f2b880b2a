/*
 * Runs one draggable answer item on a question page, as a picture or a plain button. An event
 * filter turns Qt mouse, key and focus events into calls on the layer, and mouse drags and
 * keyboard carries both end in the same drop, which picks a target slot, tests for overlap and
 * records the slot and its score. Positions are kept in page pixels in pos_ and converted to
 * screen pixels as the controls are placed. While a glide runs, pos_ already holds the goal and
 * the control is still on its way. Placing, marking and cheating rely on the targets that show
 * parses.
 */
#include "layers/ui/kxdrag.h"

#include "kxutils/markup.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "layers/ui/screenscale.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <algorithm>
#include <filesystem>

namespace kx {
namespace {

// A glide takes at most about this many timer steps, however long the way.
constexpr size_t kGlideTicks = 20;
// With about 20 steps at most, a glide lasts roughly a fifth of a second.
constexpr int kGlideInterval = 10; // ms

// The error_code overload makes a missing or unreachable path count as false instead of throwing.
// A folder is not a regular file and is false too.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

// Positions far beyond any screen are kept in a range where the item's
// edges (position + size) still fit an int.
constexpr int kPositionLimit = 1000000;

// Clamps each axis on its own: (5000000, 40) becomes (1000000, 40).
QPoint bounded(QPoint at) {
    return {std::clamp(at.x(), -kPositionLimit, kPositionLimit),
            std::clamp(at.y(), -kPositionLimit, kPositionLimit)};
}

// Qt reports the main Return key and the keypad's Enter as different keys, so both are listed.
bool isActionKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Mouse, keyboard and focus events of the item's controls, handed to the layer.
class DragEvents : public QObject {
public:
    // Holds the layer by reference. The layer owns this filter, so the reference lasts as long as
    // the filter does.
    explicit DragEvents(kxDrag& layer) : layer_(layer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends the second press of a quick pair as a double click instead of a press. Without
        // this case that press would not start a drag.
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Other buttons are swallowed here, so they reach neither the control nor its parent.
            if (mouse->button() != Qt::LeftButton) return true;
            if (layer_.finished())
                layer_.refuseFinished();
            else
                layer_.press(pointer(mouse));
            return true;
        }
        case QEvent::MouseMove:
            if (!layer_.finished()) layer_.dragTo(pointer(static_cast<QMouseEvent*>(event)));
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !layer_.finished())
                layer_.drop();
            return true;
        case QEvent::KeyPress:
            return layer_.keyPressed(static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            // A plain button would click on the release of a key it never saw pressed.
            return isActionKey(static_cast<QKeyEvent*>(event)->key());
        case QEvent::FocusOut:
            // The arrow keys reach the item only while it has the focus, so a carry cannot go on
            // without it and the item goes back to where it was picked up.
            if (layer_.carrying_) layer_.cancelCarry();
            layer_.updateFocusFrame();
            return false;
        case QEvent::FocusIn:
        case QEvent::Move:
        case QEvent::Resize:
            // The over and down pictures share this filter, but the frame belongs to the main
            // control alone. It is a sibling of the item, not a child, so it has to follow moves
            // and resizes by hand.
            if (watched == layer_.control()) layer_.updateFocusFrame();
            return false;
        default:
            return false;
        }
    }

private:
    // In page pixels.
    QPoint pointer(QMouseEvent* event) const {
        QWidget* owner = layer_.owner();
        // Measured against the owner, not the control: the control moves under the pointer during
        // a drag, so its own coordinates would shift with each step.
        const QPoint global = event->globalPosition().toPoint();
        return onPage(layer_.page().scale(), owner ? owner->mapFromGlobal(global) : global);
    }

    kxDrag& layer_;
};

DragButton::DragButton(QWidget* parent) : QPushButton(parent) {
    // Its own Press would click a button that answers nothing.
    installPressableAccessible<DragButton>();
}

// Drawn without the style's focus look, since the item has its own DragFocusFrame around it.
void DragButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_PushButton, option);
}

// The frame lies over the item, so it must let the mouse through and must not take the focus that
// it shows.
DragFocusFrame::DragFocusFrame(QWidget* parent, double scale) : QWidget(parent), scale_(scale) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void DragFocusFrame::paintEvent(QPaintEvent*) {
    // Dark outside, light inside: visible on light and dark pages alike.
    QPainter painter(this);
    // A pen is centred on its line. At scale 1 the dark line, 2 wide and inset by 1, covers 0 to
    // 2, and the light one, 1 wide and inset by 2.5, covers 2 to 3. Together they fill the margin
    // of 3 that updateFocusFrame leaves around the item.
    const double s = scale_;
    painter.setPen(QPen(QColor(0, 70, 160), 2 * s));
    painter.drawRect(QRectF(rect()).adjusted(s, s, -s, -s));
    painter.setPen(QPen(Qt::white, s));
    painter.drawRect(QRectF(rect()).adjusted(2.5 * s, 2.5 * s, -2.5 * s, -2.5 * s));
}

kxDrag::kxDrag(std::string definition, QWidget* owner, QuestionPage& page)
    : DragLayer(std::move(definition), owner, page), events_(std::make_unique<DragEvents>(*this)),
      glideTimer_(std::make_unique<QTimer>()) {
    glideTimer_->setInterval(kGlideInterval);
    QObject::connect(glideTimer_.get(), &QTimer::timeout, glideTimer_.get(), [this] { glideStep(); });
}

// The controls' access callbacks capture this layer, so release has to empty them before it goes.
kxDrag::~kxDrag() {
    release();
}

// The picture wins over the plain button. The result is null before show, after release and when
// the main picture could not be loaded, so callers test it.
QWidget* kxDrag::control() const {
    if (picture_) return picture_;
    return plainButton_;
}

bool kxDrag::finished() const {
    return isFinished(page_.host().runState());
}

// In page pixels, whatever the zoom; 0 by 0 without a control.
QSize kxDrag::itemSize() const {
    const QWidget* item = control();
    return item ? onPage(page_.scale(), item->size()) : QSize(0, 0);
}

void kxDrag::moveControl(QWidget* control, QPoint at) const {
    control->move(onScreen(page_.scale(), at));
}

QPoint kxDrag::startPosition() const {
    return bounded({readInt("DragLeft", 0), readInt("DragTop", 0)});
}

// Only the exact text "0" forbids overlapping.
bool kxDrag::canIntersect() const {
    return readText("dragCanIntersect") != "0";
}

// The slot must already be a valid index into targets_, as it is not tested here; carryTo, for
// one, handles -1 before calling. The result depends on the item's size, so the control has to
// exist first.
QPoint kxDrag::snapped(int slot) const {
    const QSize size = itemSize();
    const SnapPoint at = snapPosition(targets_[size_t(slot)], size.width(), size.height());
    return bounded({at.x, at.y});
}

// Tests the area the item would cover at the given place, not where it lies now, so a move can be
// judged before it is made.
bool kxDrag::overlapsOthers(QPoint at) const {
    const QWidget* item = control();
    if (!item) return false;
    const QSize size = itemSize();
    return page_.dragIntersects(this, {at.x(), at.y(), at.x() + size.width(), at.y() + size.height()});
}

// ---- showing and releasing ----

void kxDrag::show() {
    freeIndicator();
    // Set before any control is made, because their geometry below is taken from it.
    pos_ = startPosition();
    // The text "0" means the item has no pictures and is drawn as a plain button instead.
    if (readText("dragFilePathAbs") != "0") {
        const std::pair<QPointer<PictureBox>*, const char*> pictures[] = {
            {&picture_, "dragFilePathAbs"},
            {&overPicture_, "dragOverFilePathAbs"},
            {&downPicture_, "dragDownFilePathAbs"}};
        for (auto [box, tag] : pictures) {
            const std::string path = resolve(tag);
            // A missing file leaves out just that picture. The over and down pictures are
            // optional, and their users test for them.
            if (!fileExists(path) || !owner_) continue;
            // A repeated show keeps a control that already exists and places it afresh.
            if (!*box) {
                const QPixmap pixmap = page_.picture(path);
                if (pixmap.isNull()) continue; // unreadable: no control
                *box = new PictureBox(owner_);
                (*box)->setPixmap(pixmap);
                (*box)->setScale(page_.scale().factor());
                (*box)->setMouseTracking(true);
                (*box)->installEventFilter(events_.get());
                // The main picture alone is the item for focus and assistive technology; the other
                // two only change its look.
                if (box == &picture_) connectAccess(picture_->access);
            }
            PictureBox* control = *box;
            control->setFit(PictureBox::Fit::TopLeft);
            control->setGeometry(onScreen(page_.scale(), QRect(pos_, control->pixmap().size())));
            control->setCursor(Qt::PointingHandCursor);
            control->show();
            control->raise();
            const QSize size = onPage(page_.scale(), control->size());
            // The size goes into the definition, and so into the answer record, in page pixels, so
            // that the zoom does not alter it. Each loaded picture writes it in turn, and the last
            // one's stands.
            definition_ = setTagValue(definition_, "DragWidth", std::to_string(size.width()));
            definition_ = setTagValue(definition_, "DragHeight", std::to_string(size.height()));
        }
        // Both now have their place but stay hidden until the pointer moves over the item or it is
        // lifted.
        if (overPicture_) overPicture_->hide();
        if (downPicture_) downPicture_->hide();
    } else if (owner_) {
        if (!plainButton_) {
            plainButton_ = new DragButton(owner_);
            plainButton_->setMouseTracking(true);
            plainButton_->installEventFilter(events_.get());
            connectAccess(plainButton_->access);
            if (!page_.scale().actualSize()) plainButton_->setFont(onScreen(page_.scale(), owner_->font()));
        }
        plainButton_->setGeometry(
            onScreen(page_.scale(), pos_.x(), pos_.y(), readInt("DragWidth", 0), readInt("DragHeight", 0)));
        plainButton_->setCursor(Qt::PointingHandCursor);
        const std::string caption = readText("DragName");
        // The sentinel stands for a blank caption and must not appear on the button itself.
        plainButton_->setText(caption == kEmptySentinel ? QString() : toDisplayText(caption));
        plainButton_->show();
        plainButton_->raise();
    }
    // Tab reaches the item but a click does not focus it, so mouse dragging leaves the focus where
    // it was.
    if (QWidget* item = control()) item->setFocusPolicy(Qt::TabFocus);

    // The targets must be parsed before placeFromAnswer, which looks up the answer's slot in them.
    // An answer of -1 means not placed.
    targets_ = parseTargets(readText("targets"));
    answer_ = readInt("userAnswer", -1);
    placeFromAnswer();
    updateAccessible();
}

// The callbacks are emptied first, so that a control still waiting for its deletion can no longer
// call into this layer.
void kxDrag::release() {
    // Released controls linger until the event loop deletes them.
    if (picture_) picture_->access = {};
    if (plainButton_) plainButton_->access = {};
    stopGlide();
    dragging_ = false;
    carrying_ = false;
    // The next control starts out unpressed, so nothing may be left over from a carry on the old
    // one.
    announcedCarrying_ = false;
    releaseControl(focusFrame_);
    releaseControl(indicator_);
    releaseControl(downPicture_);
    releaseControl(overPicture_);
    releaseControl(picture_);
    releaseControl(plainButton_);
}

// Returns early when no mark was shown, as the spoken state has not changed then.
void kxDrag::freeIndicator() {
    releaseControl(indicator_);
    if (shownMark_ == ShownMark::None) return;
    shownMark_ = ShownMark::None;
    updateAccessible();
}

// Raised from bottom to top: the list's order is the stacking order, with the mark and the focus
// frame above the pictures.
void kxDrag::raiseControls() {
    for (QWidget* control :
         {static_cast<QWidget*>(picture_.data()), static_cast<QWidget*>(overPicture_.data()),
          static_cast<QWidget*>(downPicture_.data()), static_cast<QWidget*>(plainButton_.data()),
          static_cast<QWidget*>(indicator_.data()), static_cast<QWidget*>(focusFrame_.data())})
        if (control) control->raise();
}

// The item comes to the front for a drag, its down picture on top.
void kxDrag::liftControls() {
    if (picture_) picture_->raise();
    if (overPicture_) overPicture_->raise();
    if (downPicture_) {
        moveControl(downPicture_, pos_);
        downPicture_->show();
        downPicture_->raise();
    }
    if (plainButton_) plainButton_->raise();
    if (focusFrame_) focusFrame_->raise();
    page_.raiseWindowed();
}

// Gives the place the item is going to, even while a glide still shows it elsewhere.
std::optional<QRect> kxDrag::controlRect() const {
    if (!control()) return std::nullopt;
    return QRect(pos_, itemSize());
}

void kxDrag::hideHover() {
    if (overPicture_) overPicture_->hide();
}

// ---- the mouse ----

void kxDrag::refuseFinished() {
    // Said and shown from the event loop, not from inside the control's own
    // event: the page may be gone by the time the box is closed.
    PageHost& host = page_.host();
    QPointer<QWidget> parent = owner_ ? owner_->window() : nullptr;
    // Tied to the canvas, so nothing runs if the canvas is deleted first. The lambda captures the
    // host and a guarded parent, not this layer, which may be gone by then.
    QTimer::singleShot(0, page_.canvas(), [&host, parent] {
        host.sayMessage(spokenKey(LanguageText::AnswersFixed));
        Dialogs::plain(parent, host.languageText(LanguageText::AnswersFixed));
    });
}

void kxDrag::press(QPoint pointer) {
    QWidget* item = control();
    if (!item) return;
    if (carrying_) cancelCarry();
    stopGlide();
    // Stopping a glide leaves pos_ at the goal, so it is first set back to where the item is seen.
    // Caught at (180, 70) on the way to (300, 100), pos_ becomes (180, 70), and a pointer at (190,
    // 75) gives a grab_ of (10, 5), which dragTo then subtracts from each pointer position.
    placeControls(onPage(page_.scale(), item->pos()));
    for (QWidget* control :
         {static_cast<QWidget*>(picture_.data()), static_cast<QWidget*>(overPicture_.data()),
          static_cast<QWidget*>(downPicture_.data()), static_cast<QWidget*>(plainButton_.data())})
        if (control) control->setCursor(Qt::DragMoveCursor);
    liftControls();
    dragging_ = true;
    grab_ = pointer - pos_;
    freeIndicator();
}

// Runs for plain hovering too, as mouse tracking is on. The first move brings up the over picture,
// kept below a visible down picture; the item itself moves only during a drag.
void kxDrag::dragTo(QPoint pointer) {
    if (overPicture_ && !overPicture_->isVisible()) {
        moveControl(overPicture_, pos_);
        overPicture_->show();
        if (downPicture_ && downPicture_->isVisible()) downPicture_->raise();
    }
    if (dragging_) placeControls(pointer - grab_);
}

// The one drop of both the mouse and the keyboard.
void kxDrag::drop() {
    // A release with nothing held, such as one that follows a refused press, changes nothing.
    if (!dragging_ && !carrying_) return;
    // Both flags are cleared before updateAccessible runs, which would otherwise go on describing
    // the carried slot.
    dragging_ = false;
    carrying_ = false;
    for (QWidget* control :
         {static_cast<QWidget*>(picture_.data()), static_cast<QWidget*>(overPicture_.data()),
          static_cast<QWidget*>(downPicture_.data()), static_cast<QWidget*>(plainButton_.data())})
        if (control) control->setCursor(Qt::PointingHandCursor);
    if (downPicture_) downPicture_->hide();
    if (!control()) return;

    const QSize size = itemSize();
    // Edges, not a size: an 80 by 30 item dropped at (100, 50) gives 100, 50, 180, 80.
    const EdgeRect rect{pos_.x(), pos_.y(), pos_.x() + size.width(), pos_.y() + size.height()};
    const int slot = dropTarget(targets_, rect);
    if (slot < 0) {
        sendHome();
        return;
    }
    // Overlap is tested where the item would come to rest in the slot, not where it was let go.
    const QPoint at = snapped(slot);
    if (!canIntersect() && overlapsOthers(at)) {
        sendHome(); // no other target is tried
        return;
    }
    moveTo(at.x(), at.y());
    page_.dragSelected(this);
    score_ = targets_[size_t(slot)].markHundredths();
    answer_ = slot;
    updateAccessible();
}

// Back to the unanswered state: slot -1 and score 0. Unlike forceDeselect, this tells the page
// that the item is no longer selected.
void kxDrag::sendHome() {
    const QPoint start = startPosition();
    moveTo(start.x(), start.y());
    answer_ = -1;
    score_ = 0;
    page_.dragDeselected(this);
    updateAccessible();
}

// ---- the keyboard ----

bool kxDrag::keyPressed(QKeyEvent* event) {
    const int key = event->key();
    if (finished()) {
        // Once finished, only the action keys are answered with the message, once per press; other
        // keys travel on.
        if (!isActionKey(key)) return false;
        if (!event->isAutoRepeat()) refuseFinished();
        return true;
    }
    if (!control()) return false;
    if (isActionKey(key) && event->isAutoRepeat()) return true; // a held key picks up once
    if (!carrying_) {
        // Return and Enter drop a carried item but do not pick one up, so they travel on while
        // nothing is carried.
        if (key != Qt::Key_Space) return false;
        takeOrDrop();
        return true;
    }

    // The slots the arrow keys may visit, in rising order: if just 0, 3 and 7 take part, this is
    // {0, 3, 7}. A carrySlot_ of -1 means the item is at its start.
    std::vector<int> places;
    for (int i = 0; i < kTargetSlots; ++i)
        if (targets_[size_t(i)].takesPart()) places.push_back(i);
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        takeOrDrop();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        carryTo(keyboardTarget(places, carrySlot_, KeyStep::Next));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        carryTo(keyboardTarget(places, carrySlot_, KeyStep::Previous));
        return true;
    case Qt::Key_Home:
        carryTo(keyboardTarget(places, carrySlot_, KeyStep::Start));
        return true;
    case Qt::Key_Escape:
        cancelCarry();
        return true;
    // Unhandled keys go on to the control. If a Tab then moves the focus away, the FocusOut branch
    // of the filter cancels the carry.
    default:
        return false;
    }
}

void kxDrag::takeOrDrop() {
    if (carrying_) {
        drop();
        return;
    }
    pickUp();
}

// Assistive technology's press goes through the same refusal and the same takeOrDrop as the Space
// key. The callbacks capture this layer, so release has to empty them.
void kxDrag::connectAccess(AccessPress& access) {
    access.press = [this] {
        if (finished()) {
            refuseFinished();
            return;
        }
        QWidget* item = control();
        if (!item) return;
        // The arrow keys carry it on from there: it needs the focus first,
        // as losing it puts the item back.
        if (!carrying_ && !item->hasFocus()) item->setFocus(Qt::OtherFocusReason);
        takeOrDrop();
    };
    access.pressed = [this] { return carrying_; };
}

void kxDrag::pickUp() {
    stopGlide();
    // A running glide is finished at once at its goal, whereas a mouse press takes the item where
    // it is seen. That goal is also the place cancelCarry returns to.
    placeControls(pos_);
    carryFrom_ = pos_;
    // An answer outside the slots, or in one that takes no part, starts the carry from -1, since
    // such a slot is not among the places the arrow keys step through.
    carrySlot_ =
        answer_ >= 0 && answer_ < kTargetSlots && targets_[size_t(answer_)].takesPart() ? answer_ : -1;
    carrying_ = true;
    freeIndicator();
    liftControls();
    updateAccessible();
}

// Moves the item at once, without a glide, and leaves answer_ and score_ alone until drop. An item
// in slot 3 that is carried to 7 and then cancelled still has answer 3, so cancelCarry only has to
// restore the place.
void kxDrag::carryTo(int slot) {
    carrySlot_ = slot;
    placeControls(slot < 0 ? startPosition() : snapped(slot));
    updateAccessible();
}

void kxDrag::cancelCarry() {
    carrying_ = false;
    if (downPicture_) downPicture_->hide();
    placeControls(carryFrom_);
    updateAccessible();
}

// ---- placing ----

QPoint kxDrag::shownPosition() const {
    // Read from the control, because pos_ runs ahead of it during a glide.
    const QWidget* item = control();
    return item ? onPage(page_.scale(), item->pos()) : pos_;
}

// Keeps all the pictures and the focus frame together. A glide must be stopped before this is
// called, or its next tick would pull the control back onto the old path.
void kxDrag::placeControls(QPoint at) {
    pos_ = bounded(at);
    for (QWidget* control :
         {static_cast<QWidget*>(picture_.data()), static_cast<QWidget*>(overPicture_.data()),
          static_cast<QWidget*>(downPicture_.data()), static_cast<QWidget*>(plainButton_.data())})
        if (control) moveControl(control, pos_);
    updateFocusFrame();
}

void kxDrag::moveTo(int x, int y) {
    if (overPicture_) overPicture_->hide();
    if (downPicture_) downPicture_->hide();
    // A new glide starts from where the item is seen, so interrupting an earlier one does not make
    // it jump.
    const QPoint from = shownPosition();
    stopGlide();
    const QPoint goal = bounded({x, y});
    glide_ = control() ? glidePath({from.x(), from.y()}, {goal.x(), goal.y()}) : std::vector<GlidePoint>{};
    // With no path to follow, or no control to move, the item is put at the goal directly.
    if (glide_.empty()) {
        placeControls(goal);
        return;
    }
    // The item is where it is going; only its picture is still on the way.
    pos_ = goal;
    glideAt_ = 0;
    // The control glides alone; the hidden over and down pictures catch up when glideStep ends
    // with placeControls.
    moveControl(control(), {glide_.front().x, glide_.front().y});
    glideTimer_->start();
}

void kxDrag::glideStep() {
    QWidget* item = control();
    // Rounded up, so that long paths keep to the step limit: 400 points give (400 + 19) / 20 = 20
    // points a tick and end on the 20th tick. Short paths still go 2 at a time, so 30 points take
    // 15 ticks.
    const size_t stride = std::max<size_t>(2, (glide_.size() + kGlideTicks - 1) / kGlideTicks);
    glideAt_ += stride;
    if (!item || glideAt_ >= glide_.size()) {
        stopGlide();
        // The end place comes from pos_, so the stride need not land on the path's last point.
        placeControls(pos_);
        return;
    }
    moveControl(item, {glide_[glideAt_].x, glide_[glideAt_].y});
}

// Leaves the control wherever the last tick put it; callers that need it elsewhere must place it
// themselves.
void kxDrag::stopGlide() {
    glideTimer_->stop();
    glide_.clear();
    glideAt_ = 0;
}

bool kxDrag::gliding() const {
    return glideTimer_->isActive();
}

void kxDrag::placeFromAnswer() {
    const bool wasCheat = cheatShown_;
    cheatShown_ = false;
    // With cheatShown_ cleared, the description goes back from the cheat's slot to the candidate's
    // own answer.
    if (wasCheat) updateAccessible();
    // A stored answer is shown at its slot's centre even when the slot takes
    // no part (an unset slot's centre is its corner); only a slot beyond the
    // hundred has no place, and the item waits at its start.
    if (answer_ < 0 || answer_ >= kTargetSlots) {
        const QPoint start = startPosition();
        moveTo(start.x(), start.y());
        return;
    }
    const QPoint at = snapped(answer_);
    moveTo(at.x(), at.y());
    // The page is told of a restored answer just as it is of a dropped one.
    page_.dragSelected(this);
}

void kxDrag::forceDeselect() {
    cheatShown_ = false;
    dragging_ = false;
    carrying_ = false;
    answer_ = -1;
    score_ = 0;
    const QPoint start = startPosition();
    moveTo(start.x(), start.y());
    freeIndicator();
    // Taken out of the definition as well, so that a later show does not bring the old answer
    // back.
    definition_ = removeTagEntry(definition_, "userAnswer");
    updateAccessible();
}

// ---- answers, marks and the cheat ----

std::string kxDrag::answerRecord() {
    // Written even when nothing is placed, as -1, which show reads back as no answer.
    definition_ = setTagValue(definition_, "userAnswer", std::to_string(answer_));
    return "<kxDrag>" + definition_ + "</kxDrag>\r\n";
}

void kxDrag::mark(const QPixmap& tick, const QPixmap& cross, MarkSums& sums) {
    if (!control()) return;
    const ItemMarks marks = dragMarks(targets_, dragNotSelectedMark(definition_), answer_, Reading::Page);
    // The sums are added before the test for an answer, so an unplaced item still counts towards
    // minimum, maximum and score; it just gets no sign.
    sums.minimum += marks.minimum;
    sums.maximum += marks.maximum;
    sums.score += marks.score;
    if (answer_ < 0 || !owner_) return;
    if (!indicator_) {
        indicator_ = new PictureBox(owner_);
        // The sign lies over the item and must not catch the mouse meant for it.
        indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QPixmap& sign = earnsTick(marks) ? tick : cross;
    indicator_->setPixmap(sign);
    indicator_->setScale(page_.scale().factor());
    shownMark_ = earnsTick(marks) ? ShownMark::Right : ShownMark::Wrong;
    updateAccessible();
    // Starts 20 page pixels in from the item's right edge, at its top: an 80 wide item at x = 100
    // has its sign at x = 160. Using pos_ puts it at the item's goal even during a glide.
    indicator_->setGeometry(
        onScreen(page_.scale(), pos_.x() + itemSize().width() - 20, pos_.y(), sign.width(), sign.height()));
    indicator_->show();
    indicator_->raise();
    page_.raiseWindowed();
}

void kxDrag::cheatShow() {
    // The item shows its best place without being selected: with a selection
    // limit, selecting here would send other items home and lose their answers.
    cheatShown_ = true;
    cheatSlot_ = -1;
    // The first candidate that may be used wins. A blocked one sends the item to its start before
    // the next is tried, so it ends there if all are blocked. answer_ stays untouched, which lets
    // placeFromAnswer restore the candidate's place.
    for (int slot : dragCheatTargets(targets_, dragNotSelectedMark(definition_))) {
        const QPoint at = snapped(slot);
        if (!canIntersect() && overlapsOthers(at)) {
            const QPoint start = startPosition();
            moveTo(start.x(), start.y());
            continue;
        }
        moveTo(at.x(), at.y());
        cheatSlot_ = slot;
        updateAccessible();
        return;
    }
    const QPoint start = startPosition();
    moveTo(start.x(), start.y());
    updateAccessible();
}

// ---- focus and assistive technology ----

void kxDrag::updateFocusFrame() {
    QWidget* item = control();
    // Without the focus the frame is hidden but kept, ready for the next time.
    if (!item || !item->hasFocus() || !owner_) {
        if (focusFrame_) focusFrame_->hide();
        return;
    }
    if (!focusFrame_) focusFrame_ = new DragFocusFrame(owner_, page_.scale().factor());
    const int margin = page_.scale().toScreen(3);
    focusFrame_->setGeometry(item->geometry().adjusted(-margin, -margin, margin, margin));
    // Raised only as it appears, not on each move of a drag or carry.
    if (!focusFrame_->isVisible()) {
        focusFrame_->show();
        focusFrame_->raise();
        page_.raiseWindowed();
    }
}

// Counted from 1 in the order of the page's drag layers; 0 means this layer is not among them.
int kxDrag::pageNumber() const {
    const auto& layers = page_.dragLayers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].get() == this) return int(i) + 1;
    return 0;
}

void kxDrag::updateAccessible() {
    QWidget* item = control();
    if (!item) return;
    const PageHost& host = page_.host();
    const QString accessibleName = answerItemName(host, {readText("DragName")}, "DragItem", pageNumber());
    // A carry outranks the cheat, and the cheat outranks the stored answer: with answer 3 and
    // cheat slot 5, an item carried to slot 7 is described by slot 7. A slot that takes no part is
    // worded as not placed.
    const int on = carrying_ ? carrySlot_ : cheatShown_ ? cheatSlot_ : answer_;
    const QString place = on >= 0 && on < kTargetSlots && targets_[size_t(on)].takesPart()
                              ? toDisplayText(targets_[size_t(on)].name)
                              : host.namedText("DragNotPlaced");
    // Picked up: said in words too, as not every bridge passes the pressed state on.
    const QString state = carrying_ ? withMarkWord(place, host.namedText("DragCarried"))
                                    : withMarkWord(place, markWord(host, shownMark_));
    // Both send their change events themselves.
    if (item->accessibleName() != accessibleName) item->setAccessibleName(accessibleName);
    if (item->accessibleDescription() != state) item->setAccessibleDescription(state);
    // Picked up, dropped or put back: the item shows as pressed while carried.
    if (announcedCarrying_ != carrying_) {
        // Noted even when no assistive technology is active, so that one started later is not sent
        // a change that is already over.
        announcedCarrying_ = carrying_;
        if (QAccessible::isActive()) {
            QAccessible::State changed;
            changed.pressed = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

} // namespace kx
