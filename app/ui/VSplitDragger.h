// The split dragger: moves an inverted outline of the future bar between two limits while the
// mouse is down, for split areas, split bars and the bars of pane splitters. The outline stays
// between the limits; the movement it answers is the mouse's own.
#pragma once

#include <cstdint>

#include "toolbox/core/VShape.h"
#include "ui/VDragger.h"

// The outline's thickness, as the bars', and its look: colour code, the grey pattern, the
// inverting mode.
constexpr int32_t kSplitOutlineThickness = 5;
constexpr int32_t kSplitOutlineColor = 10;
constexpr int16_t kSplitOutlinePattern = 3;
constexpr int16_t kSplitOutlineMode = 2; // exclusive or

class VSplitDragger : public VDragger {
public:
    // source: the frame the outline spans (a splitter, or a multi split bar over a pane
    // splitter); the click in its coordinates; start, minimum and maximum along the axis.
    VSplitDragger(VFrame* source, const VClic& click, int32_t start, int32_t minimum,
                  int32_t maximum, bool horizontal);
    ~VSplitDragger() override;

    void BeginDrag(DragDropInfo& info) override;
    void DragMoved(VFrame* previousTarget, VFrame* newTarget, int32_t dh, int32_t dv,
                   DragDropInfo& info) override;
    void EndDrag(VFrame* target, DragDropInfo& info) override;
    // Inverting: drawing the outline again erases it.
    void ShowFeedback(bool erase) override;

    // The mouse's movement along the axis from the press to where it is now.
    int32_t GetMovement() const;
    int32_t GetCurrent() const { return fCurrent; }
    const VRect& GetOutline() const { return fOutline; }

private:
    void DrawOutline();

    VRect fOutline;
    uint8_t fHorizontal;
    int32_t fStart;
    int32_t fCurrent;
    int32_t fAccumulated;
    int32_t fMinimum;
    int32_t fMaximum;
};
