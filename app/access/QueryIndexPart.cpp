#include "access/QueryIndexPart.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "access/AccessServices.h"
#include "access/RecordSets.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

// The type of an undefined key value: it compares equal to every key, so that as a low bound
// it lies below them all.
constexpr uint8_t kUndefinedKeyType = static_cast<uint8_t>(FieldType::kUndefined);

bool IsRange(uint8_t comparison) {
    return comparison >= eQC_IsGreater && comparison <= eQC_IsLessOrEqual;
}

bool IsLowSide(uint8_t comparison) {
    return comparison == eQC_IsGreater || comparison == eQC_IsGreaterOrEqual;
}

bool IsNegation(uint8_t comparison) {
    return comparison == eQC_IsDifferent || comparison == eQC_NotContains;
}

// Whether an alpha line's wildcards let a key walk answer it.
bool AlphaWildcardsIndexable(const QueryLine& line, uint8_t wildcard) {
    const int32_t n = std::min<int32_t>(line.fValue.fAlpha[0], kQueryValueAlphaMax);
    const uint8_t* v = line.fValue.fAlpha + 1;
    const bool contains = line.fComparison == eQC_Contains || line.fComparison == eQC_NotContains;
    // The pattern of "contains" is the value between two wildcards: the search key holds at
    // most kIndexAlphaKeyMax characters of it.
    if (contains && n + 2 > kIndexAlphaKeyMax) return false;
    int32_t p = 0;
    for (int32_t i = 0; i < n; ++i)
        if (v[i] == wildcard) {
            p = i + 1;
            break;
        }
    if (p == 0) return true;
    const bool leading = p == 1;
    bool trailing = p == n;
    if (leading) {
        int32_t next = 0;
        for (int32_t i = 1; i < n; ++i)
            if (v[i] == wildcard) {
                next = i + 1;
                break;
            }
        trailing = next == n;
    }
    if (leading && trailing && line.fComparison == eQC_IsEqual) return true;
    return trailing && !leading && !contains;
}

QueryLine& Line(QueryRun& run, int32_t j) {
    return QueryLines(run.fDefinition)[j];
}

void SwapLines(QueryRun& run, int32_t a, int32_t b, std::vector<uint8_t>* marks) {
    std::swap(QueryLines(run.fDefinition)[a], QueryLines(run.fDefinition)[b]);
    std::swap(QueryPaths(run.fDefinition)[a], QueryPaths(run.fDefinition)[b]);
    if (marks) std::swap((*marks)[size_t(a)], (*marks)[size_t(b)]);
}

// The key value of a line's value in the field's key type.
IndexKeyValue KeyOfLine(const QueryLine& line, FieldType type, uint8_t wildcard) {
    IndexKeyValue key{};
    key.fType = static_cast<uint8_t>(type);
    switch (type) {
    case FieldType::kAlpha: {
        Str255 pattern;
        QueryLinePattern(line, wildcard, pattern);
        const int32_t n = std::min<int32_t>(pattern[0], kIndexAlphaKeyMax);
        key.fKey.fAlpha[0] = static_cast<uint8_t>(n);
        std::memcpy(key.fKey.fAlpha + 1, pattern + 1, static_cast<size_t>(n));
        break;
    }
    case FieldType::kReal:
        key.fKey.fReal = line.fValue.fReal;
        break;
    case FieldType::kDate:
        key.fKey.fDate = line.fValue.fDate;
        break;
    case FieldType::kBoolean:
        key.fKey.fShort = line.fValue.fShort != 0 ? 1 : 0;
        break;
    case FieldType::kInteger:
        key.fKey.fShort = line.fValue.fShort;
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        key.fKey.fLong = line.fValue.fLong;
        break;
    case FieldType::kInteger64:
        SetIndexKeyInteger64(&key.fKey, QueryLineInteger64(line));
        break;
    default:
        break;
    }
    return key;
}

struct Range {
    IndexKeyValue low{};
    IndexKeyValue high{};
    bool hasHigh = true;
    bool lowExclusive = false;
    bool highExclusive = false;
};

