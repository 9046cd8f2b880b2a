// The answer field layer: a one-line box for a word, a whole number or a
// decimal number. Only the characters of its restriction can be typed (one
// decimal point, a minus sign only at the start); Backspace is the only way
// to delete and nothing can be pasted or dropped in. The typed text is the
// answer, marked against accepted answers or a range.
#pragma once

#include "layers/ui/answerlayers.h"
#include "layers/ui/picturebox.h"

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

namespace kx {

// The edit box: hands every key to its layer, which lets through only what
// the field allows.
class FieldEdit : public QLineEdit {
public:
    explicit FieldEdit(QWidget* parent);

    // Handles a key; false lets it travel on to the page.
    std::function<bool(QKeyEvent*)> onKey;
    // Whether the box wants a key before shortcuts see it.
    std::function<bool(QKeyEvent*)> wantsKey;

    // What the box itself does with a key the layer let through.
    void typeKey(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }
    // The page's zoom factor: the focus frame's line grows with it.
    void setScale(double factor) { scale_ = factor; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double scale_ = 1.0;
};

class kxField : public FieldLayer {
public:
    // Shows the field at once.
    kxField(std::string definition, QWidget* owner, QuestionPage& page);
    ~kxField() override;

    void release() override;
    std::string answerRecord() override;
    void mark(const QPixmap& tick, const QPixmap& cross, MarkSums& sums) override;
    void cheatShow() override;
    void cheatHide() override;
    QWidget* focusTarget() const override { return edit_; }

    FieldEdit* edit() const { return edit_; }
    PictureBox* indicator() const { return indicator_; }
    int restriction() const { return restriction_; }
    bool cheating() const { return cheating_; }

private:
    void showField();
    bool keyPressed(QKeyEvent* event);
    bool wantsKey(QKeyEvent* event) const;
    // The candidate's answer as typed, Windows-1252 (also while Cheat shows
    // another text in the box).
    std::string typedText() const;
    void freeIndicator();
    QString accessibleName() const;

    int restriction_;
    QPointer<FieldEdit> edit_;
    QPointer<PictureBox> indicator_;
    QString savedText_;
    bool cheating_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace kx
