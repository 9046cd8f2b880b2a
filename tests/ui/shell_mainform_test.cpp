// The main window as the candidate meets it: its layout, its closing rules by
// run state, its private work folder and the option toggles it remembers.
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/settings.h"
#include "shell/ui/windows.h"
#include "support/uitest.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kx::Dialogs;

// Fixture for the main window. It points TMPDIR at a folder of its own before any window exists,
// because the window sets up its work folder there as it is created.
class MainFormTest : public testing::Test {
protected:
    void SetUp() override {
        // Every test gets its own temporary folder, so work folders never meet.
        ASSERT_TRUE(temp.isValid());
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
    }
    // The windows go first, while TMPDIR and the temporary folder are still as they were when the
    // windows were made. Only then is the old value put back.
    void TearDown() override {
        windows = {};
        qputenv("TMPDIR", savedTmp);
    }
    TMainForm* create() {
        windows = kx::createWindows({});
        windows.mainForm->setProgramFolder(sandbox.folder());
        windows.mainForm->setSplashMilliseconds(0);
        return windows.mainForm.get();
    }
    // The folder name carries the effective user id, so users sharing a temp folder do not
    // collide: for user 1000 it is res376kx-1000.
    std::filesystem::path expectedWorkFolder() const {
        return kx::toPath(temp.path()) / ("res376kx-" + std::to_string(::geteuid()));
    }

    // Members are destroyed in reverse order, so the windows go before the folders they work in.
    kxtest::PlayerSandbox sandbox;
    QTemporaryDir temp;
    QByteArray savedTmp;
    kx::PlayerWindows windows;
};

TEST_F(MainFormTest, StartsWithTheDesignedWindowAndPanel) {
    TMainForm* main = create();
    EXPECT_EQ(main->windowTitle(), "Kexel Exam 1.0");
    EXPECT_EQ(main->clientSize(), QSize(632, 434));
    // Page area and panel fill the client area without a gap: 407 + 27 = 434.
    EXPECT_EQ(main->pageArea()->geometry(), QRect(0, 0, 632, 407));
    EXPECT_EQ(main->ControlPanel()->geometry(), QRect(0, 407, 632, 27));

    // With no bank loaded, Help is the one control here that can be used.
    struct Control {
        QWidget* widget;
        QRect geometry;
        bool enabled;
    } controls[] = {
        {main->HelpButton(), {2, 2, 50, 24}, true},           {main->AutoPlay(), {60, 6, 77, 17}, false},
        {main->questionSlider(), {144, 6, 329, 17}, false},   {main->CheatButton(), {481, 2, 50, 24}, false},
        {main->MarkButton(), {531, 2, 50, 24}, false},        {main->FinishButton(), {581, 2, 50, 24}, false},
        {main->StartTestButton(), {208, 66, 201, 25}, false},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->objectName().toStdString();
        EXPECT_EQ(c.widget->isEnabled(), c.enabled) << c.widget->objectName().toStdString();
        // Finding the control again by its object name proves that the name is set and leads to
        // this very widget, which is how language files reach it.
        EXPECT_EQ(main->findChild<QWidget*>(c.widget->objectName()), c.widget);
    }
    EXPECT_TRUE(main->AutoPlay()->isChecked());
    // isHidden() tells that the button itself was hidden. isVisible() would prove nothing here, as
    // it is false for every child of a window not yet shown.
    EXPECT_TRUE(main->StartTestButton()->isHidden());
    EXPECT_EQ(main->autoPlay(), 1);
    EXPECT_EQ(int(main->test().runState), kx::stateIdle);
    EXPECT_EQ(main->questionSlider()->pageStep(), 1);

    // An empty key sequence is checked too: that item must have no shortcut.
    struct Item {
        const char* name;
        QKeySequence shortcut;
    } items[] = {
        {"File1", {}},
        {"FileOpenItem", QKeySequence("Ctrl+O")},
        {"Reopen", {}},
        {"SaveResults1", QKeySequence("Ctrl+S")},
        {"PrintSetup1", QKeySequence("Ctrl+Shift+P")},
        {"Print1", QKeySequence("Ctrl+P")},
        {"FileExitItem", {}},
        {"View1", {}},
        {"ResultsSummary1", {}},
        {"DetailedResults1", {}},
        {"LangChoices", {}},
        {"Subtitles", {}},
        {"AudioMessages", {}},
        {"Help1", {}},
        {"HelpAboutItem", {}},
        {"Help2", QKeySequence("F1")},
        {"TellMeAudio1", QKeySequence("F2")},
        {"kxWebJump1", {}},
        {"kxWebJump2", {}},
        {"kxWebJump3", {}},
        {"kxWebJump4", {}},
    };
    for (const Item& item : items) {
        auto* action = main->findChild<QAction*>(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.name;
    }
    EXPECT_FALSE(main->ResultsSummary1()->isEnabled());
    EXPECT_FALSE(main->DetailedResults1()->isEnabled());
    EXPECT_FALSE(main->LangChoices()->isVisible());
    // Separators after Reopen and Print in the File menu.
    const QList<QAction*> file = main->File1Menu()->actions();
    // With eight entries, Reopen is at 1 and its separator at 2, Print at 5 and its separator at
    // 6, which leaves 7 for Exit.
    ASSERT_EQ(file.size(), 8);
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_TRUE(file[6]->isSeparator());
}

// The panel keeps its height of 27 and takes the full width; the page area gets the rest, here 600
// - 27 = 573.
TEST_F(MainFormTest, ClientSizeDrivesPageAreaAndPanel) {
    TMainForm* main = create();
    main->setClientSize(800, 600);
    EXPECT_EQ(main->clientSize(), QSize(800, 600));
    EXPECT_EQ(main->pageArea()->size(), QSize(800, 573));
    EXPECT_EQ(main->ControlPanel()->geometry(), QRect(0, 573, 800, 27));
}

// One closing attempt: the state and settings before it, the answer waiting for a Yes/No box, and
// what must follow. At most one of askedText and messageWindow is set, as the window either asks
// or refuses.
struct CloseCase {
    const char* label;
    int runState;
    const char* testList;
    Dialogs::Answer answer;
    bool closes;
    int askedText;      // language text of a Yes/No box, or 0
    bool messageWindow; // message 15/16 shown
};

class ClosingRules : public MainFormTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingRules, FollowRunStateAndTestSettings) {
    const CloseCase& c = GetParam();
    TMainForm* main = create();
    // No language file is loaded, so the four texts are filled with their own numbers. A box
    // showing "text 17" then tells which text was picked.
    for (int n = 15; n <= 18; ++n)
        main->setLanguageText(n, "text " + std::to_string(n));
    main->test().testList = c.testList;
    main->setRunState(static_cast<kx::RunState>(c.runState));
    main->show();
    // The answer is set beforehand, as close() does not return until the question has been dealt
    // with.
    Dialogs::setNextAnswer(c.answer);

