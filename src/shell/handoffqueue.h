// Requests handed over by later starts of the program, acted on one at a time.
// Acting on one may wait for the candidate's answer in a nested event loop;
// a request that arrives meanwhile is taken up once that one is done, and a
// later one replaces one still waiting, so only the newest wish counts.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kx {

class HandOffQueue {
public:
    using Act = std::function<void(const std::string& request)>;

    // Acts on request now, or, while another is being acted on, keeps it for
    // afterwards (replacing any kept before). Returns once nothing waits.
    void receive(std::string request, const Act& act);

    bool busy() const { return busy_; }
    const std::optional<std::string>& waiting() const { return waiting_; }

private:
    bool busy_ = false;
    std::optional<std::string> waiting_;
};

} // namespace kx
