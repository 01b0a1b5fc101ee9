// What an in-cell editor asks of the grid view it edits a cell of. The grid view (VGridView)
// implements it; for an editor whose parent is no grid view the defaults answer a parent that is no grid (no grid
// lines, the default international manager, no language switch, the whole parent visible).
#pragma once

#include <cstdint>

class VIntlMgr;
class VPainter;
class VRect;

// The grid view as its in-cell editor sees it. The editor finds it by its parent frame.
class IGridEditorGrid {
public:
    virtual ~IGridEditorGrid() = default;
    // The list box's international manager, not retained; null: the default manager.
    virtual VIntlMgr* GetOwnerIntlMgr() { return nullptr; }
    // The list box's language for the keyboard; 0: leave the keyboard as it is.
    virtual int32_t GetOwnerLanguage() { return 0; }
    // Draws the cell's bottom and right grid lines in box (the grid's coordinates).
    virtual void DrawCellGridLines(VPainter& painter, const VRect& box, bool bottom, bool right);
    // The part of the grid's content that shows, in the grid's coordinates; false: all of it.
    virtual bool GetVisibleContent(VRect& visible);
};