    EXPECT_EQ(main->close(), c.closes);
    EXPECT_EQ(main->isVisible(), !c.closes);
    const auto& shown = Dialogs::shown();
    if (c.askedText) {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, Dialogs::Kind::WarningYesNo);
        EXPECT_EQ(shown[0].text, QString("text %1").arg(c.askedText));
        // The key follows the text on show: question 17 sets "x17", so the spoken message matches
        // the box.
        EXPECT_EQ(main->tellMeKey(), "x" + std::to_string(c.askedText));
    } else {
        // No box may appear, even where an answer was prepared. In the examRefused row a Yes is
        // waiting, but the exam is refused without asking.
        EXPECT_TRUE(shown.isEmpty());
    }
    EXPECT_EQ(main->messageForm()->isVisible(), c.messageWindow);
    if (c.messageWindow) {
        EXPECT_EQ(main->messageForm()->windowTitle(), "text 15");
        EXPECT_EQ(main->messageForm()->Message->text(), "text 16");
        EXPECT_EQ(main->tellMeKey(), "x16");
    }
}

// States 0, 1 and 5 close at once, 2 asks with text 17, 3 refuses, and 4 asks with text 18 only if
// saving is allowed. A question preview lifts the rules of 2 and 3. Rows that close despite a
// waiting No prove that nothing was asked.
INSTANTIATE_TEST_SUITE_P(
    ByState, ClosingRules,
    testing::Values(CloseCase{"idle", 0, "", Dialogs::Answer::None, true, 0, false},
                    CloseCase{"pretest", 1, "", Dialogs::Answer::None, true, 0, false},
                    CloseCase{"examRefused", 3, "", Dialogs::Answer::Yes, false, 0, true},
                    CloseCase{"testYes", 2, "", Dialogs::Answer::Yes, true, 17, false},
                    CloseCase{"testNo", 2, "", Dialogs::Answer::No, false, 17, false},
                    CloseCase{"finishedSavingNo", 4, "<allowSaving>1</allowSaving>", Dialogs::Answer::No,
                              false, 18, false},
                    CloseCase{"finishedSavingYes", 4, "<allowSaving>1</allowSaving>", Dialogs::Answer::Yes,
                              true, 18, false},
                    CloseCase{"finishedNoSaving", 4, "<allowSaving>0</allowSaving>", Dialogs::Answer::No,
                              true, 0, false},
                    CloseCase{"results", 5, "", Dialogs::Answer::None, true, 0, false},
                    CloseCase{"previewExam", 3, "<questionPreview>1</questionPreview>", Dialogs::Answer::None,
                              true, 0, false},
                    CloseCase{"previewTest", 2, "<questionPreview>1</questionPreview>", Dialogs::Answer::No,
                              true, 0, false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.label); });

