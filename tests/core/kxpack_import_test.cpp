// kxpack import and kxpack check as authors run them: exit codes, the report
// lines on stderr, nothing written on failure, the source folder that
// `kxpack bank` builds, and every fault of a broken source folder found with
// its file and line.
#include "core/kxpack_run.h"

#include "bank/bankfile.h"
#include "kxutils/markup.h"

#include <fstream>

namespace {

using namespace kxtest;
namespace fs = std::filesystem;

// Runs the kxpack program through run() and judges each run by its exit code, the text on its
// output streams and the files in the test's temporary folder. The import tests turn fixtures into
// a bank or a source folder and hand that result to the dump, check or bank command, so a later
// run needs the file an earlier one wrote. Exit code 0 means done, 1 that the input was refused or
// has errors, and 2 that the command line itself was wrong. Expected messages are matched as parts
// of stderr or stdout, so changed wording in the program breaks them here.
const fs::path kImports = fs::path(KX_FIXTURES_DIR) / "import";
// Two tests depend on this folder: one expects its exact faults and their totals, the other only
// that its errors keep a bank from being built.
const fs::path kBroken = fs::path(KX_FIXTURES_DIR) / "check" / "broken";

class KxpackImportTest : public KxpackRunTest {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Returns the full path, so a call can stand directly in the argument list of run(). The
    // unnamed stream closes at the end of its statement, so the file is complete before the path
    // is handed out. Binary mode keeps every line end as given.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return path(name);
    }
    // Counts pages with the kx library instead of the program's own report. The text length must
    // be read first because readBankLists needs it; if either read fails the result is -1, which
    // no test expects, so a missing or damaged bank shows as a wrong count.
    int pagesOf(const std::string& bank) const {
        const auto length = kx::readBankTextLength(bank);
        const auto lists = length ? kx::readBankLists(bank, *length) : std::nullopt;
        return lists ? kx::countPages(lists->questionFileList) : -1;
    }
};

