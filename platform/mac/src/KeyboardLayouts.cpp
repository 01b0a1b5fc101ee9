// The built-in keyboard layouts, their 'uchr' data and the translation over it.
#include <kzmac/Keyboards.h>
#include <kzmac/StoredFields.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ScriptState.h"

namespace {

constexpr int kKeyCount = 128;
// In the tables it marks a key that gives nothing; in a state record, a dead key with no character
// of its own.
constexpr uint16_t kNoOutput = 0xFFFF;
// Table entries in this range mark a dead key of state (entry - kDeadBase).
constexpr char16_t kDeadBase = 0xE000;

// The first four values must stay in the order of LayoutSource::rows, as BuildTables uses one
// index for both.
enum Table { kPlain, kShift, kOption, kShiftOption, kControl, kCaps, kTableCount };

using KeyTable = std::array<uint16_t, kKeyCount>;

// Two parallel strings of equal length: composed[i] is what the accent makes of bases[i]. Loops
// stop at the end of bases.
struct Composition {
    const char16_t* bases;
    const char16_t* composed;
};

struct DeadState {
    char16_t terminator; // what the accent gives on its own
    Composition composition;
};

const Composition kAcute{u"aeiouAEIOU", u"áéíóúÁÉÍÓÚ"};
const Composition kGrave{u"aeiouAEIOU", u"àèìòùÀÈÌÒÙ"};
const Composition kCircumflex{u"aeiouAEIOU", u"âêîôûÂÊÎÔÛ"};
const Composition kDiaeresis{u"aeiouyAEIOUY", u"äëïöüÿÄËÏÖÜŸ"};
const Composition kTilde{u"anoANO", u"ãñõÃÑÕ"};

// Keys 0 to 50 of the main block, in key-code order.
struct LayoutSource {
    // The number that KLGetKeyboardLayoutWithIdentifier searches for.
    int32_t id;
    const char* name;
    const char* language;
    // The position in a string is the key code. The two option rows may be null, and then the
    // plain and shift rows serve in their place.
    const char16_t* rows[4]; // plain, shift, option, shift-option
    // Entry i belongs to state i + 1, so the table character U+E001 picks the first one.
    std::vector<DeadState> deadStates;
};

// The dead keys are in the option row: U+E001 stands at position 14, the key that gives e in the
// plain row, so option-e starts the acute accent.
const LayoutSource kUS{
    0,
    "U.S.",
    "en",
    {u"asdfhgzxcv§bqweryt123465=97-80]ou[ip\rlj'k;\\,/nm.\t `",
     u"ASDFHGZXCV±BQWERYT!@#$^%+(&_*)}OU{IP\rLJ\"K:|<?NM>\t ~",
     u"åß∂ƒ˙©Ω≈ç√§∫œ∑\uE001®¥†¡™£¢§∞≠ª¶–•º‘ø\uE004“\uE003π\r¬∆æ˚…«≤÷\uE005µ≥\t\u00A0\uE002",
     u"ÅÍÎÏÓ˝¸˛Ç◊±ıŒ„´‰Áˇ⁄€‹›ﬂﬁ±·‡—°‚’Ø¨”ˆ∏\rÒÔÆ\uF8FFÚ»¯¿˜Â˘\t\u00A0`"},
    {{u'\u00B4', kAcute},
     {u'`', kGrave},
     {u'\u02C6', kCircumflex},
     {u'\u00A8', kDiaeresis},
     {u'\u02DC', kTilde}},
};

// One key carries both accents: circumflex plain and diaeresis with shift. As the option rows are
// null, option changes nothing in this layout.
const LayoutSource kFrench{
    1,
    "French",
    "fr",
    {u"qsdfhgwxcv@bazeryt&é\"'§(-çè)!à$ou\uE001ip\rljùkm`;=n,:\t <",
     u"QSDFHGWXCV#BAZERYT123465_97°80*OU\uE002IP\rLJ%KM£.+N?/\t >", nullptr, nullptr},
    {{u'^', kCircumflex}, {u'\u00A8', kDiaeresis}},
};

// Keys outside the main block, the same in every table.
struct FixedKey {
    int code;
    char16_t ch;
};
// These codes lie above the 51 keys of the main block, and each must stay below kKeyCount because
// it indexes a table.
const FixedKey kFixedKeys[] = {
    {51, 0x08},  {52, 0x03},  {53, 0x1B},  {65, '.'},   {67, '*'},   {69, '+'},   {71, 0x1B},
    {75, '/'},   {76, 0x03},  {78, '-'},   {81, '='},   {82, '0'},   {83, '1'},   {84, '2'},
    {85, '3'},   {86, '4'},   {87, '5'},   {88, '6'},   {89, '7'},   {91, '8'},   {92, '9'},
    {96, 0x10},  {97, 0x10},  {98, 0x10},  {99, 0x10},  {100, 0x10}, {101, 0x10}, {103, 0x10},
    {109, 0x10}, {111, 0x10}, {114, 0x05}, {115, 0x01}, {116, 0x0B}, {117, 0x7F}, {118, 0x10},
    {119, 0x04}, {120, 0x10}, {121, 0x0C}, {122, 0x10}, {123, 0x1C}, {124, 0x1D}, {125, 0x1F},
    {126, 0x1E},
};

// Appends big-endian fields. An offset not known yet is written as 0 and filled in by Patch32,
// which needs its four bytes to be there already.
struct Writer {
    std::vector<uint8_t> bytes;
    void U16(uint32_t v) { Append16BE(bytes, static_cast<uint16_t>(v)); }
    void U32(uint32_t v) { Append32BE(bytes, v); }
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    size_t Here() const { return bytes.size(); }
    void Patch32(size_t at, uint32_t v) { Store32BE(bytes.data() + at, v); }
};

// Fills the four typed tables from the source strings, derives caps and control from them, and
// lays the fixed keys over all six.
std::array<KeyTable, kTableCount> BuildTables(const LayoutSource& src) {
    std::array<KeyTable, kTableCount> t{};
    for (KeyTable& table : t)
        table.fill(kNoOutput);
    for (int row = 0; row < 4; ++row) {
        // Only rows 2 and 3 have a row two before them to fall back on, so the first two must not
        // be null.
        const char16_t* text = src.rows[row] ? src.rows[row] : src.rows[row - 2];
        for (int k = 0; text[k] && k < kKeyCount; ++k)
            t[row][k] = text[k];
    }
    for (int k = 0; k < kKeyCount; ++k) {
        const uint16_t c = t[kPlain][k];
        // Only a to z are raised, 'a' (97) becoming 65. Digits, signs and accented letters keep
        // their plain value.
        t[kCaps][k] = (c >= 'a' && c <= 'z') ? static_cast<uint16_t>(c - 32) : c;
        const uint16_t letter = t[kShift][k];
        // Control takes the letter from the shift table: 'C' (0x43) becomes 0x03. A key with no
        // letter there gives its plain character.
        t[kControl][k] =
            (letter >= 'A' && letter <= 'Z') ? static_cast<uint16_t>(letter - 0x40) : c;
    }
    for (KeyTable& table : t)
        for (const FixedKey& f : kFixedKeys)
            table[f.code] = f.ch;
    return t;
}

// Picks a table by precedence: control, then option, then shift, then caps. Thus 0x0A, shift with
// option, gives kShiftOption, and 0x06, shift with caps, gives kShift. Bit 0x01 has no effect.
uint8_t TableForModifiers(uint32_t m) {
    const bool shift = m & 0x22, caps = m & 0x04, option = m & 0x48, control = m & 0x90;
    if (control) return kControl;
    if (option) return shift ? kShiftOption : kOption;
    if (shift) return kShift;
    return caps ? kCaps : kPlain;
}

// Encodes the layout in the 'uchr' format: header, one keyboard type, modifier map,
// character tables, state records and terminators.
std::vector<uint8_t> BuildUchr(const LayoutSource& src) {
    const auto tables = BuildTables(src);
    const int stateCount = static_cast<int>(src.deadStates.size());

    // One state record per character that composes (or is space) and per dead key.
    struct Record {
        // What the key does with no accent pending: the character it gives and the state it
        // enters, where 0 means none.
        uint16_t zeroChar, zeroNext;
        std::vector<std::pair<uint16_t, uint16_t>> entries; // state, output
    };
    std::vector<Record> records;
    // These two maps let a character or dead key that stands in several tables share one record.
    std::map<uint16_t, uint16_t> recordOfChar;
    std::map<int, uint16_t> recordOfDead;
    // Collects what each accent makes of c. In the U.S. layout 'e' gets entries for states 1 to 4
    // and none for the tilde. The space gets every accent's own character.
    auto composesWith = [&](uint16_t c) {
        Record r{c, 0, {}};
        for (int s = 0; s < stateCount; ++s) {
            const Composition& comp = src.deadStates[s].composition;
            for (int i = 0; comp.bases[i]; ++i)
                if (comp.bases[i] == c) r.entries.push_back({s + 1, comp.composed[i]});
            if (c == ' ') r.entries.push_back({s + 1, src.deadStates[s].terminator});
        }
        return r;
    };
    std::array<KeyTable, kTableCount> out = tables;
    for (int t = 0; t < kTableCount; ++t) {
        for (int k = 0; k < kKeyCount; ++k) {
            const uint16_t c = tables[t][k];
            // Only as many marks count as the layout has dead states, so a higher private-use
            // character such as U+F8FF passes as an ordinary one.
            if (c > kDeadBase && c <= kDeadBase + stateCount) {
                const int state = c - kDeadBase;
                if (!recordOfDead.count(state)) {
                    Record r{kNoOutput, static_cast<uint16_t>(state), {}};
                    // Lets the same dead key pressed twice give the accent on its own.
                    r.entries.push_back(
                        {static_cast<uint16_t>(state), src.deadStates[state - 1].terminator});
                    recordOfDead[state] = static_cast<uint16_t>(records.size());
                    records.push_back(r);
                }
                out[t][k] = kUCKeyOutputStateIndexMask | recordOfDead[state];
                continue;
            }
            if (c == kNoOutput) continue;
            Record r = composesWith(c);
            // A character that no accent touches stays in the table as itself and needs no record.
            if (r.entries.empty()) continue;
            if (!recordOfChar.count(c)) {
                recordOfChar[c] = static_cast<uint16_t>(records.size());
                records.push_back(r);
            }
            out[t][k] = kUCKeyOutputStateIndexMask | recordOfChar[c];
        }
    }

    Writer w;
    // The header takes 2 + 2 + 4 + 4 = 12 bytes, which is where UCKeyTranslate looks for the first
    // keyboard type.
    w.U16(kUCKeyLayoutHeaderFormat);
    w.U16(0x0100); // data version
    w.U32(0);      // no feature info
    w.U32(1);      // keyboard types
    const size_t typeHeader = w.Here();
    // The single type covers keyboard types 0 to 255. With its seven 32-bit fields it takes 28
    // bytes, the step UCKeyTranslate uses.
    w.U32(0);
    w.U32(255);
    for (int i = 0; i < 5; ++i)
        w.U32(0); // offsets, patched below

    // The slots at 8, 12, 16 and 20 point to the modifier map, character tables, state records and
    // terminators, counted from the start of the data. The last slot stays 0.
    w.Patch32(typeHeader + 8, static_cast<uint32_t>(w.Here()));
    w.U16(kUCKeyModifiersToTableNumFormat);
    // The table for modifier values that the map does not cover.
    w.U16(kPlain);
    w.U32(256);
    for (uint32_t m = 0; m < 256; ++m)
        w.U8(TableForModifiers(m));

    w.Patch32(typeHeader + 12, static_cast<uint32_t>(w.Here()));
    w.U16(kUCKeyToCharTableIndexFormat);
    w.U16(kKeyCount);
    w.U32(kTableCount);
    const size_t tableOffsets = w.Here();
    for (int t = 0; t < kTableCount; ++t)
        w.U32(0);
    for (int t = 0; t < kTableCount; ++t) {
        // Each table's place is known only now, so its slot in the list above is filled as the
        // table begins.
        w.Patch32(tableOffsets + 4 * t, static_cast<uint32_t>(w.Here()));
        for (int k = 0; k < kKeyCount; ++k)
            w.U16(out[t][k]);
    }

    w.Patch32(typeHeader + 16, static_cast<uint32_t>(w.Here()));
    w.U16(kUCKeyStateRecordsIndexFormat);
    w.U16(static_cast<uint32_t>(records.size()));
    const size_t recordOffsets = w.Here();
    for (size_t i = 0; i < records.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < records.size(); ++i) {
        w.Patch32(recordOffsets + 4 * i, static_cast<uint32_t>(w.Here()));
        // A record has 8 bytes of fixed fields and then 4 per entry, state before output, so entry
        // i starts at byte 8 + 4 * i.
        w.U16(records[i].zeroChar);
        w.U16(records[i].zeroNext);
        w.U16(static_cast<uint32_t>(records[i].entries.size()));
        w.U16(kUCKeyStateEntryTerminalFormat);
        for (const auto& [state, output] : records[i].entries) {
            w.U16(state);
            w.U16(output);
        }
    }

    // Terminators are stored in state order, so state s is found at index s - 1.
    w.Patch32(typeHeader + 20, static_cast<uint32_t>(w.Here()));
    w.U16(kUCKeyStateTerminatorsFormat);
    w.U16(static_cast<uint32_t>(stateCount));
    for (const DeadState& d : src.deadStates)
        w.U16(d.terminator);
    return w.bytes;
}

} // namespace

