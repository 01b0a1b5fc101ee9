// The base look handler: the protocol every control look follows and the sequences that run a
// drawing or a click the same way in every look.
//
// Each look derives from VI_Handler and replaces the operations it draws differently. The base
// draws every kind as an inverted rectangle of the object's bounds; DrawByKind dispatches on the
// descriptor's drawing kind:
//
//   0 DrawBackground   1 DrawLine        2 DrawRectangle     3 DrawGroupBox    4 DrawPushButton
//   5, 6 DrawCheckOrRadio                7 DrawBooleanField  8 DrawFrame       9 DrawOval
//  10 DrawRoundRect   11 DrawThermometer 12 DrawRuler       13 DrawDial       14 DrawPopUpMenu
//  15 DrawBevelControl 16 DrawButtonGrid 17 DrawSeparator   18 DrawTabControl 19 DrawComboBox
//  20 DrawScrollBar; any other kind draws nothing.
//
// Colours of a descriptor (fForeColor, fBackColor): -1 and -2 are the automatic colours, taken
// from the framework look of the handler's look number; any other value goes through
// ResolveLookColor (the look's own codes, the blends -50..-52, the theme codes -15..-7, -6..-1
// untouched, anything else 0xRRGGBB).
//
// Process-wide: the three style-name lists, built on first use and kept for the run.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/VObject.h"

class TabStripDrawing;
class VIObj;
class VI_Tracker;
class VI_BevelInfoBlock;
class VIntlMgr;
class VLookHandler;
class VFrameTextEdit;
class VPainter;
class VRect;
class VString;

// Directions of the scroll-button arrows.
constexpr int16_t kScrollArrowUp = 0;
constexpr int16_t kScrollArrowDown = 1;
constexpr int16_t kScrollArrowRight = 2;
constexpr int16_t kScrollArrowLeft = 3;

// Title justification codes the looks read; anything else is left (or the system default).
constexpr int16_t kTitleSystemJustification = 0;
constexpr int16_t kTitleRightJustification = 9;
constexpr int16_t kTitleCentreJustification = 11;

// The string list of the style names and its items.
constexpr int16_t kStyleNameList = 803;

// Option word of the handler's own text-edit frame.
constexpr uint32_t kHandlerTextEngineOptions = 0x44;

class VI_Handler : public VObject {
public:
    explicit VI_Handler(int16_t lookNumber);
    ~VI_Handler() override;
    VI_Handler(const VI_Handler&) = delete;
    VI_Handler& operator=(const VI_Handler&) = delete;

    // The look number the handler reports about itself (1..7).
    int16_t LookNumber() const { return fLookNumber; }

