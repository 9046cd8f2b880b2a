/*
 * Runs an answer button made of stacked pictures, for the mouse, the keyboard and screen readers
 * alike. show builds the controls and takes the stored answer from the definition; picture 1
 * receives the mouse, while a ButtonFocus raised above the pictures takes the keys, which are
 * turned into a click at a matching x. pressed previews, releasedAt changes answer_ and tells the
 * page, and answerRecord writes answer_ back into the definition. The callbacks hold a weak copy
 * of alive_, so they do nothing once release has replaced it.
 */
#include "layers/ui/kxbutton.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "layers/answerrules.h"
#include "layers/ui/answeraccess.h"
#include "layers/ui/answerrefusal.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "layers/ui/screenscale.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <filesystem>

namespace kx {
namespace {

constexpr int kPlainPictures = 3;
constexpr int kFocusMargin = 3;

// Gives "0" for an empty path, a missing file or one that does not look valid; the players compare
// with "0" before they start a sound. The error_code form keeps a failing file check from
// throwing.
std::string usableSound(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), ec) ||
        !mediaFileLooksValid(path))
        return "0";
    return path;
}

// Both kinds read as check boxes. A plain button is checked when selected;
// a true/false button is a statement: checked when true, unchecked when
// false, and half checked while no choice is made. The answer in words is
// the value and the description, which every reader speaks.
QAccessible::State checkState(bool trueFalse, int answer) {
    QAccessible::State s;
    s.checkable = true;
    s.checked = trueFalse ? answer == 1 : answer != 0;
    s.checkStateMixed = trueFalse && answer == 0;
    return s;
}

