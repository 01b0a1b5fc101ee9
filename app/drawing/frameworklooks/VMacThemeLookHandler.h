// The theme look (entries 4, 5 and 6 of the look table, the default): the widgets the
// Appearance Manager can draw are drawn with its calls, inside a draw context; every other
// widget kind, and every colour, font and metric the theme does not answer, is handed to the
// embedded grey look.
#pragma once

#include <kzmac/Appearance.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>

#include <cstdint>

#include "drawing/VCopLookHandler.h"
#include "drawing/frameworklooks/VLookHandler.h"

class VIcon;
class VPainter;

// The bracket around Appearance drawing into a painter's port: the port, world and theme
// drawing state are kept and put back. While the port records a picture (or the painter
// prints) the drawing goes into an offscreen copy of the rectangle, which End copies back, so
// that the picture receives it as pixels.
class VMacThemeDrawContext {
public:
    VMacThemeDrawContext() = default;
    // Ends a context still begun.
    virtual ~VMacThemeDrawContext();
    VMacThemeDrawContext(const VMacThemeDrawContext&) = delete;
    VMacThemeDrawContext& operator=(const VMacThemeDrawContext&) = delete;

    // The rectangle is in port coordinates. 0 on success; the offscreen world's error when it
    // cannot be made (drawing then goes to the port). paramErr, and nothing begun, when the
    // painter has no live port or a context is already begun.
    OSStatus Begin(VPainter* painter, const Rect& rect);
    void End();

    bool IsBegun() const { return fBegun != 0; }
    // The depth of the painter's world while begun.
    int16_t GetDepth() const { return fDepth; }
    // The offscreen world drawing goes into, null when it goes to the port.
    GWorldPtr GetOffscreenWorld() const { return fOffscreen; }

private:
    int32_t fBegun = 0;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
    CGrafPtr fWorld = nullptr;
    ThemeDrawingState fSavedState = nullptr;
    int16_t fDepth = 0;
    GWorldPtr fOffscreen = nullptr;
    Rect fRect{0, 0, 0, 0};
};

// The label procedure of the theme's check boxes and radio buttons: copies the label bounds the
// Appearance Manager hands it into the Rect its user data points to (none for null data).
void LabelRectProc(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
                   URefCon userData, int16_t depth, Boolean isColorDevice);

class VMacThemeLookHandler : public VLookHandler {
public:
    VMacThemeLookHandler();
    ~VMacThemeLookHandler() override;
    VMacThemeLookHandler(const VMacThemeLookHandler&) = delete;
    VMacThemeLookHandler& operator=(const VMacThemeLookHandler&) = delete;

    bool DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left, int32_t top,
                    int32_t width, int32_t height, const VString* text, void* extra) override;
    // 60 to 64 from the Appearance Manager's brushes and text colours; the rest the fallback's.
    PackedColor GetColor(int32_t code) override;
    // Kinds 0 to 7 the Appearance Manager's fonts on Mac OS X; before it, the fallback's.
    bool GetFont(CGrafPtr port, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                 uint8_t* italic) override;
    int32_t GetMetric(int32_t code) override;

    // 1 when the Appearance Manager 1.1 or later was there at construction.
    int32_t GetAppearance11Flag() const { return fAppearance11; }
    // Null until the first drop-down arrow button.
    const VIcon* GetArrowIcon() const { return fArrowIcon; }

private:
    // The widgets DrawWidget hands on, each in its port rectangle: the label in a colour code
    // (left-aligned 0 or centred 1, vertically centred), the sunken field, the header buttons
    // and cells, check boxes and radio buttons, and the list header buttons.
    void DrawLabel(VPainter* painter, const VString* text, int32_t code, int32_t hAlign, int64_t x,
                   int64_t y, int64_t w, int64_t h);
    void DrawSunkenField(VPainter* painter, int32_t state, int32_t left, int32_t top, int32_t width,
                         int32_t height, const Rect& portRect, const VString* text);
    void DrawHeaderWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left, int32_t top,
                          int32_t width, int32_t height, const Rect& portRect, const VString* text);
    void DrawButtonWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left, int32_t top,
                          int32_t width, int32_t height, const Rect& portRect, const VString* text);
    void DrawListHeader(VPainter* painter, int32_t state, const Rect& portRect, const void* extra);
    bool DrawMenuWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left, int32_t top,
                        int32_t width, int32_t height, const VString* text, const void* extra);
    void DrawWholeScrollBar(VPainter* painter, int32_t state, int32_t width, int32_t height,
                            const Rect& portRect, const void* extra);
    void DrawArrowIcon(VPainter* painter, int32_t state, int32_t left, int32_t top, int32_t width,
                       int32_t height);

    VIcon* fArrowIcon = nullptr;
    int32_t fAppearance11 = 0;
    VCopLookHandler fFallback;
    VMacThemeDrawContext fDrawContext;
    ThemeButtonDrawUPP fLabelProc = nullptr;
};
