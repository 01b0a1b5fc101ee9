// The painter's state, its stacks, the look selection and the application of the state to the
// port.
#include "drawing/painters/VPainter.h"

#include <kzmac/Gestalt.h>

#include <cmath>
#include <cstring>

#include "drawing/painters/VFontBuffer.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/Colors.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// Both patterns after AttachPort until something sets them.
constexpr uint8_t kPatternNotSet[8] = {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78};
constexpr uint8_t kBitsBlack[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kBitsWhite[8] = {0, 0, 0, 0, 0, 0, 0, 0};

// Indexed by pattern code, one row of eight bytes per code up to kPatternLastCode. Codes 0 and 1
// are both empty, and codes 5 and 6 are both solid.
constexpr uint8_t kPatternTable[kPatternLastCode + 1][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0, 0, 0, 0xFF, 0, 0, 0},
    {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82, 0x01},
};

// The font a look without one for the kind gives.
constexpr const char* kFallbackFontName = "Geneva";
constexpr int16_t kFallbackFontSize = 9;

// Gestalt selector of the Appearance Manager's attributes; bit 0 says it is present.
constexpr OSType kGestaltAppearance = 0x61707072; // 'appr'

// What the painters keep for the process; the process-wide table sets it back
// (ResetPainterProcessState).
struct PainterState {
    // Taken by each construction, incremented after each use.
    int32_t serial = 0;
    int8_t appearance = -1; // -1 not asked yet
};
PainterState gPainters;

// Sets the colour on whatever port is current, so callers make the drawing port current first. The
// function passed in chooses foreground or background.
void SetPortColor(PackedColor color, void (*set)(const RGBColor*)) {
    RGBColor rgb{};
    ColorLongToRGBColor(static_cast<uint32_t>(PackedColorValue(color)), &rgb);
    set(&rgb);
}

// Red sits in the low byte: red 255, green 128, blue 0 gives 0x000080FF.
PackedColor PackRGB(uint8_t red, uint8_t green, uint8_t blue) {
    return MakePackedColor(static_cast<int32_t>(red | (green << 8) | (blue << 16)));
}

int16_t PenModeOf(int16_t code) {
    switch (code) {
    case kModeOr:
    case kModeOrAlso:
        return srcOr;
    case kModeXor:
        return srcXor;
    default:
        return patCopy;
    }
}

// Pen side of a line width: the whole number of width + 0.99.
int16_t PenSide(double width) {
    // Any noticeable fraction rounds up: 1.0 gives 1.99 and a side of 1, 1.5 gives 2.49 and a side
    // of 2, while 0 gives 0.99 and a side of 0.
    const double side = std::trunc(width + 0.99);
    // Written as a negated test so that a NaN width also ends here and never reaches the cast.
    if (!(side > 0)) return 0;
    return side > 32767 ? int16_t{32767} : static_cast<int16_t>(side);
}

