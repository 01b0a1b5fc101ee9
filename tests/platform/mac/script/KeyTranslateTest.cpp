// KeyTranslate over the current layout's 'KCHR' tables.
#include <gtest/gtest.h>
#include <kzmac/KeyTranslation.h>
#include <kzmac/Keyboards.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/Script.h>

#include <cstdint>

namespace {

// The low byte of the code passed to KeyTranslate is the key and the high byte holds the
// modifiers: key 18 with shift is 0x0212.
constexpr uint16_t kShift = 0x02 << 8;
constexpr uint16_t kOption = 0x08 << 8;

const void* CurrentKchr() {
    // The script manager holds the table as a 32-bit reference, which has to be turned into a
    // pointer first. Fetch it after UseLayout, so that it belongs to the chosen layout.
    return KzFromRef32(static_cast<uint32_t>(GetScriptManagerVariable(smKCHRCache)));
}

void UseLayout(int32_t id) {
    KeyboardLayoutRef layout = nullptr;
    // A failed ASSERT leaves only this helper, so the calling test goes on after it.
    ASSERT_EQ(KLGetKeyboardLayoutWithIdentifier(id, &layout), noErr);
    ASSERT_EQ(KLSetCurrentKeyboardLayout(layout), noErr);
}

TEST(KeyTranslate, TheUSLayoutByModifiers) {
    const void* kchr = CurrentKchr();
    ASSERT_NE(kchr, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(kchr);
    // The version is stored high byte first, so it is put together by hand.
    EXPECT_EQ(bytes[0] << 8 | bytes[1], kKCHRVersion);
    struct Case {
        uint16_t code;
        uint32_t expected;
    } const cases[] = {
        {0, 'a'},   {0 | kShift, 'A'}, {18 | kShift, '!'},  {29, '0'},
        {36, '\r'}, {123, 0x1C},       {0 | kOption, 0x8C}, // å in Mac Roman
    };
    for (const Case& c : cases) {
        uint32_t state = 0;
        EXPECT_EQ(KeyTranslate(kchr, c.code, &state), c.expected) << c.code;
        EXPECT_EQ(state, 0u);
    }
}

TEST(KeyTranslate, FrenchDeadCircumflexComposesOrGivesTheAccentAndTheKey) {
    UseLayout(1);
    const void* kchr = CurrentKchr();
    ASSERT_NE(kchr, nullptr);
    EXPECT_EQ(KeyTranslate(kchr, 0, nullptr), 0u); // 'q' without a state word: refused
    uint32_t state = 0;
    EXPECT_EQ(KeyTranslate(kchr, 0, &state), 'q');
    // A dead key answers 0 and leaves its accent pending in state, so the same variable has to go
    // into the next call.
    EXPECT_EQ(KeyTranslate(kchr, 33, &state), 0u); // dead '^'
    EXPECT_NE(state, 0u);
    EXPECT_EQ(KeyTranslate(kchr, 14, &state), 0x90u); // ê in Mac Roman
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(KeyTranslate(kchr, 33, &state), 0u);
    // 'b' takes no circumflex, so both characters come back, the accent in the high word and the
    // key in the low one: 0x005E0062.
    EXPECT_EQ(KeyTranslate(kchr, 11, &state), (uint32_t('^') << 16) | 'b');
    EXPECT_EQ(state, 0u);
}

TEST(KeyTranslate, DataThatIsNoLayoutsAnswersNothing) {
    // Apart from its second byte the buffer is zero, so it holds no usable key tables and the
    // answer must be 0, just as for null.
    uint8_t fake[600] = {0, 2};
    uint32_t state = 0;
    EXPECT_EQ(KeyTranslate(fake, 0, &state), 0u);
    EXPECT_EQ(KeyTranslate(nullptr, 0, &state), 0u);
}

} // namespace
