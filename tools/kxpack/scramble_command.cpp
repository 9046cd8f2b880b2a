// scramble / unscramble: the kind follows the scrambled file's extension.
#include "cli.h"

#include "kxutils/kxfile.h"
#include "kxutils/scramble.h"

#include <string>

namespace kxpack {

namespace {

std::string quoted(const std::filesystem::path& p) {
    return "\"" + p.string() + "\"";
}

} // namespace

// The target's extension is checked before the source is read, so a .txt target is refused without
// touching either file.
int runScramble(const std::filesystem::path& in, const std::filesystem::path& out) {
    const int kind = kx::fileKindOf(out);
    if (kind == kx::kPlainKind) return fail("cannot scramble into " + quoted(out) + ": .txt files are plain");
    const auto plain = readWholeFile(in);
    if (!plain) return fail("cannot read " + quoted(in));
    // Readers stop at the first zero byte, so such a text would not come back whole.
    if (plain->find('\0') != std::string::npos)
        return fail(quoted(in) + " holds a zero byte, which a scrambled file cannot carry");
    if (!kx::writeKxFile(*plain, out)) return fail("cannot write " + quoted(out));
    return 0;
}

int runUnscramble(const std::filesystem::path& in, const std::filesystem::path& out) {
    // The source decides the kind here, the reverse of runScramble. Renaming a scrambled file to
    // another extension changes the kind handed to decodeKxBytes.
    const int kind = kx::fileKindOf(in);
    if (kind == kx::kPlainKind) return fail(quoted(in) + " is a .txt file, which is never scrambled");
    const auto data = readWholeFile(in);
    if (!data) return fail("cannot read " + quoted(in));
    // Decoding needs at least the overhead bytes to be there. A file of exactly that size passes.
    if (data->size() < static_cast<size_t>(kx::kScrambleOverhead))
        return fail(quoted(in) + " is too short to be a scrambled file");
    // The decoded bytes are written as they are, and the extension of the target is not looked at.
    if (!kx::writeFileAtomically(kx::decodeKxBytes(*data, kind), out))
        return fail("cannot write " + quoted(out));
    return 0;
}

} // namespace kxpack
