/*
 * Checks how a start of the player is turned into a request, and how a later start passes its
 * request on as text. Launch options are taken out of the arguments first; what remains is either
 * parsed into a mode, a file kind and a path, or composed into a tagged text that the receiver
 * parses again. The receiver treats that text strictly, since it needs an existing file and tags
 * in a fixed order. Requests that cannot be opened still yield a file name for a message. The
 * conversion of dialog filters is tested at the end and stands apart from the rest.
 */
#include "shell/dialogfilter.h"
#include "shell/shellrequest.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using kx::ShellRequest;
using Mode = ShellRequest::Mode;
using Kind = ShellRequest::FileKind;

// File endings match in any letter case, the mode word only in its exact spelling. An ending with
// no name before it, such as ".kxb", is no file. Rows that are not accepted leave mode and kind
// empty because they are never compared.
TEST(CommandLine, ActsOnlyOnAModeWordAndABankOrResultsFile) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        Mode mode;
        Kind kind;
    } cases[] = {
        {{"openShellCall", "/a/b.kxb"}, true, Mode::Open, Kind::Bank},
        {{"openShellCall", "/a/b.KXR"}, true, Mode::Open, Kind::Results},
        {{"printShellCall", "b.kxr", "extra"}, true, Mode::Print, Kind::Results},
        {{"printShellCall", "b.Kxb"}, true, Mode::Print, Kind::Bank},
        // A lone file is opened, the desktop's way.
        {{"/a/b.kxb"}, true, Mode::Open, Kind::Bank},
        {{"b.KXR"}, true, Mode::Open, Kind::Results},
        {{"notes.txt"}, false, {}, {}},
        {{"openShellCall"}, false, {}, {}},
        {{}, false, {}, {}},
        {{"openshellcall", "b.kxb"}, false, {}, {}},
        {{"openShellCall", "b.txt"}, false, {}, {}},
        {{"openShellCall", ".kxb"}, false, {}, {}},
        {{"openShellCall", "b.kxb.bak"}, false, {}, {}},
    };
    for (const Case& c : cases) {
        const auto request = kx::parseCommandLine(c.args);
        // Must be an ASSERT: the lines below read the request, which would be empty if a row were
        // wrongly refused.
        ASSERT_EQ(request.has_value(), c.accepted) << testing::PrintToString(c.args);
        if (!request) continue;
        EXPECT_EQ(request->mode, c.mode);
        EXPECT_EQ(request->kind, c.kind);
        // With one argument that argument is the path; with more, the first is the mode word and
        // the second the path. Further ones, such as "extra", are ignored.
        EXPECT_EQ(request->path, c.args.size() == 1 ? c.args[0] : c.args[1]);
    }
    EXPECT_TRUE(kx::isShellModeWord("printShellCall"));
    EXPECT_FALSE(kx::isShellModeWord("PrintShellCall"));
}

TEST(HandOff, ComposesForTwoArgumentsOrALoneFile) {
    // The third argument is dropped: the text carries the mode in p1 and the path in p2.
    EXPECT_EQ(kx::composeHandOff({"openShellCall", "/x/y.kxb", "z"}),
              "<p1>openShellCall</p1><p2>/x/y.kxb</p2>");
    EXPECT_EQ(kx::composeHandOff({"y.kxb"}, "/home/me"), "<p1>openShellCall</p1><p2>/home/me/y.kxb</p2>");
    // Carried over even when it is no bank, so that the running player can say why nothing opens.
    EXPECT_EQ(kx::composeHandOff({"/x/notes.txt"}), "<p1>openShellCall</p1><p2>/x/notes.txt</p2>");
    // An empty text means that there is nothing to hand over, as with a mode word that has no
    // file.
    EXPECT_EQ(kx::composeHandOff({"printShellCall"}), "");
    EXPECT_EQ(kx::composeHandOff({}), "");
}

