// The painter: the drawing context through which frames, views, grids, menus and framework
// looks draw into one QuickDraw port. It keeps its own copy of the drawing state (colours,
// patterns, modes, line width, font) and applies it to the port lazily, only before an
// operation that needs it and only when it changed: dirty flags and the colours the port last
// received say when. It keeps an origin offset for nested frames, a stack of saved clips, a
// stack of text pen positions and, for the screen painter, the buffer through which one frame's
// drawing goes offscreen (ScreenPainters.h).
//
// Rules that hold for every painter:
//  - Without a port (never attached, forgotten, a failed world) a painter draws, clips and
//    fills nothing, measures 0 and makes no port current; a disposed port counts as none.
//  - Text and font metrics need the font buffer. When it cannot be made, text draws nothing,
//    measures 0 and the metrics answer 0; the buffer is asked for again on the next call.
//  - Port coordinates are clamped to the 16-bit range, never wrapped.
#pragma once

#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>

#include <cstdint>
#include <vector>

#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/TextBoxProcs.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VRegion.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VStack.h"
#include "toolbox/core/VUniString.h"

class VFontBuffer;
class VIcon;
class VPicture;
class VString;

// What the painter reads of a frame of the UI framework: its position in its window and on the
// screen, its size, and whether it is a scrolled view and where it is scrolled to. The
// framework's frames answer it; tests bring their own.
class IPainterFrame {
public:
    virtual void GetWindowOrigin(int32_t* h, int32_t* v) const = 0;
    virtual void GetScreenOrigin(int32_t* h, int32_t* v) const = 0;
    virtual int32_t GetFrameWidth() const = 0;
    virtual int32_t GetFrameHeight() const = 0;
    virtual bool IsScrolledView() const = 0;
    virtual void GetScrollPosition(int32_t* h, int32_t* v) const = 0;

protected:
    ~IPainterFrame() = default;
};

// The painter's own looks: the Windows look and the theme look.
enum class PainterLook : int16_t { kWindows = 3, kTheme = 5, kConstructing = -3 };

// Font dirty bits: remake the font buffer, set the port's font, read the metrics.
constexpr int16_t kFontDirtyBuffer = 1;
constexpr int16_t kFontDirtyPort = 2;
constexpr int16_t kFontDirtyMetrics = 4;
constexpr int16_t kFontDirtyAll = 7;

// Face bits of the painter's font.
constexpr uint8_t kFaceBold = 1;
constexpr uint8_t kFaceItalic = 2;
constexpr uint8_t kFaceUnderline = 4;
constexpr uint8_t kFaceOutline = 8;

// Pen and text mode codes.
constexpr int16_t kModeCopy = 0;
constexpr int16_t kModeOr = 1;
constexpr int16_t kModeXor = 2;
constexpr int16_t kModeOrAlso = 8;

// Pattern codes of MakePattern; codes outside 0..12 leave a pattern as it was.
constexpr int16_t kPatternWhite = 0;
constexpr int16_t kPatternBlack = 6;
constexpr int16_t kPatternLastCode = 12;

// Look colour codes the painter uses: white (backgrounds) and black (lines, text).
constexpr int32_t kLookColorBackground = 0;
constexpr int32_t kLookColorForeground = 10;
// Font kind of the painter's default font.
constexpr int32_t kFontKindDefault = 5;

// Character sets of text runs: Mac bytes, ANSI bytes; any other value is UTF-16.
constexpr int32_t kRunMac = 0;
constexpr int32_t kRunAnsi = 1;
constexpr int32_t kRunUnicode = 2;

// Side of the grow icon's corner.
constexpr int16_t kGrowIconSize = 15;

// Icon variants of DrawIcon: as it is, darkened for a selected item, lightened for a disabled
// one.
constexpr int32_t kIconPlain = 0;
constexpr int32_t kIconDarkened = 1;
constexpr int32_t kIconLightened = 2;

// Copy codes of CopyPixelsTo beyond the transfer modes 0 to 7 they stand for themselves:
// transparent, and blend at the painter's copy blend level. Any other code copies.
constexpr int32_t kCopyCodeTransparent = 8;
constexpr int32_t kCopyCodeBlend = 10;

// A rectangle in 32-bit port coordinates.
struct PortRect32 {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};

class VPainter : public VObject {
public:
    // A painter on the port (or none) that owns the port state when asked.
    VPainter(CGrafPtr port, bool ownsPortState);
    // A painter without a port that owns the port state.
    VPainter();
    ~VPainter() override;
    VPainter(const VPainter&) = delete;
    VPainter& operator=(const VPainter&) = delete;

