// Port, menu, key, colour, byte-order and text helpers.
#include <gtest/gtest.h>
#include <kzmac/Keyboards.h>
#include <kzmac/Test.h>
#include <kzmac/TextUtils.h>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "toolbox/system/ByteOrder.h"
#include "toolbox/system/Colors.h"
#include "toolbox/system/KeyCodes.h"
#include "toolbox/system/PortHelpers.h"
#include "toolbox/system/TextCompare.h"

namespace {

using kztest::PStr;

// Reads the size back from the menu. It starts at 0, a value none of the tests sets.
uint16_t FontSize(MenuRef menu) {
    int16_t font = 0;
    uint16_t size = 0;
    GetMenuFont(menu, &font, &size);
    return size;
}

TEST(PortHelpers, SetCurrentGWorldNamesNoDevice) {
    CGrafPtr port = CreateNewPort();
    // Sets a real device first, so that the null device checked below can come only from
    // SetCurrentGWorld.
    SetGWorld(port, GetMainDevice());
    SetCurrentGWorld(port);
    EXPECT_EQ(kzplat::CurrentGWorldDevice(), nullptr);
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, port);
}

TEST(PortHelpers, FlushesTheWindowsBufferedPortOrTheCurrentOneWithoutAWindow) {
    WindowRef plain = kzplat::NewTestWindow(Rect{50, 50, 100, 100});
    WindowRef buffered = kzplat::NewTestWindow(Rect{60, 60, 120, 120});
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(buffered, nullptr);
    kzplat::SetPortBuffered(GetWindowPort(buffered), true);
    // The plain window's port was not marked as buffered, so its count stays 0 although it is
    // flushed the same way.
    FlushWindowPortBuffer(plain);
    FlushWindowPortBuffer(buffered);
    EXPECT_EQ(kzplat::PortFlushCount(GetWindowPort(plain)), 0);
    EXPECT_EQ(kzplat::PortFlushCount(GetWindowPort(buffered)), 1);

    CGrafPtr current = CreateNewPort();
    kzplat::SetPortBuffered(current, true);
    SetPort(current);
    // With a null window the current port is flushed, and the other buffered window's count must
    // not move.
    FlushWindowPortBuffer(nullptr);
    EXPECT_EQ(kzplat::PortFlushCount(current), 1);
    EXPECT_EQ(kzplat::PortFlushCount(GetWindowPort(buffered)), 1);
    FlushPortBuffer(current);
    FlushCurrentPortBuffer();
    // One flush through the null window, one by naming the port and one through the current port
    // make 3.
    EXPECT_EQ(kzplat::PortFlushCount(current), 3);

    // A window that is gone flushes nothing, not even the current port.
    kzplat::DisposeTestWindow(plain);
    FlushWindowPortBuffer(plain);
    EXPECT_EQ(kzplat::PortFlushCount(current), 3);
}

TEST(PortHelpers, RegionBoundsAndNullArguments) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    // Rect fields run top, left, bottom, right, so this clip has top 1, left 2, bottom 3 and right
    // 4.
    const Rect clip{1, 2, 3, 4};
    ClipRect(&clip);
    Rect r{9, 9, 9, 9};
    GetPortClipBounds(port, &r);
    EXPECT_TRUE(EqualRect(&r, &clip));
    GetPortVisibleBounds(port, &r);
    // ClipRect narrows the clip region alone. The visible region keeps its own extent, so the
    // right edge is 1024 and not 4.
    EXPECT_EQ(r.right, 1024);
    Rect untouched{9, 9, 9, 9};
    // A null port leaves the caller's rectangle as it was, and a null rectangle is accepted
    // without a write.
    GetPortVisibleBounds(nullptr, &untouched);
    GetPortClipBounds(port, nullptr);
    EXPECT_EQ(untouched.top, 9);
}

