/*
 * Reads question pages out of the tagged list and handles the identity and the clearing of the
 * open test. questionPages indexes the opening and closing tags in one pass each and pairs them by
 * number; countedLastQuestion builds on it to find how far an unbroken list reaches. The pages are
 * views into the caller's list, which must stay alive and unchanged while they are used.
 */
#include "results/teststate.h"

#include "kxutils/markup.h"

#include <limits>
#include <map>
#include <optional>

namespace kx {

namespace {

// The number a canonical decimal text ("0", or digits without a leading
// zero) names, as "questionFile" + std::to_string(index) would spell it.
std::optional<int> canonicalIndex(std::string_view digits) {
    // Ten digits are enough for the largest int and cannot overflow the 64-bit sum below.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    int64_t v = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

// First position of each "<prefix" digits ">" tag, by index; at is where the
// tag starts, end just after it.
struct TagSpan {
    size_t at = 0;
    size_t end = 0;
};

std::map<int, TagSpan> firstTags(std::string_view text, std::string_view prefix) {
    std::map<int, TagSpan> found;
    size_t pos = text.find(prefix);
    while (pos != std::string_view::npos) {
        const size_t digitsAt = pos + prefix.size();
        size_t digitsEnd = digitsAt;
        // Takes at most 11 digits, one more than canonicalIndex accepts, so an overlong number is
        // refused without reading all of it.
        while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9' &&
               digitsEnd - digitsAt <= 10)
            ++digitsEnd;
        if (digitsEnd < text.size() && text[digitsEnd] == '>') {
            if (const auto index = canonicalIndex(text.substr(digitsAt, digitsEnd - digitsAt)))
                found.try_emplace(*index, TagSpan{pos, digitsEnd + 1});
        }
        pos = text.find(prefix, pos + 1);
    }
    return found;
}

} // namespace

std::vector<std::pair<int, std::string_view>> questionPages(std::string_view questionFileList,
                                                            int lastQuestion) {
    const auto opens = firstTags(questionFileList, "<questionFile");
    const auto closes = firstTags(questionFileList, "</questionFile");
    std::vector<std::pair<int, std::string_view>> pages;
    for (const auto& [index, open] : opens) {
        // The map is sorted by index, so nothing later can qualify; a lastQuestion of -1 yields no
        // pages.
        if (index > lastQuestion) break;
        const auto close = closes.find(index);
        // As a tag read: the first close tag counts, even one before the open tag.
        if (close == closes.end() || close->second.at < open.end) {
            pages.emplace_back(index, std::string_view());
            continue;
        }
        pages.emplace_back(index, questionFileList.substr(open.end, close->second.at - open.end));
    }
    return pages;
}

int countedLastQuestion(std::string_view questionFileList) {
    constexpr int kMostPages = 500;
    constexpr size_t kShortestPage = 11;
    int count = 0;
    for (const auto& [index, page] : questionPages(questionFileList, kMostPages - 1)) {
        // An index that differs from the count reveals a gap: pages 0, 1 and 3 stop at count 2 and
        // give 1. An empty list gives -1.
        if (index != count || page.size() < kShortestPage) break;
        ++count;
    }
    return count - 1;
}

// The run state is part of the identity, so a test that finishes while a question waits no longer
// matches.
std::string testIdentity(const TestState& test) {
    return test.bankPath.string() + '\n' + getTagValue(test.testList, "testStartDate") + '\n' +
           std::to_string(test.runState);
}

// The run state is left as it is.
void clearOpenTest(TestState& test) {
    test.testList.clear();
    test.questionFileList.clear();
    test.preTestFileList.clear();
    test.currentPage.clear();
    test.mediaNames.clear();
    test.mediaFiles.clear();
    test.shownPage = -1;
    test.lastQuestion = 0;
    test.sealed = false;
    // Journals are sealed to this key, so one left behind would seal the next bank's answers to
    // the wrong examiner.
    test.resultsKey.reset();
}

} // namespace kx
