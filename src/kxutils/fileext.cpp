#include "kxutils/fileext.h"

namespace kx {

std::string lowerExtension(const std::filesystem::path& name) {
    const std::string file = name.filename().string();
    const size_t point = file.rfind('.');
    if (point == std::string::npos) return {};
    std::string ext = file.substr(point);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

} // namespace kx
