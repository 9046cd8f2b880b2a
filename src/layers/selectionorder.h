// The selection limit of answer buttons and drag items: an order list of at
// most 60 entries, most recent first. Selecting one more than the page allows
// releases the least recently selected one.
#pragma once

#include <algorithm>
#include <array>

namespace kx {

inline constexpr int kSelectionSlots = 60;

// numSelections of a page as the effective limit: 0 means no limit.
inline int selectionLimit(int numSelections) {
    if (numSelections < 1) return 0;
    return std::min(numSelections, kSelectionSlots);
}

template <class Layer> class SelectionOrder {
public:
    // Records layer as selected under the given numSelections. Returns the
    // layer that must be forced to deselect, or nullptr.
    Layer* select(Layer* layer, int numSelections) {
        const int n = selectionLimit(numSelections);
        if (n == 0) return nullptr;
        for (int i = 0; i < n; ++i)
            if (entries_[i] == layer) entries_[i] = nullptr;
        std::array<Layer*, kSelectionSlots> kept{};
        int count = 0;
        for (int i = 0; i < n; ++i)
            if (entries_[i]) kept[count++] = entries_[i];
        entries_.fill(nullptr);
        Layer* released = kept[n - 1];
        entries_[0] = layer;
        for (int i = 0; i < n - 1; ++i)
            entries_[i + 1] = kept[i];
        return released;
    }

    void deselect(const Layer* layer) {
        for (auto& entry : entries_)
            if (entry == layer) entry = nullptr;
    }

    void clear() { entries_.fill(nullptr); }

    const std::array<Layer*, kSelectionSlots>& entries() const { return entries_; }

private:
    std::array<Layer*, kSelectionSlots> entries_{};
};

} // namespace kx
