// Every modal box and file dialog of the player goes through here, so tests
// can answer them in advance instead of racing a modal event loop.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace kx {

class Dialogs {
public:
    enum class Answer { None, Ok, Yes, No, Cancel };
    enum class Kind { WarningOk, WarningYesNo, Plain, OpenFile, SaveFile, Print, Password };

    // Modal warning box with an OK button.
    static void warningOk(QWidget* parent, const QString& text);
    // Modal warning box with Yes and No; true for Yes.
    static bool warningYesNo(QWidget* parent, const QString& text);
    // Modal box with an OK button and no icon.
    static void plain(QWidget* parent, const QString& text);
    // Empty when cancelled. filter is in the toolkit's form.
    static QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                                const QString& filter);
    // The save dialog opens in folder with name proposed (either may be empty).
    static QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                const QString& name, const QString& filter, const QString& defaultSuffix);
    // The print dialog for printer; true when the candidate chose to print.
    // In test mode it takes Ok or Cancel from the answers (Cancel when none).
    static bool print(QWidget* parent, QPrinter* printer);
    // A modal box asking for a password (typed hidden) under text; nullopt when
    // cancelled or closed by closeAll(). In test mode it takes the next queued
    // text (setNextText), cancelled when none is queued.
    static std::optional<QString> password(QWidget* parent, const QString& text);
    // Opens an address with the desktop's handler.
    static void openUrl(const QUrl& url);
    // How many boxes and file dialogs are waiting for an answer right now.
    static int openCount();
    // Closes every box and file dialog that waits (time is up): each gives up
    // its answer (No, Cancel, no file), whatever the candidate does with it later.
    static void closeAll();

    // Test hooks. While test mode is on no window is ever shown: boxes take the
    // next queued answer (OK / No when none is queued) and file dialogs the next
    // queued name (cancel when none). Every box shown is recorded.
    struct Shown {
        Kind kind;
        QString text;       // a box's text, a file dialog's title
        QString place = {}; // a file dialog's folder, with the proposed name for a save dialog
    };
    static void setTestMode(bool on);
    static void setNextAnswer(Answer answer);
    static void setNextFileName(const QString& name);
    static void setNextText(const QString& text);
    // Asked for a box's answer when none is queued; it may run events first, as
    // a candidate who answers late would.
    using AnswerHook = std::function<Answer(Kind kind, const QString& text)>;
    static void setAnswerHook(AnswerHook hook);
    static const QList<Shown>& shown();
    static QList<QUrl> openedUrls();
    static void clearRecord();
    // Runs action (once) while the next box or file dialog waits, as events
    // that arrive during a real modal loop would.
    static void setWhileOpen(std::function<void()> action);
};

} // namespace kx
