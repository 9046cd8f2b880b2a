// kxpack's results commands run as programs: mark and export.
#include "bank/datestamps.h"
#include "core/kxpack_run.h"
#include "kxutils/kxfile.h"
#include "results/examclock.h"
#include "results/resultsfile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using kxtest::readBytes;

// Builds results files from hand-written settings and question text, runs kxpack's mark and export
// commands on them and compares JSON, CSV and plain text with worked-out values. Each button built
// here adds its selected mark to the maximum, but to the score only when its answer is 1. Marks
// stand in the files as decimals such as 3000.00; JSON gives them in hundredths, 300000, while CSV
// and plain text keep two decimals. The files are gathered in the folder "in", which the export
// tests pass as a whole, so every file a test puts there can affect the rows and the exit code.
std::string button(int answer, const std::string& selectedMark) {
    return "<kxButton><buttonType>0</buttonType><userAnswer>" + std::to_string(answer) +
           "</userAnswer><ButtonName>b</ButtonName><buttonResultsText>-empty45646-</buttonResultsText>"
           "<buttonMarkIfSelected>" +
           selectedMark +
           "</buttonMarkIfSelected><buttonMarkIfNotSelected>0</buttonMarkIfNotSelected></kxButton>";
}

// Supplies settings and questions shared by the tests, whose expected scores, categories and rule
// text all derive from them; a change here changes many expected values.
class KxpackResultsTest : public kxtest::KxpackRunTest {
protected:
    // The details text is the candidate's entry under the label Name, which the Moodle export uses
    // as identity. The path is returned so that the call can stand among the arguments of run().
    std::string writeResults(const std::string& name, const std::string& details, const std::string& pages) {
        // The values are chosen to be awkward: the test name has a comma and quotes, the rule text
        // has a comma, and the second category holds the single byte E9, which must come out as
        // the UTF-8 pair C3 A9.
        const std::string settings =
            "<version>1</version><testName>Geo, part \"1\"</testName><userEntryLabel1>Name</userEntryLabel1>"
            "<userDetails1>" +
            details +
            "</userDetails1><testStartDate>20260101090000</testStartDate><testEndDate>20260101093000"
            "</testEndDate><kxCategories><kxCategory>Maps</kxCategory><kxCategory>Caf\xe9s</kxCategory>"
            "</kxCategories><displayRules><dRule><oEnabled>1</oEnabled><oCat>x</oCat><oScore>50</oScore>"
            "<oType>1</oType><oComp>=></oComp><oText>Passed, well done</oText></dRule></displayRules>";
        const std::string path = (dir / "in" / name).string();
        // Does nothing if the folder exists, so a test can call this helper many times.
        std::filesystem::create_directories(dir / "in");
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and
        // cannot be used in a function that returns a string.
        EXPECT_TRUE(kx::writeResultsFile(kx::ResultsFile{"", "", "/b.kxb", "b.kxb", settings, pages}, path));
        return path;
    }
    // Three question blocks, of which the middle one has no items. Score: 3000.00 + 0.50 =
    // 3000.50, as the second button is not selected; maximum: 3000.00 + 1000.00 + 0.50 = 4000.50;
    // items: 3.
    std::string twoQuestions() const {
        return "<questionFile0><Categories><cat>Maps</cat></Categories>" + button(1, "3000.00") +
               button(0, "1000.00") +
               "</questionFile0><questionFile1><bgColour>1</bgColour></questionFile1>" + "<questionFile2>" +
               button(1, "0.50") + "</questionFile2>";
    }
};

