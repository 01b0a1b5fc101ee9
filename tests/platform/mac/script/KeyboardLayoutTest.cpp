/*
 * Checks that layouts 0 and 1 turn key strokes into the expected text, keep dead-key state between
 * strokes and can be looked up and switched. Uchr fetches a layout's data by identifier, and Type
 * feeds strokes through UCKeyTranslate while carrying one dead-key state along. Other tests call
 * UCKeyTranslate directly to look at state, counts and error codes. The current layout outlives a
 * single call, so the switching test counts on finding U.S. and ends on it again.
 */
#include <gtest/gtest.h>
#include <kzmac/Keyboards.h>
#include <kzmac/Script.h>

#include <string>

namespace {

// UCKeyTranslate takes the event modifiers shifted right by 8 bits: shift 0x0200 becomes 0x02,
// option 0x0800 becomes 0x08.
constexpr uint32_t kShift = 0x02, kOption = 0x08;
// Virtual key codes of the main block.
constexpr uint16_t kKeyE = 14, kKeyI = 34, kKeyU = 32, kKeyX = 7, kKeySpace = 49, kKeyBracket = 33;

// Uses EXPECT because the ASSERT macros return without a value, which a function with a result
// does not allow.
const UCKeyboardLayout* Uchr(int32_t id) {
    KeyboardLayoutRef ref = nullptr;
    EXPECT_EQ(KLGetKeyboardLayoutWithIdentifier(id, &ref), noErr);
    const void* data = nullptr;
    EXPECT_EQ(KLGetKeyboardLayoutProperty(ref, kKLuchrData, &data), noErr);
    return static_cast<const UCKeyboardLayout*>(data);
}

struct Stroke {
    uint16_t key;
    uint32_t modifiers;
};

// Types the strokes and answers what came out, with the dead-key state after each stroke.
std::u16string Type(const UCKeyboardLayout* layout, std::initializer_list<Stroke> strokes,
                    std::vector<uint32_t>* states = nullptr) {
    std::u16string out;
    // One state serves the whole sequence, since the accent of option-E has to survive until the
    // next call; zero means nothing is pending.
    uint32_t dead = 0;
    for (const Stroke& s : strokes) {
        UniChar buf[8];
        // A wrong start value: a dead key that answers nothing has to store the 0 itself.
        UniCharCount n = 99;
        EXPECT_EQ(UCKeyTranslate(layout, s.key, kUCKeyActionDown, s.modifiers, LMGetKbdType(), 0,
                                 &dead, 8, &n, buf),
                  noErr);
        out.append(reinterpret_cast<const char16_t*>(buf), n);
        if (states) states->push_back(dead);
    }
    return out;
}

TEST(KeyboardLayouts, DeadKeysCompose) {
    struct Case {
        int32_t layout;
        // The array behind each list lives as long as cases, because the elements are initialized
        // in place; a copied Case would not extend it.
        std::initializer_list<Stroke> strokes;
        std::u16string expected;
    };
    // A dead key joins a letter it has a composed form for. With x, both come out; with space or
    // the same dead key again, the accent comes out once. After option-E, option-U, E the first
    // accent stands alone and the second joins the letter, giving "´ë".
    const Case cases[] = {
        {0, {{kKeyE, kOption}, {kKeyE, 0}}, u"é"},
        {0, {{kKeyE, kOption}, {kKeyE, kShift}}, u"É"},
        {0, {{kKeyI, kOption}, {kKeyI, 0}}, u"î"},
        {0, {{kKeyU, kOption}, {kKeyU, 0}}, u"ü"},
        {0, {{kKeyE, kOption}, {kKeyX, 0}}, u"´x"},
        {0, {{kKeyE, kOption}, {kKeySpace, 0}}, u"´"},
        {0, {{kKeyE, kOption}, {kKeyE, kOption}}, u"´"},
        {0, {{kKeyE, kOption}, {kKeyU, kOption}, {kKeyE, 0}}, u"´ë"},
        {0, {{kKeyE, 0}, {kKeyE, kShift}}, u"eE"},
        {1, {{kKeyBracket, 0}, {kKeyE, 0}}, u"ê"},
        {1, {{kKeyBracket, kShift}, {kKeyE, 0}}, u"ë"},
        {1, {{kKeyBracket, 0}, {kKeyX, 0}}, u"^x"},
        {1, {{0, 0}, {12, 0}, {6, 0}, {13, 0}}, u"qawz"},
        {1, {{19, 0}, {19, kShift}}, u"é2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Type(Uchr(c.layout), c.strokes), c.expected) << c.layout;
    }
}

TEST(KeyboardLayouts, DeadKeyAnswersNothingAndAState) {
    std::vector<uint32_t> states;
    EXPECT_EQ(Type(Uchr(1), {{kKeyBracket, 0}}, &states), u"");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_NE(states[0], 0u);
    states.clear();
    Type(Uchr(1), {{kKeyBracket, 0}, {kKeyE, 0}}, &states);
    EXPECT_EQ(states[1], 0u);

    // Key-up and display leave the state alone; display shows the accent itself.
    uint32_t dead = 0;
    UniChar buf[4];
    UniCharCount n = 0;
    const UCKeyboardLayout* fr = Uchr(1);
    ASSERT_EQ(UCKeyTranslate(fr, kKeyBracket, kUCKeyActionDown, 0, 40, 0, &dead, 4, &n, buf),
              noErr);
    // The value of a state is the layout's own business, so it is only compared with zero or with
    // an earlier copy.
    const uint32_t pending = dead;
    // If a key-up cleared the state, letting go of the accent key would lose the accent before the
    // letter is typed.
    ASSERT_EQ(UCKeyTranslate(fr, kKeyE, kUCKeyActionUp, 0, 40, 0, &dead, 4, &n, buf), noErr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(dead, pending);
    ASSERT_EQ(UCKeyTranslate(fr, kKeyBracket, kUCKeyActionDisplay, 0, 40, 0, &dead, 4, &n, buf),
              noErr);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(buf[0], u'^');
    EXPECT_EQ(dead, pending);
}

TEST(KeyboardLayouts, BadArgumentsAreRefused) {
    uint32_t dead = 0;
    UniChar buf[1];
    UniCharCount n = 0;
    const UCKeyboardLayout* us = Uchr(0);
    // Starts with the same two bytes as the real layout data, so those alone must not get a
    // pointer accepted.
    uint8_t forged[64] = {0x10, 0x02};
    EXPECT_EQ(UCKeyTranslate(reinterpret_cast<const UCKeyboardLayout*>(forged), kKeyE, 0, 0, 40, 0,
                             &dead, 1, &n, buf),
              paramErr);
    // This call and the next two each spoil one argument: the key code, the state pointer, the
    // action.
    EXPECT_EQ(UCKeyTranslate(us, 200, 0, 0, 40, 0, &dead, 1, &n, buf), paramErr);
    EXPECT_EQ(UCKeyTranslate(us, kKeyE, 0, 0, 40, 0, nullptr, 1, &n, buf), paramErr);
    EXPECT_EQ(UCKeyTranslate(us, kKeyE, 9, 0, 40, 0, &dead, 1, &n, buf), paramErr);
    // "´x" needs two units.
    UCKeyTranslate(us, kKeyE, 0, kOption, 40, 0, &dead, 1, &n, buf);
    // The count comes back as 1, the capacity, not the 2 units the text needs.
    EXPECT_EQ(UCKeyTranslate(us, kKeyX, 0, 0, 40, 0, &dead, 1, &n, buf), kUCOutputBufferTooSmall);
    EXPECT_EQ(n, 1u);
}

TEST(KeyboardLayouts, UchrBytesFollowTheFormat) {
    const auto* p = reinterpret_cast<const uint8_t*>(Uchr(0));
    // Header, one keyboard type for 0…255, the modifier map right after the type header.
    const uint8_t header[] = {0x10, 0x02, 0x01, 0x00, 0, 0, 0, 0,    0, 0, 0, 1,
                              0,    0,    0,    0,    0, 0, 0, 0xFF, 0, 0, 0, 0x28};
    // The last four bytes give 0x28 = 40: 12 bytes of header plus 28 for the single type header.
    for (size_t i = 0; i < sizeof header; ++i)
        EXPECT_EQ(p[i], header[i]) << i;
    const uint8_t modifiers[] = {0x30, 0x01, 0, 0, 0, 0, 0x01, 0x00};
    for (size_t i = 0; i < sizeof modifiers; ++i)
        EXPECT_EQ(p[0x28 + i], modifiers[i]) << i;
    // Table numbers: plain 0, shift 1, option 2, shift-option 3, control 4, caps lock 5.
    const struct {
        int mod;
        int table;
    } tables[] = {{0, 0}, {0x02, 1}, {0x08, 2}, {0x0A, 3}, {0x10, 4}, {0x04, 5}, {0x01, 0}};
    // The 8 bytes checked above put the table numbers at 0x28 + 8 = 0x30, indexed by modifier
    // bits: shift and option together are 0x02 + 0x08 = 0x0A.
    for (auto t : tables)
        EXPECT_EQ(p[0x30 + t.mod], t.table) << t.mod;
}

TEST(KeyboardLayouts, LookUpAndSwitch) {
    KeyboardLayoutRef us = nullptr, fr = nullptr, cur = nullptr, other = nullptr;
    ASSERT_EQ(KLGetKeyboardLayoutWithName(CFSTR("U.S."), &us), noErr);
    ASSERT_EQ(KLGetKeyboardLayoutWithName(CFSTR("French"), &fr), noErr);
    EXPECT_EQ(KLGetKeyboardLayoutWithName(CFSTR("German"), &other), paramErr);
    EXPECT_EQ(KLGetKeyboardLayoutWithIdentifier(3, &other), paramErr);
    ASSERT_EQ(KLGetCurrentKeyboardLayout(&cur), noErr);
    EXPECT_EQ(cur, us);
    const void* value = nullptr;
    ASSERT_EQ(KLGetKeyboardLayoutProperty(fr, kKLIdentifier, &value), noErr);
    // The identifier is stored in the pointer itself, not behind it, so the pointer is cast and
    // never followed.
    EXPECT_EQ(reinterpret_cast<intptr_t>(value), 1);
    ASSERT_EQ(KLGetKeyboardLayoutProperty(fr, kKLGroupIdentifier, &value), noErr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(value), smRoman);
    ASSERT_EQ(KLGetKeyboardLayoutProperty(fr, kKLName, &value), noErr);
    EXPECT_EQ(CFStringCompare(static_cast<CFStringRef>(value), CFSTR("French"), 0), 0);
    EXPECT_EQ(
        KLGetKeyboardLayoutProperty(reinterpret_cast<KeyboardLayoutRef>(&value), kKLName, &value),
        paramErr);

    ASSERT_EQ(KLSetCurrentKeyboardLayout(fr), noErr);
    KLGetCurrentKeyboardLayout(&cur);
    EXPECT_EQ(cur, fr);
    EXPECT_EQ(GetScriptVariable(smRoman, smScriptKeys), 1);
    // The script's layout variable and KeyScript switch back.
    ASSERT_EQ(SetScriptVariable(smCurrentScript, smScriptKeys, 0), noErr);
    // Both steps come before the layout is read again, so the check covers their joint effect.
    KeyScript(smRoman);
    KLGetCurrentKeyboardLayout(&cur);
    EXPECT_EQ(cur, us);
    EXPECT_EQ(LMGetKbdType(), 40);
}

} // namespace
