// What an in-cell editor asks of the grid view it edits a cell of, and of the drop-down arrow
// control it hosts. The grid view and the grid's cell controls implement these; until they
// stand behind an editor the defaults answer a parent that is no grid (no grid lines, the
// default international manager, no language switch, the whole parent visible) and a box
// without arrow (no room taken, nothing drawn, clicks go to the text).
#pragma once

#include <cstdint>

class VClic;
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

// The drop-down arrow a text box with drop-down hosts: 7 x 7, right and bottom aligned in the
// box, opening the list of the box's command 20000.
class IGridDropDownArrow {
public:
    virtual ~IGridDropDownArrow() = default;
    // The arrow's rectangle in the coordinates of the box's parent; empty: no arrow.
    virtual void GetControlRect(VRect& rect) = 0;
    // Opens and tracks the list; true when a choice was made.
    virtual bool HandleClick(VClic& click) = 0;
    // Draws the arrow, the painter's origin at the box's parent.
    virtual void Draw(VPainter& painter) = 0;
    virtual void GainFocus() = 0;
    virtual int32_t GetWidth() const = 0;
};
