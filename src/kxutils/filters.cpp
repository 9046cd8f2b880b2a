#include "kxutils/filters.h"

#include "kxutils/fileext.h"
#include "kxutils/markup.h"

#include <array>
#include <fstream>
#include <optional>
#include <vector>

namespace kx {

namespace {

// The pound sign is the single Windows-1252 byte 0xA3.
constexpr std::string_view kPrintable = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        " !\xA3$%&*()-+=][}{;:'@#~\\|/?.,><)_";

constexpr std::array<bool, 256> printableSet() {
    std::array<bool, 256> set{};
    for (const char c : kPrintable)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

// Sum of at most count leading bytes, ended early by a zero byte.
int leadingSum(std::string_view bytes, size_t count) {
    const size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    return byteSum(bytes.substr(0, count));
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string withSlashes(std::string_view path) {
    std::string s(path);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// folder and name joined by exactly one separator.
std::filesystem::path joined(std::string_view folder, const std::string& name) {
    std::string s = withSlashes(folder);
    if (!s.empty() && s.back() != '/') s += '/';
    return std::filesystem::path(s + name);
}

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// "C:" style drive of a Windows path, upper-cased, if it has one.
std::optional<char> driveOf(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')))
        return static_cast<char>(path[0] & ~0x20);
    return std::nullopt;
}

std::string standardRelativePath(std::string_view folder, std::string_view bankPath) {
    const std::optional<char> folderDrive = driveOf(folder);
    const std::optional<char> bankDrive = driveOf(bankPath);
    if (folderDrive != bankDrive) return withSlashes(bankPath);
    if (bankDrive) {
        folder.remove_prefix(2);
        bankPath.remove_prefix(2);
    }
    std::string from = withSlashes(folder);
    while (from.size() > 1 && from.back() == '/')
        from.pop_back();
    const std::filesystem::path relative =
        std::filesystem::path(withSlashes(bankPath))
            .lexically_normal()
            .lexically_relative(std::filesystem::path(from).lexically_normal());
    if (relative.empty()) return withSlashes(bankPath);
    return relative.generic_string();
}

} // namespace

std::string keepPrintable(std::string_view text) {
    static constexpr std::array<bool, 256> printable = printableSet();
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if (!printable[static_cast<unsigned char>(c)]) continue;
        if (c == ' ' && !kept.empty() && kept.back() == ' ')
            continue; // of two blanks in a row only one stays
        kept += c;
    }
    return trimControl(kept);
}

int byteSum(std::string_view text) {
    int sum = 0;
    for (const char c : text)
        sum += static_cast<signed char>(c);
    return sum;
}

bool mediaBytesLookValid(std::string_view firstBytes, std::string_view extension) {
    std::string ext(extension);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const int s4 = leadingSum(firstBytes, 4);
    const int s2 = leadingSum(firstBytes, 2);
    if (ext == ".jpg" || ext == ".jpeg") return s4 == -74;
    if (ext == ".bmp") return s2 == 143;
    if (ext == ".avi") return s4 == 294 || s4 == 295;
    if (ext == ".mp3") return s2 == -14;
    if (ext == ".wav") return s4 == 295;
    if (ext == ".aif") return s4 == 308;
    return true;
}

bool mediaFileLooksValid(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    char head[5];
    in.read(head, sizeof head);
    const auto got = static_cast<size_t>(in.gcount());
    return mediaBytesLookValid(std::string_view(head, got), lowerExtension(path));
}

std::string relativeBankPath(std::string_view folder, std::string_view bankPath) {
    constexpr size_t kMaxComponents = 20;
    std::vector<std::string_view> components;
    std::string_view rest = bankPath;
    while (components.size() < kMaxComponents) {
        size_t sep = 0;
        while (sep < rest.size() && !isSeparator(rest[sep]))
            ++sep;
        if (sep == rest.size()) break;
        components.push_back(rest.substr(0, sep));
        rest.remove_prefix(sep + 1);
    }

    std::string tail = withSlashes(rest);
    if (isFile(joined(folder, tail))) return tail;
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (it->empty()) continue;
        tail = std::string(*it) + '/' + tail;
        if (isFile(joined(folder, tail))) return tail;
    }
    return standardRelativePath(folder, bankPath);
}

} // namespace kx