// Offsets add and subtract modulo 2^32: any push is undone exactly by its pop, whatever the
// amounts.
int32_t WrapAdd(int32_t a, int32_t b) {
    // The sum is made unsigned because signed overflow is undefined in C++.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

// Also false before the first CheckAppearance, since -1 is not above 0.
bool IsAppearanceAvailable() {
    return gPainters.appearance > 0;
}

void CheckAppearance() {
    if (gPainters.appearance >= 0) return;
    int32_t answer = 0;
    // A failed Gestalt call is kept as 0, the same as an absent manager, and is not tried again
    // until the state is reset.
    gPainters.appearance = (Gestalt(kGestaltAppearance, &answer) == noErr && (answer & 1)) ? 1 : 0;
}

void ResetAppearanceCheck() {
    gPainters.appearance = -1;
}

void ResetPainterProcessState() {
    gPainters = PainterState{};
}

bool IsPainterStateAtStart() {
    return gPainters.serial == 0 && gPainters.appearance == -1;
}

VPainter::VPainter(CGrafPtr port, bool ownsPortState)
    : fOwnsPortState(ownsPortState), fSerialNumber(gPainters.serial++) {
    // The look comes before the port because AttachPort may load the look's colours and font.
    // fLook is still kConstructing (-3) here, so -1 counts as a change and selects the theme look.
    SetLook(-1);
    AttachPort(port);
    CheckAppearance();
}

VPainter::VPainter() : VPainter(nullptr, true) {}

// An owned port that is still live gets its default colours and pen back. Clips still on the stack
// are freed without being set on the port.
VPainter::~VPainter() {
    delete fFontBuffer;
    fFontBuffer = nullptr;
    DetachPort(true);
    for (RgnHandle rgn : fClipStack)
        DisposeRgn(rgn);
    fClipStack.clear();
}

int32_t VPainter::BeginBuffered(const IPainterFrame*) {
    return 0;
}
void VPainter::EndBuffered(bool) {}
void VPainter::EndBufferedRect(const VRect&, bool) {}
void VPainter::EndBufferedRegion(VRegion*, bool) {}
void VPainter::DisposeBuffer() {}
bool VPainter::PainterSpareHook() {
    return false;
}
bool VPainter::IsPrintingHook() {
    return false;
}
int32_t VPainter::GetOffscreenWidth() {
    return 0;
}
int32_t VPainter::GetOffscreenHeight() {
    return 0;
}

// The validity test comes before SetGWorld so that a disposed port is never made current. Callers
// use the answer to skip work that would otherwise land in some other port.
bool VPainter::MakeDrawingPortCurrent() const {
    if (!fDrawingPort || !IsValidPort(fDrawingPort)) return false;
    SetGWorld(fDrawingPort, nullptr);
    return true;
}

// Acts on the current port, so it is called only after MakeDrawingPortCurrent has succeeded.
void VPainter::ResetPortToDefaults() const {
    ForeColor(blackColor);
    BackColor(whiteColor);
    PenNormal();
    Pattern white{};
    std::memcpy(white.pat, kBitsWhite, 8);
    BackPat(&white);
}

// Resetting the two port colours makes the next colour comparison fail for any real colour. The
// text mode flag is not included; AttachPort and ResetState raise it themselves.
void VPainter::MarkAllDirty() {
    fPortBackColor = PackedColor::kNone;
    fPortForeColor = PackedColor::kNone;
    fFontDirty = kFontDirtyAll;
    fLineDirty = fFillDirty = fBackDirty = true;
}

void VPainter::AttachPort(CGrafPtr port) {
    // The old port is cleaned up while fDrawingPort still points to it.
    if (MakeDrawingPortCurrent() && fOwnsPortState) ResetPortToDefaults();
    // Setting both pointers alike also ends any buffered state, as IsBuffered compares them. With
    // a null port nothing else of the painter's state changes.
    fDrawingPort = fAttachedPort = port;
    if (!port) return;
    fTextPenLeft = fTextPenTop = 0;
    MarkAllDirty();
    fTextModeDirty = true;
    fOffsetLeft = fOffsetTop = 0;
    std::memcpy(fLinePattern, kPatternNotSet, 8);
    std::memcpy(fFillPattern, kPatternNotSet, 8);
    fPenMode = kModeCopy;
    fTextMode = kModeCopy;
    fBackColor = fFillColor = fLineColor = fTextColor = PackedColor::kNone;
    fCopyForeColor = MakePackedColor(0);
    fCopyBackColor = MakePackedColor(0x00FFFFFF);
    fFace = 0;
    // No real size equals -1, so the next SetFontSize registers as a change.
    fFontSize = -1;
    fGrowIconPending = false;
    // A painter that does not own the port state keeps its colours at kNone and its patterns at
    // the marker value until a caller sets them.
    if (fOwnsPortState) ResetToLookDefaults();
}

// With forget false the port pointers stay, so a later BeginDrawing without a port can use the
// same one again.
void VPainter::DetachPort(bool forget) {
    if (MakeDrawingPortCurrent() && fOwnsPortState) ResetPortToDefaults();
    if (forget) fDrawingPort = fAttachedPort = nullptr;
}

void VPainter::ResetToLookDefaults() {
    if (!fDrawingPort) return;
    SetBackColor(GetLookColor(kLookColorBackground));
    SetFillColor(GetLookColor(kLookColorForeground));
    SetLineColor(GetLookColor(kLookColorForeground));
    SetTextColor(GetLookColor(kLookColorForeground));
    SetFillPattern(kPatternBlack);
    SetLinePattern(kPatternBlack);
    SetLineWidth(1.0);
    SetPenMode(kModeCopy);
    SetFontFromLook(kFontKindDefault);
    SetTextMode(kModeOr);
}

// Only the outermost call attaches a port; a nested call, or one made while buffering, just raises
// the depth and ignores its port argument.
void VPainter::BeginDrawing(CGrafPtr port) {
    if (fNestingDepth == 0 && !IsBuffered()) {
        // Must be set before AttachPort, which loads the look defaults only for an owner.
        fOwnsPortState = true;
        if (!port) port = fDrawingPort;
        // Pushing the negated offset brings it to zero and records how to undo that. An offset of
        // (10, 20) pushes (-10, -20); the pop in EndDrawing subtracts those from (0, 0) and gives
        // (10, 20) again.
        PushOffset(WrapSub(0, fOffsetLeft), WrapSub(0, fOffsetTop));
        // AttachPort starts the offset over; the pushed one comes back at EndDrawing.
        AttachPort(port);
    }
    ++fNestingDepth;
}

// Calls without a matching BeginDrawing do nothing. Offsets pushed in between must be popped
// before the outermost call, because PopOffset undoes whatever was pushed last.
void VPainter::EndDrawing() {
    if (fNestingDepth == 0) return;
    --fNestingDepth;
    if (fNestingDepth == 0 && !IsBuffered()) {
        // Runs while fOwnsPortState is still true, since DetachPort restores the port defaults
        // only for an owner.
        DetachPort(false);
        PopOffset();
        fOwnsPortState = false;
    }
}

// Abandons everything pushed: buffers, offsets, text pens and clips. The stacks are emptied even
// without a live port; only the steps that touch the port depend on one.
void VPainter::ResetState() {
    for (const BufferEntry& entry : fBufferStack)
        if (entry.savedClip) DisposeRgn(entry.savedClip);
    fBufferStack.clear();
    fOffsetStack.Clear();
    fTextPenStack.Clear();
    const bool portLive = MakeDrawingPortCurrent();
    // The next user starts with the clip the first PushClip found, not one left pushed.
    if (portLive && !fClipStack.empty()) SetClip(fClipStack.front());
    // The regions are freed only after SetClip has copied the first one into the port.
    for (RgnHandle rgn : fClipStack)
        DisposeRgn(rgn);
    fClipStack.clear();
    if (portLive) ResetPortToDefaults();
    fOffsetLeft = fOffsetTop = 0;
    fTextModeDirty = true;
    MarkAllDirty();
}

// Answers the look in force before the call, which can be passed back later to restore it. From
// the theme look, SetLook(2) answers 5 and selects kWindows (3); SetLook(5) then returns to the
// theme.
int32_t VPainter::SetLook(int32_t look) {
    const int32_t previous = static_cast<int32_t>(fLook);
    if (look < -1) return previous;
    PainterLook mapped = fLook;
    // Codes 2 and 3 mean the Windows look and any other new code the theme. Passing the current
    // code keeps the look as it is.
    if (look != previous)
        mapped = (look == 2 || look == 3) ? PainterLook::kWindows : PainterLook::kTheme;
    if (mapped != fLook) {
        fLook = mapped;
        // The handler is fetched only when the look really changes, so fLook and fLookHandler move
        // together.
        fLookHandler = GetPainterLookHandler(MakeFrameworkLook(static_cast<int32_t>(mapped)));
    }
    return previous;
}

PackedColor VPainter::GetLookColor(int32_t code) const {
    VLookHandler* handler = fLookHandler;
    // The handler found here is used for this call only and is not stored, as the method is const.
    if (!handler) handler = GetPainterLookHandler(MakeFrameworkLook(static_cast<int32_t>(fLook)));
    return handler ? handler->GetColor(code) : PackedColor::kNone;
}

void VPainter::SetLineColorFromLook(int32_t code) {
    SetLineColor(GetLookColor(code));
}
void VPainter::SetFillColorFromLook(int32_t code) {
    SetFillColor(GetLookColor(code));
}
void VPainter::SetBackColorFromLook(int32_t code) {
    SetBackColor(GetLookColor(code));
}
void VPainter::SetTextColorFromLook(int32_t code) {
    SetTextColor(GetLookColor(code));
}

void VPainter::SetFontFromLook(int32_t kind) {
    VLookHandler* handler = fLookHandler;
    if (!handler) handler = GetPainterLookHandler(MakeFrameworkLook(static_cast<int32_t>(fLook)));
    SetFontFromHandler(handler, kind);
}

void VPainter::SetFontFromLook(VLookHandler& handler, int32_t kind) {
    SetFontFromHandler(&handler, kind);
}

// Replaces name, size and face together. The setters raise the font dirty bits only for real
// differences, so choosing the same plain font again keeps the font buffer.
void VPainter::SetFontFromHandler(VLookHandler* handler, int32_t kind) {
    MakeDrawingPortCurrent();
    VStr<80> name;
    int16_t size = 0;
    uint8_t bold = 0, italic = 0;
    if (!handler || !handler->GetFont(fDrawingPort, kind, &name, &size, &bold, &italic)) {
        // All the values are set again, so nothing a failed GetFont may have written is used.
        name.FromMacCString(kFallbackFontName);
        size = kFallbackFontSize;
        bold = italic = 0;
    }
    SetFontName(name);
    SetFontSize(size);
    // Clears the whole face first, so that an underline from the previous font does not carry
    // over; bold and italic are then added from the look.
    if (fFace != 0) {
        fFace = 0;
        fFontDirty = kFontDirtyAll;
    }
    SetBold(bold != 0);
    SetItalic(italic != 0);
}

void VPainter::SetLineColor(PackedColor color) {
    fLineColor = color;
    fLineDirty = true;
}
void VPainter::SetLineColorRGB(uint8_t red, uint8_t green, uint8_t blue) {
    SetLineColor(PackRGB(red, green, blue));
}
void VPainter::SetFillColor(PackedColor color) {
    fFillColor = color;
    fFillDirty = true;
}
void VPainter::SetFillColorRGB(uint8_t red, uint8_t green, uint8_t blue) {
    SetFillColor(PackRGB(red, green, blue));
}
void VPainter::SetBackColor(PackedColor color) {
    fBackColor = color;
    // Line and fill are marked too because applying either one also sets the port's background
    // colour.
    fLineDirty = fFillDirty = fBackDirty = true;
}
// Needs no dirty flag: ApplyTextState compares the text colour with the colour the port last
// received.
void VPainter::SetTextColor(PackedColor color) {
    fTextColor = color;
}
void VPainter::SetTextColorRGB(uint8_t red, uint8_t green, uint8_t blue) {
    SetTextColor(PackRGB(red, green, blue));
}
void VPainter::GetTextColorRGB(uint8_t* red, uint8_t* green, uint8_t* blue) const {
    uint8_t r = 0, g = 0, b = 0;
    SplitColorLong(static_cast<uint32_t>(PackedColorValue(fTextColor)), &r, &g, &b);
    if (red) *red = r;
    if (green) *green = g;
    if (blue) *blue = b;
}

void VPainter::MakePattern(int16_t code, uint8_t bits[8]) {
    if (!bits || code < 0 || code > kPatternLastCode) return;
    std::memcpy(bits, kPatternTable[code], 8);
}

void VPainter::SetLinePattern(int16_t code) {
    MakePattern(code, fLinePattern);
    fLineDirty = true;
}
void VPainter::SetLinePatternBits(const uint8_t bits[8]) {
    if (bits) std::memcpy(fLinePattern, bits, 8);
    fLineDirty = true;
}
void VPainter::GetLinePatternBits(uint8_t bits[8]) const {
    if (bits) std::memcpy(bits, fLinePattern, 8);
}
void VPainter::SetFillPattern(int16_t code) {
    MakePattern(code, fFillPattern);
    fFillDirty = true;
}
void VPainter::SetFillPatternBits(const uint8_t bits[8]) {
    if (bits) std::memcpy(fFillPattern, bits, 8);
    fFillDirty = true;
}
void VPainter::GetFillPatternBits(uint8_t bits[8]) const {
    if (bits) std::memcpy(bits, fFillPattern, 8);
}

int16_t VPainter::SetPenMode(int16_t code) {
    const int16_t previous = fPenMode;
    fPenMode = code;
    return previous;
}
int16_t VPainter::SetTextMode(int16_t code) {
    const int16_t previous = fTextMode;
    fTextMode = code;
    return previous;
}
void VPainter::SetLineWidth(double width) {
    fLineWidth = width;
    fLineDirty = true;
}
uint8_t VPainter::SetCopyBlendLevel(uint8_t level) {
    const uint8_t previous = fCopyBlendLevel;
    fCopyBlendLevel = level;
    return previous;
}

void VPainter::SetFontName(const VString& name) {
    if (fFontName.Compare(name, false) == 0) return;
    fFontName.FromString(name);
    // -1 means the number is not known; it is looked up from the name when the font is next
    // applied.
    fFontNumber = -1;
    fFontDirty = kFontDirtyAll;
}
void VPainter::SetFontSize(double size) {
    if (size == fFontSize) return;
    fFontSize = size;
    fFontDirty = kFontDirtyAll;
}

namespace {
// Changes one face bit and marks the font only when the face really differs. With face 1 (bold),
// adding italic gives 1 | 2 = 3; adding it again leaves both the face and the flags alone.
void SetFaceBit(uint8_t& face, uint8_t bit, bool on, int16_t& dirty) {
    const uint8_t next = on ? static_cast<uint8_t>(face | bit) : static_cast<uint8_t>(face & ~bit);
    if (next == face) return;
    face = next;
    dirty = kFontDirtyAll;
}
} // namespace

void VPainter::SetBold(bool on) {
    SetFaceBit(fFace, kFaceBold, on, fFontDirty);
}
void VPainter::SetItalic(bool on) {
    SetFaceBit(fFace, kFaceItalic, on, fFontDirty);
}
void VPainter::SetUnderline(bool on) {
    SetFaceBit(fFace, kFaceUnderline, on, fFontDirty);
}
void VPainter::GetFontName(VString* name) const {
    if (name) name->FromString(fFontName);
}

// Whole points of the font size, limited to the port's 16-bit text size.
static int16_t WholeFontSize(double size) {
    // Fractions are cut, not rounded: 9.75 becomes 9.
    const double whole = std::trunc(size);
    // The negated test also sends NaN to the lower limit.
    if (!(whole > -32768)) return -32768;
    return whole > 32767 ? int16_t{32767} : static_cast<int16_t>(whole);
}

// Discards all widths and metrics measured so far, so a pointer taken from GetFontBuffer does not
// outlive this call.
bool VPainter::RebuildFontBuffer() {
    if (fFontNumber == -1) fFontNumber = GetFontNumberByName(fFontName);
    delete fFontBuffer;
    fFontBuffer = new VFontBuffer(fSerialNumber, fFontNumber, WholeFontSize(fFontSize), fFace);
    return fFontBuffer != nullptr;
}

// Works in stages: buffer, port font, metrics. Only the stages asked for are done and their bits
// cleared; with all bits dirty, a need of 1 makes the buffer and leaves 6 for later.
bool VPainter::ApplyFontState(int16_t need) {
    if (!fDrawingPort || !IsValidPort(fDrawingPort)) return false;
    if (fFontDirty == 0 && fFontBuffer) {
        fFontBuffer->Touch();
        return true;
    }
    // Each stage depends on the one before: a need of 4 (metrics) adds 2 (port) and then 1
    // (buffer), making 7.
    if (need & kFontDirtyMetrics) need |= kFontDirtyPort;
    if (need & kFontDirtyPort) need |= kFontDirtyBuffer;
    // Without a buffer nothing is measured; the buffer bit stays set so that the next call
    // asks for one again.
    if (!fFontBuffer) fFontDirty |= kFontDirtyBuffer;
    if ((fFontDirty & kFontDirtyBuffer) && (need & kFontDirtyBuffer)) {
        if (!RebuildFontBuffer()) return false;
        fFontDirty &= ~kFontDirtyBuffer;
    }
    if (!fFontBuffer) return false;
    if ((fFontDirty & kFontDirtyPort) && (need & kFontDirtyPort)) {
        MakeDrawingPortCurrent();
        if (fFontNumber == -1) fFontNumber = GetFontNumberByName(fFontName);
        TextFont(fFontNumber);
        TextSize(WholeFontSize(fFontSize));
        TextFace(fFace);
        fFontDirty &= ~kFontDirtyPort;
    }
    // A new buffer starts with an ascent of -1, so the metrics are read once per buffer.
    // GetFontInfo describes the current port's font, which is why the font is set on the port
    // above.
    if ((need & kFontDirtyMetrics) && fFontBuffer->GetAscent() <= 0) {
        MakeDrawingPortCurrent();
        FontInfo info{};
        GetFontInfo(&info);
        fFontBuffer->SetMetrics(info.ascent, info.descent, info.leading);
        fFontDirty &= ~kFontDirtyMetrics;
    }
    fFontBuffer->Touch();
    return true;
}

// Stores h and then v, and moves the offset only when both are on the stack.
void VPainter::PushOffset(int32_t h, int32_t v) {
    if (fOffsetStack.Push(h) != 0) return;
    if (fOffsetStack.Push(v) != 0) {
        // Takes h off again; a lone value would shift every later pop by one.
        fOffsetStack.Pop();
        return;
    }
    fOffsetLeft = WrapAdd(fOffsetLeft, h);
    fOffsetTop = WrapAdd(fOffsetTop, v);
}

void VPainter::PopOffset() {
    // v went on last, so it comes off first.
    fOffsetTop = WrapSub(fOffsetTop, fOffsetStack.Pop());
    fOffsetLeft = WrapSub(fOffsetLeft, fOffsetStack.Pop());
}

// Answers the window position of the innermost buffered frame, or zero when drawing goes straight
// to the attached port. Either pointer may be null.
void VPainter::GetBufferOrigin(int32_t* h, int32_t* v) const {
    int32_t bh = 0, bv = 0;
    if (IsBuffered() && !fBufferStack.empty()) {
        bh = fBufferStack.back().windowLeft;
        bv = fBufferStack.back().windowTop;
    }
    if (h) *h = bh;
    if (v) *v = bv;
}

void VPainter::GetOrigin(int32_t* h, int32_t* v) const {
    int32_t bh = 0, bv = 0;
    GetBufferOrigin(&bh, &bv);
    // With a buffered frame at 30 and an offset of 12, the origin is 42.
    if (h) *h = WrapAdd(bh, fOffsetLeft);
    if (v) *v = WrapAdd(bv, fOffsetTop);
}

void VPainter::SetTextPen(double h, double v) {
    fTextPenLeft = h;
    fTextPenTop = v;
}

void VPainter::GetTextPen(double* h, double* v) const {
    if (h) *h = fTextPenLeft;
    if (v) *v = fTextPenTop;
}

// A pen position as the whole number the text pen stack keeps.
static int32_t WholePen(double value) {
    // Cuts toward zero, so -2.7 becomes -2. Values beyond the 32-bit range are held at its ends,
    // and NaN gives INT32_MIN.
    const double whole = std::trunc(value);
    if (!(whole > INT32_MIN)) return INT32_MIN;
    return whole > INT32_MAX ? INT32_MAX : static_cast<int32_t>(whole);
}

// Keeps whole numbers only: a pen at 10.75 comes back from PopTextPen as 10. If the second push
// fails, the first is undone so that the stack holds complete pairs.
void VPainter::PushTextPen() {
    if (fTextPenStack.Push(WholePen(fTextPenLeft)) != 0) return;
    if (fTextPenStack.Push(WholePen(fTextPenTop)) != 0) fTextPenStack.Pop();
}

void VPainter::PopTextPen() {
    fTextPenTop = fTextPenStack.Pop();
    fTextPenLeft = fTextPenStack.Pop();
}

// Saves a copy of the port's clip in a region the stack owns. Without a live port or a new region,
// nothing is pushed and the clip stays as it was.
void VPainter::PushClip(bool clipToBounds) {
    if (!MakeDrawingPortCurrent()) return;
    RgnHandle saved = NewRgn();
    if (!saved) return;
    GetClip(saved);
    if (clipToBounds) {
        Rect bounds{};
        GetPortBounds(fDrawingPort, &bounds);
        // Opens the clip to the whole port, replacing a narrower one until the matching PopClip.
        ClipRect(&bounds);
    }
    fClipStack.push_back(saved);
}

void VPainter::PopClip() {
    if (fClipStack.empty()) return;
    RgnHandle saved = fClipStack.back();
    fClipStack.pop_back();
    if (MakeDrawingPortCurrent()) SetClip(saved);
    // The saved region is freed even when the port is gone and the clip cannot be restored.
    DisposeRgn(saved);
}

void VPainter::ApplyPenMode() const {
    PenMode(PenModeOf(fPenMode));
}

void VPainter::ApplyLineState() {
    // The colour is compared as well because text drawing and RestoreAfterErase change the port's
    // foreground without raising the line flag.
    if (!fLineDirty && fPortForeColor == fLineColor) return;
    SetPortColor(fBackColor, RGBBackColor);
    SetPortColor(fLineColor, RGBForeColor);
    Pattern pat{};
    std::memcpy(pat.pat, fLinePattern, 8);
    PenPat(&pat);
    ApplyPenMode();
    const int16_t side = PenSide(fLineWidth);
    PenSize(side, side);
    fPortBackColor = fBackColor;
    fPortForeColor = fLineColor;
    // Lines and fills share the port's one pen pattern and foreground colour, so applying one
    // makes the other stale. ApplyFillState does the same in return.
    fFillDirty = true;
    fLineDirty = false;
}

// Mirrors ApplyLineState with the fill colour and pattern. The pen size is left alone, since
// painting an area does not use it.
void VPainter::ApplyFillState() {
    if (!fFillDirty && fPortForeColor == fFillColor) return;
    SetPortColor(fBackColor, RGBBackColor);
    SetPortColor(fFillColor, RGBForeColor);
    Pattern pat{};
    std::memcpy(pat.pat, fFillPattern, 8);
    PenPat(&pat);
    ApplyPenMode();
    fPortBackColor = fBackColor;
    fPortForeColor = fFillColor;
    fLineDirty = true;
    fFillDirty = false;
}

void VPainter::ApplyTextState() {
    // Records the new foreground in fPortForeColor, which is how the line and fill methods notice
    // that text has replaced their colour.
    if (fTextColor != fPortForeColor) {
        SetPortColor(fTextColor, RGBForeColor);
        fPortForeColor = fTextColor;
    }
    if (fTextModeDirty) {
        fTextModeDirty = false;
        switch (fTextMode) {
        case kModeCopy:
            TextMode(srcCopy);
            break;
        case kModeOr:
        case kModeOrAlso:
            TextMode(srcOr);
            break;
        case kModeXor:
            TextMode(srcXor);
            break;
        default:
            // An unknown code leaves the port's text mode as it was.
            break;
        }
    }
}

// Makes erasing and painting give the same result: with solid patterns and both port colours set
// to the background colour, either one lays down plain background.
void VPainter::ApplyEraseState() {
    if (!fBackDirty && fBackColor == fPortBackColor && fBackColor == fPortForeColor) return;
    Pattern black{};
    std::memcpy(black.pat, kBitsBlack, 8);
    BackPat(&black);
    PenPat(&black);
    PenMode(srcCopy);
    const int16_t side = PenSide(fLineWidth);
    PenSize(side, side);
    SetPortColor(fBackColor, RGBBackColor);
    SetPortColor(fBackColor, RGBForeColor);
    fPortBackColor = fPortForeColor = fBackColor;
    // The pen pattern, mode and foreground now belong to the erase, so the next line or fill must
    // set its own.
    fLineDirty = fFillDirty = true;
    fBackDirty = false;
}

// Puts back the white background pattern and the line colour. The pen pattern and mode stay as the
// erase left them; the flags raised by ApplyEraseState have the next line or fill replace them.
void VPainter::RestoreAfterErase() {
    Pattern white{};
    std::memcpy(white.pat, kBitsWhite, 8);
    BackPat(&white);
    SetPortColor(fLineColor, RGBForeColor);
    fPortForeColor = fLineColor;
}
