// Expected-output folders: every tests/fixtures/cases/<name>/ holds a bank
// source (bank/), and may hold a results file in plain form (results.txt);
// kxpack's dump of the built bank and its mark --json of the results must
// equal expected-dump.txt and expected-mark.json beside them. After a change
// meant to alter the output, KX_UPDATE_EXPECTED=1 writes the files anew, to
// be read over before they are committed.
#include "core/kxpack_run.h"
#include "kxutils/kxfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::path(KX_FIXTURES_DIR) / "cases";

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(kCases, error), end; !error && it != end; it.increment(error))
        if (fs::is_directory(it->path() / "bank")) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class ExpectedOutputTest : public kxtest::KxpackRunTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Compares with the expected file, or writes it when asked to.
    void expectFile(const fs::path& expectedFile, const std::string& actual) {
        if (const char* update = std::getenv("KX_UPDATE_EXPECTED"); update && std::string(update) == "1") {
            std::ofstream(expectedFile, std::ios::binary) << actual;
            return;
        }
        ASSERT_TRUE(fs::exists(expectedFile))
            << expectedFile << " is missing; KX_UPDATE_EXPECTED=1 writes it";
        EXPECT_EQ(actual, kxtest::readBytes(expectedFile)) << "differs from " << expectedFile;
    }
};

TEST_P(ExpectedOutputTest, DumpAndMarkAsExpected) {
    const fs::path folder = kCases / GetParam();
    const std::string bank = (dir / (GetParam() + ".kxb")).string();
    const auto built = run({"bank", (folder / "bank").string(), bank});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const auto dumped = run({"dump", bank});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    // The temporary folder differs from run to run.
    expectFile(folder / "expected-dump.txt", replaceAll(dumped.out, dir.path().string(), "@DIR@"));

    if (!fs::exists(folder / "results.txt")) return;
    const std::string results = (dir / (GetParam() + ".kxr")).string();
    ASSERT_TRUE(kx::writeKxFile(kxtest::readBytes(folder / "results.txt"), results));
    const auto marked = run({"mark", results, "--json"});
    ASSERT_EQ(marked.exitCode, 0) << marked.err;
    expectFile(folder / "expected-mark.json", marked.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpectedOutputTest, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
