/*
 * Copies texts, cut to 4094 characters, into 32 slots used in turn.
 */
#include "base/resources.h"

namespace pelvano {

std::u16string_view StringRing::Store(std::u16string_view text) {
    // fetch_add returns the old position, so the first text goes to slot 1 and the 32nd to slot 0.
    unsigned slot = (position_.fetch_add(1, std::memory_order_relaxed) + 1) % kSlots;
    std::u16string& s = slots_[slot];
    s.assign(text.substr(0, kTextLimit));
    return s;
}

}  // namespace pelvano
