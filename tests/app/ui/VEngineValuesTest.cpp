// The bridge's conversions between framework values and engine variables, on the host's real
// dispatcher, with variables as a plug-in or a crafted block may hand them over.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LanguageServicesTest.h"
#include "pluginhost/DispatchExternCall.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VBlob.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "ui/VEngine.h"

namespace {

// Read by Host each time the host information is asked for. SetUp clears it before each fixture
// test, and a test that sets it calls RefreshHostInfo next, since the engine was made while it was
// still false.
bool gCompiledHost = false;

// Reads a field of a packed record by value, so that no reference binds to it.
template <typename T> T Value(T v) {
    // The gtest comparisons take their operands by const reference, which cannot bind to a packed
    // field. The parameter is a copy that can be bound.
    return v;
}

// The real dispatcher, with the compiled bit of the host information set when asked.
void Host(int32_t selector, EngineBlock* block) {
    // The dispatcher answers first, so the bit below is added to its answer and is not handed to
    // it as input. Both signs of the selector get the bit, and the other selectors pass through
    // unchanged.
    DispatchExternCall(selector, block);
    if ((selector == -56 || selector == 56) && gCompiledHost) block->fParam1 |= intptr_t{1} << 27;
}

// Zeroing the whole record, union included, gives null handles and zero sizes and counts. The
// checks for "nothing was written" and the null tests in DisposeVariable depend on that.
PA_Variable Undefined() {
    PA_Variable v;
    std::memset(&v, 0, sizeof v);
    v.fType = eVK_Undefined;
    return v;
}

// A variable that has a kind but no content: a text without a handle, or an array without data and
// with a count of 0. Tests then fill in just the fields they are about.
PA_Variable OfKind(uint8_t kind) {
    PA_Variable v = Undefined();
    v.fType = kind;
    return v;
}

// Renders a value as Mac bytes so that it can be compared with plain literals. A null value gives
// "<null>", so a failed conversion shows up as a mismatch and not as a crash. For arrays the index
// counts from 1, as in TextOf(strings, 1).
std::string TextOf(const VValue* value, int32_t index = kCurrentElement) {
    if (!value) return "<null>";
    VMacText text;
    value->GetFormattedString(&text, nullptr, index);
    // One byte is reserved per character, and ToBlock is given that size as its limit.
    std::string out(static_cast<size_t>(text.GetLength()), '\0');
    text.ToBlock(out.data(), static_cast<int32_t>(out.size()), kCharSetMac);
    return out;
}

VMacText MacText(const std::string& s) {
    VMacText text;
    text.SetFromBlock(reinterpret_cast<const uint8_t*>(s.data()), 0, static_cast<int32_t>(s.size()),
                      kCharSetMac, nullptr);
    return text;
}

// The caller owns the new handle until it passes it to a value or a variable. An empty string
// gives a real handle of size 0, not null, which the picture test uses for its row with handle
// size 0.
Handle HandleOf(const std::string& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// A null handle answers -1, so a check can tell a missing handle from one that exists with 0
// bytes.
int32_t SizeOf(PA_Handle h) {
    return h ? static_cast<int32_t>(GetHandleSize(reinterpret_cast<Handle>(h))) : -1;
}

// Disposes every handle a converted variable may own.
void DisposeVariable(PA_Variable& v) {
    // Null is skipped, because a variable whose handles were taken, or that was never filled,
    // comes here with null fields.
    auto dispose = [](PA_Handle h) {
        if (h) DisposeHandle(reinterpret_cast<Handle>(h));
    };
    switch (v.fType) {
    case eVK_Text:
        dispose(v.uValue.fText.fHandle);
        break;
    case eVK_Picture:
        dispose(v.uValue.fPicture.fHandle);
        break;
    case eVK_Blob:
        dispose(v.uValue.fBlob.fHandle);
        break;
    case eVK_Pointer:
        dispose(v.uValue.fPointer);
        break;
    case eVK_ArrayText: {
        PA_Handle data = v.uValue.fArray.fData;
        // The bound is inclusive because slot 0 is there besides the counted elements: a count of
        // 3 means four PA_Text records. The count is relied on here, so it must not exceed what
        // the data handle holds; tests with a forged count free their data themselves or have the
        // count rewritten first.
        for (int32_t i = 0; data && i <= v.uValue.fArray.fNbElements; ++i) {
            PA_Text t;
            std::memcpy(&t, *data + size_t(i) * sizeof t, sizeof t);
            dispose(t.fHandle);
        }
        // The data goes last, since the loop reads the element handles out of it.
        dispose(data);
        break;
    }
    default:
        // Other array kinds release the data handle alone. Handles stored in the slots of a
        // picture array are not followed.
        if (PA_IsArrayKind(v.fType)) dispose(v.uValue.fArray.fData);
        break;
    }
    // With the fields back at zero, a second call releases nothing, and the variable can be filled
    // again.
    v = Undefined();
}

// The Unicode strings of the values convert through the language services.
class EngineValues : public kztest::LanguageServicesTest {
protected:
    void SetUp() override {
        LanguageServicesTest::SetUp();
        // Cleared before the engine is made, so that host information read from then on has no bit
        // left over from an earlier test.
        gCompiledHost = false;
        engine = std::make_unique<VEngine>(Host);
    }
    void TearDown() override {
        // The engine goes first, while the global callback and the language services are still
        // there. Clearing EngineCallback then keeps the next test from finding a callback set by
        // this one.
        engine.reset();
        EngineCallback = nullptr;
        LanguageServicesTest::TearDown();
    }
    std::unique_ptr<VEngine> engine;
};

// --- framework value to engine variable ---

TEST_F(EngineValues, ScalarsIntoAnUndefinedVariableTakeTheirKind) {
    // Each row builds its value through a factory, because the values are of different classes and
    // each must be fresh and owned by the loop. The check sees the variable after the conversion
    // and before its handles are released.
    struct Row {
        const char* name;
        std::function<VValue*()> make;
        uint8_t kind;
        std::function<void(const PA_Variable&)> check;
    };
    const std::vector<Row> rows = {
        {"boolean", [] { return new VBoolean(true); }, eVK_Boolean,
         [](const PA_Variable& v) {
             // The value in the first byte of the union.
             EXPECT_EQ(reinterpret_cast<const uint8_t*>(&v)[2], 1);
         }},
        {"word", [] { return new VWord(-7); }, eVK_Integer,
         [](const PA_Variable& v) { EXPECT_EQ(Value(v.uValue.fLongint), -7); }},
        {"long", [] { return new VLong(123456); }, eVK_Longint,
         [](const PA_Variable& v) { EXPECT_EQ(Value(v.uValue.fLongint), 123456); }},
        {"real", [] { return new VReal(2.5); }, eVK_Real,
         [](const PA_Variable& v) { EXPECT_EQ(Value(v.uValue.fReal), 2.5); }},
        {"time", [] { return new VHour(3661); }, eVK_Time,
         [](const PA_Variable& v) { EXPECT_EQ(Value(v.uValue.fTime), 3661); }},
        {"date",
         [] {
             // Day, month, year: 7 April 2004. The three numbers differ, so a swapped field would
             // be seen.
             return new VDate(DateRecord{7, 4, 2004});
         },
         eVK_Date,
         [](const PA_Variable& v) {
             EXPECT_EQ(Value(v.uValue.fDate.fDay), 7);
             EXPECT_EQ(Value(v.uValue.fDate.fMonth), 4);
             EXPECT_EQ(Value(v.uValue.fDate.fYear), 2004);
         }},
        {"string", [] { return new VMacText(MacText("hello")); }, eVK_Text,
         [](const PA_Variable& v) {
             // A fatal assertion inside a lambda leaves only that lambda, here before the null
             // handle is followed. The loop still disposes of the variable and goes on to the next
             // row.
             ASSERT_NE(Value(v.uValue.fText.fHandle), nullptr);
             EXPECT_EQ(Value(v.uValue.fText.fSize), 5);
             // The handle holds just the five characters, with neither a length byte nor a
             // terminator.
             EXPECT_EQ(SizeOf(Value(v.uValue.fText.fHandle)), 5);
             EXPECT_EQ(std::memcmp(*Value(v.uValue.fText.fHandle), "hello", 5), 0);
         }},
        {"empty", [] { return new VEmpty; }, eVK_Undefined, [](const PA_Variable&) {}},
        {"pointer", [] { return new VPointer; }, eVK_Undefined, [](const PA_Variable&) {}},
        // Pictures and BLOBs take their kind but nothing is written.
        {"picture", [] { return new VPictData(HandleOf("abc")); }, eVK_Picture,
         [](const PA_Variable& v) { EXPECT_EQ(Value(v.uValue.fPicture.fHandle), nullptr); }},
        {"blob", [] { return new VBlob("xy", 2); }, eVK_Blob,
         [](const PA_Variable& v) { EXPECT_EQ(Value(v.uValue.fBlob.fHandle), nullptr); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<VValue> value(row.make());
        PA_Variable v = Undefined();
        // The answer is 0 for each row, also for those where the variable stays undefined or gets
        // a kind without content, so 0 alone does not prove that something was stored.
        EXPECT_EQ(engine->VValueToEngineValue(*value, v), 0);
        EXPECT_EQ(v.fType, row.kind);
        row.check(v);
        DisposeVariable(v);
    }
}

TEST_F(EngineValues, ACompiledStructureLeavesAnUndefinedVariableUntouched) {
    gCompiledHost = true;
    // SetUp made the engine with the bit clear. Without this refresh IsCompiled would not be sure
    // to reflect the flag just set.
    engine->RefreshHostInfo();
    ASSERT_TRUE(engine->IsCompiled());
    VLong value(9);
    PA_Variable v = Undefined();
    // The answer is still 0, so a caller learns only from the unchanged kind that nothing was
    // stored.
    EXPECT_EQ(engine->VValueToEngineValue(value, v), 0);
    EXPECT_EQ(v.fType, eVK_Undefined);
    EXPECT_EQ(Value(v.uValue.fLongint), 0);
    // A defined variable still takes the value.
    v.fType = eVK_Longint;
    engine->VValueToEngineValue(value, v);
    EXPECT_EQ(Value(v.uValue.fLongint), 9);
}

TEST_F(EngineValues, AStringArrayBecomesATextArrayWithElementZero) {
    VArrayString array;
    for (const char* s : {"one", "two", "three"}) {
        VMacText text = MacText(s);
        array.AppendString(&text, false);
    }
    PA_Variable v = Undefined();
    ASSERT_EQ(engine->VValueToEngineValue(array, v), 0);
    EXPECT_EQ(v.fType, eVK_ArrayText);
    EXPECT_EQ(Value(v.uValue.fArray.fNbElements), 3);
    // Three strings take four records, because element 0 has a slot of its own that the count
    // leaves out.
    EXPECT_EQ(SizeOf(Value(v.uValue.fArray.fData)), 4 * int32_t{sizeof(PA_Text)});
    // With false the variable keeps its handles and the value gets copies, so both are released:
    // the value by its unique_ptr, the variable by DisposeVariable.
    std::unique_ptr<VValue> back(engine->EngineValueToVValue(v, false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetValueKind(), VValueKind::StringArray);
    auto* strings = dynamic_cast<VArrayString*>(back.get());
    ASSERT_EQ(strings->GetCount(), 3);
    EXPECT_EQ(TextOf(strings, 1), "one");
    EXPECT_EQ(TextOf(strings, 2), "two");
    EXPECT_EQ(TextOf(strings, 3), "three");
    DisposeVariable(v);
}

TEST_F(EngineValues, AStringArrayIntoAFixedStringArrayTakesElementsOf256Bytes) {
    VArrayString array;
    // Lengths 1, 13 and 200 are chosen so that each falls into a different string capacity when
    // read back.
    const std::vector<std::string> texts = {"a", "medium length", std::string(200, 'z')};
    for (const std::string& s : texts) {
        VMacText text = MacText(s);
        array.AppendString(&text, false);
    }
    // The kind is set beforehand because it decides the layout: the same array put into an
    // undefined variable becomes a text array.
    PA_Variable v = OfKind(eVK_ArrayString);
    ASSERT_EQ(engine->VValueToEngineValue(array, v), 0);
    ASSERT_NE(Value(v.uValue.fArray.fData), nullptr);
    // The data starts with a 16-bit element width, followed by the elements. The width is copied
    // out bytewise, which needs no alignment.
    uint16_t width;
    std::memcpy(&width, *v.uValue.fArray.fData, 2);
    EXPECT_EQ(width, 256);
    // Two bytes of width and four slots of 256 bytes, element 0 included: 1026 bytes.
    EXPECT_EQ(SizeOf(Value(v.uValue.fArray.fData)), 2 + 4 * 256);
    std::unique_ptr<VValue> back(engine->EngineValueToVValue(v, false));
    auto* strings = dynamic_cast<VArrayString*>(back.get());
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->GetCount(), 3);
    for (int32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(TextOf(strings, i), texts[size_t(i - 1)]) << i;
    // The strings take the capacity that fits them.
    EXPECT_EQ(strings->GetStringPtr(1)->GetMaxLength(), 8);
    EXPECT_EQ(strings->GetStringPtr(2)->GetMaxLength(), 15);
    EXPECT_EQ(strings->GetStringPtr(3)->GetMaxLength(), 255);
    DisposeVariable(v);
}

// The width already in the data decides how much text survives. One byte of each element is not
// text, so width 32 keeps 31 of the 40 characters, 33 becomes 34 and keeps 33, and 1 becomes 2 and
// keeps one. Width 0 gives no usable size and is replaced by 256, which holds all 40.
TEST_F(EngineValues, AnExistingStringArrayKeepsItsElementSizeAnOddOneTakenOneLarger) {
    struct Row {
        uint16_t given;
        uint16_t kept;
        std::string expected; // what a 40-character element reads back as
    };
    const std::string text(40, 'q');
    for (const Row& row : {Row{32, 32, std::string(31, 'q')}, Row{33, 34, std::string(33, 'q')},
                           Row{0, 256, text}, Row{1, 2, "q"}}) {
        SCOPED_TRACE(row.given);
        // Room for the width and for elements 0 and 1 at the given width. Where the width is
        // raised the data has to grow: from 4 bytes to 6 for width 1, and from 2 bytes to 514 for
        // width 0.
        Handle data = NewHandleClear(2 + 2 * row.given);
        std::memcpy(*data, &row.given, 2);
        PA_Variable v = OfKind(eVK_ArrayString);
        v.uValue.fArray.fData = reinterpret_cast<PA_Handle>(data);
        v.uValue.fArray.fNbElements = 1;
        VArrayString array;
        VMacText t = MacText(text);
        array.AppendString(&t, false);
        ASSERT_EQ(engine->VValueToEngineValue(array, v), 0);
        uint16_t width;
        std::memcpy(&width, *v.uValue.fArray.fData, 2);
        EXPECT_EQ(width, row.kept);
        std::unique_ptr<VValue> back(engine->EngineValueToVValue(v, false));
        EXPECT_EQ(TextOf(back.get(), 1), row.expected);
        DisposeVariable(v);
    }
}

TEST_F(EngineValues, NumericAndBooleanArraysRoundTrip) {
    VArrayLong longs;
    VArrayReal reals;
    VArrayWord words;
    VArrayBoolean booleans;
    // Negative words show that the sign survives, and every third boolean being true gives bits in
    // both bytes of the packed data.
    for (int32_t i = 1; i <= 10; ++i) {
        longs.AppendLong(i * 1000, false);
        reals.AppendLong(i, false);
        words.AppendWord(static_cast<int16_t>(-i), false);
        booleans.AppendBoolean(i % 3 == 0, false);
    }
    // Only this array gets a current element set, so the loop compares each variable with its own
    // source and not with one shared number.
    longs.SetCurrentElement(4);
    struct Row {
        VArrayValue* array;
        uint8_t kind;
        // Ten elements and element 0 make eleven slots: 11 * 4 = 44 bytes for longs, 11 * 8 = 88
        // for reals, 11 * 2 = 22 for words. Eleven booleans are eleven bits, rounded up to 2
        // bytes.
        int32_t dataSize;
    };
    for (const Row& row :
         {Row{&longs, eVK_ArrayLongint, 44}, Row{&reals, eVK_ArrayReal, 88},
          Row{&words, eVK_ArrayInteger, 22}, Row{&booleans, eVK_ArrayBoolean, 2}}) {
        SCOPED_TRACE(row.kind);
        PA_Variable v = Undefined();
        ASSERT_EQ(engine->VValueToEngineValue(*row.array, v), 0);
        EXPECT_EQ(v.fType, row.kind);
        EXPECT_EQ(Value(v.uValue.fArray.fNbElements), 10);
        EXPECT_EQ(SizeOf(Value(v.uValue.fArray.fData)), row.dataSize);
        EXPECT_EQ(Value(v.uValue.fArray.fCurrent), row.array->GetCurrentElement());
        std::unique_ptr<VValue> back(engine->EngineValueToVValue(v, false));
        auto* array = dynamic_cast<VArrayValue*>(back.get());
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetValueKind(), row.array->GetValueKind());
        ASSERT_EQ(array->GetCount(), 10);
        EXPECT_EQ(array->GetCurrentElement(), row.array->GetCurrentElement());
        // Both sides are rendered by the same TextOf, so the comparison does not depend on how a
        // kind is formatted.
        for (int32_t i = 1; i <= 10; ++i)
            EXPECT_EQ(TextOf(array, i), TextOf(row.array, i)) << i;
        DisposeVariable(v);
    }
}

TEST_F(EngineValues, ABooleanArrayHoldsElementIInBitIModEightOfByteIOverEight) {
    VArrayBoolean booleans;
    // Elements 1, 8 and 9 lie on both sides of the byte border. Element 1 is bit 1 of byte 0,
    // giving 0x02; elements 8 and 9 are bits 0 and 1 of byte 1, giving 0x03. Bit 0 of byte 0
    // belongs to element 0 and stays clear.
    for (int32_t i = 1; i <= 9; ++i)
        booleans.AppendBoolean(i == 1 || i == 8 || i == 9, false);
    PA_Variable v = Undefined();
    ASSERT_EQ(engine->VValueToEngineValue(booleans, v), 0);
    ASSERT_EQ(SizeOf(Value(v.uValue.fArray.fData)), 2);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*v.uValue.fArray.fData);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x03);
    struct Row {
        int32_t index;
        bool bit;
    };
    // Index 0 reads the slot of element 0, 10 is just past the count of nine, and -1 is below the
    // range. Each of them answers false.
    for (const Row& row : {Row{0, false}, Row{1, true}, Row{2, false}, Row{8, true}, Row{9, true},
                           Row{10, false}, Row{-1, false}}) {
        EXPECT_EQ(VEngine::GetBooleanArrayBit(v, row.index), row.bit) << row.index;
    }
    // A count beyond its handle reads no bit past it, and other kinds have none.
    v.uValue.fArray.fNbElements = 1000;
    // Index 900 is within the claimed count, but its bit would be in byte 112 of a handle of 2
    // bytes.
    EXPECT_FALSE(VEngine::GetBooleanArrayBit(v, 900));
    PA_Variable longs = OfKind(eVK_ArrayLongint);
    // This copy borrows the same data handle to show that the kind alone makes the answer false.
    // Only v is disposed of below; releasing both would free the handle twice.
    longs.uValue.fArray = v.uValue.fArray;
    EXPECT_FALSE(VEngine::GetBooleanArrayBit(longs, 1));
    v.uValue.fArray.fNbElements = 9;
    DisposeVariable(v);
}

// VValueToEngineScalar picks the kind from the value and not from the variable. It differs from
// VValueToEngineValue for the same values: a word becomes a long integer, a string is stored
// inside the variable instead of in a handle, and pictures and pointers are really written.
TEST_F(EngineValues, AScalarOfEachKindAsItsOwnEngineKind) {
    struct Row {
        const char* name;
        std::function<VValue*()> make;
        uint8_t kind;
        std::function<void(const PA_Variable&)> check;
    };
    const std::vector<Row> rows = {
        {"empty", [] { return new VEmpty; }, eVK_Undefined, [](const PA_Variable&) {}},
        {"word sign-extended", [] { return new VWord(-5); }, eVK_Longint,
         [](const PA_Variable& v) { EXPECT_EQ(Value(v.uValue.fLongint), -5); }},
        {"string", [] { return new VMacText(MacText("abc")); }, eVK_String,
         [](const PA_Variable& v) {
             // The size field gives the room, 255, not the length. The length is in the first byte
             // of the string itself, 3 for "abc", with the characters after it.
             EXPECT_EQ(Value(v.uValue.fString.fSize), 255);
             EXPECT_EQ(Value(v.uValue.fString.fString)[0], 3);
             EXPECT_EQ(std::memcmp(Value(v.uValue.fString.fString) + 1, "abc", 3), 0);
         }},
        {"picture", [] { return new VPictData(HandleOf("PICTDATA")); }, eVK_Picture,
         [](const PA_Variable& v) {
             // The engine's form of a picture carries a 6-byte trailer: 8 bytes of data and 6 more
             // make 14. The trailer is zero here, which the literal below spells out.
             EXPECT_EQ(Value(v.uValue.fPicture.fSize), 14);
             EXPECT_EQ(SizeOf(Value(v.uValue.fPicture.fHandle)), 14);
             EXPECT_EQ(std::memcmp(*Value(v.uValue.fPicture.fHandle), "PICTDATA\0\0\0\0\0\0", 14),
                       0);
         }},
        {"no picture", [] { return new VPictData; }, eVK_Picture,
         [](const PA_Variable& v) {
             EXPECT_EQ(Value(v.uValue.fPicture.fSize), 0);
             EXPECT_EQ(Value(v.uValue.fPicture.fHandle), nullptr);
         }},
        {"pointer",
         [] {
             PointerBlock block{};
             block.fClass = kPointerClassVariable;
             // The name is a length byte followed by its characters: length 1, then 'x'.
             block.uValue.fVariable.fName[0] = 1;
             block.uValue.fVariable.fName[1] = 'x';
             return new VPointer(block);
         },
         eVK_Pointer,
         [](const PA_Variable& v) {
             // The size is asserted before bytes 0 and 3 are read. The class is the first byte of
             // the block, and the name's length byte comes just before its 'x' at offset 3.
             ASSERT_EQ(SizeOf(Value(v.uValue.fPointer)), 42);
             EXPECT_EQ((*Value(v.uValue.fPointer))[0], kPointerClassVariable);
             EXPECT_EQ((*Value(v.uValue.fPointer))[3], 'x');
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<VValue> value(row.make());
        PA_Variable v = OfKind(eVK_Real); // nothing of the variable is read
        engine->VValueToEngineScalar(*value, v);
        EXPECT_EQ(v.fType, row.kind);
        row.check(v);
        DisposeVariable(v);
    }
    // The picture value keeps its own handle.
    VPictData picture(HandleOf("P"));
    PA_Variable v = Undefined();
    engine->VValueToEngineScalar(picture, v);
    EXPECT_NE(picture.GetHandle(), nullptr);
    // The variable has a handle of its own, so the picture's destructor and DisposeVariable each
    // free a different one.
    EXPECT_NE(reinterpret_cast<Handle>(Value(v.uValue.fPicture.fHandle)), picture.GetHandle());
    DisposeVariable(v);
}

// --- engine variable to framework value ---

TEST_F(EngineValues, ALongEngineTextBecomesAValueAndComesBackCut) {
    const std::string long40000(40000, 'k');
    PA_Variable v = OfKind(eVK_Text);
    v.uValue.fText.fHandle = reinterpret_cast<PA_Handle>(HandleOf(long40000));
    // 40000 does not fit a signed 16-bit field and is stored as -25536. Read back as unsigned it
    // is 40000 again, which the length check below confirms.
    v.uValue.fText.fSize = static_cast<int16_t>(40000); // the size counts to 65535
    std::unique_ptr<VValue> value(engine->EngineValueToVValue(v, false));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(dynamic_cast<VString*>(value.get())->GetLength(), 40000);
    PA_Variable back = OfKind(eVK_Text);
    ASSERT_EQ(engine->VValueToEngineValue(*value, back), 0);
    // On the way back the text is cut to 31999 characters, and the handle is sized to the cut
    // text, so field and handle agree.
    EXPECT_EQ(Value(back.uValue.fText.fSize), 31999);
    EXPECT_EQ(SizeOf(Value(back.uValue.fText.fHandle)), 31999);
    DisposeVariable(back);
    DisposeVariable(v);
}

TEST_F(EngineValues, TakingHandlesLeavesTheVariableWithoutThem) {
    // The text read must be the same in both modes; only what is left in the variable differs.
    for (bool take : {false, true}) {
        SCOPED_TRACE(take);
        PA_Variable v = OfKind(eVK_Text);
        Handle h = HandleOf("taken");
        v.uValue.fText.fHandle = reinterpret_cast<PA_Handle>(h);
        v.uValue.fText.fSize = 5;
        std::unique_ptr<VValue> value(engine->EngineValueToVValue(v, take));
        EXPECT_EQ(TextOf(value.get()), "taken");
        if (take) {
            EXPECT_EQ(Value(v.uValue.fText.fSize), 0);
            EXPECT_EQ(Value(v.uValue.fText.fHandle), nullptr);
        } else {
            EXPECT_EQ(Value(v.uValue.fText.fSize), 5);
            EXPECT_EQ(reinterpret_cast<Handle>(Value(v.uValue.fText.fHandle)), h);
        }
        // In the taking round the fields are already null and this releases nothing. In the other
        // round it frees h, which the variable still owns.
        DisposeVariable(v);
    }
}

TEST_F(EngineValues, APictureHandleLosesItsTrailerAndOneUnderSixBytesIsEmpty) {
    struct Row {
        int32_t handleSize;
        int32_t declared;
        // The handle's size less the 6-byte trailer: 10 gives 4, and 6 gives a handle of 0 bytes,
        // which is not the same as none. Below 6 there is no picture, nor with a declared size of
        // 0. A declared -4 still gives 4, because the length comes from the handle.
        int32_t pictureSize; // -1: no picture handle
    };
    for (const Row& row : {Row{0, 5, -1}, Row{3, 3, -1}, Row{5, 5, -1}, Row{6, 6, 0},
                           Row{10, 10, 4}, Row{10, 0, -1}, Row{10, -4, 4}}) {
        for (bool take : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << row.handleSize << " " << row.declared << " " << take);
            PA_Variable v = OfKind(eVK_Picture);
            Handle h = HandleOf(std::string(static_cast<size_t>(row.handleSize), 'p'));
            v.uValue.fPicture.fHandle = reinterpret_cast<PA_Handle>(h);
            v.uValue.fPicture.fSize = row.declared;
            std::unique_ptr<VValue> value(engine->EngineValueToVValue(v, take));
            auto* picture = dynamic_cast<VPictData*>(value.get());
            ASSERT_NE(picture, nullptr);
            if (row.pictureSize < 0) {
                EXPECT_EQ(picture->GetHandle(), nullptr);
            } else {
                ASSERT_NE(picture->GetHandle(), nullptr);
                EXPECT_EQ(GetHandleSize(picture->GetHandle()), row.pictureSize);
            }
            // Taking empties the variable even where the picture came out empty, so no handle
            // remains to dispose of in this branch.
            if (take) {
                EXPECT_EQ(Value(v.uValue.fPicture.fHandle), nullptr);
                EXPECT_EQ(Value(v.uValue.fPicture.fSize), 0);
            } else {
                // Without taking, the variable's handle keeps its full size: the trailer is
                // removed from the copy, not from the source.
                EXPECT_EQ(SizeOf(Value(v.uValue.fPicture.fHandle)), row.handleSize);
                DisposeVariable(v);
            }
        }
    }
}

TEST_F(EngineValues, ScalarsComeBackAsTheirValues) {
    struct Row {
        const char* name;
        std::function<void(PA_Variable&)> fill;
        VValueKind kind;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"string field",
         [](PA_Variable& v) {
             v.fType = eVK_StringField;
             // Three bytes are a length byte of 2 and the characters "hi". The array is otherwise
             // zero, so nothing after them counts.
             std::memcpy(v.uValue.fString.fString, "\x02hi", 3);
         },
         VValueKind::String, "hi"},
        {"string",
         [](PA_Variable& v) {
             v.fType = eVK_String;
             std::memcpy(v.uValue.fString.fString, "\x03yes", 4);
         },
         VValueKind::String, "yes"},
        {"undefined", [](PA_Variable& v) { v.fType = eVK_Undefined; }, VValueKind::Empty, ""},
        {"integer from the low bits",
         [](PA_Variable& v) {
             v.fType = eVK_Integer;
             // Only the low 16 bits make the integer: 0x12340005 reads as 5, and the upper half is
             // dropped.
             v.uValue.fLongint = 0x12340005;
         },
         VValueKind::Word, "5"},
        {"long",
         [](PA_Variable& v) {
             v.fType = eVK_Longint;
             v.uValue.fLongint = -42;
         },
         VValueKind::Long, "-42"},
        {"boolean",
         [](PA_Variable& v) {
             v.fType = eVK_Boolean;
             v.uValue.fBoolean = 7;
         },
         VValueKind::Boolean, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PA_Variable v = Undefined();
        row.fill(v);
        std::unique_ptr<VValue> value(engine->EngineValueToVValue(v, false));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetValueKind(), row.kind);
        // An empty expected text means that the text is not compared; for those rows the kind is
        // the whole check.
        if (!row.text.empty()) {
            EXPECT_EQ(TextOf(value.get()), row.text);
        }
    }
    PA_Variable blob = OfKind(eVK_Blob);
    EXPECT_EQ(engine->EngineValueToVValue(blob, false), nullptr); // an empty BLOB
    blob.uValue.fBlob.fHandle = reinterpret_cast<PA_Handle>(HandleOf("bytes"));
    blob.uValue.fBlob.fSize = 5;
    // Taking leaves the BLOB variable without a handle, which is why it is not disposed of
    // afterwards.
    std::unique_ptr<VValue> value(engine->EngineValueToVValue(blob, true));
    auto* b = dynamic_cast<VBlob*>(value.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetDataSize(), 5);
    EXPECT_EQ(Value(blob.uValue.fBlob.fHandle), nullptr);
    PA_Variable pointer = OfKind(eVK_Pointer);
    // A pointer variable with a null handle gives no value at all, as the empty BLOB does above.
    EXPECT_EQ(engine->EngineValueToVValue(pointer, false), nullptr);
}

TEST_F(EngineValues, DateAndPictureArraysComeBackElementByElement) {
    PA_Variable dates = OfKind(eVK_ArrayDate);
    // Three slots for two elements, as element 0 has its place in the data. Only element 2 is
    // filled, so finding the date there shows that slot 0 was not mistaken for the first element.
    Handle data = NewHandleClear(3 * sizeof(PA_Date));
    PA_Date d{7, 4, 2004};
    std::memcpy(*data + 2 * sizeof d, &d, sizeof d);
    dates.uValue.fArray.fData = reinterpret_cast<PA_Handle>(data);
    dates.uValue.fArray.fNbElements = 2;
    dates.uValue.fArray.fCurrent = 9; // clamped to the count
    std::unique_ptr<VValue> value(engine->EngineValueToVValue(dates, false));
    auto* array = dynamic_cast<VArrayDate*>(value.get());
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetCount(), 2);
    EXPECT_EQ(array->GetCurrentElement(), 2);
    DateRecord out{};
    array->GetDate(out, 2);
    EXPECT_EQ(out.day, 7);
    EXPECT_EQ(out.year, 2004);
    DisposeVariable(dates);

    PA_Variable pictures = OfKind(eVK_ArrayPicture);
    Handle slots = NewHandleClear(3 * sizeof(PA_Handle));
    // Five bytes are too few for the trailer, so element 1 becomes a picture without a handle. The
    // ten bytes of element 2 lose six and leave four.
    PA_Handle short5 = reinterpret_cast<PA_Handle>(HandleOf("12345"));
    PA_Handle full = reinterpret_cast<PA_Handle>(HandleOf("PICT123456"));
    std::memcpy(*slots + sizeof(PA_Handle), &short5, sizeof short5);
    std::memcpy(*slots + 2 * sizeof(PA_Handle), &full, sizeof full);
    pictures.uValue.fArray.fData = reinterpret_cast<PA_Handle>(slots);
    pictures.uValue.fArray.fNbElements = 2;
    // Taking covers the slot handles as well as the data, so nothing of this variable is left for
    // the test to free.
    value.reset(engine->EngineValueToVValue(pictures, true));
    auto* images = dynamic_cast<VArrayImage*>(value.get());
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->GetCount(), 2);
    EXPECT_EQ(images->GetPictPtr(1)->GetHandle(), nullptr);
    ASSERT_NE(images->GetPictPtr(2)->GetHandle(), nullptr);
    EXPECT_EQ(GetHandleSize(images->GetPictPtr(2)->GetHandle()), 4);
    // The variable gave up its handles, the elements' with them.
    EXPECT_EQ(Value(pictures.uValue.fArray.fData), nullptr);
    EXPECT_EQ(Value(pictures.uValue.fArray.fNbElements), 0);
}

