/*
 * Turns start-up arguments into a checked request, either directly or through a text handed to a
 * running instance. Both ways first take the options out, then bring the remaining arguments into
 * mode-and-file form. The direct way ends in requestFor, which decides mode and file kind; the
 * other writes tagged entries that parseHandOff reads back and puts through requestFor as well.
 * composeHandOff and parseHandOff must agree on the names and order of the entries, so change them
 * together.
 */
#include "shell/shellrequest.h"

#include "outbox/endpoint.h"
#include "results/examclock.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kx {

namespace {

constexpr std::string_view kOpenMode = "openShellCall";
constexpr std::string_view kPrintMode = "printShellCall";

std::optional<ShellRequest> requestFor(std::string_view mode, std::string_view path) {
    ShellRequest request;
    if (mode == kOpenMode) {
        request.mode = ShellRequest::Mode::Open;
    } else if (mode == kPrintMode) {
        request.mode = ShellRequest::Mode::Print;
    } else {
        return std::nullopt;
    }
    // At least one character must stand before the four-character extension: "a.kxb" has five and
    // passes, ".kxb" has four and is refused.
    if (path.size() < 5) return std::nullopt;
    std::string extension(path.substr(path.size() - 4));
    // tolower gets an unsigned char because a negative char, possible in non-ASCII paths, would be
    // undefined behaviour.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".kxb") {
        request.kind = ShellRequest::FileKind::Bank;
    } else if (extension == ".kxr") {
        request.kind = ShellRequest::FileKind::Results;
    } else {
        return std::nullopt;
    }
    request.path = path;
    return request;
}

// The text between open and close, which must stand at pos; advances pos.
std::optional<std::string_view> takeEntry(std::string_view text, size_t& pos, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    // pos may equal the text's length, where substr gives an empty view and the entry counts as
    // missing; beyond it substr would throw. A failed call leaves pos unchanged.
    if (text.substr(pos, open.size()) != open) return std::nullopt;
    const size_t valueStart = pos + open.size();
    // The first closing tag ends the value. For a p1 entry holding openShellCall at pos 0, the
    // value starts at 4, the closing tag stands at 17 and pos becomes 22.
    const size_t closeAt = text.find(close, valueStart);
    if (closeAt == std::string_view::npos) return std::nullopt;
    pos = closeAt + close.size();
    return text.substr(valueStart, closeAt - valueStart);
}

// The arguments in the two-word form: a lone file, the desktop's way of
// opening, is an open request for it.
std::vector<std::string> withModeWord(const std::vector<std::string>& rest) {
    // A lone mode word stays alone, so the callers' test for two arguments turns it down instead
    // of taking it for a file name.
    if (rest.size() == 1 && !isShellModeWord(rest[0])) return {std::string(kOpenMode), rest[0]};
    return rest;
}

} // namespace

LaunchArguments takeLaunchOptions(const std::vector<std::string>& arguments) {
    LaunchArguments out;
    const std::string withValue = std::string(kLrsEndpointOption) + "=";
    const std::string extraWithValue = std::string(kExtraTimeOption) + "=";
    // Sets both fields each time, so a later option replaces the outcome of an earlier one: abc
    // followed by 25 leaves 25 and an empty extraTimeRefused.
    const auto takeExtraTime = [&out](const std::string& value) {
        out.extraTimePercent = parseExtraTimePercent(value);
        out.extraTimeRefused = out.extraTimePercent ? std::string() : value;
    };
    for (size_t n = 0; n < arguments.size(); ++n) {
        const std::string& a = arguments[n];
        // The bound check keeps ++n inside the list; an option word in last place, without a
        // value, falls through to rest.
        if (a == kLrsEndpointOption && n + 1 < arguments.size()) {
            out.lrsEndpoint = arguments[++n];
        } else if (a.starts_with(withValue)) {
            out.lrsEndpoint = a.substr(withValue.size());
        } else if (a == kExtraTimeOption && n + 1 < arguments.size()) {
            takeExtraTime(arguments[++n]);
        } else if (a.starts_with(extraWithValue)) {
            takeExtraTime(a.substr(extraWithValue.size()));
        } else if (a == kKioskOption) {
            out.kiosk = true;
        } else {
            out.rest.push_back(a);
        }
    }
    return out;
}

