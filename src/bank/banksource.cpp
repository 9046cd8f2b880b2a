/*
 * Reads a bank's source folder into a BankContent that is complete or absent. Each text file goes
 * through readText, which converts it to Windows-1252 and then removes comment lines, while media
 * files are only listed by name and path. listFolder gives pages and media a fixed order, and that
 * order decides the page numbers in the finished bank. The first problem becomes a one-line error
 * that is passed up through readPages to readBankSource, which fills in the content only after
 * every step has succeeded.
 */
#include "bank/banksource.h"

#include "kxutils/cp1252.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace kx {

namespace {

// UTF-16 of valid UTF-8, or nullopt. Characters beyond the BMP cannot be
// written in Windows-1252 anyway and become U+FFFD.
std::optional<std::u16string> decodeUtf8(std::string_view bytes) {
    // One pass, one character per turn: the lead byte gives the number of continuation bytes and
    // the top bits, and each continuation byte adds six more. For example C3 A9 starts as 0x03 and
    // becomes (0x03 << 6) | 0x29 = 0xE9.
    std::u16string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t code = 0;
        // Leads C0 and C1 fall through to the refusal because they could only begin overlong
        // two-byte forms, which is why the overlong test below covers just the longer ones.
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // The last continuation byte sits at i + extra, so this must be tested before the loop
        // reads it; a text cut in the middle of a character is not valid UTF-8.
        if (i + static_cast<size_t>(extra) >= bytes.size() && extra > 0) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        text.push_back(code > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(code));
        i += static_cast<size_t>(extra) + 1;
    }
    return text;
}

std::optional<std::string> readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    // Conversion comes first because it strips a byte order mark, which would otherwise hide a "#"
    // at the start of the first line.
    return dropCommentLines(sourceTextToCp1252(bytes));
}

bool isHidden(const std::filesystem::path& path) {
    return path.filename().string().starts_with('.');
}

// Regular files of folder in name order; error set on anything unexpected.
std::vector<std::filesystem::path> listFolder(const std::filesystem::path& folder, bool pagesOnly,
                                              std::string& error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        // Hidden entries are passed over before the checks, so a dot file or dot folder is no
        // error.
        if (isHidden(path)) continue;
        if (!it->is_regular_file(ec)) {
            error = "\"" + path.string() + "\" is not a plain file";
            return {};
        }
        if (pagesOnly && path.extension() != ".txt") {
            error = "\"" + path.string() + "\" is not a page: page files end in .txt";
            return {};
        }
        files.push_back(path);
    }
    if (ec) error = "cannot list \"" + folder.string() + "\"";
    // Names compare as plain text, so "10.txt" comes before "2.txt"; numbered pages need leading
    // zeros to stay in numeric order.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

bool readPages(const std::filesystem::path& folder, std::vector<std::string>& pages, std::string& error) {
    std::error_code ec;
    // A missing folder is no error and adds no pages; readBankSource itself insists on at least
    // one question page.
    if (!std::filesystem::exists(folder, ec)) return true;
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "\"" + folder.string() + "\" is not a folder";
        return false;
    }
    for (const auto& path : listFolder(folder, true, error)) {
        auto text = readText(path);
        if (!text) {
            error = "cannot read \"" + path.string() + "\"";
            return false;
        }
        pages.push_back(std::move(*text));
    }
    // listFolder reports trouble only through error, so the loop may have run over an empty or
    // partial list; this test turns that into a failure.
    return error.empty();
}

} // namespace

// A dropped line goes together with its line break, leaving no blank line behind. "##a" is kept as
// "#a" and "###a" as "##a", and a last line without a break is treated like the others.
std::string dropCommentLines(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const size_t take = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        const std::string_view line = text.substr(0, take);
        if (line.starts_with("##"))
            kept.append(line.substr(1));
        else if (!line.starts_with('#'))
            kept.append(line);
        text.remove_prefix(take);
    }
    return kept;
}

std::string sourceTextToCp1252(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
        return std::string(bytes);
    // Bytes that are not valid UTF-8 are returned unchanged, so a file already saved in
    // Windows-1252 passes through.
    const auto utf16 = decodeUtf8(bytes);
    return utf16 ? utf16ToCp1252(*utf16) : std::string(bytes);
}

BankSource readBankSource(const std::filesystem::path& folder) {
    BankSource source;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        source.error = "\"" + folder.string() + "\" is not a folder";
        return source;
    }
    BankContent content;
    const auto settings = readText(folder / "test.txt");
    if (!settings) {
        source.error = "cannot read the test settings \"" + (folder / "test.txt").string() + "\"";
        return source;
    }
    content.testList = *settings;
    if (!readPages(folder / "pretest", content.preTestPages, source.error) ||
        !readPages(folder / "questions", content.questionPages, source.error))
        return source;
    if (content.questionPages.empty()) {
        source.error = "no question pages in \"" + (folder / "questions").string() + "\"";
        return source;
    }
    const auto mediaFolder = folder / "media";
    if (std::filesystem::exists(mediaFolder, ec)) {
        for (const auto& path : listFolder(mediaFolder, false, source.error))
            content.media.push_back({path.filename().string(), path});
        if (!source.error.empty()) return source;
    }
    source.content = std::move(content);
    return source;
}

} // namespace kx
