/*
 * Decides whether a record satisfies the query lines that the index part has not already resolved,
 * either on loaded record buffers or directly on a stored record image. A run first gets its lines
 * from InitQueryDefinition; each line is then resolved to a concrete field, checked for having a
 * usable test, compared by type, and folded into one result by its operator. The record path also
 * reaches sub-records and related tables. The image path works from lines prepared beforehand and
 * can report that it cannot decide. Both start at fIndexPartCount and share the same match
 * helpers, so a change to those affects both.
 */
#include "access/QueryLines.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/AccessServices.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/RecordScanning.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

// These values must agree with what CompareNameStrings, CompareTextBytes and CompareInteger64
// return, because their results go straight into MatchByOrder.
constexpr uint8_t kNamesEqual = 0;
constexpr uint8_t kNameGreater = 1;
constexpr uint8_t kNameSmaller = 2;

// The outcome of a comparison code k (0 equal, 1 field greater, 2 field smaller) under the
// line's comparison; comparisons 7 and 8 are the equality tests of a pattern.
bool MatchByOrder(uint8_t k, uint8_t comparison) {
    switch (comparison) {
    case eQC_IsEqual:
    case eQC_Contains:
        return k == kNamesEqual;
    // A failed pattern match may come back as greater or smaller, so "not contains" accepts any
    // code but equal.
    case eQC_IsDifferent:
    case eQC_NotContains:
        return k != kNamesEqual;
    case eQC_IsGreater:
        return k == kNameGreater;
    case eQC_IsGreaterOrEqual:
        return k == kNamesEqual || k == kNameGreater;
    case eQC_IsLess:
        return k == kNameSmaller;
    case eQC_IsLessOrEqual:
        return k == kNamesEqual || k == kNameSmaller;
    default:
        return false;
    }
}

bool MatchReal(double f, double v, uint8_t comparison) {
    IIndexValueServices& values = IndexValueServices();
    switch (comparison) {
    case eQC_IsEqual:
        return values.RealsAreEqual(f, v);
    case eQC_IsDifferent:
        return !values.RealsAreEqual(f, v);
    // The strict comparisons are negations, which matters for NaN: f <= v is then false, so
    // "greater" and "less" both match, while "greater or equal" and "less or equal" both fail.
    case eQC_IsGreater:
        return !(f <= v);
    case eQC_IsGreaterOrEqual:
        return f >= v;
    case eQC_IsLess:
        return !(f >= v);
    case eQC_IsLessOrEqual:
        return f <= v;
    default:
        return false;
    }
}

bool MatchDate(const DateRecord& f, const DateRecord& v, uint8_t comparison) {
    IIndexValueServices& values = IndexValueServices();
    switch (comparison) {
    case eQC_IsEqual:
        return values.DatesEqual(f, v);
    case eQC_IsDifferent:
        return !values.DatesEqual(f, v);
    case eQC_IsGreater:
        // All four orderings come from the one service call by swapping its arguments and
        // negating. Field after value means the value is not on or after the field, so equal dates
        // fail here and pass in the next case.
        return !values.DateOnOrAfter(v, f);
    case eQC_IsGreaterOrEqual:
        return values.DateOnOrAfter(f, v);
    case eQC_IsLess:
        return !values.DateOnOrAfter(f, v);
    case eQC_IsLessOrEqual:
        return values.DateOnOrAfter(v, f);
    default:
        return false;
    }
}

template <typename T> bool MatchNumber(T f, T v, uint8_t comparison) {
    const uint8_t k = f == v ? kNamesEqual : f > v ? kNameGreater : kNameSmaller;
    return MatchByOrder(k, comparison);
}

bool MatchAlpha(const uint8_t* field, const QueryLine& line) {
    Str255 pattern;
    QueryLinePattern(line, IndexTextServices().Wildcard(), pattern);
    return MatchByOrder(IndexTextServices().CompareNameStrings(field, pattern), line.fComparison);
}

// Text can be tested although it is not a keyed type; a type that is neither text nor keyed gives
// a line no test.
bool IsTestedType(FieldType type) {
    return type == FieldType::kText || IsKeyedFieldType(type);
}

