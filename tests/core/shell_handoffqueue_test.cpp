// Hand-offs from later starts: one at a time, and only the newest of those
// that arrived while another was acted on.
#include "shell/handoffqueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HandOffQueue, ActsAtOnceWhenIdle) {
    kx::HandOffQueue queue;
    std::vector<std::string> acted;
    queue.receive("a", [&](const std::string& r) { acted.push_back(r); });
    queue.receive("b", [&](const std::string& r) { acted.push_back(r); });
    EXPECT_EQ(acted, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(queue.busy());
    EXPECT_FALSE(queue.waiting());
}

TEST(HandOffQueue, RequestsArrivingWhileOneIsActedOnWaitAndTheNewestWins) {
    kx::HandOffQueue queue;
    std::vector<std::string> acted;
    // Acting on "first" waits in a nested loop, during which two more arrive;
    // acting on "third" lets one more arrive.
    std::function<void(const std::string&)> act = [&](const std::string& r) {
        acted.push_back(r);
        if (r == "first") {
            queue.receive("second", act);
            queue.receive("third", act);
            EXPECT_TRUE(queue.busy());
            EXPECT_EQ(queue.waiting(), "third");
        }
        if (r == "third") queue.receive("fourth", act);
    };
    queue.receive("first", act);
    EXPECT_EQ(acted, (std::vector<std::string>{"first", "third", "fourth"}));
    EXPECT_FALSE(queue.busy());
    EXPECT_FALSE(queue.waiting());
}

} // namespace
