/*
 * Carries a text drop as an event. The constructor captures the drop's details, and Do later packs
 * them into a TextViewDrop for the handler that the slot returns at that moment. Process reports
 * the handler's answer as 1 or 0.
 */
#include "pluginhost/TextViewDrops.h"
#include "toolbox/core/ServiceSlot.h"

#include <kzmac/Events.h>

#include <cstring>

namespace {

ServiceSlot<ITextViewDrops, ITextViewDrops> gTextViewDrops;

EventRecord NullEventNow() {
    EventRecord r{};
    r.what = nullEvent;
    r.when = TickCount();
    return r;
}

} // namespace

// The base implementation ignores the drop, so Process returns 0 unless an override answers true.
bool ITextViewDrops::DeliverTextDrop(const TextViewDrop&) {
    return false;
}

ITextViewDrops& TextViewDrops() {
    return gTextViewDrops.Get();
}

void SetTextViewDrops(ITextViewDrops* drops) {
    gTextViewDrops.Install(drops);
}

FrameTextEditDropEvent::FrameTextEditDropEvent(WindowRef window, FormRecordHandle record,
                                               VFormObject* target, const VString& text,
                                               int32_t position, const uint8_t options[4])
    : VKzEvent(NullEventNow()), fWindow(window), fRecord(record), fTarget(target),
      fPosition(position) {
    fText.AppendString(text);
    // Cleared first, so null options leave these bytes zero.
    std::memset(fOptions, 0, sizeof fOptions);
    if (options) std::memcpy(fOptions, options, sizeof fOptions);
}

FrameTextEditDropEvent::~FrameTextEditDropEvent() = default;

bool FrameTextEditDropEvent::Do() {
    TextViewDrop drop;
    drop.window = fWindow;
    drop.record = fRecord;
    drop.target = fTarget;
    // Points into this event, so a handler that needs the text after the event is destroyed must
    // copy it.
    drop.text = &fText;
    drop.position = fPosition;
    std::memcpy(drop.options, fOptions, sizeof drop.options);
    return TextViewDrops().DeliverTextDrop(drop);
}

int32_t FrameTextEditDropEvent::Process(int32_t) {
    return Do() ? 1 : 0;
}