// The menu item must not get round the closing rules: in an exam the window stays, and once idle
// the same item closes it.
TEST_F(MainFormTest, ExitItemClosesThroughTheSameRules) {
    TMainForm* main = create();
    main->setRunState(kx::stateExam);
    main->show();
    main->FileExitItem()->trigger();
    EXPECT_TRUE(main->isVisible());
    main->setRunState(kx::stateIdle);
    main->FileExitItem()->trigger();
    EXPECT_FALSE(main->isVisible());
}

TEST_F(MainFormTest, WorkFolderIsPrivateAndEmptiedAtCreationAndClose) {
    // Sets the scene before the window exists: a folder from an earlier run, with a subfolder and
    // a file in it and open to other users.
    const auto folder = expectedWorkFolder();
    std::filesystem::create_directories(folder / "leftover");
    std::ofstream(folder / "R0.jpg") << "old";
    ::chmod(folder.c_str(), 0755);

    TMainForm* main = create();
    EXPECT_EQ(main->test().workFolder, folder);
    struct stat info {};
    // lstat does not follow links, so a link in place of the folder would show up as a link and
    // fail the directory check.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mode was 0755 before, so creation must tighten an existing folder to 0700 as well as
    // empty it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    std::ofstream(folder / "R1.wav") << "media";
    main->show();
    ASSERT_TRUE(main->close());
    // is_empty() throws if the path is gone, so this also requires that closing empties the folder
    // but leaves it in place.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A link waits at the work folder's path and leads to a folder with a file in it. Following it
// would empty that folder, so the file's survival is the real check. Whether the link is replaced
// or another path is used is left open.
TEST_F(MainFormTest, WorkFolderNeverFollowsAPlantedLink) {
    QTemporaryDir elsewhere;
    const auto target = kx::toPath(elsewhere.path());
    std::ofstream(target / "precious.txt") << "keep";
    std::filesystem::create_directory_symlink(target, expectedWorkFolder());

    TMainForm* main = create();
    EXPECT_FALSE(std::filesystem::is_symlink(main->test().workFolder));
    EXPECT_TRUE(std::filesystem::is_directory(main->test().workFolder));
    EXPECT_TRUE(std::filesystem::exists(target / "precious.txt"));
}

TEST_F(MainFormTest, MissingTempFolderIsCreated) {
    const QString missing = temp.filePath("not/yet/there");
    // Replaces the value from SetUp before the window is created. Three levels are missing, so the
    // parents must be made too. TearDown still restores the original value.
    qputenv("TMPDIR", missing.toLocal8Bit());
    TMainForm* main = create();
    EXPECT_EQ(main->test().workFolder, kx::toPath(missing) / ("res376kx-" + std::to_string(::geteuid())));
    EXPECT_TRUE(std::filesystem::is_directory(main->test().workFolder));
}

TEST_F(MainFormTest, OptionTogglesAreRemembered) {
    TMainForm* main = create();
    // A second view of the settings file beside the window's own, so it needs sync() after each
    // toggle to pick up the change.
    QSettings stored(sandbox.settingsFile(), QSettings::IniFormat);
    struct Toggle {
        QAction* item;
        const char* name;
    } toggles[] = {{main->Subtitles(), "Subtitles"}, {main->AudioMessages(), "AudioMessages"}};
    // Each option is switched on and off again, as a stored "0" must replace the "1" and not just
    // leave it. The first trigger must check the item, so both options start unchecked.
    for (const Toggle& t : toggles) {
        t.item->trigger();
        stored.sync();
        EXPECT_TRUE(t.item->isChecked());
        EXPECT_EQ(stored.value(t.name).toString(), "1") << t.name;
        t.item->trigger();
        stored.sync();
        EXPECT_FALSE(t.item->isChecked());
        EXPECT_EQ(stored.value(t.name).toString(), "0") << t.name;
    }
}

TEST_F(MainFormTest, ScreenSaverIsHeldOffWhilePagesOfATestAreOnScreen) {
    TMainForm* main = create();
    // Indexed by run state from idle to results. The loop walks the states in order on one window,
    // so it also shows that the hold is released again on the step from state 3 to state 4.
    const bool expected[] = {false, true, true, true, false, false};
    for (int state = kx::stateIdle; state <= kx::stateResults; ++state) {
        main->setRunState(static_cast<kx::RunState>(state));
        EXPECT_EQ(main->screenSaverHeldOff(), expected[state]) << state;
    }
}

TEST_F(MainFormTest, WebItemsOpenTheFourBuildAddresses) {
    TMainForm* main = create();
    // The addresses are compared as a list, so both the target of each item and the order of
    // opening count.
    for (QAction* item : {main->kxWebJump1(), main->kxWebJump2(), main->kxWebJump3(), main->kxWebJump4()})
        item->trigger();
    EXPECT_EQ(Dialogs::openedUrls(), (QList<QUrl>{QUrl(KX_WEB_HOME), QUrl(KX_WEB_SUPPORT),
                                                  QUrl(KX_WEB_DOWNLOAD), QUrl(KX_WEB_FEEDBACK)}));
}

} // namespace
