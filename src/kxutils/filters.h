// Small shared checks: the printable-character filter for compared texts,
// media file signatures by extension, and relative bank paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kx {

// Keeps the printable set, collapses double blanks, trims codes <= 32.
std::string keepPrintable(std::string_view text);

// Sum of the bytes taken as signed 8-bit values.
int byteSum(std::string_view text);

// Signature rule on the first bytes of a file (up to 5) and its extension
// (any case, with the point: ".jpg").
bool mediaBytesLookValid(std::string_view firstBytes, std::string_view extension);

// True unless a file of a listed type was read and its first bytes do not fit.
bool mediaFileLooksValid(const std::filesystem::path& path);

// Path of bankPath to store relative to folder (the results file's folder,
// with or without a trailing separator). Understands "/" and "\" in both
// arguments; the result uses "/" separators.
std::string relativeBankPath(std::string_view folder, std::string_view bankPath);

} // namespace kx