// The per-line state of a record test.
struct LineTest {
    // Both pointers refer to the local copies in TestLinesOnRecord, so a LineTest must not outlive
    // the pass over its line.
    const QueryLine* line = nullptr;
    const QueryLinePath* path = nullptr;
    bool match = false;
    // Set on a hit and never cleared during the walk, so one matching sub-record or related record
    // is enough, whatever the later ones give.
    bool anyMatch = false;
};

// One line against one record buffer, field n of descriptor d of type `type`.
bool TestLineOnRecord(Handle d, Handle buffer, int32_t n, FieldType type, const QueryLine& line) {
    if (type == FieldType::kText) {
        uint8_t value[kFieldValueBlockSize] = {0};
        GetFieldValue(d, buffer, n, value);
        // The value block of a text field holds a 2-byte length followed at offset 2 by a 4-byte
        // reference to the characters; memcpy avoids an unaligned read.
        int16_t length = 0;
        std::memcpy(&length, value, 2);
        uint32_t ref = 0;
        std::memcpy(&ref, value + 2, 4);
        Handle text = FromRef32As<char*>(ref);
        Str255 pattern;
        QueryLinePattern(line, IndexTextServices().Wildcard(), pattern);
        // The text's bytes as far as its block holds them (none without block).
        const int32_t counted = length < 0 ? 32767 : length;
        // Missing text is still compared, as zero bytes, rather than rejected, so a line such as
        // "is different" can match a record without text.
        if (!text || !*text)
            return MatchByOrder(AccessProcessServices().CompareTextBytes(nullptr, 0, pattern),
                                line.fComparison);
        // The lock must cover the comparison, since the raw pointer taken from the handle is valid
        // only while the block stays put.
        CacheLock locked(text);
        const int32_t held = std::min(counted, CacheGetHandleSize(text));
        return MatchByOrder(AccessProcessServices().CompareTextBytes(
                                reinterpret_cast<const uint8_t*>(*text), held, pattern),
                            line.fComparison);
    }
    // Zeroed first, so bytes that the field read does not fill have a defined value when the cases
    // below copy them out.
    uint8_t value[kFieldValueBlockSize] = {0};
    GetFieldValue(d, buffer, n, value);
    switch (type) {
    case FieldType::kAlpha:
        return MatchAlpha(value, line);
    case FieldType::kReal: {
        double f = 0;
        std::memcpy(&f, value, sizeof f);
        return MatchReal(f, line.fValue.fReal, line.fComparison);
    }
    case FieldType::kDate: {
        DateRecord f{};
        std::memcpy(&f, value, sizeof f);
        return MatchDate(f, line.fValue.fDate, line.fComparison);
    }
    case FieldType::kBoolean:
    case FieldType::kInteger: {
        int16_t f = 0;
        std::memcpy(&f, value, 2);
        return MatchNumber<int16_t>(f, line.fValue.fShort, line.fComparison);
    }
    case FieldType::kLongInteger:
    case FieldType::kTime: {
        int32_t f = 0;
        std::memcpy(&f, value, 4);
        return MatchNumber<int32_t>(f, line.fValue.fLong, line.fComparison);
    }
    case FieldType::kInteger64: {
        int32_t words[2];
        std::memcpy(words, value, 8);
        // The high word comes first. The unsigned cast stops the low word from sign-extending over
        // it: words 0 and -1 give 4294967295, not -1.
        const int64_t f = (int64_t{words[0]} << 32) | uint32_t(words[1]);
        const uint8_t k = IndexValueServices().CompareInteger64(f, QueryLineInteger64(line));
        return MatchByOrder(k, line.fComparison);
    }
    default:
        return false;
    }
}

Handle NextSubrecord(Handle sub) {
    return FromRef32As<char*>(BufferHeader(sub)->fAllLink);
}

