// Choosing the questions of a test: how many, and whether they are drawn at
// random from the bank's question pages.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kx {

// Uniform integer in 0..maxInclusive.
using RandomIndex = std::function<int(int maxInclusive)>;

// A uniform source seeded from the clock.
RandomIndex clockSeededRandom();

struct QuestionDraw {
    std::string questionFileList; // pages numbered lastQuestion down to 0 in drawing order
    int lastQuestion = -1;        // -1: the bank has no question page
};

// Pages are drawn when randomOrder is set or fewer than all are asked for;
// otherwise the list is returned exactly as the bank has it. numberOfQuestions
// of 0, below 0 or above the page count means all.
QuestionDraw drawQuestions(std::string_view questionFileList, int numberOfQuestions, bool randomOrder,
                           const RandomIndex& random);

} // namespace kx