// Variables a crafted block may hold: forged and stale handles, sizes and counts beyond their
// handles, negative ones, element sizes below 2. Nothing is read or written past a handle (the
// sanitizer tree runs these too) and each answer is held to what the handles hold.
TEST_F(EngineValues, CraftedVariablesAreHeldToTheirHandles) {
    // A zeroed block whose address passes for a handle but was not made by NewHandle. The loop at
    // the end of the test checks that it is still all zero, which would reveal a write through the
    // forged handle.
    char stack[64] = {};
    const auto forged = reinterpret_cast<PA_Handle>(stack);
    Handle stale = NewHandle(16);
    // The address is kept before the handle is disposed of, so it names something that was a
    // handle once and is no longer.
    const auto staleHandle = reinterpret_cast<PA_Handle>(stale);
    DisposeHandle(stale);

    struct Row {
        const char* name;
        uint8_t kind;
        int32_t dataSize; // -1: the handle named by forgedData
        PA_Handle forgedData;
        int32_t count;
        // What the data can hold, less element 0. Twelve bytes are three longs, so 2 elements; 4
        // bytes cannot hold even one real, so 0; one byte is eight bits, so 7 booleans. A negative
        // count and a forged, stale or null handle give 0.
        int32_t expectedCount; // -1: no value
    };
    const std::vector<Row> rows = {
        {"long array beyond its handle", eVK_ArrayLongint, 12, nullptr, 1000000, 2},
        {"long array negative count", eVK_ArrayLongint, 12, nullptr, -5, 0},
        {"real array too small for element 0", eVK_ArrayReal, 4, nullptr, 3, 0},
        {"integer array forged", eVK_ArrayInteger, -1, forged, 10, 0},
        {"integer array stale", eVK_ArrayInteger, -1, staleHandle, 10, 0},
        {"date array beyond", eVK_ArrayDate, 13, nullptr, 50, 1},
        {"text array beyond", eVK_ArrayText, 2 * int32_t{sizeof(PA_Text)}, nullptr, 99, 1},
        {"text array forged", eVK_ArrayText, -1, forged, 3, 0},
        {"picture array beyond", eVK_ArrayPicture, 2 * int32_t{sizeof(PA_Handle)}, nullptr, 7, 1},
        {"string array width 0", eVK_ArrayString, 10, nullptr, 4, 0},
        {"string array forged", eVK_ArrayString, -1, forged, 4, 0},
        {"boolean array beyond", eVK_ArrayBoolean, 1, nullptr, 100, 7},
        {"boolean array none", eVK_ArrayBoolean, -1, nullptr, 100, 0},
        {"real array kind 29 without data", 29, -1, nullptr, 2000000000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PA_Variable v = OfKind(row.kind);
        Handle data = nullptr;
        if (row.dataSize >= 0) {
            data = NewHandleClear(row.dataSize);
            // Elements that name handles name forged ones.
            if (row.kind == eVK_ArrayText) {
                PA_Text t{30000, forged};
                // Only whole slots are written, so the set-up itself stays inside the handle. Each
                // slot names the forged block, and the array has to come back without it being
                // followed.
                for (int32_t off = 0; off + int32_t{sizeof t} <= row.dataSize; off += sizeof t)
                    std::memcpy(*data + off, &t, sizeof t);
            } else if (row.kind == eVK_ArrayPicture) {
                for (int32_t off = 0; off + int32_t{sizeof forged} <= row.dataSize;
                     off += sizeof forged)
                    std::memcpy(*data + off, &forged, sizeof forged);
            }
        }
        v.uValue.fArray.fData = data ? reinterpret_cast<PA_Handle>(data) : row.forgedData;
        v.uValue.fArray.fNbElements = row.count;
        // Negative, to show that the current element is held to 0 as well as being limited by the
        // count.
        v.uValue.fArray.fCurrent = -3;
        std::unique_ptr<VValue> value(engine->EngineValueToVValue(v, false));
        auto* array = dynamic_cast<VArrayValue*>(value.get());
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetCount(), row.expectedCount);
        EXPECT_EQ(array->GetCurrentElement(), 0);
        // The data is freed directly, not with DisposeVariable, which would go by the false count
        // and try to dispose of the forged handles in a text array's slots.
        if (data) DisposeHandle(data);
    }

    // Texts, pictures and BLOBs whose sizes pass their handles, or whose handles are forged.
    PA_Variable text = OfKind(eVK_Text);
    text.uValue.fText.fHandle = reinterpret_cast<PA_Handle>(HandleOf("four"));
    // The claimed size is far beyond the four bytes, and the handle's own size decides what is
    // read.
    text.uValue.fText.fSize = 30000;
    std::unique_ptr<VValue> value(engine->EngineValueToVValue(text, false));
    EXPECT_EQ(TextOf(value.get()), "four");
    DisposeVariable(text);
    text = OfKind(eVK_Text);
    text.uValue.fText.fHandle = forged;
    text.uValue.fText.fSize = 10;
    value.reset(engine->EngineValueToVValue(text, true));
    EXPECT_EQ(TextOf(value.get()), "");
    // The forged handle is dropped from the variable even though no text could be read from it.
    EXPECT_EQ(Value(text.uValue.fText.fHandle), nullptr);

    PA_Variable blob = OfKind(eVK_Blob);
    blob.uValue.fBlob.fHandle = reinterpret_cast<PA_Handle>(HandleOf("abc"));
    blob.uValue.fBlob.fSize = 1 << 30;
    value.reset(engine->EngineValueToVValue(blob, false));
    ASSERT_NE(dynamic_cast<VBlob*>(value.get()), nullptr);
    EXPECT_EQ(dynamic_cast<VBlob*>(value.get())->GetDataSize(), 3);
    DisposeVariable(blob);
    blob = OfKind(eVK_Blob);
    blob.uValue.fBlob.fHandle = forged;
    blob.uValue.fBlob.fSize = 8;
    // A BLOB without usable bytes gives null, whereas the picture below still gives a value, one
    // that has no handle. Callers have to expect both.
    EXPECT_EQ(engine->EngineValueToVValue(blob, true), nullptr);

    PA_Variable picture = OfKind(eVK_Picture);
    picture.uValue.fPicture.fHandle = forged;
    picture.uValue.fPicture.fSize = 100;
    value.reset(engine->EngineValueToVValue(picture, true));
    ASSERT_NE(dynamic_cast<VPictData*>(value.get()), nullptr);
    EXPECT_EQ(dynamic_cast<VPictData*>(value.get())->GetHandle(), nullptr);

    // Writing into variables with forged handles makes new ones and never follows the forged.
    VArrayLong longs;
    longs.AppendLong(5, false);
    PA_Variable target = OfKind(eVK_ArrayLongint);
    target.uValue.fArray.fData = forged;
    ASSERT_EQ(engine->VValueToEngineValue(longs, target), 0);
    EXPECT_NE(Value(target.uValue.fArray.fData), forged);
    // Element 0 and the one appended long, 4 bytes each.
    EXPECT_EQ(SizeOf(Value(target.uValue.fArray.fData)), 8);
    DisposeVariable(target);
    VArrayString strings;
    VMacText t = MacText("s");
    strings.AppendString(&t, false);
    target = OfKind(eVK_ArrayText);
    // The old data is a real handle of three slots, but slot 1 names the forged block and the
    // count claims 1000. Replacing the array must neither walk past the third slot nor dispose of
    // the forged handle.
    Handle oldTexts = NewHandleClear(3 * sizeof(PA_Text));
    PA_Text forgedText{5, forged};
    std::memcpy(*oldTexts + sizeof(PA_Text), &forgedText, sizeof forgedText);
    target.uValue.fArray.fData = reinterpret_cast<PA_Handle>(oldTexts);
    target.uValue.fArray.fNbElements = 1000; // beyond the handle
    ASSERT_EQ(engine->VValueToEngineValue(strings, target), 0);
    EXPECT_EQ(Value(target.uValue.fArray.fNbElements), 1);
    // The count and the elements were rewritten by the conversion, so the text array can now be
    // walked and released in the usual way.
    DisposeVariable(target);
    PA_Variable textTarget = OfKind(eVK_Text);
    textTarget.uValue.fText.fHandle = forged;
    engine->VValueToEngineValue(t, textTarget);
    EXPECT_NE(Value(textTarget.uValue.fText.fHandle), forged);
    EXPECT_EQ(Value(textTarget.uValue.fText.fSize), 1);
    DisposeVariable(textTarget);
    for (char c : stack)
        EXPECT_EQ(c, 0);
}