    // --- The look's operations, in their order. ---
    virtual void Setup(int16_t lookNumber);
    virtual void Shutdown();
    // Clears fNotDrawn; fData becomes the style-name list of the kind (kinds 0 and 4..7 the
    // third, 1..3 the first, 8 the second); other kinds leave fData as it is.
    virtual void GetStyleNames(VIObj* object);
    virtual void DrawByKind(VIObj* object);
    virtual int16_t GetHalfHeight(VIObj* object);
    virtual void SpareHookA();
    // fBounds inset by 2, then 16 more off the right.
    virtual void GetContentRect(VIObj* object, Rect* content);
    virtual bool SpareHookB();
    virtual void SpareHookC();
    virtual void SpareHookD();
    virtual void SpareHookE();
    virtual void SpareHookF();
    // GetColors, then they become the port's fore and back colours.
    virtual void ApplyColors(VIObj* object);
    virtual void GetColors(VIObj* object, RGBColor* fore, RGBColor* back);
    // True for kinds 4..7.
    virtual bool IsButtonKind(VIObj* object);
    virtual void FitToContent(VIObj* object, int16_t width, int16_t height);
    virtual void GetDrawRect(VIObj* object, Rect* rect);
    // False: the form object neither marks nor redraws the object when the mouse passes.
    virtual bool HasRollover(VIObj* object);
    virtual bool SpareHookG();
    virtual bool UsesOffscreenWhenPrinting(VIObj* object);
    virtual bool UsesOffscreenWhenRecording(VIObj* object);
    // Object types 18, 19 and 20 whose bevel description's style can be clicked.
    virtual bool NeedsOffscreenTracking(VIObj* object);
    virtual Rect GetBounds(VIObj* object);
    virtual void SpareHookH();
    virtual void GetExtraSize(VIObj* object, int16_t* horizontal, int16_t* vertical);
    virtual void DrawBackground(VIObj* object);
    virtual void DrawPushButton(VIObj* object);
    virtual void DrawCheckOrRadio(VIObj* object);
    virtual void DrawFrame(VIObj* object);
    virtual void DrawRectangle(VIObj* object);
    virtual void DrawRoundRect(VIObj* object);
    virtual void DrawThermometer(VIObj* object);
    virtual void DrawRuler(VIObj* object);
    virtual void DrawTabControl(VIObj* object);
    virtual void DrawButtonGrid(VIObj* object);
    virtual void DrawComboBox(VIObj* object);
    virtual void DrawPopUpMenu(VIObj* object);
    virtual void DrawGroupBox(VIObj* object);
    // The plain bevel, also what DrawBevelControl draws when the description gives nothing.
    virtual void DrawBevelButton(VIObj* object);
    virtual void DrawDial(VIObj* object);
    virtual void DrawLine(VIObj* object);
    // Two radio buttons for a title of two labels, else one check box; the descriptor's
    // rectangle, value, focus bit and kind come back as they were.
    virtual void DrawBooleanField(VIObj* object);
    virtual void DrawOval(VIObj* object);
    virtual void DrawSeparator(VIObj* object);
    virtual void DrawScrollBar(VIObj* object);
    // The bevel button composed from its description: the plain bevel (engraved when disabled)
    // for an invalid description or style 1; otherwise frame, background picture, picture,
    // title and menu arrow, in that order, each clipped to its own rectangle.
    virtual void DrawBevelControl(VIObj* object);
    virtual bool UsesInactiveLook(VIObj* object);
    // The text (length-byte characters, length bytes) in the rectangle; nothing for length 0.
    // The clip is limited to the rectangle and put back.
    virtual void DrawTitle(VIObj* object, const uint8_t* text, int16_t length, const Rect* rect,
                           int16_t justification, bool ignored, bool wrap, VIntlMgr* intlMgr);
    // The tab the point chose, -1 when the current tab did not change; also left in fPressed.
    // A click in a scroll button scrolls the strip and chooses nothing; a disabled tab is
    // never chosen. The strip and the tabs that change go into the window's pending update.
    virtual void ClickTab(VIObj* object, Point point, int32_t* tab);
    // The tab description's strip, panel, tab rectangles, visible range, overflow and scroll
    // buttons for the object's rectangle and the port's font (tabs d + 7 high, d the larger of
    // the tallest icon + 2 and the line height); fJustification becomes 0.
    virtual void LayoutTabs(VIObj* object);
    // The region the tabs are drawn in (the caller disposes of it): the strip and the visible
    // current tab, or with an overflow the strip left of the zigzag edge, reaching down to the
    // current tab's bottom; within the current clip.
    RgnHandle MakeTabClip(VIObj* object);
    // The look's own colour of a look colour code; false when it has none.
    virtual bool GetLookColor(int32_t code, RGBColor* color);
    virtual VLookHandler* GetFrameworkLookHandler();
    // Cells count from 1, row by row; false for a cell outside 1..columns x rows.
    virtual bool GetGridCellRect(const Rect* rect, int16_t cell, int16_t columns, int16_t rows,
                                 Rect* cellRect);
    // The cell under the point; defaultCell when the point lies outside the rectangle.
    virtual int16_t FindGridCell(const Rect* rect, int16_t columns, int16_t rows,
                                 int16_t defaultCell, Point point);
    // Draws the cell pressed or released. A cell outside 1..columns x rows draws nothing and
    // answers paramErr, so that it never reads as drawn; otherwise the status of resetting the
    // theme drawing state afterwards (noErr).
    virtual OSStatus DrawPressedGridCell(const Rect* rect, int16_t cell, int16_t columns,
                                         int16_t rows, bool pressed);
    virtual void ReleaseGridCell(VIObj* object);
    // The tracker of the descriptor's kind, or null when the kind is not tracked.
    virtual VI_Tracker* CreateTracker(VIObj* object);
    virtual int16_t GetFrameStyle(VIObj* object);
    // The inner rectangle of a bevel button into *inner; the description's button and arrow
    // parts are written. Base: the whole rectangle, no arrow part; with a menu and style 7 or
    // 1969 the arrow part is the rightmost 11 pixels, the button part ends before it and the
    // inner rectangle, ending there too, is inset by 2; without a menu and a style other than
    // 0 the inner rectangle is inset by 2.
    virtual void LayoutBevel(Rect* inner, VIObj* object, VI_BevelInfoBlock* description);
    // Base: nothing.
    virtual void DrawBevelArrow(VIObj* object, const Rect* arrow, int32_t state, bool enabled,
                                int32_t styleCode);
    // Base: only style 7, a face in the blend colours of the state with a frame, a separate
    // arrow area for menu mode 2 and a down triangle for any menu; other styles draw nothing.
    virtual void DrawBevelFrame(VIObj* object, const Rect* rect, int32_t state, bool enabled,
                                int32_t styleCode, int32_t menuMode);
    // False: the look does not set the title colour itself.
    virtual bool SetBevelTitleColor(VIObj* object, const Rect* rect, int32_t state, bool enabled,
                                    int32_t styleCode, int32_t menuMode);
    // SetBevelTitleColor; when it answered false and the object is disabled, the foreground
    // becomes look colour -15.
    void ApplyBevelTitleColor(VIObj* object, const Rect* rect, int32_t state, bool enabled,
                              int32_t styleCode, int32_t menuMode);

