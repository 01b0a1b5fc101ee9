// Reading and writing a command's parameters, returning its result, and the language's pointers.
#include <kzmac/MacMemory.h>

#include <cstdlib>
#include <cstring>

#include "LibraryTest.h"

namespace kztest {
namespace {

using ParametersTest = LibraryTest;

// A call's parameter array and result cell over storage the test owns.
struct Call {
    std::vector<void*> parameters;
    intptr_t result = 0;
    PluginBlock block{};

    explicit Call(std::vector<void*> given) : parameters(std::move(given)) {
        block.fParameters = parameters.data();
        block.fResult = &result;
    }
    PA_PluginParameters operator&() { return &block; }
};

PA_Handle HandleWith(const std::string& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return reinterpret_cast<PA_Handle>(h);
}

std::string BytesOf(PA_Handle handle) {
    return std::string(*handle, static_cast<size_t>(kzpa::LiveHandleSize(handle)));
}

TEST_F(ParametersTest, ScalarsAreReadAndWrittenInTheirOwnStorage) {
    int16_t shortValue = -7;
    int32_t longValue = 100000, timeValue = 3600;
    double realValue = 2.5;
    PA_Date date{14, 7, 1999};
    Call call({&shortValue, &longValue, &timeValue, &realValue, &date, nullptr});
    EXPECT_EQ(PA_GetShortParameter(&call, 1), -7);
    EXPECT_EQ(PA_GetLongParameter(&call, 2), 100000);
    EXPECT_EQ(PA_GetTimeParameter(&call, 3), 3600);
    EXPECT_EQ(PA_GetDoubleParameter(&call, 4), 2.5);
    int16_t day = 0, month = 0, year = 0;
    PA_GetDateParameter(&call, 5, &day, nullptr, &year);
    PA_GetDateParameter(&call, 5, nullptr, &month, nullptr);
    EXPECT_EQ(day, 14);
    EXPECT_EQ(month, 7);
    EXPECT_EQ(year, 1999);
    EXPECT_EQ(PA_ParameterIsNull(&call, 5), 0);
    EXPECT_EQ(PA_ParameterIsNull(&call, 6), 1);
    // The index is taken as its low 16 bits.
    EXPECT_EQ(PA_GetShortParameter(&call, static_cast<int16_t>(0x10001)), -7);

    PA_SetShortParameter(&call, 1, 12);
    PA_SetLongParameter(&call, 2, -5);
    PA_SetTimeParameter(&call, 3, 86399);
    PA_SetDoubleParameter(&call, 4, -0.25);
    PA_SetDateParameter(&call, 5, 1, 2, 2003);
    EXPECT_EQ(shortValue, 12);
    EXPECT_EQ(longValue, -5);
    EXPECT_EQ(timeValue, 86399);
    EXPECT_EQ(realValue, -0.25);
    EXPECT_EQ(+date.fDay, 1);
    EXPECT_EQ(+date.fMonth, 2);
    EXPECT_EQ(+date.fYear, 2003);
    EXPECT_TRUE(kzfixture::Calls().empty());
}

TEST_F(ParametersTest, ResultsGoIntoTheCellOrWhatItPointsTo) {
    Call call({});
    struct Row {
        int16_t value;
        intptr_t cell;
    };
    for (const Row& row : {Row{-2, -2}, Row{0, 0}, Row{32767, 32767}, Row{-32768, -32768}}) {
        call.result = 0x5555;
        PA_ReturnShort(&call, row.value);
        EXPECT_EQ(call.result, row.cell) << row.value;
    }
    PA_ReturnLong(&call, -100000);
    EXPECT_EQ(call.result, -100000);
    PA_ReturnTime(&call, 45296);
    EXPECT_EQ(call.result, 45296);

    double real = 0;
    call.result = reinterpret_cast<intptr_t>(&real);
    PA_ReturnDouble(&call, 1.75);
    EXPECT_EQ(real, 1.75);
    PA_Date date{};
    call.result = reinterpret_cast<intptr_t>(&date);
    PA_ReturnDate(&call, 31, 12, 2026);
    EXPECT_EQ(+date.fDay, 31);
    EXPECT_EQ(+date.fMonth, 12);
    EXPECT_EQ(+date.fYear, 2026);

    PA_Handle blob = HandleWith("abc");
    PA_ReturnBlobHandle(&call, blob);
    EXPECT_EQ(call.result, reinterpret_cast<intptr_t>(blob));
    DisposeHandle(reinterpret_cast<Handle>(blob));
}

TEST_F(ParametersTest, StringsAndTextsCrossInTheUsersForm) {
    ServeHandles();
    ServeConversions();
    std::vector<uint8_t> string = PString("caf\x8E");
    string.resize(256);
    PA_Text text{3, HandleWith("d\x8Ez")};
    Call call({string.data(), &text});

    char out[256] = {};
    PA_UseAnsiCharacters();
    PA_GetStringParameter(&call, 1, out);
    EXPECT_STREQ(out, "caf\xE9");
    EXPECT_EQ(PA_GetTextParameter(&call, 2, out), 3);
    EXPECT_EQ(std::string(out, 3), "d\xE9z");
    // A null buffer gives the length; a zero-terminated text counts its terminator.
    EXPECT_EQ(PA_GetTextParameter(&call, 2, nullptr), 3);
    PA_ReturnNullTerminatedText(1);
    EXPECT_EQ(PA_GetTextParameter(&call, 2, nullptr), 4);
    PA_ReturnNullTerminatedText(0);

    PA_SetStringParameter(&call, 1, "\xFCnd");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(string.data()), 4), "\x03\x9Fnd");
    PA_SetTextParameter(&call, 2, "\xE9t\xE9", 3);
    EXPECT_EQ(int16_t{text.fSize}, 3);
    EXPECT_EQ(BytesOf(text.fHandle), "\x8Et\x8E");
    // The old text handle went back to the memory manager.
    const std::vector<EngineBlock> handles = CallsOf(434);
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(intptr_t{handles[0].fParam1}, 2);

