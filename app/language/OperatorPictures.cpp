// The operators on pictures: moved by a number, scaled, and two pictures side by side, stacked
// or superimposed. Each works in a graphics port of its own and gives the caller's port back.
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <cstring>

#include "language/Operators.h"
#include "language/RuntimeErrors.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/windows/PaletteColors.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using K = ValueKind;

constexpr int16_t kPictureMemoryMessage = 54;

// The operand's block when it holds a picture and a trailer, null for the empty picture.
Handle PictureBlock(const ValueCell& cell) {
    Handle h = cell.uValue.fPicture.fHandle.get();
    if (!h || !*h) return nullptr;
    const int32_t size = static_cast<int32_t>(GetHandleSize(h));
    if (size < kPictureValueMinimum || cell.uValue.fPicture.fSize > size) return nullptr;
    return h;
}

PictureTrailer TrailerOf(Handle block) {
    PictureTrailer trailer;
    std::memcpy(&trailer, *block + GetHandleSize(block) - sizeof trailer, sizeof trailer);
    return trailer;
}

// The frame in the picture header (stored big-endian), moved so its top left lies at 0,0.
Rect FrameAtZero(Handle block) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(*block);
    const int32_t top = LoadS16BE(bytes + 2), left = LoadS16BE(bytes + 4);
    const int32_t bottom = LoadS16BE(bytes + 6), right = LoadS16BE(bytes + 8);
    return Rect{0, 0, static_cast<int16_t>(bottom - top), static_cast<int16_t>(right - left)};
}

void SetEmptyPicture(ValueCell& cell) {
    cell.fType = K::kPicture;
    cell.uValue.fPicture.fSize = 0;
    cell.uValue.fPicture.fHandle = nullptr;
}

void SetPicture(ValueCell& cell, Handle block) {
    cell.fType = K::kPicture;
    cell.uValue.fPicture.fSize = static_cast<int32_t>(GetHandleSize(block));
    cell.uValue.fPicture.fHandle = block;
}

// The result becomes a copy of the block with the trailer given; the alert on failure.
void DuplicateWithTrailer(ValueCell& result, Handle block, const PictureTrailer& trailer) {
    Handle copy = nullptr;
    const OSErr error = CopyHandleNoReserve(block, &copy);
    if (!copy) {
        LanguageAlerts().ErrorAlertOS(kPictureMemoryMessage,
                                      error ? error : static_cast<OSErr>(memFullErr));
        return;
    }
    std::memcpy(*copy + GetHandleSize(copy) - sizeof trailer, &trailer, sizeof trailer);
    SetPicture(result, copy);
}

// A port made current for one operation, the caller's given back and the port disposed.
class OperationPort {
public:
    OperationPort() {
        GetPort(&fSaved);
        fPort = CreateNewPort();
        if (fPort) SetPort(reinterpret_cast<GrafPtr>(fPort));
    }
    ~OperationPort() {
        SetPort(fSaved);
        if (fPort) DisposePort(fPort);
    }
    // False when no port could be made: nothing is drawn then, not even into the caller's port.
    bool Ready() const { return fPort != nullptr; }
    OperationPort(const OperationPort&) = delete;
    OperationPort& operator=(const OperationPort&) = delete;

private:
    GrafPtr fSaved = nullptr;
    CGrafPtr fPort = nullptr;
};

// Ends a recording: the alert and no picture when it ran out of memory, else the trailer
// appended and the result set.
void FinishRecording(ValueCell& result, PicHandle picture, const PictureTrailer& trailer) {
    const Rect& recorded = (*picture)->picFrame;
    const bool emptyFrame = recorded.bottom <= recorded.top || recorded.right <= recorded.left;
    Handle block = reinterpret_cast<Handle>(picture);
    const Size size = GetHandleSize(block);
    if ((emptyFrame && (*picture)->picSize == -1) ||
        SetHandleSizeNoReserve(block, size + static_cast<Size>(sizeof trailer)) != noErr) {
        LanguageAlerts().ErrorAlertOS(kPictureMemoryMessage, memFullErr);
        KillPicture(picture);
        return;
    }
    std::memcpy(*block + size, &trailer, sizeof trailer);
    SetPicture(result, block);
}

// Records the image, unchanged, as a picture whose frame and clip are the rectangle.
void RecordImage(ValueCell& result, const Rect& frame, const BitMap* image,
                 const PictureTrailer& trailer) {
    PicHandle picture = OpenPicture(&frame);
    if (!picture) {
        LanguageAlerts().ErrorAlertOS(kPictureMemoryMessage, memFullErr);
        return;
    }
    ClipRect(&frame);
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    CopyBits(image, GetPortBitMapForCopyBits(port), &frame, &frame, srcCopy, nullptr);
    ClosePicture();
    FinishRecording(result, picture, trailer);
}

