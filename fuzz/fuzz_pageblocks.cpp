// Page block walking and line-marker removal, checked against the plain
// search-and-remove walk they must equal.
#include "kxutils/markup.h"
#include "layers/pageblocks.h"

#include <cstdint>
#include <string>

namespace {

// Each pass removes the first opening and the first closing marker and then searches from the
// start again, so a marker that forms when its neighbour goes is removed too: "<kx<kxLine>Line>"
// becomes "<kxLine>" and then nothing.
std::string referenceWithoutMarkers(std::string text) {
    constexpr std::string_view open = "<kxLine>", close = "</kxLine>";
    while (text.find(open) != std::string::npos || text.find(close) != std::string::npos) {
        if (auto at = text.find(open); at != std::string::npos) text.erase(at, open.size());
        if (auto at = text.find(close); at != std::string::npos) text.erase(at, close.size());
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0; // the reference walk is quadratic
    const std::string page(reinterpret_cast<const char*>(data), size);
    kx::BlockWalk walk(page);
    std::string reference = page;
    // Two tags come twice, so that the second take has to find the next entry in a page the first
    // has already changed.
    for (std::string_view tag :
         {"kxButton", "kxButton", "kxPicture", "kxText", "kxText", "kxField", "kxDrag"}) {
        std::string expected = kx::getTagValue(reference, tag);
        reference = kx::removeTagEntry(reference, tag);
        // Comparing after each step stops the run at the tag where the two walks part.
        if (walk.take(tag) != expected || walk.text() != reference) __builtin_trap();
    }
    kx::withoutAnswerBlocks(page);
    if (kx::withoutLineMarkers(page) != referenceWithoutMarkers(page)) __builtin_trap();
    kx::isStartTestName(page);
    return 0;
}
