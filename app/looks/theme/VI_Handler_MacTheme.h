// The theme look: form objects drawn by the Appearance Manager's theme calls, text by the theme
// text calls. It keeps the Platinum drawing for everything it does not replace (rounded
// rectangles, ovals, dials, button grids, the plain bevel button, the look colours and the
// button-grid geometry).
//
// The look manager owns two instances (looks 5 and 6, 6 being the look of a structure that names
// none); both are built with the number 5 and report 5.
//
// Drawing states passed to the theme calls (GetThemeDrawState): 7 unavailable and 8 unavailable
// inactive for a disabled object, 0 inactive for an enabled object that is not drawn active, else
// 2 pressed while fState is 1 and 1 active for any other state.
//
// Every theme button is drawn without erasing (the erase callback does nothing): the object is
// drawn over what the port already shows. The colour calls get the drawing context's depth, and
// a colour device when that depth is above 7.
//
// System conditions: "10.2" and "10.3" read GetSystemVersion when the drawing happens; "Mac OS X"
// is the start-up flag gRunningOnMacOSX; the content-fitting operations take 10.3 from the
// start-up flag gRunningOnMacOSX103.
#pragma once

#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "looks/platinum/VI_Handler_Platinum.h"

class VIObj;
class VI_Handler_MacTheme;

// The system version of the condition "10.2" (StartupValues.h has the 10.3 one).
constexpr int32_t kMacOSX102SystemVersion = 0x1020;

// What GetThemeButtonSpec fills: the theme kind, the drawing information and the label callback
// (null for none).
struct MacThemeButtonSpec {
    ThemeButtonKind fKind = 0;
    ThemeButtonDrawInfo fInfo{};
    ThemeButtonDrawUPP fLabelProc = nullptr;
};

// The user data of every theme button and tab call of this look; it lives on the caller's stack
// for one call. A clip region set in fClip is installed by the label callbacks before they draw
// text, and disposed of with the record.
class xMacThemeCallbackUserData {
public:
    xMacThemeCallbackUserData(VIObj* object, VI_Handler_MacTheme* handler)
        : fDrawnObject(object), fLookHandler(handler) {}
    virtual ~xMacThemeCallbackUserData();
    xMacThemeCallbackUserData(const xMacThemeCallbackUserData&) = delete;
    xMacThemeCallbackUserData& operator=(const xMacThemeCallbackUserData&) = delete;

    // The record as the user data value of a theme call, and back.
    URefCon AsRefCon() { return reinterpret_cast<URefCon>(this); }
    static xMacThemeCallbackUserData* FromRefCon(URefCon value) {
        return reinterpret_cast<xMacThemeCallbackUserData*>(value);
    }

    VIObj* fDrawnObject = nullptr;
    VI_Handler_MacTheme* fLookHandler = nullptr;
    RgnHandle fClip = nullptr;
};

// Saves the theme drawing state and normalises it; the saved state comes back (and is disposed
// of) when the guard goes.
class StNormalizeDrawingState {
public:
    StNormalizeDrawingState();
    ~StNormalizeDrawingState();
    StNormalizeDrawingState(const StNormalizeDrawingState&) = delete;
    StNormalizeDrawingState& operator=(const StNormalizeDrawingState&) = delete;

private:
    ThemeDrawingState fSaved = nullptr;
};

class VI_Handler_MacTheme : public VI_Handler_Platinum {
public:
    VI_Handler_MacTheme();
    ~VI_Handler_MacTheme() override;

    // Makes the five callback descriptors; Shutdown disposes of those that are set.
    void Setup(int16_t lookNumber) override;
    void Shutdown() override;
    // fBounds with top and left in by 2 and right in by 17 (height below 20) or 20: the text part
    // of a pop-up or combo box, left of its arrow.
    void GetContentRect(VIObj* object, Rect* content) override;
    // The theme text colour and the theme background of the kind, or the look colours.
    void ApplyColors(VIObj* object) override;
    // Kinds 14 and 19; kind 4 only on 10.2; kinds 5 to 7.
    bool IsButtonKind(VIObj* object) override;
    // The natural size of push buttons, radio buttons, check boxes, boolean fields and pop-ups;
    // the top-left corner stays.
    void FitToContent(VIObj* object, int16_t width, int16_t height) override;
    // Tab controls 5 outside fBounds; theme buttons their background bounds 2 outside; others
    // fBounds.
    void GetDrawRect(VIObj* object, Rect* rect) override;
    // Bevel buttons only.
    bool HasRollover(VIObj* object) override;
    bool UsesOffscreenWhenPrinting(VIObj* object) override;
    bool UsesOffscreenWhenRecording(VIObj* object) override;
    bool NeedsOffscreenTracking(VIObj* object) override;
    // The theme background of the window, erased over fBounds.
    void DrawBackground(VIObj* object) override;
    // Push buttons, radio buttons, check boxes and pop-up menus: one theme button each.
    void DrawPushButton(VIObj* object) override;
    void DrawCheckOrRadio(VIObj* object) override;
    void DrawPopUpMenu(VIObj* object) override;
    // The theme entry frames by frame style and object type, then the focus ring.
    void DrawFrame(VIObj* object) override;
    // A pop-up arrow button at the right and a framed text part.
    void DrawComboBox(VIObj* object) override;
    // True: objects in inactive windows are drawn inactive.
    bool UsesInactiveLook(VIObj* object) override;
    // Style 6 becomes 4 for the field-like object types and -1 (no frame) for the others.
    int16_t GetFrameStyle(VIObj* object) override;

