// Text dropped into the text view of a form object: the drop travels as a message to the
// process that owns the form's window, which delivers it when it next waits for an event, so
// that the object's method runs in that process.
//
// The delivery itself is the form runtime's (focus, insertion, form event 45); the form layer
// installs it. Until then (nothing installed) a drop is delivered nowhere and the message
// passes as a null event.
#pragma once

#include <kzmac/MacWindows.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VKzEvent.h"

class VFormObject;

// The drop's option bytes: the drag came from the same view, and Shift, Option and Command
// were held when it ended.
constexpr int32_t kTextDropSameView = 0;
constexpr int32_t kTextDropShift = 1;
constexpr int32_t kTextDropOption = 2;
constexpr int32_t kTextDropCommand = 3;

// What a drop carries. The target is only a name for the object: the delivery checks that the
// window still shows a form whose object it is before it touches it.
struct TextViewDrop {
    WindowRef window = nullptr;
    FormRecordHandle record = nullptr;
    VFormObject* target = nullptr;
    const VString* text = nullptr;
    int32_t position = -1;
    uint8_t options[4] = {0, 0, 0, 0};
};

class ITextViewDrops {
public:
    virtual ~ITextViewDrops() = default;
    // Whether the text was inserted. Default: false (nothing delivered).
    virtual bool DeliverTextDrop(const TextViewDrop& drop);
};

ITextViewDrops& TextViewDrops();
// Null puts the default back; an installed one must outlive every message it delivers.
void SetTextViewDrops(ITextViewDrops* drops);

// The message of one drop: a null event whose work is the delivery. It keeps its own copy of
// the text.
class FrameTextEditDropEvent : public VKzEvent {
public:
    FrameTextEditDropEvent(WindowRef window, FormRecordHandle record, VFormObject* target,
                           const VString& text, int32_t position, const uint8_t options[4]);
    ~FrameTextEditDropEvent() override;

    // Delivers the drop; whether the text was inserted.
    bool Do();
    int32_t Process(int32_t param) override;

    const VText& GetText() const { return fText; }
    int32_t GetPosition() const { return fPosition; }
    const uint8_t* GetOptions() const { return fOptions; }

private:
    WindowRef fWindow;
    FormRecordHandle fRecord;
    VFormObject* fTarget;
    VText fText;
    int32_t fPosition;
    uint8_t fOptions[4];
};