// The bounds of a line's comparison: the value itself on the closed side, strictness through the
// exclusive flags, no bound on an open side.
void SetBound(Range* r, const QueryLine& line, FieldType type, uint8_t wildcard) {
    const IndexKeyValue v = KeyOfLine(line, type, wildcard);
    switch (line.fComparison) {
    case eQC_IsGreater:
    case eQC_IsGreaterOrEqual:
        r->low = v;
        r->lowExclusive = line.fComparison == eQC_IsGreater;
        break;
    case eQC_IsLess:
    case eQC_IsLessOrEqual:
        r->high = v;
        r->hasHigh = true;
        r->highExclusive = line.fComparison == eQC_IsLess;
        break;
    default:
        r->low = r->high = v;
        break;
    }
}

Range BoundsOf(const QueryLine& line, FieldType type, uint8_t wildcard) {
    Range r;
    if (IsLowSide(line.fComparison)) {
        r.hasHigh = false;
    } else if (IsRange(line.fComparison)) {
        r.low.fType = kUndefinedKeyType;
    }
    SetBound(&r, line, type, wildcard);
    return r;
}

void ClearFreeSlots(QueryRun& run) {
    DataFileContext& db = *run.fDatabase;
    Handle result = run.fResult;
    const int16_t t = run.fDefinition.fTable;
    if (!result) return;
    const int32_t bits = std::min<int32_t>(GetHandleSize(result) * 8, RecordSetBitCount(db, t));
    const OSErr err = WalkFreeRecordChain(db, t, [&](const FreeRecordLink& link) {
        if (link.fNumber >= 0 && link.fNumber < bits)
            (*result)[link.fNumber / 8] = static_cast<char>(uint8_t((*result)[link.fNumber / 8]) &
                                                            ~(1u << (link.fNumber % 8)));
        return true;
    });
    if (err != noErr) SetEngineError(err);
}

// One run of the index part: the run, which of its lines an index can answer, and how many
// leading lines the part takes; each step below takes it.
struct IndexPart {
    explicit IndexPart(QueryRun& r)
        : run(r), db(*r.fDatabase), d(r.fDefinition), count(r.fDefinition.fCount),
          t(r.fDefinition.fTable),
          inSelection(AccessProcessServices().QuerySettings()->fInSelection != 0),
          wildcard(IndexTextServices().Wildcard()) {}
    QueryRun& run;
    DataFileContext& db;
    QueryDefinition& d;
    const int32_t count;
    const int16_t t;
    const bool inSelection;
    const uint8_t wildcard;
    std::vector<uint8_t> indexable;
    // The leading lines the part takes.
    int32_t taken = 0;
};

// With only none and AND, the indexable lines move in front, in their order, all joined by AND.
void MoveIndexableLinesFirst(IndexPart& p) {
    QueryRun& run = p.run;
    bool allAnd = p.count >= 2;
    for (int32_t j = 0; j < p.count && allAnd; ++j)
        allAnd =
            Line(run, j).fOperator == eQO_NoOperator || Line(run, j).fOperator == eQO_LogicalAND;
    if (!allAnd) return;
    for (bool moved = true; moved;) {
        moved = false;
        for (int32_t j = 0; j + 1 < p.count; ++j)
            if (!p.indexable[size_t(j)] && p.indexable[size_t(j + 1)]) {
                SwapLines(run, j, j + 1, &p.indexable);
                moved = true;
            }
    }
    for (int32_t j = 0; j < p.count; ++j)
        Line(run, j).fOperator = j == 0 ? eQO_NoOperator : eQO_LogicalAND;
}

// How many leading lines the index part takes (positions from 1 here): indexable lines joined by
// none, AND or EXCEPT, and runs of OR whose lines up to the next AND are all indexable.
int32_t CountIndexPartLines(IndexPart& p) {
    const int32_t count = p.count;
    auto indexableAt = [&](int32_t j) { return p.indexable[size_t(j - 1)] != 0; };
    auto operatorAt = [&](int32_t j) { return Line(p.run, j - 1).fOperator; };
    int32_t k = 0;
    for (int32_t j = 1; j <= count;) {
        if (!indexableAt(j)) {
            for (int32_t q = k + 1; q <= count; ++q)
                if (operatorAt(q) == eQO_LogicalOR) k = 0;
            break;
        }
        const uint8_t op = operatorAt(j);
        if (op == eQO_NoOperator || op == eQO_LogicalAND || op == eQO_Except) {
            k = j++;
            continue;
        }
        // An OR: the lines up to the next AND must all be indexable.
        int32_t q = j;
        bool success = false;
        for (;; ++q) {
            if (q > count) {
                success = true;
                break;
            }
            if (!indexableAt(q)) break;
            if (operatorAt(q) == eQO_LogicalAND) {
                success = true;
                break;
            }
        }
        if (!success) return 0;
        k = q;
        if (q > count) break;
        j = q;
    }
    return std::min(k, count);
}

