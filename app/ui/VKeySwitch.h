// The key record: turns key-down events into one UTF-16 character each, collecting the bytes
// of two-byte characters, and keeps the framework key code and the modifier flags.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VString;

// Framework key codes of the keys the framework acts on itself.
constexpr int16_t kKeyTab = 9;
constexpr int16_t kKeyReturn = 13;
// The keypad digits 0 to 9 are the codes from kKeyPadFirst to kKeyPadLast; each shows as its
// digit, the code less kKeyPadDigitOffset.
constexpr int16_t kKeyPadFirst = 128;
constexpr int16_t kKeyPadLast = 137;
constexpr int16_t kKeyPadDigitOffset = 80;

// Bits of GetFlags.
constexpr uint8_t kKeyFlagCommand = 0x80;
constexpr uint8_t kKeyFlagOption = 0x20;
constexpr uint8_t kKeyFlagShift = 0x08;

// The first system whose key input names its script through the text service language.
constexpr int32_t kTextServiceScriptVersion = 0x1050;

class VKeySwitch : public VObject {
public:
    VKeySwitch() = default;
    VKeySwitch(const EventRecord& event, bool useKeyboardMapping);

    // Adds the event's byte to the pending ones. False while they end in the first byte of a
    // two-byte character (nothing is valid then); true once a character is complete.
    virtual bool Assemble(const EventRecord& event, bool useKeyboardMapping);
    // The event's byte for a complete character, else the character as one Mac byte.
    virtual uint8_t GetMacChar() const;
    virtual bool IsValid() const { return fValid != 0; }

    // The item of the key-name string list that names the key, 0 for keys named by their
    // character.
    int16_t GetKeyGlyphIndex() const;
    // The key's name from the application's key-name list, or its code as a character (the
    // keypad digits as their digits).
    void GetKeyDisplayText(VString& out) const;

    // 0 for control characters.
    UniChar GetUniChar() const { return fUniChar; }
    int16_t GetKeyCode() const { return fKeyCode; }
    uint8_t GetFlags() const { return fFlags; }
    bool IsCommandKey() const { return (fFlags & kKeyFlagCommand) != 0; }
    bool IsOptionKey() const { return (fFlags & kKeyFlagOption) != 0; }
    bool IsShiftKey() const { return (fFlags & kKeyFlagShift) != 0; }
    const EventRecord& GetEvent() const { return fEvent; }
    // The event of the first byte while a two-byte character waits for its second.
    const EventRecord& GetPendingEvent() const { return fPendingEvent; }
    int32_t GetPendingCount() const { return fPendingCount; }
    bool UsesKeyboardMapping() const { return fUseKeyboardMapping != 0; }

private:
    static constexpr int32_t kMaxPendingBytes = 3;

    UniChar ConvertPending() const;

    EventRecord fEvent{};
    uint8_t fValid = 0;
    EventRecord fPendingEvent{};
    uint8_t fPendingCount = 0;
    uint8_t fPendingBytes[kMaxPendingBytes] = {};
    uint8_t fUseKeyboardMapping = 0;
    UniChar fUniChar = 0;
    int16_t fKeyCode = 0;
    uint8_t fFlags = 0;
};
