// The record and selection calls, and the sort and query handles built line by line.
#include <kzmac/MacMemory.h>

#include <cstring>
#include <functional>

#include "LibraryTest.h"

namespace kztest {
namespace {

using RecordsTest = LibraryTest;

// The exchanged records are packed: a check reads a wider member by value (+) rather than
// binding a reference to it.

struct RecordRow {
    // A label for failure messages, not a key: the two PA_GotoSelectedRecord rows differ in it.
    const char* function;
    int32_t service;
    std::function<void()> call;
    // True for the calls that must pass on the automatic relation flags; for the other rows both
    // flags must arrive as 0 even while they are switched on.
    bool loadsRelations;
    int32_t record; // the fRecord sent
    int16_t field;  // the fField sent
    intptr_t param1;
};

// Each row works on table 3. Selected record positions are sent counted from zero, so position 1
// arrives as 0 and 7 as 6, while PA_GotoRecord sends 1234 unchanged. PA_ReadWrite and PA_ReadOnly
// share service 41 and differ in fParam1, 0 or 1.
std::vector<RecordRow> RecordRows() {
    return {
        {"PA_CreateRecord", 1, [] { PA_CreateRecord(3); }, true, 0, 0, 0},
        {"PA_SaveRecord", 2, [] { PA_SaveRecord(3); }, false, 0, 0, 0},
        {"PA_NextRecord", 3, [] { PA_NextRecord(3); }, true, 0, 0, 0},
        {"PA_PreviousRecord", 4, [] { PA_PreviousRecord(3); }, true, 0, 0, 0},
        {"PA_GotoSelectedRecord", 5, [] { PA_GotoSelectedRecord(3, 1); }, true, 0, 0, 0},
        {"PA_GotoSelectedRecord 7", 5, [] { PA_GotoSelectedRecord(3, 7); }, true, 6, 0, 0},
        {"PA_RecordsInSelection", 6, [] { PA_RecordsInSelection(3); }, false, 0, 0, 0},
        {"PA_DeleteSelection", 7, [] { PA_DeleteSelection(3); }, false, 0, 0, 0},
        {"PA_FirstRecord", 8, [] { PA_FirstRecord(3); }, true, 0, 0, 0},
        {"PA_BeforeSelection", 15, [] { PA_BeforeSelection(3); }, false, 0, 0, 0},
        {"PA_EndSelection", 16, [] { PA_EndSelection(3); }, false, 0, 0, 0},
        {"PA_Locked", 40, [] { PA_Locked(3); }, false, 0, 0, 0},
        {"PA_ReadWrite", 41, [] { PA_ReadWrite(3); }, false, 0, 0, 0},
        {"PA_ReadOnly", 41, [] { PA_ReadOnly(3); }, false, 0, 0, 1},
        {"PA_LoadRecord", 42, [] { PA_LoadRecord(3); }, false, 0, 0, 0},
        {"PA_RelateOne", 43, [] { PA_RelateOne(3); }, false, 0, 0, 0},
        {"PA_RelateMany", 44, [] { PA_RelateMany(3); }, false, 0, 0, 0},
        {"PA_SelectedRecordNumber", 51, [] { PA_SelectedRecordNumber(3); }, false, 0, 0, 0},
        {"PA_RecordNumber", 73, [] { PA_RecordNumber(3); }, false, 0, 0, 0},
        {"PA_GotoRecord", 96, [] { PA_GotoRecord(3, 1234); }, false, 1234, 0, 0},
        {"PA_RelateOneSelection", 412, [] { PA_RelateOneSelection(3, 5); }, false, 0, 5, 0},
        {"PA_RelateManySelection", 413, [] { PA_RelateManySelection(3, 2); }, false, 0, 2, 0},
    };
}

TEST_F(RecordsTest, EachRecordCallSendsItsTableAndOnlyTheLoadingOnesTheRelationFlags) {
    struct Flags {
        uint8_t manyToOne, oneToMany;
    };
    // The pair {1, 0} is there to catch swapped flags, which the two equal pairs would let
    // through.
    for (const Flags flags : {Flags{1, 1}, Flags{0, 0}, Flags{1, 0}}) {
        // Set once for a whole pass over the rows, while the host is reset before each row: the
        // choice is kept by the library, so the reset must not disturb it.
        PA_UseAutomaticRelations(flags.manyToOne, flags.oneToMany);
        for (const RecordRow& row : RecordRows()) {
            kzfixture::Reset();
            row.call();
            const std::vector<EngineBlock> calls = CallsOf(row.service);
            // An assertion rather than an expectation, because the next line reads calls[0], which
            // does not exist when the call was not sent.
            ASSERT_EQ(calls.size(), 1u) << row.function;
            const EngineBlock& sent = calls[0];
            EXPECT_EQ(+sent.fTable, 3) << row.function;
            EXPECT_EQ(+sent.fRecord, row.record) << row.function;
            EXPECT_EQ(+sent.fField, row.field) << row.function;
            EXPECT_EQ(+sent.fParam1, row.param1) << row.function;
            EXPECT_EQ(+sent.fManyToOne, row.loadsRelations ? flags.manyToOne : 0) << row.function;
            EXPECT_EQ(+sent.fOneToMany, row.loadsRelations ? flags.oneToMany : 0) << row.function;
        }
    }
}

TEST_F(RecordsTest, TheAnswersComeFromTheirFieldsAndTheErrorBecomesTheLastError) {
    for (const int32_t service : {6, 15, 16, 40, 51, 73, 412})
        kzfixture::Answer(service, [](EngineBlock& b) {
            // One value serves several result widths. The counts must return 0x1234501 whole,
            // while the yes or no answers must come back as 1. The 77 in fRecord shows which field
            // PA_RecordNumber reads.
            b.fParam1 = 0x1234501;
            b.fRecord = 77;
            // The host's 4002 is what PA_GetLastError reports as eER_InvalidRecordNumber.
            b.fError = 4002;
        });
    EXPECT_EQ(PA_RecordsInSelection(1), 0x1234501);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidRecordNumber);
    EXPECT_EQ(PA_BeforeSelection(1), 1);
    EXPECT_EQ(PA_EndSelection(1), 1);
    EXPECT_EQ(PA_Locked(1), 1);
    EXPECT_EQ(PA_SelectedRecordNumber(1), 0x1234501);
    EXPECT_EQ(PA_RecordNumber(1), 77);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidRecordNumber);
    // Relating a selection reports no error whatever the host says.
    PA_RelateOneSelection(1, 2);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    // An unserved record call leaves its -1.
    PA_NextRecord(1);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
}

