// The scroll bars of a form context. This is the least scroller the contexts need: it knows
// which bars it was made with and the values last given to them, and holds no system controls
// yet, so it draws, places and tracks nothing. Counted: the context keeps one reference.
#pragma once

#include <kzmac/Controls.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VFormContext;

class VFormScroller : public VObject, public IRefCountable {
public:
    using VObject::operator new;
    using VObject::operator delete;

    VFormScroller(VFormContext* context, bool vertical, bool horizontal, bool visible);
    ~VFormScroller() override = default;

    bool HasVerticalBar() const { return fVertical; }
    bool HasHorizontalBar() const { return fHorizontal; }
    bool IsVisible() const { return fVisible; }
    // Places both bars and updates their values: nothing to place without controls.
    void UpdateScrollBars() {}
    void SetHorizontalValue(int32_t value) { fHorizontalValue = value; }
    void SetVerticalValue(int32_t value) { fVerticalValue = value; }
    int32_t GetHorizontalValue() const { return fHorizontalValue; }
    int32_t GetVerticalValue() const { return fVerticalValue; }
    // Draws both bars: nothing to draw without controls.
    void DrawScrollBars() {}
    // The system controls of the two bars: none yet.
    ControlRef GetVerticalControl() const { return nullptr; }
    ControlRef GetHorizontalControl() const { return nullptr; }
    VFormContext* GetContext() const { return fContext; }

private:
    VFormContext* fContext;
    bool fVertical;
    bool fHorizontal;
    bool fVisible;
    int32_t fHorizontalValue = 0;
    int32_t fVerticalValue = 0;
};