    PA_Text result{0, nullptr};
    Call returning({});
    returning.result = reinterpret_cast<intptr_t>(&result);
    PA_ReturnText(&returning, "\xE9", 1);
    EXPECT_EQ(int16_t{result.fSize}, 1);
    EXPECT_EQ(BytesOf(result.fHandle), "\x8E");
    DisposeHandle(reinterpret_cast<Handle>(result.fHandle));
    DisposeHandle(reinterpret_cast<Handle>(text.fHandle));
}

TEST_F(ParametersTest, APictureCopyLeavesTheTrailerAndAnEmptyPictureGivesNone) {
    ServeHandles();
    const std::string trailer("\x01\x00\x02\x00\x03\x00", 6);
    PA_Handle full = HandleWith("PICT" + trailer);
    PA_Handle onlyTrailer = HandleWith(trailer);
    PA_Handle none = nullptr;
    Call call({&full, &onlyTrailer, &none});

    PA_Handle copy = PA_CopyPictureHandleParameter(&call, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, full);
    EXPECT_EQ(BytesOf(copy), "PICT");
    EXPECT_EQ(PA_CopyPictureHandleParameter(&call, 2), nullptr);
    EXPECT_EQ(PA_CopyPictureHandleParameter(&call, 3), nullptr);

    PA_PictureInfo info{};
    EXPECT_EQ(PA_GetPictureHandleParameter(&call, 1, &info), full);
    EXPECT_EQ(+info.fVOffset, 1);
    EXPECT_EQ(+info.fHOffset, 2);
    EXPECT_EQ(+info.fMode, 3);
    char bytes[8] = {};
    EXPECT_EQ(PA_GetPictureParameter(&call, 1, bytes, &info), 4);
    EXPECT_EQ(std::string(bytes), "PICT");

    // The plug-in's handle is handed over with a trailer added; the old handle is freed.
    PA_SetPictureHandleParameter(&call, 2, copy, PA_PictureInfo{4, 5, 6});
    EXPECT_EQ(onlyTrailer, copy);
    EXPECT_EQ(BytesOf(copy), std::string("PICT\x04\x00\x05\x00\x06\x00", 10));
    DisposeHandle(reinterpret_cast<Handle>(full));
    DisposeHandle(reinterpret_cast<Handle>(copy));
}

