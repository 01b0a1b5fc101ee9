// The 200-object grid page the form benches run a record form context over, shown in a window
// as the application's active one.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "forms/execution/saisierec.h"

// A page of `columns` by `rows` objects, 102 by 38 pixels apart, each 96 by 22: by column, the
// display kind of its active objects (-1: a static text, -2: a rectangle). The buttons (kind 2)
// carry the display options of `buttonActions` by turns, (row + column) along it; none when
// it is empty.
struct BenchGridPage {
    const int* columnKinds = nullptr;
    int columns = 0;
    int rows = 0;
    const uint8_t* buttonActions = nullptr;
    int buttonActionCount = 0;
};

// A record form context whose one page is a grid, its runtime objects made.
class BenchGridForm final : public saisierec {
public:
    BenchGridForm() : VFormContext(), saisierec(nullptr, static_cast<Handle>(nullptr)) {}
    bool BuildPage(const BenchGridPage& page);
};

// Installs the form object services and contexts, a look manager, a process record and its
// table states; shows a grid form in a window `width` by `height` at (0, 40) titled `title` (a
// Pascal string) as the active window, and runs `run` with the window's port current. Then
// undoes it all. Skips the bench with an error when the window or the page cannot be made.
void WithShownGridForm(benchmark::State& state, const BenchGridPage& page,
                       const unsigned char* title, int16_t width, int16_t height,
                       const std::function<void(BenchGridForm*)>& run);