TEST(PortHelpers, HighlightInversionAndTextAtAPoint) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    kzplat::RecordPort(port, true);
    TextFont(4);
    TextSize(9);
    const Rect r{0, 0, 10, 10};
    InvertHighlightRect(&r);
    DrawTextAt("Hi", 2, 5, 7);
    const auto log = kzplat::PortLog(port);
    // TextFont and TextSize add no entries of their own; their values show up in the entry for the
    // text.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "InvertRect 0,0,10,10 hilite");
    EXPECT_EQ(log[1], "DrawText \"Hi\" at 5,7 font 4 size 9 face 0");
}

TEST(PortHelpers, StandardPatternsAreCopiedOnce) {
    InitStandardPatterns();
    const Pattern* gray = GetGrayPattern();
    // The rows are bit masks: 0xAA is 10101010 for gray, 0xDD is 11011101 for dark gray and 0x88
    // is 10001000 for light gray.
    EXPECT_EQ(gray->pat[0], 0xAA);
    EXPECT_EQ(GetBlackPattern()->pat[3], 0xFF);
    EXPECT_EQ(GetWhitePattern()->pat[3], 0x00);
    EXPECT_EQ(GetDarkGrayPattern()->pat[1], 0xDD);
    EXPECT_EQ(GetLightGrayPattern()->pat[0], 0x88);
    InitStandardPatterns();
    // A second initialisation must not move the patterns, because callers may still hold pointers
    // from the first.
    EXPECT_EQ(GetGrayPattern(), gray);
}

// The menu walk reaches the submenus of every item, also past item 31.
TEST(PortHelpers, SetMenuFontDeepReachesEverySubmenuOfFortyItems) {
    MenuRef menu = NewMenu(1, PStr("Big").buf);
    std::vector<MenuRef> subs;
    for (int i = 1; i <= 40; ++i) {
        AppendMenu(menu, PStr("Item").buf);
        MenuRef sub = NewMenu(static_cast<MenuID>(100 + i), PStr("Sub").buf);
        // An item names its submenu by ID here, and that ID is looked up in the menu list, so the
        // submenu has to be inserted as a hierarchical menu. Item 1 gets menu 101 and item 40 gets
        // menu 140.
        InsertMenu(sub, hierMenu);
        ASSERT_EQ(SetMenuItemHierarchicalID(menu, static_cast<MenuItemIndex>(i),
                                            static_cast<MenuID>(100 + i)),
                  noErr);
        subs.push_back(sub);
    }
    // A second level below item 40.
    MenuRef deep = NewMenu(300, PStr("Deep").buf);
    InsertMenu(deep, hierMenu);
    AppendMenu(subs.back(), PStr("x").buf);
    // This makes a chain of three levels: the top menu, menu 140 below item 40, and menu 300 below
    // that.
    SetMenuItemHierarchicalID(subs.back(), 1, 300);
    SetMenuFontDeep(menu, 3, 14);
    EXPECT_EQ(FontSize(menu), 14);
    for (size_t i = 0; i < subs.size(); ++i)
        EXPECT_EQ(FontSize(subs[i]), 14) << "submenu of item " << i + 1;
    EXPECT_EQ(FontSize(deep), 14);
}

// Submenus held by reference, as a menu bar's are, need not be in the menu list.
TEST(PortHelpers, SetMenuFontDeepReachesSubmenusHeldByReference) {
    MenuRef bar = NewMenu(0, PStr("").buf);
    MenuRef file = NewMenu(8000, PStr("File").buf);
    MenuRef sub = NewMenu(8100, PStr("Sub").buf);
    AppendMenu(bar, PStr("File").buf);
    AppendMenu(file, PStr("More").buf);
    ASSERT_EQ(SetMenuItemHierarchicalMenu(bar, 1, file), noErr);
    ASSERT_EQ(SetMenuItemHierarchicalMenu(file, 1, sub), noErr);
    // The null answer proves that the menu list does not know this menu, so the walk can reach it
    // only through the reference held by the item.
    EXPECT_EQ(GetMenuHandle(8000), nullptr);
    SetMenuFontDeep(bar, 4, 9);
    EXPECT_EQ(FontSize(file), 9);
    EXPECT_EQ(FontSize(sub), 9);
    DisposeMenu(bar);
    DisposeMenu(file);
    DisposeMenu(sub);
}