// A search handle's lines as the host receives them: they follow the block.
struct SearchSeen {
    EngineBlock block;
    // Copied while the host is being called, since closing a search frees the handle the lines lie
    // in.
    std::vector<LineBlock> lines;
};

void RecordSearch(int32_t service, SearchSeen& seen, int16_t error = 0) {
    // The answer keeps a reference to seen, so seen must outlive every call to this service until
    // another answer replaces this one. The tests with loops declare a new one and register it
    // again on each turn.
    kzfixture::Answer(service, [&seen, error](EngineBlock& b) {
        seen.block = b;
        // The lines start at the first byte after the block and fNbSearchLines says how many
        // follow. This works because the host gets the block in place inside the handle; a copy of
        // the block alone would have no lines behind it.
        seen.lines.assign(reinterpret_cast<const LineBlock*>(&b + 1),
                          reinterpret_cast<const LineBlock*>(&b + 1) + b.fNbSearchLines);
        b.fError = error;
    });
}

int32_t SizeOf(PA_Handle h) {
    // For live handles; whether a handle was freed is asked with kzpa::LiveHandleSize, which
    // answers -1 for one that is gone.
    return static_cast<int32_t>(GetHandleSize(reinterpret_cast<Handle>(h)));
}

TEST_F(RecordsTest, OrderingByOneFieldSendsOneLineAscendingUnlessZero) {
    ServeHandles();
    struct Row {
        uint8_t ascending;
        uint8_t comparison;
    };
    // Comparison 3 is the ascending order and 5 the descending one. The row with 2 shows that any
    // nonzero value, not just 1, counts as ascending.
    for (const Row row : {Row{1, 3}, Row{0, 5}, Row{2, 3}}) {
        SearchSeen seen;
        RecordSearch(13, seen, -9964);
        // There is no handle for the caller to manage: this one call builds it, sends it and frees
        // it, even though the host answers -9964, reported as eER_BadSortDefinition.
        PA_OrderBy(4, 2, row.ascending);
        EXPECT_EQ(PA_GetLastError(), eER_BadSortDefinition);
        EXPECT_EQ(+seen.block.fTable, 4);
        EXPECT_EQ(+seen.block.fField, 2);
        ASSERT_EQ(seen.lines.size(), 1u);
        EXPECT_EQ(+seen.lines[0].fTable, 4);
        EXPECT_EQ(+seen.lines[0].fField, 2);
        EXPECT_EQ(+seen.lines[0].fComparison, row.comparison) << int(row.ascending);
    }
    // Every handle made was freed.
    const std::vector<EngineBlock> calls = CallsOf(434);
    // The first handle call asks at once for the block and one line of 50 bytes, so the handle is
    // made at its final size.
    EXPECT_EQ(+calls.front().fParam2, static_cast<intptr_t>(sizeof(EngineBlock) + 50));
    EXPECT_EQ(+calls.back().fParam1, 2);
}

