// seal, unseal, keygen: sealed banks and the examiner's key pair. Passwords
// come from the terminal (echo off) or the first line of a file, never from
// the command line, where other users could see them.
#include "cli.h"
#include "results_json.h"

#include "bank/bankfile.h"
#include "kxutils/filters.h"
#include "kxutils/markup.h"
#include "seal/sealedbank.h"
#include "seal/sealedresults.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace kxpack {

namespace {

// Zeroed when it goes, like every copy of a password here.
struct Secret {
    std::string text;
    // sodium_memzero is used because a compiler may drop a plain memset on memory that is about to
    // be freed.
    ~Secret() { sodium_memzero(text.data(), text.size()); }
};

// One line without its line end.
bool readLine(std::FILE* in, std::string& line) {
    line.clear();
    // c is an int so that EOF stays distinct from the byte 0xFF.
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c == '\n') return true;
        line += static_cast<char>(c);
    }
    // A last line without a line end still counts. "abc" at the end of the file gives true, an
    // empty file gives false, and a lone line end gives true with an empty line.
    return !line.empty();
}

// readLine has already taken the "\n", so for a file with Windows line ends this removes the "\r"
// left behind. Blanks stay, since they may belong to the password.
void trimLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
}

bool askOnTerminal(const char* prompt, Secret& out) {
    // The controlling terminal is opened directly, so the prompt works even when standard input or
    // output is redirected.
    std::FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty) return false;
    termios saved{};
    const bool isTerminal = ::tcgetattr(fileno(tty), &saved) == 0;
    if (isTerminal) {
        // Only ECHO differs from the saved settings, which are put back whole after the read,
        // whether or not a line came. TCSAFLUSH also discards input typed before the prompt, so it
        // does not end up in the password.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    std::fputs(prompt, tty);
    // A stream open for both directions must be flushed between writing and reading, and the
    // prompt has to be visible before the wait.
    std::fflush(tty);
    const bool got = readLine(tty, out.text);
    if (isTerminal) ::tcsetattr(fileno(tty), TCSAFLUSH, &saved);
    std::fputs("\n", tty);
    std::fclose(tty);
    trimLineEnd(out.text);
    return got;
}

// The password from the file's first line, or asked (twice when confirm).
bool obtainPassword(const std::optional<std::filesystem::path>& file, bool confirm, Secret& password,
                    std::string& error) {
    // With a file, confirm has no effect: there is no typing to check.
    if (file) {
        std::FILE* in = std::fopen(file->c_str(), "rb");
        if (!in) {
            error = "cannot read the password file \"" + file->string() + "\"";
            return false;
        }
        // The return value is not needed, because an empty file leaves the text empty and the
        // check further down reports it.
        readLine(in, password.text);
        std::fclose(in);
        trimLineEnd(password.text);
    } else {
        if (!askOnTerminal("Password: ", password)) {
            error = "no terminal to ask the password on: give --password-file FILE";
            return false;
        }
        if (confirm) {
            Secret again;
            // The two entries must match byte for byte, with none of the leniency of comparable. A
            // second prompt that fails counts as a difference too.
            if (!askOnTerminal("Password again: ", again) || again.text != password.text) {
                error = "the two passwords differ";
                return false;
            }
        }
    }
    if (password.text.empty()) {
        error = "the password is empty";
        return false;
    }
    return true;
}

