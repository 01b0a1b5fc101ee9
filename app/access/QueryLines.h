// Query lines and record tests: the criteria line of a query and its subtable path, the
// definition that carries a list of lines through editing and execution, the state of one run,
// and the tests of the lines against a stored image and against the loaded current record.
//
// QueryLine, 96 bytes, packed to 2; the same in memory and in saved query documents, which are
// big-endian and hold a real as a 10-byte extended real where memory holds an 8-byte double:
//   0   field number (int16): the field in the line's table; -s: the field lies in a subtable
//       reached from field s of the main table, and the line's path names it
//   2   table number (int16): 0 the query's main table, else a table related to it
//   4   comparison (byte): PA_QueryComparison, 0 none, 1 = , 2 #, 3 >, 4 >=, 5 <, 6 <=,
//       7 contains, 8 does not contain (alpha and text)
//   5   related-many flag (byte): the scan sets it for a line on a table reached through an
//       automatic one-to-many relation; editors store 0
//   6   value type (byte): a field type code (0 alpha, 1 real, 2 text, 4 date, 6 boolean,
//       8 integer, 9 long integer, 11 time, 25 64-bit integer), 5 for no value yet
//   7   spare (byte)
//   8   value (84 bytes): alpha and text a length byte and at most 80 characters; real a double;
//       date day, month, year (int16 each); boolean and integer int16 (a boolean 0 or 1);
//       long integer and time int32 (a time in seconds); 64-bit integer two 32-bit words, high
//       word first
//   92  logical operator (byte): PA_QueryOperator, 0 none (the first line), 1 AND, 2 OR,
//       3 EXCEPT
//   93  3 spare bytes
// QueryLinePath, 12 bytes, one per line in a parallel list: 0 depth d (int16, 1 to 5) when the
// line's field number is negative, else ignored (editors store 0); 2 five int16 field numbers:
// entries 1 to d - 1 the subtable fields that lead one level deeper each, entry d the field
// tested in the innermost subtable.
//
// Rules of a line that has a test (every other line matches nothing, in the image test, the
// record test and the index part alike, and is never indexable):
//   L1 the comparison is 1 to 6, or 7 or 8 on an alpha or text field;
//   L2 the field resolves (its table, its path) to a field of type alpha, real, text, date,
//      boolean, integer, long integer, time or 64-bit integer;
//   L3 the value type is the field's type (RunQuery converts a line's value to its field's type
//      once before it runs; a value that does not convert leaves the line without a test).
// Both tests combine the lines strictly from left to right: OR gives result or m, none and AND
// result and m, EXCEPT result and not m, any other operator leaves the result.
#pragma once

#include <kzmac/MacTypes.h>

#include <KzPluginTypes.h>

#include <cstdint>
#include <vector>

#include "access/RecordScanning.h"
#include "storage/DataFile.h"
#include "storage/Tables.h"
#include "toolbox/core/DateRecord.h"

constexpr int32_t kQueryValueAlphaMax = 80;
constexpr int32_t kQueryPathMaxDepth = 5;
// Value type of a line that has no value yet.
constexpr uint8_t kQueryNoValue = 5;

#pragma pack(push, 2)
union QueryLineValue {
    uint8_t fAlpha[84];
    double fReal;
    DateRecord fDate;
    int16_t fShort;
    int32_t fLong;
    int32_t fLong64[2];
};
static_assert(sizeof(QueryLineValue) == 84, "QueryLineValue size");

struct QueryLine {
    int16_t fField;
    int16_t fTable;
    uint8_t fComparison;
    uint8_t fRelatedMany;
    uint8_t fValueType;
    uint8_t fSpare7;
    QueryLineValue fValue;
    uint8_t fOperator;
    uint8_t fSpare93[3];
};
static_assert(sizeof(QueryLine) == 96, "QueryLine size");

struct QueryLinePath {
    int16_t fDepth;
    int16_t fFields[kQueryPathMaxDepth];
};
static_assert(sizeof(QueryLinePath) == 12, "QueryLinePath size");
#pragma pack(pop)

int64_t QueryLineInteger64(const QueryLine& line);
void SetQueryLineInteger64(QueryLine* line, int64_t value);