TEST_F(RecordsTest, AnOrderByHandleGrowsByOneLineAField) {
    ServeHandles();
    PA_OrderByRef ref = PA_OpenOrderBy(6);
    ASSERT_NE(ref, nullptr);
    // A newly opened handle is the block alone, with no line yet; each added field then lengthens
    // it by 50 bytes, so two fields make 100 more.
    EXPECT_EQ(SizeOf(ref), static_cast<int32_t>(sizeof(EngineBlock)));
    PA_AddFieldToOrderBy(ref, 6, 1, 1);
    PA_AddFieldToOrderBy(ref, 7, 2, 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(SizeOf(ref), static_cast<int32_t>(sizeof(EngineBlock) + 2 * 50));
    SearchSeen seen;
    // Registered before the close, because adding fields just builds the handle and it is
    // PA_CloseOrderBy that sends service 13.
    RecordSearch(13, seen);
    PA_CloseOrderBy(ref);
    // The block keeps the table given on opening, 6, while each line keeps its own, so the second
    // line may name table 7.
    EXPECT_EQ(+seen.block.fTable, 6);
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(+seen.lines[1].fTable, 7);
    EXPECT_EQ(+seen.lines[1].fField, 2);
    EXPECT_EQ(+seen.lines[1].fComparison, 5);
    EXPECT_EQ(kzpa::LiveHandleSize(ref), -1);

    PA_AddFieldToOrderBy(nullptr, 1, 1, 1);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidOrderByRef);
    PA_CloseOrderBy(nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidOrderByRef);
}

// A search handle already holding `lines` lines, as a plug-in would have built it.
PA_Handle FullSearchHandle(PA_Handle ref, int16_t lines) {
    // Growing the handle directly saves thirty thousand calls. Size and count must agree, since
    // the library refuses a handle whose count passes its size. The added lines stay unset, as the
    // test looks at the count and the size alone.
    SetHandleSize(reinterpret_cast<Handle>(ref),
                  static_cast<Size>(sizeof(EngineBlock)) + 50 * lines);
    // The handle is dereferenced after the resize, because growing it may move its block.
    reinterpret_cast<EngineBlock*>(*ref)->fNbSearchLines = lines;
    return ref;
}

int16_t LinesOf(PA_Handle ref) {
    return reinterpret_cast<const EngineBlock*>(*ref)->fNbSearchLines;
}

