#include "layers/ui/kxfield.h"

#include "kxutils/markup.h"
#include "layers/answerrules.h"
#include "layers/fieldinput.h"
#include "layers/ui/answeraccess.h"
#include "layers/ui/answerrefusal.h"
#include "layers/ui/pagecanvas.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"
#include "layers/ui/screenscale.h"
#include "widgets/ui/qtext.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace kx {
namespace {

// The character a key types, or nothing (shortcuts and keys without text).
// Control with Alt is AltGr on some systems, which does type.
QString typedCharacter(QKeyEvent* event) {
    const auto mods = event->modifiers();
    const bool shortcut =
        ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) || (mods & Qt::MetaModifier);
    const QString text = event->text();
    if (shortcut || text.size() != 1 || !text.at(0).isPrint()) return {};
    return text;
}

// Keys that would change the text.
bool isEditingKey(QKeyEvent* event) {
    if (!typedCharacter(event).isEmpty()) return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return true;
    for (const auto key : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                           QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
                           QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
                           QKeySequence::DeleteCompleteLine, QKeySequence::InsertLineSeparator})
        if (event->matches(key)) return true;
    return false;
}

// Keys that only move the caret, select or copy.
bool isMovingKey(QKeyEvent* event) {
    for (const auto key :
         {QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar, QKeySequence::MoveToNextWord,
          QKeySequence::MoveToPreviousWord, QKeySequence::MoveToStartOfLine, QKeySequence::MoveToEndOfLine,
          QKeySequence::SelectNextChar, QKeySequence::SelectPreviousChar, QKeySequence::SelectNextWord,
          QKeySequence::SelectPreviousWord, QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
          QKeySequence::SelectAll, QKeySequence::Copy})
        if (event->matches(key)) return true;
    const auto mods = event->modifiers() & ~Qt::ShiftModifier;
    return mods == Qt::NoModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End);
}

} // namespace

// ---- the edit box ----

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent) {
    // Keys arrive one character at a time, never as composed input.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    setDragEnabled(false);
}

bool FieldEdit::event(QEvent* event) {
    // Keys the box does not use stay free for the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && wantsKey && !wantsKey(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void FieldEdit::keyPressEvent(QKeyEvent* event) {
    if (!onKey || !onKey(event)) event->ignore();
}

void FieldEdit::inputMethodEvent(QInputMethodEvent* event) {
    event->ignore();
}

void FieldEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The box's own menu as a read-only box has it: copy and select all.
    setReadOnly(true);
    QMenu* menu = createStandardContextMenu();
    setReadOnly(false);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FieldEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button would paste the selection.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FieldEdit::dragEnterEvent(QDragEnterEvent* event) {
    event->ignore();
}

void FieldEdit::dropEvent(QDropEvent* event) {
    event->ignore();
}

void FieldEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    paintFocusFrame(painter, this, rect(), scale_);
}

// ---- the layer ----

kxField::kxField(std::string definition, QWidget* owner, QuestionPage& page)
    : FieldLayer(std::move(definition), owner, page), restriction_(fieldRestriction(definition_)) {
    showField();
}

kxField::~kxField() {
    release();
}

void kxField::showField() {
    freeIndicator();
    if (!owner_) return;
    if (!edit_) {
        edit_ = new FieldEdit(owner_);
        markWindowed(edit_);
        const std::weak_ptr<int> alive = alive_;
        edit_->onKey = [this, alive](QKeyEvent* event) { return !alive.expired() && keyPressed(event); };
        edit_->wantsKey = [this, alive](QKeyEvent* event) { return !alive.expired() && wantsKey(event); };
        // Only the candidate's own edits (keys, paste, drop); Cheat and the
        // stored answer set the text without it.
        QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this, alive] {
            if (!alive.expired()) page_.host().answerTyped();
        });
    }
    const PageScale& scale = page_.scale();
    if (!scale.actualSize()) {
        edit_->setScale(scale.factor());
        // The box's own font, as the page around it would give it, grows with the page.
        edit_->setFont(onScreen(scale, owner_->font()));
    }
    edit_->setGeometry(onScreen(scale, readInt("FieldLeft", 0), readInt("FieldTop", 0),
                                readInt("FieldWidth", 20), readInt("FieldHeight", 20)));
    edit_->setText(toQString(readText("userAnswer")));
    edit_->setAccessibleName(accessibleName());
    edit_->show();
}

