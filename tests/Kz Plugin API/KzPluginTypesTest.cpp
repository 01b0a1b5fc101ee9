/*
 * Checks that the records exchanged with the host keep their exact binary layout, and that the
 * helpers and constants around them keep their results. Two tables pair the offsets and sizes the
 * compiler produces with literal numbers, and a test walks through each table. Those numbers
 * assume 8-byte addresses, so the tests that use them are skipped on other builds. The remaining
 * tests cover flag masks, array and string slot sizes, picture trailers, pointer block sizes and
 * wide parameters by worked values.
 */
#include <KzPluginAPI.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the offset table: the measured offset beside the expected one, with the field's name
// kept as text so that a failure can say which field moved.
struct FieldOffset {
    const char* field;
    size_t offset;
    size_t expected;
};

// The field argument may be a path such as fDate.fDay or uValue.fText.fHandle. It is used twice,
// once turned into text for the message and once inside offsetof.
#define KZ_AT(record, field, expected)                                                             \
    { #record "." #field, offsetof(record, field), expected }

// Every offset and size of the exchanged records on a 64-bit build, written from the layouts
// with each address or handle widened to 8 bytes.
const std::vector<FieldOffset>& OffsetTable() {
    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid. Its numbers show that the records are packed: in EngineBlock the 256
    // bytes of fName end at 10 + 256 = 266, and the 8-byte fHandle starts right there, although
    // 266 is not a multiple of 8. The next field, fError, follows at 274.
    static const std::vector<FieldOffset> table = {
        KZ_AT(PluginBlock, fParameters, 0),
        KZ_AT(PluginBlock, fResult, 8),
        KZ_AT(PluginBlock, fData, 16),
        KZ_AT(EngineBlock, fTable, 0),
        KZ_AT(EngineBlock, fField, 2),
        KZ_AT(EngineBlock, fRecord, 4),
        KZ_AT(EngineBlock, fManyToOne, 8),
        KZ_AT(EngineBlock, fOneToMany, 9),
        KZ_AT(EngineBlock, fName, 10),
        KZ_AT(EngineBlock, fHandle, 266),
        KZ_AT(EngineBlock, fError, 274),
        KZ_AT(EngineBlock, fParam1, 276),
        KZ_AT(EngineBlock, fParam2, 284),
        KZ_AT(EngineBlock, fParam3, 292),
        KZ_AT(EngineBlock, fParam4, 300),
        KZ_AT(EngineBlock, fReal, 308),
        KZ_AT(EngineBlock, fFiller, 316),
        KZ_AT(EngineBlock, fDate, 318),
        KZ_AT(EngineBlock, fDate.fDay, 318),
        KZ_AT(EngineBlock, fDate.fMonth, 320),
        KZ_AT(EngineBlock, fDate.fYear, 322),
        KZ_AT(EngineBlock, fLongint, 324),
        KZ_AT(EngineBlock, fShort, 328),
        KZ_AT(EngineBlock, fString, 330),
        KZ_AT(EngineBlock, fText, 412),
        KZ_AT(EngineBlock, fText.fSize, 412),
        KZ_AT(EngineBlock, fText.fHandle, 414),
        KZ_AT(EngineBlock, fClearOldVariable, 422),
        KZ_AT(EngineBlock, fNativeReal, 423),
        KZ_AT(EngineBlock, fNbSearchLines, 424),
        KZ_AT(ParameterBlock, fFileNumber, 0),
        KZ_AT(ParameterBlock, fFieldNumber, 2),
        KZ_AT(ParameterBlock, fRecordNumber, 4),
        KZ_AT(ParameterBlock, fName, 10),
        KZ_AT(ParameterBlock, fH, 266),
        KZ_AT(ParameterBlock, fError, 274),
        KZ_AT(ParameterBlock, fParam4, 300),
        KZ_AT(ParameterBlock, fR, 308),
        KZ_AT(ParameterBlock, fD, 318),
        KZ_AT(ParameterBlock, fL, 324),
        KZ_AT(ParameterBlock, fI, 328),
        KZ_AT(ParameterBlock, fS, 330),
        KZ_AT(ParameterBlock, fT, 412),
        KZ_AT(ParameterBlock, fClearOld, 422),
        KZ_AT(ParameterBlock, fFiller2, 423),
        KZ_AT(ParameterBlock, fLineCount, 424),
        KZ_AT(ParameterBlock, fLines, 426),
        KZ_AT(PA_Date, fDay, 0),
        KZ_AT(PA_Date, fMonth, 2),
        KZ_AT(PA_Date, fYear, 4),
        KZ_AT(PA_Text, fSize, 0),
        KZ_AT(PA_Text, fHandle, 2),
        KZ_AT(PA_Picture, fSize, 0),
        KZ_AT(PA_Picture, fHandle, 4),
        KZ_AT(PA_Blob, fSize, 0),
        KZ_AT(PA_Blob, fHandle, 4),
        KZ_AT(PA_String, fSize, 0),
        KZ_AT(PA_String, fString, 2),
        KZ_AT(PA_StringField, fString, 0),
        KZ_AT(PA_Array, fNbElements, 0),
        KZ_AT(PA_Array, fData, 4),
        KZ_AT(PA_Array, fCurrent, 12),
        KZ_AT(PA_ArrayVariable, fType, 0),
        KZ_AT(PA_ArrayVariable, fFiller, 1),
        KZ_AT(PA_ArrayVariable, fArray, 2),
        KZ_AT(PA_Rect, fTop, 0),
        KZ_AT(PA_Rect, fLeft, 2),
        KZ_AT(PA_Rect, fBottom, 4),
        KZ_AT(PA_Rect, fRight, 6),
        KZ_AT(PA_PictureInfo, fVOffset, 0),
        KZ_AT(PA_PictureInfo, fHOffset, 2),
        KZ_AT(PA_PictureInfo, fMode, 4),
        KZ_AT(PA_Variable, fType, 0),
        KZ_AT(PA_Variable, fFiller, 1),
        KZ_AT(PA_Variable, uValue, 2),
        KZ_AT(PA_Variable, uValue.fStringField, 2),
        KZ_AT(PA_Variable, uValue.fReal, 2),
        KZ_AT(PA_Variable, uValue.fText.fSize, 2),
        KZ_AT(PA_Variable, uValue.fText.fHandle, 4),
        KZ_AT(PA_Variable, uValue.fDate.fDay, 2),
        KZ_AT(PA_Variable, uValue.fDate.fMonth, 4),
        KZ_AT(PA_Variable, uValue.fDate.fYear, 6),
        KZ_AT(PA_Variable, uValue.fBoolean, 2),
        KZ_AT(PA_Variable, uValue.fLongint, 2),
        KZ_AT(PA_Variable, uValue.fPicture.fSize, 2),
        KZ_AT(PA_Variable, uValue.fPicture.fHandle, 6),
        KZ_AT(PA_Variable, uValue.fTime, 2),
        KZ_AT(PA_Variable, uValue.fArray.fNbElements, 2),
        KZ_AT(PA_Variable, uValue.fArray.fData, 6),
        KZ_AT(PA_Variable, uValue.fArray.fCurrent, 14),
        KZ_AT(PA_Variable, uValue.fPointer, 2),
        KZ_AT(PA_Variable, uValue.fString.fSize, 2),
        KZ_AT(PA_Variable, uValue.fString.fString, 4),
        KZ_AT(PA_Variable, uValue.fBlob.fSize, 2),
        KZ_AT(PA_Variable, uValue.fBlob.fHandle, 6),
        KZ_AT(PointerBlock, fClass, 0),
        KZ_AT(PointerBlock, fScope, 1),
        KZ_AT(PointerBlock, uValue, 2),
        KZ_AT(PointerBlock, uValue.fVariable.fName, 2),
        KZ_AT(PointerBlock, uValue.fVariable.fIndice, 34),
        KZ_AT(PointerBlock, uValue.fVariable.fTag, 38),
        KZ_AT(PointerBlock, uValue.fTableField.fField, 2),
        KZ_AT(PointerBlock, uValue.fTableField.fTable, 4),
        KZ_AT(PointerBlock, uValue.fTableField.fNbSubTables, 6),
        KZ_AT(PointerBlock, uValue.fTableField.fSubTables, 8),
        KZ_AT(PA_Event, fWhat, 0),
        KZ_AT(PA_Event, fMessage, 2),
        KZ_AT(PA_Event, fWhen, 10),
        KZ_AT(PA_Event, fWhereV, 18),
        KZ_AT(PA_Event, fWhereH, 20),
        KZ_AT(PA_Event, fModifiers, 22),
        KZ_AT(PA_PluginProperties, fVersion, 0),
        KZ_AT(PA_PluginProperties, fFontID, 2),
        KZ_AT(PA_PluginProperties, fJustification, 4),
        KZ_AT(PA_PluginProperties, fFontSize, 6),
        KZ_AT(PA_PluginProperties, fFontFace, 7),
        KZ_AT(PA_PluginProperties, fForeColor, 8),
        KZ_AT(PA_PluginProperties, fBackColor, 12),
        KZ_AT(PA_PluginProperties, fAdvancedProperties, 16),
        KZ_AT(PA_PluginProperties, fAdvancedPropertiesSize, 24),
        KZ_AT(PA_PluginProperties, fPageMode, 28),
        KZ_AT(PA_PluginProperties, fPrintingMode, 29),
        KZ_AT(PA_PluginProperties, fPage, 30),
        KZ_AT(PA_PluginProperties, fTable, 32),
        KZ_AT(PA_PluginProperties, fUnused, 34),
        KZ_AT(PA_PluginProperties, fDraggable, 38),
        KZ_AT(PA_PluginProperties, fDroppable, 39),
        KZ_AT(PA_PluginProperties, fLook, 40),
        KZ_AT(PA_PluginProperties, fMacWindow, 42),
        KZ_AT(PA_PluginProperties, fMacPort, 50),
        KZ_AT(PA_PluginProperties, fWinHWND, 58),
        KZ_AT(PA_PluginProperties, fWinHDC, 66),
        KZ_AT(PA_PluginProperties, fInterProcessVariable, 74),
        KZ_AT(PA_DragAndDropInfo, fReserved1, 0),
        KZ_AT(PA_DragAndDropInfo, fToArrayIndice, 10),
        KZ_AT(PA_DragAndDropInfo, fReserved2, 14),
        KZ_AT(PA_DragAndDropInfo, fFromArrayIndice, 22),
        KZ_AT(PA_DragAndDropInfo, fFromProcess, 26),
        KZ_AT(PA_DragAndDropInfo, fFromWhereV, 28),
        KZ_AT(PA_DragAndDropInfo, fFromWhereH, 30),
        KZ_AT(PA_DragAndDropInfo, fToWhereV, 32),
        KZ_AT(PA_DragAndDropInfo, fToWhereH, 34),
        KZ_AT(PA_DragAndDropInfo, fReserved3, 36),
        KZ_AT(PA_DragAndDropInfo, fVariableName, 40),
        KZ_AT(PA_DragAndDropInfo, fInterProcess, 72),
        KZ_AT(PA_DragAndDropInfo, fField, 74),
        KZ_AT(PA_DragAndDropInfo, fTable, 76),
        KZ_AT(PA_FieldBlock, fName, 0),
        KZ_AT(PA_FieldBlock, fKind, 32),
        KZ_AT(PA_FieldBlock, fAlphaLength, 34),
        KZ_AT(PA_FieldBlock, fNum, 36),
        KZ_AT(PA_FieldBlock, fFieldCol, 38),
        KZ_AT(PA_FieldBlock, fRelatedTable, 40),
        KZ_AT(PA_FieldBlock, fRelatedField, 42),
        KZ_AT(PA_FieldBlock, fIndexReference, 44),
        KZ_AT(PA_FieldBlock, fChoiceListReference, 46),
        KZ_AT(PA_FieldBlock, fAttributes, 48),
        KZ_AT(PA_FieldBlock, fNumberOfSubfields, 50),
        KZ_AT(PA_FieldBlock, fFiller1, 52),
        KZ_AT(PA_FieldBlock, fAttributes2, 60),
        KZ_AT(PA_FieldBlock, fWildCharChoiceField, 62),
        KZ_AT(PA_FieldBlock, fFiller2, 64),
        KZ_AT(LineBlock, fOperator, 0),
        KZ_AT(LineBlock, fField, 2),
        KZ_AT(LineBlock, fTable, 4),
        KZ_AT(LineBlock, fComparison, 6),
        KZ_AT(LineBlock, uValue, 8),
        KZ_AT(LineBlock, uValue.fString, 8),
        KZ_AT(LineBlock, uValue.fReal, 8),
        KZ_AT(LineBlock, uValue.fDate, 8),
        KZ_AT(LineBlock, uValue.fLongint, 8),
        KZ_AT(LineBlock, uValue.fInteger, 8),
        KZ_AT(LineBlock, uValue.fBoolean, 8),
        KZ_AT(PA_LogHeader, fNbOperations, 0),
        KZ_AT(PA_LogHeader, fLastFlush, 4),
        KZ_AT(PA_LogHeader, fLastAction, 8),
        KZ_AT(PA_LogHeader, fFirstAction, 16),
        KZ_AT(PA_LogHeader, fLogNumber, 24),
        KZ_AT(PA_LogHeader, fFiller, 28),
        KZ_AT(PA_LogHeader, fLastPos, 32),
        KZ_AT(PA_LogTag, fTag, 0),
        KZ_AT(PA_LogTag, fWhen, 4),
        KZ_AT(PA_LogTag, fAction, 8),
        KZ_AT(PA_LogTag, fFiller, 9),
        KZ_AT(PA_LogTag, fProcess, 10),
        KZ_AT(PA_LogTag, fUser, 12),
        KZ_AT(PA_LogTag, fRecord, 14),
        KZ_AT(PA_LogTag, fTable, 18),
        KZ_AT(PA_LogTag, fSize, 20),
    };
    return table;
}

#undef KZ_AT

// Sizes are checked apart from offsets because padding behind the last field would move no offset,
// yet it would shift the elements of an array of such records.
struct RecordSize {
    const char* record;
    size_t size;
    size_t expected;
};

// Only whole records are named here, including those that have no row of their own in the offset
// table, such as the flag words of 2 bytes.
#define KZ_SIZE(record, expected)                                                                  \
    { #record, sizeof(record), expected }

const std::vector<RecordSize>& SizeTable() {
    // Several sizes follow from each other. PA_Variable is 2 bytes of type and filler plus its
    // largest value, the 258-byte PA_String, which makes 260. ParameterBlock ends with a LineBlock
    // of 50 bytes at offset 426, which makes 476, and 426 is also the full size of EngineBlock.
    static const std::vector<RecordSize> table = {
        KZ_SIZE(PluginBlock, 24),
        KZ_SIZE(EngineBlock, 426),
        KZ_SIZE(ParameterBlock, 476),
        KZ_SIZE(PA_Date, 6),
        KZ_SIZE(PA_Text, 10),
        KZ_SIZE(PA_Picture, 12),
        KZ_SIZE(PA_Blob, 12),
        KZ_SIZE(PA_String, 258),
        KZ_SIZE(PA_StringField, 82),
        KZ_SIZE(PA_Array, 14),
        KZ_SIZE(PA_ArrayVariable, 16),
        KZ_SIZE(PA_Rect, 8),
        KZ_SIZE(PA_PictureInfo, 6),
        KZ_SIZE(PA_Variable, 260),
        KZ_SIZE(PointerBlock, 42),
        KZ_SIZE(PointerToVariable, 40),
        KZ_SIZE(PointerToTableField, 16),
        KZ_SIZE(PA_Event, 24),
        KZ_SIZE(PA_PluginProperties, 76),
        KZ_SIZE(PA_DragAndDropInfo, 78),
        KZ_SIZE(PA_FieldBlock, 66),
        KZ_SIZE(PA_FieldAttributes, 2),
        KZ_SIZE(PA_FieldAttributes2, 2),
        KZ_SIZE(PA_MethodFlags, 2),
        KZ_SIZE(LineBlock, 50),
        KZ_SIZE(PA_LogHeader, 36),
        KZ_SIZE(PA_LogTag, 24),
    };
    return table;
}

#undef KZ_SIZE

TEST(PluginTypesLayout, EveryFieldSitsAtItsOffset) {
    // With 4-byte addresses the fields behind a handle move forward, so the comparison would fail
    // for no good reason; the test is reported as skipped instead.
    if (sizeof(void*) != 8) GTEST_SKIP() << "the table is the 64-bit build's";
    // EXPECT_EQ lets the loop go on after a mismatch. One wrong field width therefore shows up as
    // a run of failures, and the first name in a record points to the place where the shift
    // begins.
    for (const FieldOffset& row : OffsetTable())
        EXPECT_EQ(row.offset, row.expected) << row.field;
}

TEST(PluginTypesLayout, EveryRecordHasItsSize) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "the table is the 64-bit build's";
    // A size that fails while the offsets of the same record pass points to its end: a last field
    // of another width, or padding behind it.
    for (const RecordSize& row : SizeTable())
        EXPECT_EQ(row.size, row.expected) << row.record;
}

// Reads the first two bytes as one number in the machine's own byte order. The copy avoids reading
// a bit-field record through a pointer of another type; the record must have at least 2 bytes.
uint16_t Word(const void* p) {
    uint16_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Clears the record, lets the callback set a single flag and returns the whole word, so the result
// shows that flag's bit and would also show any other bit the assignment touched.
uint16_t OneFlag(void (*set)(PA_FieldAttributes&)) {
    PA_FieldAttributes a;
    // Clearing comes first because a local record starts with indeterminate bits, which would
    // otherwise appear in the word.
    std::memset(&a, 0, sizeof a);
    set(a);
    return Word(&a);
}

TEST(PluginTypesLayout, FieldAttributesPutTheStoredFirstByteHigh) {
    struct Row {
        const char* flag;
        // A plain function pointer is enough here, since the lambdas capture nothing and convert
        // to it.
        void (*set)(PA_FieldAttributes&);
        uint16_t mask;
    };
// A bit-field has neither an address nor a pointer to member, so the rows cannot store the flag
// itself. The macro wraps an assignment to it in a lambda and keeps its name for the message.
#define KZ_FLAG(name, mask)                                                                        \
    Row {                                                                                          \
#name, [](PA_FieldAttributes & a) { a.name = 1; }, mask                                    \
    }
    const Row rows[] = {
        KZ_FLAG(fIndexed, eFA_Indexed),
        KZ_FLAG(fUnique, eFA_Unique),
        KZ_FLAG(fMandatory, eFA_Mandatory),
        KZ_FLAG(fChoiceList, eFA_ChoiceList),
        KZ_FLAG(fCanModify, eFA_CanModify),
        KZ_FLAG(fEnterable, eFA_Enterable),
        KZ_FLAG(fNeedToReindex, eFA_NeedToReindex),
        KZ_FLAG(fInvisible, eFA_Invisible),
        KZ_FLAG(fNeedToDelete, eFA_NeedToDelete),
        KZ_FLAG(fAutoRelateOne, eFA_AutoRelateOne),
        KZ_FLAG(fAutoOneToMany, eFA_AutoOneToMany),
        KZ_FLAG(fRelateToMany, eFA_RelateToMany),
        KZ_FLAG(fIndexingInProgress, eFA_IndexingInProgress),
        KZ_FLAG(fLeaveRelatedManyIntact, eFA_LeaveRelatedManyIntact),
        KZ_FLAG(fCannotDeleteIfRelatedMany, eFA_CannotDeleteIfRelatedMany),
        KZ_FLAG(fAutoAssignRelatedValueInSubform, eFA_AutoAssignRelatedValueInSubform),
    };
#undef KZ_FLAG
    // This ties each bit-field to its mask constant, so code that tests the mask and code that
    // reads the field agree on the same bit.
    for (const Row& row : rows)
        EXPECT_EQ(OneFlag(row.set), row.mask) << row.flag;
    // The stored entry's first byte: bit 7 indexed, bit 1 need-to-reindex, bit 0 invisible.
    EXPECT_EQ(eFA_Indexed, 0x80 << 8);
    // 0x02 << 8 is 0x0200. The masks are compared with literal values as well, because the loop
    // above would still pass if field and mask had moved together.
    EXPECT_EQ(eFA_NeedToReindex, 0x02 << 8);
    EXPECT_EQ(eFA_Invisible, 0x01 << 8);

    PA_FieldAttributes2 b;
    std::memset(&b, 0, sizeof b);
    // The other two flag records are sampled with one flag each: this one must be bit 1 of the
    // word, and fWsdl below must be bit 3, which gives 0x0008.
    b.fPromptIfRelatedOneDoesNotExist = 1;
    EXPECT_EQ(Word(&b), 0x0002);
    PA_MethodFlags m;
    std::memset(&m, 0, sizeof m);
    m.fWsdl = 1;
    EXPECT_EQ(Word(&m), 0x0008);
}

TEST(PluginTypesArrays, AnArrayOfNElementsHasNPlusOneSlots) {
    // Element 0 exists even in an empty array, so the number of slots is one more than the number
    // of elements: 0 gives 1 and 5 gives 6.
    EXPECT_EQ(PA_ArraySlots(0), 1);
    EXPECT_EQ(PA_ArraySlots(5), 6);
    // Element 0 to element 8 of a boolean array: 9 bits in 2 bytes.
    EXPECT_EQ(PA_BooleanArrayBytes(8), 2);
    // Seven elements and element 0 make 8 bits, the most that one byte holds; an eighth element is
    // what brings in the second byte.
    EXPECT_EQ(PA_BooleanArrayBytes(7), 1);
    // An empty boolean array still needs a byte for the bit of element 0.
    EXPECT_EQ(PA_BooleanArrayBytes(0), 1);
}

// The extra byte makes 10 characters 11, which is rounded up to 12, while 11 characters make 12 at
// once. A length of 80 gives 81 and then 82, the same as the size of PA_StringField in the size
// table.
TEST(PluginTypesArrays, StringSlotsAreTheLengthPlusOneMadeEven) {
    struct Row {
        int32_t maxLength;
        int32_t slot;
    };
    // The pairs 10 and 11, and 80 and 81, share a slot size, which covers both the rounded and the
    // exact case; 0 and 255 cover the ends of the range.
    for (const Row& row :
         std::vector<Row>{{10, 12}, {11, 12}, {79, 80}, {80, 82}, {81, 82}, {0, 2}, {255, 256}})
        EXPECT_EQ(PA_StringSlotSize(row.maxLength), row.slot) << row.maxLength;
}

// A handle holds the picture followed by a 6-byte trailer, so 106 bytes mean a picture of 100.
// Exactly 6 bytes are a trailer with an empty picture, and 7 leave a single picture byte.
TEST(PluginTypesPictures, ASixByteHandleHoldsOnlyTheTrailer) {
    struct Row {
        int32_t handleSize;
        int32_t picture;
        bool trailer;
    };
    // Sizes below 6, zero and negative ones included, must give a picture size of 0 and no
    // trailer, never a negative size.
    for (const Row& row : std::vector<Row>{{6, 0, true},
                                           {5, 0, false},
                                           {0, 0, false},
                                           {-3, 0, false},
                                           {7, 1, true},
                                           {106, 100, true}}) {
        EXPECT_EQ(PA_PictureDataSize(row.handleSize), row.picture) << row.handleSize;
        // The trailer flag is checked beside the size because a picture size of 0 is ambiguous: it
        // results from a 6-byte handle, which has a trailer, and from a 5-byte one, which has
        // none.
        EXPECT_EQ(PA_PictureHasTrailer(row.handleSize), row.trailer) << row.handleSize;
    }
}

TEST(PluginTypesPointers, OlderHostsUseShortPointerBlocks) {
    // 0x0800 and 0x0801 are the two sides of the limit: the first still uses the 38-byte block,
    // the second the 42-byte one.
    EXPECT_EQ(PA_PointerBlockSize(0x0800), 38);
    EXPECT_EQ(PA_PointerBlockSize(0x0801), 42);
    EXPECT_EQ(PA_PointerBlockSize(0x0807), 42);
    // Only the low word is the version: the stamp's high word takes no part.
    EXPECT_EQ(PA_PointerBlockSize(static_cast<int32_t>(0xF0030800u)), 38);
    // As a signed number this stamp is negative, so comparing it whole would put it below 0x0800
    // and choose the short block; its low word 0x0807 must lead to 42.
    EXPECT_EQ(PA_PointerBlockSize(static_cast<int32_t>(0xF0030807u)), 42);
    // The short block ends exactly where fTag begins, so the 4 bytes between 38 and 42 are that
    // field, and a short block must not be read for it.
    EXPECT_EQ(offsetof(PointerBlock, uValue.fVariable.fTag), 38u);
}

// The packed fields are copied out before they are compared: a reference to one may be
// misaligned.
TEST(PluginTypesValues, WideLongsAreSignExtended) {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    // A negative 32-bit value has to fill the whole address-wide field. On a 64-bit build the
    // upper half must be all ones; were it zero, the field would read as 4294967295.
    block.fParam1 = -1;
    const intptr_t param1 = block.fParam1;
    // Both readings are checked: the low 32 bits, as code that expects a long takes them, and the
    // full width, as a comparison of the field itself sees it.
    EXPECT_EQ(static_cast<int32_t>(param1), -1);
    EXPECT_EQ(param1, static_cast<intptr_t>(-1));
    int dummy = 0;
    // The same kind of field also carries addresses, so a pointer must come back unchanged; a
    // 32-bit field would lose its upper half on a 64-bit build.
    block.fParam2 = reinterpret_cast<intptr_t>(&dummy);
    const intptr_t param2 = block.fParam2;
    EXPECT_EQ(reinterpret_cast<int*>(param2), &dummy);
}

TEST(PluginTypesValues, EnumerationsKeepTheirValues) {
    // These numbers cross the boundary to the host as plain integers, so inserting or reordering
    // an enumerator would change their meaning without an error from the compiler.
    EXPECT_EQ(eER_CallNotImplemented, -1);
    EXPECT_EQ(eER_IdxPgOutOfRange, -10004);
    EXPECT_EQ(eER_CouldNotCreateMethod, 4014);
    EXPECT_EQ(eAE_DesignInit, 605);
    EXPECT_EQ(eVK_Blob, 30);
    // The scoped enumerations do not convert to integers by themselves, hence the casts before the
    // comparison.
    EXPECT_EQ(static_cast<int32_t>(PA_FieldKind::eFK_BlobField), 30);
    EXPECT_EQ(static_cast<int32_t>(PA_FolderKind::eFK_KzClientDatabaseFolder), 3);
    // The range test must include the array of arrays and the boolean arrays but leave out
    // pointers, which are single values.
    EXPECT_TRUE(PA_IsArrayKind(eVK_ArrayOfArray));
    EXPECT_TRUE(PA_IsArrayKind(eVK_ArrayBoolean));
    EXPECT_FALSE(PA_IsArrayKind(eVK_Pointer));
    EXPECT_EQ(kPA_APILevel, 0x660);
    // The tag is spelled by its letters with the first one in the highest byte, which makes
    // 0x4D414348 whatever the byte order of the machine.
    EXPECT_EQ(kPA_MachCodeTag,
              (uint32_t('M') << 24) | (uint32_t('A') << 16) | (uint32_t('C') << 8) | uint32_t('H'));
}

// The newer generation's records on a 64-bit build: every older field of the block sits the
// Unicode area's size after its place in EngineBlock.
TEST(PluginTypesLayout, TheNewerBlockPutsItsUnicodeAreaBeforeTheOlderFields) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "the table is the 64-bit build's";
    // A Unistring is packed as well: the 4-byte length is followed at once by the 8-byte address,
    // and two 4-byte fields bring it to 4 + 8 + 4 + 4 = 20 bytes.
    EXPECT_EQ(offsetof(PA_Unistring, fLength), 0u);
    EXPECT_EQ(offsetof(PA_Unistring, fString), 4u);
    EXPECT_EQ(offsetof(PA_Unistring, fReserved1), 12u);
    EXPECT_EQ(offsetof(PA_Unistring, fReserved2), 16u);
    EXPECT_EQ(sizeof(PA_Unistring), 20u);
    // The newer area is checked as a chain: two parts of 512 bytes reach 1024, and the 20-byte
    // Unistring behind them brings the next field to 1044.
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fUName), 0u);
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fUString), 512u);
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fUnistring), 1024u);
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fReserved1), 1044u);
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fPictureRef), 1060u);
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fRef1), 1068u);
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fRef2), 1076u);
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fReserved2), 1084u);
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fBlock), 1088u);
    // The older block is embedded whole, so an inner offset is its old one plus 1088: fError sits
    // at 1088 + 274 = 1362.
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fBlock.fError), 1088u + 274u);
    EXPECT_EQ(offsetof(UnicodeEngineBlock, fBlock.fNbSearchLines), 1088u + 424u);
    // The total is 1088 bytes of newer area and the 426 of EngineBlock, so nothing may follow the
    // embedded block.
    EXPECT_EQ(sizeof(UnicodeEngineBlock), 1514u);
}

} // namespace
