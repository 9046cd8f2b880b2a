// Results and journals sealed for the examiner, and the examiner's key files.
#include "core/bank_test_support.h"
#include "kxutils/kxfile.h"
#include "seal/sealedresults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using kx::seal::OpenError;
using kxtest::readBytes;
using kxtest::writeBytes;

// Sample with every member filled, so a lost or swapped one shows in the comparison. The byte \xe9
// is not valid UTF-8 here, so the texts must pass through as raw bytes. A hex escape takes in all
// hex digits that follow; the "<" after it ends it.
kx::ResultsFile sampleResults() {
    return kx::ResultsFile{"{\\rtf1 detailed}",
                           "{\\rtf1 summary}",
                           "/banks/exam.kxb",
                           "exam.kxb",
                           "<version>1</version><userDetails1>Ann \xe9</userDetails1>",
                           "<questionFile0><kxButton><userAnswer>1</userAnswer></kxButton></questionFile0>"};
}

kx::JournalRecord sampleJournal() {
    kx::JournalRecord record;
    record.bankPath = "/banks/exam.kxb";
    // The third value needs 57 bits, so a journal coding that kept only 32 would fail the round
    // trip.
    record.bank = {1234, 1700000000, 0x0123456789abcdefull, 600};
    record.testList = "<userDetails1>Ann</userDetails1>";
    record.questionFileList = "<questionFile0>answered</questionFile0>";
    record.shownPage = 0;
    record.lastQuestion = 0;
    record.runState = kx::stateExam;
    return record;
}

// Files are sealed for examiner; other is an equally valid pair that must not open them.
// GoogleTest builds a new fixture object for each test, so keys and folder are not shared between
// tests.
class SealedResultsTest : public ::testing::Test {
protected:
    kx::seal::KeyPair examiner = *kx::seal::makeKeyPair();
    kx::seal::KeyPair other = *kx::seal::makeKeyPair();
    kxtest::TempDir dir;
};

TEST_F(SealedResultsTest, OnlyTheExaminersKeyReadsSealedResults) {
    const auto path = dir / "r.kxr";
    ASSERT_TRUE(kx::seal::writeResultsFileFor(sampleResults(), examiner.publicKey, path));
    const std::string bytes = readBytes(path);
    EXPECT_TRUE(kx::seal::isSealedResultsFile(path));
    // The name is in the sample's settings, so finding it in the raw bytes would mean that they
    // were stored readable.
    EXPECT_EQ(bytes.find("Ann"), std::string::npos);
    // Inside is exactly the ordinary results file's plain text.
    const auto plain = kx::seal::openForExaminer(bytes, examiner, kx::seal::kResultsSignature, nullptr);
    ASSERT_TRUE(plain);
    // Opening removes only the seal. The text inside still has the ordinary file's coding, which
    // must be decoded before it can be compared with encodeResultsFile.
    EXPECT_EQ(kx::decodeKxBytes(*plain, 4), kx::encodeResultsFile(sampleResults()));

    const auto withKey = kx::seal::readAnyResultsFile(path, &examiner);
    EXPECT_TRUE(withKey.sealed);
    EXPECT_EQ(withKey.file, sampleResults());

    struct Case {
        const char* what;
        const kx::seal::KeyPair* keys;
        OpenError expected;
    };
    // A missing key and a foreign key give the same error, so a caller that wants different
    // messages must look at whether it passed a key. The sealed flag stays true in both cases,
    // although no file comes back.
    for (const Case& c :
         {Case{"no key", nullptr, OpenError::wrongKey}, Case{"another key", &other, OpenError::wrongKey}}) {
        const auto read = kx::seal::readAnyResultsFile(path, c.keys);
        EXPECT_TRUE(read.sealed) << c.what;
        EXPECT_FALSE(read.file) << c.what;
        EXPECT_EQ(read.error, c.expected) << c.what;
    }
    // The ordinary reader finds nothing of it either.
    const auto asPlain = kx::readResultsFile(path);
    // Two outcomes are accepted: the reader may refuse the file, or return a record with empty
    // settings. Neither shows any of the content.
    EXPECT_TRUE(!asPlain || asPlain->testSettings.empty());

    // Without a key the same call writes the ordinary file, which reads as before.
    ASSERT_TRUE(kx::seal::writeResultsFileFor(sampleResults(), std::nullopt, dir / "plain.kxr"));
    EXPECT_FALSE(kx::seal::isSealedResultsFile(dir / "plain.kxr"));
    EXPECT_EQ(kx::readResultsFile(dir / "plain.kxr"), sampleResults());
    // A key passed for a plain file does no harm: the file is read as usual and reported as not
    // sealed.
    const auto plainRead = kx::seal::readAnyResultsFile(dir / "plain.kxr", &examiner);
    EXPECT_FALSE(plainRead.sealed);
    EXPECT_EQ(plainRead.file, sampleResults());
}

