// The text-edit frame's keys, clicks, clipboard, undo, clearing and insertion, and the window
// handler through which keyboard and text-input events reach the application before the text
// engine takes them.
//
// On the newer engine a typed key goes round once: the window handler sees the text-input
// event without a marker and posts it to the application; the application's key handling
// (form events, entry filters) reaches the frame's key operation, which marks the event and
// sends it back to the window, where the handler lets it through to the text engine.
#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <vector>

#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/VClipScrap.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VClic.h"
#include "ui/VEngine.h"
#include "ui/VKeySwitch.h"

namespace {

// The process-wide flags of the keyboard routing, shared by every engine.
bool gDeadKeyPending = false;

// Character codes the routing treats apart.
constexpr uint8_t kCharHome = 1;
constexpr uint8_t kCharEnter = 3;
constexpr uint8_t kCharEnd = 4;
constexpr uint8_t kCharBackspace = 8;
constexpr uint8_t kCharPageUp = 11;
constexpr uint8_t kCharPageDown = 12;
constexpr uint8_t kCharReturn = 13;
constexpr uint8_t kCharEscape = 27;
constexpr uint8_t kCharFirstArrow = 28;
constexpr uint8_t kCharLastArrow = 31;
constexpr uint8_t kCharSpace = 32;
constexpr uint8_t kCharForwardDelete = 127;

// The Mac characters that a keyboard event of the older engine carries for a dead key.
constexpr uint8_t kDeadKeyCodes[] = {0, '^', '`', '~', 0xAB, 0xAC};

// The modifiers that go with the character on the raw keyboard event.
constexpr uint32_t kKeyModifiersMask = 0xFF80;

bool IsArrow(uint8_t code) {
    return code >= kCharFirstArrow && code <= kCharLastArrow;
}

bool IsNavigation(uint8_t code) {
    return code == kCharHome || code == kCharEnd || code == kCharPageUp || code == kCharPageDown ||
           IsArrow(code);
}

// Keys that the text engine handles by itself when there is only a classic event record.
bool IsEngineKey(uint8_t code) {
    return code == kCharHome || code == kCharEnd || code == kCharBackspace || code == kCharPageUp ||
           code == kCharPageDown || (code >= kCharEscape && code <= kCharLastArrow) ||
           code == kCharForwardDelete;
}

bool IsDeadKeyCode(uint8_t code) {
    return std::find(std::begin(kDeadKeyCodes), std::end(kDeadKeyCodes), code) !=
           std::end(kDeadKeyCodes);
}

// A one-byte true value of type 'TEXT' that the parameter carries.
bool HasMarker(EventRef event, EventParamName name, bool* present = nullptr) {
    uint8_t value = 0;
    const bool found =
        GetEventParameter(event, name, typeChar, nullptr, sizeof value, nullptr, &value) == noErr;
    if (present) *present = found;
    return found && value != 0;
}

void SetMarker(EventRef event, EventParamName name) {
    const uint8_t yes = 1;
    SetEventParameter(event, name, typeChar, sizeof yes, &yes);
}

UniChar ConvertWith(VIntlMgr* manager, uint8_t code) {
    return manager ? manager->MacCharToUnicode(code) : static_cast<UniChar>(code);
}

// The character a key stands for: through the keyboard layout when the key event asks for it
// (the current manager's conversion when the layout gives nothing), else the key event's own
// character or the default manager's conversion of the code.
UniChar KeyCharacter(const VKeySwitch& key, const EventRecord& record) {
    const auto code = static_cast<uint8_t>(record.message & charCodeMask);
    if (key.UsesKeyboardMapping()) {
        UniChar unit = 0;
        if (gIntlManagerRoot && gIntlManagerRoot->TranslateKeyEvent(&record, &unit)) return unit;
        VIntlMgr* current = gIntlManagerRoot ? gIntlManagerRoot->GetCurrentIntlMgr() : nullptr;
        unit = ConvertWith(current, code);
        if (current) current->Release();
        return unit;
    }
    if (key.GetUniChar() != 0) return key.GetUniChar();
    return ConvertWith(gDefaultIntlMgr, code);
}

// The process that takes keyboard input, or the engine's own.
int16_t KeyboardProcess(const int16_t* ownProcess) {
    const int16_t named = gEngine ? gEngine->GetEventCallProcessNumber() : 0;
    if (named != 0) return named;
    return ownProcess ? *ownProcess : 0;
}

// Wraps the Carbon event (with the record, when given) in an application event and has the
// engine deliver it to the process. False when it could not: the caller then lets the text
// engine have the event, so that no key is lost.
bool Post(EventRef event, const EventRecord* record, int16_t process) {
    if (!gEngine) return false;
    auto* message = new VKzEvent(event, record);
    if (!message) return false;
    gEngine->PostEventMessage(message, process);
    message->Release();
    return true;
}

// Composes the whole text canonically; when that changes its length the text is replaced and
// the selection put back over the same characters.
void NormaliseText(VTextEngine& engine) {
    if (!gIntlManagerRoot || !engine.GetTXNObject()) return;
    Handle text = NewHandle(0);
    if (!text) return;
    const int32_t bytes = engine.GetData(text, 0, -1);
    const int32_t count = bytes / 2;
    if (count > 0 && GetHandleSize(text) == bytes) {
        std::vector<UniChar> units(static_cast<size_t>(count));
        std::copy_n(reinterpret_cast<const UniChar*>(*text), count, units.begin());
        int32_t start = 0, end = 0;
        engine.GetSelection(&start, &end);
        start = std::clamp(start, 0, count);
        end = std::clamp(end, start, count);
        // Where the selection's ends fall once what lies before them is composed.
        auto composedLength = [&](int32_t upTo) {
            std::vector<UniChar> prefix(units.begin(), units.begin() + upTo);
            if (prefix.empty()) return 0;
            return gIntlManagerRoot->ComposeUnicode(prefix.data(), upTo * 2) / 2;
        };
        std::vector<UniChar> composed = units;
        const int32_t newBytes = gIntlManagerRoot->ComposeUnicode(composed.data(), bytes);
        if (newBytes > 0 && newBytes != bytes && newBytes <= bytes) {
            const int32_t newStart = composedLength(start);
            const int32_t newEnd = composedLength(end);
            engine.SetData(composed.data(), newBytes, false);
            engine.SetSelection(newStart, newEnd);
        }
    }
    DisposeHandle(text);
}

} // namespace