struct Placed {
    Handle block;
    Rect rect;
};

// Records the pictures drawn into their rectangles as a new picture of the frame, and gives it
// the trailer; the result stays empty (with the alert) when the recording runs out of memory.
void RecordPictures(ValueCell& result, const Rect& frame, const Placed* pictures, int count,
                    const PictureTrailer& trailer) {
    PicHandle picture = OpenPicture(&frame);
    if (!picture) {
        LanguageAlerts().ErrorAlertOS(kPictureMemoryMessage, memFullErr);
        return;
    }
    ClipRect(&frame);
    for (int i = 0; i < count; ++i)
        DrawPictureNoReserve(reinterpret_cast<PicHandle>(pictures[i].block), &pictures[i].rect);
    ClosePicture();
    FinishRecording(result, picture, trailer);
}

void MovePicture(OperatorContext& c, Handle block) {
    PictureTrailer trailer = TrailerOf(block);
    const double number = c.fRight->uValue.fReal; // aligned for RoundToShort
    const int16_t by = RoundToShort(&number);
    switch (c.fOperator) {
    case kOpAdd:
        trailer.fHorizontal = static_cast<int16_t>(trailer.fHorizontal + by);
        break;
    case kOpSubtract:
        trailer.fHorizontal = static_cast<int16_t>(trailer.fHorizontal - by);
        break;
    default:
        trailer.fVertical = static_cast<int16_t>(trailer.fVertical + by);
        break;
    }
    DuplicateWithTrailer(*c.fResult, block, trailer);
}

void ScalePicture(OperatorContext& c, Handle block) {
    const Rect frame = FrameAtZero(block);
    const int savedRounding = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double factor = c.fRight->uValue.fReal;
    int16_t width = frame.right, height = frame.bottom;
    if (c.fOperator != kOpScaleHeight) {
        const double scaled = width * factor;
        width = RoundToShort(&scaled);
    }
    if (c.fOperator != kOpScaleWidth) {
        const double scaled = height * factor;
        height = RoundToShort(&scaled);
    }
    std::fesetround(savedRounding);
    const Rect target{std::min<int16_t>(0, height), std::min<int16_t>(0, width),
                      std::max<int16_t>(0, height), std::max<int16_t>(0, width)};
    if (target.bottom == 0 || target.right == 0) return;
    const Placed picture{block, target};
    RecordPictures(*c.fResult, target, &picture, 1, TrailerOf(block));
}

// Side by side (0) or stacked (2); a joined frame past 16 bits gives the alert and no picture.
void JoinPictures(OperatorContext& c, Handle left, Handle right) {
    const Rect a = FrameAtZero(left), b = FrameAtZero(right);
    const bool sideBySide = c.fOperator == kOpAdd;
    const int64_t height = sideBySide ? std::max(a.bottom, b.bottom) : int64_t{a.bottom} + b.bottom;
    const int64_t width = sideBySide ? int64_t{a.right} + b.right : std::max(a.right, b.right);
    if (height > INT16_MAX || width > INT16_MAX) {
        LanguageAlerts().ErrorAlertOS(kPictureMemoryMessage, memFullErr);
        return;
    }
    const int16_t dv = sideBySide ? 0 : a.bottom, dh = sideBySide ? a.right : 0;
    const Placed pictures[2] = {
        {left, a},
        {right,
         Rect{dv, dh, static_cast<int16_t>(dv + b.bottom), static_cast<int16_t>(dh + b.right)}},
    };
    const Rect frame{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    RecordPictures(*c.fResult, frame, pictures, 2, TrailerOf(left));
}

// An offscreen world over the rectangle, its rows allocated for sizes rounded up to multiples
// of 16 pixels; null when memory (or a size past 16 bits) says no.
class OffscreenImage {
public:
    explicit OffscreenImage(const Rect& r) {
        const int64_t height = ((int64_t{r.bottom} - r.top + 15) / 16) * 16;
        const int64_t width = ((int64_t{r.right} - r.left + 15) / 16) * 16;
        if (int64_t{r.top} + height > INT16_MAX || int64_t{r.left} + width > INT16_MAX) return;
        const Rect bounds{r.top, r.left, static_cast<int16_t>(r.top + height),
                          static_cast<int16_t>(r.left + width)};
        if (NewGWorld(&fWorld, 0, &bounds, nullptr, nullptr, 0) != noErr) fWorld = nullptr;
    }
    ~OffscreenImage() {
        if (fWorld) DisposeGWorld(fWorld);
    }
    OffscreenImage(const OffscreenImage&) = delete;
    OffscreenImage& operator=(const OffscreenImage&) = delete;
    GWorldPtr World() const { return fWorld; }
    const BitMap* Bits() const { return GetPortBitMapForCopyBits(fWorld); }

private:
    GWorldPtr fWorld = nullptr;
};

// The frame placed with its top left on the origin point of the trailer, in 64 bits.
struct PlacedFrame {
    int64_t top, left, bottom, right;
};

PlacedFrame PlaceAtOrigin(Handle block) {
    const Rect frame = FrameAtZero(block);
    const PictureTrailer trailer = TrailerOf(block);
    return PlacedFrame{trailer.fVertical, trailer.fHorizontal,
                       int64_t{trailer.fVertical} + frame.bottom,
                       int64_t{trailer.fHorizontal} + frame.right};
}

bool FitsInShorts(const PlacedFrame& f) {
    for (int64_t v : {f.top, f.left, f.bottom, f.right})
        if (v < INT16_MIN || v > INT16_MAX) return false;
    return true;
}

Rect AsRect(const PlacedFrame& f) {
    return Rect{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left),
                static_cast<int16_t>(f.bottom), static_cast<int16_t>(f.right)};
}

