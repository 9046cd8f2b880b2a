// The password and details dialogs as the candidate uses them: typing into
// the real edits and clicking the real buttons.
#include "bank_testkit.h"

#include "widgets/ui/colorbutton.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>

namespace {

using namespace kxtest;
using kx::Dialogs;

// Loading a bank that has a password or asks for details shows a dialog and returns with the
// player still idle; the test starts only from the last dialog's button. The password comes first,
// then the details, which are stored in testList beside the bank's own settings. Cancelling either
// one clears the loaded lists, so the bank has to be loaded again. The tests reach both dialogs
// through the main form and read the outcome from the dialogs' visibility, the run state and the
// texts of the message boxes.
class BankDialogsTest : public BankFlowTest {
protected:
    TPassword* password() { return kx::passwordDialog(*main); }
    TUserDetails* details() { return kx::userDetailsDialog(*main); }

    void tryPassword(const QString& typed) {
        password()->BankPassword->clear();
        typeInto(password()->BankPassword, typed);
        mouseClick(password()->PasswordEnterButton);
    }
};

// One row per pair of passwords: the one set in the bank, the one typed, and whether the typed one
// opens the test.
struct PasswordCase {
    const char* name;
    const char* bankPassword;
    const char* typed;
    bool opens;
};

// Letter case and the blanks at either end do not count, on the bank's side as well as the
// candidate's. Inside the password, two blanks match one, but a blank cannot be left out: "TWO
// WORDS" opens "two  words", while "twowords" does not open "two words".
const PasswordCase kPasswordCases[] = {
    {"same", "Secret", "Secret", true},
    {"small_letters_for_capitals", "Secret", "secret", true},
    {"capitals_for_small_letters", "secret", "SECRET", true},
    {"trailing_blank", "Secret", "secret ", true},
    {"blanks_around", "Secret", "  secret  ", true},
    {"double_blank_inside", "two  words", "TWO WORDS", true},
    {"blank_in_bank_password_end", "Secret  ", "secret", true},
    {"wrong", "Secret", "secrets", false},
    {"empty", "Secret", "", false},
    {"missing_blank_inside", "two words", "twowords", false},
};

class PasswordTest : public BankDialogsTest, public testing::WithParamInterface<PasswordCase> {};

// A wrong password leaves the dialog up and the player idle, so the same dialog must still take
// the right one afterwards. The window title joins language text 100 with the bank's file name
// without its extension.
TEST_P(PasswordTest, OpensOnlyWithTheRightPassword) {
    const PasswordCase& c = GetParam();
    startPlayer();
    main->loadBank(writeGoodBank(
        "locked.kxb", std::string("<BankPassword>") + c.bankPassword + "</BankPassword>", pages("q", 2)));
    ASSERT_TRUE(password()->isVisible());
    EXPECT_EQ(password()->windowTitle().toStdString(), "T100: locked");
    EXPECT_EQ(main->test().runState, kx::stateIdle);

    tryPassword(QString::fromLatin1(c.typed));
    if (c.opens) {
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_FALSE(password()->isVisible());
        EXPECT_EQ(main->test().runState, kx::stateTest);
        return;
    }
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T99"});
    EXPECT_TRUE(password()->isVisible());
    EXPECT_EQ(main->test().runState, kx::stateIdle);
    // There is no limit on tries.
    tryPassword(QString::fromLatin1(c.bankPassword));
    EXPECT_FALSE(password()->isVisible());
    EXPECT_EQ(main->test().runState, kx::stateTest);
}

INSTANTIATE_TEST_SUITE_P(Passwords, PasswordTest, testing::ValuesIn(kPasswordCases),
                         [](const testing::TestParamInfo<PasswordCase>& info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// A password that is empty, all blanks or a zero after trimming means that the bank has none.
TEST_F(BankDialogsTest, BlankOrZeroPasswordsAskNothing) {
    startPlayer();
    for (const char* none : {"", "   ", "0", " 0 "}) {
        // From the second round on, the bank of the round before is running its test, and the load
        // goes ahead only if the question about leaving it is answered with yes.
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        main->loadBank(writeGoodBank("open.kxb", std::string("<BankPassword>") + none + "</BankPassword>",
                                     pages("q", 1)));
        EXPECT_FALSE(password()->isVisible()) << '"' << none << '"';
        EXPECT_EQ(main->test().runState, kx::stateTest) << '"' << none << '"';
    }
}

TEST_F(BankDialogsTest, EveryTryCostsTheDelay) {
    startPlayer();
    // The delay is set on the dialog itself, which the main form keeps from one load to the next.
    password()->delayMilliseconds = 1200;
    main->loadBank(writeGoodBank("slow.kxb", "<BankPassword>pw</BankPassword>", pages("q", 1)));
    QElapsedTimer clock;
    clock.start();
    tryPassword(QStringLiteral("wrong"));
    // The click returns only when the delay is over, so the time can be read straight after it.
    // Only a lower bound is checked, which a slow machine cannot break.
    EXPECT_GE(clock.elapsed(), 1200);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T99"});
}

// Cancelling takes the already loaded lists away again, which is why the slider is disabled and
// the same bank asks anew. The Escape key must have the same effect as the button.
TEST_F(BankDialogsTest, CancellingThePasswordLeavesNothingToStartAndAsksAgainNextTime) {
    startPlayer();
    const fs::path bank = writeGoodBank("locked.kxb", "<BankPassword>pw</BankPassword>", pages("q", 2));
    main->loadBank(bank);
    mouseClick(password()->PasswordCancelButton);
    EXPECT_FALSE(password()->isVisible());
    EXPECT_EQ(main->test().testList, "");
    EXPECT_EQ(main->test().questionFileList, "");
    EXPECT_EQ(main->test().runState, kx::stateIdle);
    EXPECT_FALSE(main->questionSlider()->isEnabled());

    main->loadBank(bank);
    EXPECT_TRUE(password()->isVisible());
    keyClick(password()->BankPassword, Qt::Key_Escape);
    EXPECT_FALSE(password()->isVisible());
    EXPECT_EQ(main->test().questionFileList, "");
}

// The é is written as the single byte E9, as in a bank file, and must reach the label as the right
// character. The blank after it also ends the hex escape; a following letter from a to f would be
// read as part of it.
const std::string kDetailsSettings =
    "<shouldUserEnterDetails>1</shouldUserEnterDetails><userEntryLabel1>Name</userEntryLabel1>"
    "<userEntryLabel2>Class</userEntryLabel2><userEntryLabel3>Caf\xE9 number</userEntryLabel3>";

TEST_F(BankDialogsTest, PasswordThenDetailsThenTheTest) {
    startPlayer();
    main->loadBank(
        writeGoodBank("both.kxb", "<BankPassword>pw</BankPassword>" + kDetailsSettings, pages("q", 2)));
    // Typed and clicked separately instead of through tryPassword, so that the screenshot shows
    // the filled dialog.
    typeInto(password()->BankPassword, QStringLiteral("PW"));
    saveScreenshot(password(), QStringLiteral("bank_password"));
    mouseClick(password()->PasswordEnterButton);
    ASSERT_TRUE(details()->isVisible());
    EXPECT_EQ(details()->userEntryLabel1->text(), "Name");
    EXPECT_EQ(details()->userEntryLabel2->text(), "Class");
    EXPECT_EQ(details()->userEntryLabel3->text(), QString::fromUtf8("Café number"));
    // The right password alone starts nothing while details are still due.
    EXPECT_EQ(main->test().runState, kx::stateIdle);

    typeInto(details()->UserDetails1, QStringLiteral("  Ada Lovelace "));
    typeInto(details()->UserDetails2, QStringLiteral("6B"));
    typeInto(details()->UserDetails3, QStringLiteral("42"));
    saveScreenshot(details(), QStringLiteral("bank_details"));
    mouseClick(details()->EnterDetailsButton);
    EXPECT_FALSE(details()->isVisible());
    // Details are stored without the blanks around them: "  Ada Lovelace " becomes "Ada Lovelace".
    EXPECT_EQ(kx::getTagValue(main->test().testList, "userDetails1"), "Ada Lovelace");
    EXPECT_EQ(kx::getTagValue(main->test().testList, "userDetails2"), "6B");
    EXPECT_EQ(kx::getTagValue(main->test().testList, "userDetails3"), "42");
    EXPECT_EQ(main->test().runState, kx::stateTest);
}

// The three details are taken together or not at all. With the second one blank, the valid first
// one is not stored either, and the dialog stays up for correction.
TEST_F(BankDialogsTest, EveryDetailIsRequiredAndBlanksDoNotCount) {
    startPlayer();
    main->loadBank(writeGoodBank("details.kxb", kDetailsSettings, pages("q", 2)));
    ASSERT_TRUE(details()->isVisible());
    typeInto(details()->UserDetails1, QStringLiteral("Ada"));
    typeInto(details()->UserDetails2, QStringLiteral("   "));
    typeInto(details()->UserDetails3, QStringLiteral("42"));
    mouseClick(details()->EnterDetailsButton);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T84"});
    EXPECT_EQ(main->tellMeKey(), "x84");
    EXPECT_TRUE(details()->isVisible());
    EXPECT_EQ(kx::getTagValue(main->test().testList, "userDetails1"), "");
    EXPECT_EQ(main->test().runState, kx::stateIdle);

    typeInto(details()->UserDetails2, QStringLiteral("6B"));
    mouseClick(details()->EnterDetailsButton);
    EXPECT_FALSE(details()->isVisible());
    EXPECT_EQ(kx::getTagValue(main->test().testList, "userDetails2"), "6B");
    EXPECT_EQ(main->test().runState, kx::stateTest);
}

// Of 130 typed characters the edit keeps the first 120. Angle brackets are dropped while typing,
// so no tag can form in testList, where the details lie beside the settings.
TEST_F(BankDialogsTest, DetailsStopAt120CharactersAndTakeNoMarkup) {
    startPlayer();
    main->loadBank(writeGoodBank("details.kxb", kDetailsSettings + "<isExam>1</isExam>", pages("q", 2)));
    typeInto(details()->UserDetails1, QString(130, QLatin1Char('a')));
    EXPECT_EQ(details()->UserDetails1->text().size(), 120);
    // A detail must not pose as a setting of the bank.
    typeInto(details()->UserDetails2, QStringLiteral("<isExam>0</isExam>"));
    EXPECT_EQ(details()->UserDetails2->text(), "isExam0/isExam");
    typeInto(details()->UserDetails3, QStringLiteral("x"));
    mouseClick(details()->EnterDetailsButton);
    EXPECT_EQ(kx::getTagValue(main->test().testList, "userDetails1"), std::string(120, 'a'));
    // The bank's own isExam of 1 still decides, in spite of the 0 typed as a detail.
    EXPECT_EQ(main->test().runState, kx::stateExam);
}

// Loading the same bank again has to bring the dialog back, so cancelling must leave no trace that
// the details were already asked for.
TEST_F(BankDialogsTest, CancellingTheDetailsLeavesNothingToStart) {
    startPlayer();
    const fs::path bank = writeGoodBank("details.kxb", kDetailsSettings, pages("q", 2));
    main->loadBank(bank);
    mouseClick(details()->CancelButton);
    EXPECT_FALSE(details()->isVisible());
    EXPECT_EQ(main->test().testList, "");
    EXPECT_EQ(main->test().questionFileList, "");
    EXPECT_EQ(main->test().runState, kx::stateIdle);
    main->loadBank(bank);
    EXPECT_TRUE(details()->isVisible());
}

// If the first bank's details dialog stayed open, its button could start the second bank without
// the password. Loading a bank therefore closes it before the new bank's own dialog shows.
TEST_F(BankDialogsTest, ADialogOfTheBankLeftBehindCannotStartTheNextOne) {
    startPlayer();
    main->loadBank(writeGoodBank("details.kxb", kDetailsSettings, pages("first", 2)));
    ASSERT_TRUE(details()->isVisible());
    // Another bank arrives, with a password, while the details are being typed.
    main->loadBank(writeGoodBank("locked.kxb", "<BankPassword>pw</BankPassword>", pages("second", 2)));
    EXPECT_FALSE(details()->isVisible());
    EXPECT_TRUE(password()->isVisible());
    EXPECT_EQ(main->test().runState, kx::stateIdle);
}

// A number at the start of a line sets a message text; otherwise the line names a form or a button
// and the caption it gets. The dialogs exist already, so reloading the file must change them in
// place.
TEST_F(BankDialogsTest, LanguageTextsReachTheDialogs) {
    startPlayer();
    kx::writeKxFile("0099 Wrong\r\nPassword FormCaption Key please\r\nPasswordEnterButton Caption Go\r\n"
                    "UserDetails FormCaption About you\r\nEnterDetailsButton Caption Next\r\n",
                    main->programFolder() / "ExLang" / "English (UK).kxc");
    main->loadLanguageFile();
    EXPECT_EQ(password()->PasswordEnterButton->text(), "Go");
    EXPECT_EQ(details()->windowTitle(), "About you");
    EXPECT_EQ(details()->EnterDetailsButton->text(), "Next");
}

} // namespace