bool IsDeadKeyPending() {
    return gDeadKeyPending;
}

void SetDeadKeyPending(bool pending) {
    gDeadKeyPending = pending;
}

// --- keys ---

int16_t VFrameTextEdit::HandleKey(VKeySwitch& key) {
    // Without a working engine no key edits anything, so none marks the frame changed.
    if (!fEngine || !fEngine->GetTXNObject()) return kKeyHandled;
    const EventRecord& record = key.IsValid() ? key.GetEvent() : key.GetPendingEvent();
    HandleEngineKey(key, record);
    if (!IsNavigation(static_cast<uint8_t>(record.message & charCodeMask))) fChanged = 1;
    return kKeyHandled;
}

void VFrameTextEdit::HandleEngineKey(VKeySwitch& key, const EventRecord& record) {
    if (!fEngine || !fEngine->GetTXNObject()) return;
    VKzEvent* message = gEngine ? gEngine->GetCurrentEventMessage() : nullptr;
    if (!message) return;
    const auto code = static_cast<uint8_t>(record.message & charCodeMask);
    TXNObject object = fEngine->GetTXNObject();
    // Read-only text takes no key: the deletions below replace text programmatically and
    // would otherwise pass over read-only.
    const bool readOnly = fEngine->GetOption(11) != 0;
    EventRef event = message->GetCarbonEvent();
    if (!event) {
        if (IsEngineKey(code)) {
            TXNKeyDown(object, &record);
        } else if (!readOnly) {
            const UniChar unit =
                key.GetUniChar() != 0 ? key.GetUniChar() : ConvertWith(gDefaultIntlMgr, code);
            fEngine->SetData(&unit, sizeof unit, true);
        }
        return;
    }

    const uint32_t eventClass = GetEventClass(event);
    const bool newer = VTextEngine::IsNewerEngine();
    const bool twoByte = VTextEngine::IsTwoByteScript();
    const bool taken = eventClass == kEventClassTextInput ||
                       (eventClass == kEventClassKeyboard && (!newer || twoByte));
    if (!taken || (record.what != keyDown && record.what != autoKey)) return;

    const UniChar character = KeyCharacter(key, record);
    SetMarker(event, record.what == keyDown ? kEventParamKzKeyDown : kEventParamKzAutoKey);
    const uint32_t modifiers = record.modifiers & kKeyModifiersMask;
    if ((newer && !twoByte) || eventClass == kEventClassTextInput) {
        EventRef raw = nullptr;
        if (GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr,
                              sizeof raw, nullptr, &raw) == noErr &&
            raw) {
            const char mac = static_cast<char>(code);
            SetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, sizeof modifiers,
                              &modifiers);
            SetEventParameter(raw, kEventParamKeyUnicodes, typeUnicodeText, sizeof character,
                              &character);
            SetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, sizeof mac, &mac);
        }
        SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, sizeof character,
                          &character);
    } else {
        SetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, sizeof character,
                          &character);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    }

    // The deletions at the text's start that the text engine is not trusted with, and arrows in
    // an empty text, stay here.
    int32_t start = 0, end = 0;
    fEngine->GetSelection(&start, &end);
    const bool deleting = code == kCharBackspace || code == kCharForwardDelete;
    if (deleting && start == 0 && end > 0) {
        if (!readOnly) fEngine->SetData(nullptr, 0, true);
        return;
    }
    if ((code == kCharBackspace && start == 1 && end == 1) ||
        (code == kCharForwardDelete && start == 0 && end == 0)) {
        if (!readOnly) {
            fEngine->SetSelection(0, 1);
            fEngine->SetData(nullptr, 0, true);
        }
        return;
    }
    if (IsArrow(code) && fEngine->DataSize(kDataSizeCharacters) == 0) return;
    if (WindowRef window = fEngine->GetWindow())
        SendEventToEventTarget(event, GetWindowEventTarget(window));
}