// The address of the uchr bytes is handed to callers and later identifies the layout, so the
// vector must not change once built.
struct OpaqueKeyboardLayoutRef {
    const LayoutSource* source;
    std::vector<uint8_t> uchr;
};

namespace {

// Both layouts are encoded at the first call. The array is static and does not move, so pointers
// to its elements serve as the layout references.
std::array<OpaqueKeyboardLayoutRef, 2>& Layouts() {
    static std::array<OpaqueKeyboardLayoutRef, 2> layouts{
        OpaqueKeyboardLayoutRef{&kUS, BuildUchr(kUS)},
        OpaqueKeyboardLayoutRef{&kFrench, BuildUchr(kFrench)}};
    return layouts;
}

// Null stands for the first layout, U.S., and so needs no reference to Layouts() before it is
// built.
KeyboardLayoutRef gCurrent = nullptr;

KeyboardLayoutRef Current() {
    return gCurrent ? gCurrent : &Layouts()[0];
}

// Compares addresses only, so a foreign pointer can be tested without being read.
bool Known(KeyboardLayoutRef ref) {
    for (auto& layout : Layouts())
        if (&layout == ref) return true;
    return false;
}

// A copy of the data at another address is not found, and UCKeyTranslate then refuses it.
const OpaqueKeyboardLayoutRef* LayoutOfData(const UCKeyboardLayout* data) {
    for (auto& layout : Layouts())
        if (reinterpret_cast<const UCKeyboardLayout*>(layout.uchr.data()) == data) return &layout;
    return nullptr;
}

} // namespace