TEST(PortHelpers, SetMenuFontDeepSurvivesAMenuThatIsItsOwnSubmenu) {
    MenuRef menu = NewMenu(7, PStr("Loop").buf);
    InsertMenu(menu, hierMenu);
    AppendMenu(menu, PStr("Again").buf);
    // The item of menu 7 points back to menu 7. A walk that followed submenus without a limit or a
    // record of visited menus would not end.
    SetMenuItemHierarchicalID(menu, 1, 7);
    SetMenuFontDeep(menu, 2, 11);
    EXPECT_EQ(FontSize(menu), 11);
    SetMenuFontDeep(nullptr, 2, 11); // nothing
}

TEST(KeyCodes, FixedKeysAndTheLayoutsLetters) {
    struct Case {
        int32_t code, key;
    } const cases[] = {
        {29, 48},   {25, 57},   {36, 13},   {76, 152},      {52, 152},  {48, 9},
        {49, 32},   {51, 149},  {53, 153},  {44, 61},       {65, 46},   {82, 128},
        {92, 137},  {122, 158}, {111, 169}, {113, 157},     {114, 154}, {117, 150},
        {126, 144}, {125, 145}, {0, 'A'},   {128 + 0, 'A'}, // the low 7 bits only
        {12, 'Q'},  {47, 0},                                // '>' (shifted '.') is punctuation
        {39, 0},                                            // '"'
    };
    // Code 128 gives the same 'A' as code 0 because the top bit is masked off. Keys that yield
    // punctuation answer 0.
    for (const Case& c : cases)
        EXPECT_EQ(MacKeyCodeToKey(c.code), c.key) << c.code;
}

TEST(KeyCodes, TheFrenchLayoutPutsAWhereTheUSOnePutsQ) {
    KeyboardLayoutRef french = nullptr;
    ASSERT_EQ(KLGetKeyboardLayoutWithIdentifier(1, &french), noErr);
    ASSERT_EQ(KLSetCurrentKeyboardLayout(french), noErr);
    // On the US layout code 12 gives 'Q' and code 0 gives 'A', as in the table of the test above;
    // here they change places.
    EXPECT_EQ(MacKeyCodeToKey(12), 'A');
    EXPECT_EQ(MacKeyCodeToKey(0), 'Q');
    EXPECT_EQ(MacKeyCodeToKey(18), '1'); // shifted '&'
}

TEST(KeyCodes, KeyNameIndexTable) {
    struct Case {
        int32_t key, item;
    } const cases[] = {{158, 5},  {169, 16}, {163, 10}, {155, 17}, {157, 19}, {154, 20}, {150, 21},
                       {138, 22}, {141, 25}, {142, 26}, {145, 29}, {9, 30},   {32, 31},  {149, 33},
                       {152, 34}, {153, 35}, {13, 37},  {65, 0},   {0, 0},    {-1, 0},   {36, 0}};
    // Item 0 means that the table has no entry for the key, as with the letter 65 and the negative
    // key.
    for (const Case& c : cases)
        EXPECT_EQ(KeyNameIndex(c.key), c.item) << c.key;
}

