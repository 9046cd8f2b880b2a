// Reading and writing the program's files: banks, results and language files
// are scrambled by kind (chosen by extension); ".txt" files are plain.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace kx {

inline constexpr int kPlainKind = -1; // ".txt"

// Kind by lower-cased extension: .kxl 1, .kxs 2, .kxb 3, .kxr 4, .kxc 5,
// .txt kPlainKind, anything else 0.
int fileKindOf(const std::filesystem::path& name);

// Plain text of bytes read from a file of the given kind: content up to the
// first zero byte, unscrambled unless kind is kPlainKind.
std::string decodeKxBytes(std::string_view bytes, int kind);

// Plain text of the file; "" when it cannot be opened.
std::string readKxFile(const std::filesystem::path& name);

// What a write came to: true when the file is in place, else false with the
// system's reason. It converts to bool so that callers wanting no reason need
// not change.
struct WriteResult {
    std::error_code error;
    operator bool() const noexcept { return !error; }
    // The system's words for the failure ("No space left on device"); "" when written.
    std::string reason() const { return error ? error.message() : std::string(); }
};

// Scrambles (unless ".txt") and writes the text atomically: a temporary file in
// the same folder is written, flushed and renamed over the target only when
// complete. On any failure an existing file stays untouched and the result
// holds the reason.
WriteResult writeKxFile(std::string_view text, const std::filesystem::path& name);

// Atomic write of raw bytes with the same guarantees (used by writeKxFile).
WriteResult writeFileAtomically(std::string_view bytes, const std::filesystem::path& name);

// The same for bytes made piece by piece: produce is called once and hands
// each piece, in order, to the writer it is given (which returns false when
// the write failed). The disk starts on each piece at once, while the next is
// being made. Fails when produce or a write fails; a producer that gives up
// without a failed write gives the reason "operation canceled".
using PieceWriter = std::function<bool(std::string_view piece)>;
WriteResult writeFileAtomically(const std::filesystem::path& name,
                                const std::function<bool(const PieceWriter&)>& produce);

} // namespace kx
