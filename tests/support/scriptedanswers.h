// The candidate's answers to the questions a flow puts, for a flow's tests:
// taken from a queue (No when it is empty); whileAsked runs once as the box
// waits, as events arriving meanwhile would.
#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace kxtest {

struct ScriptedAnswers {
    std::deque<bool> answers;
    std::function<void()> whileAsked;

    bool next() {
        if (whileAsked) std::exchange(whileAsked, {})();
        if (answers.empty()) return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
};

} // namespace kxtest