    // Buffering; the base painter does nothing (the screen painter diverts into a world).
    virtual int32_t BeginBuffered(const IPainterFrame* frame);
    virtual void EndBuffered(bool keep);
    virtual void EndBufferedRect(const VRect& rect, bool keep);
    virtual void EndBufferedRegion(VRegion* region, bool keep);
    virtual void ResetState();
    virtual void DisposeBuffer();
    virtual bool PainterSpareHook();
    virtual bool IsPrintingHook();
    virtual int32_t GetOffscreenWidth();
    virtual int32_t GetOffscreenHeight();

    // Ports.
    void AttachPort(CGrafPtr port);
    void DetachPort(bool forget);
    void BeginDrawing(CGrafPtr port);
    void EndDrawing();
    void ResetToLookDefaults();
    VPainter* AsPainter() { return this; }
    CGrafPtr GetDrawingPort() const { return fDrawingPort; }
    CGrafPtr GetAttachedPort() const { return fAttachedPort; }
    bool IsBuffered() const { return fDrawingPort != fAttachedPort; }
    bool OwnsPortState() const { return fOwnsPortState; }
    uint32_t GetNestingDepth() const { return fNestingDepth; }
    int32_t GetSerialNumber() const { return fSerialNumber; }

    // Look.
    int32_t SetLook(int32_t look);
    int32_t GetLook() const { return static_cast<int32_t>(fLook); }
    VLookHandler* GetLookHandler() const { return fLookHandler; }
    PackedColor GetLookColor(int32_t code) const;
    void SetLineColorFromLook(int32_t code);
    void SetFillColorFromLook(int32_t code);
    void SetBackColorFromLook(int32_t code);
    void SetTextColorFromLook(int32_t code);
    void SetFontFromLook(int32_t kind);
    // The same from a given handler, for a look that draws through a painter of another look.
    void SetFontFromLook(VLookHandler& handler, int32_t kind);

    // Colours, patterns, modes and line width: stored, applied by the next drawing.
    void SetLineColor(PackedColor color);
    void SetLineColorRGB(uint8_t red, uint8_t green, uint8_t blue);
    void SetFillColor(PackedColor color);
    void SetFillColorRGB(uint8_t red, uint8_t green, uint8_t blue);
    void SetBackColor(PackedColor color);
    void SetTextColor(PackedColor color);
    void SetTextColorRGB(uint8_t red, uint8_t green, uint8_t blue);
    PackedColor GetFillColor() const { return fFillColor; }
    PackedColor GetLineColor() const { return fLineColor; }
    PackedColor GetBackColor() const { return fBackColor; }
    PackedColor GetTextColor() const { return fTextColor; }
    void GetTextColorRGB(uint8_t* red, uint8_t* green, uint8_t* blue) const;
    void SetLinePattern(int16_t code);
    void SetLinePatternBits(const uint8_t bits[8]);
    void GetLinePatternBits(uint8_t bits[8]) const;
    void SetFillPattern(int16_t code);
    void SetFillPatternBits(const uint8_t bits[8]);
    void GetFillPatternBits(uint8_t bits[8]) const;
    static void MakePattern(int16_t code, uint8_t bits[8]);
    int16_t SetPenMode(int16_t code);
    int16_t SetTextMode(int16_t code);
    int16_t GetPenMode() const { return fPenMode; }
    int16_t GetTextMode() const { return fTextMode; }
    void SetLineWidth(double width);
    double GetLineWidth() const { return fLineWidth; }
    uint8_t SetCopyBlendLevel(uint8_t level);
    uint8_t GetCopyBlendLevel() const { return fCopyBlendLevel; }
    PackedColor GetCopyForeColor() const { return fCopyForeColor; }
    PackedColor GetCopyBackColor() const { return fCopyBackColor; }

    // Font: every change marks all font dirty bits.
    void SetFontName(const VString& name);
    void SetFontSize(double size);
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    void GetFontName(VString* name) const;
    double GetFontSize() const { return fFontSize; }
    bool IsBold() const { return (fFace & kFaceBold) != 0; }
    bool IsItalic() const { return (fFace & kFaceItalic) != 0; }
    bool IsUnderline() const { return (fFace & kFaceUnderline) != 0; }
    bool IsOutline() const { return (fFace & kFaceOutline) != 0; }
    uint8_t GetFace() const { return fFace; }
    int16_t GetFontDirtyBits() const { return fFontDirty; }
    const VFontBuffer* GetFontBuffer() const { return fFontBuffer; }
    // Applies what the need bits ask of the font; false when there is no port or no font
    // buffer (text then draws nothing and measures 0).
    bool ApplyFontState(int16_t need);
    // False when the buffer cannot be made; the font then stays dirty.
    bool RebuildFontBuffer();

