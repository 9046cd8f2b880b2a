#include "layers/pageblocks.h"

#include "kxutils/filters.h"
#include "kxutils/markup.h"

#include <algorithm>

namespace kx {

std::string takeFirstBlock(std::string& text, std::string_view tag) {
    std::string value = getTagValue(text, tag);
    text = removeTagEntry(text, tag);
    return value;
}

std::string withoutAnswerBlocks(std::string page) {
    for (std::string_view tag : {"kxButton", "kxField", "kxDrag"}) {
        for (int i = 0; i < 60; ++i) {
            // The short block is removed too: left in place it would end the
            // next build's loop before the appended records.
            if (takeFirstBlock(page, tag).size() < 5) break;
        }
    }
    return page;
}

std::string withoutLineMarkers(std::string text) {
    constexpr std::string_view open = "<kxLine>", close = "</kxLine>";
    while (text.find(open) != std::string::npos || text.find(close) != std::string::npos) {
        if (auto at = text.find(open); at != std::string::npos) text.erase(at, open.size());
        if (auto at = text.find(close); at != std::string::npos) text.erase(at, close.size());
    }
    return text;
}

bool isStartTestName(std::string_view pictureName) {
    std::string name = keepPrintable(pictureName);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); });
    return name == "starttest";
}

std::string questionFileTag(int page) {
    return "questionFile" + std::to_string(page);
}

} // namespace kx