    // fForceActive, else the window's activation (the drawing context's fActive).
    bool IsDrawnActive(VIObj* object);
    ThemeDrawState GetThemeDrawState(VIObj* object);
    // Whether the kind is drawn as a theme button; when it is, *spec is filled.
    bool GetThemeButtonSpec(VIObj* object, MacThemeButtonSpec* spec);
    // The theme brush of the window's background (by window class).
    ThemeBrush GetThemeBackgroundBrush(VIObj* object);
    // The theme entry frame around rect without touching its inside.
    void DrawThemeEditFrameOutside(VIObj* object, const Rect* rect, ThemeDrawState state);
    // The widest line of a length-byte text whose lines end at carriage returns.
    static int16_t MeasureThemeTextLines(const uint8_t* text, ThemeDrawState state,
                                         TextEncoding encoding);
    // Grows *rect until the theme button's content holds the text it was measured for (push
    // buttons); the mark area for radio buttons and check boxes; empty for other kinds.
    void GrowToThemeContent(VIObj* object, Rect* rect);
    // The size of a title under the theme font of the port, wrapped at maxWidth when asked.
    void MeasureThemeTitle(const uint8_t* text, int32_t length, int16_t* width, int16_t* height,
                           int16_t maxWidth, bool wrap, ThemeDrawState state,
                           TextEncoding encoding);

    // The theme callbacks this look passes.
    static void ButtonLabelCallback(const Rect* bounds, ThemeButtonKind kind,
                                    const ThemeButtonDrawInfo* info, URefCon userData,
                                    int16_t depth, Boolean isColorDev);
    static void CheckLabelCallback(const Rect* bounds, ThemeButtonKind kind,
                                   const ThemeButtonDrawInfo* info, URefCon userData, int16_t depth,
                                   Boolean isColorDev);
    // The user data value is the application icon's number.
    static void IconLabelCallback(const Rect* bounds, ThemeButtonKind kind,
                                  const ThemeButtonDrawInfo* info, URefCon userData, int16_t depth,
                                  Boolean isColorDev);
    static void NoEraseCallback(const Rect* bounds, URefCon eraseData, int16_t depth,
                                Boolean isColorDev);

    // --- Shapes, ranges, bevel parts and tabs ---
    // Rectangles and lines in the theme's bevel pens; raised, sunken and triple rectangles
    // leave fBounds (and fWidth, fHeight) inset by their frame.
    void DrawRectangle(VIObj* object) override;
    void DrawLine(VIObj* object) override;
    // Nothing for style 0; otherwise the line along the longer side.
    void DrawSeparator(VIObj* object) override;
    // The primary group under a theme title, always in drawing state 2.
    void DrawGroupBox(VIObj* object) override;
    // Thermometers as progress bars and rulers as sliders (DrawRuler draws through
    // DrawThermometer), then the base scale; option word 63 draws nothing.
    void DrawThermometer(VIObj* object) override;
    void DrawRuler(VIObj* object) override;
    void DrawScrollBar(VIObj* object) override;
    // The bevel button's inner and arrow rectangles, pop-up arrow and frame by style code.
    void LayoutBevel(Rect* inner, VIObj* object, VI_BevelInfoBlock* description) override;
    void DrawBevelArrow(VIObj* object, const Rect* arrow, int32_t state, bool enabled,
                        int32_t styleCode) override;
    void DrawBevelFrame(VIObj* object, const Rect* rect, int32_t state, bool enabled,
                        int32_t styleCode, int32_t menuMode) override;
    // The tabs along the side the justification names (see ThemeTabs.h), and their drawing.
    void LayoutTabs(VIObj* object) override;
    void DrawTabControl(VIObj* object) override;
    // The title of the tab being drawn (the description's fDrawnItem, taken once per tab).
    static void TabTitleCallback(const Rect* bounds, ThemeTabStyle style,
                                 ThemeTabDirection direction, int16_t depth, Boolean isColorDev,
                                 URefCon userData);

protected:
    // The drawing of kinds 4, 5, 6 and 14.
    void DrawThemeButtonObject(VIObj* object);
    // The depth the colour calls get, and whether that is a colour device.
    static int16_t ColorDepth(VIObj* object);
    static bool IsColorDevice(VIObj* object);
    // Disposes of the callback descriptors that are set.
    void DisposeCallbacks();

    ThemeButtonDrawUPP fButtonLabelProc = nullptr;
    ThemeButtonDrawUPP fCheckLabelProc = nullptr;
    ThemeButtonDrawUPP fIconLabelProc = nullptr;
    ThemeTabTitleDrawUPP fTabTitleProc = nullptr;
    ThemeEraseUPP fEraseProc = nullptr;
};
