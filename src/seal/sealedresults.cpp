/*
 * Seals results and journals to an examiner's public key and opens them again with the matching
 * secret key. Both kinds pass through sealForExaminer and openForExaminer, told apart by the
 * eight-byte signature the caller gives; results are scrambled before sealing, journals are not.
 * Key pairs are made here, stored as two text files and checked for consistency when the secret
 * one is read back. Writers that take an optional key choose sealed or ordinary output by its
 * presence, and readAnyResultsFile accepts either form.
 */
#include "seal/sealedresults.h"

#include "kxutils/kxfile.h"
#include "kxutils/scramble.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kx::seal {

namespace {

constexpr std::string_view kPublicKeyLine = "KXX examiner public key";
constexpr std::string_view kSecretKeyLine = "KXX examiner secret key";
constexpr int kSealVersion = 1;
// 8 + 2 + 2 + 32 = 44, so the recipient's key fills bytes 12 to 43 and the box starts at byte 44.
constexpr size_t kSealedHead = 8 + 2 + 2 + crypto_box_PUBLICKEYBYTES;
// Results and journals are read whole; none comes near this.
constexpr size_t kLongestSealed = size_t(1) << 30;
constexpr int kResultsKind = 4;

bool sodiumReady() {
    // The static runs sodium_init once, on first use, even with several threads. It returns 1 when
    // the library was already initialised, hence >= 0 rather than == 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string base64(const unsigned char* bytes, size_t size) {
    // The macro counts the terminating NUL: 32 key bytes need 45 characters here, and the resize
    // below cuts the text back to the 44 of base64.
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The base64 line after the naming first line, decoded to exactly size bytes.
bool decodeKeyText(std::string_view text, std::string_view firstLine, unsigned char* out, size_t size) {
    if (!sodiumReady() || !text.starts_with(firstLine)) return false;
    text.remove_prefix(firstLine.size());
    // Accepts CR LF and blank lines before the key, so a file saved with other line endings still
    // decodes.
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    size_t decoded = 0;
    // With a null end pointer libsodium refuses trailing characters, and with a null ignore list
    // it refuses blanks; comparing decoded with size then rejects a key that is too short.
    return sodium_base642bin(out, size, line.data(), line.size(), nullptr, &decoded, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           decoded == size;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path, size_t limit) {
    std::error_code ec;
    // A FIFO or device could block or never end, so only regular files are read, and the size is
    // held against limit before any byte is loaded.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Writes bytes to a new file of the given mode; never through an existing name.
bool writeNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return false;
    // The umask cuts the mode given to open; fchmod sets it exactly, so 0644 stays 0644 even under
    // a umask of 077.
    bool ok = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // write may take only part of the bytes, so the loop resumes at done. A return of 0 counts
        // as failure, since retrying it could spin forever.
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // fsync and close stand left of && so that both run even after an earlier failure: the
    // descriptor is released, and a write error reported this late still counts.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

std::filesystem::path withSuffix(const std::filesystem::path& base, const char* suffix) {
    std::filesystem::path path = base;
    // += appends plain text, so base "exam.2" becomes "exam.2.pub"; replace_extension would lose
    // the ".2".
    path += suffix;
    return path;
}

} // namespace

KeyPair::~KeyPair() {
    // Unlike a plain memset on a dying object, sodium_memzero is not optimised away. Declaring the
    // destructor also removes the implicit move, so moving a KeyPair copies it and both objects
    // wipe their own bytes.
    sodium_memzero(secretKey.data(), secretKey.size());
}

std::optional<KeyPair> makeKeyPair() {
    if (!sodiumReady()) return std::nullopt;
    std::optional<KeyPair> keys(std::in_place);
    crypto_box_keypair(keys->publicKey.data(), keys->secretKey.data());
    return keys;
}

std::string encodePublicKeyFile(const PublicKey& key) {
    return std::string(kPublicKeyLine) + "\n" + base64(key.data(), key.size()) + "\n";
}

std::optional<PublicKey> decodePublicKeyFile(std::string_view text) {
    PublicKey key;
    if (!decodeKeyText(text, kPublicKeyLine, key.data(), key.size())) return std::nullopt;
    return key;
}

std::string encodeSecretKeyFile(const KeyPair& keys) {
    // The secret key takes bytes 0 to 31 and the public key 32 to 63, which makes 88 base64
    // characters. The returned text still holds the secret; writeKeyPairFiles wipes it after
    // writing.
    std::array<unsigned char, 64> both;
    std::memcpy(both.data(), keys.secretKey.data(), 32);
    std::memcpy(both.data() + 32, keys.publicKey.data(), 32);
    std::string text = std::string(kSecretKeyLine) + "\n" + base64(both.data(), both.size()) + "\n";
    sodium_memzero(both.data(), both.size());
    return text;
}

std::optional<KeyPair> decodeSecretKeyFile(std::string_view text) {
    std::array<unsigned char, 64> both;
    if (!decodeKeyText(text, kSecretKeyLine, both.data(), both.size())) return std::nullopt;
    std::optional<KeyPair> keys(std::in_place);
    std::memcpy(keys->secretKey.data(), both.data(), 32);
    std::memcpy(keys->publicKey.data(), both.data() + 32, 32);
    sodium_memzero(both.data(), both.size());
    // The stored public key must belong to the secret key.
    PublicKey derived;
    crypto_scalarmult_base(derived.data(), keys->secretKey.data());
    // A mismatched pair let through here would show up only when opening a sealed file, as
    // wrongKey or damaged.
    if (derived != keys->publicKey) return std::nullopt;
    return keys;
}

std::optional<PublicKey> readPublicKeyFile(const std::filesystem::path& path) {
    // Ample room: an encoded public key file is 23 + 1 + 44 + 1 = 69 bytes, a secret one 113.
    const auto text = readSmallFile(path, 4096);
    return text ? decodePublicKeyFile(*text) : std::nullopt;
}

std::optional<KeyPair> readSecretKeyFile(const std::filesystem::path& path) {
    auto text = readSmallFile(path, 4096);
    if (!text) return std::nullopt;
    auto keys = decodeSecretKeyFile(*text);
    // Wiped whether or not decoding succeeded, because the text may hold the secret either way.
    sodium_memzero(text->data(), text->size());
    return keys;
}

bool writeKeyPairFiles(const KeyPair& keys, const std::filesystem::path& base, std::string* error) {
    const auto pub = withSuffix(base, ".pub");
    const auto key = withSuffix(base, ".key");
    std::error_code ec;
    for (const auto& path : {pub, key}) {
        // symlink_status does not follow links, so even a dangling link counts as existing. Both
        // names are checked before either is written; a name that appears in between is still
        // refused by O_EXCL in writeNewFile.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            if (error) *error = "\"" + path.string() + "\" exists already; it is not replaced";
            return false;
        }
    }
    std::string secret = encodeSecretKeyFile(keys);
    const bool keyWritten = writeNewFile(key, secret, 0600);
    sodium_memzero(secret.data(), secret.size());
    if (!keyWritten) {
        if (error) *error = "cannot write \"" + key.string() + "\": " + std::strerror(errno);
        return false;
    }
    // If the public half fails, the secret half just written is removed, so a retry with the same
    // base is not refused because of it.
    if (!writeNewFile(pub, encodePublicKeyFile(keys.publicKey), 0644)) {
        if (error) *error = "cannot write \"" + pub.string() + "\": " + std::strerror(errno);
        ::unlink(key.c_str());
        return false;
    }
    return true;
}

std::string describe(OpenError error) {
    switch (error) {
    case OpenError::none:
        return "no error";
    case OpenError::notSealed:
        return "not sealed";
    case OpenError::wrongKey:
        return "sealed for another examiner's key";
    case OpenError::damaged:
        return "damaged or altered";
    case OpenError::unreadable:
        return "cannot be read";
    }
    return "unknown error";
}

// signature must hold at least 8 bytes, as exactly 8 are copied. The buffer starts zeroed, so
// bytes 9 to 11 stay 0, as openForExaminer demands. Even empty input yields 44 + 48 = 92 bytes, so
// an empty return means that libsodium could not start.
std::string sealForExaminer(std::string_view bytes, const PublicKey& key, std::string_view signature) {
    if (!sodiumReady()) return {};
    std::string out(kSealedHead + crypto_box_SEALBYTES + bytes.size(), '\0');
    std::memcpy(out.data(), signature.data(), 8);
    out[8] = static_cast<char>(kSealVersion);
    std::memcpy(out.data() + 12, key.data(), key.size());
    crypto_box_seal(reinterpret_cast<unsigned char*>(out.data()) + kSealedHead,
                    reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), key.data());
    return out;
}

std::optional<std::string> openForExaminer(std::string_view sealed, const KeyPair& keys,
                                           std::string_view signature, OpenError* error) {
    const auto fail = [&](OpenError why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!sealed.starts_with(signature)) return fail(OpenError::notSealed);
    // The size test must come before bytes 8 to 11 are read, and it keeps the subtraction for
    // plain from wrapping: the shortest accepted input, 92 bytes, gives an empty plain text.
    if (!sodiumReady() || sealed.size() < kSealedHead + crypto_box_SEALBYTES ||
        sealed.size() > kLongestSealed || sealed[8] != kSealVersion || sealed[9] != 0 || sealed[10] != 0 ||
        sealed[11] != 0)
        return fail(OpenError::damaged);
    // The box fails alike for a foreign key and for altered bytes; comparing the key in the header
    // first lets the two be reported apart.
    if (std::memcmp(sealed.data() + 12, keys.publicKey.data(), keys.publicKey.size()) != 0)
        return fail(OpenError::wrongKey);
    const std::string_view box = sealed.substr(kSealedHead);
    std::string plain(box.size() - crypto_box_SEALBYTES, '\0');
    if (crypto_box_seal_open(reinterpret_cast<unsigned char*>(plain.data()),
                             reinterpret_cast<const unsigned char*>(box.data()), box.size(),
                             keys.publicKey.data(), keys.secretKey.data()) != 0)
        return fail(OpenError::damaged);
    if (error) *error = OpenError::none;
    return plain;
}

bool looksSealedResults(std::string_view bytes) {
    return bytes.starts_with(kResultsSignature);
}

bool looksSealedJournal(std::string_view bytes) {
    return bytes.starts_with(kJournalSignature);
}

bool isSealedResultsFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    // For a missing or shorter file gcount stays below 8, so the signature test fails without a
    // separate check.
    return looksSealedResults(std::string_view(head, static_cast<size_t>(in.gcount())));
}

