// The operators on pictures: moved by a number, scaled, and two pictures side by side or
// stacked. Each works in a graphics port of its own and gives the caller's port back.
#include <kzmac/MacMemory.h>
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
    OperationPort(const OperationPort&) = delete;
    OperationPort& operator=(const OperationPort&) = delete;

private:
    GrafPtr fSaved = nullptr;
    CGrafPtr fPort = nullptr;
};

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

void MovePicture(OperatorContext& c, Handle block) {
    PictureTrailer trailer = TrailerOf(block);
    const int16_t by = RoundToShort(&c.fRight->uValue.fReal);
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
    if (op != kOpAdd && op != kOpDivide) {
        c.fError = kOperatorPictureError;
        return;
    }
    Handle left = PictureBlock(*c.fLeft), right = PictureBlock(*c.fRight);
    if (!left && !right) return;
    if (!left || !right) {
        Handle only = left ? left : right;
        DuplicateWithTrailer(*c.fResult, only, TrailerOf(only));
        return;
    }
    JoinPictures(c, left, right);
}
