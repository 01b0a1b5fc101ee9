// Packed records, sets, methods and tokens, with the host's answers scripted.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "LibraryTest.h"

namespace kztest {
namespace {

using MethodsTest = LibraryTest;

PA_Handle HandleOf(const std::string& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return reinterpret_cast<PA_Handle>(h);
}

size_t Freed() {
    size_t freed = 0;
    for (const kzfixture::Callback& call : kzfixture::Calls())
        freed += (call.selector == -434 && call.block.fParam1 == 2);
    return freed;
}

TEST_F(MethodsTest, APackedRecordWithoutABufferAnswersItsSizeAndIsFreed) {
    ServeHandles();
    ServeConversions();
    kzfixture::Answer(26, [](EngineBlock& b) { b.fHandle = HandleOf("packed!"); });
    EXPECT_EQ(PA_GetPackedRecord(3, nullptr), 7);
    EXPECT_EQ(Freed(), 1u);
    char bytes[8] = {};
    EXPECT_EQ(PA_GetPackedRecord(3, bytes), 7);
    EXPECT_EQ(std::string(bytes, 7), "packed!");
    EXPECT_EQ(+CallsOf(26).back().fTable, 3);
    kzfixture::Answer(26, [](EngineBlock& b) { b.fError = 4004; });
    EXPECT_EQ(PA_GetPackedRecord(3, bytes), 0);
    EXPECT_EQ(PA_GetLastError(), 4004);

    kzfixture::Answer(27, [](EngineBlock& b) {
        EXPECT_EQ(std::string(*b.fHandle, 3), "abc");
        b.fError = 0;
    });
    PA_SetPackedRecord(3, "abc", 3);
    EXPECT_EQ(Freed(), 3u); // the copy the library made
}

TEST_F(MethodsTest, SetsAndNamedSelectionsSendTheirTablesAndNames) {
    ServeConversions();
    struct Row {
        const char* what;
        void (*call)();
        int32_t service;
        int16_t table;
        uint8_t manyToOne;
    };
    const Row rows[] = {
        {"copy", [] { PA_CopyNamedSelection(4, "sel"); }, 354, 4, 1},
        {"cut", [] { PA_CutNamedSelection(4, "sel"); }, 354, 4, 0},
        {"use named", [] { PA_UseNamedSelection("sel"); }, 355, 0, 0},
        {"clear named", [] { PA_ClearNamedSelection("sel"); }, 356, 0, 0},
        {"empty set", [] { PA_CreateEmptySet(4, "sel"); }, 75, 4, 0},
        {"set", [] { PA_CreateSet(4, "sel"); }, 28, 4, 0},
        {"use set", [] { PA_UseSet("sel"); }, 29, 1, 0},
        {"delete set", [] { PA_DeleteSet("sel"); }, 76, 1, 0},
        {"add to set", [] { PA_AddToSet(4, "sel"); }, 74, 4, 0},
    };
    for (const Row& row : rows) {
        row.call();
        const EngineBlock sent = CallsOf(row.service).back();
        EXPECT_EQ(+sent.fTable, row.table) << row.what;
        EXPECT_EQ(+sent.fManyToOne, row.manyToOne) << row.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.fName + 1), sent.fName[0]), "sel")
            << row.what;
        EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented) << row.what;
    }
}