namespace kzplat::keyboards {

// An unknown id leaves the current layout as it was. Unlike KLSetCurrentKeyboardLayout, this does
// not pass the choice on to the script state.
bool SelectLayoutById(int32_t id) {
    KeyboardLayoutRef ref = nullptr;
    if (KLGetKeyboardLayoutWithIdentifier(id, &ref) != noErr) return false;
    gCurrent = ref;
    return true;
}

void Reset() {
    gCurrent = nullptr;
}

} // namespace kzplat::keyboards

extern "C" {

OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* oKeyboardLayout) {
    if (!oKeyboardLayout) return paramErr;
    *oKeyboardLayout = Current();
    return noErr;
}

OSStatus KLSetCurrentKeyboardLayout(KeyboardLayoutRef iKeyboardLayout) {
    if (!Known(iKeyboardLayout)) return paramErr;
    gCurrent = iKeyboardLayout;
    kzplat::script::SetScriptKeyboardLayout(smRoman, iKeyboardLayout->source->id);
    return noErr;
}

OSStatus KLGetKeyboardLayoutWithIdentifier(int32_t iIdentifier,
                                           KeyboardLayoutRef* oKeyboardLayout) {
    if (!oKeyboardLayout) return paramErr;
    for (auto& layout : Layouts())
        if (layout.source->id == iIdentifier) {
            *oKeyboardLayout = &layout;
            return noErr;
        }
    return paramErr;
}

