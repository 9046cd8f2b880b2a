// Sealed banks in the real window: the password asked first (its delay, a
// wrong try, a cancel), the bank opened with it and taken like any other, its
// own password not asked again, results sealed to the examiner's key, a
// damaged bank refused whole, and a try outlived by another bank's opening.
#include "bank_testkit.h"

#include "results/resultsfile.h"
#include "results/ui/journalstore.h"
#include "seal/sealedbank.h"
#include "seal/sealedresults.h"
#include "widgets/ui/colorbutton.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

using namespace kxtest;
using kx::Dialogs;

const std::string kPassword = "Exam day 15";
// BankPassword repeats kPassword, which lets a test show that it is not asked for again once the
// seal is open. The test name is also the word searched for in the raw bytes of sealed results and
// journals, so changing it means changing those searches.
const std::string kSettings = "<version>1</version><testName>Sealed</testName><BankPassword>Exam day 15"
                              "</BankPassword><showResults>1</showResults><showResultsSummary>0"
                              "</showResultsSummary>";

// The mark goes in as written, so "2.50" keeps its two decimals; leaving the button unselected is
// fixed at 0.
std::string button(int answer, const std::string& selectedMark) {
    return "<kxButton><buttonType>0</buttonType><userAnswer>" + std::to_string(answer) +
           "</userAnswer><ButtonName>b</ButtonName><buttonMarkIfSelected>" + selectedMark +
           "</buttonMarkIfSelected><buttonMarkIfNotSelected>0</buttonMarkIfNotSelected></kxButton>";
}

class SealedBankTest : public BankFlowTest {
protected:
    void SetUp() override {
        BankFlowTest::SetUp();
        // Set before a test calls startPlayer, so the wording is there when the player starts. %1
        // is where the path goes, which lets the tests compare whole texts, such as "Damaged: "
        // followed by the bank's full path.
        languageExtras = "Texts SealedBankPassword Sealed: type the exam password\r\n"
                         "Texts SealedBankDamaged Damaged: %1\r\n"
                         "Texts SealedResultsFile Examiner only: %1\r\n"
                         "Texts JournalSealed Sealed journal: %1\r\n";
    }
    // Looked up through main at each call, so after a restart within a test it gives the new
    // player's window.
    TPassword* password() { return kx::passwordDialog(*main); }

    // A bank with two media files and a question worth 2.50, sealed (quick
    // key derivation: a test, not an exam); keyed, its results go sealed to keys.
    fs::path sealedBank(const std::string& name, bool keyed) {
        const fs::path plain = writeGoodBank(
            "plain-" + name, kSettings, {page("q0", button(1, "2.50")), page("q1")}, {},
            {{"a.gif", mediaSource("a.gif", 70000, 3)}, {"b.wav", mediaSource("b.wav", 900, 4)}});
        const fs::path sealed = root / "banks" / name;
        std::optional<kx::seal::PublicKey> key;
        // keys must hold a pair when keyed is true, which is why the tests that pass true assert
        // it first.
        if (keyed) key = keys->publicKey;
        EXPECT_EQ(kx::seal::sealBankFile(plain, sealed, kPassword, kx::seal::kFastParams, key),
                  kx::seal::SealError::none);
        // Leaves the sealed file as the one form of this bank on disk, so a test cannot open the
        // plain one by mistake.
        fs::remove(plain);
        return sealed;
    }
    // Goes through the window's own field and button. The tests check the outcome on the next
    // line, so they count on the click returning after the password's delay has passed.
    void tryPassword(const std::string& typed) {
        password()->BankPassword->setText(QString::fromStdString(typed));
        mouseClick(password()->PasswordEnterButton);
    }
    std::vector<fs::path> workFiles() const {
        std::vector<fs::path> files;
        std::error_code error;
        if (main->test().workFolder.empty()) return files;
        // With an error code passed in, a folder that cannot be opened gives an end iterator
        // instead of an exception. An unset, a missing and an empty work folder therefore all read
        // as no files.
        for (const auto& entry : fs::directory_iterator(main->test().workFolder, error))
            files.push_back(entry.path().filename());
        return files;
    }

    // GoogleTest builds a new fixture for each test, so each test has its own pair, while a player
    // restarted within one test still meets the same keys.
    std::optional<kx::seal::KeyPair> keys = kx::seal::makeKeyPair();
};

