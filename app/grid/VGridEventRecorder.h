// One click on a cell, kept by a list box so that it can tell later whether the click was the
// first half of a double click. The grid view owns its recorder; the runtime list box fills the
// cell, the click, the pane it happened in and its tick count when it defers a click.
//
// The view is held as the cell view it stands on: what the recorder reads of it (its window,
// the cell rectangles, the column header height and whether headers show) is the cell view's.
// The pane is kept as its place in the splitter, not as a frame: an unsplit while the click
// waits frees the pane, and a pane that is no longer there has expired the click.
#pragma once

#include <cstdint>

#include "ui/VClic.h"
#include "ui/VKeySwitch.h"

class VCellView;
class VFrame;

class VGridEventRecorder {
public:
    explicit VGridEventRecorder(VCellView* view) : fView(view) {}
    VGridEventRecorder(const VGridEventRecorder&) = delete;
    VGridEventRecorder& operator=(const VGridEventRecorder&) = delete;

    // Whether the recorded click no longer waits for a second one: never while the button is
    // down; always once more ticks than the double-click time have passed since it; otherwise
    // when the mouse has left the recorded cell (or the view is in no window).
    bool ClickExpired() const;

    // The deferred click.
    void Record(int32_t column, int32_t row, const VClic& click, VFrame* pane, uint32_t tick);

    VCellView* GetView() const { return fView; }
    int32_t GetColumn() const { return fColumn; }
    int32_t GetRow() const { return fRow; }
    const VClic& GetClick() const { return fClick; }
    VKeySwitch& GetKey() { return fKey; }
    // The content view of the recorded pane as the view has it now; none when it has gone.
    VFrame* GetPane() const;
    uint32_t GetTick() const { return fTick; }

private:
    VCellView* fView;
    int32_t fColumn = -1;
    int32_t fRow = -1;
    VClic fClick;
    VKeySwitch fKey;
    // The recorded pane's column and row in the splitter; 0 for none.
    int16_t fPaneColumn = 0;
    int16_t fPaneRow = 0;
    uint32_t fTick = 0;
};