// Every sub-record of subtable field f of buffer b (descriptor d), at level L of the line's
// path; sets anyMatch when one matches. Every sub-record is visited.
void TestLineOnSubrecords(int32_t level, int32_t f, Handle d, Handle b, LineTest& test) {
    // The depth checks come before fFields is indexed and also end the recursion, since each
    // nested call raises the level by one.
    if (!b || level > test.path->fDepth || level > kQueryPathMaxDepth) return;
    Handle sub = SubtableDescriptor(d, f);
    if (!sub) return;
    uint32_t head = 0;
    // The value of a subtable field is the reference to its first sub-record; the rest follow
    // through fAllLink. An empty subtable gives a null head, so the loop does not run and nothing
    // matches.
    GetFieldValue(d, b, f, &head);
    const int32_t entry = test.path->fFields[level - 1];
    if (entry < 1 || entry > DescriptorFieldCount(sub)) return;
    // Bounds the walk, so a chain linked back onto itself ends after 10,000,000 steps instead of
    // looping forever. Each nested chain has its own count.
    int32_t guard = 0;
    for (Handle r = FromRef32As<char*>(head); r && guard < 10000000;
         r = NextSubrecord(r), ++guard) {
        if (level == test.path->fDepth) {
            if (TestLineOnRecord(sub, r, entry, GetFieldType(sub, entry), *test.line))
                test.anyMatch = true;
        } else if (GetFieldType(sub, entry) == FieldType::kSubtable) {
            // The sub-record becomes the buffer and its subtable's descriptor the parent for the
            // next level, so field numbers are always read against the descriptor they belong to.
            TestLineOnSubrecords(level + 1, entry, sub, r, test);
        }
    }
}

// Every record of table t's current selection loaded and tested.
void TestLineOnRelatedMany(DataFileContext& db, const QueryLineField& field, LineTest& test) {
    ProcessTableState* state = GetCurrentTableState(field.fTable);
    if (!state) return;
    const int32_t size = state->fRecord.fSelectionSize;
    for (int32_t position = 0; position < size; ++position) {
        const int32_t r = GetSelectedRecordNumber(position, field.fTable);
        int32_t stored = 0;
        // Selection entries with a negative record number or without a stored address are skipped
        // and count as no match.
        if (r < 0 || GetRecordAddress(db, r, field.fTable, &stored) <= 0) continue;
        const uint8_t readOnly = state->fRecord.fReadOnly;
        // The read-only state is cleared just for the load. The saved value is put back into the
        // state fetched afterwards, not through the pointer held before the load.
        state->fRecord.fReadOnly = 0;
        LoadCurrentRecord(db, r, field.fTable, false, false);
        state = GetCurrentTableState(field.fTable);
        if (!state) return;
        state->fRecord.fReadOnly = readOnly;
        Handle buffer = FromRef32As<char*>(state->fRecord.fBuffer);
        if (state->fRecord.fLoaded && buffer &&
            TestLineOnRecord(field.fFieldDescriptor, buffer, field.fField, field.fType, *test.line))
            test.anyMatch = true;
        // Checked after the test, so a match on the record just loaded still counts when an error
        // ends the loop.
        if (AccessProcessServices().LanguageErrorStops()) break;
    }
}

Handle CurrentBuffer(int16_t t) {
    ProcessTableState* state = GetCurrentTableState(t);
    return state ? FromRef32As<char*>(state->fRecord.fBuffer) : nullptr;
}

} // namespace

int64_t QueryLineInteger64(const QueryLine& line) {
    return (int64_t{line.fValue.fLong64[0]} << 32) | uint32_t(line.fValue.fLong64[1]);
}

void SetQueryLineInteger64(QueryLine* line, int64_t value) {
    // Splits the value high word first, the exact inverse of QueryLineInteger64: -1 is stored as
    // -1 and -1, and 4294967298 as 1 and 2.
    line->fValue.fLong64[0] = static_cast<int32_t>(value >> 32);
    line->fValue.fLong64[1] = static_cast<int32_t>(static_cast<uint32_t>(value));
}

QueryLine* QueryLines(const QueryDefinition& d) {
    // The result points into a relocatable block. Callers here index it afresh for each use
    // instead of keeping it across calls that may move memory.
    return d.fLines ? reinterpret_cast<QueryLine*>(*d.fLines) : nullptr;
}

