#include "bank/ui/passworddialog.h"

#include "shell/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "shell/ui/mainform.h"
#include "widgets/ui/qtext.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

namespace {

const QColor kButtonFace(255, 242, 216);

// Printable characters only, single blanks, no blanks at the ends, small letters.
QString comparable(const std::string& cp1252) {
    return QLocale().toLower(kx::toQString(kx::keepPrintable(cp1252)));
}

} // namespace

TPassword::TPassword(TMainForm* mainForm) : QDialog(mainForm), mainForm(mainForm) {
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
    PasswordEnterButton->setGeometry(120, 48, 80, 25);
    PasswordEnterButton->setText(QStringLiteral("OK"));
    PasswordEnterButton->setFaceColor(kButtonFace);
    PasswordEnterButton->setDefault(true);

    PasswordCancelButton = new TzColorBtn(this);
    PasswordCancelButton->setObjectName(QStringLiteral("PasswordCancelButton"));
    PasswordCancelButton->setGeometry(204, 48, 80, 25);
    PasswordCancelButton->setText(QStringLiteral("Cancel"));
    PasswordCancelButton->setFaceColor(kButtonFace);

    connect(PasswordEnterButton, &QPushButton::clicked, this, [this] { PasswordEnterButtonClick(); });
    connect(PasswordCancelButton, &QPushButton::clicked, this, [this] { PasswordCancelButtonClick(); });
}

bool TPassword::passwordMatches(const std::string& typed, const std::string& expected) {
    return comparable(typed) == comparable(expected);
}

void TPassword::PasswordEnterButtonClick() {
    if (checking) return;
    checking = true;
    // The window keeps painting through the delay; clicks and keys wait until it is over.
    QEventLoop delay;
    QTimer::singleShot(delayMilliseconds, &delay, &QEventLoop::quit);
    delay.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    checking = false;
    // Another bank opened meanwhile closes this dialog; its try is void.
    if (!isVisible()) return;

    const std::string expected = kx::getTagValue(mainForm->test().testList, "BankPassword");
    if (!passwordMatches(kx::toCp1252(BankPassword->text()), expected)) {
        kx::Dialogs::plain(this, mainForm->languageText(kx::LanguageText::WrongPassword));
        return;
    }
    accept();
    mainForm->askUserDetails();
}

void TPassword::PasswordCancelButtonClick() {
    mainForm->test().testList.clear();
    mainForm->test().questionFileList.clear();
    QDialog::reject();
}

void TPassword::reject() {
    PasswordCancelButtonClick();
}

void TPassword::dismiss() {
    if (isVisible()) done(QDialog::Rejected);
}