bool writeSealedResultsFile(const ResultsFile& file, const PublicKey& key, const std::filesystem::path& path,
                            std::string* error) {
    // Scrambling first means an opened box holds an ordinary results file's bytes, so
    // readAnyResultsFile decodes both forms with the same calls.
    const std::string sealed =
        sealForExaminer(scrambleText(encodeResultsFile(file), kResultsKind), key, kResultsSignature);
    // Cleared so that an older error code is not reported as the reason for this failure.
    errno = 0;
    if (!sealed.empty() && writeFileAtomically(sealed, path)) return true;
    if (error) *error = errno != 0 ? std::strerror(errno) : "write failed";
    return false;
}

bool writeResultsFileFor(const ResultsFile& file, const std::optional<PublicKey>& key,
                         const std::filesystem::path& path, std::string* error) {
    return key ? writeSealedResultsFile(file, *key, path, error) : writeResultsFile(file, path, error);
}

// error stays none when the bytes were read, and opened if sealed, but did not decode; callers
// must test file to know whether there are results.
ResultsRead readAnyResultsFile(const std::filesystem::path& path, const KeyPair* keys) {
    ResultsRead read;
    const auto bytes = readSmallFile(path, kLongestSealed);
    if (!bytes) {
        read.error = OpenError::unreadable;
        return read;
    }
    if (!looksSealedResults(*bytes)) {
        const std::string text = decodeKxBytes(*bytes, kResultsKind);
        if (!text.empty()) read.file = decodeResultsFile(text);
        return read;
    }
    read.sealed = true;
    if (!keys) {
        read.error = OpenError::wrongKey;
        return read;
    }
    const auto plain = openForExaminer(*bytes, *keys, kResultsSignature, &read.error);
    if (!plain) return read;
    const std::string text = decodeKxBytes(*plain, kResultsKind);
    if (!text.empty()) read.file = decodeResultsFile(text);
    return read;
}