TEST(CommandLine, KioskIsTakenOutAndStaysWithTheFirstStart) {
    // Both options leave the list, wherever they stand, so the file is the only argument left and
    // counts as a lone file.
    const auto launch = kx::takeLaunchOptions({"--kiosk", "exam.kxb", "--extra-time=20"});
    EXPECT_TRUE(launch.kiosk);
    EXPECT_EQ(launch.rest, std::vector<std::string>{"exam.kxb"});
    EXPECT_FALSE(kx::takeLaunchOptions({"exam.kxb"}).kiosk);
    EXPECT_EQ(kx::parseCommandLine({"exam.kxb", "--kiosk"})->path, "exam.kxb");
    // The option is missing from the text, so a later start cannot switch a running player into
    // kiosk mode.
    EXPECT_EQ(kx::composeHandOff({"--kiosk", "/x/exam.kxb"}), "<p1>openShellCall</p1><p2>/x/exam.kxb</p2>");
}

// Options are removed before counting, so "--extra-time=10" with a file is still a lone file. The
// result is empty when the file can be opened, when the argument is a mode word and when there are
// two arguments.
TEST(CommandLine, ALoneFileOfAnotherKindIsNamedForTheMessage) {
    EXPECT_EQ(kx::loneFileRefused({"notes.txt"}), "notes.txt");
    EXPECT_EQ(kx::loneFileRefused({"--extra-time=10", "notes.txt"}), "notes.txt");
    EXPECT_EQ(kx::loneFileRefused({"exam.kxb"}), "");
    EXPECT_EQ(kx::loneFileRefused({"openShellCall"}), "");
    EXPECT_EQ(kx::loneFileRefused({"openShellCall", "notes.txt"}), "");
    EXPECT_EQ(kx::loneFileRefused({}), "");
}

// The receiving player may run in another folder, where a relative path would name a different
// file. Absolute paths pass unchanged, and an empty path stays empty instead of turning into the
// folder itself.
TEST(HandOff, ARelativePathIsResolvedAgainstTheSendersWorkingFolder) {
    EXPECT_EQ(kx::composeHandOff({"openShellCall", "sub/y.kxb"}, "/home/me"),
              "<p1>openShellCall</p1><p2>/home/me/sub/y.kxb</p2>");
    EXPECT_EQ(kx::composeHandOff({"openShellCall", "/x/y.kxb"}, "/home/me"),
              "<p1>openShellCall</p1><p2>/x/y.kxb</p2>");
    EXPECT_EQ(kx::composeHandOff({"openShellCall", ""}, "/home/me"), "<p1>openShellCall</p1><p2></p2>");
}

// The value may follow as the next argument or after an equals sign. When the option is given
// twice, the last one wins.
TEST(CommandLine, TakesTheLrsEndpointOutWhereverItStands) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rest;
        std::string endpoint;
    } cases[] = {
        {{"--lrs-endpoint", "https://lrs.example/x", "openShellCall", "b.kxb"},
         {"openShellCall", "b.kxb"},
         "https://lrs.example/x"},
        {{"openShellCall", "b.kxb", "--lrs-endpoint=https://a.example"},
         {"openShellCall", "b.kxb"},
         "https://a.example"},
        {{"--lrs-endpoint", "https://a", "--lrs-endpoint", "https://b"}, {}, "https://b"},
        {{"openShellCall", "--lrs-endpoint"},
         {"openShellCall", "--lrs-endpoint"},
         ""}, // no value: not an option
        {{"openShellCall", "b.kxb"}, {"openShellCall", "b.kxb"}, ""},
    };
    for (const Case& c : cases) {
        const auto launch = kx::takeLaunchOptions(c.args);
        EXPECT_EQ(launch.rest, c.rest);
        EXPECT_EQ(launch.lrsEndpoint, c.endpoint);
    }
    const auto request =
        kx::parseCommandLine({"--lrs-endpoint", "https://lrs.example", "openShellCall", "b.kxb"});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "b.kxb");
    EXPECT_EQ(request->lrsEndpoint, "https://lrs.example");
    // The endpoint follows in p3. Without one the tag is left out altogether, since an empty p3 is
    // refused by the receiver.
    EXPECT_EQ(kx::composeHandOff({"openShellCall", "/x/y.kxb", "--lrs-endpoint", "https://lrs.example"}),
              "<p1>openShellCall</p1><p2>/x/y.kxb</p2><p3>https://lrs.example</p3>");
}