bool isShellModeWord(std::string_view word) {
    return word == kOpenMode || word == kPrintMode;
}

std::string composeHandOff(const std::vector<std::string>& allArguments,
                           const std::filesystem::path& workingFolder) {
    const LaunchArguments launch = takeLaunchOptions(allArguments);
    const std::vector<std::string> arguments = withModeWord(launch.rest);
    if (arguments.size() < 2) return {};
    std::string path = arguments[1];
    // An empty path is left empty; joined to the folder it would name the folder itself.
    if (!path.empty() && !workingFolder.empty() && std::filesystem::path(path).is_relative())
        path = (workingFolder / path).string();
    std::string text = "<p1>" + arguments[0] + "</p1><p2>" + path + "</p2>";
    if (!launch.lrsEndpoint.empty()) text += "<p3>" + launch.lrsEndpoint + "</p3>";
    // Tests presence, not value, so an extra time of 0 is handed over too.
    if (launch.extraTimePercent) text += "<p4>" + std::to_string(*launch.extraTimePercent) + "</p4>";
    return text;
}

std::optional<ShellRequest> parseCommandLine(const std::vector<std::string>& allArguments) {
    const LaunchArguments launch = takeLaunchOptions(allArguments);
    const std::vector<std::string> arguments = withModeWord(launch.rest);
    if (arguments.size() < 2) return std::nullopt;
    auto request = requestFor(arguments[0], arguments[1]);
    if (request) {
        request->lrsEndpoint = launch.lrsEndpoint;
        request->extraTimePercent = launch.extraTimePercent;
    }
    return request;
}

std::string loneFileRefused(const std::vector<std::string>& allArguments) {
    const std::vector<std::string> rest = takeLaunchOptions(allArguments).rest;
    if (rest.size() != 1 || isShellModeWord(rest[0])) return {};
    // requestFor looks only at the ending, so a missing file with a .kxb name is not reported
    // here.
    return requestFor(kOpenMode, rest[0]) ? std::string() : rest[0];
}

std::string refusedHandOffPath(std::string_view text) {
    if (text.empty() || text.size() > kMaxHandOffLength) return {};
    if (text.find('\0') != std::string_view::npos) return {};
    size_t pos = 0;
    const auto mode = takeEntry(text, pos, "p1");
    if (!mode || !isShellModeWord(*mode)) return {};
    const auto path = takeEntry(text, pos, "p2");
    if (!path || path->empty() || parseHandOff(text)) return {};
    return std::string(*path);
}

std::optional<ShellRequest> parseHandOff(std::string_view text) {
    if (text.empty() || text.size() > kMaxHandOffLength) return std::nullopt;
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    size_t pos = 0;
    const auto mode = takeEntry(text, pos, "p1");
    if (!mode) return std::nullopt;
    const auto path = takeEntry(text, pos, "p2");
    if (!path) return std::nullopt;
    std::optional<std::string_view> endpoint;
    if (text.substr(pos).starts_with("<p3>")) {
        endpoint = takeEntry(text, pos, "p3");
        if (!endpoint || !parseLrsEndpoint(*endpoint)) return std::nullopt;
    }
    std::optional<int> extraTime;
    // Whatever is left must be one p4 entry reaching exactly to the end, so a p3 after the p4, a
    // repeated entry or trailing text refuses the whole hand-off.
    if (pos != text.size()) {
        const auto percent = takeEntry(text, pos, "p4");
        if (!percent || pos != text.size()) return std::nullopt;
        extraTime = parseExtraTimePercent(*percent);
        if (!extraTime) return std::nullopt;
    }
    auto request = requestFor(*mode, *path);
    if (!request) return std::nullopt;
    if (endpoint) request->lrsEndpoint = *endpoint;
    request->extraTimePercent = extraTime;
    std::error_code error;
    // The error_code form turns a file system failure into false, and so into a refusal, rather
    // than an exception.
    if (!std::filesystem::is_regular_file(std::filesystem::path(request->path), error)) return std::nullopt;
    return request;
}

} // namespace kx
