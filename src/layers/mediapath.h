// Media references of question files resolved to the bank's extracted copies
// in the work folder. References are outside input: the result never names
// anything outside the work folder.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kx {

// Backslashes are removed and the result is looked up in names (exact, first
// match); a match yields workFolder + the paired files entry. A reference not
// in the table stays inside workFolder under its own name, unless it holds a
// "/" or "..", is empty or ".": then the result is "" (nothing).
std::string resolveMediaPath(std::string_view reference, std::span<const std::string> names,
                             std::span<const std::string> files, std::string_view workFolder);

enum class PictureKind { None, Jpeg, Bitmap, Gif };

// Reader chosen by the lower-cased extension: ".jpg"/".jpeg", ".bmp", ".gif".
PictureKind pictureKindOf(std::string_view path);

} // namespace kx