TEST_F(SealedBankTest, ThePasswordOpensItOnceAndTheResultsAreSealedForTheExaminer) {
    ASSERT_TRUE(keys);
    startPlayer();
    const fs::path bank = sealedBank("exam.kxb", true);
    main->loadBank(bank);
    ASSERT_TRUE(password()->isVisible()) << "asked before anything is read";
    EXPECT_TRUE(password()->askingForSealedBank());
    EXPECT_TRUE(password()->SealedText->isVisible());
    EXPECT_EQ(password()->SealedText->text().toStdString(), "Sealed: type the exam password");
    EXPECT_EQ(main->tellMeKey(), "xSealedBankPassword");
    EXPECT_TRUE(main->test().testList.empty()) << "nothing of the bank is known yet";
    EXPECT_EQ(main->test().runState, kx::stateIdle);

    tryPassword("exam day 15"); // the bank's own password ignores case; the seal does not
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T99"});
    EXPECT_TRUE(password()->isVisible()) << "a wrong password may be typed again";
    EXPECT_TRUE(main->test().testList.empty());

    // Drops the box of the wrong try, so that the empty list checked below speaks for the right
    // password alone.
    clearShown();
    tryPassword(kPassword);
    EXPECT_FALSE(password()->isVisible());
    EXPECT_EQ(main->test().runState, kx::stateTest) << "the bank's own password is not asked again";
    EXPECT_TRUE(main->test().sealed);
    EXPECT_TRUE(boxTexts().empty());
    ASSERT_EQ(main->test().mediaFiles.size(), 2u);
    // Compared inside EXPECT_TRUE, so a mismatch does not print 70000 bytes of media.
    EXPECT_TRUE(readBytes(main->test().workFolder / main->test().mediaFiles[0]) ==
                readBytes(root / "media-src" / "a.gif"));
    EXPECT_TRUE(readBytes(main->test().workFolder / main->test().mediaFiles[1]) ==
                readBytes(root / "media-src" / "b.wav"));

    // Queued before the click, because the question about finishing comes up while the click is
    // being handled.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    mouseClick(main->FinishButton());
    ASSERT_EQ(main->test().runState, kx::stateFinished);
    const fs::path results = root / "exam.kxr";
    ASSERT_TRUE(main->saveResultsFile(results));
    EXPECT_TRUE(kx::seal::isSealedResultsFile(results));
    EXPECT_EQ(readBytes(results).find("Sealed"), std::string::npos) << "nothing readable in it";
    // Reading the results back takes the whole key pair; the bank was sealed with the public key
    // alone.
    const kx::seal::ResultsRead read = kx::seal::readAnyResultsFile(results, &*keys);
    ASSERT_TRUE(read.file);
    EXPECT_EQ(kx::getTagValue(read.file->testSettings, "testName"), "Sealed");
    // The same start date ties the file to this very run, not just to a test of the same name.
    EXPECT_EQ(kx::getTagValue(read.file->testSettings, "testStartDate"),
              kx::getTagValue(main->test().testList, "testStartDate"));

    // The candidate reopening it is told whose it is; the results on screen stay.
    clearShown();
    main->openResultsFile(results);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Examiner only: " + results.string()});
    EXPECT_EQ(main->tellMeKey(), "xSealedResultsFile");
    EXPECT_EQ(main->test().runState, kx::stateResults);
    EXPECT_EQ(kx::getTagValue(main->test().testList, "testName"), "Sealed");
}

TEST_F(SealedBankTest, TheJournalOfAKeyedBankIsSealedAndNotTakenUpByThePlayer) {
    ASSERT_TRUE(keys);
    startPlayer();
    const fs::path bank = sealedBank("exam.kxb", true);
    main->loadBank(bank);
    tryPassword(kPassword);
    ASSERT_EQ(main->test().runState, kx::stateTest);
    main->journal().write();
    main->journal().store().flush();
    // Kept as a copy, because the journal object goes away with the first player and the path is
    // needed after the restart.
    const fs::path journal = main->journal().store().fileFor(bank.string());
    const std::string bytes = readBytes(journal);
    EXPECT_TRUE(kx::seal::looksSealedJournal(bytes));
    EXPECT_EQ(bytes.find("Sealed"), std::string::npos) << "nothing readable in it";
    kx::seal::OpenError error{};
    const auto record = kx::seal::decodeSealedJournal(bytes, *keys, &error);
    ASSERT_TRUE(record) << "the examiner reads it";
    EXPECT_EQ(kx::getTagValue(record->testList, "testName"), "Sealed");
    // Drops the first player's windows; main and password() are not to be used again until
    // startPlayer has made new ones.
    windows = {}; // the player stops with the test unfinished

    startPlayer();
    main->loadBank(bank);
    tryPassword(kPassword);
    // The password opens the bank but not the journal, which is sealed to the examiner's key. So
    // the player does not offer to resume: it sets the file aside under a longer name and says
    // where it is.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Sealed journal: " + journal.string() + ".discarded"});
    EXPECT_EQ(main->test().runState, kx::stateTest) << "the test begins afresh";
    EXPECT_TRUE(fs::exists(journal.string() + ".discarded")) << "kept for the examiner";
}

