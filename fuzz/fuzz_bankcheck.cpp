// The bank checker on any page text: the first line is the test list, the rest one question page.
#include "bank/bankcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    kx::CheckInput in;
    in.test = {"test.txt", std::string(input.substr(0, newline)), 1};
    if (newline != std::string_view::npos)
        in.questions.push_back({"q.txt", std::string(input.substr(newline + 1)), 1});
    in.media.push_back({"a.gif", "GIF89"});
    for (const auto& f : kx::checkBank(in))
        if (f.line < 0) __builtin_trap();
    return 0;
}