TEST(Colors, ConversionsWidenEachByte) {
    RGBColor c{};
    ColorLongToRGBColor(0x0000FF, &c);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 0);
    // Red sits in the low byte and blue in the third. A byte is widened by repeating it, so 0xAB
    // becomes 0xABAB and 0xFF reaches the full 0xFFFF, which a plain shift to 0xFF00 would miss.
    ColorLongToRGBColor(0xFF12AB, &c);
    EXPECT_EQ(c.red, 0xABAB);
    EXPECT_EQ(c.green, 0x1212);
    EXPECT_EQ(c.blue, 0xFFFF);
    BytesToRGBColor(1, 0x80, 0xFE, &c);
    EXPECT_EQ(c.red, 0x0101);
    EXPECT_EQ(c.green, 0x8080);
    EXPECT_EQ(c.blue, 0xFEFE);
    uint8_t lo = 0, mid = 0, hi = 0;
    // The top byte 0x7F belongs to no component and is dropped.
    SplitColorLong(0x7F123456, &lo, &mid, &hi);
    EXPECT_EQ(lo, 0x56);
    EXPECT_EQ(mid, 0x34);
    EXPECT_EQ(hi, 0x12);
    ColorLongToRGBColor(0, nullptr); // nothing
}

TEST(Colors, HexDigits) {
    const std::string digits = "0123456789ABCDEFabcdef";
    const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                          11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(HexDigitValue(digits[i]), values[i]) << digits[i];
    // These are the neighbours of the valid ranges: '/' and ':' around the digits, '@' before 'A',
    // 'G' and 'g' after the last letters. 0x130 would pass as '0' (0x30) if the argument were cut
    // to one byte.
    for (int c : std::initializer_list<int>{'g', 'G', '/', ':', '@', ' ', 0, -1, 0x130})
        EXPECT_EQ(HexDigitValue(c), -1) << c;
}

class LookColors : public ::testing::Test {
protected:
    // The source is global, so it is taken out again after each test; otherwise the built-in table
    // test could meet the odd-index source.
    void TearDown() override { SetLookColorSource(nullptr); }
};

TEST_F(LookColors, BuiltInTableWithoutAHandler) {
    const int32_t expected[kLookColorCount] = {
        0xFFFFFF, 0xE6E6E6, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x808080, 0x686868, 0x4D4D4D, 0x343434,
        0x1A1A1A, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF0FFF, 0xFFFF00};
    for (int32_t i = 0; i < kLookColorCount; ++i)
        EXPECT_EQ(GetLookColor(i), expected[i]) << i;
    // The 17 entries have indexes 0 to 16; an index on either side answers -1.
    EXPECT_EQ(GetLookColor(-1), -1);
    EXPECT_EQ(GetLookColor(17), -1);
}

// The installed source answers first; what it does not answer comes from the built-in table.
bool OddColors(int32_t index, int32_t* color) {
    // Declining even indexes lets one source exercise both paths, its own answer and the
    // fall-back.
    if (index % 2 == 0) return false;
    *color = 0x100000 + index;
    return true;
}

TEST_F(LookColors, TheSourceAnswersFirst) {
    SetLookColorSource(OddColors);
    EXPECT_EQ(GetLookColor(3), 0x100003);
    // Index 17 lies outside the built-in table but still gets 0x100000 + 0x11, so the source is
    // asked before the range is checked. Index 18 is declined by the source and unknown to the
    // table, hence -1.
    EXPECT_EQ(GetLookColor(17), 0x100011);
    EXPECT_EQ(GetLookColor(4), 0x999999);
    EXPECT_EQ(GetLookColor(18), -1);
}

