// Character filters, media signature checks, relative bank paths, colours,
// media references and the Windows-1252 codec.
#include "kxutils/cp1252.h"
#include "kxutils/filters.h"
#include "layers/colour.h"
#include "layers/mediapath.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs the whole input through the filters, the colour and picture checks and the codec, dropping
// their results, so there only a crash counts. The input is also split at its first newline: the
// first part becomes one of the media names, and the rest is the reference resolved against them,
// whose result is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string_view first = split == std::string_view::npos ? input : input.substr(0, split);
    const std::string_view rest =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    kx::keepPrintable(input);
    kx::byteSum(input);
    for (const char* extension : {".jpg", ".gif", ".bmp", ".wav", ".mp3", ".avi", ".swf", ""})
        kx::mediaBytesLookValid(input, extension);
    kx::relativeBankPath(first, rest);
    kx::parseColour(input);
    kx::pictureKindOf(input);
    const std::vector<std::string> names = {"a.gif", std::string(first), "b.jpg"};
    const std::vector<std::string> files = {"R0.gif", "R1", "R2.jpg"};
    const std::string resolved = kx::resolveMediaPath(rest, names, files, "/work/");
    // A reference resolves inside the work folder or not at all.
    if (!resolved.empty()) {
        // Cuts off the six characters of "/work/", leaving "R2.jpg" from "/work/R2.jpg". A shorter
        // result makes substr throw, which ends the run as well.
        const std::string_view inside = std::string_view(resolved).substr(6);
        if (resolved.rfind("/work/", 0) != 0 || inside.find('/') != std::string_view::npos ||
            inside.find("..") != std::string_view::npos || inside.empty())
            __builtin_trap();
    }
    kx::utf16ToCp1252(kx::cp1252ToUtf16(input));
    return 0;
}
