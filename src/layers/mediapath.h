// Media references of question files resolved to the bank's extracted copies
// in the work folder. References are outside input: the result never names
// anything outside the work folder.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kx {

// Backslashes are removed and the result is looked up in names (exact, first
// match); a match yields workFolder + the paired files entry. A reference not
// in the table stays inside workFolder under its own name, unless it holds a
// "/" or "..", is empty or ".": then the result is "" (nothing).
std::string resolveMediaPath(std::string_view reference, std::span<const std::string> names,
                             std::span<const std::string> files, std::string_view workFolder);

// The pictures a page falls back on for its ticks and crosses, named after its exeBase.
inline constexpr std::string_view kTickPicture = "tick.gif";
inline constexpr std::string_view kCrossPicture = "cross.gif";

// Which of a bank's media a page can name, looked up as resolveMediaPath
// looks them up (backslashes removed, the first of equal names).
class MediaNameIndex {
public:
    explicit MediaNameIndex(std::span<const std::string> names);
    // The entries the page's references can resolve to, each once, in the
    // order the page first names them: every entry's value, and the page's
    // exeBase followed by the tick and cross pictures.
    std::vector<size_t> entriesOf(std::string_view page) const;

private:
    std::unordered_map<std::string, size_t> first_;
    size_t count_ = 0;
};

enum class PictureKind { None, Jpeg, Bitmap, Gif };

// Reader chosen by the lower-cased extension: ".jpg"/".jpeg", ".bmp", ".gif".
PictureKind pictureKindOf(std::string_view path);

} // namespace kx