std::string encodeSealedJournal(const JournalRecord& record, const PublicKey& key) {
    return sealForExaminer(encodeJournal(record), key, kJournalSignature);
}

WriteResult writeSealedJournalFile(const JournalRecord& record, const PublicKey& key,
                                   const std::filesystem::path& file) {
    const std::string sealed = encodeSealedJournal(record, key);
    // Writing the empty string would replace an existing journal with an empty file, so this stops
    // before the file is touched.
    if (sealed.empty()) return {std::make_error_code(std::errc::invalid_argument)};
    return writeFileAtomically(sealed, file);
}

WriteResult writeJournalFileFor(const JournalRecord& record, const std::optional<PublicKey>& key,
                                const std::filesystem::path& file) {
    return key ? writeSealedJournalFile(record, *key, file) : writeJournalFile(record, file);
}

std::optional<JournalRecord> decodeSealedJournal(std::string_view bytes, const KeyPair& keys,
                                                 OpenError* error) {
    const auto plain = openForExaminer(bytes, keys, kJournalSignature, error);
    if (!plain) return std::nullopt;
    auto record = decodeJournal(*plain);
    // openForExaminer has already set error to none, so a box that opens but holds no valid
    // journal needs its own error here.
    if (!record && error) *error = OpenError::damaged;
    return record;
}

} // namespace kx::seal