    // Offsets, pens and clips.
    void PushOffset(int32_t h, int32_t v);
    void PopOffset();
    int32_t GetOffsetLeft() const { return fOffsetLeft; }
    int32_t GetOffsetTop() const { return fOffsetTop; }
    void GetBufferOrigin(int32_t* h, int32_t* v) const;
    void GetOrigin(int32_t* h, int32_t* v) const;
    void SetTextPen(double h, double v);
    void GetTextPen(double* h, double* v) const;
    void PushTextPen();
    void PopTextPen();
    void PushClip(bool clipToBounds);
    void PopClip();
    size_t GetClipDepth() const { return fClipStack.size(); }

    // State application for the drawing operations.
    void ApplyLineState();
    void ApplyFillState();
    void ApplyTextState();
    void ApplyEraseState();
    void RestoreAfterErase();
    // Dirty flags, for tests and subclasses.
    bool IsLineDirty() const { return fLineDirty; }
    bool IsFillDirty() const { return fFillDirty; }
    bool IsBackDirty() const { return fBackDirty; }
    bool IsTextModeDirty() const { return fTextModeDirty; }
    PackedColor GetPortForeColor() const { return fPortForeColor; }
    PackedColor GetPortBackColor() const { return fPortBackColor; }
    bool IsGrowIconPending() const { return fGrowIconPending; }

    // Lines, rectangles and regions.
    void DrawLine(int32_t ha, int32_t va, int32_t hb, int32_t vb);
    void DrawLineBy(int32_t h, int32_t v, int32_t dh, int32_t dv);
    void DrawBentLine(int32_t h, int32_t v, int32_t dha, int32_t dva, int32_t dhb, int32_t dvb);
    // The end points a line of the current width is stroked between (port coordinates in and
    // out, before clamping).
    void AdjustLineEnds(int64_t* ha, int64_t* va, int64_t* hb, int64_t* vb) const;
    void StrokeLineInPort(int64_t ha, int64_t va, int64_t hb, int64_t vb);
    void PaintRect(const VRect& rect);
    void PaintRect(int32_t h, int32_t v, int32_t width, int32_t height);
    void FrameRect(const VRect& rect);
    void FrameRect(int32_t h, int32_t v, int32_t width, int32_t height);
    void PaintFrameRect(const VRect& rect);
    void PaintFrameRect(int32_t h, int32_t v, int32_t width, int32_t height);
    void EraseRect(const VRect& rect);
    void EraseRect(int32_t h, int32_t v, int32_t width, int32_t height);
    void FrameRegion(VRegion* region);
    void InvertRegion(VRegion* region);
    void ScrollRect(const VRect& rect, int32_t dh, int32_t dv);

    // Clipping.
    void ClipToRect(const VRect& rect, bool intersect);
    void ClipToFrame(const IPainterFrame* frame, const VRect* inner, bool intersect);
    void ClipToRegion(VRegion* region, bool intersect);
    void ClipToOffsetRegion(const VRegion* region, bool intersect);
    bool IsRectVisible(const VRect& rect) const;
    bool IsFrameVisible(const IPainterFrame* frame) const;

    // Look widgets and the grow icon.
    void DrawLookWidget(int32_t kind, int32_t state, int32_t h, int32_t v, int32_t width,
                        int32_t height, const VString* label, void* extra);
    void DrawGrowIcon();

    // Icons, pictures and pixel copies. The icon is drawn at its rectangle (plus the offset)
    // into the drawing port, which the caller has made current; an icon without its three
    // images draws nothing.
    void DrawIcon(const VIcon* icon, int32_t variant);
    void DrawIconSelected(const VIcon* icon);
    void DrawIconDisabled(const VIcon* icon);
    // Where the picture goes in its area by its placement, and the area, both in port
    // coordinates. A picture without a positive natural size is placed with size 0 when scaled.
    void PlacePicture(const VPicture& picture, PortRect32* pictureRect, PortRect32* areaRect) const;
    // Draws the picture by its placement and drawing mode. Nothing without picture data or
    // when its width or height is 0 or less; data of another kind is first replaced by a
    // converted copy (nothing when none can be made).
    void DrawPicture(VPicture* picture);
    // Copies the pixels of the source rectangle onto the destination painter's rectangle by the
    // copy code, in the copy colours; the current port is kept.
    void CopyPixelsTo(const VRect& source, VPainter* destination, const VRect& destinationRect,
                      int32_t code);

