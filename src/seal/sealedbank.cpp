/*
 * Seals a bank into a fixed header followed by encrypted chunks, and reads such a file back in
 * pieces. Both directions run Argon2id over the password and the header's salt, which gives one
 * key for the chunk stream and one for the header check. Opening checks the header and then
 * decrypts every chunk once before the bank is handed out. Later reads take chunks in order from a
 * worker thread that decrypts a few ahead. While the worker runs, the file position, stream state
 * and next_ are its own, and the queue, spare buffers and end flags are shared under aheadMutex_.
 */
#include "seal/sealedbank.h"

#include "bank/bankfile.h"
#include "bank/stagedfile.h"
#include "kxutils/kxfile.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace kx::seal {

namespace {

// Header layout (little-endian integers):
//   0 signature(8) 8 version(2) 10 flags(2) 12 chunkSize(4) 16 plainSize(8)
//   24 opslimit(8) 32 memlimit(8) 40 salt(16) 56 results key(32)
//   88 check(32): crypto_auth of bytes 0..87 with the check key
//   120 secret-stream header(24)
constexpr size_t kFlagsAt = 10, kChunkAt = 12, kPlainAt = 16, kOpsAt = 24, kMemAt = 32, kSaltAt = 40,
                 kKeyAt = 56, kCheckAt = 88, kStreamAt = 120;
constexpr uint16_t kHasResultsKey = 1;
// What each chunk grows by when encrypted: an encrypted tag byte and a 16-byte authenticator, 17
// bytes in all.
constexpr int64_t kAbytes = crypto_secretstream_xchacha20poly1305_ABYTES;

// These checks tie the written offsets to libsodium's sizes, so a mismatch stops the build instead
// of shifting fields in the file.
static_assert(kStreamAt + crypto_secretstream_xchacha20poly1305_HEADERBYTES == kEnvelopeHeaderSize);
static_assert(kCheckAt - kKeyAt == crypto_box_PUBLICKEYBYTES && crypto_auth_BYTES == 32);
static_assert(kKeyAt - kSaltAt == crypto_pwhash_argon2id_SALTBYTES);
static_assert(kMinOpslimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN &&
              kMinMemlimit >= crypto_pwhash_argon2id_MEMLIMIT_MIN);

bool sodiumReady() {
    // sodium_init gives 0 the first time, 1 when already done and -1 on failure. The static runs
    // it once, even when threads arrive together.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Goes from the highest byte down: bytes 02 01 with width 2 give 0x01, then 0x0102 = 258. The
// caller makes sure that at + width lies within bytes.
uint64_t getLe(std::string_view bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void putLe(std::string& bytes, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i, value >>= 8)
        bytes[at + i] = static_cast<char>(value & 0xFF);
}

unsigned char* uc(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}

// Rounds up, so a short last chunk counts: 10 bytes in chunks of 4 give 13 / 4 = 3, and 8 bytes
// give 11 / 4 = 2.
int64_t chunkCount(int64_t plainSize, uint32_t chunkSize) {
    return (plainSize + chunkSize - 1) / chunkSize;
}

// Applied when sealing and again to a header that is read, before any key is derived, so a header
// cannot demand unlimited memory or time.
bool paramsInRange(const SealParams& p) {
    return p.opslimit >= kMinOpslimit && p.opslimit <= kMaxOpslimit && p.memlimit >= kMinMemlimit &&
           p.memlimit <= kMaxMemlimit && p.chunkSize >= kMinChunkSize && p.chunkSize <= kMaxChunkSize;
}

// Stream key and header-check key, both from one Argon2id run.
struct Keys {
    std::array<unsigned char, 64> bytes{};
    // Wipes the keys on every way out of the function that holds them, early returns included.
    ~Keys() { sodium_memzero(bytes.data(), bytes.size()); }
    const unsigned char* stream() const { return bytes.data(); }
    const unsigned char* check() const { return bytes.data() + 32; }
};

// The salt is taken from the header, so sealing must have written it there before this call. One
// run fills 64 bytes, 32 for each key; false means that libsodium could not do the run, typically
// for want of memory.
bool deriveKeys(Keys& keys, std::string_view password, std::string_view header, const SealParams& params) {
    return crypto_pwhash(keys.bytes.data(), keys.bytes.size(), password.data(), password.size(),
                         reinterpret_cast<const unsigned char*>(header.data() + kSaltAt), params.opslimit,
                         static_cast<size_t>(params.memlimit), crypto_pwhash_ALG_ARGON2ID13) == 0;
}

void setError(SealError* error, SealError value) {
    if (error) *error = value;
}

} // namespace

std::string describe(SealError error) {
    switch (error) {
    case SealError::none:
        return "no error";
    case SealError::notSealed:
        return "not a sealed bank";
    case SealError::unreadable:
        return "cannot be read";
    case SealError::unsupportedVersion:
        return "sealed by a later version of the program";
    case SealError::outOfRange:
        return "damaged: its sealing parameters are out of range";
    case SealError::truncated:
        return "damaged: the file is cut short";
    // A changed header and a wrong password fail the same check, so the two cannot be told apart.
    case SealError::wrongPassword:
        return "wrong password (or the sealed bank's header is damaged)";
    case SealError::damaged:
        return "damaged or altered: a part fails its check";
    case SealError::keyDerivation:
        return "not enough memory to derive the key";
    case SealError::emptyPassword:
        return "the password is empty";
    case SealError::writeFailed:
        return "cannot be written";
    case SealError::tooLarge:
        return "empty or too large to seal";
    }
    return "unknown error";
}

bool looksSealed(std::string_view prefix) {
    return prefix.substr(0, kBankSignature.size()) == kBankSignature;
}

// Needs no password, so what it returns is only plausible until open has verified the header
// check. The tests go from signature to version to ranges to file size, and the first to fail
// decides the error.
std::optional<EnvelopeInfo> readEnvelopeInfo(std::string_view header, int64_t fileSize, SealError* error) {
    if (!looksSealed(header)) {
        // A file that stops inside the signature is a sealed bank cut short.
        const bool cut =
            !header.empty() && header.size() < kBankSignature.size() && kBankSignature.starts_with(header);
        setError(error, cut ? SealError::truncated : SealError::notSealed);
        return std::nullopt;
    }
    if (header.size() < static_cast<size_t>(kEnvelopeHeaderSize)) {
        // Enough to tell the version, not enough to use it.
        setError(error, header.size() >= 10 && getLe(header, 8, 2) != kEnvelopeVersion
                            ? SealError::unsupportedVersion
                            : SealError::truncated);
        return std::nullopt;
    }
    EnvelopeInfo info;
    info.version = static_cast<int>(getLe(header, 8, 2));
    // Judged before the other fields are read, since their layout is known for this version only.
    if (info.version != kEnvelopeVersion) {
        setError(error, SealError::unsupportedVersion);
        return std::nullopt;
    }
    const auto flags = static_cast<uint16_t>(getLe(header, kFlagsAt, 2));
    info.params.chunkSize = static_cast<uint32_t>(getLe(header, kChunkAt, 4));
    const uint64_t plain = getLe(header, kPlainAt, 8);
    info.params.opslimit = getLe(header, kOpsAt, 8);
    info.params.memlimit = getLe(header, kMemAt, 8);
    // Unknown flag bits are refused rather than ignored. The size is compared while still
    // unsigned, so a huge value is turned away here and cannot become negative in the cast below.
    if ((flags & ~kHasResultsKey) != 0 || !paramsInRange(info.params) || plain < 1 ||
        plain > static_cast<uint64_t>(kMaxSealedBank)) {
        setError(error, SealError::outOfRange);
        return std::nullopt;
    }
    info.plainSize = static_cast<int64_t>(plain);
    if (flags & kHasResultsKey) {
        PublicKey key;
        std::memcpy(key.data(), header.data() + kKeyAt, key.size());
        info.resultsKey = key;
    }
    // The header fixes the exact file size: 10 bytes in chunks of 4 would need 144 + 10 + 3 * 17 =
    // 205. A shorter file counts as cut short, and one with extra bytes at the end as damaged.
    const int64_t expected =
        kEnvelopeHeaderSize + info.plainSize + chunkCount(info.plainSize, info.params.chunkSize) * kAbytes;
    if (fileSize != expected) {
        setError(error, fileSize < expected ? SealError::truncated : SealError::damaged);
        return std::nullopt;
    }
    setError(error, SealError::none);
    return info;
}

// A file that cannot be opened also gives false; openBank then tries it as an ordinary bank and
// reports it unreadable from there.
bool isSealedBankFile(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char head[8] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return looksSealed(std::string_view(head, got));
}

// Reads exactly plainSize bytes from where in stands and hands out the header, then each sealed
// chunk, in file order. The caller keeps ownership of in. After false, out may already have
// received part of the envelope, which is of no use and must be dropped.
bool sealBankStream(std::FILE* in, int64_t plainSize, const PieceSink& out, std::string_view password,
                    const SealParams& params, const std::optional<PublicKey>& resultsKey, SealError* error) {
    setError(error, SealError::none);
    if (!sodiumReady()) return setError(error, SealError::keyDerivation), false;
    if (password.empty()) return setError(error, SealError::emptyPassword), false;
    if (!paramsInRange(params)) return setError(error, SealError::outOfRange), false;
    if (plainSize < 1 || plainSize > kMaxSealedBank) return setError(error, SealError::tooLarge), false;

    // Filled with zeros, so without a results key its 32 bytes stay zero and are still covered by
    // the check.
    std::string header(static_cast<size_t>(kEnvelopeHeaderSize), '\0');
    std::memcpy(header.data(), kBankSignature.data(), kBankSignature.size());
    putLe(header, 8, kEnvelopeVersion, 2);
    putLe(header, kFlagsAt, resultsKey ? kHasResultsKey : 0, 2);
    putLe(header, kChunkAt, params.chunkSize, 4);
    putLe(header, kPlainAt, static_cast<uint64_t>(plainSize), 8);
    putLe(header, kOpsAt, params.opslimit, 8);
    putLe(header, kMemAt, params.memlimit, 8);
    // A fresh salt for each sealing gives different keys even for the same password and bank. It
    // must be in place before deriveKeys reads it.
    randombytes_buf(uc(header) + kSaltAt, crypto_pwhash_argon2id_SALTBYTES);
    if (resultsKey) std::memcpy(uc(header) + kKeyAt, resultsKey->data(), resultsKey->size());

    Keys keys;
    if (!deriveKeys(keys, password, header, params)) return setError(error, SealError::keyDerivation), false;
    // Covers bytes 0 to 87, so every field before the check must be final by now.
    crypto_auth(uc(header) + kCheckAt, uc(header), kCheckAt, keys.check());
    crypto_secretstream_xchacha20poly1305_state state;
    // Writes the 24-byte stream header at 120, which must happen before the header goes out.
    // Neither the check nor the associated data covers those bytes, but the stream state is
    // derived from them, so a change there makes the first chunk fail.
    crypto_secretstream_xchacha20poly1305_init_push(&state, uc(header) + kStreamAt, keys.stream());
    if (!out(header)) return setError(error, SealError::writeFailed), false;

    const int64_t chunks = chunkCount(plainSize, params.chunkSize);
    std::string plain(params.chunkSize, '\0');
    std::string cipher(params.chunkSize + kAbytes, '\0');
    bool ok = true;
    for (int64_t k = 0; k < chunks && ok; ++k) {
        // Full chunks except perhaps the last: 10 bytes in chunks of 4 are read as 4, 4 and 2.
        const auto length =
            static_cast<size_t>(std::min<int64_t>(params.chunkSize, plainSize - k * params.chunkSize));
        if (std::fread(plain.data(), 1, length, in) != length) {
            setError(error, SealError::unreadable);
            ok = false;
            break;
        }
        // The final tag marks the true end, so a reader can tell a complete stream from one that
        // stops at a chunk boundary.
        const bool last = k == chunks - 1;
        // The first chunk carries the header as associated data.
        crypto_secretstream_xchacha20poly1305_push(&state, uc(cipher), nullptr, uc(plain), length,
                                                   k == 0 ? uc(header) : nullptr,
                                                   k == 0 ? static_cast<unsigned long long>(kStreamAt) : 0,
                                                   last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                        : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        if (!out(std::string_view(cipher.data(), length + kAbytes))) {
            setError(error, SealError::writeFailed);
            ok = false;
        }
    }
    // The loop is left by break or by ok, not by return, so plain text and stream state are wiped
    // after a failure too.
    sodium_memzero(plain.data(), plain.size());
    sodium_memzero(&state, sizeof state);
    return ok;
}

std::optional<std::string> sealBankBytes(std::string_view bank, std::string_view password,
                                         const SealParams& params, const std::optional<PublicKey>& resultsKey,
                                         SealError* error) {
    // Refused up front, because fmemopen may reject a buffer of no length and the error would then
    // be a misleading one.
    if (bank.empty()) return setError(error, SealError::tooLarge), std::nullopt;
    // Opened for reading only, so the const_cast does not lead to a write into the caller's bytes.
    std::FILE* in = fmemopen(const_cast<char*>(bank.data()), bank.size(), "rb");
    if (!in) return setError(error, SealError::unreadable), std::nullopt;
    std::string out;
    const bool ok = sealBankStream(
        in, static_cast<int64_t>(bank.size()),
        [&](std::string_view piece) {
            out += piece;
            return true;
        },
        password, params, resultsKey, error);
    std::fclose(in);
    if (!ok) return std::nullopt;
    return out;
}

SealError sealBankFile(const std::filesystem::path& bank, const std::filesystem::path& out,
                       std::string_view password, const SealParams& params,
                       const std::optional<PublicKey>& resultsKey) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(bank, ec)) return SealError::unreadable;
    // Measured before the file is opened. If the bank shrinks in between, the short read ends the
    // sealing as unreadable.
    const auto size = std::filesystem::file_size(bank, ec);
    if (ec) return SealError::unreadable;
    std::FILE* in = std::fopen(bank.c_str(), "rb");
    if (!in) return SealError::unreadable;
    SealError error = SealError::none;
    const bool written = writeFileAtomically(out, [&](const PieceWriter& write) {
        return sealBankStream(in, static_cast<int64_t>(size), write, password, params, resultsKey, &error);
    });
    std::fclose(in);
    // Writing the file can fail outside sealBankStream, which then has left no error of its own.
    if (!written && error == SealError::none) error = SealError::writeFailed;
    return written ? SealError::none : error;
}

