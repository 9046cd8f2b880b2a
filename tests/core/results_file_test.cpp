/*
 * Checks how a results file is encoded, written to disk in scrambled form, read back and tied to
 * its question bank, and how its path, its suggested name and the view shown for it are chosen.
 * Data mostly runs from a ResultsFile through writeResultsFile to readResultsFile, and whole
 * records are compared, so a lost or shifted entry fails the test. Tests that need the disk work
 * in one folder, which the fixture empties before each test and deletes afterwards. The view and
 * file-name tests only turn settings text into a number or a name.
 */
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "results/resultsfile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace kx;
namespace fs = std::filesystem;

class ResultsFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("kx-results-file-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an aborted run may still be here.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        // Owner rights come back first, because a folder without write permission cannot be
        // emptied. This call throws on a missing path, so a test must leave root itself in place.
        fs::permissions(root, fs::perms::owner_all);
        fs::remove_all(root);
    }
    fs::path root;
};

// Entry contents are stored raw, without escaping: the markup in the last two entries comes out as
// it went in, and decoding must still split the text into the same six entries.
TEST_F(ResultsFileTest, EncodesTheSixEntriesInOrder) {
    const ResultsFile file{"D", "S", "/banks/a.kxb", "a.kxb", "<x>1</x>", "<questionFile0>p</questionFile0>"};
    EXPECT_EQ(encodeResultsFile(file),
              "<resultsRTF>D</resultsRTF><resultsSummaryRTF>S</resultsSummaryRTF><bankPathAbs>/banks/a.kxb"
              "</bankPathAbs><bankPathRel>a.kxb</bankPathRel><testSettings><x>1</x></testSettings><qList>"
              "<questionFile0>p</questionFile0></qList>");
    EXPECT_EQ(decodeResultsFile(encodeResultsFile(file)), file);
}

// The settings hold the single byte e9, which is not valid UTF-8, and two entries start out empty.
// Both must survive the trip unchanged.
TEST_F(ResultsFileTest, RoundTripsThroughTheScrambledFile) {
    ResultsFile file{"{\\rtf1 detailed\\par}",
                     "",
                     "/b/bank.kxb",
                     "bank.kxb",
                     "<version>1</version><testName>T\xe9st</testName>",
                     ""};
    // Pages 0 to 9 take 78 bytes and pages 10 to 39 take 80, so the list grows to 3180 bytes.
    for (int i = 0; i < 40; ++i)
        file.qList += "<questionFile" + std::to_string(i) +
                      "><kxButton><userAnswer>1</userAnswer></kxButton>" + "</questionFile" +
                      std::to_string(i) + ">";
    const fs::path path = root / "r.kxr";
    std::string error;
    ASSERT_TRUE(writeResultsFile(file, path, &error)) << error;
    EXPECT_EQ(fileKindOf(path), 4);
    // An empty optional never equals a value, so this fails on an unreadable file as well as on a
    // changed one.
    EXPECT_EQ(readResultsFile(path), file);
    // Stored scrambled, not as readable markup.
    std::ifstream raw(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), {});
    EXPECT_EQ(bytes.find("<qList>"), std::string::npos);
    // The version a reader checks sits inside the stored settings.
    EXPECT_EQ(getTagInt(readKxFile(path), "version", 0), 1);
}

// The relative path is counted from the folder of the results file, not from the working
// directory. The results file need not exist for this: no r.kxr is ever created here.
TEST_F(ResultsFileTest, RelativeBankPathFollowsTheResultsFolder) {
    fs::create_directories(root / "banks" / "below");
    std::ofstream(root / "banks" / "geo.kxb") << "bank";
    const fs::path bank = root / "banks" / "geo.kxb";
    EXPECT_EQ(makeResultsFile("", "", bank, "", "", root / "banks" / "r.kxr").bankPathRel, "geo.kxb");
    EXPECT_EQ(makeResultsFile("", "", bank, "", "", root / "banks" / "below" / "r.kxr").bankPathRel,
              "../geo.kxb");

    // Moved together with the bank: the absolute path is gone, the relative one finds it.
    ResultsFile file = makeResultsFile("", "", bank, "", "", root / "banks" / "below" / "r.kxr");
    fs::create_directories(root / "moved" / "below");
    fs::rename(bank, root / "moved" / "geo.kxb");
    // "../geo.kxb" taken from moved/below leads to moved/geo.kxb, where the bank now lies.
    const auto found = locateResultsBank(file, root / "moved" / "below" / "r.kxr");
    ASSERT_TRUE(found);
    // Canonical paths are compared because the path found may still contain "below/..".
    EXPECT_EQ(fs::canonical(*found), fs::canonical(root / "moved" / "geo.kxb"));
    // From the old place both ways fail: banks/geo.kxb is the absolute path and also what the
    // relative one leads to.
    EXPECT_FALSE(locateResultsBank(file, root / "banks" / "below" / "r.kxr"));
}