// Whole numbers from 0 to 400 are accepted. A refused value is returned as typed, "25%" for
// example, so that it can be shown. No value and 0 are different results: the first is an empty
// optional, the second an explicit choice.
TEST(CommandLine, TakesTheExtraTimeOutAndRefusesWhatIsNoWholePercent) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> percent;
        std::string refused;
    } cases[] = {
        {{"--extra-time=25", "openShellCall", "b.kxb"}, 25, ""},
        {{"openShellCall", "b.kxb", "--extra-time", "400"}, 400, ""},
        {{"--extra-time=0", "openShellCall", "b.kxb"}, 0, ""},
        {{"--extra-time=401", "openShellCall", "b.kxb"}, std::nullopt, "401"},
        {{"--extra-time=25%", "openShellCall", "b.kxb"}, std::nullopt, "25%"},
        {{"openShellCall", "b.kxb"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto launch = kx::takeLaunchOptions(c.args);
        // The remainder is the same for each row, so a refused value is taken out as well and
        // cannot be mistaken for a file.
        EXPECT_EQ(launch.rest, (std::vector<std::string>{"openShellCall", "b.kxb"}));
        EXPECT_EQ(launch.extraTimePercent, c.percent);
        EXPECT_EQ(launch.extraTimeRefused, c.refused);
    }
    EXPECT_EQ(kx::parseCommandLine({"openShellCall", "b.kxb", "--extra-time=50"})->extraTimePercent, 50);
    EXPECT_EQ(kx::composeHandOff({"--extra-time=50", "openShellCall", "/x/y.kxb"}),
              "<p1>openShellCall</p1><p2>/x/y.kxb</p2><p4>50</p4>");
    // The tags come in a fixed order, p3 before p4, although the extra time was typed first. The
    // receiver refuses them the other way round.
    EXPECT_EQ(
        kx::composeHandOff({"--extra-time=50", "openShellCall", "/x/y.kxb", "--lrs-endpoint", "https://l"}),
        "<p1>openShellCall</p1><p2>/x/y.kxb</p2><p3>https://l</p3><p4>50</p4>");
}

// Parsing a hand-off looks at the disk, so these tests need real files. The test's name is part of
// the folder name, which keeps tests of this fixture from deleting each other's files.
class HandOffParsing : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kx_handoff_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a test looks for it.
        std::ofstream(folder / "bank.kxb") << "x";
        std::ofstream(folder / "res.kxr") << "x";
        // A folder with a bank's ending, to show that the name and its existence are not enough:
        // it must be a file.
        std::filesystem::create_directories(folder / "dir.kxb");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string path(const char* name) const { return (folder / name).string(); }
    std::filesystem::path folder;
};

TEST_F(HandOffParsing, AcceptsWellFormedTextsNamingExistingFiles) {
    const auto open = kx::parseHandOff("<p1>openShellCall</p1><p2>" + path("bank.kxb") + "</p2>");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->mode, Mode::Open);
    EXPECT_EQ(open->kind, Kind::Bank);
    EXPECT_EQ(open->path, path("bank.kxb"));
    // Composed and parsed in one step, so the two sides are checked against each other and not
    // only against a written-out text.
    const auto print = kx::parseHandOff(kx::composeHandOff({"printShellCall", path("res.kxr")}));
    ASSERT_TRUE(print);
    EXPECT_EQ(print->mode, Mode::Print);
    EXPECT_EQ(print->kind, Kind::Results);
    EXPECT_EQ(print->lrsEndpoint, "");
    const auto withLrs = kx::parseHandOff(kx::composeHandOff(
        {"--lrs-endpoint", "https://lrs.school.example/xapi", "openShellCall", path("bank.kxb")}));
    ASSERT_TRUE(withLrs);
    EXPECT_EQ(withLrs->lrsEndpoint, "https://lrs.school.example/xapi");
    EXPECT_EQ(withLrs->extraTimePercent, std::nullopt);
    // The extra time is tried once directly after the path and once after an endpoint, because p3
    // is optional and p4 must be found either way.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--extra-time=75", "openShellCall", path("bank.kxb")},
                                               {"--extra-time=75", "--lrs-endpoint", "https://lrs.example",
                                                "openShellCall", path("bank.kxb")}}) {
        const auto extra = kx::parseHandOff(kx::composeHandOff(args));
        ASSERT_TRUE(extra) << args.size();
        EXPECT_EQ(extra->extraTimePercent, 75);
    }
}

