// Parameters of built-in commands: variables read as longs, method parameters past the count,
// the text-array result and its appends, number array parameters, pictures into variables.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "IndexBuildSupport.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "access/AccessProcessState.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "language/LanguageArrays.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/WindowTable.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;
using kztest::PStr;

constexpr ResType kCursorResourceType = 0x43555253; // 'CURS'

class ParameterAccessTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        kzplat::SetHeapScramble(true);
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        // The errors raised here are recorded without the error dialog.
        fRecord->dialogsAllowed = 0;
        gCurrentProcessRecord = fRecord;
        // No method runs: the context block of an earlier test's process is gone.
        SetCurrentMethodContext(nullptr);
        gLanguageRuntimeError = 0;
        gLastError = noErr;
    }
    void TearDown() override {
        SetCurrentMethodParameters(nullptr, 0);
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        gLanguageRuntimeError = 0;
        kzplat::SetHeapScramble(false);
        kztest::LanguageTest::TearDown();
    }
    VKzVariables& Table() { return *fRecord->processVariables; }
    // A call whose parameter 1 is the variable of that name (or the parsed parameter given).
    CommandParameters Call(const ParsedParameter& p) {
        MakeParameterRecord(p, fRecordBytes);
        fList[0] = fRecordBytes;
        CommandParameters call;
        call.parameters = fList;
        call.count = 1;
        return call;
    }
    CommandParameters Variable(const char* name, int32_t element = -1) {
        ParsedParameter p;
        p.kind = kParameterVariable;
        kztest::SetPascal(p.name, name);
        p.element = element;
        p.scope = kVariableScopeProcess;
        return Call(p);
    }
    ValueCell Get(const char* name) {
        ValueCell out{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &out);
        return out;
    }
    taskuser* fRecord = nullptr;
    uint8_t fRecordBytes[kParameterRecordSize] = {};
    void* fList[1] = {nullptr};
};

ValueCell Real(double v) {
    ValueCell c{};
    c.fType = K::kReal;
    c.uValue.fReal = v;
    return c;
}

TEST_F(ParameterAccessTest, AVariableReadAsALong) {
    const struct {
        ValueCell value;
        bool numeric;
        int32_t answer;
    } cases[] = {
        {Real(-2.7), true, -2},
        {Real(2.7), true, 2},
        {Real(1e300), true, INT32_MAX},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("v"), &c.value));
        int32_t out = 0;
        EXPECT_EQ(GetParamVariableLong(Variable("v"), 1, &out), c.numeric);
        EXPECT_EQ(out, c.answer);
    }
    ValueCell text{};
    ValueParamToText(PStr("x"), text);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("t"), &text));
    int32_t out = 0;
    EXPECT_FALSE(GetParamVariableLong(Variable("t"), 1, &out));
    // A parameter that is not a variable: error 30.
    ParsedParameter method;
    method.kind = kParameterMethod;
    method.number = 1;
    EXPECT_FALSE(GetParamVariable(Call(method), 1));
    EXPECT_EQ(gLanguageRuntimeError, kErrorNotAVariable);
}

TEST_F(ParameterAccessTest, AMethodParameterPastTheCountReadsUndefinedAndTakesNothing) {
    ValueCell cells[2] = {};
    cells[0].fType = K::kLongint;
    cells[0].uValue.fLongint = 4;
    cells[1].fType = K::kLongint;
    SetCurrentMethodParameters(cells, 1);
    ParsedParameter p;
    p.kind = kParameterMethod;
    p.number = -1; // its magnitude is used
    EXPECT_EQ(GetParamValueType(Call(p), 1), K::kLongint);
    SetParamLong(Call(p), 1, 9);
    EXPECT_EQ(+cells[0].uValue.fLongint, 9);
    p.number = 2;
    EXPECT_EQ(GetParamValueType(Call(p), 1), K::kUndefined);
    SetParamLong(Call(p), 1, 77);
    EXPECT_EQ(+cells[1].uValue.fLongint, 0);
    const size_t before = kzplat::ArenaBytesInUse();
    SetParamPictureOrBlob(Call(p), 1, NewHandle(16), K::kPicture);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
    EXPECT_EQ(cells[1].fType, K::kLongint);
    // Parameter numbers outside the call.
    EXPECT_EQ(GetParamValueType(Call(p), 2), K::kUndefined);
}