// Both kinds of handle share the limit of 32000 lines but report it with different errors, so each
// row brings its own way to open, to add and its own error.
TEST_F(RecordsTest, AHandleHoldsThirtyTwoThousandLines) {
    ServeHandles();
    struct Row {
        const char* kind;
        std::function<PA_Handle()> open;
        std::function<void(PA_Handle)> add;
        PA_ErrorCode tooMany;
    };
    const Row rows[] = {
        {"order by", [] { return PA_OpenOrderBy(1); },
         [](PA_Handle ref) { PA_AddFieldToOrderBy(ref, 1, 1, 1); }, eER_TooManyOrderBy},
        {"query", [] { return PA_OpenQuery(1); },
         [](PA_Handle ref) { PA_QueryLongint(ref, 1, 1, eQO_LogicalAND, eQC_IsEqual, 5); },
         eER_TooManyQueries},
    };
    for (const Row& row : rows) {
        // One line below the limit: the first add must reach 32000 and the second must be refused.
        PA_Handle ref = FullSearchHandle(row.open(), 31999);
        row.add(ref);
        EXPECT_EQ(PA_GetLastError(), eER_NoErr) << row.kind;
        EXPECT_EQ(LinesOf(ref), 32000) << row.kind;
        row.add(ref);
        EXPECT_EQ(PA_GetLastError(), row.tooMany) << row.kind;
        EXPECT_EQ(LinesOf(ref), 32000) << row.kind;
        // The size is checked as well as the count: a refused add must not leave the handle 50
        // bytes longer than its 32000 lines need.
        EXPECT_EQ(SizeOf(ref), static_cast<int32_t>(sizeof(EngineBlock)) + 50 * 32000) << row.kind;
        // Disposed of directly, because closing it would send the search to the host.
        PA_DisposeHandle(ref);
    }
}

TEST_F(RecordsTest, AQueryLineCarriesItsValueAtEightAndTheFirstLineNoOperator) {
    ServeHandles();
    ServeConversions();
    PA_QueryRef ref = PA_OpenQuery(2);
    // The operator given here is eQO_LogicalOR, yet the line must arrive with eQO_NoOperator: the
    // first line has nothing before it to combine with. The value -70000 does not fit sixteen
    // bits, so a narrowed copy would show.
    PA_QueryLongint(ref, 2, 1, eQO_LogicalOR, eQC_IsGreater, -70000);
    PA_QueryInteger(ref, 2, 2, eQO_LogicalAND, eQC_IsLess, -3);
    PA_QueryReal(ref, 2, 3, eQO_LogicalOR, eQC_IsEqual, 2.5);
    PA_QueryDate(ref, 2, 4, eQO_Except, eQC_IsDifferent, 31, 12, 2026);
    PA_QueryTime(ref, 2, 5, eQO_LogicalAND, eQC_IsGreaterOrEqual, 3600);
    PA_QueryBoolean(ref, 2, 6, eQO_LogicalAND, eQC_IsEqual, 1);
    // Table 3 differs from the query's table 2, which shows that the line records the table it was
    // given.
    PA_QueryString(ref, 3, 7, eQO_LogicalAND, eQC_Contains, "abc");
    SearchSeen seen;
    RecordSearch(14, seen);
    PA_CloseQuery(ref);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(+seen.block.fTable, 2);
    ASSERT_EQ(seen.lines.size(), 7u);
    const std::vector<LineBlock>& l = seen.lines;
    EXPECT_EQ(+l[0].fOperator, eQO_NoOperator);
    EXPECT_EQ(+l[0].fComparison, eQC_IsGreater);
    EXPECT_EQ(+l[0].uValue.fLongint, -70000);
    EXPECT_EQ(+l[1].fOperator, eQO_LogicalAND);
    EXPECT_EQ(+l[1].uValue.fInteger, -3);
    EXPECT_EQ(+l[2].fOperator, eQO_LogicalOR);
    EXPECT_EQ(+l[2].uValue.fReal, 2.5);
    EXPECT_EQ(+l[3].fOperator, eQO_Except);
    EXPECT_EQ(+l[3].uValue.fDate.fDay, 31);
    EXPECT_EQ(+l[3].uValue.fDate.fMonth, 12);
    EXPECT_EQ(+l[3].uValue.fDate.fYear, 2026);
    // A time has no member of its own here: it travels as a long integer, 3600.
    EXPECT_EQ(+l[4].uValue.fLongint, 3600);
    EXPECT_EQ(+l[5].uValue.fBoolean, 1);
    EXPECT_EQ(+l[6].fTable, 3);
    EXPECT_EQ(+l[6].fField, 7);
    EXPECT_EQ(+l[6].fComparison, eQC_Contains);
    // The expected bytes are the length 3 and then the letters. The literal is split because a, b
    // and c are hexadecimal digits and would otherwise be read as part of the \x03 escape.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(l[6].uValue.fString), 4), "\x03"
                                                                                  "abc");
    EXPECT_EQ(kzpa::LiveHandleSize(ref), -1);
}

