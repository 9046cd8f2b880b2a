/*
 * Draws pages by trying random indices until one hits a page not yet taken. A budget of draws
 * bounds the search, and a plain pass in bank order fills what is left, so the list gets
 * lastQuestion + 1 distinct pool entries whatever numbers the source returns.
 */
#include "bank/questiondraw.h"

#include "bank/bankfile.h"

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace kx {

namespace {

inline constexpr int kMaxDraws = 99999;

void appendPage(std::string& list, int n, std::string_view page) {
    const std::string name = pageEntryName(n);
    list += "<" + name + ">";
    list += page;
    list += "</" + name + ">";
}

} // namespace

RandomIndex clockSeededRandom() {
    auto gen = std::make_shared<std::mt19937>(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    // Copies of the returned function share one generator through the pointer, so they continue a
    // single sequence instead of each repeating it.
    return [gen](int maxInclusive) { return std::uniform_int_distribution<int>(0, maxInclusive)(*gen); };
}

QuestionDraw drawQuestions(std::string_view questionFileList, int numberOfQuestions, bool randomOrder,
                           const RandomIndex& random) {
    const auto pool = pageValues(questionFileList);
    const int count = static_cast<int>(pool.size());
    const int last = count - 1;
    QuestionDraw result;
    result.questionFileList = std::string(questionFileList);
    if (last < 0) return result;

    result.lastQuestion = numberOfQuestions - 1;
    // With 10 pages, a request for 0 gives -1 and one for 12 gives 11; both become 9.
    if (result.lastQuestion < 0 || result.lastQuestion > last) result.lastQuestion = last;
    if (!randomOrder && result.lastQuestion >= last) return result;

    std::vector<bool> taken(pool.size(), false);

    std::string drawn;
    int n = result.lastQuestion;
    int draws = 0;
    while (n >= 0 && draws <= kMaxDraws) {
        int r = random(last);
        while ((r < 0 || r > last || taken[static_cast<size_t>(r)]) && ++draws <= kMaxDraws)
            r = random(last);
        // The search may have ended on the budget with r still out of range or taken, so r must
        // not be used.
        if (draws > kMaxDraws) break;
        appendPage(drawn, n, pool[static_cast<size_t>(r)]);
        taken[static_cast<size_t>(r)] = true;
        --n;
        ++draws;
    }
    // A source that keeps missing the free pages must not leave the test short
    // of its first pages: the rest are taken in bank order.
    for (int r = 0; n >= 0 && r <= last; ++r) {
        if (taken[static_cast<size_t>(r)]) continue;
        appendPage(drawn, n--, pool[static_cast<size_t>(r)]);
        taken[static_cast<size_t>(r)] = true;
    }
    result.questionFileList = std::move(drawn);
    return result;
}

} // namespace kx
