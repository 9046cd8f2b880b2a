// What startCall opens: a request on the command line, a bank named in
// "KXX.txt", or a bank lying beside the program (CD mode).
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/windows.h"
#include "support/uitest.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "kxutils/kxfile.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using kx::Dialogs;

// Runs startCall with various arguments and various files beside the program, and tells the route
// taken from the recorded dialogs, the message key, the hidden menu items and the results folder.
// SetUp lays out the program folder with its language file, a test adds its own files, and start()
// then builds the windows and makes the call. Files must be in place before start(), because
// startCall looks for them at that moment.
class StartCall : public testing::Test {
protected:
    void SetUp() override {
        // The program lies in <sandbox>/cd/program, so that KXResults can sit beside its folder.
        program = sandbox.folder() / "cd" / "program";
        std::filesystem::create_directories(program / "ExLang");
        kx::writeKxFile(
            "0020 Banks are not printed\r\n0098 Results folder not writable\r\n0104 Not registered\r\n",
            program / "ExLang" / "English (UK).kxc");
        // Keeps the file-type warning out of the recorded dialogs, which the tests count and read
        // from index 0.
        QSettings(sandbox.settingsFile(), QSettings::IniFormat).setValue("registryWarningNeeded", 0);
    }
    // Builds a new set of windows each time, so a pointer from an earlier start() must not be used
    // after the next one.
    TMainForm* start(const std::vector<std::string>& arguments) {
        windows = kx::createWindows(arguments);
        TMainForm* main = windows.mainForm.get();
        main->setProgramFolder(program);
        main->setSplashMilliseconds(0);
        main->startCall();
        return main;
    }
    // True needs all four items hidden; false says only that at least one of them is still
    // visible.
    bool cdModeMenus(TMainForm* main) const {
        return !main->kxWebJump1()->isVisible() && !main->kxWebJump4()->isVisible() &&
               !main->FileOpenItem()->isVisible() && !main->Reopen()->isVisible();
    }

    kxtest::PlayerSandbox sandbox;
    std::filesystem::path program;
    kx::PlayerWindows windows;
};

TEST_F(StartCall, PrintRequestForABankSaysBanksAreNotPrinted) {
    const auto bank = sandbox.folder() / "some.kxb";
    std::ofstream(bank) << "x";
    TMainForm* main = start({"printShellCall", bank.string()});
    ASSERT_EQ(Dialogs::shown().size(), 1);
    EXPECT_EQ(Dialogs::shown()[0].kind, Dialogs::Kind::Plain);
    EXPECT_EQ(Dialogs::shown()[0].text, "Banks are not printed");
    // The key carries the number of the text shown: entry 0020 gives x20, as 0071 gives x71
    // further down.
    EXPECT_EQ(main->tellMeKey(), "x20");
}

TEST_F(StartCall, ModeWordWithAnotherFileEndsTheStartWithoutCdMode) {
    // This bank would switch on CD mode if the search beside the program were reached, so the
    // checks below show that the start ended earlier.
    std::ofstream(program / "beside.kxb") << "x";
    TMainForm* main = start({"openShellCall", "/somewhere/notes.txt"});
    EXPECT_FALSE(cdModeMenus(main));
    EXPECT_TRUE(main->test().resultsFolder.empty());
}