// Range lines on one field joined by AND gather behind the first of them.
void GroupRangeLines(IndexPart& p) {
    QueryRun& run = p.run;
    for (int32_t j = 0; j < p.taken;) {
        if (!IsRange(Line(run, j).fComparison)) {
            ++j;
            continue;
        }
        int32_t grouped = j + 1;
        for (int32_t q = j + 1; q < p.taken; ++q) {
            const QueryLine& other = Line(run, q);
            if (other.fOperator != eQO_LogicalAND) break;
            if (other.fField == Line(run, j).fField && other.fTable == Line(run, j).fTable &&
                IsRange(other.fComparison)) {
                if (q != grouped) SwapLines(run, q, grouped, nullptr);
                ++grouped;
            }
        }
        j = grouped;
    }
}

// Whether the part's result may hold free slots: nothing restricts it, a negation comes in
// through OR, or it is one EXCEPT line.
bool MayHoldFreeSlots(IndexPart& p) {
    if (p.taken <= 0) return false;
    bool restricting = false;
    bool negationByOr = false;
    for (int32_t j = 0; j < p.taken; ++j) {
        const QueryLine& line = Line(p.run, j);
        if (!IsNegation(line.fComparison) && line.fOperator != eQO_LogicalOR) restricting = true;
        if (IsNegation(line.fComparison) && line.fOperator == eQO_LogicalOR) negationByOr = true;
    }
    return !restricting || negationByOr || (p.taken == 1 && Line(p.run, 0).fOperator == eQO_Except);
}

// The records a search found, combined into a result set by the line's operator (inside the
// selection's start set for an OR of a query in the selection).
void CombineFound(const IndexPart& p, uint8_t op, Handle result, Handle set, Handle start,
                  int16_t table) {
    if (!result || !set) return;
    switch (op) {
    case eQO_LogicalOR:
        RecordSetUnion(p.db, result, set, table);
        if (p.inSelection && start) RecordSetIntersect(p.db, result, start, table);
        break;
    case eQO_NoOperator:
    case eQO_LogicalAND:
        RecordSetIntersect(p.db, result, set, table);
        break;
    case eQO_Except:
        RecordSetMinus(p.db, result, set, table);
        break;
    default:
        break;
    }
}

// Line j's search (with the next line when it closes the open side of j's range), combined
// into the result; answers the last line it took. limit: the search's limit (0 none).
int32_t SearchIndexLine(IndexPart& p, int32_t j, int32_t limit) {
    QueryRun& run = p.run;
    const int16_t t = p.t;
    const QueryLine line = Line(run, j);
    const QueryLinePath path = QueryPaths(p.d)[j];
    QueryLineField field;
    if (!ResolveQueryLineField(p.db, p.d, line, path, &field)) return j;
    Range range = BoundsOf(line, field.fType, p.wildcard);
    // A second range line on the field, joined by AND and pointing the other way, closes the
    // open side; only when this line itself is joined by none or AND.
    // Never for sub-records: "some sub-record above a and some below b" is not "some
    // sub-record between a and b".
    if (j + 1 < p.taken && IsRange(line.fComparison) && line.fField > 0 &&
        (line.fOperator == eQO_NoOperator || line.fOperator == eQO_LogicalAND)) {
        const QueryLine& next = Line(run, j + 1);
        if (next.fField == line.fField && next.fTable == line.fTable &&
            next.fOperator == eQO_LogicalAND && IsRange(next.fComparison) &&
            IsLowSide(next.fComparison) != IsLowSide(line.fComparison)) {
            SetBound(&range, next, field.fType, p.wildcard);
            ++j;
        }
    }
    if (ResizeRecordSetBitmap(p.db, run.fResult, t) != noErr) return j;
    if (gInTransaction && run.fTemporaryResult)
        (void)ResizeRecordSetBitmap(p.db, run.fTemporaryResult, static_cast<int16_t>(-t));
    const int16_t index = FieldIndexNumber(field.fFieldDescriptor, field.fField);
    if (!BeginIndexAccess(p.db, index)) return j;
    SetIndexSearchLimit(IsNegation(line.fComparison) ? 0 : limit);
    gLastError = noErr;
    (void)SearchIndexKeysIntoSet(p.db, t, &range.low, range.hasHigh ? &range.high : nullptr,
                                 range.lowExclusive, range.highExclusive, false);
    Handle found = gIndexSearchState.fFoundRecords;
    Handle foundTemporary = gIndexSearchState.fFoundTemporary;
    if (gLastError == noErr && found) {
        if (IsNegation(line.fComparison)) {
            RecordSetInvert(p.db, found, t);
            if (foundTemporary) RecordSetInvert(p.db, foundTemporary, static_cast<int16_t>(-t));
        }
        CombineFound(p, line.fOperator, run.fResult, found, run.fStartCopy, t);
        if (gInTransaction)
            CombineFound(p, line.fOperator, run.fTemporaryResult, foundTemporary,
                         run.fTemporaryStartCopy, static_cast<int16_t>(-t));
    }
    FreeFoundRecordSets();
    EndIndexAccess(p.db);
    return j;
}

} // namespace

