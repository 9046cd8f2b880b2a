// Start-up with a bank beside the player (CD mode), and the demo bank opened
// the way the README's run command opens it.
#include "bank_testkit.h"

#include "bank/banksource.h"
#include "widgets/ui/colorbutton.h"

#include <QAction>
#include <QFile>
#include <QScrollBar>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kxtest;
using kx::Dialogs;

// The CD tests lay out a folder tree first and start the player second, because start-up is when
// the bank, the start file and the results folder are looked for. The bank sits in the player's
// own folder, while KXResults is a sibling of that folder, one level up. startupBoxes then holds
// the messages that start-up showed. The demo test starts a plain player instead, packs its bank
// itself and hands it over as a message, then follows it from the welcome page into the test.
class CdModeTest : public BankFlowTest {
protected:
    fs::path cd() const { return root / "cdrom"; }
    fs::path programFolder() const { return cd() / "player"; }

    // Must run before startPlayer. The copy has its extension in capitals, so on a case-sensitive
    // file system it is found only if .KXB is matched regardless of case.
    void putBankBesideThePlayer() {
        const fs::path bank = writeGoodBank("exam.kxb", "<allowSaving>1</allowSaving>", pages("q", 2));
        fs::create_directories(programFolder());
        fs::copy_file(bank, programFolder() / "Exam.KXB");
    }

    void expectCdMenus() {
        for (QAction* item : {main->FileOpenItem(), main->Reopen(), main->kxWebJump1(), main->kxWebJump2(),
                              main->kxWebJump3(), main->kxWebJump4()})
            EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();
        EXPECT_EQ(main->test().bankPath, programFolder() / "Exam.KXB");
        EXPECT_EQ(main->test().runState, kx::stateTest);
    }
};

TEST_F(CdModeTest, AWritableResultsFolderTakesTheResults) {
    putBankBesideThePlayer();
    fs::create_directories(cd() / "KXResults");
    startPlayer(programFolder());

    expectCdMenus();
    EXPECT_EQ(std::count(startupBoxes.begin(), startupBoxes.end(), "T98"), 0);
    EXPECT_EQ(main->test().resultsFolder, cd() / "KXResults");
    // Start-up tries the folder by writing xx into test.txt, and the file stays there afterwards.
    EXPECT_EQ(kx::readKxFile(cd() / "KXResults" / "test.txt"), "xx");
    EXPECT_FALSE(main->SaveResults1()->isVisible());
}

TEST_F(CdModeTest, AResultsFolderThatCannotBeWrittenSaysSo) {
    putBankBesideThePlayer();
    const fs::path results = cd() / "KXResults";
    fs::create_directories(results);
    // Permissions do not stop the superuser; a folder in the way of the probe file does.
    if (::geteuid() == 0) fs::create_directories(results / "test.txt");
    ::chmod(results.c_str(), 0555);
    startPlayer(programFolder());
    ::chmod(results.c_str(), 0755);

    expectCdMenus();
    EXPECT_EQ(std::count(startupBoxes.begin(), startupBoxes.end(), "T98"), 1);
    // A folder that refuses the probe file is dropped: the path becomes empty and the save item is
    // offered instead.
    EXPECT_TRUE(main->test().resultsFolder.empty());
    EXPECT_TRUE(main->SaveResults1()->isVisible());
}

TEST_F(CdModeTest, NoResultsFolderMeansNoMessage) {
    putBankBesideThePlayer();
    startPlayer(programFolder());
    expectCdMenus();
    EXPECT_EQ(std::count(startupBoxes.begin(), startupBoxes.end(), "T98"), 0);
    // A folder that is merely absent keeps its path although start-up does not create it, so an
    // empty resultsFolder means a refused folder and not a missing one.
    EXPECT_EQ(main->test().resultsFolder, cd() / "KXResults");
    EXPECT_FALSE(fs::exists(cd() / "KXResults"));
    EXPECT_TRUE(main->SaveResults1()->isVisible());
}

TEST_F(CdModeTest, ABankNamedInTheStartFileWins) {
    putBankBesideThePlayer();
    const fs::path named = writeGoodBank("named.kxb", "", pages("named", 1));
    // The start file holds the bank's path between f tags. It is used up by the start, and with it
    // the menus stay as in a normal start although a bank lies beside the player.
    kx::writeKxFile("<f>" + named.string() + "</f>", programFolder() / "KXX.txt");
    startPlayer(programFolder());
    EXPECT_EQ(main->test().bankPath, named);
    EXPECT_TRUE(main->FileOpenItem()->isVisible());
    EXPECT_FALSE(fs::exists(programFolder() / "KXX.txt"));
}

class DemoBankTest : public BankFlowTest {};

TEST_F(DemoBankTest, OpensOnItsWelcomePage) {
    startPlayer();
    // The shipped texts, so that the pictures show the panel as candidates see it.
    ASSERT_TRUE(kxtest::packShippedLanguage(main->programFolder(), "English (UK)"));
    main->loadLanguageFile();
    const fs::path bank = root / "Demo.kxb";
    const kx::BankSource source = kxtest::packDemoBank(bank);
    ASSERT_TRUE(source.content) << source.error;

    main->show();
    main->handleHandOff("<p1>openShellCall</p1><p2>" + bank.string() + "</p2>");
    settle();
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(main->test().runState, kx::statePreTest);
    EXPECT_EQ(main->clientSize(), QSize(800, 600));
    EXPECT_EQ(main->test().lastQuestion, 0);
    // Every picture, sound and the like of the demo is in the work folder.
    ASSERT_TRUE(kxtest::mediaUnpacked(main->bankOpening()));
    // mediaNames and mediaFiles share the index of the packed media, so entry c pairs a name in
    // the bank with its copy in the work folder.
    for (size_t c = 0; c < source.content->media.size(); ++c) {
        EXPECT_EQ(main->test().mediaNames[c], source.content->media[c].name);
        EXPECT_TRUE(fs::exists(main->test().workFolder / main->test().mediaFiles[c]))
            << main->test().mediaFiles[c];
    }
    saveScreenshot(main, QStringLiteral("bank_demo_pretest"));

    main->startTest();
    EXPECT_EQ(main->test().runState, kx::stateTest);
    // lastQuestion is a zero-based index within the current part: 0 for the single welcome page,
    // then 9 if the test had ten question pages.
    EXPECT_EQ(main->test().lastQuestion, static_cast<int>(source.content->questionPages.size()) - 1);
    EXPECT_FALSE(main->MarkButton()->isHidden());
    EXPECT_FALSE(main->CheatButton()->isHidden());
    saveScreenshot(main, QStringLiteral("bank_demo_test"));
}

} // namespace