TEST_F(KxpackImportTest, ImportsEveryFormatIntoOneBankInFileOrder) {
    const auto r = run({"import", "--title", "Mixed", "--window", "1024x768", "--time-limit", "45", "--out",
                        path("mixed.kxb"), (kImports / "aiken.txt").string(),
                        (kImports / "gift.gift").string(), (kImports / "moodle.xml").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The 9 is the share of gift.gift, which the source folder test also gets from that file
    // alone. The sum, 19, must agree with the number in the program's own report.
    EXPECT_EQ(pagesOf(path("mixed.kxb")), 2 + 9 + 8);
    EXPECT_NE(r.out.find("19 question pages"), std::string::npos) << r.out;
    // The report: one line per dropped or approximated element, with file, line and name.
    EXPECT_NE(
        r.err.find((kImports / "moodle.xml").string() + ":72: question \"Explain\": essay question: skipped"),
        std::string::npos)
        << r.err;
    EXPECT_NE(
        r.err.find("gift.gift:8: question \"Japan\": partial-credit answer \"Kyoto\" cannot be expressed"),
        std::string::npos)
        << r.err;
    // QStandardPaths is a Qt class, and warnings from Qt itself would land on the same stream as
    // the report.
    EXPECT_EQ(r.err.find("QStandardPaths"), std::string::npos) << "only report lines on stderr";

    const auto dump = run({"dump", path("mixed.kxb")});
    ASSERT_EQ(dump.exitCode, 0);
    EXPECT_NE(dump.out.find("<testName>Mixed</testName>"), std::string::npos);
    // The bank stores the window as a number and not as its size: 1024x768 from the command line
    // comes back as 2.
    EXPECT_NE(dump.out.find("<windowSize>2</windowSize>"), std::string::npos);
    EXPECT_NE(dump.out.find("<timeLimitMinutes>45</timeLimitMinutes>"), std::string::npos);
    // Searched as one unbroken string, so the three categories must follow each other directly and
    // in this order.
    EXPECT_NE(dump.out.find("<kxCategory>Geography</kxCategory><kxCategory>Mathematics</kxCategory>"
                            "<kxCategory>Science</kxCategory>"),
              std::string::npos);

    // The finished bank goes back through the checker. Only errors are excluded here; the cloze
    // and picture test also demands that there are no warnings.
    const auto check = run({"check", path("mixed.kxb")});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.out.find("0 errors"), std::string::npos) << check.out << check.err;
}

TEST_F(KxpackImportTest, TheSourceFolderBuildsTheSameBank) {
    const auto r = run({"import", "--source", path("src"), (kImports / "gift.gift").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "src" / "test.txt"));
    EXPECT_TRUE(fs::exists(dir / "src" / "questions" / "001.txt"));
    EXPECT_TRUE(fs::exists(dir / "src" / "media" / "kx-tick.bmp"));
    // The check command takes a source folder as well as a built bank, so the folder is checked
    // before the bank command uses it.
    const auto check = run({"check", path("src")});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    const auto bank = run({"bank", path("src"), path("gift.kxb")});
    ASSERT_EQ(bank.exitCode, 0) << bank.err;
    EXPECT_EQ(pagesOf(path("gift.kxb")), 9);
    // The same command a second time: the folder now holds the first run's files, so the import
    // must stop with 1 and not mix two imports.
    EXPECT_EQ(run({"import", "--source", path("src"), (kImports / "gift.gift").string()}).exitCode, 1)
        << "a folder that is not empty is left alone";
}

TEST_F(KxpackImportTest, ClozeAndPictureDropBanksPassTheirOwnCheck) {
    // The generated dot, the backgrounds and the picture cards are all in the bank, every
    // place lies inside the window, and the report names what is shown otherwise.
    const auto r = run({"import", "--window", "640x480", "--out", path("new.kxb"),
                        (kImports / "cloze.xml").string(), (kImports / "pictures.xml").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(pagesOf(path("new.kxb")), 5);
    EXPECT_NE(r.err.find("cloze.xml:6: question \"Fields and one choice\": gap (1): partial-credit answer "
                         "\"Lyon\" cannot be expressed"),
              std::string::npos)
        << r.err;
    // The match ends before the new size, so the test holds the report of the scaling but not the
    // figures.
    EXPECT_NE(r.err.find("pictures.xml:17: question \"Marked places\": background picture scaled to"),
              std::string::npos)
        << r.err;
    const auto check = run({"check", path("new.kxb")});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("0 errors, 0 warnings"), std::string::npos) << check.out << check.err;
}

TEST_F(KxpackImportTest, NothingImportableWritesNothingAndExitsOne) {
    // One input file with its content, and a piece of text that must turn up on stderr when it is
    // imported.
    struct Case {
        std::string name, text, errorPart;
    };
    // Builds a small XML file whose entities would expand to an enormous text, to show that the
    // import stops with an XML error instead of running out of memory.
    std::string billion = "<?xml version=\"1.0\"?><!DOCTYPE quiz [<!ENTITY a \"xxxxxxxxxxxxxxxxxxxxxxxxxx\">";
    // The ten entities b to k each hold ten references to the one before, c - 1. So b stands for
    // 10 copies of a, c for 100, and k for 10 to the power of 10.
    for (char c = 'b'; c <= 'k'; ++c) {
        billion += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i)
            billion += std::string("&") + char(c - 1) + ";";
        billion += "\">";
    }
    // The reference to k stands in the text of a question, so reading that text would call for the
    // whole expansion.
    billion += "]><quiz><question "
               "type=\"description\"><questiontext><text>&k;</text></questiontext></question></quiz>";
    // The inputs fail at different stages: badly nested XML, entity expansion, an answer block
    // left open, a format that is not recognised, and a readable file whose only question is
    // skipped. The last shows that an import left with no question counts as a failure too.
    const Case cases[] = {
        {"broken.xml", "<quiz>\n<question type=\"truefalse\">\n</quiz>\n", "broken.xml:3: XML error"},
        {"laughs.xml", billion, "XML error"},
        {"open.gift", "::Q:: never closed {=a ~b\n", "open.gift:1: question \"Q\": unterminated \"{\""},
        {"words.txt", "neither format\n", "not a Moodle XML, GIFT or Aiken file"},
        {"essay.gift", "::E:: write {}\n", "essay question: skipped"},
    };
    // All cases share the output name o.kxb, so a bank wrongly written by one case would make the
    // check for its absence fail in the following ones as well.
    for (const auto& c : cases) {
        const auto r = run({"import", "--out", path("o.kxb"), write(c.name, c.text)});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find("nothing written"), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "o.kxb")) << c.name;
    }
}