bool QueryLineIndexable(QueryRun& run, int32_t j, bool indexUseDisabled) {
    if (indexUseDisabled) return false;
    DataFileContext& db = *run.fDatabase;
    const QueryDefinition& d = run.fDefinition;
    const QueryLine& line = QueryLines(d)[j];
    const QueryLinePath& path = QueryPaths(d)[j];
    if (line.fTable != 0 && line.fTable != d.fTable) return false;
    if (!QueryLineHasTest(db, d, line, path)) return false;
    QueryLineField field;
    if (!ResolveQueryLineField(db, d, line, path, &field) || !IsKeyedFieldType(field.fType))
        return false;
    const uint8_t attributes = FieldAttributes(field.fFieldDescriptor, field.fField);
    if (!(attributes & kFieldIndexed) || (attributes & kFieldIndexBeingBuilt)) return false;
    const int16_t index = FieldIndexNumber(field.fFieldDescriptor, field.fField);
    if (index < 1 || !GetIndexDescriptor(db.fIndexDescriptors, index)) return false;
    if (line.fField < 0 && IsNegation(line.fComparison)) return false;
    if (field.fType == FieldType::kAlpha &&
        !AlphaWildcardsIndexable(line, IndexTextServices().Wildcard()))
        return false;
    return true;
}

void RunIndexPart(QueryRun& run, bool indexUseDisabled) {
    QueryDefinition& d = run.fDefinition;
    run.fIndexPartCount = 0;
    run.fAllByIndex = 0;
    if (d.fCount <= 0 || !d.fLines || !d.fPaths) return;
    HLock(d.fLines);
    HLock(d.fPaths);
    IndexPart p(run);
    p.indexable.resize(size_t(p.count));
    for (int32_t j = 0; j < p.count; ++j)
        p.indexable[size_t(j)] = QueryLineIndexable(run, j, indexUseDisabled);
    MoveIndexableLinesFirst(p);
    p.taken = CountIndexPartLines(p);
    run.fIndexPartCount = static_cast<int16_t>(p.taken);
    run.fAllByIndex = p.taken >= p.count;
    GroupRangeLines(p);

    // The search limit: only a single line outside the selection may stop early.
    const int32_t savedLimit = IndexSearchLimit();
    bool someNotIndexable = false;
    for (int32_t j = 0; j < p.count; ++j)
        someNotIndexable = someNotIndexable || !p.indexable[size_t(j)];
    const int32_t limit = !someNotIndexable && !p.inSelection && p.count == 1
                              ? AccessProcessServices().QuerySettings()->fMaximum
                              : 0;
    const bool mayHoldFree = MayHoldFreeSlots(p);
    for (int32_t j = 0; j < p.taken; ++j)
        j = SearchIndexLine(p, j, limit);
    SetIndexSearchLimit(savedLimit);
    if (mayHoldFree) ClearFreeSlots(run);
    HUnlock(d.fLines);
    HUnlock(d.fPaths);
}
