/*
 * Builds a bank in two stages: everything is checked and laid out in memory first, and only then
 * is the output file opened. writeBank runs bankContentProblem, measures the media to give each a
 * byte range, wraps the four lists in their tags, and scrambles the result behind its length
 * field. The media bytes then follow in the order in which their ranges were handed out, so the
 * header is right only if both loops walk the media alike. Any failure returns before the staged
 * file is committed.
 */
#include "bank/bankwriter.h"

#include "bank/bankfile.h"
#include "bank/extraction.h"
#include "bank/stagedfile.h"
#include "kxutils/scramble.h"

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <system_error>

namespace kx {

namespace {

inline constexpr int64_t kMinMediaSize = 10;
// Readers position copies with 32-bit values.
inline constexpr int64_t kMaxBankSize = (int64_t{1} << 31) - 1;
// Padding makes the block end at or after this, where readers accept media.
inline constexpr int64_t kMinTextLength = 500;

// The writer puts these tags around the lists without escaping, so the same text inside a page or
// the settings would be taken for a list boundary.
constexpr std::array<std::string_view, 8> kListTags = {
    "<fileHeader>",       "</fileHeader>",       "<testList>",        "</testList>",
    "<questionFileList>", "</questionFileList>", "<preTestFileList>", "</preTestFileList>"};

// Returns a message that begins with what, or an empty string when the text can be stored. The
// page checks do not apply to the test settings, which are not an entry of a page list.
std::string textProblem(std::string_view text, std::string_view what, bool isPage) {
    if (text.find('\0') != std::string_view::npos) return std::string(what) + " holds a zero byte";
    for (const auto tag : kListTags)
        if (text.find(tag) != std::string_view::npos)
            return std::string(what) + " holds the tag " + std::string(tag) + ", which would split the bank";
    if (isPage) {
        if (text.size() <= 10)
            return std::string(what) + " is 10 characters or shorter, which ends a page list";
        // Only the beginning of the tag is searched for, so an entry tag with any number is
        // caught, whichever page it appears in.
        if (text.find("<questionFile") != std::string_view::npos ||
            text.find("</questionFile") != std::string_view::npos)
            return std::string(what) + " holds a questionFile tag, which would confuse the page list";
    }
    return {};
}

// Pages are counted from 0 in the messages, matching the numbers that pageEntryName puts in the
// tags.
std::string pagesProblem(const std::vector<std::string>& pages, std::string_view folder) {
    if (pages.size() > static_cast<size_t>(kMaxPages))
        return std::string(folder) + " has more than " + std::to_string(kMaxPages) + " pages";
    for (size_t i = 0; i < pages.size(); ++i) {
        auto problem = textProblem(pages[i], std::string(folder) + " page " + std::to_string(i), true);
        if (!problem.empty()) return problem;
    }
    return {};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

BankWriteResult failure(std::string error) {
    BankWriteResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

std::string makePageList(const std::vector<std::string>& pages) {
    std::string list;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string name = pageEntryName(static_cast<int>(i));
        list += "<" + name + ">" + pages[i] + "</" + name + ">\r\n";
    }
    return list;
}

std::string mediaNameProblem(std::string_view name) {
    if (name.empty()) return "an empty media name";
    if (name == "." || name == "..") return "the media name \"" + std::string(name) + "\" is not a file name";
    // A media name becomes a tag in the header, so one of these names would produce a second tag
    // identical to a list's own.
    for (const auto list : {"fileHeader", "testList", "questionFileList", "preTestFileList"})
        if (name == list) return "the media name \"" + std::string(name) + "\" is the name of a bank list";
    if (name.size() > 200) return "the media name \"" + std::string(name.substr(0, 40)) + "...\" is too long";
    for (const char ch : name) {
        // The unsigned value keeps accented Windows-1252 letters, which are negative where char is
        // signed, from counting as control codes.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 32 || ch == '/' || ch == '\\' || ch == '<' || ch == '>' || ch == ':')
            return "the media name \"" + std::string(name) + "\" holds a character a bank cannot carry (" +
                   (byte < 32 ? std::string("control code") : std::string(1, ch)) + ")";
    }
    return {};
}

std::string bankContentProblem(const BankContent& content) {
    if (auto problem = textProblem(content.testList, "the test settings", false); !problem.empty())
        return problem;
    if (auto problem = pagesProblem(content.questionPages, "questions"); !problem.empty()) return problem;
    if (auto problem = pagesProblem(content.preTestPages, "pretest"); !problem.empty()) return problem;
    if (content.media.size() > static_cast<size_t>(kMaxMediaEntries))
        return "more than " + std::to_string(kMaxMediaEntries) + " media files";
    std::set<std::string> seen;
    for (const auto& media : content.media) {
        if (auto problem = mediaNameProblem(media.name); !problem.empty()) return problem;
        // Each name is also its header tag, so a second entry of the same name could not be told
        // from the first. The comparison is exact, and case matters.
        if (!seen.insert(media.name).second) return "the media name \"" + media.name + "\" is used twice";
    }
    return {};
}

BankWriteResult writeBank(const BankContent& content, const std::filesystem::path& out) {
    if (auto problem = bankContentProblem(content); !problem.empty()) return failure(problem);

    // Kept for the copy loop, which must write exactly the lengths from which the offsets were
    // worked out.
    std::vector<int64_t> sizes;
    std::string header;
    int64_t offset = 0;
    for (const auto& media : content.media) {
        std::error_code ec;
        const bool regular = std::filesystem::is_regular_file(media.source, ec);
        const auto size = regular ? std::filesystem::file_size(media.source, ec) : 0;
        if (!regular || ec) return failure("cannot read media file \"" + media.source.string() + "\"");
        if (static_cast<int64_t>(size) < kMinMediaSize)
            return failure("media file \"" + media.name + "\" is shorter than 10 bytes, which readers skip");
        sizes.push_back(static_cast<int64_t>(size));
        // Ranges count from the end of the text block and exclude their end: files of 100 and 50
        // bytes get "0,100" and "100,150". This lets the header be written before the block's own
        // length is known.
        header += "<" + media.name + ">" + std::to_string(offset) + "," +
                  std::to_string(offset + static_cast<int64_t>(size)) + "</" + media.name + ">\r\n";
        offset += static_cast<int64_t>(size);
    }
    // Readers refuse a header of 4 characters or fewer; a bank without media
    // carries one entry that no reader copies.
    if (header.empty()) header = "<nomedia>0,0</nomedia>\r\n";

    std::string markup = "<fileHeader>" + header + "</fileHeader>\r\n<testList>" + content.testList +
                         "</testList>\r\n<questionFileList>" + makePageList(content.questionPages) +
                         "</questionFileList>\r\n<preTestFileList>" + makePageList(content.preTestPages) +
                         "</preTestFileList>\r\n";
    // The least markup that brings the block to 500 bytes once the scrambling overhead and the
    // 20-character length field are added. The spaces go after the last closing tag, outside all
    // four lists.
    const int64_t minimumPlain = kMinTextLength - kScrambleOverhead - static_cast<int64_t>(kBankLengthField);
    if (static_cast<int64_t>(markup.size()) < minimumPlain)
        markup.append(static_cast<size_t>(minimumPlain) - markup.size(), ' ');
    // The length is itself part of the text being scrambled, so it has to be calculated
    // beforehand; the comparison after scrambling confirms it.
    const int64_t textLength = kScrambleOverhead + static_cast<int64_t>(kBankLengthField + markup.size());
    // By now offset is the total of all media sizes, so the sum is the size of the finished file.
    if (textLength + offset > kMaxBankSize)
        return failure("the bank would reach 2 GB, which readers cannot address");

    char field[32];
    // Zero padding keeps the field at 20 characters whatever the value, so 500 is written as
    // seventeen zeros and "500" and the markup starts at a fixed place.
    std::snprintf(field, sizeof field, "%020lld", static_cast<long long>(textLength));
    const std::string block = scrambleText(std::string(field) + markup, 3);
    if (static_cast<int64_t>(block.size()) != textLength)
        return failure("scrambling changed the block length");

    StagedFile file(out);
    if (!file.isOpen()) return failure("cannot create \"" + out.string() + "\"");
    if (!file.write(block)) return failure("cannot write \"" + out.string() + "\"");
    for (size_t i = 0; i < content.media.size(); ++i) {
        std::unique_ptr<std::FILE, FileCloser> in(std::fopen(content.media[i].source.c_str(), "rb"));
        if (!in) return failure("cannot read media file \"" + content.media[i].source.string() + "\"");
        // Uses the size measured earlier and not the file's present one, because the header
        // already promises that range and the next file's start depends on it.
        if (!file.copyFrom(in.get(), 0, sizes[i]))
            return failure("cannot copy media file \"" + content.media[i].source.string() + "\"");
    }
    if (!file.commit()) return failure("cannot write \"" + out.string() + "\"");
    BankWriteResult result;
    result.ok = true;
    result.textLength = textLength;
    return result;
}

} // namespace kx