TEST_F(ParameterAccessTest, ThreeAppendsAfterASizeOfZero) {
    ValueCell old{};
    ValueParamToText(PStr("old"), old);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("list"), &old));
    ResizeTextArrayResult(Variable("list"), 1, 0);
    for (const char* t : {"one", "two", "three"})
        ASSERT_TRUE(AppendTextArrayResult(PStr(t)));
    const ValueCell list = Get("list");
    ASSERT_EQ(list.fType, K::kArrayText);
    EXPECT_EQ(GetArraySize(list), 3);
    uint8_t s[256];
    GetTextArrayElement(list, 0, s, 255);
    EXPECT_EQ(s[0], 0);
    GetTextArrayElement(list, 3, s, 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "three");
    // A fixed-width variable keeps its width.
    ValueCell strings{};
    ASSERT_TRUE(InitEmptyStringArray(strings, 6));
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("s"), &strings));
    ResizeTextArrayResult(Variable("s"), 1, 2);
    ASSERT_TRUE(AppendTextArrayResult(PStr("abcdefgh")));
    GetTextArrayElement(Get("s"), 3, s, 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "abcde");
    // While an error is set nothing is appended.
    gLanguageRuntimeError = 53;
    EXPECT_FALSE(AppendTextArrayResult(PStr("x")));
    EXPECT_EQ(GetArraySize(Get("s")), 3);
}

TEST_F(ParameterAccessTest, NegativeAndHugeSizesChangeNothing) {
    for (int32_t size : {-1, INT32_MIN, 0x7FFFFFFF, 0x20000000}) {
        ValueCell old{};
        ValueParamToText(PStr("keep"), old);
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("v"), &old));
        gLastError = noErr;
        ResizeTextArrayResult(Variable("v"), 1, size);
        EXPECT_EQ(gLastError, memFullErr) << size;
        ValueCell now = Get("v");
        EXPECT_EQ(now.fType, K::kText);
        EXPECT_EQ(now.uValue.fText.fHandle.get(), old.uValue.fText.fHandle.get());
        ValueCell cell{};
        gLastError = noErr;
        EXPECT_TRUE(ResizeNumberArrayParam(Variable("v"), 1, size, &cell));
        now = Get("v");
        EXPECT_EQ(now.fType, K::kText);
        EXPECT_EQ(now.uValue.fText.fHandle.get(), old.uValue.fText.fHandle.get());
        DisposeValue(now);
        DeleteVariable(Table(), PStr("v"));
    }
    // A number array parameter keeps its kind; a text becomes a real array.
    ValueCell longs{};
    ASSERT_TRUE(InitEmptyLongArray(longs));
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("l"), &longs));
    ValueCell cell{};
    EXPECT_FALSE(ResizeNumberArrayParam(Variable("l"), 1, 5, &cell));
    EXPECT_EQ(Get("l").fType, K::kArrayLongint);
    EXPECT_EQ(GetArraySize(Get("l")), 5);
    ValueCell text{};
    ValueParamToText(PStr("x"), text);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("t"), &text));
    EXPECT_FALSE(ResizeNumberArrayParam(Variable("t"), 1, 2, &cell));
    EXPECT_EQ(Get("t").fType, K::kArrayReal);
}

