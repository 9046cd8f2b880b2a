#include "bank/ui/userdetailsdialog.h"

#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "kxutils/markup.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

const QColor kButtonFace(255, 242, 216);

// The details are stored inside the test settings' markup, where "<" and ">"
// would let a candidate's answer pose as a setting of the bank.
const QRegularExpression kNoMarkup(QStringLiteral("[^<>]*"));

std::string withoutMarkup(std::string text) {
    std::erase_if(text, [](char c) { return c == '<' || c == '>'; });
    return text;
}

} // namespace

TUserDetails::TUserDetails(QWidget* parent, kx::BankOpening& bankOpening)
    : QDialog(parent), bankOpening(bankOpening) {
    setObjectName(QStringLiteral("UserDetails"));
    setWindowTitle(QStringLiteral("Your Details"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(420, 160);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(9);
    setFont(tahoma);

    QLabel** labels[] = {&userEntryLabel1, &userEntryLabel2, &userEntryLabel3};
    QLineEdit** edits[] = {&UserDetails1, &UserDetails2, &UserDetails3};
    for (int i = 0; i < 3; ++i) {
        const int top = 14 + 34 * i;
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("userEntryLabel%1").arg(i + 1));
        label->setGeometry(8, top, 150, 23);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *labels[i] = label;

        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("UserDetails%1").arg(i + 1));
        edit->setGeometry(166, top, 238, 23);
        edit->setMaxLength(kMaxDetailLength);
        edit->setValidator(new QRegularExpressionValidator(kNoMarkup, edit));
        label->setBuddy(edit);
        *edits[i] = edit;
    }
    setTabOrder(UserDetails1, UserDetails2);
    setTabOrder(UserDetails2, UserDetails3);

    EnterDetailsButton = new TzColorBtn(this);
    EnterDetailsButton->setObjectName(QStringLiteral("EnterDetailsButton"));
    EnterDetailsButton->setGeometry(240, 122, 80, 25);
    EnterDetailsButton->setText(QStringLiteral("OK"));
    EnterDetailsButton->setFaceColor(kButtonFace);
    EnterDetailsButton->setDefault(true);

    CancelButton = new TzColorBtn(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(324, 122, 80, 25);
    CancelButton->setText(QStringLiteral("Cancel"));
    CancelButton->setFaceColor(kButtonFace);

    connect(EnterDetailsButton, &QPushButton::clicked, this, [this] { EnterDetailsButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

void TUserDetails::setLabels(const std::array<std::string, 3>& labels) {
    QLabel* targets[] = {userEntryLabel1, userEntryLabel2, userEntryLabel3};
    for (size_t i = 0; i < labels.size(); ++i)
        targets[i]->setText(kx::toDisplayText(labels[i]));
}

void TUserDetails::EnterDetailsButtonClick() {
    std::array<std::string, 3> details;
    const QLineEdit* edits[] = {UserDetails1, UserDetails2, UserDetails3};
    for (size_t i = 0; i < details.size(); ++i) {
        details[i] = kx::trimControl(withoutMarkup(kx::toCp1252(edits[i]->text())));
        if (details[i].empty()) {
            bankOpening.sayMessage(kx::spokenKey(kx::LanguageText::FillEveryBox));
            kx::Dialogs::plain(this, bankOpening.languageText(kx::LanguageText::FillEveryBox));
            return;
        }
    }
    for (size_t i = 0; i < details.size(); ++i) {
        bankOpening.test().testList =
            kx::setTagValue(bankOpening.test().testList, "userDetails" + std::to_string(i + 1), details[i]);
    }
    accept();
    bankOpening.prepareTest();
}

void TUserDetails::CancelButtonClick() {
    bankOpening.test().testList.clear();
    bankOpening.test().questionFileList.clear();
    QDialog::reject();
}

void TUserDetails::reject() {
    CancelButtonClick();
}

void TUserDetails::dismiss() {
    if (isVisible()) done(QDialog::Rejected);
}

void TUserDetails::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        QRect box = frameGeometry();
        box.moveCenter(parentWidget()->frameGeometry().center());
        move(box.topLeft());
    }
    UserDetails1->setFocus();
}