    // Text.
    void DrawText(const void* chars, int32_t count, int32_t charSet);
    void DrawString(const VString& text);
    float MeasureText(const void* chars, int32_t count, int32_t charSet);
    float MeasureString(const VString& text);
    float MeasureChar(uint8_t byte, int32_t charSet);
    float GetCharWidth(UniChar ch);
    int16_t GetFontAscent();
    int16_t GetLineHeight();
    bool GetFontFlag();
    void DrawTextBox(const VString& text, int32_t hAlign, int32_t vAlign, int32_t h, int32_t v,
                     int32_t width, int32_t height, bool themed);
    void DrawPlainTextBox(const uint8_t* bytes, int32_t count, int32_t top, int32_t left,
                          int32_t bottom, int32_t right, int16_t justification);

protected:
    // Makes the drawing port current (no device); false when there is no live one.
    bool MakeDrawingPortCurrent() const;
    // The QuickDraw rectangle of a painter rectangle: offset and clamped.
    Rect ToPortRect(int32_t h, int32_t v, int32_t width, int32_t height) const;
    // Every state must be applied again (a new drawing port).
    void MarkAllDirty();
    // Sets the port's clip to the shape, or to its intersection with the current clip.
    void SetPortClip(RgnHandle shape, bool intersect);
    // The buffered frame, while a screen painter buffers: what BeginBuffered pushed.
    struct BufferEntry {
        const IPainterFrame* frame = nullptr;
        CGrafPtr previousWorld = nullptr;
        GDHandle previousDevice = nullptr;
        GWorldPtr world = nullptr;
        int32_t windowLeft = 0;
        int32_t windowTop = 0;
        // The window's clip before buffering; it comes back when the buffer ends, whatever
        // the clip stack holds by then.
        RgnHandle savedClip = nullptr;
        // How many clips were saved before buffering: those above it belong to the world.
        size_t clipDepth = 0;
    };

    // Shared by the screen painter. Held in a vector: its entries are addresses that need not
    // lie in the arena.
    std::vector<BufferEntry> fBufferStack;
    std::vector<RgnHandle> fClipStack;
    CGrafPtr fDrawingPort = nullptr;
    CGrafPtr fAttachedPort = nullptr;
    int32_t fOffsetLeft = 0;
    int32_t fOffsetTop = 0;
    PackedColor fPortBackColor = PackedColor::kNone;
    PackedColor fPortForeColor = PackedColor::kNone;
    int16_t fFontDirty = kFontDirtyAll;
    bool fLineDirty = true;
    bool fFillDirty = true;
    bool fBackDirty = true;
    bool fTextModeDirty = true;
    bool fGrowIconPending = false;
    bool fOwnsPortState = true;

private:
    void ResetPortToDefaults() const;
    void SetFontFromHandler(VLookHandler* handler, int32_t kind);
    void ApplyPenMode() const;

    uint32_t fNestingDepth = 0;
    int32_t fSerialNumber = 0;
    PainterLook fLook = PainterLook::kConstructing;
    VLookHandler* fLookHandler = nullptr;
    VLongStack fOffsetStack;
    VLongStack fTextPenStack;
    double fLineWidth = 1.0;
    PackedColor fLineColor = PackedColor::kNone;
    uint8_t fLinePattern[8]{};
    uint8_t fFillPattern[8]{};
    PackedColor fFillColor = PackedColor::kNone;
    PackedColor fBackColor = PackedColor::kNone;
    PackedColor fTextColor = PackedColor::kNone;
    PackedColor fCopyForeColor = MakePackedColor(0);
    PackedColor fCopyBackColor = MakePackedColor(0x00FFFFFF);
    int16_t fPenMode = kModeCopy;
    int16_t fTextMode = kModeCopy;
    VStr<80> fFontName;
    int16_t fFontNumber = -1;
    uint8_t fFace = 0;
    double fFontSize = -1;
    VFontBuffer* fFontBuffer = nullptr;
    double fTextPenLeft = 0;
    double fTextPenTop = 0;
    uint8_t fCopyBlendLevel = 0;
};

// Whether the Appearance Manager is present: CheckAppearance asks the system once ('appr',
// bit 0) and keeps the answer; every painter construction calls it.
bool IsAppearanceAvailable();
void CheckAppearance();
// Forgets the kept answer, for tests.
void ResetAppearanceCheck();

// The painters' process-wide state, made, destroyed and reset through the process-wide table:
// the serial counter back at 0 and the Appearance answer not asked.
void ResetPainterProcessState();
bool IsPainterStateAtStart();