TEST_F(ParameterAccessTest, AppendsThatCannotGrowKeepTheResult) {
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        VKzVariables* table = new VKzVariables;
        if (!table) return false;
        VKzVariables* kept = fRecord->processVariables;
        fRecord->processVariables = table;
        bool ok = true;
        auto done = [&] {
            fRecord->processVariables = kept;
            table->Release();
            ParameterCell().fType = K::kUndefined;
            return ok;
        };
        gLastError = noErr;
        ResizeTextArrayResult(Variable("r"), 1, 1);
        if (Get("r").fType != K::kArrayText) {
            ok = false;
            return done();
        }
        for (const char* t : {"a", "bb", "ccc"}) {
            const int32_t count = GetArraySize(Get("r"));
            gLastError = noErr;
            if (!AppendTextArrayResult(PStr(t))) {
                EXPECT_EQ(GetArraySize(Get("r")), count);
                EXPECT_EQ(GetArraySize(ParameterCell()), count);
                ok = false;
                break;
            }
        }
        return done();
    };
    kztest::FailEachStep(spec);
    gLastError = noErr;
}

TEST_F(ParameterAccessTest, PicturesIntoVariables) {
    ValueCell text{};
    ValueParamToText(PStr("text"), text);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("u"), &text));
    Handle picture = NewHandle(20);
    SetParamPictureOrBlob(Variable("u"), 1, picture, K::kPicture);
    EXPECT_EQ(Get("u").fType, K::kPicture);
    EXPECT_EQ(Get("u").uValue.fPicture.fHandle.get(), picture);
    EXPECT_EQ(gLanguageRuntimeError, 0);

    ValueCell declared{};
    ValueParamToText(PStr("text"), declared);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("d"), &declared));
    ASSERT_TRUE(MarkVariableDeclared(Table(), PStr("d")));
    Handle refused = NewHandle(20);
    const size_t before = kzplat::ArenaBytesInUse();
    SetParamPictureOrBlob(Variable("d"), 1, refused, K::kPicture);
    EXPECT_EQ(gLanguageRuntimeError, kErrorCannotTakeHandle);
    EXPECT_LT(kzplat::ArenaBytesInUse(), before);
    EXPECT_FALSE(kzplat::IsLiveHandle(refused));
    EXPECT_EQ(Get("d").fType, K::kText);
    ValueCell cell{};
    EXPECT_EQ(GetParamPictureOrBlob(Variable("u"), 1, K::kPicture, &cell), picture);
    EXPECT_EQ(GetParamPictureOrBlob(Variable("d"), 1, K::kPicture, &cell), nullptr);
}

// The result cell takes a text: an inline string keeps its form, cut to its capacity and to 80
// characters; any other result becomes a text holding a copy.
TEST_F(ParameterAccessTest, ATextIntoTheResultCell) {
    const std::string longText(100, 'x');
    const struct {
        bool inlineString;
        int16_t capacity;
        const char* text; // null: no text
        std::string stored;
    } cases[] = {
        {true, 5, "abcdefgh", "abcde"},
        {true, 200, longText.c_str(), std::string(80, 'x')},
        {true, 10, "", ""},
        {true, 10, nullptr, ""},
        {false, 0, "abcdefgh", "abcdefgh"},
        {false, 0, longText.c_str(), longText},
        {false, 0, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inlineString) + " " + std::to_string(c.capacity));
        ValueCell result{};
        if (c.inlineString) {
            result.fType = K::kString;
            result.uValue.fString.fSize = c.capacity;
        } else {
            ValueParamToText(PStr("previous"), result);
        }
        CommandParameters call;
        call.result = &result;
        Handle text = nullptr;
        if (c.text) {
            text = NewHandle(Size(std::strlen(c.text)));
            std::memcpy(*text, c.text, std::strlen(c.text));
        }
        StoreTextInResultCell(call, text);
        if (c.inlineString) {
            ASSERT_EQ(result.fType, K::kString);
            const uint8_t* s = result.uValue.fString.fString;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 1), s[0]), c.stored);
        } else {
            ASSERT_EQ(result.fType, K::kText);
            Handle h = result.uValue.fText.fHandle.get();
            ASSERT_NE(h, nullptr);
            EXPECT_NE(h, text);
            EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), c.stored);
            EXPECT_EQ(+result.uValue.fText.fSize, int16_t(c.stored.size()));
            DisposeValue(result);
        }
        if (text) DisposeHandle(text);
    }
}

