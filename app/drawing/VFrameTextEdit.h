// The styled text-edit frame. So far it keeps its option word and its rectangle; its text
// engine, its frame base and its text operations come with the rest of the frame.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Option bits of the frame.
constexpr uint32_t kTextEditMultiLine = 0x1;
constexpr uint32_t kTextEditAutoScrollVertical = 0x4;
constexpr uint32_t kTextEditStaticWhenInactive = 0x40;
constexpr uint32_t kTextEditWordWrap = 0x80000;

class VFrameTextEdit {
public:
    // A frame without parent or window.
    VFrameTextEdit(const Rect& bounds, uint32_t options) : fBounds(bounds), fOptions(options) {}
    virtual ~VFrameTextEdit() = default;
    VFrameTextEdit(const VFrameTextEdit&) = delete;
    VFrameTextEdit& operator=(const VFrameTextEdit&) = delete;

    uint32_t GetOptions() const { return fOptions; }
    const Rect& GetBounds() const { return fBounds; }

private:
    Rect fBounds;
    uint32_t fOptions;
};