TEST_F(KxpackImportTest, PicturesThatCannotBeShownAreReportedAndTheRestImported) {
    // A PNG header that declares 100000 x 100000 pixels: refused before decoding.
    auto chunk = [](const std::string& type, const std::string& data) {
        // The checksum of a PNG chunk covers its type and data but not its length, so these two
        // are joined first and used again in the result.
        const std::string body = type + data;
        // CRC-32 worked out bit by bit: it starts with all bits set and is inverted at the end, as
        // PNG requires.
        uint32_t crc = 0xFFFFFFFFu;
        for (const char c : body) {
            crc ^= uint8_t(c);
            // When the lowest bit is 1, 0u - 1u gives a mask of all ones and the polynomial is
            // applied; when it is 0 the mask is zero and only the shift remains.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        std::string out;
        // Writes length and checksum one after the other, highest byte first, which makes eight
        // bytes. The return then puts the body between the first four and the last four.
        for (const uint32_t v : {uint32_t(data.size()), crc})
            for (int shift = 24; shift >= 0; shift -= 8)
                out += char((v >> shift) & 0xFF);
        return out.substr(0, 4) + body + out.substr(4);
    };
    // The byte strings contain zeros, so their lengths are given; otherwise each would end at its
    // first zero. In IHDR, width and height are both 00 01 86 A0, that is 65536 + 34464 = 100000.
    const std::string bomb = std::string("\x89PNG\r\n\x1a\n", 8) +
                             chunk("IHDR", std::string("\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0", 13)) +
                             chunk("IDAT", std::string("\x78\x9c\x03\0\0\0\0\x01", 8)) + chunk("IEND", "");
    auto base64 = [](const std::string& in) {
        static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        // Three bytes become four characters. A last group of one byte ends in two '=' and one of
        // two bytes in one: "plain words" has 11 bytes, so two are left over and one '=' follows.
        for (size_t i = 0; i < in.size(); i += 3) {
            // The cast to uint8_t keeps bytes from 0x80 up, such as the first of the PNG
            // signature, from turning negative and setting the upper bits.
            uint32_t n = uint8_t(in[i]) << 16;
            if (i + 1 < in.size()) n |= uint8_t(in[i + 1]) << 8;
            if (i + 2 < in.size()) n |= uint8_t(in[i + 2]);
            out += table[(n >> 18) & 63];
            out += table[(n >> 12) & 63];
            out += i + 1 < in.size() ? table[(n >> 6) & 63] : '=';
            out += i + 2 < in.size() ? table[n & 63] : '=';
        }
        return out;
    };
    const std::string gift = "::Bomb:: [html]<p>Look</p><img src=\"data:image/png;base64," + base64(bomb) +
                             "\"> {T}\n\n::Garbage:: [html]<img src=\"data:image/png;base64,%%%%\"> {F}\n\n"
                             "::Text:: [html]<img src=\"data:image/png;base64," +
                             base64("plain words") + "\"> {T}\n";
    const auto r = run({"import", "--out", path("p.kxb"), write("p.gift", gift)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // All three questions stay in the bank although their pictures are lost, and the exit code is
    // still 0.
    EXPECT_EQ(pagesOf(path("p.kxb")), 3);
    EXPECT_NE(
        r.err.find("p.gift:1: question \"Bomb\": picture \"picture1\": picture too large (100000 x 100000"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("p.gift:3: question \"Garbage\": picture data is not base64"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("question \"Text\": picture \"picture1\": not a picture"), std::string::npos)
        << r.err;
}

TEST_F(KxpackImportTest, AHugeFileIsRefusedBeforeItIsRead) {
    {
        // The inner block closes the stream, so the file has its full size on disk before the
        // program runs.
        std::ofstream big(dir / "big.xml", std::ios::binary);
        big << "<quiz>";
        // Seeking past the end sets the size without writing the bytes between: 257 shifted by 20
        // is 257 MB, one more than the import accepts.
        big.seekp(std::streamoff(257) << 20);
        big << "</quiz>";
    }
    const auto r = run({"import", "--out", path("o.kxb"), path("big.xml")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("big.xml:0: file of 257 MB is larger than the 256 MB an import reads"),
              std::string::npos)
        << r.err;
    // The checks above do not end the test when they fail, so this line is reached and the big
    // file is removed either way.
    fs::remove(dir / "big.xml");
}

TEST_F(KxpackImportTest, WrongCommandLinesShowTheUsage) {
    // No a.gift is ever created, so the arguments have to be refused with 2 before an input file
    // is opened. Time limits are tried below and above the range, 0 and 10081, and with a letter
    // after the number.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"import"},
             {"import", "--out", path("o.kxb")},
             {"import", "a.gift"},
             {"import", "--window", "700x500", "--out", path("o.kxb"), "a.gift"},
             {"import", "--frobnicate", "--out", path("o.kxb"), "a.gift"},
             {"import", "--time-limit", "0", "--out", path("o.kxb"), "a.gift"},
             {"import", "--time-limit", "90m", "--out", path("o.kxb"), "a.gift"},
             {"import", "--time-limit", "10081", "--out", path("o.kxb"), "a.gift"}}) {
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_NE(r.err.find("usage: kxpack import"), std::string::npos);
    }
}

TEST_F(KxpackImportTest, CheckFindsEveryFaultWithItsFileAndLine) {
    const auto r = run({"check", kBroken.string()});
    EXPECT_EQ(r.exitCode, 1);
    const std::string q1 = (kBroken / "questions" / "01-faults.txt").string();
    const std::vector<std::string> expected = {
        (kBroken / "media" / "bad.jpg").string() + ":0: error: the player refuses this file",
        q1 + ":2: warning: category \"Unlisted\" is not in the test's <kxCategories>",
        q1 + ":3: warning: <buttonMarkIfSelcted> is not read by the player inside <kxButton> (did you mean "
             "<buttonMarkIfSelected>?)",
        q1 + ":3: error: <s1> names \"gone.gif\", which no media file matches",
        q1 + ":3: error: <kxButton> without <buttonMarkIfSelected>: the page drops it",
        q1 + ":4: warning: <kxPicture> at 700,10 reaches outside the 640 x 453 page area",
        q1 + ":5: error: <targets> of <kxDrag> names no usable target slot",
        q1 + ":6: error: <kxField> has no </kxField>",
        (kBroken / "questions" / "02-short-button.txt").string() +
            ":2: error: <kxButton> shorter than 30 characters",
        (kBroken / "questions" / "03-no-items.txt").string() + ":1: warning: no answer items",
    };
    // Each line is looked for on its own, so the order of the report is free; the totals below
    // catch a fault that is reported in addition.
    for (const auto& line : expected)
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n--- got:\n" << r.err;
    EXPECT_NE(r.out.find("6 errors, 4 warnings"), std::string::npos) << r.out;
}

TEST_F(KxpackImportTest, CheckAcceptsTheEntriesOfOurOwn) {
    // The pass mark of the outbox, the time limit and a page's own mark range are entries the program reads.
    const fs::path source = dir / "own";
    // Works on a copy because the test appends to the files, and the fixture also serves the
    // expected-output test. The copy is recursive since the questions lie in a subfolder.
    fs::copy(fs::path(KX_FIXTURES_DIR) / "cases" / "capitals" / "bank", source, fs::copy_options::recursive);
    std::ofstream(source / "test.txt", std::ios::app)
        << "<passPercentage>60</passPercentage>\n<timeLimitMinutes>30</timeLimitMinutes>\n"
           "<timeWarnings>10,2</timeWarnings>\n";
    std::ofstream(source / "questions" / "01-france.txt", std::ios::app)
        << "<QuestionMaximum>2</QuestionMaximum>\n<QuestionMinimum>0</QuestionMinimum>\n";
    const auto r = run({"check", source.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A tag the checker does not know brings a "not read by the player" warning, as the broken
    // source shows, so silence here means that each appended entry is known.
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("0 errors, 0 warnings"), std::string::npos) << r.out;
}

TEST_F(KxpackImportTest, BankRefusesASourceWithErrorsAndWarnsOnTheRest) {
    const auto refused = run({"bank", kBroken.string(), path("o.kxb")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("not written: the source has errors"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "o.kxb"));

    // Warnings alone do not stop a build: the bank command exits with 0 but still prints them.
    const fs::path sample = fs::path(KX_FIXTURES_DIR) / "banks" / "sample";
    const auto built = run({"bank", sample.string(), path("s.kxb")});
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_NE(built.err.find("02-peru.txt:1: warning: no answer items"), std::string::npos) << built.err;
}

} // namespace