TEST_F(ParametersTest, ABlobHandleHandedBackInPlaceIsNotFreed) {
    ServeHandles();
    PA_Handle blob = HandleWith("xyz");
    Call call({&blob});
    EXPECT_EQ(PA_GetBlobHandleParameter(&call, 1), blob);
    PA_SetBlobHandleParameter(&call, 1, blob);
    EXPECT_TRUE(CallsOf(434).empty());
    EXPECT_EQ(BytesOf(blob), "xyz");
    DisposeHandle(reinterpret_cast<Handle>(blob));
}

PA_Variable VariableOfKind(uint8_t kind, uint8_t fill) {
    PA_Variable v;
    std::memset(&v, fill, sizeof v);
    v.fType = kind;
    v.fFiller = 0;
    return v;
}

TEST_F(ParametersTest, SettingAVariableCopiesTheValueOfItsKindOnly) {
    // Kinds without a value change the kind and keep every value byte of the parameter.
    for (uint8_t kind : {3, 5, 7, 8, 12, 25, 26, 29}) {
        PA_Variable p = VariableOfKind(eVK_Longint, 0x11);
        Call call({&p});
        PA_SetVariableParameter(&call, 1, VariableOfKind(kind, 0x22), 0);
        EXPECT_EQ(p.fType, kind);
        const PA_Variable before = VariableOfKind(eVK_Longint, 0x11);
        EXPECT_EQ(std::memcmp(&p.uValue, &before.uValue, sizeof p.uValue), 0) << int(kind);
    }
    PA_Variable p = VariableOfKind(eVK_Longint, 0x11);
    Call call({&p});
    PA_Variable real = VariableOfKind(eVK_Real, 0);
    real.uValue.fReal = 6.5;
    PA_SetVariableParameter(&call, 1, real, 0);
    EXPECT_EQ(p.fType, eVK_Real);
    EXPECT_EQ(double{p.uValue.fReal}, 6.5);
    // Past the double the parameter's bytes stay.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&p.uValue)[8], 0x11);
    EXPECT_TRUE(kzfixture::Calls().empty());
}

TEST_F(ParametersTest, SettingATextVariableFreesTheOldHandleAndAnArrayKeepsIt) {
    ServeHandles();
    PA_Variable p = VariableOfKind(eVK_Text, 0);
    p.uValue.fText = PA_Text{2, HandleWith("ab")};
    Call call({&p});
    PA_Variable text = VariableOfKind(eVK_Text, 0);
    text.uValue.fText = PA_Text{3, HandleWith("xyz")};
    PA_SetVariableParameter(&call, 1, text, 0);
    EXPECT_EQ(int16_t{p.uValue.fText.fSize}, 3);
    EXPECT_EQ(PA_Handle{p.uValue.fText.fHandle}, PA_Handle{text.uValue.fText.fHandle});
    ASSERT_EQ(CallsOf(434).size(), 1u);

    PA_Handle data = HandleWith(std::string(12, '\0'));
    PA_Variable array = VariableOfKind(eVK_ArrayLongint, 0);
    array.uValue.fArray = PA_Array{2, data, 1};
    PA_SetVariableParameter(&call, 1, array, 0);
    EXPECT_EQ(p.fType, eVK_ArrayLongint);
    EXPECT_EQ(int32_t{p.uValue.fArray.fNbElements}, 2);
    EXPECT_EQ(PA_Handle{p.uValue.fArray.fData}, data);
    EXPECT_EQ(int32_t{p.uValue.fArray.fCurrent}, 1);
    EXPECT_EQ(CallsOf(434).size(), 1u);
    DisposeHandle(reinterpret_cast<Handle>(text.uValue.fText.fHandle));
    DisposeHandle(reinterpret_cast<Handle>(data));
}

TEST_F(ParametersTest, ClearingTheOldValueAsksTheHostFirst) {
    PA_Variable p = VariableOfKind(eVK_Longint, 0);
    Call call({&p});
    PA_SetVariableParameter(&call, 1, VariableOfKind(eVK_Longint, 0), 1);
    const std::vector<EngineBlock> clears = CallsOf(410);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(intptr_t{clears[0].fParam1}, reinterpret_cast<intptr_t>(&p));
    EXPECT_EQ(kzfixture::Calls()[0].selector, -410);
}