SealedBank::Opened SealedBank::open(const std::filesystem::path& path, std::string_view password) {
    std::error_code ec;
    // Turns away directories and pipes before fopen, which could wait on a pipe without a writer.
    if (!std::filesystem::is_regular_file(path, ec)) return {nullptr, SealError::unreadable};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {nullptr, SealError::unreadable};
    return open(file, password);
}

// Takes ownership of file: the bank holds it from the start, so every failing return closes it
// through the destructor.
SealedBank::Opened SealedBank::open(std::FILE* file, std::string_view password) {
    std::unique_ptr<SealedBank> bank(new SealedBank);
    bank->file_ = file;
    if (!file) return {nullptr, SealError::unreadable};
    if (!sodiumReady()) return {nullptr, SealError::keyDerivation};
    // The size as the open file sees it, so a file replaced under its name later is not mixed in.
    if (std::fseek(file, 0, SEEK_END) != 0) return {nullptr, SealError::unreadable};
    const long fileSize = std::ftell(file);
    if (fileSize < 0 || std::fseek(file, 0, SEEK_SET) != 0) return {nullptr, SealError::unreadable};
    bank->header_.assign(static_cast<size_t>(kEnvelopeHeaderSize), '\0');
    // Shrunk to what was really read, so that readEnvelopeInfo can tell a short header from a
    // whole one.
    bank->header_.resize(std::fread(bank->header_.data(), 1, bank->header_.size(), file));
    SealError error = SealError::none;
    const auto info = readEnvelopeInfo(bank->header_, fileSize, &error);
    if (!info) return {nullptr, error};
    bank->info_ = *info;
    // Asked only after the header has been accepted, so a file that is not sealed is reported as
    // that and not as a missing password.
    if (password.empty()) return {nullptr, SealError::emptyPassword};

    Keys keys;
    if (!deriveKeys(keys, password, bank->header_, info->params)) return {nullptr, SealError::keyDerivation};
    // Tells a wrong password from one check of 88 bytes, before any chunk is decrypted.
    if (crypto_auth_verify(uc(bank->header_) + kCheckAt, uc(bank->header_), kCheckAt, keys.check()) != 0)
        return {nullptr, SealError::wrongPassword};
    // Kept for the bank's lifetime because each rewind starts the stream from it again; the check
    // key goes when keys is destroyed.
    std::memcpy(bank->key_.data(), keys.stream(), bank->key_.size());
    bank->chunks_ = chunkCount(info->plainSize, info->params.chunkSize);
    error = bank->verifyAll();
    if (error != SealError::none) return {nullptr, error};
    return {std::move(bank), SealError::none};
}