TEST_F(ResultsFileTest, AFailedWriteIsReportedAndLeavesNothingBehind) {
    std::string error;
    // A folder that is a file, and a target that is a folder in use: both fail, even for root.
    std::ofstream(root / "plain") << "x";
    EXPECT_FALSE(writeResultsFile(ResultsFile{"new", "", "", "", "", ""}, root / "plain" / "r.kxr", &error));
    EXPECT_FALSE(error.empty());
    fs::create_directories(root / "taken.kxr" / "inside");
    // Without clearing, the message of the first failure would satisfy the check after the second.
    error.clear();
    EXPECT_FALSE(writeResultsFile(ResultsFile{"new", "", "", "", "", ""}, root / "taken.kxr", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(root / "taken.kxr" / "inside"));
    // Only "plain" and "taken.kxr" may be in root. The iterator does not descend, so "inside" is
    // not counted, while a temporary file beside the target would make three.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root))
        ++entries;
    EXPECT_EQ(entries, 2) << "no temporary file left behind";
}

TEST_F(ResultsFileTest, HostileFilesReadAsMissingEntries) {
    const std::string cases[] = {"",
                                 "<resultsRTF>",
                                 "<qList>a</qLis",
                                 "</testSettings><testSettings>",
                                 std::string(100000, '<'),
                                 "<resultsRTF></resultsRTF><qList>x</qList>"};
    // Decoding has no failure result, so damaged text still gives a ResultsFile. The bound shows
    // that entries are not invented or duplicated: for the empty text both sizes must be 0.
    for (const std::string& text : cases) {
        const ResultsFile file = decodeResultsFile(text);
        EXPECT_LE(file.qList.size() + file.detailedRtf.size(), text.size());
    }
    // Length 11 is the ten bytes written out plus the literal's closing zero byte.
    std::ofstream(root / "junk.kxr", std::ios::binary) << std::string("\x01\x02garbage\xff", 11);
    const auto junk = readResultsFile(root / "junk.kxr");
    // Either outcome is accepted: no result at all, or a result whose settings are empty.
    if (junk) {
        EXPECT_TRUE(junk->testSettings.empty());
    }
    EXPECT_FALSE(readResultsFile(root / "none.kxr"));
}

TEST_F(ResultsFileTest, FreshPathsNeverNameAnExistingFile) {
    std::ofstream(root / "r1.kxr") << "someone else's results";
    // A plain existence test follows the link and reports nothing there, so the link itself has to
    // be looked at.
    fs::create_symlink(root / "nowhere", root / "r2.kxr"); // a dangling link is taken too
    const std::vector<std::string> names = {"r1.kxr", "r2.kxr", "r1.kxr", "r3.kxr"};
    size_t next = 0;
    const auto draw = [&] { return names[next++ % names.size()]; };
    // The draws run r1 (taken), r2 (taken), r1 again, r3 (free), which makes the four counted
    // below.
    EXPECT_EQ(freshResultsPath(root, draw), root / "r3.kxr");
    EXPECT_EQ(next, 4u);
    next = 0;
    // With three attempts the draws stop at the second r1, so the free r3 is never reached.
    EXPECT_FALSE(freshResultsPath(root, draw, 3)) << "every attempt taken";
}

// Views 1 and 2 stand for one report alone, 3 and 4 for both, told apart by the priority setting.
// Odd values differ: "x" acts like 0 and gives view 2, but showResults of 2 does not act like 0,
// which would give view 1; it gives 0.
TEST(ResultsView, FollowsTheThreeSettings) {
    const struct {
        const char* settings;
        int view;
    } cases[] = {
        {"", 0},
        {"<showResults>0</showResults><showResultsSummary>1</showResultsSummary>", 1},
        {"<showResults>1</showResults><showResultsSummary>0</showResultsSummary>", 2},
        {"<showResults>1</showResults><showResultsSummary>1</showResultsSummary>"
         "<ResultsSummaryPriority>1</ResultsSummaryPriority>",
         3},
        {"<showResults>1</showResults><showResultsSummary>1</showResultsSummary>", 4},
        {"<showResults>2</showResults><showResultsSummary>1</showResultsSummary>", 0},
        {"<showResults>1</showResults><showResultsSummary>x</showResultsSummary>", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resultsViewFor(c.settings), c.view) << c.settings;
}

} // namespace

TEST(SuggestedResultsFileName, NamesTheTestTheCandidateAndTheDayAndIsSafeAsAFileName) {
    const std::string details = "<shouldUserEnterDetails>1</shouldUserEnterDetails>";
    // Parts that are present are joined with " - ", and the first eight digits of the end date
    // become 2026-12-17. A date as short as "2026" is dropped, a run of replaced characters
    // shrinks to one space, and "results" steps in when nothing is left.
    const struct {
        std::string testList;
        std::string name;
    } cases[] = {
        {"<testName>Rivers</testName>" + details +
             "<userDetails1>Ann</userDetails1><testEndDate>20261217093000</testEndDate>",
         "Rivers - Ann - 2026-12-17.kxr"},
        // Details the bank does not ask for are not used, nor a test name of "0".
        {"<testName>0</testName><userDetails1>Ann</userDetails1><testEndDate>20260102000000</testEndDate>",
         "2026-01-02.kxr"},
        {"", "results.kxr"},
        {"<testName> .. </testName><testEndDate>2026</testEndDate>", "results.kxr"},
        // Separators, reserved and control characters never reach the name; a leading dot would hide the
        // file.
        {"<testName>../a/b:c*?\"<>|\\d</testName>" + details +
             "<userDetails1>.hidden\tname\r\n</userDetails1>",
         "a b c d - hidden name.kxr"},
        {"<testName>Erdkunde für Anfänger</testName>", "Erdkunde für Anfänger.kxr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx::suggestedResultsFileName(c.testList), c.name) << c.testList;

    // Long names are cut, never inside a character of several bytes.
    std::string longName;
    for (int i = 0; i < 80; ++i)
        longName += "\xc3\xa4"; // ä
    const std::string cut = kx::suggestedResultsFileName("<testName>" + longName + "</testName>");
    // 104 bytes are 100 for the name and 4 for ".kxr"; the uncut name would have 160.
    ASSERT_LE(cut.size(), 104u);
    const std::string stem = cut.substr(0, cut.size() - 4);
    // Each ä takes two bytes, so an odd count would mean that one was split.
    EXPECT_EQ(stem.size() % 2, 0u);
    EXPECT_EQ(stem, longName.substr(0, stem.size()));
}