class ButtonAccessible : public QAccessibleWidget {
public:
    // Presents the focus control as a check box. Its texts and state are fetched through the
    // control's callbacks at each query, so nothing is cached here that could go stale.
    explicit ButtonAccessible(ButtonFocus* focus) : QAccessibleWidget(focus, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override {
        const ButtonFocus* focus = item();
        if (!focus) return QAccessibleWidget::text(t);
        switch (t) {
        case QAccessible::Name:
            return focus->nameText ? focus->nameText() : QString();
        case QAccessible::Value:
            return focus->valueText ? focus->valueText() : QString();
        case QAccessible::Description:
            return focus->descriptionText ? focus->descriptionText() : QString();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        const ButtonFocus* focus = item();
        QAccessible::State s = QAccessibleWidget::state();
        if (!focus) return s;
        // The three check bits alone are copied over, so that what QAccessibleWidget reports, such
        // as focus and visibility, is kept.
        const QAccessible::State check = checkState(focus->trueFalse, focus->answer ? focus->answer() : 0);
        s.checkable = check.checkable;
        s.checked = check.checked;
        s.checkStateMixed = check.checkStateMixed;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (item() && item()->toggle) names.prepend(QAccessibleActionInterface::toggleAction());
        return names;
    }

    void doAction(const QString& action) override {
        const ButtonFocus* focus = item();
        if (action == QAccessibleActionInterface::toggleAction() && focus && focus->toggle) {
            const auto toggle = focus->toggle; // a refusal's box may see the page go
            toggle();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // Nothing while the control is being destroyed: its callbacks are gone.
    const ButtonFocus* item() const { return dynamic_cast<const ButtonFocus*>(object()); }
};

QAccessibleInterface* buttonAccessible(const QString&, QObject* object) {
    // A null result for other objects lets Qt go on to its other accessibility factories.
    if (auto* focus = dynamic_cast<ButtonFocus*>(object)) return new ButtonAccessible(focus);
    return nullptr;
}

} // namespace

// ---- the keyboard side ----

ButtonFocus::ButtonFocus(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory(buttonAccessible);
    // This control lies over the pictures; clicks must fall through it to picture 1.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The control is reached by Tab but not by clicking.
    setFocusPolicy(Qt::TabFocus);
}

bool ButtonFocus::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key here as an ordinary key press instead of
    // firing a shortcut bound to it.
    if (event->type() == QEvent::ShortcutOverride && wantsKey && wantsKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ButtonFocus::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter painter(this);
    paintFocusFrame(painter, this, rect(), scale);
}

void ButtonFocus::keyPressEvent(QKeyEvent* event) {
    // An ignored key travels on to the parent widget, so keys that are not answers keep their
    // usual effect there.
    if (!onKey || !onKey(event)) event->ignore();
}

void ButtonFocus::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The frame is painted only while focused, so both gaining and losing focus need a repaint.
    update();
}

void ButtonFocus::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// ---- the layer ----

kxButton::kxButton(std::string definition, QWidget* owner, QuestionPage& page)
    : ButtonLayer(std::move(definition), owner, page), depth_(readInt("ButtonLayer", 6)) {}

kxButton::~kxButton() {
    release();
}

PictureBox* kxButton::picture(int n) const {
    // Picture numbers start at 1. A plain button creates just 1 to 3, so a higher number yields
    // null and setVisible then does nothing, which lets callers loop up to kPictures for either
    // kind.
    return n >= 1 && n <= kPictures ? pictures_[n - 1].data() : nullptr;
}

void kxButton::setVisible(int n, bool visible) {
    if (PictureBox* control = picture(n)) control->setVisible(visible);
}

void kxButton::show(int d) {
    // A negative depth draws the button whatever its own depth is; otherwise the passes of other
    // depths leave it untouched.
    if (d >= 0 && d != depth_) return;
    freeIndicator();

    buttonType_ = readInt("buttonType", 0);
    // Slot 0 belongs to the plain button, slot 1 to the choice true and slot 2 to false; "0"
    // stands for no sound.
    sounds_ = {"0", "0", "0"};
    if (buttonType_ == kPlainButton) {
        sounds_[0] = usableSound(resolve("ButtonSound1"));
    } else if (buttonType_ == kTrueFalseButton) {
        sounds_[1] = usableSound(resolve("ButtonSound2"));
        sounds_[2] = usableSound(resolve("ButtonSound3"));
    }

    if (showable() && owner_) {
        const bool plain = buttonType_ == kPlainButton;
        const int count = plain ? kPlainPictures : kPictures;
        for (int n = 1; n <= count; ++n) {
            // Controls from an earlier show are kept, so showing again places them anew without
            // creating them twice.
            if (pictures_[n - 1]) continue;
            auto* control = new PictureBox(owner_);
            control->setPixmap(page_.picture(resolve((plain ? "s" : "tf") + std::to_string(n))));
            control->setScale(page_.scale().factor());
            control->setCursor(Qt::PointingHandCursor);
            // All pictures lie on one spot and answer alike: picture 1, shown
            // whenever the button is, takes the mouse for all of them, so a
            // press keeps its release even when the picture on top changes.
            if (n == 1)
                connectEvents(control);
            else
                control->setAttribute(Qt::WA_TransparentForMouseEvents);
            pictures_[n - 1] = control;
        }
        // Every picture takes picture 1's size: without it the button can be
        // neither seen nor clicked.
        const QRect area = pageArea();
        const QRect shown = onScreen(page_.scale(), area);
        for (int n = 1; n <= count; ++n) {
            pictures_[n - 1]->setGeometry(shown);
            pictures_[n - 1]->hide();
            // Raising in rising order puts higher numbers on top, so a selected or hover picture
            // covers picture 1 beneath it.
            pictures_[n - 1]->raise();
        }
        if (!focus_) {
            focus_ = new ButtonFocus(owner_);
            // Marks a control that has announced nothing yet; accessibleChanged then records the
            // first answer silently.
            announced_ = -1;
            focus_->trueFalse = !plain;
            // The callbacks capture this, which may be gone when they run. Each one therefore
            // tests the weak copy before touching the layer.
            const std::weak_ptr<int> alive = alive_;
            focus_->onKey = [this, alive](QKeyEvent* event) { return !alive.expired() && keyPressed(event); };
            focus_->wantsKey = [this, alive](QKeyEvent* event) {
                return !alive.expired() && isAnswerKey(event);
            };
            focus_->nameText = [this, alive] { return alive.expired() ? QString() : accessibleName(); };
            focus_->valueText = [this, alive] { return alive.expired() ? QString() : accessibleValue(); };
            focus_->descriptionText = [this, alive] {
                return alive.expired() ? QString() : accessibleDescription();
            };
            focus_->answer = [this, alive] { return alive.expired() ? 0 : shownAnswer(); };
            focus_->toggle = [this, alive] {
                if (!alive.expired()) answerKey(Qt::Key_Space);
            };
        }
        const int margin = page_.scale().toScreen(kFocusMargin);
        focus_->scale = page_.scale().factor();
        // The control is larger than the picture so that the frame lies around it: the margin of 3
        // page pixels becomes 5 screen pixels at 150 %.
        focus_->setGeometry(shown.adjusted(-margin, -margin, margin, margin));
        // Without a picture 1 that has a size the control stays hidden, and focusTarget leaves the
        // button out of the keyboard order.
        focus_->setVisible(!area.isEmpty());
        focus_->raise();

        pictures_[0]->show();
        // Kept in page pixels, as are the x values compared with it. A width of 101 gives 50: x up
        // to 50 means true, 51 and beyond false. For widths of 2 or less the previous value stays.
        if (!plain && area.width() > 2) halfWidth_ = area.width() / 2;
    }

    // The definition decides here, not the old answer_: a choice survives a new show if
    // answerRecord has written it back before. The type, pictures and halfWidth_ must be set up by
    // now, since applyAnswer uses them.
    answer_ = readInt("userAnswer", 0);
    applyAnswer();
}

void kxButton::connectEvents(PictureBox* control) {
    // Without tracking, moves would arrive only while a mouse button is held, and the hover
    // pictures would not appear.
    control->setMouseTracking(true);
    const std::weak_ptr<int> alive = alive_;
    control->onPress = [this, alive](QMouseEvent* event) {
        if (alive.expired()) return;
        if (isFinished(page_.host().runState())) {
            // Modal: nothing of this layer may be touched after it.
            refuseAnswerChange(page_.host(), owner_);
            return;
        }
        pressed(pageX(event));
    };
    control->onMove = [this, alive](QMouseEvent* event) {
        if (!alive.expired() && !isFinished(page_.host().runState())) moved(pageX(event));
    };
    control->onRelease = [this, alive](QMouseEvent* event, bool) {
        // The button answers wherever the pressed button is let go, as the
        // pointer stays captured by it.
        if (!alive.expired() && !isFinished(page_.host().runState())) releasedAt(pageX(event));
    };
}

QRect kxButton::pageArea() const {
    const PictureBox* base = picture(1);
    // Lacking picture 1, the size is invalid and the rectangle counts as empty, which show relies
    // on.
    const QSize size = base ? base->pixmap().size() : QSize();
    return {readInt("buttonLeft", 0), readInt("buttonTop", 0), size.width(), size.height()};
}

int kxButton::pageX(const QMouseEvent* event) const {
    // The event position is relative to picture 1, so the result is a distance from the button's
    // left edge, at any zoom.
    return page_.scale().toPage(qRound(event->position().x()));
}

// First half of a click: takes away an old tick or cross and previews the outcome. answer_ is left
// alone until releasedAt, which works from the same old value.
void kxButton::pressed(int x) {
    freeIndicator();
    if (buttonType_ == kPlainButton) {
        if (answer_ == 0 && picture(3)) {
            setVisible(3, true);
            if (sounds_[0] != "0") page_.host().playSoundFile(sounds_[0]);
        }
    } else if (buttonType_ == kTrueFalseButton) {
        // Pressing the half already chosen previews no choice. With halfWidth_ 50 and answer_ 2, x
        // = 70 previews 0 and x = 20 previews 1.
        const int preview = x > halfWidth_ ? (answer_ == 2 ? 0 : 2) : (answer_ == 1 ? 0 : 1);
        showFor(preview, false);
    }
}

void kxButton::moved(int x) {
    // Picture 2 is the hover picture of both kinds. For a true/false button 3 marks the pointer on
    // the false half, 6 joins it there while true is the answer, and 7 appears on the true half
    // while false is the answer.
    setVisible(2, true);
    if (buttonType_ != kTrueFalseButton) return;
    if (x > halfWidth_) {
        setVisible(3, true);
        if (answer_ == 1) setVisible(6, true);
        setVisible(7, false);
    } else {
        setVisible(3, false);
        setVisible(6, false);
        if (answer_ == 2) setVisible(7, true);
    }
}

// Second half of a click and the place where the mouse and the keys change answer_. The new value
// is stored before the page is told. Selecting a plain button does not show picture 3 here,
// because pressed has done so already.
void kxButton::releasedAt(int x) {
    if (buttonType_ == kPlainButton) {
        if (answer_ == 0) {
            answer_ = 1;
            page_.buttonSelected(this);
        } else {
            answer_ = 0;
            page_.buttonDeselected(this);
            setVisible(3, false);
        }
    } else if (buttonType_ == kTrueFalseButton) {
        const int chosen = x > halfWidth_ ? 2 : 1;
        if (answer_ == chosen) {
            answer_ = 0;
            page_.buttonDeselected(this);
        } else {
            answer_ = chosen;
            page_.buttonSelected(this);
        }
        // The page has been told just above, so showFor must not report a second time.
        showFor(answer_, false);
        const std::string& sound = answer_ == 1 ? sounds_[1] : sounds_[2];
        // For answer 0 the line above picks the sound of false; the test of answer_ keeps a
        // cleared choice silent.
        if (answer_ != 0 && sound != "0") page_.host().playSoundFile(sound);
    } else {
        return;
    }
    accessibleChanged();
}

// True/false pictures for an answer (or a preview of one); with report, the
// page hears of the selection as well.
void kxButton::showFor(int answer, bool report) {
    // Picture 4 stands for true and 5 for false; 0 hides both. The hover extras 6 and 7 go as
    // well, since they were chosen for the previous answer.
    setVisible(4, answer == 1);
    setVisible(5, answer == 2);
    setVisible(6, false);
    setVisible(7, false);
    if (!report) return;
    if (answer == 0)
        page_.buttonDeselected(this);
    else
        page_.buttonSelected(this);
}

bool kxButton::isAnswerKey(QKeyEvent* event) const {
    // Combinations with Ctrl, Alt or Meta are left to shortcuts; Shift does not matter, so a
    // capital T or F answers too.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int key = event->key();
    if (buttonType_ == kPlainButton) return key == Qt::Key_Space;
    if (buttonType_ == kTrueFalseButton)
        return key == Qt::Key_Space || key == Qt::Key_Left || key == Qt::Key_T || key == Qt::Key_Right ||
               key == Qt::Key_F;
    return false;
}

bool kxButton::keyPressed(QKeyEvent* event) {
    if (!isAnswerKey(event)) return false;
    if (event->isAutoRepeat()) return true; // a held key answers once
    answerKey(event->key());
    return true;
}

// Turns a key into the x of a click, so that keys and mouse share one path with its sounds, page
// reports and announcements. The screen reader's toggle action comes through here as Space.
void kxButton::answerKey(int key) {
    if (isFinished(page_.host().runState())) {
        // Modal: nothing of this layer may be touched after it.
        refuseAnswerChange(page_.host(), owner_);
        return;
    }
    // Where the mouse would give the answer asked for (a click on the half
    // already chosen clears it); nothing when T or F asks for the answer given.
    const int left = 0, right = halfWidth_ + 1;
    // -1 stands for no click. Space runs as follows: from 0 a left click gives 1, from 1 a right
    // click gives 2, and from 2 another right click hits the chosen half and gives 0.
    int x = -1;
    if (buttonType_ == kPlainButton)
        x = left;
    else if (buttonType_ != kTrueFalseButton)
        return;
    else if (key == Qt::Key_Left || key == Qt::Key_T)
        x = answer_ != 1 ? left : -1;
    else if (key == Qt::Key_Right || key == Qt::Key_F)
        x = answer_ != 2 ? right : -1;
    else // Space steps through the three: no choice, true, false, no choice
        x = answer_ == 0 ? left : right;
    if (x >= 0) clickAt(x);
}

void kxButton::clickAt(int x) {
    // The order matters: pressed shows picture 3 and plays a plain button's sound while answer_
    // still has its old value.
    pressed(x);
    releasedAt(x);
}

// Brings pictures, page and screen readers into line with answer_, and ends a Cheat display by
// setting cheatShown_ back to -1. The page gets a report even when the answer has not changed.
void kxButton::applyAnswer() {
    cheatShown_ = -1;
    if (buttonType_ == kPlainButton) {
        setVisible(3, answer_ != 0);
        if (answer_ != 0)
            page_.buttonSelected(this);
        else
            page_.buttonDeselected(this);
    } else if (buttonType_ == kTrueFalseButton) {
        showFor(answer_, true);
    } else {
        return;
    }
    accessibleChanged();
}

// Clears the answer from outside, for instance when the selection limit releases this button.
// Picture 1 stays visible, because the loop starts at 2.
void kxButton::forceDeselect() {
    answer_ = 0;
    cheatShown_ = -1;
    page_.buttonDeselected(this);
    for (int n = 2; n <= kPictures; ++n)
        setVisible(n, false);
    freeIndicator();
    // Without this the next show would read the old answer from the definition and select the
    // button again.
    definition_ = setTagValue(definition_, "userAnswer", "0");
    accessibleChanged();
}

void kxButton::hideHover() {
    setVisible(2, false);
    // On a plain button picture 3 shows the selection, not the pointer, so it must stay.
    if (buttonType_ != kTrueFalseButton) return;
    setVisible(3, false);
    setVisible(6, false);
    setVisible(7, false);
}

// Shows the answer buttonCheatAnswer finds in the definition, without changing answer_ or telling
// the page; applyAnswer can therefore restore the user's own choice afterwards. cheatShown_ holds
// the displayed value meanwhile.
void kxButton::cheatShow() {
    for (int n = 2; n <= kPictures; ++n)
        setVisible(n, false);
    const int best = buttonCheatAnswer(definition_);
    if (buttonType_ == kPlainButton) {
        setVisible(3, best == 1);
        cheatShown_ = best == 1 ? 1 : 0;
    } else if (buttonType_ == kTrueFalseButton) {
        showFor(best, false);
        cheatShown_ = best;
    } else {
        return;
    }
    accessibleChanged();
}

std::string kxButton::answerRecord() {
    // The definition is updated as well as returned, so a later show starts from this answer.
    definition_ = setTagValue(definition_, "userAnswer", std::to_string(answer_));
    return "<kxButton>" + definition_ + "</kxButton>\r\n";
}

// Adds this button's marks to the page's sums and puts a tick or cross beside an answered one. It
// marks answer_, so an answer displayed by Cheat does not count.
void kxButton::mark(const QPixmap& tick, const QPixmap& cross, MarkSums& sums) {
    PictureBox* base = picture(1);
    if (!base) return; // never drawn
    const ItemMarks marks = buttonMarks(definition_, answer_, Reading::Page);
    sums.minimum += marks.minimum;
    sums.maximum += marks.maximum;
    sums.score += marks.score;
    // An unanswered button has added to the sums by now but gets no tick or cross.
    if (answer_ <= 0 || !owner_) return;

    if (!indicator_) {
        indicator_ = new PictureBox(owner_);
        // The indicator overlaps the button, so clicks on it must reach picture 1.
        indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QPixmap& picture = earnsTick(marks) ? tick : cross;
    indicator_->setPixmap(picture);
    indicator_->setScale(page_.scale().factor());
    shownMark_ = earnsTick(marks) ? ShownMark::Right : ShownMark::Wrong;
    descriptionChanged(focus_);
    const QRect area = pageArea();
    // The picture hangs over the lower right corner. For a button at 100, 50 of 80 x 30 and a 20 x
    // 20 tick, left is 165 and top 65, so it ends 5 pixels beyond the right and bottom edges.
    indicator_->setGeometry(onScreen(page_.scale(), area.left() + area.width() - 15,
                                     area.top() + area.height() - picture.height() + 5, picture.width(),
                                     picture.height()));
    indicator_->show();
    indicator_->raise();
    page_.raiseWindowed();
}

void kxButton::freeIndicator() {
    releaseControl(indicator_);
    // Nothing is announced unless a mark was shown, since the description would be the same.
    if (shownMark_ == ShownMark::None) return;
    shownMark_ = ShownMark::None;
    descriptionChanged(focus_);
}

void kxButton::raiseControls() {
    // The same stacking as after show and mark: pictures in rising order, then the focus control,
    // then the tick or cross.
    for (auto& control : pictures_)
        if (control) control->raise();
    if (focus_) focus_->raise();
    if (indicator_) indicator_->raise();
}

QWidget* kxButton::focusTarget() const {
    // isVisibleTo asks about the control itself, so it counts as focusable even while the page
    // around it is not yet on screen.
    return focus_ && focus_->isVisibleTo(focus_->parentWidget()) ? focus_.data() : nullptr;
}

QString kxButton::accessibleName() const {
    // The number is the position among the page's buttons, from 1; it stays 0 if the list does not
    // hold this layer.
    int number = 0;
    const auto& buttons = page_.buttonLayers();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == this) number = int(i) + 1;
    // A true/false button is read as its statement, which its results text
    // usually holds in full; its name is often a short label.
    if (buttonType_ == kTrueFalseButton)
        return answerItemName(page_.host(), {readText("buttonResultsText"), readText("ButtonName")},
                              "ButtonsTrueFalseItem", number);
    return answerItemName(page_.host(), {readText("ButtonName")}, "ButtonsPlainItem", number);
}

QString kxButton::accessibleValue() const {
    const PageHost& host = page_.host();
    if (buttonType_ == kTrueFalseButton)
        return host.namedText(shownAnswer() == 1   ? "ButtonsTrue"
                              : shownAnswer() == 2 ? "ButtonsFalse"
                                                   : "ButtonsNoChoice");
    return host.namedText(shownAnswer() != 0 ? "ButtonsSelected" : "ButtonsNotSelected");
}

QString kxButton::accessibleDescription() const {
    return withMarkWord(accessibleValue(), markWord(page_.host(), shownMark_));
}

// Tells screen readers of a new answer, whatever changed it (mouse, keys,
// the selection limit, a stored answer, Cheat shown or let go). The check state alone cannot tell
// true from false on every bridge, so the words go out as well.
void kxButton::accessibleChanged() {
    const int shown = shownAnswer();
    // An unchanged answer is not announced again, however many callers report it.
    if (!focus_ || announced_ == shown) return;
    const int before = announced_;
    // Recorded before the test for an active reader, so that one started later hears of changes
    // from the current answer on.
    announced_ = shown;
    if (before < 0 || !QAccessible::isActive()) return; // a new item: nothing to announce
    const bool trueFalse = buttonType_ == kTrueFalseButton;
    const QAccessible::State was = checkState(trueFalse, before), is = checkState(trueFalse, shown);
    QAccessible::State changed;
    // The event carries just the bits that differ. From true to false checked changes; from no
    // choice to false checked stays off and only the mixed bit changes.
    changed.checked = was.checked != is.checked;
    changed.checkStateMixed = was.checkStateMixed != is.checkStateMixed;
    QAccessibleStateChangeEvent state(focus_, changed);
    QAccessible::updateAccessibility(&state);
    QAccessibleValueChangeEvent value(focus_, accessibleValue());
    QAccessible::updateAccessibility(&value);
    descriptionChanged(focus_);
}

// Takes down the controls; the destructor comes through here too. alive_ gets a new object instead
// of being emptied, so callbacks made by a later show find it alive.
void kxButton::release() {
    // A control may still see an event before it goes (or be inside one, a
    // modal box open): its callbacks find this layer gone from now on.
    alive_ = std::make_shared<int>(0);
    for (auto& control : pictures_)
        releaseControl(control);
    releaseControl(focus_);
    freeIndicator();
}

} // namespace kx