SealedBank::~SealedBank() {
    // Must come first: the worker uses the file, the stream state and the buffers that are closed
    // and wiped below.
    stopAhead();
    if (file_) std::fclose(file_);
    sodium_memzero(key_.data(), key_.size());
    sodium_memzero(&state_, sizeof state_);
    sodium_memzero(chunk_.data(), chunk_.size());
    for (auto& spare : spare_)
        sodium_memzero(spare.data(), spare.size());
    sodium_memzero(retained_.data(), retained_.size());
}

// One pass over every chunk before anything is used: a bank altered anywhere is
// refused at opening, not half way through a test. The text block is kept.
SealError SealedBank::verifyAll() {
    if (!rewind()) return SealError::unreadable;
    const int64_t prefix = std::min<int64_t>(kBankPrefixLength, info_.plainSize);
    // Until the length field has been read, only the prefix is known to be wanted, so chunks are
    // kept up to there.
    int64_t keep = prefix;
    bool lengthKnown = false;
    std::string plain;
    while (next_ < chunks_) {
        if (!pullInto(plain)) {
            intact_ = false;
            return SealError::damaged;
        }
        // pullInto has already moved next_ on, so the chunk just decrypted is the one before it.
        const int64_t at = (next_ - 1) * info_.params.chunkSize;
        const auto size = static_cast<int64_t>(plain.size());
        // The prefix may stretch over several chunks. This holds at the first chunk that completes
        // it, with the earlier part already in retained_.
        if (!lengthKnown && at + size >= prefix) {
            // The bank's own length field tells how much of it is the text block.
            const std::string first = retained_ + plain.substr(0, static_cast<size_t>(prefix - at));
            if (const auto length = bankTextLengthFromPrefix(first))
                keep = std::max(prefix, std::min(*length, info_.plainSize));
            lengthKnown = true;
        }
        if (at < keep) retained_.append(plain, 0, static_cast<size_t>(std::min(keep - at, size)));
    }
    sodium_memzero(plain.data(), plain.size());
    // About 8 MB decrypted ahead, at least two chunks.
    aheadDepth_ = std::clamp<size_t>((size_t(8) << 20) / info_.params.chunkSize, 2, 8);
    return SealError::none;
}

