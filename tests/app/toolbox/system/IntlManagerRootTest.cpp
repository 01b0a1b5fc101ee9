/*
 * Tests the root object that hands out one shared manager per language and one shared converter
 * per character set class. CreateIntlManagerRoot builds it and fills gIntlManagerRoot and
 * gDefaultIntlMgr; DisposeIntlManagerRoot clears both. Lookups return counted references, so the
 * tests pair them with releases and read the counts to see what the root itself still holds.
 * String conversion between character sets also depends on the root, which the last test follows
 * from before its creation until after its disposal.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include "CharsetTestSupport.h"
#include "IntlTestSupport.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlConverterData.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

// Packed fields are read by value: a reference to one may be misaligned.
template <typename T> T Value(T v) {
    return v;
}

// A root over the application's language table and the class-0 tables.
class IntlRoot : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here makes the test body be skipped, so no root is built without the tables.
        ASSERT_TRUE(kzcharset::InstallResources(fFolder, kzcharset::ApplicationTables()));
    }
    // Runs after tests that never made a root and after those that already disposed of it, so
    // disposal must accept a missing root.
    void TearDown() override { DisposeIntlManagerRoot(); }

    kzintl::IntlEnvironment fEnv;
    kztest::TempFolder fFolder;
};

TEST_F(IntlRoot, DefaultManagerSpeaksTheSystemLanguage) {
    // With kLanguageNotSet the locale decides, and any other value overrides it. A forced dialect
    // is kept as given: 3084 does not become 1036.
    const struct {
        const char* lang;
        int32_t forced;
        int32_t expected;
    } cases[] = {
        {"de_DE", kLanguageNotSet, 1031},
        {"fr_CA", kLanguageNotSet, 1036},
        {nullptr, kLanguageNotSet, 1033},
        {"de_DE", 1036, 1036},
        {"de_DE", 3084, 3084},
    };
    for (const auto& c : cases) {
        fEnv.Set("LANG", c.lang);
        VIntlMgr* manager = CreateIntlManagerRoot(c.forced);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager, gDefaultIntlMgr);
        EXPECT_EQ(manager->GetLanguage(), c.expected) << (c.lang ? c.lang : "unset");
        // Language 0 stands for the default manager. The lookup adds a reference even then, hence
        // the release.
        VIntlMgr* zero = gIntlManagerRoot->GetIntlMgr(0);
        EXPECT_EQ(zero, manager);
        zero->Release();
        // Disposing inside the loop lets the next row build a new root that reads the changed
        // LANG.
        DisposeIntlManagerRoot();
        EXPECT_EQ(gIntlManagerRoot, nullptr);
        EXPECT_EQ(gDefaultIntlMgr, nullptr);
    }
}

TEST_F(IntlRoot, ManagersAreSharedPerLanguageWithCountedReferences) {
    fEnv.Set("LANG", "de_DE");
    CreateIntlManagerRoot(kLanguageNotSet);
    VIntlMgr* first = GetIntlMgrForLanguage(1036);
    ASSERT_NE(first, nullptr);
    // Pointer equality below shows sharing, and the count shows ownership: 2 after the first
    // lookup, 3 after the second.
    const int32_t count = first->GetRefCount();
    EXPECT_EQ(count, 2); // the root's and ours
    VIntlMgr* second = GetIntlMgrForLanguage(1036);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 3);
    second->Release();
    first->Release();
    // Both of our references are gone, but the root still holds its own, so the manager may be
    // read.
    EXPECT_EQ(first->GetLanguage(), 1036);

    // Negative ids are answered with the default manager, not with null, and that reference is
    // counted too.
    VIntlMgr* negative = GetIntlMgrForLanguage(-5);
    EXPECT_EQ(negative, gDefaultIntlMgr);
    negative->Release();
    VIntlMgr* other = GetIntlMgrForLanguage(1031);
    EXPECT_NE(other, first);
    other->Release();
}

// No root is created here. The lookup gives null and the flag helpers answer false, even for 1025,
// whose manager would report right to left.
TEST_F(IntlRoot, WithoutARootThereAreNoManagers) {
    EXPECT_EQ(GetIntlMgrForLanguage(1033), nullptr);
    EXPECT_FALSE(IsRightToLeftLanguage(1025));
    EXPECT_FALSE(IsComplexScriptLanguage(1081));
    EXPECT_FALSE(IsDoubleByteLanguage(1041));
}

TEST_F(IntlRoot, LanguageFlagsComeFromTheManagers) {
    CreateIntlManagerRoot(kLanguageNotSet);
    EXPECT_FALSE(IsRightToLeftLanguage(1033));
    EXPECT_FALSE(IsDoubleByteLanguage(1033));
    EXPECT_FALSE(IsComplexScriptLanguage(1033));
}

TEST_F(IntlRoot, ConvertersAreSharedPerClass) {
    CreateIntlManagerRoot(kLanguageNotSet);
    VIntlManagerRoot& root = *gIntlManagerRoot;
    // Valid classes run from 0 to kCharsetClassCount - 1; the values just outside on both sides
    // give null.
    EXPECT_EQ(root.GetConverter(-1), nullptr);
    EXPECT_EQ(root.GetConverter(kCharsetClassCount), nullptr);
    VIntlConverterData* a = root.GetConverter(0);
    ASSERT_NE(a, nullptr);
    // The count is taken as a base, not as a fixed number, since creating the root may already
    // have taken references to class 0. It includes the reference from the line above.
    const int32_t base = a->GetRefCount();
    VIntlConverterData* b = root.GetConverter(0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), base + 1);
    root.ReleaseConverter(0);
    root.ReleaseConverter(0);
    // Two lookups and two releases: base, base + 1, then base - 1. Reading the object now relies
    // on the references that the root keeps.
    EXPECT_EQ(a->GetRefCount(), base - 1);
}

TEST_F(IntlRoot, ExtraReleasesNeverTakeTheRootsOwnConverterReference) {
    CreateIntlManagerRoot(kLanguageNotSet);
    VIntlManagerRoot& root = *gIntlManagerRoot;
    VIntlConverterData* c = root.GetConverter(5);
    ASSERT_NE(c, nullptr);
    // Far more releases than the single lookup. The count must stop at 1, the root's own
    // reference, so the object outlives unbalanced callers.
    for (int i = 0; i < 10; ++i)
        root.ReleaseConverter(5);
    EXPECT_EQ(c->GetRefCount(), 1);
    VIntlConverterData* again = root.GetConverter(5); // still the live object
    EXPECT_EQ(again, c);
    root.ReleaseConverter(5);
    root.ReleaseConverter(12); // never requested: nothing happens
}

// The record gives callers the raw table pointers of a class. They must be the very pointers the
// shared converter returns, not copies.
TEST_F(IntlRoot, ConverterTablesRecordHoldsTheClassTables) {
    CreateIntlManagerRoot(kLanguageNotSet);
    VIntlManagerRoot& root = *gIntlManagerRoot;
    ConverterTablesRecord record{};
    ASSERT_TRUE(root.GetConverterTables(0, &record));
    VIntlConverterData* c = root.GetConverter(0);
    EXPECT_EQ(Value(record.fMapped), c->IsMapped() ? 1 : 0);
    EXPECT_EQ(Value(record.fMacToUnicode), c->GetTable(ConverterTable::MacToUni));
    EXPECT_EQ(Value(record.fUnicodeToMac), c->GetTable(ConverterTable::UniToMac));
    EXPECT_EQ(Value(record.fUnicodeToAnsi), c->GetTable(ConverterTable::UniToAnsi));
    EXPECT_EQ(Value(record.fAnsiToUnicode), c->GetTable(ConverterTable::AnsiToUni));
    EXPECT_NE(Value(record.fMacToUnicode), nullptr);
    // Two releases answer the two requests above, the one for the tables and the one for the
    // converter.
    root.ReleaseConverter(0);
    root.ReleaseConverter(0);
    EXPECT_FALSE(root.GetConverterTables(17, &record));
    EXPECT_FALSE(root.GetConverterTables(0, nullptr));
}

// Lengths go in and come out in bytes, not units: e plus a combining acute is 4 bytes and shrinks
// to one unit, 2 bytes. Text with nothing to compose, an empty length and a null pointer return
// the length unchanged.
TEST_F(IntlRoot, ComposesDecomposedUnicode) {
    CreateIntlManagerRoot(kLanguageNotSet);
    VIntlManagerRoot& root = *gIntlManagerRoot;
    UniChar text[] = {0x0065, 0x0301};
    EXPECT_EQ(root.ComposeUnicode(text, 4), 2);
    EXPECT_EQ(text[0], 0x00E9);
    UniChar plain[] = {'a', 'b'};
    EXPECT_EQ(root.ComposeUnicode(plain, 4), 4);
    EXPECT_EQ(plain[0], 'a');
    EXPECT_EQ(root.ComposeUnicode(plain, 0), 0);
    EXPECT_EQ(root.ComposeUnicode(nullptr, 6), 6);
}

TEST_F(IntlRoot, ComposesAHandleAndRefusesRecordsThatLie) {
    CreateIntlManagerRoot(kLanguageNotSet);
    VIntlManagerRoot& root = *gIntlManagerRoot;
    const UniChar units[] = {0x0041, 0x0065, 0x0301};
    Handle h = NewHandle(sizeof units);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, units, sizeof units);
    // The record carries the handle as a 32-bit reference, and its length is in bytes: three units
    // make 6.
    CompositionRecord record{static_cast<int32_t>(sizeof units), ToRef32(h)};
    root.ComposeUnicodeHandle(&record);
    // A, e and the accent become A and U+00E9, so 6 bytes turn into 4. The record and the handle
    // must both shrink, or they would disagree about the text.
    EXPECT_EQ(record.fLength, 4);
    EXPECT_EQ(GetHandleSize(h), 4);
    EXPECT_EQ(reinterpret_cast<UniChar*>(*h)[1], 0x00E9);

    // Claims 400 bytes while the handle holds 4. The record is refused and neither the length nor
    // the handle changes.
    CompositionRecord tooLong{400, ToRef32(h)};
    root.ComposeUnicodeHandle(&tooLong);
    EXPECT_EQ(tooLong.fLength, 400);
    EXPECT_EQ(GetHandleSize(h), 4);
    DisposeHandle(h);
    // Reuses the reference to the handle disposed of just above; the stale reference has to be
    // recognised and the record left alone.
    CompositionRecord stale{4, record.fText};
    root.ComposeUnicodeHandle(&stale);
    EXPECT_EQ(stale.fLength, 4);
    root.ComposeUnicodeHandle(nullptr);
}

TEST_F(IntlRoot, ForcedLanguageSetsTheKeyScriptLayout) {
    CreateIntlManagerRoot(1036);
    EXPECT_EQ(GetScriptVariable(smRoman, smScriptKeys), 1);
    KeyboardLayoutRef current = nullptr;
    ASSERT_EQ(KLGetCurrentKeyboardLayout(&current), noErr);
    const void* id = nullptr;
    ASSERT_EQ(KLGetKeyboardLayoutProperty(current, kKLIdentifier, &id), noErr);
    // This property is returned in the pointer itself, so it is cast to a number and never
    // dereferenced. 1 is the layout that the language table gives for 1036.
    EXPECT_EQ(reinterpret_cast<intptr_t>(id), 1);
    EXPECT_FALSE(gIntlManagerRoot->IsDoubleByteSystem());
    // Forcing 1036 changes the manager and keyboard, while the application's own language stays
    // 1033.
    EXPECT_EQ(gIntlManagerRoot->GetApplicationLanguage(), 1033);
}

TEST_F(IntlRoot, CurrentLanguageFollowsSelection) {
    CreateIntlManagerRoot(kLanguageNotSet);
    VIntlManagerRoot& root = *gIntlManagerRoot;
    // Having a default manager does not make it current: this stays null until a language is
    // selected.
    EXPECT_EQ(root.GetCurrentIntlMgr(), nullptr);
    root.SetCurrentLanguage(1036, false);
    VIntlMgr* current = root.GetCurrentIntlMgr();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetLanguage(), 1036);
    // Each lookup of the current manager adds a reference, so it is released before the next
    // selection.
    current->Release();
    root.SetCurrentLanguage(1031, false);
    current = root.GetCurrentIntlMgr();
    EXPECT_EQ(current->GetLanguage(), 1031);
    current->Release();
}

TEST_F(IntlRoot, DefaultKeyboardTableHasItsRows) {
    const DefaultKeyboardRow* table = nullptr;
    const int32_t size = VIntlManagerRoot::GetDefaultKeyboardTable(&table);
    EXPECT_EQ(table, kDefaultKeyboardTable);
    // The returned size counts bytes; divide by the row size to get the number of rows.
    EXPECT_EQ(size, kDefaultKeyboardRowCount * static_cast<int32_t>(sizeof(DefaultKeyboardRow)));
}

} // namespace

namespace {

// While the root exists the strings convert between character sets through its managers.
TEST_F(IntlRoot, StringsCrossCharacterSetsWhileTheRootExists) {
    VStr<15> unicode;
    unicode.AppendCString("caf\xC3\xA9", kCharSetUtf8,
                          nullptr); // refused: no language services yet
    EXPECT_EQ(unicode.GetLength(), 0);
    ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
    ASSERT_NE(GetStringServices(), nullptr);
    ASSERT_TRUE(unicode.AppendCString("caf\xC3\xA9", kCharSetUtf8, nullptr));
    // Five UTF-8 bytes make four characters, as C3 A9 is the single unit U+00E9. Positions start
    // at 1, so 4 is the last one.
    ASSERT_EQ(unicode.GetLength(), 4);
    EXPECT_EQ(unicode.GetUniChar(4), 0x00E9);
    VMacStr<15> mac;
    ASSERT_TRUE(mac.FromString(unicode));
    EXPECT_EQ(mac.GetLength(), 4);
    // In Mac Roman this character is stored as byte 8E. The getter yields the Unicode value, so E9
    // shows that it was converted both ways.
    EXPECT_EQ(static_cast<uint8_t>(mac.GetUniChar(4)), 0xE9); // é stays é through Mac Roman
    DisposeIntlManagerRoot();
    EXPECT_EQ(GetStringServices(), nullptr);
}

} // namespace