QueryLinePath* QueryPaths(const QueryDefinition& d) {
    return d.fPaths ? reinterpret_cast<QueryLinePath*>(*d.fPaths) : nullptr;
}

bool InitQueryDefinition(DataFileContext& db, QueryDefinition* d) {
    d->fDescriptor = TableDescriptorOf(db, d->fTable);
    // A negative caller count means the lines are already built: -3 adopts three lines. The
    // caller's handles are used themselves, not copied, so changes to the lines show up on the
    // caller's side.
    if (d->fCallerCount && *d->fCallerCount < 0 && d->fCallerLines && d->fCallerPaths &&
        *d->fCallerLines && *d->fCallerPaths) {
        d->fLines = *d->fCallerLines;
        d->fPaths = *d->fCallerPaths;
        d->fCount = static_cast<int16_t>(-*d->fCallerCount);
        d->fFreshLines = 0;
        return true;
    }
    d->fLines = NewHandleClear(sizeof(QueryLine));
    d->fPaths = NewHandleClear(sizeof(QueryLinePath));
    if (!d->fLines || !d->fPaths) {
        // If either allocation fails, the other is released and both handles are nulled, so a
        // failed call leaves no half-built definition.
        if (d->fLines) DisposeHandle(d->fLines);
        if (d->fPaths) DisposeHandle(d->fPaths);
        d->fLines = d->fPaths = nullptr;
        d->fCount = 0;
        return false;
    }
    // A fresh definition starts with one cleared line marked as having no value, and fFreshLines
    // records that the handles were allocated here.
    QueryLines(*d)[0].fValueType = kQueryNoValue;
    d->fCount = 1;
    d->fFreshLines = 1;
    return true;
}

bool ResolveQueryLineField(DataFileContext& db, const QueryDefinition& d, const QueryLine& line,
                           const QueryLinePath& path, QueryLineField* out) {
    *out = QueryLineField{};
    // Table number 0 stands for the query's own table, whose descriptor is already cached in the
    // definition.
    const bool main = line.fTable == 0 || line.fTable == d.fTable;
    out->fTable = main ? d.fTable : line.fTable;
    out->fTableDescriptor = main ? d.fDescriptor : TableDescriptorOf(db, line.fTable);
    Handle desc = out->fTableDescriptor;
    if (!desc) return false;
    if (line.fField > 0) {
        if (line.fField > DescriptorFieldCount(desc)) return false;
        out->fFieldDescriptor = desc;
        out->fField = line.fField;
        out->fType = GetFieldType(desc, line.fField);
        return true;
    }
    if (line.fField == 0 || path.fDepth < 1 || path.fDepth > kQueryPathMaxDepth) return false;
    // A negative field number starts a path through subtables. With field -3, depth 2 and path
    // fields 2 and 5, field 3 must be a subtable, its field 2 another subtable, and field 5 of
    // that one is the field tested. TestLineOnSubrecords follows the same path.
    int32_t f = -int32_t{line.fField};
    for (int32_t level = 1; level <= path.fDepth; ++level) {
        if (f < 1 || f > DescriptorFieldCount(desc) ||
            GetFieldType(desc, f) != FieldType::kSubtable)
            return false;
        desc = SubtableDescriptor(desc, f);
        if (!desc) return false;
        f = path.fFields[level - 1];
    }
    if (f < 1 || f > DescriptorFieldCount(desc)) return false;
    out->fFieldDescriptor = desc;
    out->fField = f;
    out->fType = GetFieldType(desc, f);
    return true;
}

bool QueryLineHasTest(DataFileContext& db, const QueryDefinition& d, const QueryLine& line,
                      const QueryLinePath& path) {
    QueryLineField field;
    if (!ResolveQueryLineField(db, d, line, path, &field) || !IsTestedType(field.fType))
        return false;
    // The types must be identical, with no conversion: an integer value against a long integer
    // field leaves the line without a test.
    if (line.fValueType != static_cast<uint8_t>(field.fType)) return false;
    const bool textual = field.fType == FieldType::kAlpha || field.fType == FieldType::kText;
    // The range check relies on the six ordering comparisons being numbered consecutively from
    // eQC_IsEqual to eQC_IsLessOrEqual.
    if (line.fComparison >= eQC_IsEqual && line.fComparison <= eQC_IsLessOrEqual) return true;
    return textual && (line.fComparison == eQC_Contains || line.fComparison == eQC_NotContains);
}

