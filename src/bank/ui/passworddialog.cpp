/*
 * Asks for a bank's password in one modal window with two modes, chosen by whether sealedPath is
 * empty. An ordinary bank's password is compared with the one in its loaded lists; a sealed bank's
 * is tried by opening the bank on another thread. Both wait in a nested event loop for at least
 * delayMilliseconds, then check that the window still stands for the same request. Success closes
 * the window before handing on to the BankOpening, while cancelling empties the test and question
 * lists.
 */
#include "bank/ui/passworddialog.h"

#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "seal/openbank.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <chrono>
#include <future>

namespace {

const QColor kButtonFace(255, 242, 216);

// Printable characters only, single blanks, no blanks at the ends, small letters.
QString comparable(const std::string& cp1252) {
    // Both sides of a comparison pass through here, so "Secret" and "SECRET" count as equal.
    return QLocale().toLower(kx::toQString(kx::keepPrintable(cp1252)));
}

} // namespace

TPassword::TPassword(QWidget* parent, kx::BankOpening& bankOpening)
    : QDialog(parent), bankOpening(bankOpening) {
    setObjectName(QStringLiteral("Password"));
    setWindowTitle(QStringLiteral("Password"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(300, 84);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(9);
    setFont(tahoma);

    BankPassword = new QLineEdit(this);
    BankPassword->setObjectName(QStringLiteral("BankPassword"));
    BankPassword->setGeometry(16, 14, 268, 23);
    BankPassword->setEchoMode(QLineEdit::Password);

    PasswordEnterButton = new TzColorBtn(this);
    PasswordEnterButton->setObjectName(QStringLiteral("PasswordEnterButton"));
    // The buttons end at 204 + 80 = 284, flush with the field's right edge at 16 + 268, which
    // leaves a margin of 16 in the 300 wide window.
    PasswordEnterButton->setGeometry(120, 48, 80, 25);
    PasswordEnterButton->setText(QStringLiteral("OK"));
    PasswordEnterButton->setFaceColor(kButtonFace);
    PasswordEnterButton->setDefault(true);

    PasswordCancelButton = new TzColorBtn(this);
    PasswordCancelButton->setObjectName(QStringLiteral("PasswordCancelButton"));
    PasswordCancelButton->setGeometry(204, 48, 80, 25);
    PasswordCancelButton->setText(QStringLiteral("Cancel"));
    PasswordCancelButton->setFaceColor(kButtonFace);

    SealedText = new QLabel(this);
    SealedText->setObjectName(QStringLiteral("SealedText"));
    SealedText->setWordWrap(true);
    SealedText->hide();

    connect(PasswordEnterButton, &QPushButton::clicked, this, [this] { PasswordEnterButtonClick(); });
    connect(PasswordCancelButton, &QPushButton::clicked, this, [this] { PasswordCancelButtonClick(); });
}

bool TPassword::passwordMatches(const std::string& typed, const std::string& expected) {
    return comparable(typed) == comparable(expected);
}

void TPassword::PasswordEnterButtonClick() {
    if (!sealedPath.empty()) {
        trySealedPassword();
        return;
    }
    // The nested loop below runs inside this click handler, so a second call must not start
    // another wait.
    if (checking) return;
    checking = true;
    // The window keeps painting through the delay; clicks and keys wait until it is over.
    QEventLoop delay;
    QTimer::singleShot(delayMilliseconds, &delay, &QEventLoop::quit);
    delay.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    checking = false;
    // Another bank opened meanwhile closes this dialog; its try is void.
    if (!isVisible()) return;

    // Read after the wait, so the comparison uses the lists open now.
    const std::string expected = kx::getTagValue(bankOpening.test().testList, "BankPassword");
    if (!passwordMatches(kx::toCp1252(BankPassword->text()), expected)) {
        kx::Dialogs::plain(this, bankOpening.languageText(kx::LanguageText::WrongPassword));
        return;
    }
    accept();
    bankOpening.askUserDetails();
}

void TPassword::askForSealedBank(const std::filesystem::path& path) {
    // A new number makes any try still waiting for an earlier request void, even though the window
    // is visible again.
    ++sealedAsking;
    sealedPath = path;
    BankPassword->clear();
    setWindowTitle(bankOpening.languageText(kx::LanguageText::PasswordCaption) + QStringLiteral(": ") +
                   kx::fromPath(path.stem()));
    SealedText->setText(bankOpening.namedText("SealedBankPassword"));
    SealedText->setGeometry(16, 10, 268, 40);
    SealedText->show();
    // Field and buttons move down by 42 to clear the label, which ends at 10 + 40 = 50; the height
    // grows equally, from 84 to 126. endSealedAsking puts these positions back.
    BankPassword->move(16, 56);
    PasswordEnterButton->move(120, 90);
    PasswordCancelButton->move(204, 90);
    setFixedSize(300, 126);
    bankOpening.sayMessage("xSealedBankPassword");
    show();
    raise();
    activateWindow();
    BankPassword->setFocus();
}

void TPassword::trySealedPassword() {
    if (checking) return;
    checking = true;
    // Copies, because sealedPath and sealedAsking can change while the nested loop runs. The
    // password goes on as UTF-8, not Windows-1252 as in the ordinary comparison.
    const std::filesystem::path path = sealedPath;
    const unsigned asking = sealedAsking;
    const std::string password = BankPassword->text().toStdString();
    // The key derivation and the check of every chunk take a while: off the
    // window thread, and never quicker than the delay of any other try.
    auto opening =
        std::async(std::launch::async, [path, password] { return kx::seal::openBank(path, password); });
    QElapsedTimer clock;
    clock.start();
    QEventLoop wait;
    QTimer poll;
    // Both conditions must hold: with a delay of 1000 ms, an opening finished after 300 ms still
    // waits for the first tick at or past 1000.
    connect(&poll, &QTimer::timeout, &wait, [&] {
        if (clock.elapsed() >= delayMilliseconds &&
            opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            wait.quit();
    });
    poll.start(20);
    wait.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    poll.stop();
    kx::seal::OpenedBank opened = opening.get();
    checking = false;
    // Another bank opened meanwhile closes this dialog; its try is void.
    if (!isVisible() || sealedAsking != asking) return;

    // Only these two errors allow another try here; any other result, failed or not, goes to
    // sealedBankTried.
    if (opened.error == kx::seal::SealError::wrongPassword ||
        opened.error == kx::seal::SealError::emptyPassword) {
        kx::Dialogs::plain(this, bankOpening.languageText(kx::LanguageText::WrongPassword));
        BankPassword->selectAll();
        return;
    }
    // Restores the ordinary layout first, since the next step may need this window for the bank's
    // own password.
    endSealedAsking();
    accept();
    bankOpening.sealedBankTried(std::move(opened));
}

// Does nothing in ordinary mode, so each way of closing can call it.
void TPassword::endSealedAsking() {
    if (sealedPath.empty()) return;
    ++sealedAsking;
    sealedPath.clear();
    BankPassword->clear();
    SealedText->hide();
    BankPassword->move(16, 14);
    PasswordEnterButton->move(120, 48);
    PasswordCancelButton->move(204, 48);
    setFixedSize(300, 84);
}

void TPassword::PasswordCancelButtonClick() {
    endSealedAsking();
    bankOpening.test().testList.clear();
    bankOpening.test().questionFileList.clear();
    // The base version is named because this class's reject calls this method and would recurse
    // endlessly.
    QDialog::reject();
}

// Escape and the title bar's close button arrive here, so they clear the lists just as Cancel
// does.
void TPassword::reject() {
    PasswordCancelButtonClick();
}

// Closes through done instead of reject, leaving the test's lists untouched for the caller.
void TPassword::dismiss() {
    endSealedAsking();
    if (isVisible()) done(QDialog::Rejected);
}
