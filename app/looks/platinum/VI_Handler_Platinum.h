// The Platinum look: light gray faces, one-pixel white and gray bevels and accent colours.
//
// Frame styles of every painter here: 0 none, 1 and 7 plain, 2 gray (dotted), 3 raised,
// 4 sunken, 5 triple (a three-ring frame or a well), 6 automatic (GetFrameStyle turns it into
// sunken for the field-like object types and into no frame for the others).
//
// Colour codes: GetLookColor answers -1..-6 from the gray ramp; a painter that takes a colour
// code (the colour well) uses grays for -1..-4 and shades of the code's 0xRRGGBB colour for
// anything else (PlatinumColors.h).
//
// The painters draw in the current port in local coordinates. The drawing context puts the
// port's pen, colours and text settings back after each drawing, so a painter may leave them
// changed; DrawPlatinumFrame, DrawColorWellFrame, DrawOval and DrawFrame put them back
// themselves, because other looks call them in the middle of their own drawing.
#pragma once

#include "looks/core/LookNumbers.h"
#include "looks/core/VI_Handler.h"

// The frame styles of this look.
constexpr int16_t kPlatinumStyleNone = 0;
constexpr int16_t kPlatinumStylePlain = 1;
constexpr int16_t kPlatinumStyleGray = 2;
constexpr int16_t kPlatinumStyleRaised = 3;
constexpr int16_t kPlatinumStyleSunken = 4;
constexpr int16_t kPlatinumStyleTriple = 5;
constexpr int16_t kPlatinumStyleAutomatic = 6;
constexpr int16_t kPlatinumStylePlain2 = 7;

// The mark icon of a radio button (kind 5) or check box (kind 6): by value (0 off, 2 with the
// three-state flag mixed, anything else on), then disabled, pressed (a state other than 0, 2
// and 3) or normal. Radio marks are 880..885 and 892..894, check marks 886..891 and 895..897.
int16_t PlatinumMarkIcon(int16_t kind, int32_t value, uint8_t flags, int32_t state);

class VI_Handler_Platinum : public VI_Handler {
public:
    VI_Handler_Platinum();
    // The theme look builds its base with its own number.
    explicit VI_Handler_Platinum(int16_t lookNumber);

    void Setup(int16_t lookNumber) override;
    void Shutdown() override;
    // fBounds inset by 2, then 27 more off the right (the text part of a pop-up or combo box).
    void GetContentRect(VIObj* object, Rect* content) override;
    void FitToContent(VIObj* object, int16_t width, int16_t height) override;
    // Radio buttons, check boxes and boolean fields; otherwise the base rule.
    bool NeedsOffscreenTracking(VIObj* object) override;
    void DrawBackground(VIObj* object) override;
    // The default ring (shaded, or flat gray when disabled) 3 pixels out, the round outline,
    // the face (0x6666 pressed, 0xDDDD otherwise), the centred title and, when enabled, the
    // raised or pressed bevel.
    void DrawPushButton(VIObj* object) override;
    // The mark icon (PlatinumMarkIcon) in a 12 x 12 square at the left, centred vertically, and
    // the title 4 pixels right of it: wrapped within the room left when it holds a return or
    // does not fit, else on one centred line; a focused object's title box is framed in gray.
    void DrawCheckOrRadio(VIObj* object) override;
    // The face, the title (from 26 pixels wide) left of the arrow part, and the arrow part with
    // its separator (from 24 pixels wide); a "!" pop-up of type 26 draws nothing.
    void DrawPopUpMenu(VIObj* object) override;
    // Type 26 draws as a pop-up; otherwise an arrow part 23 pixels wide at the right and a
    // framed white text part.
    void DrawComboBox(VIObj* object) override;
    // The bar and the scale (PlatinumThermometers.h); nothing for options 63.
    void DrawThermometer(VIObj* object) override;
    // The track, the thumb and the scale (PlatinumRulersDials.h); nothing for options 63.
    void DrawRuler(VIObj* object) override;
    // The half-disc gauge with its needle and rim; engraved when disabled.
    void DrawDial(VIObj* object) override;
    void DrawFrame(VIObj* object) override;
    // Styles 3, 4 and 5 draw a bevel or a well and move fBounds inside it (fWidth and fHeight
    // follow).
    void DrawRectangle(VIObj* object) override;
    void DrawRoundRect(VIObj* object) override;
    void DrawGroupBox(VIObj* object) override;
    void DrawLine(VIObj* object) override;
    void DrawOval(VIObj* object) override;
    void DrawSeparator(VIObj* object) override;
    void DrawScrollBar(VIObj* object) override;
    bool GetLookColor(int32_t code, RGBColor* color) override;
    // Button grids: columns x rows cells numbered from 1 row by row, the leftover pixels going
    // to the cells on the left and top.
    bool GetGridCellRect(const Rect* rect, int16_t cell, int16_t columns, int16_t rows,
                         Rect* cellRect) override;
    int16_t FindGridCell(const Rect* rect, int16_t columns, int16_t rows, int16_t defaultCell,
                         Point point) override;
    // Shifts the cell's contents one pixel down and right (pressing) or back, edges it, and
    // leaves the pen and colours normal (the reset's status); a cell outside the grid draws
    // nothing and answers paramErr.
    OSStatus DrawPressedGridCell(const Rect* rect, int16_t cell, int16_t columns, int16_t rows,
                                 bool pressed) override;
    // The white and gray 7 edges of every cell, the grid lines in the fore colour, and the cell
    // of fValue pressed.
    void DrawButtonGrid(VIObj* object) override;
    // Shifts the inside of a pressed bevel button back up and left.
    void ReleaseGridCell(VIObj* object) override;
    // The plain 3D frame: raised, or pressed (its contents shifted down and right) when fValue
    // is neither 0 nor 2.
    void DrawBevelButton(VIObj* object) override;
    int16_t GetFrameStyle(VIObj* object) override;

    // The bevel of a style on the rectangle's own edge (styles 1, 2, 3, 4, 5 and 7; others draw
    // nothing).
    void DrawPlatinumFrame(const Rect& rect, int16_t style);
    // A four-pixel well in the grays (codes -1..-4) or in shades of the code's colour.
    void DrawColorWellFrame(const Rect& rect, int32_t colorCode);

    // Tab controls: tabs d + 10 high (d the larger of the tallest icon + 2 and the line
    // height), laid out as the base look does; the clicks are the base look's.
    void LayoutTabs(VIObj* object) override;
    // The panel in black, 0xEEEE and 0x8888, the tabs (the others on a 0xCCCC face), icons and
    // labels, the torn edge and the two scroll buttons of an overflow.
    void DrawTabControl(VIObj* object) override;
    // The region the tabs are drawn in (the caller disposes of it): the strip and the visible
    // current tab, or with an overflow the strip left of the zigzag edge; within the clip.
    RgnHandle MakeTabControlClip(VIObj* object);
    // A raised 3D button in the framework colours with an arrow pointing right (direction 2)
    // or left (3).
    void DrawTabScrollButton(const Rect& rect, int16_t direction);
    // The arrow of four vertical runs centred in the rectangle, in the current fore colour.
    void DrawTabScrollArrow(const Rect& rect, int16_t direction);
};