TEST_F(SealedResultsTest, EveryFlippedByteAndCutOfASealedFileIsRefused) {
    const std::string good =
        kx::seal::sealForExaminer("some results bytes", examiner.publicKey, kx::seal::kResultsSignature);
    ASSERT_TRUE(kx::seal::openForExaminer(good, examiner, kx::seal::kResultsSignature, nullptr));
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bytes = good;
        // The XOR turns one bit over, so the byte changes whatever its value was, and each
        // position of the file gets its turn.
        bytes[i] = static_cast<char>(bytes[i] ^ 0x20);
        // Set anew in each round; otherwise an error left by an earlier position would hide a call
        // that reports none.
        OpenError error = OpenError::none;
        EXPECT_FALSE(kx::seal::openForExaminer(bytes, examiner, kx::seal::kResultsSignature, &error)) << i;
        EXPECT_NE(error, OpenError::none) << i;
    }
    // Runs from the empty string to the file short of its last byte. The full length is left out
    // because that one opens, as asserted above.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(
            kx::seal::openForExaminer(good.substr(0, cut), examiner, kx::seal::kResultsSignature, nullptr))
            << cut;
    // A sealed journal is not taken for sealed results, nor the reverse.
    OpenError error = OpenError::none;
    // The bytes are intact and the key is right; only the expected signature differs. That counts
    // as notSealed, not wrongKey, so the kind of file is told apart from the question of the key.
    EXPECT_FALSE(kx::seal::openForExaminer(good, examiner, kx::seal::kJournalSignature, &error));
    EXPECT_EQ(error, OpenError::notSealed);
}

TEST_F(SealedResultsTest, SealedJournalRoundTripsForTheExaminerOnly) {
    const auto file = dir / "j.kxj";
    ASSERT_TRUE(kx::seal::writeJournalFileFor(sampleJournal(), examiner.publicKey, file));
    const std::string bytes = readBytes(file);
    EXPECT_TRUE(kx::seal::looksSealedJournal(bytes));
    EXPECT_FALSE(kx::decodeJournal(bytes)); // the player's own reader refuses it whole
    // Compares an optional with a record. An empty optional equals no record, so this line also
    // fails when decoding is refused.
    EXPECT_EQ(kx::seal::decodeSealedJournal(bytes, examiner, nullptr), sampleJournal());
    OpenError error = OpenError::none;
    EXPECT_FALSE(kx::seal::decodeSealedJournal(bytes, other, &error));
    EXPECT_EQ(error, OpenError::wrongKey);

    // Writes over the sealed journal at the same path: journals may be replaced, unlike the key
    // files below.
    ASSERT_TRUE(kx::seal::writeJournalFileFor(sampleJournal(), std::nullopt, file));
    EXPECT_EQ(kx::decodeJournal(readBytes(file)), sampleJournal());
}

TEST_F(SealedResultsTest, KeyFilesRoundTripAndTheSecretOneIsPrivate) {
    std::string error;
    // The path is a stem to which .key and .pub are added.
    ASSERT_TRUE(kx::seal::writeKeyPairFiles(examiner, dir / "examiner", &error)) << error;
    struct stat info {};
    ASSERT_EQ(::stat((dir / "examiner.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(kx::seal::readPublicKeyFile(dir / "examiner.pub"), examiner.publicKey);
    const auto keys = kx::seal::readSecretKeyFile(dir / "examiner.key");
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->publicKey, examiner.publicKey);
    EXPECT_EQ(keys->secretKey, examiner.secretKey);

    // Never replaced: a second key pair under the same name is refused.
    const std::string before = readBytes(dir / "examiner.key");
    EXPECT_FALSE(kx::seal::writeKeyPairFiles(other, dir / "examiner", &error));
    EXPECT_NE(error.find("exists already"), std::string::npos) << error;
    // The refusal must come before anything is written, since losing the first secret key would
    // make results sealed for it unreadable.
    EXPECT_EQ(readBytes(dir / "examiner.key"), before);

    // Swapped, mixed or damaged key files are refused.
    EXPECT_FALSE(kx::seal::readSecretKeyFile(dir / "examiner.pub"));
    EXPECT_FALSE(kx::seal::readPublicKeyFile(dir / "examiner.key"));
    // Two valid halves from different pairs. Encoding accepts them, so it is the decoder that must
    // notice that they do not belong together.
    kx::seal::KeyPair mixed;
    mixed.secretKey = examiner.secretKey;
    mixed.publicKey = other.publicKey;
    EXPECT_FALSE(kx::seal::decodeSecretKeyFile(kx::seal::encodeSecretKeyFile(mixed)));
    std::string text = kx::seal::encodePublicKeyFile(examiner.publicKey);
    // Shortens the key text, then a line end is added for the decoder, so that the text is damaged
    // by its missing characters and not by an unfinished line.
    text.resize(text.size() - 6);
    EXPECT_FALSE(kx::seal::decodePublicKeyFile(text + "\n"));
    EXPECT_FALSE(kx::seal::decodePublicKeyFile(""));
}

} // namespace
