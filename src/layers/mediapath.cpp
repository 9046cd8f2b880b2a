#include "layers/mediapath.h"

#include "kxutils/markup.h"

#include <algorithm>

namespace kx {
namespace {

// A single plain name that cannot leave the folder it is appended to.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string inFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string withoutBackslashes(std::string_view reference) {
    std::string name;
    name.reserve(reference.size());
    for (char c : reference)
        if (c != '\\') name += c;
    return name;
}

} // namespace

std::string resolveMediaPath(std::string_view reference, std::span<const std::string> names,
                             std::span<const std::string> files, std::string_view workFolder) {
    // Without a work folder nothing was extracted; a bare name would otherwise
    // be looked up in whatever the current folder is.
    if (workFolder.empty()) return {};
    const std::string name = withoutBackslashes(reference);
    const size_t count = std::min(names.size(), files.size());
    for (size_t i = 0; i < count; ++i) {
        if (names[i] == name && !name.empty()) {
            // The extraction only writes plain names; anything else is refused.
            return isPlainName(files[i]) ? inFolder(workFolder, files[i]) : std::string();
        }
    }
    return isPlainName(name) ? inFolder(workFolder, name) : std::string();
}

MediaNameIndex::MediaNameIndex(std::span<const std::string> names) : count_(names.size()) {
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty()) first_.emplace(names[i], i); // the first of equal names stays
}

std::vector<size_t> MediaNameIndex::entriesOf(std::string_view page) const {
    std::vector<size_t> entries;
    if (first_.empty()) return entries;
    std::vector<bool> named(count_, false);
    const auto add = [&](std::string_view reference) {
        const auto found = first_.find(withoutBackslashes(reference));
        if (found == first_.end() || named[found->second]) return;
        named[found->second] = true;
        entries.push_back(found->second);
    };
    // Every entry's value runs from the end of a tag to the next "<": the
    // references of every layer, however deep its blocks lie.
    constexpr size_t kNone = std::string_view::npos;
    for (size_t open = page.find('<'); open != kNone;) {
        const size_t next = page.find('<', open + 1);
        const size_t close = page.find('>', open + 1);
        if (close != kNone && close < next)
            add(page.substr(close + 1, (next == kNone ? page.size() : next) - close - 1));
        open = next;
    }
    const std::string exeBase = getTagValue(page, "exeBase");
    add(exeBase + std::string(kTickPicture));
    add(exeBase + std::string(kCrossPicture));
    return entries;
}

PictureKind pictureKindOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return PictureKind::None;
    std::string ext(path.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); });
    if (ext == ".jpg" || ext == ".jpeg") return PictureKind::Jpeg;
    if (ext == ".bmp") return PictureKind::Bitmap;
    if (ext == ".gif") return PictureKind::Gif;
    return PictureKind::None;
}

} // namespace kx