OSStatus KLGetKeyboardLayoutWithName(CFStringRef iName, KeyboardLayoutRef* oKeyboardLayout) {
    if (!oKeyboardLayout || !iName) return paramErr;
    for (auto& layout : Layouts()) {
        CFStringRef name = __CFStringMakeConstantString(layout.source->name);
        // No compare options are given, so the name must match in case as well.
        if (name && CFStringCompare(iName, name, 0) == kCFCompareEqualTo) {
            *oKeyboardLayout = &layout;
            return noErr;
        }
    }
    return paramErr;
}

OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef iKeyboardLayout,
                                     KeyboardLayoutPropertyTag iPropertyTag, const void** oValue) {
    if (!Known(iKeyboardLayout) || !oValue) return paramErr;
    const LayoutSource& src = *iKeyboardLayout->source;
    switch (iPropertyTag) {
    // Succeeds with a null value, so callers have to test the value and not just the status.
    case kKLKCHRData:
        *oValue = nullptr;
        return noErr;
    case kKLuchrData:
        *oValue = iKeyboardLayout->uchr.data();
        return noErr;
    // The number itself is carried in the pointer, which must not be followed.
    case kKLIdentifier:
        *oValue = reinterpret_cast<const void*>(static_cast<intptr_t>(src.id));
        return noErr;
    case kKLGroupIdentifier:
        *oValue = reinterpret_cast<const void*>(static_cast<intptr_t>(smRoman));
        return noErr;
    case kKLKind:
        *oValue = reinterpret_cast<const void*>(static_cast<intptr_t>(kKLuchrKind));
        return noErr;
    case kKLName:
    case kKLLocalizedName:
        *oValue = __CFStringMakeConstantString(src.name);
        return *oValue ? noErr : memFullErr;
    case kKLLanguageCode:
        *oValue = __CFStringMakeConstantString(src.language);
        return *oValue ? noErr : memFullErr;
    default:
        return paramErr;
    }
}