// One query's lines through editing and execution.
struct QueryDefinition {
    int16_t fTable = 0;
    // The main table's descriptor.
    Handle fDescriptor = nullptr;
    // Memory Manager handles of QueryLine and QueryLinePath entries, and their count.
    Handle fLines = nullptr;
    Handle fPaths = nullptr;
    int16_t fCount = 0;
    // The caller's lines, paths and signed count (negative: lines kept from a previous query).
    Handle* fCallerLines = nullptr;
    Handle* fCallerPaths = nullptr;
    int16_t* fCallerCount = nullptr;
    uint8_t fFreshLines = 0;
    // Set when the editor was validated and the query is to run.
    uint8_t fRun = 0;
    // The last error seen while preparing the start set.
    int16_t fError = 0;
    // The main record buffer during a record test.
    Handle fMainBuffer = nullptr;
    // Editor state.
    int16_t fCurrentLine = 0;
    void* fDialog = nullptr;
    uint8_t fBooleanMode = 0;
    uint8_t fChoiceListMode = 0;
};

QueryLine* QueryLines(const QueryDefinition& d);
QueryLinePath* QueryPaths(const QueryDefinition& d);

// One execution of a query.
struct QueryRun {
    DataFileContext* fDatabase = nullptr;
    // Record-set bitmaps of the main table: the result (the start set first), the copy of the
    // start set of a query in the selection; and the same for the transaction's temporary
    // records while the process is inside one.
    Handle fResult = nullptr;
    Handle fStartCopy = nullptr;
    Handle fTemporaryResult = nullptr;
    Handle fTemporaryStartCopy = nullptr;
    uint8_t fAllByIndex = 0;
    // How many leading lines the index part resolves.
    int16_t fIndexPartCount = 0;
    int16_t fLookAhead = 0;
    QueryDefinition fDefinition;
};

// Sets the descriptor from the table (the open data file's); adopts the caller's lines when its
// count is negative, else makes one fresh line (operator 0, comparison 0, field 0, table 0, no
// value). False without memory for the fresh line (nothing is kept then).
[[nodiscard]] bool InitQueryDefinition(DataFileContext& db, QueryDefinition* d);

// What a line's field resolves to: its table's descriptor, the field's descriptor (the table's
// or the innermost subtable's) and number, and its type; false when it does not resolve.
struct QueryLineField {
    Handle fTableDescriptor = nullptr;
    Handle fFieldDescriptor = nullptr;
    int16_t fTable = 0;
    int32_t fField = 0;
    FieldType fType = FieldType::kUndefined;
};
bool ResolveQueryLineField(DataFileContext& db, const QueryDefinition& d, const QueryLine& line,
                           const QueryLinePath& path, QueryLineField* out);
// Whether the line has a test (L1 to L3 above).
bool QueryLineHasTest(DataFileContext& db, const QueryDefinition& d, const QueryLine& line,
                      const QueryLinePath& path);

// The alpha pattern of a line: for comparisons 7 and 8 the value between two wildcards (both
// kept, up to 82 characters), else the value as it is.
void QueryLinePattern(const QueryLine& line, uint8_t wildcard, Str255 pattern);

// The lines after the index part made ready, once per scan, for the tests on stored images:
// each line's value, whether it has a test at all (QueryLineHasTest), and for alpha and text
// its pattern. A scan tests every record's image with the same preparation.
struct ImageLineTest {
    QueryLine fLine{};
    bool fHasTest = false;
    Str255 fPattern = {0};
};
struct ImageLineTests {
    std::vector<ImageLineTest> fLines;
    // Where each test reads a stored value (made once: it holds a whole Str255).
    StoredFieldValue fValue;
};
void PrepareImageLineTests(QueryRun& run, ImageLineTests* out);
// The prepared lines against a host-order image of length bytes where it lies, the stored bytes
// compared in place: alpha, reals, dates, booleans, integers, long integers and times from the
// fixed data (converted as GetStoredFieldValueAt converts a stored type), texts from the variable
// part with the language's comparison (IAccessProcessServices::CompareTextBytes), a "contains"
// ending at its first match. *undecided stops at the first line the image cannot tell (another
// type, a conversion the table does not give, a text among sub-records): the caller loads the
// record then.
bool TestImageLines(ImageLineTests& tests, const uint8_t* image, int32_t length, bool* undecided);
// Whether the tests on images can serve the query.
bool LinesTestableOnImage(QueryRun& run);
// The lines after the index part against the current record of the main table (loaded by the
// caller), the related tables' current records and the sub-records of subtable paths.
bool TestLinesOnRecord(QueryRun& run);

// Combines a line's match into the result by its operator.
bool CombineQueryMatch(bool result, bool match, uint8_t op);