// The bank's own password rule, as far as it applies to typed UTF-8: blanks
// collapsed and trimmed, control characters dropped, ASCII letters small.
std::string comparable(std::string_view text) {
    // For example "  My   Pass " becomes "my pass". The result is only for comparing; the password
    // used for sealing keeps its typed form.
    std::string out;
    for (const char c : text) {
        // The cast matters where char is signed: the bytes of non-ASCII UTF-8 characters would be
        // negative, hence below 32, and would be dropped. A tab is removed rather than turned into
        // a blank, so "a" and "b" around a tab become "ab".
        if (static_cast<unsigned char>(c) < 32 || c == 127) continue;
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // Runs of blanks were already collapsed, so at most one can be left at the end.
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Filled by parseOptions for all three commands. runSealCommand checks that out is set and that
// the number of inputs fits, which lets the run functions use *options.out and inputs.front()
// without checking again.
struct Options {
    std::optional<std::filesystem::path> passwordFile;
    std::optional<std::filesystem::path> resultsKey;
    std::optional<std::filesystem::path> out;
    std::vector<std::filesystem::path> inputs;
};

// --password-file, --results-key (when allowed) and --out, each taking a value; the rest are inputs.
bool parseOptions(const std::vector<std::string>& args, bool resultsKeyAllowed, Options& options) {
    // args[1] is the command itself, so the options start at 2.
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool valued =
            arg == "--password-file" || arg == "--out" || (resultsKeyAllowed && arg == "--results-key");
        if (valued) {
            if (i + 1 >= args.size()) return false;
            // The next argument is taken whatever it looks like, even with leading dashes. If an
            // option is repeated, the last value wins.
            const std::filesystem::path value = args[++i];
            if (arg == "--password-file")
                options.passwordFile = value;
            else if (arg == "--out")
                options.out = value;
            else
                options.resultsKey = value;
        } else if (arg.starts_with("--")) {
            // --results-key lands here for unseal and keygen, which do not allow it.
            return false;
        } else {
            options.inputs.emplace_back(arg);
        }
    }
    return true;
}

std::string quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// The bank and the key file are checked before the password is asked, so nobody types it twice
// only to learn that the input is unusable.
int runSeal(const Options& options) {
    const std::filesystem::path& bank = options.inputs.front();
    if (kx::seal::isSealedBankFile(bank)) return fail(quoted(bank) + " is sealed already");
    const auto length = kx::readBankTextLength(bank);
    const auto lists = length ? kx::readBankLists(bank, *length) : std::nullopt;
    if (!lists) return fail(quoted(bank) + " is not a bank: its length field does not read as a number");
    std::optional<kx::seal::PublicKey> resultsKey;
    // A key that was asked for but cannot be read ends the command; going on would seal the bank
    // without it.
    if (options.resultsKey) {
        resultsKey = kx::seal::readPublicKeyFile(*options.resultsKey);
        if (!resultsKey)
            return fail(quoted(*options.resultsKey) +
                        " is not an examiner's public key file (kxpack keygen)");
    }
    Secret password;
    std::string error;
    if (!obtainPassword(options.passwordFile, true, password, error)) return fail(error);
    // Candidates type one password: a bank that asks for its own must be sealed with it.
    const std::string own = kx::keepPrintable(kx::getTagValue(lists->testList, "BankPassword"));
    // An empty value or "0" counts as no password. The stored one is Windows-1252 and the typed
    // one UTF-8, hence utf8Of before comparing. A bank with "Exam  One" accepts "exam one", yet
    // sealBankFile receives the password exactly as typed.
    if (!own.empty() && own != "0" && comparable(utf8Of(own)) != comparable(password.text))
        return fail(quoted(bank) + " has a bank password of its own (BankPassword): seal it with that same "
                                   "password, so that candidates type one password");
    const auto sealed =
        kx::seal::sealBankFile(bank, *options.out, password.text, kx::seal::SealParams{}, resultsKey);
    if (sealed != kx::seal::SealError::none)
        return fail("cannot seal " + quoted(bank) + " into " + quoted(*options.out) + ": " +
                    kx::seal::describe(sealed));
    return 0;
}

int runUnseal(const Options& options) {
    const std::filesystem::path& sealed = options.inputs.front();
    if (!kx::seal::isSealedBankFile(sealed)) return fail(quoted(sealed) + " is not a sealed bank");
    Secret password;
    std::string error;
    // One prompt is enough here. Sealing asks twice because a typing slip would leave a bank that
    // the intended password does not open.
    if (!obtainPassword(options.passwordFile, false, password, error)) return fail(error);
    const auto result = kx::seal::unsealBankFile(sealed, *options.out, password.text);
    if (result != kx::seal::SealError::none)
        return fail("cannot unseal " + quoted(sealed) + ": " + kx::seal::describe(result));
    return 0;
}

int runKeygen(const Options& options) {
    const auto keys = kx::seal::makeKeyPair();
    if (!keys) return fail("cannot make a key pair");
    std::string error;
    if (!kx::seal::writeKeyPairFiles(*keys, *options.out, &error)) return fail(error);
    // The suffixes are added to the whole name given, so --out exam is reported as exam.pub and
    // exam.key.
    std::printf("public key: %s.pub (goes into sealed banks: kxpack seal --results-key)\n"
                "secret key: %s.key (keep it private: kxpack mark/export/dump --key)\n",
                options.out->c_str(), options.out->c_str());
    return 0;
}

} // namespace

bool isSealCommand(std::string_view command) {
    return command == "seal" || command == "unseal" || command == "keygen";
}

// Call this only when isSealCommand accepts args[1]: the last line treats whatever is neither seal
// nor unseal as keygen.
int runSealCommand(const std::vector<std::string>& args) {
    const std::string& command = args[1];
    Options options;
    const bool parsed = parseOptions(args, command == "seal", options);
    const size_t inputs = command == "keygen" ? 0 : 1;
    // keygen takes no inputs and no password file, the other two exactly one input. Wrong usage
    // returns 2, apart from the failures reported through fail.
    if (!parsed || !options.out || options.inputs.size() != inputs ||
        (command == "keygen" && options.passwordFile)) {
        std::fputs(
            command == "seal"
                ? "usage: kxpack seal [--password-file F] [--results-key KEY.pub] --out SEALED.kxb BANK.kxb\n"
            : command == "unseal" ? "usage: kxpack unseal [--password-file F] --out BANK.kxb SEALED.kxb\n"
                                  : "usage: kxpack keygen --out NAME   (writes NAME.pub and NAME.key)\n",
            stderr);
        return 2;
    }
    if (command == "seal") return runSeal(options);
    if (command == "unseal") return runUnseal(options);
    return runKeygen(options);
}

} // namespace kxpack