void QueryLinePattern(const QueryLine& line, uint8_t wildcard, Str255 pattern) {
    // The clamp also protects the pattern buffer: kQueryValueAlphaMax plus the two added wildcards
    // must fit a Str255 and its length byte.
    const int32_t n = std::min<int32_t>(line.fValue.fAlpha[0], kQueryValueAlphaMax);
    if (line.fComparison == eQC_Contains || line.fComparison == eQC_NotContains) {
        // "Contains" becomes an equality test on a pattern with a wildcard at each end: a
        // 3-character value gives length 5, with the wildcards at positions 1 and 5 and the value
        // at 2 to 4.
        pattern[0] = static_cast<uint8_t>(n + 2);
        pattern[1] = wildcard;
        std::memcpy(pattern + 2, line.fValue.fAlpha + 1, static_cast<size_t>(n));
        pattern[n + 2] = wildcard;
        return;
    }
    pattern[0] = static_cast<uint8_t>(n);
    std::memcpy(pattern + 1, line.fValue.fAlpha + 1, static_cast<size_t>(n));
}

void PrepareImageLineTests(QueryRun& run, ImageLineTests* out) {
    const QueryDefinition& d = run.fDefinition;
    out->fLines.clear();
    const uint8_t wildcard = IndexTextServices().Wildcard();
    // Lines before fIndexPartCount are already settled by the index. The others are copied and
    // their patterns built once, so testing many images needs neither the handles nor repeated
    // pattern work.
    for (int32_t j = run.fIndexPartCount; j < d.fCount; ++j) {
        ImageLineTest& test = out->fLines.emplace_back();
        test.fLine = QueryLines(d)[j];
        test.fHasTest = QueryLineHasTest(*run.fDatabase, d, test.fLine, QueryPaths(d)[j]);
        const auto type = static_cast<FieldType>(test.fLine.fValueType);
        if (type == FieldType::kAlpha || type == FieldType::kText)
            QueryLinePattern(test.fLine, wildcard, test.fPattern);
    }
}

namespace {

// One prepared line against an image where it lies.
bool TestImageLine(const ImageLineTest& test, const uint8_t* image, int32_t length,
                   StoredFieldValue& v, bool* undecided) {
    *undecided = false;
    // A line without a test matches nothing, on the image as on the record.
    if (!test.fHasTest) return false;
    const QueryLine& line = test.fLine;
    const auto type = static_cast<FieldType>(line.fValueType);
    if (type == FieldType::kText) {
        const uint8_t* text = nullptr;
        int32_t textLength = 0;
        // A value that cannot be read from the image is undecided, not a mismatch; the false
        // returned with it carries no meaning.
        if (line.fField <= 0 || !GetStoredTextAt(image, length, line.fField, &text, &textLength)) {
            *undecided = true;
            return false;
        }
        return MatchByOrder(
            AccessProcessServices().CompareTextBytes(text, textLength, test.fPattern),
            line.fComparison);
    }
    if (!IsComparableFieldType(type) || line.fField <= 0 ||
        !GetStoredFieldValueAt(image, length, line.fField, line.fValueType, &v)) {
        *undecided = true;
        return false;
    }
    switch (type) {
    case FieldType::kAlpha:
        return MatchByOrder(IndexTextServices().CompareNameStrings(v.fAlpha, test.fPattern),
                            line.fComparison);
    case FieldType::kReal:
        return MatchReal(v.fReal, line.fValue.fReal, line.fComparison);
    case FieldType::kDate:
        return MatchDate(v.fDate, line.fValue.fDate, line.fComparison);
    case FieldType::kBoolean:
    case FieldType::kInteger:
        return MatchNumber<int16_t>(v.fShort, line.fValue.fShort, line.fComparison);
    // Every other type that IsComparableFieldType accepts is compared as 32 bits, so accepting a
    // type of another width there requires its own case here.
    default:
        return MatchNumber<int32_t>(v.fLong, line.fValue.fLong, line.fComparison);
    }
}

} // namespace