// Goes back to chunk 0 and must not run beside the worker, which uses the same file and stream
// state. A failed seek clears intact_, after which read and fetch refuse.
bool SealedBank::rewind() {
    if (!file_ || std::fseek(file_, kEnvelopeHeaderSize, SEEK_SET) != 0) return intact_ = false;
    crypto_secretstream_xchacha20poly1305_init_pull(&state_, uc(header_) + kStreamAt, key_.data());
    next_ = 0;
    return true;
}

// Decrypts the chunk at next_. The stream state moves with each chunk, so calls must follow file
// order without gaps. On failure plain is wiped and next_ stays; marking the bank as not intact is
// left to the callers.
bool SealedBank::pullInto(std::string& plain) {
    if (next_ >= chunks_) return false;
    const int64_t chunkSize = info_.params.chunkSize;
    const auto length =
        static_cast<size_t>(std::min<int64_t>(chunkSize, info_.plainSize - next_ * chunkSize));
    cipher_.resize(length + kAbytes);
    plain.resize(length);
    unsigned char tag = 0;
    // The tag must fit the position: final on the last chunk and only there, or the chunk is
    // refused even though it decrypts.
    const bool last = next_ == chunks_ - 1;
    if (std::fread(cipher_.data(), 1, cipher_.size(), file_) != cipher_.size() ||
        crypto_secretstream_xchacha20poly1305_pull(&state_, uc(plain), nullptr, &tag, uc(cipher_),
                                                   cipher_.size(), next_ == 0 ? uc(header_) : nullptr,
                                                   next_ == 0 ? static_cast<unsigned long long>(kStreamAt)
                                                              : 0) != 0 ||
        tag != (last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                     : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE)) {
        sodium_memzero(plain.data(), plain.size());
        return false;
    }
    ++next_;
    return true;
}