// A handle stored through SetParamHandle: an undeclared variable or one of the kind takes it; a
// declared one of another kind, a method parameter past the count or a field that cannot be
// read do not, and the caller keeps the handle.
TEST_F(ParameterAccessTest, AHandleIntoAParameter) {
    ValueCell text{};
    ValueParamToText(PStr("text"), text);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("u"), &text));
    ValueCell cell{};
    ASSERT_EQ(GetParamPictureOrBlob(Variable("u"), 1, K::kPicture, &cell), nullptr);
    const size_t before = kzplat::ArenaBytesInUse();
    Handle picture = NewHandle(20);
    EXPECT_TRUE(SetParamHandle(Variable("u"), 1, picture, K::kPicture, &cell));
    EXPECT_EQ(Get("u").fType, K::kPicture);
    EXPECT_EQ(Get("u").uValue.fPicture.fHandle.get(), picture);
    EXPECT_EQ(+cell.uValue.fPicture.fSize, 20);
    // The text went with the old value.
    EXPECT_LT(kzplat::ArenaBytesInUse(), before + 20 + 64);
    // The same handle stored again is kept.
    EXPECT_TRUE(SetParamHandle(Variable("u"), 1, picture, K::kPicture, &cell));
    EXPECT_TRUE(kzplat::IsLiveHandle(picture));

    ValueCell declared{};
    ValueParamToText(PStr("text"), declared);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("d"), &declared));
    ASSERT_TRUE(MarkVariableDeclared(Table(), PStr("d")));
    ValueCell read{};
    GetParamPictureOrBlob(Variable("d"), 1, K::kPicture, &read);
    Handle kept = NewHandle(8);
    EXPECT_FALSE(SetParamHandle(Variable("d"), 1, kept, K::kPicture, &read));
    EXPECT_TRUE(kzplat::IsLiveHandle(kept));
    EXPECT_EQ(Get("d").fType, K::kText);

    ValueCell cells[1] = {};
    cells[0].fType = K::kUndefined;
    SetCurrentMethodParameters(cells, 1);
    ParsedParameter method;
    method.kind = kParameterMethod;
    method.number = 2;
    EXPECT_FALSE(SetParamHandle(Call(method), 1, kept, K::kPicture, &read));
    method.number = 1;
    ValueCell undefined{};
    undefined.fType = K::kUndefined;
    EXPECT_TRUE(SetParamHandle(Call(method), 1, kept, K::kPicture, &undefined));
    EXPECT_EQ(cells[0].fType, K::kPicture);
    EXPECT_EQ(cells[0].uValue.fPicture.fHandle.get(), kept);
    DisposeValue(cells[0]);
    SetCurrentMethodParameters(nullptr, 0);
}

// Without an open database a field parameter gives no handle, takes none and has no type.
TEST_F(ParameterAccessTest, AFieldThatCannotBeReadTakesNoHandle) {
    ParsedParameter field;
    field.kind = kParameterField;
    field.field.fTable = 1;
    field.field.fField = 1;
    ValueCell cell{};
    EXPECT_EQ(GetParamPictureOrBlob(Call(field), 1, K::kPicture, &cell), nullptr);
    EXPECT_EQ(GetParamValueType(Call(field), 1), K::kUndefined);
    Handle kept = NewHandle(8);
    EXPECT_FALSE(SetParamHandle(Call(field), 1, kept, K::kPicture, &cell));
    EXPECT_TRUE(kzplat::IsLiveHandle(kept));
    Handle given = NewHandle(8);
    SetParamPictureOrBlob(Call(field), 1, given, K::kPicture);
    EXPECT_FALSE(kzplat::IsLiveHandle(given));
    EXPECT_EQ(gLanguageRuntimeError, kErrorCannotTakeHandle);
    DisposeHandle(kept);
}