// Looks the key up in the encoded data: modifiers pick a table, the table gives an output, and
// that is either a character or the index of a state record. Characters gather in chars and are
// copied out at the end, so an error on the way leaves the caller's buffer alone.
OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, uint16_t virtualKeyCode,
                        uint16_t keyAction, uint32_t modifierKeyState, uint32_t keyboardType,
                        OptionBits keyTranslateOptions, uint32_t* deadKeyState,
                        UniCharCount maxStringLength, UniCharCount* actualStringLength,
                        UniChar unicodeString[]) {
    const OpaqueKeyboardLayoutRef* layout = LayoutOfData(keyLayoutPtr);
    if (!layout || !deadKeyState || !actualStringLength || (maxStringLength && !unicodeString))
        return paramErr;
    *actualStringLength = 0;
    // Letting go of a key gives no characters and keeps a pending accent.
    if (keyAction == kUCKeyActionUp) return noErr;
    if (keyAction > kUCKeyActionDisplay) return paramErr;
    const bool noDeadKeys =
        keyAction == kUCKeyActionDisplay || (keyTranslateOptions & kUCKeyTranslateNoDeadKeysMask);

    FieldReader r(layout->uchr.data(), layout->uchr.size());
    if (r.LoadU16BE(0) != kUCKeyLayoutHeaderFormat) return paramErr;
    const uint32_t typeCount = r.LoadU32BE(8);
    // The first keyboard type serves when no range includes the requested one.
    size_t type = 12;
    for (uint32_t i = 0; i < typeCount; ++i) {
        const size_t at = 12 + 28 * i;
        if (keyboardType >= r.LoadU32BE(at) && keyboardType <= r.LoadU32BE(at + 4)) {
            type = at;
            break;
        }
    }
    const size_t modifiers = r.LoadU32BE(type + 8), charTables = r.LoadU32BE(type + 12);
    const size_t stateRecords = r.LoadU32BE(type + 16), terminators = r.LoadU32BE(type + 20);

    const uint32_t modByte = modifierKeyState & 0xFF;
    // A modifier value past the map, or a table number past the list, falls back to the default
    // table.
    uint32_t tableNum = modByte < r.LoadU32BE(modifiers + 4) ? r.LoadU8(modifiers + 8 + modByte)
                                                             : r.LoadU16BE(modifiers + 2);
    if (tableNum >= r.LoadU32BE(charTables + 4)) tableNum = r.LoadU16BE(modifiers + 2);
    if (virtualKeyCode >= r.LoadU16BE(charTables + 2)) return paramErr;
    const size_t table = r.LoadU32BE(charTables + 8 + 4 * tableNum);
    const uint32_t output = r.LoadU16BE(table + 2 * virtualKeyCode);

    std::vector<uint16_t> chars;
    // The values 0xFFFF and 0xFFFE stand for no character and are dropped.
    auto emit = [&](uint32_t c) {
        if (c != kNoOutput && c != 0xFFFE) chars.push_back(static_cast<uint16_t>(c));
    };
    // Gives the accent on its own. It does nothing for state 0 or for a state beyond the list,
    // which a caller's variable may hold.
    auto terminator = [&](uint32_t state) {
        if (state == 0 || terminators == 0 || state > r.LoadU16BE(terminators + 2)) return;
        emit(r.LoadU16BE(terminators + 4 + 2 * (state - 1)));
    };
    // Without dead keys a pending accent is ignored, and the caller's state is left as it is
    // further down.
    uint32_t state = noDeadKeys ? 0 : *deadKeyState;
    uint32_t nextState = 0;

    if ((output & kUCKeyOutputTestForIndexMask) == kUCKeyOutputSequenceIndexMask) return paramErr;
    if ((output & kUCKeyOutputTestForIndexMask) == kUCKeyOutputStateIndexMask) {
        const uint32_t index = output & kUCKeyOutputGetIndexMask;
        if (stateRecords == 0 || index >= r.LoadU16BE(stateRecords + 2)) return paramErr;
        const size_t rec = r.LoadU32BE(stateRecords + 4 + 4 * index);
        const uint32_t zeroChar = r.LoadU16BE(rec), zeroNext = r.LoadU16BE(rec + 2);
        const uint32_t entryCount = r.LoadU16BE(rec + 4), entryFormat = r.LoadU16BE(rec + 6);
        if (entryFormat != kUCKeyStateEntryTerminalFormat) return paramErr;
        bool done = false;
        if (state != 0) {
            // With the acute pending as state 1, the record of 'e' has an entry for 1 and gives é.
            // The record of 'n' has only the tilde's, so the accent comes out first and the n
            // follows.
            for (uint32_t i = 0; i < entryCount && !done; ++i)
                if (r.LoadU16BE(rec + 8 + 4 * i) == state) {
                    emit(r.LoadU16BE(rec + 10 + 4 * i));
                    done = true;
                }
            if (!done) terminator(state);
        }
        if (!done) {
            // A dead key gives its accent at once when dead keys are off; otherwise it gives
            // nothing itself and becomes the pending state. If another accent was pending, that
            // one has already been put out above.
            if (zeroNext != 0 && noDeadKeys)
                terminator(zeroNext);
            else if (zeroNext != 0)
                nextState = zeroNext;
            else
                emit(zeroChar);
        }
    } else {
        // An output with no record cannot combine, so a pending accent comes out before it: acute
        // and then 'b' give two characters. A key with no output still brings out the accent.
        terminator(state);
        emit(output);
    }
    // Tested before the caller's state is changed, so a read outside the data leaves it alone.
    if (!r.ok()) return paramErr;
    if (!noDeadKeys) *deadKeyState = nextState;
    // A short buffer gets the characters that fit and a status that says so; the dead state has
    // moved on by then. An accent that does not combine needs room for two.
    const size_t n = chars.size() < maxStringLength ? chars.size() : maxStringLength;
    for (size_t i = 0; i < n; ++i)
        unicodeString[i] = chars[i];
    *actualStringLength = n;
    return n < chars.size() ? OSStatus{kUCOutputBufferTooSmall} : OSStatus{noErr};
}

uint8_t LMGetKbdType(void) {
    return kKbdTypeDefault;
}

} // extern "C"