    // --- The shared sequences. ---
    // Begins the drawing context, applies the font, draws the kind (through an offscreen when
    // forced, or when the look asks for one while recording or printing), ends the context
    // restoring the colours. With erase set, the background copy is put back under the object
    // first.
    void DrawObject(VIObj* object, int16_t mode, bool eraseFirst, bool forceOffscreen);
    // The tracking sequence; true when the click counts.
    bool TrackObject(VIObj* object, Point mouse);
    // Begins the context, applies the colours and ends it leaving them set.
    void ApplyColorsOnly(VIObj* object, int16_t mode);
    // Puts the background copy (fBackgroundWorld) back under the object; nothing without one.
    void RestoreBackground(VIObj* object);
    // The colour of a look colour code into *rgb (left as it is for -6..-1).
    void ResolveLookColor(FormColor code, RGBColor* rgb);
    // Called by the look manager around the handler's life.
    void SetupAndClearOwned(int16_t lookNumber);
    void ShutdownAndRelease();

    // The handler's own text-edit frame, made once.
    void EnsureTextEngine();
    // Text, placement and the port's colour and font go into the frame; left aligned, single
    // line, no word wrap.
    void PrepareTextEngine(const VString& text, const Rect* rect);
    void MeasureTextEngine(int32_t* width, int32_t* height);
    void DrawTextEngine(VPainter* painter, const VRect& rect, bool flags, const VString* text);
    VFrameTextEdit* TextEngine() const { return fTextEngine; }

    // A small arrow of lines 7, 5, 3 and 1 pixels long centred in the rectangle.
    void DrawScrollArrowGlyph(const Rect* rect, int16_t direction);
    void DrawScrollButton(const Rect* rect, int16_t direction, bool enabled);
    // A downward triangle `width` pixels wide at its top row, or (grip) diagonal lines over the
    // lower right half of the rectangle.
    void DrawDownTriangle(const Rect* rect, int16_t width, bool grip);
    // The foreground becomes the average of the foreground and the background.
    void BlendForeWithBack();
    // Styles 0 and 1 make the object one pixel thick along its longer side.
    void StraightenToLine(VIObj* object);
    // An object of type 26 titled "!".
    bool IsBangPopUp(VIObj* object);

protected:
    // The laid-out tab control of the descriptor drawn in the look's parts (TabStrip.h): the
    // panel, the visible tabs, the torn edge in the framework's dark shadow and shadow, the
    // scroll buttons; the clip comes back as it was. Nothing without a description.
    void DrawTabStrip(VIObj* object, TabStripDrawing& look);
    // A framework colour code set as the port's fore or back colour through the framework look
    // handler; nothing without one.
    void SetForeFromFramework(int32_t code);
    void SetBackFromFramework(int32_t code);

private:
    int16_t fLookNumber;
    VFrameTextEdit* fTextEngine = nullptr;
};

// `first` weighted by weight/255 against `second`; with keepFirst and a white second colour
// the answer is the first colour. Each channel is computed on its high byte and doubled into
// 16 bits (byte x 257).
void BlendColors(const RGBColor& first, const RGBColor& second, int32_t weight, bool keepFirst,
                 RGBColor* out);

// The port's colours of a pair of form-object colours: both 0 or more are set directly
// (0xRRGGBB); otherwise the handler's (null: the current look's) automatic or look colours for
// a kind-0 object.
void SetLookColors(FormColor fore, FormColor back, VI_Handler* handler, bool forceActive);
// The same for an object type: with a negative colour the kind of the type decides the
// automatic colours.
void SetLookColorsForType(FormColor fore, FormColor back, int16_t objectType, VI_Handler* handler,
                          bool forceActive);
// The kind SetLookColorsForType gives an object type.
int16_t KindForColorType(int16_t objectType);

// The three style-name lists (null until built, or when they could not be allocated).
Handle GetStyleNameList(int index);