// A database open with a picture table (1) and a BLOB table (2), each of one field, whose
// current records are loaded for the running process.
class FieldParametersTest : public ParameterAccessTest {
protected:
    void SetUp() override {
        ParameterAccessTest::SetUp();
        fBefore = kzplat::ArenaBytesInUse();
        fDescriptors[0] = kzstoragetest::OneFieldTableDescriptor(FieldType::kPicture);
        fDescriptors[1] = kzstoragetest::OneFieldTableDescriptor(FieldType::kBlob);
        fDb.fTableList = NewTableList(2);
        ASSERT_NE(fDb.fTableList, nullptr);
        for (int16_t t = 1; t <= 2; ++t)
            GetTableEntry(fDb.fTableList, t)->fDescriptor = ToRef32(fDescriptors[t - 1]);
        SetOpenDataFile(&fDb);
        fStates = NewProcessTableStateArray();
        ASSERT_NE(fStates, nullptr);
        for (int16_t t = 1; t <= 2; ++t)
            fStates[t - 1].set(NewProcessTableState(&fDb, t));
        gCurrentTableStates = fStates;
        InstallAccessStorageServices();
        for (int16_t t = 1; t <= 2; ++t) {
            NewRecordBuffer(fDescriptors[t - 1], &fBuffers[t - 1], nullptr);
            ASSERT_NE(fBuffers[t - 1], nullptr);
            ProcessTableState* state = GetCurrentTableState(t);
            ASSERT_NE(state, nullptr);
            state->fRecord.fBuffer = ToRef32(fBuffers[t - 1]);
            state->fRecord.fLoaded = 1;
            state->fRecord.fCurrentRecord = 0;
        }
    }
    void TearDown() override {
        for (int16_t t = 1; t <= 2; ++t) {
            GetCurrentTableState(t)->fRecord.fBuffer = 0;
            DisposeRecordBuffer(fDescriptors[t - 1], fBuffers[t - 1]);
        }
        RemoveAccessStorageServices();
        gCurrentTableStates = nullptr;
        DisposeProcessTableStates(fStates);
        SetOpenDataFile(nullptr);
        DisposeHandle(fDb.fTableList);
        for (Handle d : fDescriptors)
            DisposeHandle(d);
        EXPECT_EQ(kzplat::ArenaBytesInUse(), fBefore) << "a block leaked";
        ParameterAccessTest::TearDown();
    }
    CommandParameters Field(int16_t table) {
        ParsedParameter p;
        p.kind = kParameterField;
        p.field.fTable = table;
        p.field.fField = 1;
        CommandParameters call = Call(p);
        call.database = &fDb;
        return call;
    }
    // A handle of n bytes of the value.
    static Handle Filled(Size n, uint8_t value) {
        Handle h = NewHandle(n);
        if (h) std::memset(*h, value, static_cast<size_t>(n));
        return h;
    }
    size_t fBefore = 0;
    DataFileContext fDb;
    ProcessTableStateArray* fStates = nullptr;
    Handle fDescriptors[2] = {nullptr, nullptr};
    Handle fBuffers[2] = {nullptr, nullptr};
};

