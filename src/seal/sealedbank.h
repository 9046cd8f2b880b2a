// Sealed banks: the whole bank file encrypted and authenticated with a key
// from the exam password, so that a copy taken before the exam reveals
// nothing. The envelope is a fixed header (signature, version, key-derivation
// parameters, the examiner's results key) followed by the bank in chunks of a
// libsodium secret stream; the first chunk also authenticates the header.
#pragma once

#include "bank/bankbytes.h"

#include <sodium.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kx::seal {

using PublicKey = std::array<unsigned char, 32>;

inline constexpr std::string_view kBankSignature{"KXXSEAL\x1A", 8};
inline constexpr int kEnvelopeVersion = 1;
inline constexpr int64_t kEnvelopeHeaderSize = 144;

// Argon2id cost and chunking of a sealed bank. Every field is checked against
// the bounds below when sealing and when reading, so a crafted envelope can
// neither demand unbounded memory or time nor size a buffer.
struct SealParams {
    uint64_t opslimit = 3;
    uint64_t memlimit = uint64_t(128) << 20;
    uint32_t chunkSize = uint32_t(1) << 20;
    bool operator==(const SealParams&) const = default;
};
inline constexpr uint64_t kMinOpslimit = 1, kMaxOpslimit = 8;
inline constexpr uint64_t kMinMemlimit = 8192, kMaxMemlimit = uint64_t(1) << 30;
inline constexpr uint32_t kMinChunkSize = 4096, kMaxChunkSize = uint32_t(16) << 20;
inline constexpr int64_t kMaxSealedBank = int64_t(1) << 40;
// The cheapest parameters the reader accepts: for tests, never for exams.
inline constexpr SealParams kFastParams{kMinOpslimit, kMinMemlimit, kMinChunkSize};

enum class SealError {
    none,
    notSealed,          // no sealed-bank signature
    unreadable,         // the file cannot be opened or read
    unsupportedVersion, // a later envelope version
    outOfRange,         // parameters outside the accepted bounds
    truncated,          // shorter than its header says
    wrongPassword,      // the header check fails: wrong password (or an altered header)
    damaged,            // a chunk fails its check, or bytes follow the last one
    keyDerivation,      // Argon2id could not run (not enough memory)
    emptyPassword,
    writeFailed,
    tooLarge, // the bank is empty or past kMaxSealedBank
};
// A sentence for kxpack and logs; never holds a secret.
std::string describe(SealError error);

// What the header says, readable without the password.
struct EnvelopeInfo {
    int version = 0;
    SealParams params;
    int64_t plainSize = 0;
    std::optional<PublicKey> resultsKey;
};
bool looksSealed(std::string_view prefix);
// The header of a file (its first kEnvelopeHeaderSize bytes) checked against
// the bounds and the file's size; error says why not.
std::optional<EnvelopeInfo> readEnvelopeInfo(std::string_view header, int64_t fileSize, SealError* error);
bool isSealedBankFile(const std::filesystem::path& path);

// Seals bank (read whole from in, plainSize bytes) to out piece by piece.
// error is set on failure.
using PieceSink = std::function<bool(std::string_view piece)>;
bool sealBankStream(std::FILE* in, int64_t plainSize, const PieceSink& out, std::string_view password,
                    const SealParams& params, const std::optional<PublicKey>& resultsKey, SealError* error);
// The same for a bank in memory and for files (out written atomically).
std::optional<std::string> sealBankBytes(std::string_view bank, std::string_view password,
                                         const SealParams& params, const std::optional<PublicKey>& resultsKey,
                                         SealError* error = nullptr);
SealError sealBankFile(const std::filesystem::path& bank, const std::filesystem::path& out,
                       std::string_view password, const SealParams& params,
                       const std::optional<PublicKey>& resultsKey);

// An opened sealed bank: the password checked and every chunk authenticated
// before anything is handed out. The text block stays in memory; media are
// decrypted only as extraction copies them into the work folder.
class SealedBank final : public BankBytes {
public:
    struct Opened {
        std::unique_ptr<SealedBank> bank;
        SealError error = SealError::none;
    };
    static Opened open(const std::filesystem::path& path, std::string_view password);
    // The same over an open file (taken over, closed by the bank), e.g. fmemopen'ed bytes.
    static Opened open(std::FILE* file, std::string_view password);
    ~SealedBank() override;
    SealedBank(const SealedBank&) = delete;
    SealedBank& operator=(const SealedBank&) = delete;

    int64_t size() const override { return info_.plainSize; }
    std::optional<std::string> head(int64_t length) override;
    bool copyTo(StagedFile& out, int64_t offset, int64_t length) override;
    bool intact() const override { return intact_; }

    const EnvelopeInfo& info() const { return info_; }
    const std::optional<PublicKey>& resultsKey() const { return info_.resultsKey; }
    // Hands bytes [offset, offset + length) to sink in pieces; false when the
    // range is outside the bank, the sink fails, or the file proves altered.
    bool read(int64_t offset, int64_t length, const PieceSink& sink);

private:
    SealedBank() = default;
    SealError verifyAll();
    bool rewind();
    // Decrypts chunk next_ into plain and moves on; false when it fails its
    // check or cannot be read. Only one thread pulls at a time: the caller
    // before the read-ahead starts, the read-ahead while it runs.
    bool pullInto(std::string& plain);
    // Makes chunk_ hold chunk index, taken from the read-ahead.
    bool fetch(int64_t index);
    void startAhead();
    void stopAhead();
    void pullAhead();

    std::FILE* file_ = nullptr;
    EnvelopeInfo info_;
    std::string header_; // the envelope's first kEnvelopeHeaderSize bytes
    std::array<unsigned char, 32> key_{};
    crypto_secretstream_xchacha20poly1305_state state_{};
    int64_t chunks_ = 0;
    int64_t next_ = 0;     // index of the next chunk to pull
    std::string cipher_;   // read buffer
    std::string retained_; // the bank's first bytes: its text block
    bool intact_ = true;

    // Reading for extraction: a second thread decrypts the chunks ahead of
    // the one being written out, so decryption and writing overlap.
    std::string chunk_; // plain bytes of chunk current_
    int64_t current_ = -1;
    int64_t taken_ = 0; // index of the next chunk the read-ahead hands over
    std::thread ahead_;
    std::mutex aheadMutex_;
    std::condition_variable aheadChanged_;
    struct Pulled {
        int64_t index = 0;
        std::string bytes;
    };
    std::deque<Pulled> pulled_;      // decrypted, in order, not yet taken
    std::vector<std::string> spare_; // buffers to reuse
    size_t aheadDepth_ = 2;
    bool aheadStop_ = false;
    bool aheadEnded_ = false; // the read-ahead pulled the last chunk, or failed
    bool aheadFailed_ = false;
};

// The whole plain bank at out (atomically, nothing left on failure).
SealError unsealBankFile(const std::filesystem::path& sealed, const std::filesystem::path& out,
                         std::string_view password);

} // namespace kx::seal
