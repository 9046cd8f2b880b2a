// Language files applied to the real windows: choosing the language, the
// numbered texts and the form-text lines that reach named controls.
#include "shell/ui/aboutbox.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/mainform.h"
#include "shell/ui/windows.h"
#include "support/uitest.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using kx::Dialogs;

// Fixture for language tests. A test first writes language files and perhaps a remembered choice
// into the sandbox, then calls create(), and only then startCall() or setUpLanguages(), which do
// the reading.
class LanguageTest : public testing::Test {
protected:
    // Builds the windows without loading a language. The program folder must be set before the
    // languages are read, as they are looked for there. The fixture keeps ownership; the returned
    // pointer lasts as long as windows does.
    TMainForm* create() {
        windows = kx::createWindows({});
        windows.mainForm->setProgramFolder(sandbox.folder());
        windows.mainForm->setSplashMilliseconds(0);
        return windows.mainForm.get();
    }
    // Has to run before startCall(), which reads the choice. The temporary QSettings writes the
    // file when it is destroyed at the end of the statement.
    void remember(const QString& language) const {
        QSettings(sandbox.settingsFile(), QSettings::IniFormat).setValue("langchoice", language);
    }
    // Declared before the windows, so the folder and settings file outlive them.
    kxtest::PlayerSandbox sandbox;
    kx::PlayerWindows windows;
};

TEST_F(LanguageTest, FormTextReachesNamedControlsByKind) {
    TMainForm* main = create();
    // The rows run in order on one window and some lean on earlier ones: "AutoPlay Other" must
    // leave the caption set a row before, and the unknown control must leave the title "Mein
    // Test". Control names match without regard to case. A menu item takes any property that is
    // not a hint as its text, while a check box insists on Caption.
    struct Case {
        const char* line;
        // A function rather than a value, so the control is read after the line has been applied.
        std::function<QString()> actual;
        const char* expected;
    } cases[] = {
        {"FileOpenItem Hint3 Open a bank", [&] { return main->FileOpenItem()->toolTip(); }, "Open a bank"},
        {"FileOpenItem Caption &Open...", [&] { return main->FileOpenItem()->text(); }, "&Open..."},
        {"fileopenitem Anything Open it", [&] { return main->FileOpenItem()->text(); }, "Open it"},
        {"File1 Caption &Datei", [&] { return main->File1Menu()->title(); }, "&Datei"},
        {"AutoPlay Caption Play by itself", [&] { return main->AutoPlay()->text(); }, "Play by itself"},
        {"AutoPlay Other not applied", [&] { return main->AutoPlay()->text(); }, "Play by itself"},
        {"AutoPlay Hint5 Sound starts", [&] { return main->AutoPlay()->toolTip(); }, "Sound starts"},
        {"FinishButton Caption Finish", [&] { return main->FinishButton()->text(); }, "Finish"},
        {"FinishButton Hint1 Done", [&] { return main->FinishButton()->toolTip(); }, "Done"},
        {"MainForm FormCaption Mein Test", [&] { return main->windowTitle(); }, "Mein Test"},
        {"AboutBox FormCaption Über", [&] { return main->aboutBox()->windowTitle(); }, "\u00dcber"},
        {"Help FormCaption Not for help", [&] { return main->helpWindow()->windowTitle(); }, "Help"},
        {"TabCheat Hint Spicken", [&] { return main->helpWindow()->HelpPages->tabText(2); }, "Spicken"},
        {"HelpMark Caption one\r\ntwo", [&] { return main->helpWindow()->HelpMark->text(); }, "one\ntwo"},
        {"OpenDialog Title Open a bank", [&] { return main->OpenDialog()->title; }, "Open a bank"},
        {"OpenDialog Caption not a title", [&] { return main->OpenDialog()->title; }, "Open a bank"},
        {"SaveDialog Filter Results|*.kxr", [&] { return main->SaveDialog()->qtFilter(); },
         "Results (*.kxr)"},
        // About's controls are not addressed by form texts.
        {"Version Caption no", [&] { return main->aboutBox()->Version->text(); }, ""},
        {"NoSuchControl Caption x", [&] { return main->windowTitle(); }, "Mein Test"},
    };
    for (const Case& c : cases) {
        // Language files are in Windows-1252, so the UTF-8 literal is converted first. The Ü of
        // "Über", two bytes in the source, becomes the single byte the window expects.
        main->applyFormText(kx::toCp1252(QString::fromUtf8(c.line)));
        EXPECT_EQ(c.actual(), QString::fromUtf8(c.expected)) << c.line;
    }
    // The digit after Hint also picks a slot in the hint texts: Hint3 filled slot 3, Hint5 slot 5
    // and Hint1 slot 1. TabCheat's Hint has no digit and landed in slot 0.
    EXPECT_EQ(main->hintTexts()[3], "Open a bank");
    EXPECT_EQ(main->hintTexts()[5], "Sound starts");
    EXPECT_EQ(main->hintTexts()[1], "Done");
    EXPECT_EQ(main->hintTexts()[0], "Spicken");
}

