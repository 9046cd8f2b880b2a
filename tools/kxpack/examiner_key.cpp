/*
 * Keeps the path given with "--key" and opens results files with the key pair found there.
 * withoutKeyOption stores the path, examinerKey loads it on the first call that finds one and
 * keeps the outcome, good or bad, and readResultsForExaminer turns a failure into a message. The
 * path must be stored before the first read, as a later one would not be loaded.
 */
#include "examiner_key.h"

#include <optional>
#include <string_view>

namespace kxpack {

namespace {

std::optional<std::filesystem::path>& keyFile() {
    static std::optional<std::filesystem::path> file;
    return file;
}

} // namespace

std::vector<char*> withoutKeyOption(int argc, char** argv) {
    std::vector<char*> kept(argv, argv + argc);
    if (argc < 2) return kept;
    const std::string_view command = argv[1];
    if (command != "mark" && command != "export" && command != "dump") return kept;
    // Stops one short of the end, so a trailing "--key" without a file stays for the command's own
    // argument check. In "kxpack dump a.kxr --key k.key" the option is at i = 3, and three
    // arguments remain, the count dump expects.
    for (size_t i = 2; i + 1 < kept.size(); ++i) {
        if (std::string_view(kept[i]) == "--key") {
            keyFile() = kept[i + 1];
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i),
                       kept.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    return kept;
}

const kx::seal::KeyPair* examinerKey(std::string& error) {
    if (!keyFile()) return nullptr;
    // Read once, however many of the export's threads ask first.
    static const std::optional<kx::seal::KeyPair> keys = kx::seal::readSecretKeyFile(*keyFile());
    if (!keys) error = "\"" + keyFile()->string() + "\" is not an examiner's secret key file (kxpack keygen)";
    return keys ? &*keys : nullptr;
}

std::optional<kx::ResultsFile> readResultsForExaminer(const std::filesystem::path& path, std::string& error) {
    std::string keyError;
    const kx::seal::KeyPair* keys = examinerKey(keyError);
    // A null pointer alone could also mean that no key was given, which must not stop an unsealed
    // file from being read; only the error text marks a bad key file.
    if (!keyError.empty()) {
        error = keyError;
        return std::nullopt;
    }
    auto read = kx::seal::readAnyResultsFile(path, keys);
    if (read.file) return std::move(read.file);
    const std::string name = "\"" + path.string() + "\"";
    if (!read.sealed)
        error = read.error == kx::seal::OpenError::unreadable
                    ? "cannot read " + name
                    : name + " is not a results file: it holds no test settings";
    else if (!keys)
        error = name + " is sealed for the examiner: give the examiner's secret key with --key FILE";
    else
        error = name + " cannot be opened: " + kx::seal::describe(read.error);
    return std::nullopt;
}

} // namespace kxpack
