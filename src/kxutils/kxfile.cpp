#include "kxutils/kxfile.h"

#include "kxutils/fileext.h"
#include "kxutils/scramble.h"

#include <fstream>
#include <iterator>

namespace kx {

int fileKindOf(const std::filesystem::path& name) {
    const std::string ext = lowerExtension(name);
    if (ext == ".txt") return kPlainKind;
    if (ext == ".kxl") return 1;
    if (ext == ".kxs") return 2;
    if (ext == ".kxb") return 3;
    if (ext == ".kxr") return 4;
    if (ext == ".kxc") return 5;
    return 0;
}

std::string decodeKxBytes(std::string_view bytes, int kind) {
    const size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    if (kind == kPlainKind) return std::string(bytes);
    return unscrambleText(bytes, kind);
}

std::string readKxFile(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes;
    const std::streamoff size = in.tellg();
    if (size > 0 && in.seekg(0)) {
        // One read of the whole file: a character at a time costs more than the unscrambling.
        bytes.resize(static_cast<size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<size_t>(in.gcount()));
    } else {
        in.clear();
        in.seekg(0);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return decodeKxBytes(bytes, fileKindOf(name));
}

WriteResult writeKxFile(std::string_view text, const std::filesystem::path& name) {
    const int kind = fileKindOf(name);
    if (kind == kPlainKind) return writeFileAtomically(text, name);
    return writeFileAtomically(scrambleText(text, kind), name);
}

} // namespace kx
