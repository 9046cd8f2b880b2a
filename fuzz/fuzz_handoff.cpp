// The hand-off text a later start sends, and command lines.
#include "shell/shellrequest.h"

#include <cstdint>
#include <string>
#include <vector>

// Parses raw bytes as a hand-off text, trapping if an accepted request has no path, then splits
// them at the first newline into two command-line arguments. Input without a newline skips that
// second half.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto request = kx::parseHandOff(text)) {
        if (request->path.empty()) __builtin_trap();
    }
    const size_t split = text.find('\n');
    if (split != std::string_view::npos) {
        const std::vector<std::string> arguments = {std::string(text.substr(0, split)),
                                                    std::string(text.substr(split + 1))};
        kx::parseCommandLine(arguments);
        kx::composeHandOff(arguments, "/home/candidate");
    }
    return 0;
}