TEST_F(LanguageTest, LoadingFillsNumberedTextsAndKeepsOldOnesAcrossLanguages) {
    // A mix of good and bad lines. A number needs four digits, so "16 not a number" must not
    // overwrite text 16, and 0008 lies below the first usable number, 9. The marker #r#n stands
    // for a line break.
    sandbox.writeLanguage("English (UK)", "0016 No closing now\r\n0040 out of\r\n16 not a number\r\n"
                                          "0120 ignored\r\n0008 ignored too\r\n0017 one#r#ntwo\r\n"
                                          "StartTestButton Caption Start\r\n"
                                          "Texts ReadAloud Read aloud#r#nnow\r\nTexts Only\r\n");
    // Ends its lines with a bare newline where the other file uses CR LF; both must load. It also
    // lacks text 40 on purpose.
    sandbox.writeLanguage("Deutsch",
                          "0016 Nicht jetzt\nStartTestButton Caption Los\nTexts ReadAloud Vorlesen\n");
    TMainForm* main = create();
    main->startCall();
    EXPECT_EQ(main->languageName(), "English (UK)");
    EXPECT_EQ(main->languageTexts()[16], "No closing now");
    // The stored text keeps CR LF; languageText() gives the same text with plain newlines for Qt's
    // widgets.
    EXPECT_EQ(main->languageTexts()[17], "one\r\ntwo");
    EXPECT_EQ(main->languageText(17), "one\ntwo");
    EXPECT_EQ(main->StartTestButton()->text(), "Start");
    EXPECT_EQ(main->namedText("ReadAloud"), "Read aloud\nnow");
    EXPECT_EQ(main->namedText("Only"), "") << "a named text needs a name and a value";
    EXPECT_EQ(main->namedText("Missing"), "");
    // Slots 0 to 8 stay empty, which covers the refused 0008 line.
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(main->languageTexts()[n], "") << n;

    ASSERT_TRUE(main->LangChoices()->isVisible());
    // The entries are in alphabetical order, not in the order the files were written: Deutsch is
    // 0, English (UK) is 1.
    const QList<QAction*> items = main->LangChoicesMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Deutsch");
    EXPECT_TRUE(items[1]->isChecked());
    // Choosing an entry loads its file over the current texts and moves the check mark. Text 16 is
    // replaced, but text 40 keeps its English wording because nothing is cleared first.
    items[0]->trigger();
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_EQ(main->languageTexts()[16], "Nicht jetzt");
    EXPECT_EQ(main->languageTexts()[40], "out of") << "a text the new language lacks stays";
    EXPECT_EQ(main->StartTestButton()->text(), "Los");
    EXPECT_EQ(main->namedText("ReadAloud"), "Vorlesen");
    // Read through a new QSettings, which shows that the choice was stored and not just applied.
    EXPECT_EQ(QSettings(sandbox.settingsFile(), QSettings::IniFormat).value("langchoice").toString(),
              "Deutsch");
}

TEST_F(LanguageTest, ChoiceFollowsTheRememberedLanguage) {
    // The rows spell out the order of preference: a remembered name that matches a file exactly,
    // then English (UK), then the first file. "D" does not count as Deutsch and so gives English
    // (UK); "Norsk" has no file, and without an English one Deutsch wins.
    struct Case {
        std::vector<std::string> files;
        QString remembered;
        QString expected;
        bool menuShown;
    } cases[] = {
        {{"Deutsch", "English (UK)"}, "Deutsch", "Deutsch", true},
        {{"Deutsch", "English (UK)"}, "", "English (UK)", true},
        {{"Deutsch", "English (UK)"}, "D", "English (UK)", true},
        {{"Deutsch", "Svenska"}, "x", "Deutsch", true},
        {{"Deutsch", "Svenska"}, "Norsk", "Deutsch", true},
        // One file: that language, menu hidden, the remembered choice not read.
        {{"Svenska"}, "Deutsch", "Svenska", false},
    };
    for (const Case& c : cases) {
        // A sandbox for each row, as files left from an earlier row would change the choice.
        kxtest::PlayerSandbox fresh;
        // Text 9 holds the language's own name, so reading it back shows which file was really
        // loaded, not just which name was reported.
        for (const std::string& name : c.files)
            fresh.writeLanguage(name, "0009 " + name + "\r\n");
        // An empty string means that no choice was ever stored, so the key is left out altogether.
        if (!c.remembered.isEmpty()) {
            QSettings(fresh.settingsFile(), QSettings::IniFormat).setValue("langchoice", c.remembered);
        }
        auto windows = kx::createWindows({});
        TMainForm* main = windows.mainForm.get();
        main->setProgramFolder(fresh.folder());
        main->setUpLanguages();
        EXPECT_EQ(main->languageName(), c.expected) << c.remembered.toStdString();
        EXPECT_EQ(main->languageText(9), c.expected);
        EXPECT_EQ(main->LangChoices()->isVisible(), c.menuShown);
    }
}

