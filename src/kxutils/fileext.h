// The extension rule shared by file kinds and media checks.
#pragma once

#include <filesystem>
#include <string>

namespace kx {

// The characters of the file name from its last point, in lower case (ASCII
// letters only); "" when the name has no point. Unlike path::extension(), a
// name that starts with a point (".txt") counts as all extension.
std::string lowerExtension(const std::filesystem::path& name);

} // namespace kx