TEST_F(ParametersTest, PointerKindsAndTableFields) {
    PointerBlock variable{}, table{}, field{};
    variable.fClass = 1;
    table.uValue.fTableField = PointerToTableField{0, 3, 0, {}};
    field.uValue.fTableField = PointerToTableField{5, 3, 0, {}};
    EXPECT_EQ(PA_GetPointerKind(nullptr), ePK_InvalidPointer);
    EXPECT_EQ(PA_GetPointerKind(&variable), ePK_PointerToVariable);
    EXPECT_EQ(PA_GetPointerKind(&table), ePK_PointerToTable);
    EXPECT_EQ(PA_GetPointerKind(&field), ePK_PointerToField);
    int16_t t = -1, f = -1;
    PA_GetPointerTableField(&field, &t, &f);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(f, 5);
    PA_GetPointerTableField(&variable, &t, &f);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(f, 0);
    PA_GetPointerTableField(nullptr, &t, nullptr);
}

TEST_F(ParametersTest, ACopiedPointerTakesOnlyTheBytesOfTheHostsBlocks) {
    struct Row {
        uint32_t version;
        size_t copied;
    };
    for (const Row& row : {Row{0x0800, 38}, Row{0x0807, 42}}) {
        HandShake(row.version);
        uint8_t in[42], out[42];
        std::memset(in, 0xAA, sizeof in);
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(
            PA_GetPointer(reinterpret_cast<PA_Pointer>(in), reinterpret_cast<PA_Pointer>(out)),
            reinterpret_cast<PA_Pointer>(out));
        for (size_t i = 0; i < sizeof out; ++i)
            EXPECT_EQ(out[i], i < row.copied ? 0xAA : 0x55) << row.version << " byte " << i;
        PA_Pointer made = PA_GetPointer(reinterpret_cast<PA_Pointer>(in), nullptr);
        ASSERT_NE(made, nullptr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(made);
        for (size_t i = 0; i < sizeof(PointerBlock); ++i)
            EXPECT_EQ(bytes[i], i < row.copied ? 0xAA : 0) << row.version << " byte " << i;
        std::free(made);
    }
    EXPECT_EQ(PA_GetPointer(nullptr, nullptr), nullptr);
}

TEST_F(ParametersTest, AVariablePointerAsksTheHostByScope) {
    kzfixture::Answer(19, [](EngineBlock& b) {
        auto* v = reinterpret_cast<PA_Variable*>(b.fHandle);
        v->fType = eVK_Longint;
        v->uValue.fLongint = 77;
    });
    kzfixture::Answer(126, [](EngineBlock& b) { b.fError = 12; });
    PointerBlock process{};
    process.fClass = 1;
    process.uValue.fVariable.fIndice = 4;
    std::memcpy(process.uValue.fVariable.fName, "\x04vNum", 5);
    int32_t indice = -1;
    PA_Variable got = PA_GetPointerVariable(&process, &indice);
    EXPECT_EQ(got.fType, eVK_Longint);
    EXPECT_EQ(int32_t{got.uValue.fLongint}, 77);
    EXPECT_EQ(indice, 4);
    ASSERT_EQ(CallsOf(19).size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CallsOf(19)[0].fName), 5), "\x04vNum");
    EXPECT_EQ(kzfixture::Calls()[0].selector, -19);

    PointerBlock interprocess = process;
    interprocess.fScope = 2;
    PA_SetPointerVariable(&interprocess, got);
    EXPECT_EQ(PA_GetLastError(), 12);
    ASSERT_EQ(CallsOf(126).size(), 1u);
    EXPECT_EQ(+CallsOf(126)[0].fClearOldVariable, 0);

    // A table pointer is no variable: kind 5, nothing sent.
    kzfixture::Reset();
    PointerBlock table{};
    got = PA_GetPointerVariable(&table, &indice);
    EXPECT_EQ(got.fType, eVK_Undefined);
    EXPECT_EQ(indice, 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    PA_SetPointerVariable(&table, got);
    EXPECT_EQ(PA_GetLastError(), eER_NotAVariablePointer);
    EXPECT_TRUE(kzfixture::Calls().empty());
}