TEST_F(MethodsTest, MethodsRunFromTextByNameAndByNumber) {
    ServeHandles();
    ServeConversions();
    // The preset -1 stays when the host writes nothing.
    kzfixture::Answer(117, [](EngineBlock&) {});
    EXPECT_EQ(PA_GetMethodID("unknown"), -1);

    PA_MethodFlags flags{};
    flags.fKzAction = 1;
    flags.fWsdl = 1;
    PA_CreateMethod("m", flags, "ALERT(\"x\")", 10, "folder");
    EngineBlock sent = CallsOf(32).back();
    EXPECT_EQ(+sent.fParam1, 1);
    EXPECT_EQ(+sent.fParam2, 0);
    EXPECT_EQ(+sent.fParam3, 0);
    EXPECT_EQ(+sent.fParam4, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(sent.fString), "folder");
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);

    kzfixture::Answer(31, [](EngineBlock& b) {
        auto* result = reinterpret_cast<PA_Variable*>(b.fParam1);
        EXPECT_EQ(result->fType, eVK_Undefined);
        result->fType = eVK_Longint;
        result->uValue.fLongint = 5;
    });
    const PA_Variable value = PA_ExecuteFunction("2+3", 3);
    EXPECT_EQ(+value.fType, eVK_Longint);
    EXPECT_EQ(+value.uValue.fLongint, 5);
    EXPECT_EQ(Freed(), 2u); // both texts

    // By number: N parameters by value after the result slot; with none, the result slot only.
    kzfixture::Answer(118, [](EngineBlock& b) {
        EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(b.fHandle)),
                  (b.fParam2 + 1) * static_cast<Size>(sizeof(PA_Variable)));
        auto* cells = reinterpret_cast<PA_Variable*>(*b.fHandle);
        cells[0].fType = eVK_Real;
        cells[0].uValue.fReal = b.fParam2 ? cells[1].uValue.fReal * 2 : -1.0;
        if (b.fParam2) cells[1].uValue.fReal = 0; // the parameters are copies
    });
    EXPECT_EQ(+PA_ExecuteMethodByID(9, nullptr, 0).uValue.fReal, -1.0);
    PA_Variable parameter{};
    parameter.fType = eVK_Real;
    parameter.uValue.fReal = 1.5;
    EXPECT_EQ(+PA_ExecuteMethodByID(9, &parameter, 1).uValue.fReal, 3.0);
    EXPECT_EQ(+parameter.uValue.fReal, 1.5);
    EXPECT_EQ(+CallsOf(118).back().fParam1, 9);

    // Without memory for the cells nothing runs.
    kzfixture::Answer(434, [](EngineBlock& b) { b.fError = eER_NotEnoughMemory; });
    EXPECT_EQ(PA_ExecuteMethodByID(9, &parameter, 1).fType, eVK_Undefined);
    EXPECT_EQ(PA_GetLastError(), eER_NotEnoughMemory);
    EXPECT_EQ(CallsOf(118).size(), 2u);
}

TEST_F(MethodsTest, TokensAreCopiedOnlyWhenTheHostSucceeded) {
    ServeHandles();
    ServeConversions();
    kzfixture::Answer(82, [](EngineBlock& b) {
        b.fParam1 = reinterpret_cast<intptr_t>(HandleOf("TOKENS"));
        b.fError = -9965;
    });
    char tokens[8] = {'x'};
    EXPECT_EQ(PA_Tokenize("a:=1", 4, tokens), 0);
    EXPECT_EQ(tokens[0], 'x');
    EXPECT_EQ(PA_GetLastError(), -9965);
    EXPECT_EQ(Freed(), 2u); // the text and the token handle

    kzfixture::Answer(
        82, [](EngineBlock& b) { b.fParam1 = reinterpret_cast<intptr_t>(HandleOf("TOKENS")); });
    EXPECT_EQ(PA_Tokenize("a:=1", 4, nullptr), 6);
    EXPECT_EQ(PA_Tokenize("a:=1", 4, tokens), 6);
    EXPECT_EQ(std::string(tokens, 6), "TOKENS");

    // Detokenizing is not served by this host: nothing written, 0.
    char text[8] = {'y'};
    EXPECT_EQ(PA_Detokenize(tokens, 6, text), 0);
    EXPECT_EQ(text[0], 'y');
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);

    kzfixture::Answer(162, [](EngineBlock& b) { std::memcpy(*b.fHandle, "SWAP", 4); });
    PA_ByteSwapTokens(tokens, 6);
    EXPECT_EQ(std::string(tokens, 6), "SWAPNS");
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

} // namespace
} // namespace kztest
