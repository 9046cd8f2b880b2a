/*
 * Runs requests in one loop; a receive called from inside act only stores its request and returns,
 * leaving the outer call to run it.
 */
#include "shell/handoffqueue.h"

#include <utility>

namespace kx {

void HandOffQueue::receive(std::string request, const Act& act) {
    if (busy_) {
        waiting_ = std::move(request);
        return;
    }
    busy_ = true;
    std::optional<std::string> next = std::move(request);
    while (next) {
        const std::string current = std::move(*next);
        waiting_.reset();
        act(current);
        next = std::exchange(waiting_, std::nullopt);
    }
    busy_ = false;
}

} // namespace kx
