// Mouse events the window tests post or hand to the Window Manager.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

namespace kztest {

inline EventRecord Mouse(EventKind what, uint32_t when, int16_t h, int16_t v) {
    EventRecord e{};
    e.what = what;
    e.when = when;
    e.where = Point{v, h};
    return e;
}

} // namespace kztest