TEST_F(StartCall, ALoneFileIsOpenedAndAnyOtherLoneFileIsRefusedWithAReason) {
    // Replaces the language file from SetUp, so only these two texts exist here. The file's name
    // takes the place of %1.
    kx::writeKxFile("0071 Bank not found: %1\r\nTexts CannotOpenFile Cannot open %1\r\n",
                    program / "ExLang" / "English (UK).kxc");
    // A lone bank is opened: here it is missing, so its message says so.
    const auto missing = sandbox.folder() / "gone.kxb";
    TMainForm* first = start({missing.string()});
    EXPECT_EQ(first->tellMeKey(), "x71");
    EXPECT_TRUE(first->messageForm()->isVisible());
    EXPECT_NE(first->messageForm()->Message->text().indexOf("gone.kxb"), -1);
    // A missing bank is reported in the message window, not through a dialog.
    EXPECT_TRUE(Dialogs::shown().isEmpty());

    // A lone file of another kind: told why, in the named text, and a bank beside the program still opens.
    std::ofstream(program / "beside.kxb") << "x";
    TMainForm* main = start({"/somewhere/notes.txt"});
    // Only the first dialog is fixed, so further ones from opening the bank beside the program
    // would not fail the test.
    ASSERT_FALSE(Dialogs::shown().isEmpty());
    EXPECT_EQ(Dialogs::shown()[0].text, "Cannot open /somewhere/notes.txt");
    EXPECT_TRUE(cdModeMenus(main));
}

TEST_F(StartCall, StartFileWinsOverABankBesideTheProgram) {
    std::ofstream(program / "beside.kxb") << "x";
    // The named bank is never created. The start file still decides the route, so a missing bank
    // does not fall back to the one beside the program.
    kx::writeKxFile("<f>" + (sandbox.folder() / "named.kxb").string() + "</f>", program / "KXX.txt");
    TMainForm* main = start({});
    EXPECT_FALSE(std::filesystem::exists(program / "KXX.txt")) << "read once, then deleted";
    EXPECT_FALSE(cdModeMenus(main));
}

TEST_F(StartCall, BankBesideTheProgramStartsCdModeWithAWritableResultsFolder) {
    // The results folder is looked for beside the program's folder, not in it: cd/program leads to
    // cd/KXResults.
    std::filesystem::create_directories(sandbox.folder() / "cd" / "KXResults");
    // The upper-case ending checks that the search for a bank ignores case.
    std::ofstream(program / "Exam.KXB") << "x";
    // A lone argument that is no bank does not stop the search beside the program.
    TMainForm* main = start({"just-one-argument"});
    EXPECT_TRUE(cdModeMenus(main));
    EXPECT_EQ(main->test().resultsFolder, sandbox.folder() / "cd" / "KXResults");
    // The folder is tried out by writing a small file, which stays there afterwards.
    EXPECT_EQ(kx::readKxFile(main->test().resultsFolder / "test.txt"), "xx");
    EXPECT_FALSE(main->SaveResults1()->isVisible());
}

TEST_F(StartCall, UnwritableResultsFolderIsReportedAndForgotten) {
    // A folder in the way of "test.txt" makes the write fail even for the superuser.
    const auto results = sandbox.folder() / "cd" / "KXResults";
    // The inner folder keeps "test.txt" from being empty, so a plain remove could not clear it out
    // of the way either.
    std::filesystem::create_directories(results / "test.txt" / "blocked");
    std::ofstream(program / "exam.kxb") << "x";
    TMainForm* main = start({});
    // A failed trial write costs only the results folder: it is cleared and saving by menu stays
    // on offer, while CD mode goes ahead.
    EXPECT_TRUE(main->test().resultsFolder.empty());
    EXPECT_TRUE(main->SaveResults1()->isVisible());
    EXPECT_TRUE(cdModeMenus(main));
    ASSERT_FALSE(Dialogs::shown().isEmpty());
    EXPECT_EQ(Dialogs::shown()[0].kind, Dialogs::Kind::Plain);
    EXPECT_EQ(Dialogs::shown()[0].text, "Results folder not writable");
}

TEST_F(StartCall, WithoutAnythingToOpenTheWindowWaits) {
    TMainForm* main = start({});
    EXPECT_FALSE(cdModeMenus(main));
    EXPECT_TRUE(main->SaveResults1()->isVisible());
    EXPECT_EQ(int(main->test().runState), kx::stateIdle);
    EXPECT_TRUE(Dialogs::shown().isEmpty());
}

} // namespace