TEST_F(KxpackResultsTest, MarkJsonHasTheExactShapeInHundredths) {
    const auto r = run({"mark", writeResults("a.kxr", "Ann", twoQuestions()), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.back(), '\n');
    // The first line end found is also the last character, so there can be no second line.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "exactly one JSON object on one line";
    const auto json = nlohmann::json::parse(r.out);
    // The question without items is left out, yet the next keeps its index 2. The percentage is
    // 300050 / 400050, about 75.003 %, given as 7500. A category with no items has a maximum of 0
    // and must give a percentage of 0.
    const auto expected = nlohmann::json::parse(R"({"score":300050,"maximum":400050,"minimum":0,
        "percentage":7500,"items":3,
        "questions":[{"index":0,"score":300000,"maximum":400000,"minimum":0,"items":2},
                     {"index":2,"score":50,"maximum":50,"minimum":0,"items":1}],
        "categories":[{"name":"Maps","score":300000,"maximum":400000,"minimum":0,"items":2,"percentage":7500},
                      {"name":"Caf\u00e9s","score":0,"maximum":0,"minimum":0,"items":0,"percentage":0}],
        "rules":["Passed, well done"]})");
    // Comparing parsed JSON ignores the order of keys, so the raw text is checked separately after
    // this.
    EXPECT_EQ(json, expected) << json.dump(2);
    // Key order as documented.
    EXPECT_TRUE(
        r.out.starts_with(R"({"score":300050,"maximum":400050,"minimum":0,"percentage":7500,"items":3,)"));

    const auto plain = run({"mark", writeResults("b.kxr", "Ann", twoQuestions())});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The same total as the 300050 of the JSON form, shown here as a decimal.
    EXPECT_NE(plain.out.find("score: 3000.50"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("percentage: 75.00 %"), std::string::npos) << plain.out;
}

TEST_F(KxpackResultsTest, MarkTellsTheTimeOfATestWithALimit) {
    const std::string path = (dir / "in" / "timed.kxr").string();
    std::filesystem::create_directories(dir / "in");
    // 40 minutes are 2400 seconds, and 25 % extra time makes 3000. All of them are used, and
    // timeRanOut 1 must come out as the JSON value true.
    const std::string settings =
        "<version>1</version><timeLimitMinutes>40</timeLimitMinutes><extraTimePercent>25"
        "</extraTimePercent><timeAllowedSeconds>3000</timeAllowedSeconds>"
        "<timeUsedSeconds>3000</timeUsedSeconds><timeRanOut>1</timeRanOut>";
    ASSERT_TRUE(
        kx::writeResultsFile(kx::ResultsFile{"", "", "/b.kxb", "b.kxb", settings, twoQuestions()}, path));
    const auto r = run({"mark", path, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["time"],
              nlohmann::json::parse(R"({"limitMinutes":40,"extraTimePercent":25,"allowedSeconds":3000,
                                         "usedSeconds":3000,"ranOut":true})"));
    EXPECT_TRUE(r.out.starts_with(R"({"score":300050,)")) << "the keys before stay as they were";
    const auto plain = run({"mark", path});
    EXPECT_NE(plain.out.find("time: 3000 of 3000 seconds used (limit 40 minutes, extra time 25 %), ran out"),
              std::string::npos)
        << plain.out;
    // Without a limit there is no "time" at all.
    EXPECT_FALSE(
        nlohmann::json::parse(run({"mark", writeResults("u.kxr", "Ann", twoQuestions()), "--json"}).out)
            .contains("time"));
}

TEST_F(KxpackResultsTest, MarkListsInterruptionsAndTimesAwayFromTheExamWindow) {
    const std::string path = (dir / "in" / "course.kxr").string();
    std::filesystem::create_directories(dir / "in");
    std::string settings =
        "<version>1</version><interruptions><interruption><from>9:05 am</from><to>9:07 am</to>"
        "</interruption></interruptions>";
    // withFocusLoss returns the settings with one more entry, so its result has to be assigned
    // back. The last argument is in milliseconds: 2500 is reported as 3 seconds and 61000 as 61.
    settings = kx::withFocusLoss(settings, "9:10 am", 2500);
    settings = kx::withFocusLoss(settings, "9:20 am", 61000);
    ASSERT_TRUE(
        kx::writeResultsFile(kx::ResultsFile{"", "", "/b.kxb", "b.kxb", settings, twoQuestions()}, path));
    const auto r = run({"mark", path, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    // Interruptions come from the settings as plain from and to texts and are passed on unchanged.
    EXPECT_EQ(json["interruptions"], nlohmann::json::parse(R"([{"from":"9:05 am","to":"9:07 am"}])"));
    EXPECT_EQ(json["focusLosses"],
              nlohmann::json::parse(R"([{"at":"9:10 am","seconds":3},{"at":"9:20 am","seconds":61}])"));
    EXPECT_FALSE(json.contains("time")) << "no limit, no time object";
    const auto plain = run({"mark", path});
    EXPECT_NE(plain.out.find("interrupted: 9:05 am to 9:07 am\n"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("left the exam window: 9:20 am for 61 seconds\n"), std::string::npos)
        << plain.out;
    // A test without either has neither key.
    const auto none =
        nlohmann::json::parse(run({"mark", writeResults("u.kxr", "Ann", twoQuestions()), "--json"}).out);
    // Both keys are left out altogether instead of appearing as empty lists.
    EXPECT_FALSE(none.contains("interruptions") || none.contains("focusLosses"));
}

TEST_F(KxpackResultsTest, MarkRefusesWhatIsNotAResultsFile) {
    EXPECT_EQ(run({"mark", (dir / "none.kxr").string()}).exitCode, 1);
    // Four thousand patterned bytes that form no results file. Besides the exit code, stdout must
    // stay empty even with --json, so that a reader of the output never gets part of an object,
    // and stderr must name the file.
    kxtest::writeBytes(dir / "junk.kxr", kxtest::patternBytes(4000, 3));
    const auto r = run({"mark", (dir / "junk.kxr").string(), "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("junk.kxr"), std::string::npos);
}

TEST_F(KxpackResultsTest, ExportWritesOneRowPerFileAndNamesTheBadOnes) {
    writeResults("a.kxr", "Ann \"Nan\" Lee", twoQuestions());
    // A spreadsheet would take a cell starting with '=' as a formula, so the export is expected to
    // put an apostrophe before it.
    writeResults("b.kxr", "=HYPERLINK(\"http://x\")",
                 "<questionFile0>" + button(0, "1.00") + "</questionFile0>");
    // The folder now has two readable files, one damaged file with the right ending, and a text
    // file that should give no row.
    kxtest::writeBytes(dir / "in" / "broken.kxr", "not a results file");
    kxtest::writeBytes(dir / "in" / "notes.txt", "ignored");
    const std::string out = (dir / "grades.csv").string();
    // Folders and single files may be mixed in one call. The two unusable files make the exit code
    // 1, but the CSV is written with the rows of the good ones.
    const auto r = run({"export", "--csv", out, (dir / "in").string(), (dir / "missing.kxr").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("broken.kxr"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing.kxr"), std::string::npos) << r.err;
    const std::string csv = readBytes(out);
    // Each category adds two columns, score and percentage, between the fixed ones. The names come
    // out in UTF-8 although the settings hold another encoding.
    const std::string header =
        "file,label1,details1,label2,details2,label3,details3,test,start,end,score,maximum,"
        "minimum,percentage,items,Maps score,Maps percentage,Caf\xc3\xa9s score,"
        "Caf\xc3\xa9s percentage,rules,started,ended,timeLimitMinutes,extraTimePercent,timeUsedSeconds,"
        "timeRanOut,interruptions,focusLosses,focusLossSeconds\r\n";
    ASSERT_TRUE(csv.starts_with(header)) << csv;
    // Quotes inside a field are doubled and the field is quoted. The four empty fields after the
    // name are labels and details 2 and 3. Near the end, the four time columns are empty because
    // the test has no limit, while the three counts are 0. The readable dates come from
    // isoDateStamp, so the row does not fix their form.
    const std::string rowA =
        (dir / "in" / "a.kxr").string() +
        ",Name,\"Ann \"\"Nan\"\" Lee\",,,,,\"Geo, part \"\"1\"\"\",20260101090000,20260101093000,"
        "3000.50,4000.50,0.00,75.00,3,3000.00,75.00,0.00,0.00,\"Passed, well done\"," +
        *kx::isoDateStamp("20260101090000") + "," + *kx::isoDateStamp("20260101093000") + ",,,,,0,0,0\r\n";
    EXPECT_NE(csv.find(rowA), std::string::npos) << csv;
    EXPECT_NE(csv.find(",Name,\"'=HYPERLINK(\"\"http://x\"\")\","), std::string::npos) << csv;
    // The header and the rows of a.kxr and b.kxr; a row for the damaged, the missing or the text
    // file would raise the count.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);

    const std::string jsonOut = (dir / "grades.json").string();
    const auto j = run({"export", "--json", jsonOut, (dir / "in" / "a.kxr").string()});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    const auto rows = nlohmann::json::parse(readBytes(jsonOut));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["details"][0]["value"], "Ann \"Nan\" Lee");
    // JSON export counts in hundredths, as mark --json does, where the CSV row above shows
    // 3000.50.
    EXPECT_EQ(rows[0]["score"], 300050);
    EXPECT_EQ(rows[0]["categories"][0]["percentage"], 7500);
    EXPECT_EQ(rows[0]["rules"][0], "Passed, well done");
    EXPECT_EQ(rows[0]["started"], *kx::isoDateStamp("20260101090000"));
}

TEST_F(KxpackResultsTest, ExportCarriesTheTimeAndTheCourseOfAnExam) {
    const std::string path = (dir / "in" / "exam.kxr").string();
    std::filesystem::create_directories(dir / "in");
    std::string settings = "<version>1</version><timeLimitMinutes>40</timeLimitMinutes><extraTimePercent>25"
                           "</extraTimePercent><timeAllowedSeconds>3000</timeAllowedSeconds>"
                           "<timeUsedSeconds>2990</timeUsedSeconds><timeRanOut>0</timeRanOut><interruptions>"
                           "<interruption><from>a</from><to>b</to></interruption></interruptions>";
    // 2500 ms counts as 3 seconds and 4000 ms as 4, so the CSV column for the sum must show 7.
    settings = kx::withFocusLoss(settings, "9:10 am", 2500);
    settings = kx::withFocusLoss(settings, "9:20 am", 4000);
    ASSERT_TRUE(
        kx::writeResultsFile(kx::ResultsFile{"", "", "/b.kxb", "b.kxb", settings, twoQuestions()}, path));
    const std::string out = (dir / "exam.csv").string();
    ASSERT_EQ(run({"export", "--csv", out, path}).exitCode, 0);
    const std::string csv = readBytes(out);
    // The end of the row in header order: limit 40, extra time 25, used 2990, ran out 0, then one
    // interruption and two focus losses with 7 seconds in all.
    EXPECT_NE(csv.find(",40,25,2990,0,1,2,7\r\n"), std::string::npos) << csv;

    const std::string jsonOut = (dir / "exam.json").string();
    ASSERT_EQ(run({"export", "--json", jsonOut, path}).exitCode, 0);
    const auto rows = nlohmann::json::parse(readBytes(jsonOut));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["time"]["usedSeconds"], 2990);
    EXPECT_EQ(rows[0]["interruptions"].size(), 1u);
    EXPECT_EQ(rows[0]["focusLosses"][1]["seconds"], 4);
}

TEST_F(KxpackResultsTest, MoodleCsvHasTheChosenIdentityAndAGradeAndSkipsFilesWithoutIt) {
    writeResults("a.kxr", "ann@school.example", twoQuestions());
    // One of two equal marks is selected, 2.00 of 4.00, hence 50.00. The leading '-' can also
    // start a formula in a spreadsheet, so this identity gets an apostrophe too.
    writeResults("b.kxr", "-bob",
                 "<questionFile0>" + button(1, "2.00") + button(0, "2.00") + "</questionFile0>");
    // Empty details leave no identity to grade, so this file gets no row, is named on stderr and
    // turns the exit code to 1.
    writeResults("c.kxr", "", "<questionFile0>" + button(1, "1.00") + "</questionFile0>");
    const std::string out = (dir / "moodle.csv").string();
    const auto r = run({"export", "--moodle-csv", out, (dir / "in").string()});
    EXPECT_EQ(r.exitCode, 1) << "c.kxr names no candidate";
    EXPECT_NE(r.err.find("c.kxr"), std::string::npos) << r.err;
    // Compares the whole file, so nothing beyond these lines may be in it. The header is the label
    // of the chosen entry and the test name, which serves as the name of the grade column.
    EXPECT_EQ(readBytes(out), "Name,\"Geo, part \"\"1\"\"\"\r\n"
                              "ann@school.example,75.00\r\n"
                              "'-bob,50.00\r\n");
    // With --grade score the second column holds the marks reached instead of the percentage. Only
    // a.kxr is passed, so the exit code is 0 this time.
    const auto s = run({"export", "--moodle-csv", out, "--grade", "score", (dir / "in" / "a.kxr").string()});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_NE(readBytes(out).find("ann@school.example,3000.50\r\n"), std::string::npos);
    // Asks for a fourth entry, while the CSV header above has only three pairs of label and
    // details.
    EXPECT_EQ(run({"export", "--moodle-csv", out, "--identity", "4", (dir / "in").string()}).exitCode, 1);
}

TEST_F(KxpackResultsTest, ExportOfManyFilesKeepsTheirOrderAcrossBatches) {
    // More files than one batch of every core: rows still come in name order.
    std::string expected;
    for (int n = 0; n < 150; ++n) {
        char name[16];
        // The number is padded to three digits so that name order equals number order; without it
        // r10 would sort before r2 and the expected rows would not match.
        std::snprintf(name, sizeof name, "r%03d.kxr", n);
        // Each file has its own candidate, and odd numbers select the mark while even ones do not.
        // Neighbours therefore differ in both columns, c0 with 0.00 and c1 with 100.00, and a
        // swapped or lost row shows.
        writeResults(name, "c" + std::to_string(n),
                     "<questionFile0>" + button(n % 2, "1.00") + "</questionFile0>");
        expected += "c" + std::to_string(n) + "," + (n % 2 ? "100.00" : "0.00") + "\r\n";
    }
    const std::string out = (dir / "m.csv").string();
    const auto r = run({"export", "--moodle-csv", out, (dir / "in").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string csv = readBytes(out);
    // Cuts off the header at the first line end and compares all 150 rows as one text, so order,
    // number and content are checked together.
    EXPECT_EQ(csv.substr(csv.find('\n') + 1), expected);
    const auto j = run({"export", "--json", (dir / "all.json").string(), (dir / "in").string()});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    const auto rows = nlohmann::json::parse(readBytes(dir / "all.json"));
    ASSERT_EQ(rows.size(), 150u);
    // The last JSON row must belong to the last file, which shows that this form of export keeps
    // the order too.
    EXPECT_EQ(rows[149]["details"][0]["value"], "c149");
}

} // namespace
