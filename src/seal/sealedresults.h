// Results and journals sealed for the examiner: a libsodium sealed box over
// the file's usual bytes, to the public key the sealed bank carries. The
// candidate's player can write them but not read them back; only the holder of
// the examiner's secret key can.
#pragma once

#include "kxutils/kxfile.h"
#include "results/journal.h"
#include "results/resultsfile.h"
#include "seal/sealedbank.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kx::seal {

struct KeyPair {
    PublicKey publicKey{};
    std::array<unsigned char, 32> secretKey{};
    ~KeyPair();
};

// A fresh key pair (nullopt only when libsodium cannot start).
std::optional<KeyPair> makeKeyPair();

// Key files: a first line naming what the file is, then the key in base64.
std::string encodePublicKeyFile(const PublicKey& key);
std::optional<PublicKey> decodePublicKeyFile(std::string_view text);
std::string encodeSecretKeyFile(const KeyPair& keys);
std::optional<KeyPair> decodeSecretKeyFile(std::string_view text);
std::optional<PublicKey> readPublicKeyFile(const std::filesystem::path& path);
std::optional<KeyPair> readSecretKeyFile(const std::filesystem::path& path);
// base + ".pub" and base + ".key" (mode 0600, created exclusively); neither is
// replaced when it exists. error says why on failure.
bool writeKeyPairFiles(const KeyPair& keys, const std::filesystem::path& base, std::string* error);

inline constexpr std::string_view kResultsSignature{"KXXSRES\x1A", 8};
inline constexpr std::string_view kJournalSignature{"KXXSJNL\x1A", 8};

enum class OpenError { none, notSealed, wrongKey, damaged, unreadable };
std::string describe(OpenError error);

// signature, version (2 bytes), reserved (2), the recipient's public key (32),
// then crypto_box_seal of bytes.
std::string sealForExaminer(std::string_view bytes, const PublicKey& key, std::string_view signature);
std::optional<std::string> openForExaminer(std::string_view sealed, const KeyPair& keys,
                                           std::string_view signature, OpenError* error);
bool looksSealedResults(std::string_view bytes);
bool looksSealedJournal(std::string_view bytes);
bool isSealedResultsFile(const std::filesystem::path& path);

// The results file's usual (scrambled) bytes, sealed, written atomically.
bool writeSealedResultsFile(const ResultsFile& file, const PublicKey& key, const std::filesystem::path& path,
                            std::string* error = nullptr);
// What the player calls to save results: sealed to key when the open bank
// carries one, else the ordinary results file.
bool writeResultsFileFor(const ResultsFile& file, const std::optional<PublicKey>& key,
                         const std::filesystem::path& path, std::string* error = nullptr);
// A results file sealed or not: keys (when given) open a sealed one. sealed
// tells the caller to say "sealed for the examiner" when the file could not be opened.
struct ResultsRead {
    std::optional<ResultsFile> file;
    bool sealed = false;
    OpenError error = OpenError::none;
};
ResultsRead readAnyResultsFile(const std::filesystem::path& path, const KeyPair* keys);

// The journal likewise: encodeJournal's bytes sealed, written atomically and durably.
std::string encodeSealedJournal(const JournalRecord& record, const PublicKey& key);
WriteResult writeSealedJournalFile(const JournalRecord& record, const PublicKey& key,
                                   const std::filesystem::path& file);
// What the player calls after every change: sealed when the open bank carries
// a results key, else the ordinary journal.
WriteResult writeJournalFileFor(const JournalRecord& record, const std::optional<PublicKey>& key,
                                const std::filesystem::path& file);
std::optional<JournalRecord> decodeSealedJournal(std::string_view bytes, const KeyPair& keys,
                                                 OpenError* error);

} // namespace kx::seal