TEST(ByteOrder, SwapsInPlaceAndByCount) {
    uint8_t b16[] = {1, 2};
    ByteSwap16InPlace(b16);
    EXPECT_EQ(b16[0], 2);
    uint8_t b32[] = {1, 2, 3, 4};
    ByteSwap32InPlace(b32);
    EXPECT_EQ(std::vector<uint8_t>(b32, b32 + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    uint8_t b64[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ByteSwap64InPlace(b64);
    EXPECT_EQ(std::vector<uint8_t>(b64, b64 + 8), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    uint8_t arr[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // A zero or negative count must leave the bytes alone rather than turn into a huge unsigned
    // count.
    ByteSwap32Array(arr, 0);
    ByteSwap32Array(arr, -3);
    EXPECT_EQ(std::vector<uint8_t>(arr, arr + 9),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The count is in elements, not bytes: 2 covers eight bytes and the ninth stays 9.
    ByteSwap32Array(arr, 2);
    EXPECT_EQ(std::vector<uint8_t>(arr, arr + 9),
              (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5, 9}));
    ByteSwap16Array(arr, 1);
    EXPECT_EQ(arr[0], 3);
    // b64 was reversed above, so a second swap brings the 1 back to the front.
    ByteSwap64Array(b64, 1);
    EXPECT_EQ(b64[0], 1);
}

// Hand-written 80-bit forms: sign and 15-bit exponent (bias 16383), then the mantissa with
// its explicit integer bit.
TEST(ByteOrder, ExtendedRealGoldens) {
    struct Golden {
        // For -2.0 the exponent is 16383 + 1 = 0x4000, and the sign bit makes it 0xC000. 3.0 is
        // 1.5 times 2, so its mantissa starts with the bits 11, which is 0xC0.
        double value;
        uint8_t bytes[10];
    } const goldens[] = {
        {1.0, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {-2.0, {0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {0.5, {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {3.0, {0x40, 0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Golden& g : goldens) {
        uint8_t out[10] = {0xEE};
        DoubleToExtended80(&g.value, out);
        EXPECT_EQ(std::memcmp(out, g.bytes, 10), 0) << g.value;
        double back = -99;
        // The result comes back twice, as the return value and through the pointer, so both are
        // compared.
        EXPECT_EQ(Extended80ToDouble(g.bytes, &back), g.value);
        EXPECT_EQ(back, g.value);
    }
}

TEST(ByteOrder, ExtendedRealArraysUseATenByteStride) {
    const double values[] = {1.0, -2.0, 3.0};
    uint8_t ext[30] = {};
    DoublesToExtended80(values, ext, 3);
    // Byte 10 opens the second number and byte 20 the third; byte 22 is the top of the third
    // mantissa, 0xC0 for 3.0. A stride of 8, 12 or 16 would put other bytes there.
    EXPECT_EQ(ext[10], 0xC0);
    EXPECT_EQ(ext[20], 0x40);
    EXPECT_EQ(ext[22], 0xC0);
    double back[3] = {};
    Extended80ToDoubles(ext, back, 3);
    EXPECT_EQ(back[0], 1.0);
    EXPECT_EQ(back[1], -2.0);
    EXPECT_EQ(back[2], 3.0);
    double untouched = 7.0;
    Extended80ToDoubles(ext, &untouched, 0);
    EXPECT_EQ(untouched, 7.0);
}

TEST(TextCompare, IdenticalAndOrder) {
    EXPECT_EQ(CompareTextIdentical("abc", "abc", 3, 3), 0);
    EXPECT_NE(CompareTextIdentical("abc", "Abc", 3, 3), 0);
    EXPECT_NE(CompareTextIdentical("abc", "abcd", 3, 4), 0);
    EXPECT_EQ(CompareTextOrder("abc", "abd", 3, 3), -1);
    EXPECT_EQ(CompareTextOrder("b", "a", 1, 1), 1);
    EXPECT_EQ(CompareTextOrder("a", "a", 1, 1), 0);
    // The order of letters that differ in case alone is left to CompareText, so the test ties the
    // two together instead of fixing a sign.
    EXPECT_EQ(CompareTextOrder("a", "A", 1, 1), CompareText("a", "A", 1, 1, nullptr));
    // A null text counts as empty whatever its length says, and a negative length counts as 0.
    EXPECT_EQ(CompareTextIdentical(nullptr, "", 5, 0), 0);
    EXPECT_EQ(CompareTextOrder("x", "x", -4, 0), 0);
}

} // namespace
