// Key records from key-down events: characters, two-byte characters, key codes, flags and the
// names of keys.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "LanguageServicesTest.h"
#include "ToolboxText.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/KeyCodes.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VResourceFile.h"
#include "ui/VKeySwitch.h"

namespace {

// The message packs two values: the virtual key in bits 8 to 15 and the character byte in the low
// 8. KeyEvent(36, 13) gives 36 << 8 | 13, which is 0x240D. Widening the key to 32 bits first keeps
// the shift unsigned, and the zeroed record leaves the mouse position at 0.
EventRecord KeyEvent(uint8_t virtualKey, uint8_t byte, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = static_cast<uint32_t>(virtualKey) << 8 | byte;
    e.when = 10;
    e.modifiers = modifiers;
    return e;
}

// The Mac character set converts through the language services of the application's
// resources.
using KeyRecord = kztest::LanguageServicesTest;

// The event carries byte 13, yet the Unicode character must read 0: Return is reported through its
// key code only, while the Mac byte still comes back unchanged.
TEST_F(KeyRecord, ReturnHasItsCodeAndNoCharacter) {
    VKeySwitch key(KeyEvent(36, 13), false);
    EXPECT_TRUE(key.IsValid());
    EXPECT_EQ(key.GetKeyCode(), kKeyReturn);
    EXPECT_EQ(key.GetUniChar(), 0);
    EXPECT_EQ(key.GetMacChar(), 13); // the event's own byte
}

// Checks both directions for one-byte keys: the event's byte becomes a Unicode character, and
// GetMacChar gives the same byte back.
TEST_F(KeyRecord, CharactersAndTheirMacBytes) {
    VKeySwitch a(KeyEvent(0, 'a'), false);
    EXPECT_EQ(a.GetUniChar(), 'a');
    EXPECT_EQ(a.GetMacChar(), 'a');
    EXPECT_EQ(a.GetPendingCount(), 0);
    // 0x8E is e with an acute accent in the Mac character set.
    VKeySwitch accented(KeyEvent(14, 0x8E), false);
    EXPECT_EQ(accented.GetUniChar(), 0x00E9);
    EXPECT_EQ(accented.GetMacChar(), 0x8E);
    // A record built without an event is invalid and reads 0, so callers can ask it for its
    // character without checking first.
    EXPECT_FALSE(VKeySwitch().IsValid());
    EXPECT_EQ(VKeySwitch().GetMacChar(), 0);
}

// One row of modifiers and the flag byte the record must make of them.
struct FlagCase {
    EventModifiers modifiers;
    uint8_t flags;
};

// Command gives 0x80, option 0x20 and shift 0x08, so all three together give 0xA8. Control and the
// button bit are set in that row too and add nothing.
TEST_F(KeyRecord, FlagsOfTheModifiers) {
    const FlagCase cases[] = {
        {0, 0},
        {cmdKey, 0x80},
        {optionKey, 0x20},
        {shiftKey, 0x08},
        {controlKey, 0},
        {static_cast<EventModifiers>(cmdKey | optionKey | shiftKey | controlKey | btnState), 0xA8},
        // Other bits of the modifiers never reach the flags.
        {static_cast<EventModifiers>(0x0400 | 0x2000 | 0x4000 | activeFlag), 0},
    };
    for (const FlagCase& c : cases) {
        VKeySwitch key(KeyEvent(0, 'a', c.modifiers), false);
        EXPECT_EQ(key.GetFlags(), c.flags) << c.modifiers;
        // The three predicates are checked against the same expected byte as GetFlags, so the two
        // ways of reading a modifier cannot drift apart.
        EXPECT_EQ(key.IsCommandKey(), (c.flags & 0x80) != 0);
        EXPECT_EQ(key.IsOptionKey(), (c.flags & 0x20) != 0);
        EXPECT_EQ(key.IsShiftKey(), (c.flags & 0x08) != 0);
    }
}

// Runs a test on a system that names its key script through the text service, the two-byte
// script being the keyboard's.
class TwoByteKeyboard : public KeyRecord {
protected:
    // The base fixture is set up first, since the settings here go on top of what it prepares.
    // ForgetSystemVersion follows the new version, so that an answer remembered from before is not
    // used.
    void SetUp() override {
        KeyRecord::SetUp();
        kzplat::SetSystemVersion(0x1052);
        ForgetSystemVersion();
        kzplat::SetTwoByteScript(true);
        KeyScript(smJapanese);
    }
    // The script flag and the version outlive a single test, so both are put back before the base
    // fixture ends. Otherwise later tests would run as if on the two-byte system.
    void TearDown() override {
        kzplat::SetTwoByteScript(false);
        kzplat::SetSystemVersion(0x1049);
        ForgetSystemVersion();
        KeyRecord::TearDown();
    }
};

// One record is fed four events in turn, so each step also checks what the step before left
// behind.
TEST_F(TwoByteKeyboard, ALeadByteWaitsForItsTrail) {
    VKeySwitch key;
    EXPECT_TRUE(key.Assemble(KeyEvent(0, 'a', shiftKey), false)); // a one-byte character
    EXPECT_TRUE(key.IsValid());
    EXPECT_EQ(key.GetUniChar(), 'a');

    // A lead byte alone makes Assemble return false. The record then shows nothing: the 'a' from
    // before is gone, the shift of this event is not in the flags, and just the pending count of 1
    // tells that a byte waits.
    EXPECT_FALSE(key.Assemble(KeyEvent(0, 0x88, shiftKey), false));
    EXPECT_FALSE(key.IsValid());
    EXPECT_EQ(key.GetUniChar(), 0);
    EXPECT_EQ(key.GetKeyCode(), 0);
    EXPECT_EQ(key.GetFlags(), 0);
    EXPECT_EQ(key.GetPendingCount(), 1);
    EXPECT_EQ(key.GetMacChar(), 0);

    // The trail completes the character, and the record takes the rest from the trail's event: the
    // flags are command, not the shift held during the lead byte, and the message ends in 0x9F.
    EXPECT_TRUE(key.Assemble(KeyEvent(1, 0x9F, cmdKey), false));
    EXPECT_TRUE(key.IsValid());
    EXPECT_EQ(key.GetPendingCount(), 0);
    EXPECT_NE(key.GetUniChar(), 0);
    EXPECT_EQ(key.GetFlags(), kKeyFlagCommand);
    EXPECT_EQ(key.GetEvent().message & 0xFF, 0x9Fu);

    // The next byte starts a character of its own.
    EXPECT_TRUE(key.Assemble(KeyEvent(0, 'b'), false));
    EXPECT_EQ(key.GetUniChar(), 'b');
}

// Lead bytes that never get their trail cannot overrun the pending bytes.
TEST_F(TwoByteKeyboard, EndlessLeadBytesStayInBounds) {
    VKeySwitch key;
    // The bound is checked after each of the 20 events, not just at the end, so a count that goes
    // above 3 for a moment fails too.
    for (int i = 0; i < 20; ++i) {
        key.Assemble(KeyEvent(0, 0x88), false);
        EXPECT_LE(key.GetPendingCount(), 3);
    }
}

// The two-byte script is switched on, but the system version and key script are not changed as
// TwoByteKeyboard does. Byte 0x88 must then count as a whole character at once instead of waiting
// for a trail.
TEST_F(KeyRecord, OnASingleByteSystemScriptALeadByteIsACharacter) {
    kzplat::SetTwoByteScript(true);
    VKeySwitch key;
    EXPECT_TRUE(key.Assemble(KeyEvent(0, 0x88), false));
    EXPECT_TRUE(key.IsValid());
    // Put back by hand, because this test does not use the fixture that resets the flag in
    // TearDown.
    kzplat::SetTwoByteScript(false);
}

// The framework key codes of the virtual keys, row by row.
struct KeyRow {
    // Number of the physical key, as it stands in the event.
    uint8_t virtualKey;
    // Framework key code expected for that key.
    int16_t code;
};

// Pairs of virtual key and key code. Two keys may share a code: 52 and 76 both give 152.
const KeyRow kKeyRows[] = {
    {18, 49},   {19, 50},   {20, 51},   {21, 52},   {22, 54},   {23, 53},   {25, 57},   {26, 55},
    {28, 56},   {29, 48},   {36, 13},   {44, 61},   {48, 9},    {49, 32},   {51, 149},  {52, 152},
    {76, 152},  {53, 153},  {65, 46},   {67, 42},   {69, 43},   {75, 47},   {78, 45},   {82, 128},
    {83, 129},  {84, 130},  {85, 131},  {86, 132},  {87, 133},  {88, 134},  {89, 135},  {91, 136},
    {92, 137},  {96, 162},  {97, 163},  {98, 164},  {99, 160},  {100, 165}, {101, 166}, {103, 168},
    {105, 155}, {107, 156}, {109, 167}, {111, 169}, {113, 157}, {114, 154}, {115, 138}, {116, 140},
    {117, 150}, {118, 161}, {119, 139}, {120, 159}, {121, 141}, {122, 158}, {123, 142}, {124, 143},
    {125, 145}, {126, 144},
};

TEST_F(KeyRecord, KeyCodesFollowTheKeyTable) {
    for (const KeyRow& row : kKeyRows) {
        // The byte is 'x' in each event, so the expected code can come from the virtual key alone.
        VKeySwitch key(KeyEvent(row.virtualKey, 'x'), false);
        EXPECT_EQ(key.GetKeyCode(), row.code) << int(row.virtualKey);
        EXPECT_EQ(MacKeyCodeToKey(row.virtualKey), row.code) << int(row.virtualKey);
    }
    // Every other key takes what the table of the toolbox gives.
    for (int v = 0; v < 128; ++v) {
        VKeySwitch key(KeyEvent(static_cast<uint8_t>(v), 'x'), false);
        EXPECT_EQ(key.GetKeyCode(), MacKeyCodeToKey(v)) << v;
    }
}

// A run of consecutive key codes whose glyphs are consecutive as well.
struct GlyphRow {
    int16_t firstCode, lastCode; // key codes
    int16_t firstGlyph;          // glyph of firstCode; the others follow one by one
};

// The glyph is firstGlyph plus the distance from firstCode. In the row {158, 169, 5}, code 162
// gives 5 + 4 = 9 and code 169 gives 16. A code in no row has glyph 0.
const GlyphRow kGlyphRows[] = {
    {9, 9, 30},     {13, 13, 37},   {32, 32, 31},   {138, 145, 22}, {149, 149, 33},
    {150, 150, 21}, {152, 152, 34}, {153, 153, 35}, {154, 154, 20}, {155, 155, 17},
    {156, 156, 18}, {157, 157, 19}, {158, 169, 5},
};

TEST_F(KeyRecord, GlyphIndexOfEveryKeyCode) {
    // The runs are spread into one entry for each code, with zeros where no run reaches, so codes
    // without a glyph are checked as strictly as the others.
    int16_t expected[256] = {};
    for (const GlyphRow& row : kGlyphRows)
        for (int16_t c = row.firstCode; c <= row.lastCode; ++c)
            expected[c] = static_cast<int16_t>(row.firstGlyph + (c - row.firstCode));
    for (int v = 0; v < 128; ++v) {
        VKeySwitch key(KeyEvent(static_cast<uint8_t>(v), 'x'), false);
        // The key code serves as an index here, so it has to lie within 0 to 255.
        EXPECT_EQ(key.GetKeyGlyphIndex(), expected[key.GetKeyCode()]) << v;
    }
    // KeyNameIndex is asked directly as well, which covers codes that no virtual key produces.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(KeyNameIndex(c), expected[c]) << c;
}

// The application's resource file installed as the one the framework reads.
class KeyNames : public KeyRecord {
protected:
    // If the file does not open, the ASSERT leaves SetUp with fFile empty and the test body does
    // not run. TearDown still does, so it has to cope with a half-made fixture.
    void SetUp() override {
        KeyRecord::SetUp();
        fRef = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GE(fRef, 0);
        fFile = std::make_unique<VMacResFile>(fRef);
        sFile = fFile.get();
        SetApplicationResFileSource([]() -> VResourceReader* { return sFile; });
    }
    // Undone from the outside in: first the source, so nothing can ask for the reader, then the
    // reader, and last the file it reads from.
    void TearDown() override {
        SetApplicationResFileSource(nullptr);
        sFile = nullptr;
        fFile.reset();
        if (fRef >= 0) CloseResFile(fRef);
        KeyRecord::TearDown();
    }
    // Static because the source is a lambda without captures, which cannot reach a member of the
    // fixture object.
    static inline VMacResFile* sFile = nullptr;
    int16_t fRef = -1;
    std::unique_ptr<VMacResFile> fFile;
};

struct NameCase {
    uint8_t virtualKey;
    const char* text;
};

// Different codes may show the same text: keys 82 and 29 have codes 128 and 48, and both show "0".
TEST_F(KeyNames, DisplayTexts) {
    const NameCase cases[] = {
        {122, "F1"},       {111, "F12"},        {105, "F13"},        {113, "F15"},
        {114, "Help"},     {117, "Del"},        {115, "Home"},       {119, "End"},
        {116, "Page Up"},  {121, "Page Down"},  {123, "Left Arrow"}, {124, "Right Arrow"},
        {126, "Up Arrow"}, {125, "Down Arrow"}, {48, "Tab"},         {49, "Space"},
        {51, "Delete"},    {76, "Enter"},       {52, "Enter"},       {53, "Esc"},
        {36, "Return"},    {82, "0"},           {89, "7"},           {91, "8"},
        {92, "9"},         {29, "0"},           {18, "1"},           {65, "."},
        {69, "+"},         {44, "="},
    };
    for (const NameCase& c : cases) {
        VKeySwitch key(KeyEvent(c.virtualKey, 'x'), false);
        VStr<63> text;
        key.GetKeyDisplayText(text);
        EXPECT_EQ(kztest::Ascii(text), c.text) << int(c.virtualKey);
    }
    // A letter shows as the letter its key gives.
    VKeySwitch letter(KeyEvent(12, 'x'), false);
    // This string is used again below, so the empty result expected for key 10 also shows that the
    // old letter is cleared.
    VStr<63> text;
    letter.GetKeyDisplayText(text);
    ASSERT_EQ(text.GetLength(), 1);
    EXPECT_EQ(text.GetUniChar(1), static_cast<UniChar>(MacKeyCodeToKey(12)));
    // A key that names nothing shows nothing.
    VKeySwitch none(KeyEvent(10, 'x'), false);
    ASSERT_EQ(none.GetKeyCode(), MacKeyCodeToKey(10));
    // The check runs only when the toolbox table gives key 10 no code; with a code the key may
    // have a text.
    if (none.GetKeyCode() == 0) {
        none.GetKeyDisplayText(text);
        EXPECT_EQ(text.GetLength(), 0);
    }
}

// Tab has a name in the resource file, but here no file is installed. The string starts as "old"
// to prove that it is emptied and not just left alone.
TEST_F(KeyRecord, NamedKeysWithoutTheResourceFileShowNothing) {
    SetApplicationResFileSource(nullptr);
    VKeySwitch key(KeyEvent(48, 9), false);
    VStr<63> text;
    text.FromMacCString("old");
    key.GetKeyDisplayText(text);
    EXPECT_EQ(text.GetLength(), 0);
}

} // namespace
