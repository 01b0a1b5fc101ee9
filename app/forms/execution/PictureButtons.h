// Picture buttons (display kind 27) and picture pop-up menus (kind 17): a picture divided into
// a grid of equal cells, numbered row by row from 1, whose value picks the cell shown. A picture
// button holds its frame number from 0 and steps through its frames when clicked or on a
// timer; a menu holds the chosen cell from 1. The settings come from the object
// (VPictureButtonInfoBlock, VFormObject_Control.h).
//
// Settings left damaged in a stored form (no columns or rows, or fewer than none) divide
// nothing: such an object draws the gray frame of a missing picture and never tracks.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/Menus.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

class VFormContext;
class VFormObject;
struct VPictureButtonInfoBlock;

// Cell n (from 1) of the rectangle divided into columns and rows with gaps between cells (h
// across, v down): when the width (or the height) modulo the columns (rows) is 1 the far edge
// first moves in by a pixel, given back to the last column (row); each step advances the near
// edge by the remaining length divided by the columns (rows) left, plus the gap. False, *out
// untouched, for no columns or rows or a cell outside 1..columns x rows.
bool GetGridCellRect(const Rect& rect, int32_t cell, int32_t columns, int32_t rows, Point gaps,
                     Rect* out);
// The cell (row x columns + column + 1) under the point by the same divisions; defaultCell for
// a point outside the rectangle or no columns or rows.
int32_t FindGridCellAtPoint(const Rect& rect, int32_t columns, int32_t rows, Point point,
                            int32_t defaultCell);

// The frames of a picture button: columns x rows (2 when that is 1), one less for a disabled
// cell, one less again for a rollover frame when more than 2 remain; 0 for damaged settings.
int32_t PictureButtonFrameCount(const VPictureButtonInfoBlock& info);

// Draws the cell of the picture onto the rectangle: the picture scaled so that the cell falls
// exactly onto it, clipped to it; dimmed by a gray pattern in the notPatBic mode. Without a
// picture, or with damaged settings, the rectangle is framed in a gray pattern.
void DrawPictureGridCell(VFormObject* object, const VPictureButtonInfoBlock& info, const Rect& rect,
                         int32_t cell, bool dim);
// The frame an object shows (value + 1 for a button, the value for a menu; a disabled object
// its disabled cell or its frame dimmed; a pointed-at rollover button its rollover frame),
// drawn into its bounds.
void DrawPictureButtonFrame(VFormObject* object, bool isMenu);
void DrawPictureButton(FormRecordHandle record);
void DrawPictureMenu(FormRecordHandle record);

// A click on a picture button (null: a press from the keyboard): see the frame rules in the
// implementation. True when the value moved or the button returned to its first frame.
bool TrackPictureButton(FormRecordHandle record, const EventRecord* event);
// One idle step: the rollover flag follows the pointer; a timer steps the frame. Whether the
// button must be drawn again.
bool AnimatePictureButton(VFormContext* context, FormRecordHandle record);

// A click on a picture pop-up menu at the global point: the picture, with its margins, pops up
// there as a custom menu (a free id from 2578 up, drawn by PictureMenuDefProc), moved above and
// then to the left of the point when it would leave the desktop; callbacks to the language are
// held back while it is open. A chosen cell that differs from the value becomes the value and
// the object is invalidated. True when a cell was chosen; false for a disabled object, one
// without a picture or with damaged settings, or when nothing was chosen.
bool TrackPictureMenu(FormRecordHandle record, Point where);
// The definition procedure of the picture pop-up menu (only the menu TrackPictureMenu has open
// is served): size (the picture plus twice the margins), placement at the point, the theme
// answer, the cell under the pointer (redrawn when it changes) and drawing (the picture with
// the value's cell in a 2-pixel gray frame and the cell under the pointer in a 3-pixel black
// frame inside a 1-pixel white one).
void PictureMenuDefProc(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt,
                        int16_t* whichItem);