// --- support operations ---

TEST_F(EngineValues, PictureHandlesAreTakenOrCopied) {
    VPictData picture(HandleOf("abcd"));
    // True asks for a copy, so the picture still has its handle and the next call can take it.
    Handle copy = VEngine::GetPictureHandle(picture, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, picture.GetHandle());
    EXPECT_EQ(GetHandleSize(copy), 4);
    DisposeHandle(copy);
    Handle engineForm = VEngine::PictureToEngineHandle(picture, false);
    ASSERT_NE(engineForm, nullptr);
    // Four bytes of picture and the 6-byte trailer.
    EXPECT_EQ(GetHandleSize(engineForm), 10);
    EXPECT_EQ(picture.GetHandle(), nullptr); // the value gave it up
    DisposeHandle(engineForm);
    VLong notAPicture(1);
    EXPECT_EQ(VEngine::GetPictureHandle(notAPicture, true), nullptr);
    // The picture gave up its handle above, so there is nothing to copy. This check depends on
    // that earlier call.
    EXPECT_EQ(VEngine::PictureToEngineHandle(picture, true), nullptr);
}

TEST_F(EngineValues, TextsGoToEngineHandlesWithoutTerminator) {
    // It starts with a null handle, so the first call has to make one. The second call finds that
    // handle in target, and one DisposeHandle is enough for both.
    PA_Text target{};
    VMacText text = MacText("engine");
    Handle h = VEngine::TextToEngineText(text, target);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(target.fSize, 6);
    EXPECT_EQ(GetHandleSize(h), 6);
    // The same handle is reused.
    VMacText shorter = MacText("en");
    EXPECT_EQ(VEngine::TextToEngineText(shorter, target), h);
    EXPECT_EQ(target.fSize, 2);
    DisposeHandle(h);
    Handle mac = VEngine::TextToMacHandle(text, 0);
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(GetHandleSize(mac), 6);
    EXPECT_EQ(std::memcmp(*mac, "engine", 6), 0);
    DisposeHandle(mac);
}