// A picture or BLOB field takes and gives the handle of its kind through the current record;
// the other kind is refused: SetParamHandle leaves the handle with its caller,
// SetParamPictureOrBlob disposes it and raises 64. A field past the table's reads no type and takes
// nothing.
TEST_F(FieldParametersTest, FieldsTakeAndGiveTheHandlesOfTheirKind) {
    const struct {
        int16_t table;
        K kind, other;
    } cases[] = {{1, K::kPicture, K::kBlob}, {2, K::kBlob, K::kPicture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ValueCell cell{};
        EXPECT_EQ(GetParamValueType(Field(c.table), 1), c.kind);
        EXPECT_EQ(GetParamPictureOrBlob(Field(c.table), 1, c.kind, &cell), nullptr);
        // Stored through SetParamHandle, read back as the very handle.
        Handle first = Filled(12, 0xA1);
        ASSERT_TRUE(SetParamHandle(Field(c.table), 1, first, c.kind, &cell));
        EXPECT_EQ(GetParamPictureOrBlob(Field(c.table), 1, c.kind, &cell), first);
        // The other kind is refused both ways, and the field keeps its handle.
        Handle kept = Filled(4, 0xB2);
        EXPECT_FALSE(SetParamHandle(Field(c.table), 1, kept, c.other, &cell));
        EXPECT_TRUE(kzplat::IsLiveHandle(kept));
        DisposeHandle(kept);
        EXPECT_EQ(GetParamPictureOrBlob(Field(c.table), 1, c.other, &cell), nullptr);
        gLanguageRuntimeError = 0;
        Handle given = Filled(4, 0xC3);
        SetParamPictureOrBlob(Field(c.table), 1, given, c.other);
        EXPECT_FALSE(kzplat::IsLiveHandle(given));
        EXPECT_EQ(gLanguageRuntimeError, kErrorCannotTakeHandle);
        gLanguageRuntimeError = 0;
        EXPECT_EQ(GetParamPictureOrBlob(Field(c.table), 1, c.kind, &cell), first);
        // A second handle of the kind replaces the first (what becomes of the first is the
        // record buffer's affair; it is not the field's any more).
        Handle second = Filled(20, 0xD4);
        SetParamPictureOrBlob(Field(c.table), 1, second, c.kind);
        EXPECT_EQ(gLanguageRuntimeError, 0);
        EXPECT_EQ(GetParamPictureOrBlob(Field(c.table), 1, c.kind, &cell), second);
        if (kzplat::IsLiveHandle(first)) DisposeHandle(first);
        ASSERT_EQ(GetHandleSize(second), 20);
        EXPECT_EQ(static_cast<uint8_t>((*second)[19]), 0xD4);
    }
    // No such field, no such table.
    for (const FieldReference& r :
         {FieldReference{kFieldReferenceKind, 2, 1}, FieldReference{kFieldReferenceKind, 1, 3}}) {
        ParsedParameter p;
        p.kind = kParameterField;
        p.field = r;
        ValueCell cell{};
        EXPECT_EQ(GetParamValueType(Call(p), 1), K::kUndefined);
        Handle kept = Filled(4, 0xE5);
        EXPECT_FALSE(SetParamHandle(Call(p), 1, kept, K::kPicture, &cell));
        EXPECT_TRUE(kzplat::IsLiveHandle(kept));
        DisposeHandle(kept);
    }
}

// The animated cursors: 'acur' 0 with each frame's cursor, 'acur' 2 when 0 is missing, and a
// list that claims more frames than it holds keeps those it holds.
TEST_F(ParameterAccessTest, TheAnimatedCursors) {
    ASSERT_TRUE(LoadAnimatedCursors());
    ASSERT_EQ(AnimatedCursorCount(), 4);
    for (int16_t i = 0; i < 4; ++i) {
        Handle cursor = AnimatedCursor(i);
        ASSERT_NE(cursor, nullptr) << i;
        EXPECT_EQ(GetHandleSize(cursor), 68);
    }
    EXPECT_EQ(AnimatedCursor(4), nullptr);
    EXPECT_EQ(AnimatedCursor(-1), nullptr);
    // A structure's list of its own, on top of the chain: one frame missing its cursor, and a
    // count past its end.
    {
        kztest::TopResourceFile top;
        top.Add(kAnimatedCursorType, kAnimatedCursorsId,
                kztest::Bytes{0, 9, 0, 0, 0x23, 0x3C, 0, 0, 0x7F, 0x00, 0, 0});
        ASSERT_TRUE(LoadAnimatedCursors());
        EXPECT_EQ(AnimatedCursorCount(), 2);
        EXPECT_NE(AnimatedCursor(0), nullptr); // 'CURS' 9020
        EXPECT_EQ(AnimatedCursor(1), nullptr); // no 'CURS' 32512
    }
    // Two frames of one cursor, loaded twice; then a list too short for its head.
    {
        kztest::TopResourceFile top;
        top.Add(kAnimatedCursorType, kAnimatedCursorsId,
                kztest::Bytes{0, 2, 0, 0, 0x23, 0x3C, 0, 0, 0x23, 0x3C, 0, 0});
        ASSERT_TRUE(LoadAnimatedCursors());
        ASSERT_TRUE(LoadAnimatedCursors());
        EXPECT_EQ(AnimatedCursorCount(), 2);
        EXPECT_EQ(AnimatedCursor(0), AnimatedCursor(1));
    }
    {
        kztest::TopResourceFile top;
        top.Add(kAnimatedCursorType, kAnimatedCursorsId, kztest::Bytes{0, 9});
        const size_t before = kzplat::ArenaBytesInUse();
        EXPECT_FALSE(LoadAnimatedCursors());
        EXPECT_EQ(AnimatedCursorList(), nullptr);
        EXPECT_LE(kzplat::ArenaBytesInUse(), before);
    }
    ReleaseAnimatedCursors();
    EXPECT_EQ(AnimatedCursorList(), nullptr);
    EXPECT_EQ(AnimatedCursorCount(), 0);
}

// Without 'acur' 0 anywhere on the chain the list comes from 'acur' 2; with neither there is no
// list.
TEST_F(ParameterAccessTest, TheAnimatedCursorsFallBackToTheSecondList) {
    DropApplicationResources();
    {
        kztest::TopResourceFile top;
        top.Add(kCursorResourceType, 700, kztest::Bytes(68, 0x11));
        top.Add(kAnimatedCursorType, kAnimatedCursorsFallbackId,
                kztest::Bytes{0, 2, 0, 0, 0x02, 0xBC, 0, 0, 0x02, 0xBD, 0, 0});
        ASSERT_TRUE(LoadAnimatedCursors());
        ASSERT_EQ(AnimatedCursorCount(), 2);
        EXPECT_EQ(AnimatedCursor(0), GetResource(kCursorResourceType, 700));
        EXPECT_NE(AnimatedCursor(0), nullptr);
        EXPECT_EQ(AnimatedCursor(1), nullptr); // no 'CURS' 701
        ReleaseAnimatedCursors();
    }
    EXPECT_FALSE(LoadAnimatedCursors());
    EXPECT_EQ(AnimatedCursorList(), nullptr);
}

class ProcessWindowsTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        InitScheduler();
        ASSERT_TRUE(InitWindowTable());
    }
    void TearDown() override {
        for (WindowRef w : fWindows) {
            UnregisterWindow(w);
            DisposeWindow(w);
        }
        gCurrentProcessRecord = nullptr;
        kztest::EndAllScriptedProcesses();
        SetCurrentMethodContext(nullptr);
        kztest::LanguageTest::TearDown();
    }
    // A new window in front, owned by the slot.
    WindowRef Window(int16_t slot) {
        WindowRef w = nullptr;
        const Rect r{100, 100, 200, 200};
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &w), noErr);
        ShowWindow(w);
        SelectWindow(w);
        RegisterWindow(w, slot, 0, nullptr, 0);
        fWindows.push_back(w);
        return w;
    }
    std::vector<WindowRef> fWindows;
};