TEST_F(RecordsTest, AQueryStringKeepsFortyCharacters) {
    ServeHandles();
    ServeConversions();
    // 40 just fits, 41 is the first length to be cut, and 255 is the most a length byte can state.
    for (const size_t length : {40u, 41u, 80u, 255u}) {
        const std::string text(length, 'q');
        PA_QueryRef ref = PA_OpenQuery(1);
        PA_QueryString(ref, 1, 1, eQO_NoOperator, eQC_IsEqual, text.c_str());
        // The next line starts right after the value: it must be untouched.
        PA_QueryLongint(ref, 1, 2, eQO_LogicalAND, eQC_IsEqual, 9);
        SearchSeen seen;
        RecordSearch(14, seen);
        PA_CloseQuery(ref);
        ASSERT_EQ(seen.lines.size(), 2u) << length;
        const LineBlock& line = seen.lines[0];
        // The length byte must be cut along with the text: left at 41 or more, it would make the
        // host read on past the characters that were kept.
        EXPECT_EQ(line.uValue.fString[0], 40) << length;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.uValue.fString + 1), 40),
                  text.substr(0, 40));
        EXPECT_EQ(+seen.lines[1].fField, 2) << length;
        EXPECT_EQ(+seen.lines[1].uValue.fLongint, 9) << length;
    }
}

TEST_F(RecordsTest, AQueryThatCannotBeSentSetsItsErrorAndRunsNothing) {
    ServeHandles();
    PA_CloseQuery(nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidQueryRef);
    PA_QueryLongint(nullptr, 1, 1, eQO_NoOperator, eQC_IsEqual, 1);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidQueryRef);

    // A count that passes its handle: nothing appended, nothing sent, the handle freed.
    PA_QueryRef ref = PA_OpenQuery(1);
    PA_QueryLongint(ref, 1, 1, eQO_NoOperator, eQC_IsEqual, 1);
    // The handle holds one line of 50 bytes, but the count now claims three, which would need 150.
    reinterpret_cast<EngineBlock*>(*ref)->fNbSearchLines = 3;
    PA_QueryLongint(ref, 1, 1, eQO_NoOperator, eQC_IsEqual, 1);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidQueryRef);
    // Still one line long: the refused add must not grow the handle before it finds the count
    // unusable.
    EXPECT_EQ(SizeOf(ref), static_cast<int32_t>(sizeof(EngineBlock) + 50));
    PA_CloseQuery(ref);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidQueryRef);
    EXPECT_EQ(kzpa::LiveHandleSize(ref), -1);
    // A forged handle is neither read nor freed.
    char bytes[sizeof(EngineBlock)] = {};
    // A pointer to a pointer has the shape of a handle, but NewHandle did not make this one. The
    // zeroed bytes even look like a search without lines, so the refusal cannot come from the
    // contents.
    char* master = bytes;
    PA_CloseOrderBy(&master);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidOrderByRef);
    EXPECT_TRUE(CallsOf(14).empty());
    EXPECT_TRUE(CallsOf(13).empty());
}

} // namespace
} // namespace kztest
