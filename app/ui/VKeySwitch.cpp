/*
 * Turns key-down events into one UTF-16 unit apiece. Assemble adds the event's byte to the pending
 * bytes and asks the input script's byte rule whether it opens a two-byte character. If so, it
 * waits for the next event; if not, it converts the bytes and fills in character, key code and
 * flags together. The display text and the Mac byte are worked out on request from that stored
 * state.
 */
#include "ui/VKeySwitch.h"

#include <kzmac/Script.h>

#include "toolbox/core/VString.h"
#include "toolbox/system/KeyCodes.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VResourceFile.h"

namespace {

constexpr UniChar kFirstPrintingChar = 32;

// The script whose byte rule splits the keyboard's bytes into characters.
ScriptCode KeyInputScript() {
    if (GetSystemVersion() >= kTextServiceScriptVersion) {
        ScriptLanguageRecord record{};
        if (GetTextServiceLanguage(&record) == noErr) return record.fScript;
    }
    return static_cast<ScriptCode>(GetScriptManagerVariable(smSysScript));
}

uint8_t FlagsOfModifiers(EventModifiers modifiers) {
    uint8_t flags = 0;
    if (modifiers & cmdKey) flags |= kKeyFlagCommand;
    if (modifiers & optionKey) flags |= kKeyFlagOption;
    if (modifiers & shiftKey) flags |= kKeyFlagShift;
    return flags;
}

} // namespace

VKeySwitch::VKeySwitch(const EventRecord& event, bool useKeyboardMapping) {
    Assemble(event, useKeyboardMapping);
}

bool VKeySwitch::Assemble(const EventRecord& event, bool useKeyboardMapping) {
    fUseKeyboardMapping = useKeyboardMapping ? 1 : 0;
    // Bytes that never made a character give way to the new one rather than overflow.
    if (fPendingCount >= kMaxPendingBytes) fPendingCount = 0;
    fPendingBytes[fPendingCount++] = static_cast<uint8_t>(event.message & charCodeMask);

    // The offset is that of the byte just added, and the rule sees the whole buffer: with two
    // bytes pending it is 1, so the first byte decides how the second counts.
    if (CharacterByteType(reinterpret_cast<Ptr>(fPendingBytes),
                          static_cast<int16_t>(fPendingCount - 1),
                          KeyInputScript()) == smFirstByte) {
        fPendingEvent = event;
        // The results of the previous key are cleared so that the getters cannot return them while
        // a character is half read.
        fValid = 0;
        fUniChar = 0;
        fKeyCode = 0;
        fFlags = 0;
        return false;
    }

    UniChar unit = 0;
    if (!(useKeyboardMapping && gIntlManagerRoot &&
          gIntlManagerRoot->TranslateKeyEvent(&event, &unit)))
        unit = ConvertPending();
    // Cleared only after ConvertPending, which reads the bytes up to this count.
    fPendingCount = 0;
    fUniChar = unit < kFirstPrintingChar ? 0 : unit;
    fKeyCode = static_cast<int16_t>(MacKeyCodeToKey((event.message & keyCodeMask) >> 8));
    fFlags = FlagsOfModifiers(event.modifiers);
    fEvent = event;
    fValid = 1;
    return true;
}

// The first character of the pending bytes in the Mac character set.
UniChar VKeySwitch::ConvertPending() const {
    const uint8_t* src = fPendingBytes;
    if (gDefaultIntlMgr) {
        UniChar units[kMaxPendingBytes] = {};
        UniChar* dst = units;
        gDefaultIntlMgr->MacSequenceToUnicode(src, fPendingBytes + fPendingCount, dst);
        // A dst that has not advanced means nothing was converted, and the ASCII rule below
        // decides.
        if (dst > units) return units[0];
    }
    // Without the character tables only the bytes common to every set are known.
    return fPendingBytes[0] < 0x80 ? fPendingBytes[0] : 0;
}

uint8_t VKeySwitch::GetMacChar() const {
    // For a two-byte character this is its second byte, because fEvent holds the event that
    // completed it.
    if (fValid) return static_cast<uint8_t>(fEvent.message & charCodeMask);
    if (fUniChar == 0) return 0;
    if (gDefaultIntlMgr) {
        const UniChar* src = &fUniChar;
        uint8_t bytes[2] = {};
        uint8_t* dst = bytes;
        // A character that takes two bytes has no one-byte form.
        if (gDefaultIntlMgr->UnicodeToMacText(src, dst, bytes + 2, 1) && dst == bytes + 1)
            return bytes[0];
        return 0;
    }
    return fUniChar < 0x80 ? static_cast<uint8_t>(fUniChar) : 0;
}

int16_t VKeySwitch::GetKeyGlyphIndex() const {
    return static_cast<int16_t>(KeyNameIndex(fKeyCode));
}

void VKeySwitch::GetKeyDisplayText(VString& out) const {
    out.ClearChars(false);
    out.SetNull(false, kCurrentElement);
    if (const int16_t item = GetKeyGlyphIndex(); item > 0) {
        if (VResourceFile* file = GetApplicationResFile())
            file->GetIndString(out, kKeyNamesStringList, item);
        return;
    }
    // Code 128 less 80 is 48, the character "0", and 137 gives 57, "9".
    if (fKeyCode >= kKeyPadFirst && fKeyCode <= kKeyPadLast) {
        out.FromUniChar(static_cast<UniChar>(fKeyCode - kKeyPadDigitOffset));
        return;
    }
    if (fKeyCode > 0) out.FromUniChar(static_cast<UniChar>(fKeyCode));
}