// Expects a rewound stream and no running worker, which is why the flags can be set without the
// lock.
void SealedBank::startAhead() {
    taken_ = 0;
    aheadStop_ = aheadEnded_ = aheadFailed_ = false;
    ahead_ = std::thread([this] { pullAhead(); });
}

void SealedBank::stopAhead() {
    // A worker that has finished by itself is still joinable, so it is joined here as well.
    if (!ahead_.joinable()) return;
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        const std::lock_guard lock(aheadMutex_);
        aheadStop_ = true;
    }
    aheadChanged_.notify_all();
    // The worker may first finish the chunk in hand and queue it, so the queue is emptied only
    // after the join.
    ahead_.join();
    for (auto& pulled : pulled_) {
        sodium_memzero(pulled.bytes.data(), pulled.bytes.size());
        spare_.push_back(std::move(pulled.bytes));
    }
    pulled_.clear();
}

void SealedBank::pullAhead() {
    for (;;) {
        std::string plain;
        {
            std::unique_lock lock(aheadMutex_);
            // Sleeps while aheadDepth_ chunks lie unread, which bounds the plain text held in
            // memory.
            aheadChanged_.wait(lock, [this] { return aheadStop_ || pulled_.size() < aheadDepth_; });
            if (aheadStop_) return;
            if (!spare_.empty()) {
                plain = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        // Noted before pullInto moves next_ on. Decryption runs without the lock, so the reader
        // can take queued chunks meanwhile.
        const int64_t index = next_;
        const bool pulled = pullInto(plain);
        {
            const std::lock_guard lock(aheadMutex_);
            if (pulled) {
                pulled_.push_back({index, std::move(plain)});
                aheadEnded_ = next_ >= chunks_;
            } else {
                spare_.push_back(std::move(plain));
                // Chunks queued earlier stay valid; fetch hands them over first and meets the
                // failure only when the queue is empty.
                aheadEnded_ = aheadFailed_ = true;
            }
        }
        aheadChanged_.notify_all();
        if (!pulled || next_ >= chunks_) return;
    }
}

// Brings chunk index into chunk_, passing over those before it. With chunks 0 to 5 handed over,
// taken_ is 6: asking for 8 takes 6, 7 and 8, while asking for 3 starts again at 0 and takes four
// chunks.
bool SealedBank::fetch(int64_t index) {
    if (!intact_) return false;
    // A secret stream is read forwards only: an earlier chunk means starting again.
    if (!ahead_.joinable() || index < taken_) {
        // The worker must be gone before rewind touches the file, the stream state and next_.
        stopAhead();
        current_ = -1;
        if (!rewind()) return false;
        startAhead();
    }
    std::unique_lock lock(aheadMutex_);
    for (;;) {
        aheadChanged_.wait(lock, [this] { return !pulled_.empty() || aheadEnded_; });
        if (pulled_.empty()) {
            // Every chunk up to the last was handed over, or the next one failed its check.
            if (aheadFailed_) intact_ = false;
            return false;
        }
        Pulled next = std::move(pulled_.front());
        pulled_.pop_front();
        ++taken_;
        // The old buffer goes back for the worker to fill again, which saves an allocation for
        // each chunk.
        spare_.push_back(std::move(chunk_));
        chunk_ = std::move(next.bytes);
        current_ = next.index;
        // Released before the worker is woken, so it does not run straight into a held lock; the
        // chunk taken has made room in the queue.
        lock.unlock();
        aheadChanged_.notify_all();
        if (current_ == index) return true;
        lock.lock();
    }
}

// Hands the range to sink piece by piece, cut at chunk borders: with chunks of 4, offset 3 and
// length 6 arrive as 1, 4 and 1 bytes. Each piece points into chunk_ and holds only during the
// call. chunk_ and current_ have no lock, so one thread at a time may read.
bool SealedBank::read(int64_t offset, int64_t length, const PieceSink& sink) {
    // Written as a subtraction so that offset + length cannot overflow.
    if (!intact_ || offset < 0 || length < 0 || offset > info_.plainSize - length) return false;
    const int64_t chunkSize = info_.params.chunkSize;
    while (length > 0) {
        const int64_t index = offset / chunkSize;
        if (current_ != index && !fetch(index)) return false;
        const auto within = static_cast<size_t>(offset - index * chunkSize);
        const auto n =
            static_cast<size_t>(std::min<int64_t>(length, static_cast<int64_t>(chunk_.size() - within)));
        // A sink that refuses ends the read but leaves intact_ alone, which is how unsealBankFile
        // tells the two failures apart.
        if (!sink(std::string_view(chunk_).substr(within, n))) return false;
        offset += static_cast<int64_t>(n);
        length -= static_cast<int64_t>(n);
    }
    return true;
}

std::optional<std::string> SealedBank::head(int64_t length) {
    // A length beyond the bank is cut to its size instead of failing.
    length = std::clamp<int64_t>(length, 0, info_.plainSize);
    // Answered from the text block kept at opening, so the stream keeps its place; a longer
    // request reads from chunk 0 and may force a restart.
    if (length <= static_cast<int64_t>(retained_.size()))
        return retained_.substr(0, static_cast<size_t>(length));
    std::string bytes;
    bytes.reserve(static_cast<size_t>(length));
    if (!read(0, length, [&](std::string_view piece) {
            bytes += piece;
            return true;
        }))
        return std::nullopt;
    return bytes;
}

// After false, out may already hold the pieces written before the failure.
bool SealedBank::copyTo(StagedFile& out, int64_t offset, int64_t length) {
    return read(offset, length, [&](std::string_view piece) { return out.write(piece); });
}

SealError unsealBankFile(const std::filesystem::path& sealed, const std::filesystem::path& out,
                         std::string_view password) {
    // Opening has checked every chunk already, so the copy below decrypts the bank a second time.
    auto opened = SealedBank::open(sealed, password);
    if (!opened.bank) return opened.error;
    SealedBank& bank = *opened.bank;
    const bool written =
        writeFileAtomically(out, [&](const PieceWriter& write) { return bank.read(0, bank.size(), write); });
    if (written) return SealError::none;
    // A chunk that fails during the copy clears intact_; if it is still set, the writing failed.
    return bank.intact() ? SealError::writeFailed : SealError::damaged;
}

} // namespace kx::seal