bool kxField::wantsKey(QKeyEvent* event) const {
    return isEditingKey(event) || isMovingKey(event);
}

bool kxField::keyPressed(QKeyEvent* event) {
    if (!edit_) return false;
    if (isMovingKey(event)) {
        edit_->typeKey(event);
        return true;
    }
    if (!isEditingKey(event)) return false;
    if (isFinished(page_.host().runState())) {
        // Modal: nothing of this layer may be touched after it.
        refuseAnswerChange(page_.host(), owner_);
        return true;
    }
    if (cheating_) return true; // the box shows an accepted answer, not the candidate's

    const auto mods = event->modifiers();
    if (event->key() == Qt::Key_Backspace &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        freeIndicator();
        edit_->backspace();
        return true;
    }
    const QString text = typedCharacter(event);
    if (text.isEmpty()) return true; // Delete, cut, paste, undo: nothing
    const std::string typed = toCp1252(text);
    // A character that Windows-1252 cannot hold is no allowed character.
    const char c = typed.size() == 1 && toQString(typed) == text ? typed[0] : '\0';
    const size_t caret = size_t(edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition());
    switch (judgeTypedCharacter(restriction_, toCp1252(edit_->text()), caret, c)) {
    case TypedCharacter::Dropped:
        break;
    case TypedCharacter::Refused:
        freeIndicator();
        break;
    case TypedCharacter::Accepted:
        freeIndicator();
        edit_->insert(text);
        break;
    }
    return true;
}

std::string kxField::typedText() const {
    if (!edit_) return {};
    return toCp1252(cheating_ ? savedText_ : edit_->text());
}

std::string kxField::answerRecord() {
    if (edit_) definition_ = setTagValue(definition_, "userAnswer", typedText());
    return "<kxField>" + definition_ + "</kxField>\r\n";
}

void kxField::mark(const QPixmap& tick, const QPixmap& cross, MarkSums& sums) {
    if (!edit_) return;
    const std::string typed = typedText();
    const ItemMarks marks = fieldMarks(definition_, typed);
    sums.minimum += marks.minimum;
    sums.maximum += marks.maximum;
    sums.score += marks.score;
    if (normalisedFieldAnswer(typed).empty() || !owner_) return;

    if (!indicator_) {
        indicator_ = new PictureBox(owner_);
        indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QPixmap& picture = earnsTick(marks) ? tick : cross;
    indicator_->setPixmap(picture);
    indicator_->setScale(page_.scale().factor());
    // The box's description is free for the word of its mark.
    edit_->setAccessibleDescription(
        markWord(page_.host(), earnsTick(marks) ? ShownMark::Right : ShownMark::Wrong));
    const QRect box(readInt("FieldLeft", 0), readInt("FieldTop", 0), readInt("FieldWidth", 20),
                    readInt("FieldHeight", 20));
    indicator_->setGeometry(
        onScreen(page_.scale(), box.left() + box.width(), box.top() - 12, picture.width(), picture.height()));
    indicator_->show();
    indicator_->raise();
    page_.raiseWindowed();
}

void kxField::cheatShow() {
    if (!edit_) return;
    // Held twice (mouse and key) the typed text is still the one to keep.
    if (!cheating_) savedText_ = edit_->text();
    cheating_ = true;
    edit_->setText(toQString(fieldCheatText(definition_)));
}

void kxField::cheatHide() {
    // Only what cheatShow saved comes back: a release without a press (the
    // Help button's) must not wipe the typed answer.
    if (!edit_ || !cheating_) return;
    edit_->setText(savedText_);
    cheating_ = false;
}

void kxField::freeIndicator() {
    releaseControl(indicator_);
    if (edit_ && !edit_->accessibleDescription().isEmpty()) edit_->setAccessibleDescription(QString());
}

QString kxField::accessibleName() const {
    // Called while the page is placing the field in its first free slot.
    int number = 0;
    const auto& fields = page_.fieldLayers();
    for (size_t i = 0; i < fields.size() && !number; ++i)
        if (!fields[i] || fields[i].get() == this) number = int(i) + 1;
    return answerItemName(page_.host(), {readText("FieldName")}, "ButtonsFieldItem", number);
}

void kxField::release() {
    alive_ = std::make_shared<int>(0);
    releaseControl(edit_);
    freeIndicator();
    cheating_ = false;
}

} // namespace kx
