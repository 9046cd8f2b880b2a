// kxpack's sealing commands run as programs: seal, unseal, keygen, and --key
// for results sealed for the examiner.
#include "core/kxpack_run.h"
#include "kxutils/kxfile.h"
#include "seal/sealedbank.h"
#include "seal/sealedresults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using kxtest::readBytes;
using kxtest::writeBytes;

// Adds helpers to the base fixture that put files into its dir and hand back string paths, the
// form in which run takes its arguments.
class KxpackSealTest : public kxtest::KxpackRunTest {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Writes the line exactly as given, line end included, so each test decides what the command
    // finds at the end of the password.
    std::string passwordFile(const std::string& name, const std::string& line) {
        writeBytes(dir / name, line);
        return path(name);
    }
    // The sample bank built by kxpack itself.
    std::string sampleBank() {
        const auto sample = std::filesystem::path(KX_FIXTURES_DIR) / "banks" / "sample";
        const auto built = run({"bank", sample.string(), path("sample.kxb")});
        // EXPECT rather than ASSERT, since an ASSERT macro returns without a value and cannot
        // stand in a function that returns a string. The path is therefore returned even when the
        // build failed.
        EXPECT_EQ(built.exitCode, 0) << built.err;
        return path("sample.kxb");
    }
};

TEST_F(KxpackSealTest, SealDumpUnsealRoundTrip) {
    const std::string bank = sampleBank();
    // The password is the first line without its line end: the file holds a CR LF and a second
    // line, yet the envelope is opened further down with plain "Capital Cities 2026".
    const std::string pw = passwordFile("pw.txt", "Capital Cities 2026\r\nsecond line is ignored\n");
    // keygen takes a common stem, not a file name: "examiner" gives examiner.key for the secret
    // key and examiner.pub for the public one that seal needs next.
    ASSERT_EQ(run({"keygen", "--out", path("examiner")}).exitCode, 0);
    const auto sealed = run({"seal", "--password-file", pw, "--results-key", path("examiner.pub"), "--out",
                             path("sealed.kxb"), bank});
    ASSERT_EQ(sealed.exitCode, 0) << sealed.err;
    EXPECT_TRUE(kx::seal::isSealedBankFile(dir / "sealed.kxb"));

    // dump says what it is and shows nothing of it.
    const auto dumped = run({"dump", path("sealed.kxb")});
    EXPECT_EQ(dumped.exitCode, 1);
    EXPECT_TRUE(dumped.out.empty()) << dumped.out;
    EXPECT_NE(dumped.err.find("is a sealed bank"), std::string::npos) << dumped.err;

    // This password differs from the right one in its capitals alone, so the refusal shows that
    // letter case counts when a sealed bank is opened.
    const auto wrong = run({"unseal", "--password-file", passwordFile("wrong.txt", "capital cities 2026\n"),
                            "--out", path("back.kxb"), path("sealed.kxb")});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("wrong password"), std::string::npos) << wrong.err;
    // A refused unseal must leave no output. The check has to come before the next run, which
    // writes to the same name.
    EXPECT_FALSE(std::filesystem::exists(dir / "back.kxb"));

    const auto back = run({"unseal", "--password-file", pw, "--out", path("back.kxb"), path("sealed.kxb")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    // Compared byte for byte with the bank that went in, so sealing may not normalise or re-encode
    // anything.
    EXPECT_EQ(readBytes(dir / "back.kxb"), readBytes(bank));

    // The results key went into the envelope.
    auto opened = kx::seal::SealedBank::open(dir / "sealed.kxb", "Capital Cities 2026");
    ASSERT_TRUE(opened.bank);
    EXPECT_EQ(opened.bank->resultsKey(), kx::seal::readPublicKeyFile(dir / "examiner.pub"));
}

TEST_F(KxpackSealTest, RefusalsAndUsage) {
    const std::string bank = sampleBank();
    const std::string pw = passwordFile("pw.txt", "word\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Exit code 2 with the usage text stands for a command line of the wrong shape; 1 stands for a
    // well-formed command that failed on its files, with a message naming the cause. The password
    // files used in rows are written while the table is built, before the first run.
    const Case cases[] = {
        {"password as an argument", {"seal", "--password", "word", "--out", path("s.kxb"), bank}, 2, "usage"},
        {"no --out", {"seal", "--password-file", pw, bank}, 2, "usage"},
        {"two inputs", {"unseal", "--password-file", pw, "--out", path("u.kxb"), bank, bank}, 2, "usage"},
        {"empty password",
         {"seal", "--password-file", passwordFile("empty.txt", "\n"), "--out", path("s.kxb"), bank},
         1,
         "empty"},
        {"missing password file",
         {"seal", "--password-file", path("none.txt"), "--out", path("s.kxb"), bank},
         1,
         "password file"},
        {"not a bank", {"seal", "--password-file", pw, "--out", path("s.kxb"), pw}, 1, "not a bank"},
        {"not a key file",
         {"seal", "--password-file", pw, "--results-key", pw, "--out", path("s.kxb"), bank},
         1,
         "public key"},
        {"unseal a plain bank",
         {"unseal", "--password-file", pw, "--out", path("u.kxb"), bank},
         1,
         "not a sealed bank"},
        {"keygen without --out", {"keygen"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // The seal rows share the output name s.kxb, and nothing deletes it between rows. A file
        // left by one refused command would make the rows after it fail too.
        EXPECT_FALSE(std::filesystem::exists(dir / "s.kxb")) << c.what;
    }
}

TEST_F(KxpackSealTest, ABankWithItsOwnPasswordIsSealedOnlyWithThatPassword) {
    // The bank's password has outer blanks, a double blank and capitals. The later "open sesame"
    // matches it only when all three differences are evened out.
    const std::string markup =
        kxtest::listsMarkup("<x.gif>0,20</x.gif>", "<BankPassword> Open  Sesame </BankPassword>",
                            "<questionFile0>a page that is long enough</questionFile0>");
    writeBytes(dir / "own.kxb", kxtest::bankBlock(markup) + std::string(20, 'g'));
    const auto other = run({"seal", "--password-file", passwordFile("other.txt", "something else\n"), "--out",
                            path("s.kxb"), path("own.kxb")});
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_NE(other.err.find("BankPassword"), std::string::npos) << other.err;
    // Must be checked before the accepted run below, which creates this very file.
    EXPECT_FALSE(std::filesystem::exists(dir / "s.kxb"));
    // The bank's own rule: small and capital letters alike, blanks collapsed.
    const auto same = run({"seal", "--password-file", passwordFile("same.txt", "open sesame\n"), "--out",
                           path("s.kxb"), path("own.kxb")});
    EXPECT_EQ(same.exitCode, 0) << same.err;
}

TEST_F(KxpackSealTest, KeygenAndSealedResultsReadOnlyWithTheKey) {
    const auto made = run({"keygen", "--out", path("examiner")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    struct stat info {};
    ASSERT_EQ(::stat(path("examiner.key").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries. What is left must be exactly
    // 0600: the owner reads and writes, group and others get nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Kept so that the refused second keygen can be shown to have left the bytes alone, which its
    // exit code by itself would not prove.
    const std::string secret = readBytes(dir / "examiner.key");
    const auto again = run({"keygen", "--out", path("examiner")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(readBytes(dir / "examiner.key"), secret) << "an existing key is never replaced";

    // The name Ann is what the exported table is searched for later, and the test name is what the
    // dump is searched for.
    const std::string settings =
        "<version>1</version><testName>Sealed</testName><userDetails1>Ann</userDetails1>";
    // One selected button worth 2.50 when selected and 0 when not, so the score is 2.50.
    const std::string pages = "<questionFile0><kxButton><buttonType>0</buttonType><userAnswer>1</userAnswer>"
                              "<ButtonName>b</ButtonName><buttonResultsText>-empty45646-</buttonResultsText>"
                              "<buttonMarkIfSelected>2.50</buttonMarkIfSelected><buttonMarkIfNotSelected>0"
                              "</buttonMarkIfNotSelected></kxButton></questionFile0>";
    const kx::ResultsFile results{"", "", "/b.kxb", "b.kxb", settings, pages};
    const auto key = kx::seal::readPublicKeyFile(dir / "examiner.pub");
    ASSERT_TRUE(key);
    // The sealed file gets a folder to itself because export is given the whole folder. With
    // plain.kxr beside it, the name could come from the plain file and the key would prove
    // nothing.
    std::filesystem::create_directories(dir / "in");
    ASSERT_TRUE(kx::seal::writeResultsFileFor(results, *key, dir / "in" / "sealed.kxr"));
    ASSERT_TRUE(kx::writeResultsFile(results, dir / "plain.kxr"));

    // The plain file's output is the reference: marking the sealed copy with its key must print
    // the same text, with no trace of the sealing.
    const auto plain = run({"mark", path("plain.kxr")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const auto marked = run({"mark", path("in/sealed.kxr"), "--key", path("examiner.key")});
    ASSERT_EQ(marked.exitCode, 0) << marked.err;
    EXPECT_EQ(marked.out, plain.out);
    EXPECT_NE(marked.out.find("score: 2.50"), std::string::npos) << marked.out;
    // Here --key stands before the file and another option after it, so the order of arguments
    // must not matter.
    const auto json = run({"mark", "--key", path("examiner.key"), path("in/sealed.kxr"), "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // rfind with position 0 matches only at the start of the text. The JSON score is a whole
    // number of hundredths: 2.50 becomes 250.
    EXPECT_EQ(json.out.rfind("{\"score\":250,", 0), 0u) << json.out;

    // Without a key the command must fail with empty standard output, so a script reading it never
    // gets a partial result.
    const auto noKey = run({"mark", path("in/sealed.kxr")});
    EXPECT_EQ(noKey.exitCode, 1);
    EXPECT_TRUE(noKey.out.empty());
    EXPECT_NE(noKey.err.find("sealed for the examiner"), std::string::npos) << noKey.err;
    // A second, valid pair. Its key is well formed, so the refusal must come from the results
    // being sealed for someone else, and the message differs from the one for no key.
    ASSERT_EQ(run({"keygen", "--out", path("other")}).exitCode, 0);
    const auto otherKey = run({"mark", path("in/sealed.kxr"), "--key", path("other.key")});
    EXPECT_EQ(otherKey.exitCode, 1);
    EXPECT_NE(otherKey.err.find("another examiner"), std::string::npos) << otherKey.err;
    // The public half given by mistake is refused as a key file, before the question of whose
    // results these are.
    const auto publicAsKey = run({"mark", path("in/sealed.kxr"), "--key", path("examiner.pub")});
    EXPECT_EQ(publicAsKey.exitCode, 1);
    EXPECT_NE(publicAsKey.err.find("secret key file"), std::string::npos) << publicAsKey.err;

    const auto exported =
        run({"export", "--csv", path("out.csv"), path("in"), "--key", path("examiner.key")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(readBytes(dir / "out.csv").find(",Ann,"), std::string::npos) << readBytes(dir / "out.csv");
    // Export without the key fails as a whole instead of skipping the sealed file and reporting
    // success.
    const auto exportNoKey = run({"export", "--csv", path("out2.csv"), path("in")});
    EXPECT_EQ(exportNoKey.exitCode, 1);
    EXPECT_NE(exportNoKey.err.find("sealed for the examiner"), std::string::npos) << exportNoKey.err;

    const auto dumped = run({"dump", path("in/sealed.kxr"), "--key", path("examiner.key")});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("<testName>Sealed</testName>"), std::string::npos) << dumped.out;
    // As with mark, a dump without the key prints nothing on standard output and leaves the
    // explanation to the error stream.
    const auto dumpNoKey = run({"dump", path("in/sealed.kxr")});
    EXPECT_EQ(dumpNoKey.exitCode, 1);
    EXPECT_TRUE(dumpNoKey.out.empty()) << dumpNoKey.out;
}

} // namespace