OSStatus VFrameTextEdit::WindowEventHandler(EventHandlerCallRef, EventRef event, void* data) {
    const auto* ownProcess = static_cast<const int16_t*>(data);
    const uint32_t eventClass = GetEventClass(event);
    const uint32_t kind = GetEventKind(event);
    const bool newer = VTextEngine::IsNewerEngine();
    const bool twoByte = VTextEngine::IsTwoByteScript();

    if (eventClass == kEventClassKeyboard) {
        if (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat && kind != kEventRawKeyUp)
            return eventNotHandledErr;
        uint8_t code = 0;
        if (GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof code,
                              nullptr, &code) != noErr)
            code = 0;
        if ((newer || IsDeadKeyCode(code)) && !twoByte) {
            gDeadKeyPending = true;
            return eventNotHandledErr;
        }
        if (twoByte) {
            uint32_t modifiers = 0;
            GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                              nullptr, &modifiers);
            if (code == kCharReturn || code == kCharEnter ||
                (code == kCharSpace && (modifiers & cmdKey)))
                return eventNotHandledErr;
        }
        const EventParamName marker = kind == kEventRawKeyDown ? kEventParamKzKeyDown
                                      : kind == kEventRawKeyUp ? kEventParamKzKeyUp
                                                               : kEventParamKzAutoKey;
        if (HasMarker(event, marker)) return eventNotHandledErr;
        if (!Post(event, nullptr, KeyboardProcess(ownProcess))) return eventNotHandledErr;
        return noErr;
    }

    if (eventClass != kEventClassTextInput) return eventNotHandledErr;
    if (kind == kEventTextInputUnicodeForKeyEvent) {
        bool keyDownPresent = false;
        if (HasMarker(event, kEventParamKzKeyDown, &keyDownPresent)) return eventNotHandledErr;
        if (!keyDownPresent && HasMarker(event, kEventParamKzAutoKey)) return eventNotHandledErr;
        EventRecord record{};
        if (!ConvertEventRefToEventRecord(event, &record)) {
            EventRef raw = nullptr;
            if (GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef,
                                  nullptr, sizeof raw, nullptr, &raw) != noErr ||
                !raw || !ConvertEventRefToEventRecord(raw, &record))
                return eventNotHandledErr;
        }
        if (!newer && !gDeadKeyPending) return eventNotHandledErr;
        if (!Post(event, &record, KeyboardProcess(ownProcess))) return eventNotHandledErr;
        gDeadKeyPending = false;
        return noErr;
    }
    if (kind == kEventTextInputUpdateActiveInputArea) {
        int32_t fixed = 0;
        if (GetEventParameter(event, kEventParamTextInputSendFixLen, typeSInt32, nullptr,
                              sizeof fixed, nullptr, &fixed) != noErr)
            return eventNotHandledErr;
        if (fixed > 0 || fixed == -1) {
            // Confirmed text: the application hears of it as an event of its own kind.
            EventRecord record{};
            record.what = kInlineInputConfirmedEvent;
            record.when = static_cast<uint32_t>(GetEventTime(event) * 60.0);
            GetGlobalMouse(&record.where);
            Post(event, &record, ownProcess ? *ownProcess : 0);
            SetInlineInputPending(false);
        } else if (fixed == 0) {
            SetInlineInputPending(true);
        }
        return eventNotHandledErr;
    }
    return eventNotHandledErr;
}

// --- clicks ---

void VFrameTextEdit::Click(VClic& click) {
    if (fEngine) fEngine->Click(click.GetEvent());
}

// --- clipboard, undo and clearing ---

bool VFrameTextEdit::IsPassword() {
    return fEngine && fEngine->GetOption(10) != 0;
}

