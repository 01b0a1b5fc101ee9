// Command and method numbers, command calls by number, the value builders and the users and
// groups as arrays, through the recording host.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "NewerLibraryTest.h"

namespace kztest {
namespace {

using CommandsTest = NewerLibraryTest;

TEST_F(CommandsTest, CommandAndMethodNumbersTravelInFUNameAndFParam1) {
    kzfixture::AnswerUnicode(506, [](UnicodeEngineBlock& b) {
        b.fBlock.fParam1 = b.fUName[0];
        b.fBlock.fError = 4003;
    });
    kzfixture::AnswerUnicode(508, [](UnicodeEngineBlock& b) {
        b.fBlock.fParam1 = -1;
        b.fBlock.fError = 4013;
    });
    PA_Unichar name[] = {'Z', 0};
    sErrorCode = 4001;
    EXPECT_EQ(PA_GetCommandID(name), 'Z');
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_GetMethodID(name), -1);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidMethodName);
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-506, -508}));
}

TEST_F(CommandsTest, ExecuteCommandByIDPassesTheParametersInPlaceAndFreesTheAddresses) {
    ServeHandles();
    kzfixture::AnswerUnicode(636, [](UnicodeEngineBlock& b) {
        auto** params = static_cast<PA_Variable**>(b.fRef1);
        auto* result = static_cast<PA_Variable*>(b.fRef2);
        EXPECT_EQ(+result->fType, eVK_Undefined);
        for (intptr_t k = 0; k < b.fBlock.fParam2; ++k)
            params[k]->uValue.fLongint += 1;
        result->fType = eVK_Longint;
        result->uValue.fLongint = static_cast<int32_t>(b.fBlock.fParam1);
        b.fBlock.fError = 17;
    });
    PA_Variable parameters[3];
    std::memset(parameters, 0, sizeof parameters);
    for (int k = 0; k < 3; ++k) {
        parameters[k].fType = eVK_Longint;
        parameters[k].uValue.fLongint = 10 * k;
    }
    const PA_Variable result = PA_ExecuteCommandByID(321, parameters, 3);
    EXPECT_EQ(+result.fType, eVK_Longint);
    EXPECT_EQ(+result.uValue.fLongint, 321);
    EXPECT_EQ(+parameters[2].uValue.fLongint, 21);
    EXPECT_EQ(PA_GetLastError(), 17);
    const UnicodeEngineBlock sent = CallsOf(636).at(0);
    EXPECT_EQ(Value(sent.fBlock.fParam2), 3);
    const std::vector<UnicodeEngineBlock> handles = CallsOf(434);
    ASSERT_EQ(handles.size(), 4u); // new, lock, unlock, free
    EXPECT_EQ(Value(handles[0].fBlock.fParam1), 1);
    EXPECT_EQ(Value(handles[0].fBlock.fParam2), static_cast<intptr_t>(3 * sizeof(void*)));
    EXPECT_EQ(Value(handles[3].fBlock.fParam1), 2);
    // The handle locked for the addresses is the one freed.
    EXPECT_NE(Value(handles[1].fBlock.fHandle), nullptr);
    EXPECT_EQ(Value(handles[3].fBlock.fHandle), Value(handles[1].fBlock.fHandle));
}

TEST_F(CommandsTest, ExecuteCommandByIDWithoutAHandleAnswersUndefined) {
    kzfixture::Answer(434, [](EngineBlock& b) { b.fError = eER_NotEnoughMemory; });
    PA_Variable parameter;
    std::memset(&parameter, 0, sizeof parameter);
    const PA_Variable result = PA_ExecuteCommandByID(1, &parameter, 1);
    EXPECT_EQ(+result.fType, eVK_Undefined);
    EXPECT_EQ(+result.fFiller, 0);
    EXPECT_EQ(PA_GetLastError(), eER_NotEnoughMemory);
    EXPECT_TRUE(CallsOf(636).empty());
    // A negative count, or parameters missing: nothing is asked of the host.
    kzfixture::Reset();
    EXPECT_EQ(+PA_ExecuteCommandByID(1, &parameter, -1).fType, eVK_Undefined);
    EXPECT_EQ(+PA_ExecuteCommandByID(1, nullptr, 2).fType, eVK_Undefined);
    EXPECT_TRUE(kzfixture::Selectors().empty());
}

struct OperationRow {
    char op;
    uint8_t value;
};

TEST_F(CommandsTest, OperationAndTableFieldValuesAreBuiltInPlace) {
    const OperationRow rows[] = {{'*', 3}, {'<', 4}, {'>', 5}, {'=', 0x77}, {'a', 0x77}};
    for (const OperationRow& row : rows) {
        SCOPED_TRACE(row.op);
        PA_Variable v;
        std::memset(&v, 0x77, sizeof v);
        PA_SetOperationVariable(&v, row.op);
        EXPECT_EQ(+v.fType, 0);
        EXPECT_EQ(+v.fFiller, 1);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&v.uValue)[0], row.value);
    }
    PA_Variable v;
    std::memset(&v, 0, sizeof v);
    PA_SetTableFieldVariable(&v, 7, 12);
    EXPECT_EQ(+v.fType, 3);
    EXPECT_EQ(+v.fFiller, 1);
    int16_t shorts[2];
    std::memcpy(shorts, &v.uValue, sizeof shorts);
    EXPECT_EQ(shorts[0], 12);
    EXPECT_EQ(shorts[1], 7);
    PA_SetOperationVariable(nullptr, '*');
    PA_SetTableFieldVariable(nullptr, 1, 1);
}

TEST_F(CommandsTest, UsersAndGroupsComeAsTheHostsArrayWithTwoCounts) {
    kzfixture::AnswerUnicode(112, [](UnicodeEngineBlock& b) {
        reinterpret_cast<PA_Variable*>(b.fBlock.fHandle)->fType = eVK_ArrayUnistring;
        b.fBlock.fParam1 = 3;
        b.fBlock.fParam2 = 2;
    });
    int32_t designer = -1, administrator = -1;
    EXPECT_EQ(+PA_GetUsersArray(&designer, &administrator).fType, eVK_ArrayUnistring);
    EXPECT_EQ(designer, 3);
    EXPECT_EQ(administrator, 2);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    // 145 is unserved: the counts stay the preset 0 and the error is the host's.
    PA_GetGroupsArray(&designer, &administrator);
    EXPECT_EQ(designer, 0);
    EXPECT_EQ(administrator, 0);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
    PA_GetGroupsArray(nullptr, nullptr);
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-112, -145, -145}));
}

} // namespace
} // namespace kztest
