// What a start or a second start asks the player to do: the command line's
// mode word and file, and the "<p1>…</p1><p2>…</p2>" hand-off text that
// carries them to the running instance.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct ShellRequest {
    enum class Mode { Open, Print };
    enum class FileKind { Bank, Results };
    Mode mode = Mode::Open;
    FileKind kind = FileKind::Bank;
    std::string path; // native bytes
    // "--lrs-endpoint URL" given with the request: where the outbox sends
    // results for this run; empty when not given.
    std::string lrsEndpoint;
    // "--extra-time=PERCENT" given with the request: the candidate's extra time.
    std::optional<int> extraTimePercent;
};

inline constexpr std::string_view kLrsEndpointOption = "--lrs-endpoint";
inline constexpr std::string_view kKioskOption = "--kiosk";

// The arguments with "--lrs-endpoint URL" (or "--lrs-endpoint=URL") taken
// out, the rest in their order; the last endpoint given wins.
struct LaunchArguments {
    std::vector<std::string> rest;
    std::string lrsEndpoint;
    // "--extra-time=PERCENT" (or "--extra-time PERCENT"), taken out likewise;
    // nullopt when not given, or not a whole 0..400 (extraTimeRefused then holds it).
    std::optional<int> extraTimePercent;
    std::string extraTimeRefused;
    // "--kiosk": every test of this run is an exam (the first start's own; not handed over).
    bool kiosk = false;
};
LaunchArguments takeLaunchOptions(const std::vector<std::string>& arguments);

// Longest hand-off text accepted from the socket; anything longer is ignored.
inline constexpr size_t kMaxHandOffLength = 16 * 1024;

// The hand-off text for the two arguments, or "" when there are fewer than
// two (a second start then only brings the running instance to the front).
// A lone file stands for "openShellCall FILE", as in parseCommandLine.
// An "--lrs-endpoint URL" among the arguments travels as a third entry,
// "<p3>URL</p3>", and "--extra-time=PERCENT" as "<p4>PERCENT</p4>" after it.
// A relative path is resolved against workingFolder (when given), since the
// running instance has a working folder of its own.
std::string composeHandOff(const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingFolder = {});

// "openShellCall" or "printShellCall", exactly.
bool isShellModeWord(std::string_view word);

// The request of the command-line arguments (program name excluded), after
// takeLaunchOptions: only with at least two arguments, the first an exact mode word and the second a
// path ending in ".kxb" or ".kxr" (any letter case); or with one argument, a
// path of either kind, which is opened (the desktop's way: "KXX exam.kxb").
// Existence is not checked.
std::optional<ShellRequest> parseCommandLine(const std::vector<std::string>& arguments);

// The lone argument when it is all there is and names no bank or results
// file (the candidate is told why nothing opens); "" otherwise.
std::string loneFileRefused(const std::vector<std::string>& arguments);

// The request of a received hand-off text, treated as outside input: exactly
// one well-formed "<p1>…</p1><p2>…</p2>" text, no zero bytes, within
// kMaxHandOffLength, then the command-line rules, and the path must name an
// existing regular file; an optional "<p3>URL</p3>" after them must be an
// endpoint the outbox accepts (https://, or http:// to this machine), and an
// optional "<p4>PERCENT</p4>" after that a whole 0..400. Anything else gives
// nothing.
std::optional<ShellRequest> parseHandOff(std::string_view text);

// The path of a well-formed "<p1>mode</p1><p2>path</p2>…" hand-off that
// parseHandOff refuses (not an existing bank or results file), so that the
// candidate can be told; "" for anything else.
std::string refusedHandOffPath(std::string_view text);

} // namespace kx