bool TestImageLines(ImageLineTests& tests, const uint8_t* image, int32_t length, bool* undecided) {
    *undecided = false;
    // One value buffer is reused for all lines, so the tests object is modified during a call and
    // must not be shared by concurrent calls.
    StoredFieldValue& v = tests.fValue;
    bool result = true;
    for (const ImageLineTest& test : tests.fLines) {
        bool lineUndecided = false;
        const bool m = TestImageLine(test, image, length, v, &lineUndecided);
        // One undecided line abandons the whole image, even if later lines could have settled the
        // result. Callers must look at the undecided flag before the return value.
        if (lineUndecided) {
            *undecided = true;
            return false;
        }
        result = CombineQueryMatch(result, m, test.fLine.fOperator);
    }
    return result;
}

bool CombineQueryMatch(bool result, bool match, uint8_t op) {
    // Lines combine strictly left to right without precedence. For A OR B AND C with A true and B
    // and C false, the result is (true or false) and false, which is false.
    switch (op) {
    case eQO_LogicalOR:
        return result || match;
    case eQO_NoOperator:
    case eQO_LogicalAND:
        return result && match;
    case eQO_Except:
        return result && !match;
    default:
        // An unknown operator ignores the line's match and keeps the result so far.
        return result;
    }
}

bool LinesTestableOnImage(QueryRun& run) {
    const QueryDefinition& d = run.fDefinition;
    if (!d.fDescriptor || DescriptorRefusesImageTests(d.fDescriptor)) return false;
    for (int32_t j = run.fIndexPartCount; j < d.fCount; ++j) {
        const QueryLine& line = QueryLines(d)[j];
        // An image holds just the main record, and TestImageLine looks at the field number without
        // checking the table. This check must therefore pass first; otherwise a line on field 3 of
        // another table would be tested against field 3 of this image.
        if ((line.fTable != 0 && line.fTable != d.fTable) || line.fRelatedMany || line.fField <= 0)
            return false;
    }
    return true;
}

bool TestLinesOnRecord(QueryRun& run) {
    DataFileContext& db = *run.fDatabase;
    const QueryDefinition& d = run.fDefinition;
    // True stands for the index part already being met, and is neutral for a first line joined by
    // none or AND, whose own match then becomes the result.
    bool result = true;
    for (int32_t j = run.fIndexPartCount; j < d.fCount; ++j) {
        // Copies: loading related records may move the lines' handle.
        const QueryLine line = QueryLines(d)[j];
        const QueryLinePath path = QueryPaths(d)[j];
        LineTest test;
        test.line = &line;
        test.path = &path;
        QueryLineField field;
        // A line without a test, or whose field does not resolve, keeps match false: AND then
        // gives false, while OR and Except leave the result unchanged.
        if (QueryLineHasTest(db, d, line, path) &&
            ResolveQueryLineField(db, d, line, path, &field)) {
            const bool main = field.fTable == d.fTable;
            // A main buffer set in the definition takes precedence over the table's current
            // record; lines on other tables always read the current record.
            Handle buffer = main ? (d.fMainBuffer ? d.fMainBuffer : CurrentBuffer(d.fTable))
                                 : CurrentBuffer(field.fTable);
            if (line.fRelatedMany && !main) {
                TestLineOnRelatedMany(db, field, test);
                test.match = test.anyMatch;
            } else if (line.fField < 0) {
                TestLineOnSubrecords(1, -int32_t{line.fField}, field.fTableDescriptor, buffer,
                                     test);
                test.match = test.anyMatch;
            } else {
                // Without a loaded buffer the line fails whatever its comparison, so even "is
                // different" does not match.
                test.match = buffer && TestLineOnRecord(field.fFieldDescriptor, buffer,
                                                        field.fField, field.fType, line);
            }
        }
        // There is no early exit: later lines are still tested once the result is false, since a
        // following OR can make it true again.
        result = CombineQueryMatch(result, test.match, line.fOperator);
    }
    return result;
}