TEST_F(HandOffParsing, IgnoresAnythingMalformedOrMissing) {
    const std::string bank = path("bank.kxb");
    // The rows vary one well-formed text: missing or repeated tags, wrong order, text before or
    // after, a bad mode word, a path that is no existing file, and option values outside their
    // rules.
    const std::string rejected[] = {
        "",
        "<p1>openShellCall</p1>",
        "<p1>openShellCall</p1><p2>" + path("missing.kxb") + "</p2>",
        "<p1>openShellCall</p1><p2>" + path("dir.kxb") + "</p2>",
        "<p1>runShellCall</p1><p2>" + bank + "</p2>",
        "junk<p1>openShellCall</p1><p2>" + bank + "</p2>",
        "<p1>openShellCall</p1><p2>" + bank + "</p2>trailing",
        "<p2>" + bank + "</p2><p1>openShellCall</p1>",
        "<p1>openShellCall</p1><p2>" + bank + "</p2><p2>x</p2>",
        // The endpoint is outside input too: only one the outbox would send to.
        "<p1>openShellCall</p1><p2>" + bank + "</p2><p3>http://elsewhere.example/xapi</p3>",
        "<p1>openShellCall</p1><p2>" + bank + "</p2><p3>https://a.example</p3>trailing",
        "<p1>openShellCall</p1><p2>" + bank + "</p2><p3></p3>",
        "<p1>openShellCall</p1><p2>" + bank + "</p2><p4>500</p4>",
        "<p1>openShellCall</p1><p2>" + bank + "</p2><p4>x</p4>",
        "<p1>openShellCall</p1><p2>" + bank + "</p2><p4>5</p4><p3>https://a.example</p3>",
        "<p1>openShellCall</p1><p2>" + bank + "</p2><p4>5</p4>trailing",
        std::string("<p1>openShellCall</p1><p2>") + bank + std::string(1, '\0') + "</p2>",
        "<p1>openShellCall</p1><p2>" + std::string(kx::kMaxHandOffLength, 'a') + ".kxb</p2>",
    };
    for (const std::string& text : rejected)
        EXPECT_FALSE(kx::parseHandOff(text)) << text.substr(0, 120);
}

TEST_F(HandOffParsing, NamesTheFileOfAWellFormedRequestThatCannotBeOpened) {
    const std::string notes = path("notes.txt");
    // The file is created so that its ending is the only reason for the refusal; the missing file
    // is a case of its own below.
    std::ofstream(notes) << "x";
    EXPECT_EQ(kx::refusedHandOffPath(kx::composeHandOff({notes})), notes);
    EXPECT_EQ(kx::refusedHandOffPath("<p1>openShellCall</p1><p2>" + path("missing.kxb") + "</p2>"),
              path("missing.kxb"));
    EXPECT_EQ(kx::refusedHandOffPath(kx::composeHandOff({path("bank.kxb")})), "") << "it opens";
    // A text that is itself malformed gives no name, even though the file exists, so a message
    // appears only for requests that were understood.
    EXPECT_EQ(kx::refusedHandOffPath("<p1>runShellCall</p1><p2>" + notes + "</p2>"), "");
    EXPECT_EQ(kx::refusedHandOffPath("<p1>openShellCall</p1><p2></p2>"), "");
    EXPECT_EQ(kx::refusedHandOffPath(""), "");
}

// The input alternates description and pattern, split at "|". Semicolons between patterns become
// blanks, blanks around a pattern are trimmed, and the pairs are joined with the ";;" that Qt
// expects.
TEST(DialogFilter, TurnsDescriptionPatternPairsIntoToolkitFilters) {
    EXPECT_EQ(
        kx::dialogFilterToQt("All Question Formats|*.kxb;*.kxr|Question Banks|*.kxb|Kexel Results| *.kxr"),
        "All Question Formats (*.kxb *.kxr);;Question Banks (*.kxb);;Kexel Results (*.kxr)");
    EXPECT_EQ(kx::dialogFilterToQt("Kexel Results|*.kxr"), "Kexel Results (*.kxr)");
    // A description without a pattern gives no filter.
    EXPECT_EQ(kx::dialogFilterToQt("Dangling"), "");
    // Split into "Empty", "", "Banks", "*.kxb" and "". The first pair has no pattern and is left
    // out, and the last piece is half a pair, so only Banks remains.
    EXPECT_EQ(kx::dialogFilterToQt("Empty||Banks|*.kxb|"), "Banks (*.kxb)");
}

} // namespace
