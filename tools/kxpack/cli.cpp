#include "cli.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kxpack {

int fail(std::string_view message) {
    std::fprintf(stderr, "kxpack: %.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

} // namespace kxpack
