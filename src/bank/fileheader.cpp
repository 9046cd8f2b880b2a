/*
 * Cuts entries off the front of one shrinking string_view until no complete tag is left. Close
 * tags are not matched against their names, and entries keep header order, duplicates included.
 */
#include "bank/fileheader.h"

#include "kxutils/markup.h"

namespace kx {

std::vector<EmbeddedFile> parseFileHeader(std::string_view header) {
    std::vector<EmbeddedFile> files;
    while (header.size() > 5) {
        const size_t open = header.find('<');
        // The walk has nothing left to find; going on would loop for ever.
        if (open == std::string_view::npos) break;
        header.remove_prefix(open + 1);
        const size_t close = header.find('>');
        if (close == std::string_view::npos) break;
        EmbeddedFile file;
        file.name = std::string(header.substr(0, close));
        header.remove_prefix(close); // header now starts at ">"
        const size_t next = header.find('<');
        const std::string_view value =
            next == std::string_view::npos ? std::string_view() : header.substr(1, next - 1);
        // Dropping the close tag's "<" as well lets the next search land on the following entry:
        // after "<a.png>0,500</a.png>" the rest begins "/a.png>".
        header.remove_prefix(next == std::string_view::npos ? header.size() : next + 1);

        const size_t comma = value.find(',');
        const std::string_view startText =
            comma == std::string_view::npos ? std::string_view() : value.substr(0, comma);
        // A value without a comma counts as the end offset alone, and the start text stays empty.
        const std::string_view endText = comma == std::string_view::npos ? value : value.substr(comma + 1);
        file.start = strToInt64(startText).value_or(0);
        file.end = strToInt64(endText).value_or(0);
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace kx
