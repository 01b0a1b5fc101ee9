// Unicode strings, the localised strings and the comparisons through the recording host.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "NewerLibraryTest.h"

namespace kztest {
namespace {

using UnistringsTest = NewerLibraryTest;

PA_Unistring Made(PA_Unichar* chars, int32_t length) {
    PA_Unistring u;
    std::memset(&u, 0, sizeof u);
    u.fLength = length;
    u.fString = chars;
    u.fReserved1 = 11;
    u.fReserved2 = 22;
    return u;
}

struct CopyRow {
    int32_t size;
    int32_t written; // units before the terminator, -1 for nothing written
};

TEST_F(UnistringsTest, CopyUnicharsKeepsToTheTargetSize) {
    const CopyRow rows[] = {{6, 2}, {2, 0}, {1, -1}, {0, -1}, {-4, -1}, {7, 2}, {24, 10}};
    const std::vector<PA_Unichar> source = Units(10);
    for (const CopyRow& row : rows) {
        SCOPED_TRACE(row.size);
        std::vector<PA_Unichar> target(16, 0xEEEE);
        PA_CopyUnichars(source.data(), target.data(), row.size);
        if (row.written < 0) {
            EXPECT_EQ(target, std::vector<PA_Unichar>(16, 0xEEEE));
            continue;
        }
        for (int32_t i = 0; i < row.written; ++i)
            EXPECT_EQ(target[i], source[i]);
        EXPECT_EQ(target[row.written], 0);
        EXPECT_EQ(target[row.written + 1], 0xEEEE);
    }
    EXPECT_TRUE(kzfixture::Selectors().empty());
}

TEST_F(UnistringsTest, TheLocalAccessorsReadTheUnistringAndCountUnits) {
    PA_Unichar chars[] = {'h', 'i', 0};
    PA_Unistring u = Made(chars, 2);
    EXPECT_EQ(PA_GetUnistring(&u), chars);
    EXPECT_EQ(PA_GetUnistringLength(&u), 2);
    EXPECT_EQ(PA_GetUnicharsLength(chars), 2);
    EXPECT_EQ(PA_GetUnistring(nullptr), nullptr);
    EXPECT_EQ(PA_GetUnistringLength(nullptr), 0);
    EXPECT_EQ(PA_GetUnicharsLength(nullptr), 0);
}

TEST_F(UnistringsTest, CreateSetAndDisposeGoThroughTheHostAndCarryTheWholeUnistring) {
    static PA_Unichar hostChars[] = {'x', 0};
    kzfixture::AnswerUnicode(612, [](UnicodeEngineBlock& b) { b.fUnistring = Made(hostChars, 1); });
    kzfixture::AnswerUnicode(613, [](UnicodeEngineBlock& b) { b.fUnistring.fLength += 100; });
    kzfixture::AnswerUnicode(614, [](UnicodeEngineBlock&) {});
    PA_Unichar text[] = {'a', 'b', 0};
    PA_Unistring made = PA_CreateUnistring(text);
    EXPECT_EQ(Value(made.fString), hostChars);
    EXPECT_EQ(Value(made.fReserved2), 22);
    EXPECT_EQ(Value(CallsOf(612).at(0).fBlock.fHandle), reinterpret_cast<PA_Handle>(text));

    PA_SetUnistring(&made, text);
    EXPECT_EQ(Value(made.fLength), 101);
    const UnicodeEngineBlock set = CallsOf(613).at(0);
    EXPECT_EQ(Value(set.fUnistring.fString), hostChars);
    EXPECT_EQ(Value(set.fUnistring.fReserved1), 11);

    PA_DisposeUnistring(&made);
    const UnicodeEngineBlock disposed = CallsOf(614).at(0);
    EXPECT_EQ(Value(disposed.fUnistring.fLength), 101);
    const PA_Unistring zero = Made(nullptr, 0);
    PA_Unistring cleared = zero;
    cleared.fReserved1 = cleared.fReserved2 = 0;
    EXPECT_EQ(std::memcmp(&made, &cleared, sizeof made), 0);
    // Null Unistrings reach no host.
    kzfixture::Reset();
    PA_SetUnistring(nullptr, text);
    PA_DisposeUnistring(nullptr);
    EXPECT_TRUE(kzfixture::Selectors().empty());
}

TEST_F(UnistringsTest, ReturnStringReplacesTheResultUnistringWhoseAddressTheResultCellHolds) {
    kzfixture::AnswerUnicode(613, [](UnicodeEngineBlock& b) { b.fUnistring.fLength = 5; });
    PA_Unistring result = Made(nullptr, 0);
    intptr_t cell = reinterpret_cast<intptr_t>(&result);
    PluginBlock params{nullptr, &cell, nullptr};
    PA_Unichar text[] = {'o', 'k', 0};
    PA_ReturnString(&params, text);
    EXPECT_EQ(Value(result.fLength), 5);
    EXPECT_EQ(Value(CallsOf(613).at(0).fBlock.fHandle), reinterpret_cast<PA_Handle>(text));
    // A result cell without a Unistring is left alone.
    cell = 0;
    PA_ReturnString(&params, text);
    PA_ReturnString(nullptr, text);
    EXPECT_EQ(CallsOf(613).size(), 1u);
}

TEST_F(UnistringsTest, AStringParameterIsTheHostsUnistringReachedInPlace) {
    kzfixture::AnswerUnicode(613, [](UnicodeEngineBlock& b) { b.fUnistring.fLength = 8; });
    PA_Unistring first = Made(nullptr, 1), second = Made(nullptr, 2);
    void* parameters[] = {&first, &second};
    PluginBlock params{parameters, nullptr, nullptr};
    EXPECT_EQ(PA_GetStringParameter(&params, 2), &second);
    EXPECT_EQ(PA_GetStringParameter(&params, 0), nullptr);
    PluginBlock none{nullptr, nullptr, nullptr};
    EXPECT_EQ(PA_GetStringParameter(&none, 1), nullptr);
    PA_Unichar text[] = {'s', 0};
    PA_SetStringParameter(&params, 1, text);
    EXPECT_EQ(Value(first.fLength), 8);
    EXPECT_EQ(Value(second.fLength), 2);
    PA_SetStringParameter(&params, 0, text);
    EXPECT_EQ(CallsOf(613).size(), 1u);
}

TEST_F(UnistringsTest, GetStringVariablePassesTheCopyAndAnEmptyUnistring) {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Unistring;
    // Refused: the empty Unistring the library preset.
    PA_Unistring refused = PA_GetStringVariable(variable);
    EXPECT_EQ(Value(refused.fLength), 0);
    EXPECT_EQ(Value(refused.fString), nullptr);
    kzfixture::AnswerUnicode(615, [](UnicodeEngineBlock& b) {
        const auto* v = reinterpret_cast<const PA_Variable*>(b.fBlock.fHandle);
        b.fUnistring.fLength = v->fType;
    });
    EXPECT_EQ(Value(PA_GetStringVariable(variable).fLength), eVK_Unistring);
}

// A kind-34 array of `count` elements in a real handle.
struct UnistringArray {
    PA_Variable variable;
    Handle data;
    explicit UnistringArray(int32_t count, int32_t slots = -1) {
        std::memset(&variable, 0, sizeof variable);
        variable.fType = eVK_ArrayUnistring;
        data = NewHandleClear((slots < 0 ? count + 1 : slots) * sizeof(PA_Unistring));
        PA_Array array{count, reinterpret_cast<PA_Handle>(data), 0};
        std::memcpy(&variable.uValue, &array, sizeof array);
    }
    ~UnistringArray() { DisposeHandle(data); }
    PA_Unistring At(int32_t i) const {
        PA_Unistring u;
        std::memcpy(&u, *data + i * sizeof u, sizeof u);
        return u;
    }
    void Put(int32_t i, const PA_Unistring& u) { std::memcpy(*data + i * sizeof u, &u, sizeof u); }
};

struct ArrayRow {
    int32_t index;
    bool writes;
};

TEST_F(UnistringsTest, SetStringInArrayWritesElementsZeroToTheCountAndNothingElse) {
    static_assert(sizeof(PA_Unistring) == 20, "a kind-34 element");
    kzfixture::AnswerUnicode(614, [](UnicodeEngineBlock&) {});
    const ArrayRow rows[] = {{0, true}, {2, true}, {3, true}, {4, false}, {-1, false}};
    PA_Unichar chars[] = {'n', 0};
    for (const ArrayRow& row : rows) {
        SCOPED_TRACE(row.index);
        kzfixture::Reset();
        kzfixture::AnswerUnicode(614, [](UnicodeEngineBlock&) {});
        UnistringArray array(3);
        PA_Unichar oldChars[] = {'o', 0};
        if (row.index >= 0 && row.index <= 3) array.Put(row.index, Made(oldChars, 1));
        PA_Unistring given = Made(chars, 1);
        PA_SetStringInArray(array.variable, row.index, &given);
        if (!row.writes) {
            EXPECT_TRUE(kzfixture::Selectors().empty());
            continue;
        }
        const std::vector<UnicodeEngineBlock> freed = CallsOf(614);
        ASSERT_EQ(freed.size(), 1u);
        EXPECT_EQ(Value(freed[0].fUnistring.fString), oldChars);
        const PA_Unistring now = array.At(row.index);
        EXPECT_EQ(std::memcmp(&now, &given, sizeof now), 0);
    }
}

TEST_F(UnistringsTest, SetStringInArrayRefusesOtherKindsNullsAndDataShorterThanTheCount) {
    PA_Unichar chars[] = {'n', 0};
    PA_Unistring given = Made(chars, 1);
    UnistringArray wrongKind(3);
    wrongKind.variable.fType = eVK_ArrayText;
    PA_SetStringInArray(wrongKind.variable, 1, &given);
    UnistringArray fine(3);
    PA_SetStringInArray(fine.variable, 1, nullptr);
    // The count says 50, the data holds 4 elements: element 10 lies outside.
    UnistringArray lying(50, 4);
    PA_SetStringInArray(lying.variable, 10, &given);
    // A forged data handle.
    UnistringArray forged(3);
    PA_Array a{3, reinterpret_cast<PA_Handle>(uintptr_t{0x10}), 0};
    std::memcpy(&forged.variable.uValue, &a, sizeof a);
    PA_SetStringInArray(forged.variable, 1, &given);
    EXPECT_TRUE(kzfixture::Selectors().empty());
}

TEST_F(UnistringsTest, PreferencesPathAndLocalisedStringsComeBackInFUnistring) {
    kzfixture::AnswerUnicode(115, [](UnicodeEngineBlock& b) { b.fUnistring.fLength = 9; });
    kzfixture::AnswerUnicode(637, [](UnicodeEngineBlock& b) { b.fUnistring.fLength = 3; });
    EXPECT_EQ(Value(PA_GetKzPreferencesFilePath().fLength), 9);
    EXPECT_EQ(Value(PA_LocaliseStringByID(15000, 2, 1).fLength), 3);
    PA_LocaliseStringByID(15000, 2, 0);
    PA_Unichar name[] = {'k', 0};
    PA_LocaliseString(name, 1);
    const std::vector<UnicodeEngineBlock> sent = CallsOf(637);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(Value(sent[0].fBlock.fParam1), 0x504C5547); // 'PLUG'
    EXPECT_EQ(Value(sent[0].fBlock.fParam2), 0x53545223); // 'STR#'
    EXPECT_EQ(Value(sent[0].fBlock.fParam3), 15000);
    EXPECT_EQ(Value(sent[0].fBlock.fParam4), 2);
    EXPECT_EQ(Value(sent[1].fBlock.fParam1), 0);
    EXPECT_EQ(Value(sent[2].fBlock.fParam1), 0x504C5547);
    EXPECT_EQ(Value(sent[2].fBlock.fParam2), 0);
    EXPECT_EQ(sent[2].fUName[0], 'k');
    EXPECT_EQ(sent[2].fUName[1], 0);
}

TEST_F(UnistringsTest, ComparisonsFillTheirFieldsAndAnswerTheLowByteSigned) {
    kzfixture::AnswerUnicode(611, [](UnicodeEngineBlock& b) { b.fBlock.fParam1 = 0x1FF; });
    kzfixture::Answer(60, [](EngineBlock& b) { b.fParam1 = 0x101; });
    PA_Unichar one[] = {'a', 'b', 'c', 0};
    PA_Unichar two[] = {'a', 0};
    PA_Unistring u1 = Made(one, 3), u2 = Made(two, 1);
    sErrorCode = 4001;
    EXPECT_EQ(PA_CompareUniBuffers(one, 3, two, 1, 1, 0), -1);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_CompareUnistrings(&u1, &u2, 0, 1), -1);
    EXPECT_EQ(PA_CompareUnichars(one, two, 1, 1), -1);
    const std::vector<UnicodeEngineBlock> sent = CallsOf(611);
    ASSERT_EQ(sent.size(), 3u);
    for (const UnicodeEngineBlock& b : sent) {
        EXPECT_EQ(Value(b.fBlock.fParam1), reinterpret_cast<intptr_t>(one));
        EXPECT_EQ(Value(b.fBlock.fParam2), reinterpret_cast<intptr_t>(two));
        EXPECT_EQ(Value(b.fBlock.fParam3), 3);
        EXPECT_EQ(Value(b.fBlock.fParam4), 1);
    }
    EXPECT_EQ(+sent[0].fBlock.fOneToMany, 1);
    EXPECT_EQ(+sent[0].fBlock.fManyToOne, 0);
    EXPECT_EQ(+sent[1].fBlock.fOneToMany, 0);
    EXPECT_EQ(+sent[1].fBlock.fManyToOne, 1);

    const char a[] = "abc", b[] = "abd";
    EXPECT_EQ(PA_CompareMacStrings(a, 3, b, 3, 1), 1);
    PA_CompareMacStrings(a, 3, b, 2, 0);
    const std::vector<UnicodeEngineBlock> mac = CallsOf(60);
    ASSERT_EQ(mac.size(), 2u);
    EXPECT_EQ(Value(mac[0].fBlock.fParam3), -3);
    EXPECT_EQ(Value(mac[1].fBlock.fParam3), 3);
    EXPECT_EQ(Value(mac[1].fBlock.fParam4), 2);
}

} // namespace
} // namespace kztest