// The sandbox is left without a language file. The warning cannot come from a numbered text then,
// so its wording is part of the program, and start-up asks to exit.
TEST_F(LanguageTest, NoLanguageFileEndsTheProgramWithTheBuiltInMessage) {
    TMainForm* main = create();
    main->startCall();
    EXPECT_TRUE(main->exitRequested());
    ASSERT_EQ(Dialogs::shown().size(), 1);
    EXPECT_EQ(Dialogs::shown()[0].kind, Dialogs::Kind::WarningOk);
    EXPECT_TRUE(Dialogs::shown()[0].text.startsWith("At least one language file needs to be available"));
}

// Text 9 goes to the Version label and text 11 to regDisplay. About's labels get them from
// startCall(), as form-text lines do not reach them.
TEST_F(LanguageTest, StartUpCopiesTheVersionLinesIntoAbout) {
    sandbox.writeLanguage("English (UK)", "0009 Version line\r\n0011 Second line\r\n");
    TMainForm* main = create();
    main->startCall();
    EXPECT_EQ(main->aboutBox()->Version->text(), "Version line");
    EXPECT_EQ(main->aboutBox()->regDisplay->text(), "Second line");
}

TEST_F(LanguageTest, QtsOwnButtonsFollowTheChosenLanguage) {
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        GTEST_SKIP() << "Qt's translations are not installed";
    sandbox.installShippedLanguage("English (UK)");
    sandbox.installShippedLanguage("Deutsch");
    remember("Deutsch");
    TMainForm* main = create();
    main->startCall();
    // Builds a new box on each call, because a standard button takes its translated text when it
    // is created; an old box would not show the switch.
    auto yesText = [] {
        QMessageBox box(QMessageBox::Warning, "t", "t", QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    EXPECT_EQ(yesText(), "&Ja");
    const QList<QAction*> items = main->LangChoicesMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    items[1]->trigger(); // English (UK)
    EXPECT_EQ(yesText(), "&Yes");
    items[0]->trigger();
    EXPECT_EQ(yesText(), "&Ja");
    // Translations belong to the application, not to a window. Ending on English keeps German
    // buttons out of tests that run later in the same process.
    items[1]->trigger();
}

TEST_F(LanguageTest, ShippedLanguagesAreComplete) {
    // Every numbered text in use and every control a language file addresses gets a text.
    const int used[] = {9,  11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,  26,  27, 28, 29,
                        30, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44,  45,  46, 47, 48,
                        49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62,  63,  64, 67, 68,
                        69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82,  83,  84, 85, 86,
                        87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 103, 104};
    // Each shipped file is loaded into new windows and a new sandbox. With shared windows, a text
    // missing from the second language would be hidden by the one kept from the first.
    for (const char* language : {"English (UK)", "Deutsch"}) {
        kxtest::PlayerSandbox fresh;
        fresh.installShippedLanguage(language);
        auto windows = kx::createWindows({});
        TMainForm* main = windows.mainForm.get();
        main->setProgramFolder(fresh.folder());
        main->setUpLanguages();
        for (int n : used)
            EXPECT_FALSE(main->languageTexts()[n].empty()) << language << " text " << n;
        EXPECT_EQ(main->languageTexts()[85], "mediaNote") << "a tag name, the same in every language";
        for (QAction* item : main->findChildren<QAction*>()) {
            // Without a name an action cannot be addressed by a language file, and a separator has
            // no text to translate.
            if (item->objectName().isEmpty() || item->isSeparator()) continue;
            // Fails for a hint that is empty or just one lower-case word run together, such as
            // "openitem". A real hint like "Open a bank" differs from its squeezed form
            // "openabank" and passes.
            EXPECT_NE(item->toolTip(), item->toolTip().toLower().remove(' '))
                << language << " hint of " << item->objectName().toStdString();
        }
        for (TzColorBtn* button : main->findChildren<TzColorBtn*>()) {
            EXPECT_FALSE(button->text().isEmpty()) << language << " " << button->objectName().toStdString();
            EXPECT_FALSE(button->toolTip().isEmpty())
                << language << " " << button->objectName().toStdString();
        }
        // Slot 0 is left out; hints without a digit go there.
        for (int slot = 1; slot < 15; ++slot)
            EXPECT_FALSE(main->hintTexts()[slot].empty()) << language << slot;
        for (int page = 0; page < main->helpWindow()->HelpPages->count(); ++page) {
            EXPECT_FALSE(main->helpWindow()->HelpPages->widget(page)->findChild<QLabel*>()->text().isEmpty());
        }
        const QLabel* keys = main->helpWindow()->HelpKeys;
        EXPECT_TRUE(keys->text().contains(QStringLiteral("F2"))) << language;
        EXPECT_TRUE(keys->text().contains(QStringLiteral("+0"))) << language << ": the zoom's keys";
        // The height the wrapped text needs at the label's present width must not exceed the
        // label's height, or the last keys would be cut off.
        EXPECT_LE(keys->heightForWidth(keys->width()), keys->height())
            << language << ": the key list fits its page";
        EXPECT_NE(main->OpenDialog()->title, "Open Question Bank...") << language;
    }
}

} // namespace
