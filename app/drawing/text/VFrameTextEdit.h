// The styled text-edit frame: a frame of the framework whose content is text. So far it keeps
// the option word it was made with; its text engine and its text operations come with the rest
// of the frame.
#pragma once

#include <cstdint>

#include "ui/VFrame.h"

// Option bits of the frame.
constexpr uint32_t kTextEditMultiLine = 0x1;
constexpr uint32_t kTextEditAutoScrollVertical = 0x4;
constexpr uint32_t kTextEditStaticWhenInactive = 0x40;
constexpr uint32_t kTextEditWordWrap = 0x80000;

class VFrameTextEdit : public VFrame {
public:
    // Joins the parent when there is one; without bounds the frame is empty (or the parent's
    // size, as any frame).
    VFrameTextEdit(VView* parent, uint32_t options, const VRect* bounds)
        : VFrame(parent, bounds), fOptions(options) {}
    ~VFrameTextEdit() override = default;

    uint32_t GetOptions() const { return fOptions; }

private:
    uint32_t fOptions;
};
