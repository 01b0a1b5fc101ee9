// What the drawing benches share: one start of the memory manager, the look table and the box
// glyphs for the whole bench run.
#pragma once

#include <kzmac/QDOffscreen.h>

void StartDrawingBenchOnce();

// A 32-bit offscreen world of the bounds, current while the object lives; the world and device
// that were current come back when it goes. Made() is false when the world could not be made.
class BenchWorld {
public:
    explicit BenchWorld(const Rect& bounds);
    ~BenchWorld();
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;
    bool Made() const { return fWorld != nullptr; }

private:
    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};