// The right picture laid over the left (or, 1; exclusive or, 2), both at their origin points,
// in an image of the union of their frames erased first; recorded as a picture of that image.
void SuperimposePictures(OperatorContext& c, Handle left, Handle right) {
    const PlacedFrame a = PlaceAtOrigin(left), b = PlaceAtOrigin(right);
    const PlacedFrame u{std::min(a.top, b.top), std::min(a.left, b.left),
                        std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
    if (!FitsInShorts(a) || !FitsInShorts(b) || !FitsInShorts(u)) return;
    const Rect placedRight = AsRect(b), unionRect = AsRect(u);
    const Rect rightAtZero{0, 0, static_cast<int16_t>(b.bottom - b.top),
                           static_cast<int16_t>(b.right - b.left)};
    OffscreenImage rightImage(rightAtZero), unionImage(unionRect);
    if (!rightImage.World() || !unionImage.World()) return;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(rightImage.World(), nullptr);
    EraseRect(&rightAtZero);
    DrawPictureNoReserve(reinterpret_cast<PicHandle>(right), &rightAtZero);
    SetGWorld(unionImage.World(), nullptr);
    ClipRect(&unionRect);
    EraseRect(&unionRect);
    const Rect placedLeft = AsRect(a);
    DrawPictureNoReserve(reinterpret_cast<PicHandle>(left), &placedLeft);
    CopyBits(rightImage.Bits(), unionImage.Bits(), &rightAtZero, &placedRight, c.fTransferMode,
             nullptr);
    SetGWorld(savedPort, savedDevice);
    PictureTrailer trailer = TrailerOf(right);
    trailer.fVertical = 0;
    trailer.fHorizontal = 0;
    RecordImage(*c.fResult, unionRect, unionImage.Bits(), trailer);
}

} // namespace

void PictureNumberOperator(OperatorContext& c) {
    OperationPort port;
    if (c.fLeft->fType != K::kPicture) std::swap(c.fLeft, c.fRight);
    c.fUnmatched = false;
    SetEmptyPicture(*c.fResult);
    Handle block = PictureBlock(*c.fLeft);
    if (!block) return;
    switch (c.fOperator) {
    case kOpAdd:
    case kOpSubtract:
    case kOpDivide:
        MovePicture(c, block);
        break;
    case kOpMultiply:
    case kOpScaleWidth:
    case kOpScaleHeight:
        if (!port.Ready()) return LanguageAlerts().ErrorAlertOS(kPictureMemoryMessage, memFullErr);
        ScalePicture(c, block);
        break;
    default:
        break;
    }
}

void PictureOperator(OperatorContext& c) {
    OperationPort port;
    c.fUnmatched = false;
    SetEmptyPicture(*c.fResult);
    const uint8_t op = c.fOperator;
    if (op != kOpAdd && op != kOpDivide && op != kOpAnd && op != kOpOr) {
        c.fError = kOperatorPictureError;
        return;
    }
    if (op == kOpAnd) c.fTransferMode = srcXor;
    if (op == kOpOr) c.fTransferMode = srcOr;
    Handle left = PictureBlock(*c.fLeft), right = PictureBlock(*c.fRight);
    if (!left && !right) return;
    if (!left || !right) {
        Handle only = left ? left : right;
        DuplicateWithTrailer(*c.fResult, only, TrailerOf(only));
        return;
    }
    if (!port.Ready()) return LanguageAlerts().ErrorAlertOS(kPictureMemoryMessage, memFullErr);
    if (op == kOpAnd || op == kOpOr)
        SuperimposePictures(c, left, right);
    else
        JoinPictures(c, left, right);
}