TEST_F(ParametersTest, APointersValueGoesThroughTheHostAndANullPointerIsRefused) {
    kzfixture::Answer(
        585, [](EngineBlock& b) { reinterpret_cast<PA_Variable*>(b.fHandle)->fType = eVK_Real; });
    kzfixture::Answer(586, [](EngineBlock& b) { b.fError = 4001; });
    PointerBlock field{};
    field.uValue.fTableField = PointerToTableField{2, 1, 0, {}};
    EXPECT_EQ(PA_GetPointerValue(&field).fType, eVK_Real);
    EXPECT_EQ(intptr_t{CallsOf(585)[0].fParam1}, reinterpret_cast<intptr_t>(&field));
    PA_SetPointerValue(&field, VariableOfKind(eVK_Real, 0));
    EXPECT_EQ(PA_GetLastError(), 4001);
    // Only the kind: the value read is cleared through the host again.
    const size_t cleared = CallsOf(410).size();
    EXPECT_EQ(PA_GetPointerValueKind(&field), eVK_Real);
    EXPECT_EQ(CallsOf(410).size(), cleared + 1);

    kzfixture::Reset();
    EXPECT_EQ(PA_GetPointerValue(nullptr).fType, eVK_Undefined);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    PA_SetPointerValue(nullptr, VariableOfKind(eVK_Real, 0));
    EXPECT_EQ(PA_GetLastError(), eER_NotAVariablePointer);
    EXPECT_TRUE(kzfixture::Calls().empty());
}

TEST_F(ParametersTest, APointerByNameCopiesTheHostsBlockAndFreesIt) {
    ServeHandles();
    kzfixture::Answer(513, [](EngineBlock& b) {
        Handle h = NewHandle(sizeof(PointerBlock));
        std::memset(*h, 0x33, sizeof(PointerBlock));
        b.fHandle = reinterpret_cast<PA_Handle>(h);
    });
    PointerBlock out;
    std::memset(&out, 0, sizeof out);
    PA_SetPointerByVariableName(&out, reinterpret_cast<const uint8_t*>("\x03vAb"));
    EXPECT_EQ(kzfixture::Calls()[0].selector, 513);
    const EngineBlock sent = CallsOf(513)[0];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.fName), 4), "\x03vAb");
    EXPECT_EQ(PA_Handle{sent.fHandle}, nullptr);
    EXPECT_EQ(+out.fClass, 0x33);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&out)[41], 0x33);
    ASSERT_EQ(CallsOf(434).size(), 1u);
    EXPECT_EQ(intptr_t{CallsOf(434)[0].fParam1}, 2);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(ParametersTest, ACompiledPointerParameterGetsItsBlockOnce) {
    ServeHandles();
    kzfixture::Answer(56, [](EngineBlock& b) { b.fParam1 = intptr_t(1) << 27; });
    PA_Variable pointer = VariableOfKind(eVK_Pointer, 0);
    pointer.uValue.fPointer = nullptr;
    PA_Variable longint = VariableOfKind(eVK_Longint, 0);
    Call call({&pointer, &longint});
    PA_Pointer first = PA_GetPointerParameter(&call, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(PA_Handle{pointer.uValue.fPointer}, nullptr);
    EXPECT_EQ(kzpa::LiveHandleSize(pointer.uValue.fPointer), 42);
    const PointerBlock cleared{};
    EXPECT_EQ(std::memcmp(first, &cleared, sizeof cleared), 0);
    EXPECT_EQ(PA_GetPointerParameter(&call, 1), first);
    EXPECT_EQ(CallsOf(434).size(), 1u);
    EXPECT_EQ(PA_GetPointerParameter(&call, 2), nullptr);
    DisposeHandle(reinterpret_cast<Handle>(pointer.uValue.fPointer));

    // Interpreted, the parameter is the block itself.
    kzfixture::Answer(56, [](EngineBlock& b) { b.fParam1 = 0; });
    PointerBlock block{};
    Call interpreted({&block});
    EXPECT_EQ(PA_GetPointerParameter(&interpreted, 1), &block);
}

} // namespace
} // namespace kztest
