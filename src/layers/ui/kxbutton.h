// The answer button layer: a plain button selected and deselected by
// clicking, or a true/false button whose left half means "true" and right
// half "false", drawn entirely from the question file's pictures. It keeps its
// answer (plain 0/1; true/false 0 none, 1 true, 2 false), reports selections
// to the page's selection limit, marks itself and shows its best answer while
// Cheat is held. The keyboard answers it through the same steps as the mouse.
#pragma once

#include "layers/ui/answeraccess.h"
#include "layers/ui/answerlayers.h"
#include "layers/ui/picturebox.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

namespace kx {

// The keyboard side of an answer button: lies over its pictures, lets the
// mouse through to them, takes focus and draws the focus frame.
class ButtonFocus : public QWidget {
public:
    explicit ButtonFocus(QWidget* parent);

    // Handles a key; false lets it travel on to the page.
    std::function<bool(QKeyEvent*)> onKey;
    // The answer keys, kept from the window's shortcuts while focused.
    std::function<bool(QKeyEvent*)> wantsKey;
    // For screen readers: the item's name, its answer in words (with the
    // word of its mark in the description), and the answer itself (plain
    // 0/1; true/false 0 none, 1 true, 2 false).
    std::function<QString()> nameText;
    std::function<QString()> valueText;
    std::function<QString()> descriptionText;
    std::function<int()> answer;
    bool trueFalse = false;
    // The page's zoom factor: the frame's line grows with it.
    double scale = 1.0;
    // Assistive technology's Toggle: what Space does.
    std::function<void()> toggle;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class kxButton : public ButtonLayer {
public:
    static constexpr int kPictures = 7;

    kxButton(std::string definition, QWidget* owner, QuestionPage& page);
    ~kxButton() override;

    void show(int d) override;
    void release() override;
    std::string answerRecord() override;
    void mark(const QPixmap& tick, const QPixmap& cross, MarkSums& sums) override;
    void cheatShow() override;
    void applyAnswer() override;
    void forceDeselect() override;
    void hideHover() override;
    void raiseControls() override;
    QWidget* focusTarget() const override;

    int depth() const { return depth_; }
    int answer() const { return answer_; }
    int buttonType() const { return buttonType_; }
    int halfWidth() const { return halfWidth_; }
    // Picture n, 1 to 7; nothing when not made.
    PictureBox* picture(int n) const;
    PictureBox* indicator() const { return indicator_; }
    // Resolved sound n (1 to 3), "0" for none.
    const std::string& sound(int n) const { return sounds_[n - 1]; }

private:
    bool showable() const { return buttonType_ == 0 || buttonType_ == 1; }
    // Where the button lies in page pixels: picture 1's size at the bank's place.
    QRect pageArea() const;
    // A pointer's x on the pictures, in page pixels.
    int pageX(const QMouseEvent* event) const;
    void connectEvents(PictureBox* control);
    void pressed(int x);
    void moved(int x);
    void releasedAt(int x);
    bool keyPressed(QKeyEvent* event);
    bool isAnswerKey(QKeyEvent* event) const;
    // The answer an answer key asks for (Toggle asks as Space does).
    void answerKey(int key);
    // A keyboard answer: press and release where the mouse would give it.
    void clickAt(int x);
    void showFor(int answer, bool report);
    void setVisible(int n, bool visible);
    void freeIndicator();
    void accessibleChanged();
    // The answer on screen: Cheat's while it is held, else the candidate's.
    int shownAnswer() const { return cheatShown_ >= 0 ? cheatShown_ : answer_; }
    QString accessibleName() const;
    QString accessibleValue() const;
    QString accessibleDescription() const;

    int depth_;
    int answer_ = 0;
    // What the item shows while Cheat is held (cheatShow until applyAnswer),
    // -1 otherwise: screen readers hear what is shown.
    int cheatShown_ = -1;
    // The answer screen readers were last told of; -1 before the first.
    int announced_ = -1;
    int halfWidth_ = 50;
    int buttonType_ = 0;
    std::array<QPointer<PictureBox>, kPictures> pictures_;
    QPointer<PictureBox> indicator_;
    ShownMark shownMark_ = ShownMark::None;
    QPointer<ButtonFocus> focus_;
    std::array<std::string, 3> sounds_{"0", "0", "0"};
    // Callbacks of the controls hold this weakly; release renews it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace kx