// The name is a length byte and characters, and is shortened in place. Of the kinds tried here,
// only 10 has its prefix removed: \xD7 or <> answers 2, $ answers 0, no prefix answers 1, and a
// lone < is not a prefix. For kinds 3 and 0 the name is left as it is and the answer is the kind
// itself.
TEST(SplitVariableScope, NamesLoseTheirScopePrefix) {
    struct Row {
        std::string name;
        int32_t kind;
        std::string rest;
        int32_t answer;
    };
    const std::vector<Row> rows = {
        {"\xD7shared", 10, "shared", 2},
        {"<>shared", 10, "shared", 2},
        {"$local", 10, "local", 0},
        {"process", 10, "process", 1},
        {"", 10, "", 1},
        {"<", 10, "<", 1},
        {"$local", 3, "$local", 3},
        {"<>x", 0, "<>x", 0},
    };
    for (const Row& row : rows) {
        // One length byte and room for 255 characters, the most that byte can count.
        uint8_t name[256] = {};
        name[0] = static_cast<uint8_t>(row.name.size());
        std::memcpy(name + 1, row.name.data(), row.name.size());
        EXPECT_EQ(SplitVariableScope(name, row.kind), row.answer) << row.name;
        // The length byte is read again after the call, because removing a prefix changes it:
        // "<>shared" goes in with 8 and comes out with 6.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), row.rest) << row.name;
    }
}

} // namespace