TEST_F(ProcessWindowsTest, TheProcessWindowsInFront) {
    const int16_t a = kztest::StartYieldingProcess();
    const int16_t b = kztest::StartYieldingProcess();
    taskuser record;
    record.fiberSlot = a;
    gCurrentProcessRecord = &record;
    WindowRef mine = Window(a);
    WindowRef other = Window(b); // in front of mine
    EXPECT_TRUE(IsFirstProcessWindow(mine));
    EXPECT_FALSE(IsFirstProcessWindow(other));
    EXPECT_FALSE(IsFirstProcessWindow(nullptr));
    // The current window is the default one: it comes first among the process's windows.
    record.processWindow = mine;
    EXPECT_FALSE(OtherProcessWindowInFront());
    WindowRef second = Window(a); // a window of the process before the current one
    EXPECT_TRUE(OtherProcessWindowInFront());
    EXPECT_TRUE(IsFirstProcessWindow(second));
    EXPECT_FALSE(IsFirstProcessWindow(mine));
    record.editBlocked = 1;
    EXPECT_FALSE(OtherProcessWindowInFront());
    record.editBlocked = 0;
    // No current window in the list at all.
    record.processWindow = nullptr;
    EXPECT_TRUE(OtherProcessWindowInFront());
    (void)other;
}

} // namespace