void VFrameTextEdit::Cut() {
    if (!fEngine || !fEngine->GetTXNObject()) return;
    // A password's characters never leave the frame.
    if (IsPassword()) return;
    {
        TextEngineDrawingResumed resumed(*fEngine);
        Str255 name = {};
        int32_t size = -1, charset = -1;
        const bool haveFont = fEngine->GetFont(name, &size, &charset) == noErr;
        TXNCut(fEngine->GetTXNObject());
        // Typing after the cut keeps the font the text had. Set again only when the cut lost
        // it, so that an undo after the cut brings the text back rather than the font.
        Str255 after = {};
        int32_t sizeAfter = -1, charsetAfter = -1;
        const bool same = fEngine->GetFont(after, &sizeAfter, &charsetAfter) == noErr &&
                          std::equal(name, name + name[0] + 1, after) && sizeAfter == size &&
                          charsetAfter == charset;
        if (haveFont && !same) fEngine->SetTextFont(name, size, charset);
    }
    fChanged = 1;
}

void VFrameTextEdit::Copy() {
    if (!fEngine || IsPassword()) return;
    fEngine->Copy();
}

void VFrameTextEdit::Paste() {
    if (!fEngine || !fEngine->GetTXNObject()) return;
    {
        TextEngineDrawingResumed resumed(*fEngine);
        bool done = false;
        if (!fEngine->IsMultiLine()) {
            Handle data = NewHandle(0);
            const int32_t size = data ? GetClipboardFlavorData(data, kFlavorUnicodeText) : 0;
            if (size > 0 && GetHandleSize(data) == size) {
                const auto* units = reinterpret_cast<const UniChar*>(*data);
                const int32_t count = size / 2;
                const UniChar* stop = std::find(units, units + count, UniChar{kCharReturn});
                if (stop != units + count) {
                    // Only the first line goes into a single-line field.
                    std::vector<UniChar> line(units, stop);
                    fEngine->SetData(line.data(), static_cast<int32_t>(line.size() * 2), true);
                    done = true;
                }
            }
            if (data) DisposeHandle(data);
        }
        if (!done) {
            const int32_t alignment = fEngine->GetAlignment();
            TXNPaste(fEngine->GetTXNObject());
            if (fEngine->GetAlignment() != alignment) fEngine->SetJustification(alignment, false);
        }
        NormaliseText(*fEngine);
    }
    fChanged = 1;
}

void VFrameTextEdit::Undo() {
    if (!fEngine || !fEngine->GetTXNObject()) return;
    {
        TextEngineReadOnlyLift lift(*fEngine);
        fEngine->MarkStyleStale();
        TXNUndo(fEngine->GetTXNObject());
        NormaliseText(*fEngine);
    }
    fChanged = 1;
}

void VFrameTextEdit::Redo() {
    if (!fEngine || !fEngine->GetTXNObject()) return;
    {
        TextEngineReadOnlyLift lift(*fEngine);
        fEngine->MarkStyleStale();
        TXNRedo(fEngine->GetTXNObject());
        NormaliseText(*fEngine);
    }
    fChanged = 1;
}

bool VFrameTextEdit::CanUndo() {
    if (!fEngine || !fEngine->GetTXNObject()) return false;
    TextEngineReadOnlyLift lift(*fEngine);
    return TXNCanUndo(fEngine->GetTXNObject(), nullptr);
}

bool VFrameTextEdit::CanRedo() {
    if (!fEngine || !fEngine->GetTXNObject()) return false;
    TextEngineReadOnlyLift lift(*fEngine);
    return TXNCanRedo(fEngine->GetTXNObject(), nullptr);
}

void VFrameTextEdit::Clear(bool selectAll) {
    if (!fEngine || !fEngine->GetTXNObject()) return;
    if (selectAll) fEngine->SelectAll();
    {
        TextEngineDrawingResumed resumed(*fEngine);
        TextEngineReadOnlyLift lift(*fEngine);
        fEngine->SetData(nullptr, 0, true);
    }
    fChanged = 1;
}

void VFrameTextEdit::DropText(const VString& text, int32_t offset, bool move, bool copy) {
    if (!fEngine || !fEngine->GetTXNObject()) return;
    if (!move || copy) {
        SetSelection(offset, offset);
        SetText(text, true);
        int32_t start = 0, end = 0;
        GetSelection(&start, &end);
        SetSelection(offset, end);
    } else {
        // A move of the frame's own selection: it leaves its place first.
        int32_t start = 0, end = 0;
        GetSelection(&start, &end);
        const int32_t length = end - start;
        if (offset > end) offset -= length;
        Clear(false);
        SetSelection(offset, offset);
        SetText(text, true);
        SetSelection(offset, offset + length);
    }
    fChanged = 1;
}

FrameTextEditDropHandler VFrameTextEdit::SetDropHandler(FrameTextEditDropHandler handler,
                                                        void* data) {
    if (!fEngine) return nullptr;
    const FrameTextEditDropHandler previous = fDropHandler;
    fDropHandler = handler;
    fDropHandlerData = data;
    return previous;
}