TEST_F(SealedBankTest, WithoutAnExaminersKeyTheResultsAreOrdinary) {
    startPlayer();
    main->loadBank(sealedBank("open.kxb", false));
    tryPassword(kPassword);
    ASSERT_EQ(main->test().runState, kx::stateTest);
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    mouseClick(main->FinishButton());
    const fs::path results = root / "open.kxr";
    ASSERT_TRUE(main->saveResultsFile(results));
    EXPECT_FALSE(kx::seal::isSealedResultsFile(results));
    // Decoded by the ordinary reader, with no key given.
    EXPECT_EQ(kx::getTagValue(kx::decodeResultsFile(kx::readKxFile(results)).testSettings, "testName"),
              "Sealed");
}

TEST_F(SealedBankTest, ADamagedOrCutBankIsRefusedNamingItAndNothingIsExtracted) {
    startPlayer();
    const fs::path good = sealedBank("good.kxb", false);
    // The damaged copies are made from these bytes, and each gets a file name of its own, so the
    // message can be checked for naming the right bank.
    const std::string bytes = readBytes(good);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"flipped-in-media",
         [&] {
             std::string b = bytes;
             // Flipping a bit with XOR changes the byte whatever its value was, and the file keeps
             // its length.
             b[b.size() - 500] ^= 0x40;
             return b;
         }()},
        {"flipped-in-text",
         [&] {
             std::string b = bytes;
             // Lies beyond the envelope's header, which stays intact.
             b[kx::seal::kEnvelopeHeaderSize + 100] ^= 0x01;
             return b;
         }()},
        {"cut", bytes.substr(0, bytes.size() - 4096)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bank = root / "banks" / (std::string(c.name) + ".kxb");
        writeBytes(bank, c.bytes);
        clearShown();
        main->loadBank(bank);
        ASSERT_TRUE(password()->isVisible());
        tryPassword(kPassword);
        // Damage closes the window, while a wrong password leaves it open for another try.
        EXPECT_FALSE(password()->isVisible());
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Damaged: " + bank.string()});
        EXPECT_EQ(main->test().runState, kx::stateIdle);
        EXPECT_TRUE(main->test().testList.empty());
        EXPECT_FALSE(main->test().sealed);
        // One flipped byte lies just 500 bytes before the end, so this also rules out files left
        // behind from the intact part before it.
        EXPECT_TRUE(workFiles().empty());
    }
}

TEST_F(SealedBankTest, CancelLeavesNothingAndTheNextOrdinaryBankAsksItsOwnPassword) {
    startPlayer();
    main->loadBank(sealedBank("exam.kxb", false));
    mouseClick(password()->PasswordCancelButton);
    EXPECT_FALSE(password()->isVisible());
    EXPECT_EQ(main->test().runState, kx::stateIdle);
    EXPECT_TRUE(main->test().testList.empty());

    // The window is the ordinary password window again.
    main->loadBank(writeGoodBank("locked.kxb", "<BankPassword>pw</BankPassword>", pages("q", 1)));
    // Both kinds of bank use this window, so the checks below go through what a sealed bank could
    // leave behind in it: the mode, the extra text and the content of the field.
    ASSERT_TRUE(password()->isVisible());
    EXPECT_FALSE(password()->askingForSealedBank());
    EXPECT_FALSE(password()->SealedText->isVisible());
    EXPECT_TRUE(password()->BankPassword->text().isEmpty()) << "the sealed bank's try is not offered again";
    tryPassword("pw");
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_FALSE(main->test().sealed);
}

TEST_F(SealedBankTest, AnotherBankOpenedWhileATryWaitsVoidsTheTry) {
    startPlayer();
    // The try waits 400 ms and the other bank arrives after 100, about 300 ms before the try is
    // due. Bringing the two numbers close together would make their order uncertain.
    password()->delayMilliseconds = 400;
    const fs::path sealed = sealedBank("exam.kxb", false);
    const fs::path other = writeGoodBank("other.kxb", "<version>1</version>", pages("other", 2));
    main->loadBank(sealed);
    // A later start's bank arrives while the password is being checked.
    QTimer::singleShot(100, main, [&] { main->loadBank(other); });
    // Has to come after the timer is set, because the call returns when the wait is over; the
    // timer fires during it. When the try's turn comes another bank is open, and the sealed one
    // must not replace it.
    tryPassword(kPassword);
    EXPECT_EQ(main->test().bankPath, other);
    EXPECT_FALSE(main->test().sealed);
    EXPECT_EQ(main->test().runState, kx::stateTest);
    // The first page made by pages("other", 2), so the page on show belongs to the bank that
    // arrived during the wait.
    EXPECT_EQ(kx::getTagValue(main->test().currentPage, "pageId"), "other0");
}

} // namespace
