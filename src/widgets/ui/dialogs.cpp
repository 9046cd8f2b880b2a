/*
 * Puts the player's prompts behind static calls with two routes: real modal Qt dialogs, or, in
 * test mode, scripted answers with a record of what was asked. Both routes hold an OpenBox while a
 * prompt is open, which feeds openCount and closeAll. A prompt that closeAll interrupts reports a
 * refusal or a cancel. The state is shared by the whole process and has no locking, so calls
 * belong on the window thread.
 */
#include "widgets/ui/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QQueue>
#include <utility>

namespace kx {

namespace {

// The three queues are used up first in, first out, one entry per prompt; shown and urls only grow
// until clearRecord.
struct TestState {
    bool on = false;
    QQueue<Dialogs::Answer> answers;
    QQueue<QString> fileNames;
    QQueue<QString> texts;
    QList<Dialogs::Shown> shown;
    QList<QUrl> urls;
    std::function<void()> whileOpen;
    Dialogs::AnswerHook hook;
};

TestState& test() {
    static TestState state;
    return state;
}

// A count rather than a flag, because one box can open while another still waits.
int openBoxes = 0;
// Raised by closeAll(): a box open across it gives up its answer.
int closings = 0;
QList<QPointer<QDialog>>& waiting() {
    static QList<QPointer<QDialog>> dialogs;
    return dialogs;
}

// Counts a box as open for its lifetime, and runs the test's waiting action.
struct OpenBox {
    // The order matters: the box is counted and listed before the action runs, so the action
    // already sees it in openCount. The exchange empties whileOpen first, so a box opened by the
    // action does not run it again.
    explicit OpenBox(QDialog* dialog = nullptr) : dialog(dialog) {
        ++openBoxes;
        if (dialog) waiting().append(dialog);
        if (auto action = std::exchange(test().whileOpen, nullptr)) action();
    }
    ~OpenBox() {
        --openBoxes;
        if (dialog) waiting().removeAll(dialog);
    }
    QDialog* dialog;
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

// Answers come from the queue first, then the hook, then the fallback. The closings count is noted
// before OpenBox is made, because its constructor may run an action that calls closeAll.
Dialogs::Answer takeAnswer(Dialogs::Kind kind, const QString& text, Dialogs::Answer fallback) {
    test().shown.append({kind, text});
    const int closedBefore = closings;
    const OpenBox open;
    if (closings != closedBefore) {
        // Closed while it waited: whatever was to be answered is not.
        if (!test().answers.isEmpty()) test().answers.dequeue();
        // A yes/no question has no Cancel, so its refusal is No.
        return kind == Dialogs::Kind::WarningYesNo ? Dialogs::Answer::No : Dialogs::Answer::Cancel;
    }
    if (!test().answers.isEmpty()) return test().answers.dequeue();
    if (test().hook) {
        // A copy: the hook may replace itself while it runs.
        const Dialogs::AnswerHook hook = test().hook;
        const Dialogs::Answer answer = hook(kind, text);
        // None from the hook means it has no opinion; a queued None is returned as it is.
        return answer == Dialogs::Answer::None ? fallback : answer;
    }
    return fallback;
}

QString takeFileName(Dialogs::Kind kind, const QString& title, const QString& place) {
    test().shown.append({kind, title, place});
    const int closedBefore = closings;
    const OpenBox open;
    // Taken even if the box was closed meanwhile, to keep the queue in step. An empty queue acts
    // as a cancel.
    const QString name = test().fileNames.isEmpty() ? QString() : test().fileNames.dequeue();
    return closings != closedBefore ? QString() : name;
}

QMessageBox::StandardButton runBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) {
    // Boxes carry the application's title, as every message of the player always has.
    QMessageBox box(icon, QStringLiteral("Exam"), text, buttons, parent);
    box.setDefaultButton(def);
    const int closedBefore = closings;
    // Declared after the box, so it is destroyed first and takes the box off the waiting list
    // while the box still exists.
    const OpenBox open(&box);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    // NoButton equals neither Yes nor Ok, so warningYesNo reports false for a box closed from
    // outside.
    return closings != closedBefore ? QMessageBox::NoButton : answer;
}

} // namespace

void Dialogs::warningOk(QWidget* parent, const QString& text) {
    if (test().on) {
        takeAnswer(Kind::WarningOk, text, Answer::Ok);
        return;
    }
    runBox(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool Dialogs::warningYesNo(QWidget* parent, const QString& text) {
    // An unscripted test gets No, although Yes is the real box's default button.
    if (test().on) return takeAnswer(Kind::WarningYesNo, text, Answer::No) == Answer::Yes;
    return runBox(parent, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

void Dialogs::plain(QWidget* parent, const QString& text) {
    if (test().on) {
        takeAnswer(Kind::Plain, text, Answer::Ok);
        return;
    }
    runBox(parent, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

QString Dialogs::openFileName(QWidget* parent, const QString& title, const QString& folder,
                              const QString& filter) {
    if (test().on) return takeFileName(Kind::OpenFile, title, folder);
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const OpenBox open(&dialog);
    // closings need not be compared here: closeAll rejects the dialog, so exec does not return
    // Accepted. A cancel gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString Dialogs::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                              const QString& name, const QString& filter, const QString& defaultSuffix) {
    // The joined path serves only the test record: folder "/home/a" and name "b.txt" are recorded
    // as "/home/a/b.txt".
    const QString place = name.isEmpty() ? folder : QDir(folder).filePath(name);
    if (test().on) return takeFileName(Kind::SaveFile, title, place);
    // The folder and the name are set apart: a folder given as the dialog's
    // place that does not exist would be taken for a file name.
    QFileDialog dialog(parent, title, QString(), filter);
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (!name.isEmpty()) dialog.selectFile(name);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Setting this option to false keeps the question before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    const OpenBox open(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> Dialogs::password(QWidget* parent, const QString& text) {
    // Noted ahead of both routes, since either can be interrupted by closeAll.
    const int closedBefore = closings;
    if (test().on) {
        test().shown.append({Kind::Password, text});
        const OpenBox open;
        std::optional<QString> typed;
        // With nothing queued the result stays nullopt, which means cancelled.
        if (!test().texts.isEmpty()) typed = test().texts.dequeue();
        if (closings != closedBefore) return std::nullopt;
        return typed;
    }
    QInputDialog dialog(parent);
    // Boxes carry the application's title, as every message of the player always has.
    dialog.setWindowTitle(QStringLiteral("Exam"));
    dialog.setLabelText(text);
    dialog.setTextEchoMode(QLineEdit::Password);
    const OpenBox open(&dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted || closings != closedBefore) return std::nullopt;
    // May be an empty string: accepting an empty field differs from cancelling, and callers can
    // tell the two apart.
    return dialog.textValue();
}

bool Dialogs::print(QWidget* parent, QPrinter* printer) {
    // Only a scripted Ok counts as accepted; Yes would not.
    if (test().on) return takeAnswer(Kind::Print, {}, Answer::Cancel) == Answer::Ok;
    QPrintDialog dialog(printer, parent);
    const OpenBox open(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

void Dialogs::openUrl(const QUrl& url) {
    if (test().on) {
        test().urls.append(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void Dialogs::setTestMode(bool on) {
    // Switches the route only. Queued answers and records stay until clearRecord, which in turn
    // leaves this switch alone.
    test().on = on;
}
void Dialogs::setNextAnswer(Answer answer) {
    test().answers.enqueue(answer);
}
void Dialogs::setNextFileName(const QString& name) {
    test().fileNames.enqueue(name);
}
void Dialogs::setNextText(const QString& text) {
    test().texts.enqueue(text);
}
void Dialogs::setAnswerHook(AnswerHook hook) {
    test().hook = std::move(hook);
}
const QList<Dialogs::Shown>& Dialogs::shown() {
    // A reference to the live list: it grows with the next prompt and is emptied by clearRecord.
    // openedUrls returns a copy instead.
    return test().shown;
}
QList<QUrl> Dialogs::openedUrls() {
    return test().urls;
}

int Dialogs::openCount() {
    return openBoxes;
}

void Dialogs::closeAll() {
    // Raised first, because test prompts are not in the waiting list and notice the closing only
    // by this count.
    ++closings;
    // Newest first: an inner box's loop must end before the one it interrupted.
    const QList<QPointer<QDialog>> dialogs = waiting();
    // Walks a copy, as the waiting list can change meanwhile. Rejecting only asks each loop to
    // end; the boxes leave the count later, as their exec calls return. A dialog already deleted
    // reads as null and is skipped.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (*it) (*it)->reject();
}

void Dialogs::setWhileOpen(std::function<void()> action) {
    test().whileOpen = std::move(action);
}

void Dialogs::clearRecord() {
    test().whileOpen = nullptr;
    test().answers.clear();
    test().fileNames.clear();
    test().texts.clear();
    test().shown.clear();
    test().urls.clear();
    test().hook = nullptr;
}

} // namespace kx
