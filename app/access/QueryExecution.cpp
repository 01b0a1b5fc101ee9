#include "access/QueryExecution.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "access/AccessServices.h"
#include "access/NamedSelections.h"
#include "access/NamedSets.h"
#include "access/ProcessTableState.h"
#include "access/QueryEditor.h"
#include "access/QueryIndexPart.h"
#include "access/RecordScanning.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "storage/btree/IndexSearches.h"
#include "storage/descriptors/FieldInfo.h"
#include "storage/records/RecordLoading.h"
#include "storage/services/StorageErrors.h"
#include "storage/services/StorageProcessState.h"
#include "storage/services/StorageServices.h"
#include "storage/tables/AddressTables.h"
#include "storage/tables/TableList.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int32_t kRelationMaskBytes = 32;
const unsigned char kNoTitle[1] = {0};

AccessQuerySettings& Settings() {
    return *AccessProcessServices().QuerySettings();
}

uint8_t& Interrupted() {
    return *AccessProcessServices().Interrupted();
}

bool IsNumericType(FieldType type) {
    switch (type) {
    case FieldType::kReal:
    case FieldType::kBoolean:
    case FieldType::kInteger:
    case FieldType::kLongInteger:
    case FieldType::kTime:
    case FieldType::kInteger64:
        return true;
    default:
        return false;
    }
}

// The line's numeric value as a real and, when integral, as a 64-bit integer.
void NumberOfLine(const QueryLine& line, double* real, int64_t* whole, bool* integral) {
    *integral = true;
    switch (static_cast<FieldType>(line.fValueType)) {
    case FieldType::kReal:
        *real = line.fValue.fReal;
        *integral = std::isfinite(*real) && std::trunc(*real) == *real && std::fabs(*real) < 9.2e18;
        *whole = *integral ? static_cast<int64_t>(*real) : 0;
        return;
    case FieldType::kBoolean:
    case FieldType::kInteger:
        *whole = line.fValue.fShort;
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        *whole = line.fValue.fLong;
        break;
    case FieldType::kInteger64:
        *whole = QueryLineInteger64(line);
        break;
    default:
        *integral = false;
        *whole = 0;
        break;
    }
    *real = static_cast<double>(*whole);
}

// The line's value in the field's type; false (the line left as it was) when it does not fit.
bool ConvertLineValue(QueryLine* line, FieldType to) {
    const auto from = static_cast<FieldType>(line->fValueType);
    const bool textual = [](FieldType t) {
        return t == FieldType::kAlpha || t == FieldType::kText;
    }(from);
    if (to == FieldType::kAlpha || to == FieldType::kText) {
        if (!textual) return false;
        line->fValueType = static_cast<uint8_t>(to);
        return true;
    }
    if (!IsNumericType(from) || !IsNumericType(to)) return false;
    double real = 0;
    int64_t whole = 0;
    bool integral = false;
    NumberOfLine(*line, &real, &whole, &integral);
    QueryLineValue value{};
    switch (to) {
    case FieldType::kReal:
        value.fReal = real;
        break;
    case FieldType::kBoolean:
        value.fShort = real != 0 ? 1 : 0;
        break;
    case FieldType::kInteger:
        if (!integral || whole < -32768 || whole > 32767) return false;
        value.fShort = static_cast<int16_t>(whole);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        if (!integral || whole < INT32_MIN || whole > INT32_MAX) return false;
        value.fLong = static_cast<int32_t>(whole);
        break;
    case FieldType::kInteger64:
        if (!integral) return false;
        value.fLong64[0] = static_cast<int32_t>(whole >> 32);
        value.fLong64[1] = static_cast<int32_t>(static_cast<uint32_t>(whole));
        break;
    default:
        return false;
    }
    line->fValue = value;
    line->fValueType = static_cast<uint8_t>(to);
    return true;
}

Handle NewRecordSet(int16_t t) {
    Handle h = NewHandleClear(10);
    if (!h) return nullptr;
    if (ResizeRecordSetBitmap(h, t) != noErr) {
        DisposeHandle(h);
        return nullptr;
    }
    RecordSetClearAll(h, t);
    return h;
}

void FreeSet(Handle* h) {
    if (*h) DisposeHandle(*h);
    *h = nullptr;
}

Handle CopySet(Handle h) {
    if (!h) return nullptr;
    Handle copy = h;
    if (HandToHand(&copy) != noErr) return nullptr;
    return copy;
}

void SetBit(Handle set, int32_t n) {
    if (!set || n < 0 || n / 8 >= GetHandleSize(set)) return;
    (*set)[n / 8] = static_cast<char>(uint8_t((*set)[n / 8]) | (1u << (n % 8)));
}

void ClearBitsFrom(Handle set, int32_t from) {
    if (!set) return;
    const int32_t bits = GetHandleSize(set) * 8;
    for (int32_t n = std::max(from, 0); n < bits; ++n)
        (*set)[n / 8] = static_cast<char>(uint8_t((*set)[n / 8]) & ~(1u << (n % 8)));
}

int32_t TemporaryCount(int16_t t) {
    return RecordSetBitCount(static_cast<int16_t>(-t));
}

// Where the scan's matches go.
struct Delivery {
    bool toSelection = false;
    std::vector<int32_t> selection;
    Handle found = nullptr;
    Handle foundTemporary = nullptr;
};

void Deliver(Delivery& out, int32_t r) {
    if (out.toSelection) {
        out.selection.push_back(r);
    } else if (r >= kQueryTemporaryBase) {
        SetBit(out.foundTemporary, r - kQueryTemporaryBase);
    } else {
        SetBit(out.found, r);
    }
}

void StoreCount(int32_t count) {
    AccessQuerySettings& s = Settings();
    if (s.fCountToField)
        s.fFoundCount = count;
    else
        AccessLanguageServices().SetVariableLongThroughRef(s.fCountVariable, count);
}

// Loads r as the current record of the main table for a test: read-only as asked, the table's
// own read-only state put back after. True when it is loaded.
bool LoadForTest(QueryRun& run, int32_t r, bool readOnly, bool lock) {
    const int16_t t = run.fDefinition.fTable;
    ProcessTableState* state = GetCurrentTableState(t);
    if (!state) return false;
    const uint8_t saved = state->fRecord.fReadOnly;
    state->fRecord.fReadOnly = readOnly ? 1 : 0;
    LoadCurrentRecord(*run.fDatabase, r, t, lock, false);
    state = GetCurrentTableState(t);
    if (!state) return false;
    state->fRecord.fReadOnly = saved;
    Handle buffer = FromRef32As<char*>(state->fRecord.fBuffer);
    run.fDefinition.fMainBuffer = buffer;
    return state->fRecord.fLoaded && buffer && state->fRecord.fCurrentRecord == r;
}

bool HasAddress(DataFileContext& db, int32_t r, int16_t t) {
    int32_t size = 0;
    return GetRecordAddress(db, r, t, &size) > 0;
}

// Appends the temporary records of the set (bit i: record 18,000,000 + i) to the selection.
void AppendTemporaryRecords(Handle temporary, int16_t t) {
    const int16_t tt = static_cast<int16_t>(-t);
    const int32_t extra = RecordSetCount(temporary, tt);
    ProcessTableState* state = GetCurrentTableState(t);
    if (extra <= 0 || !state) return;
    const int32_t size = state->fRecord.fSelectionSize;
    ResizeTableSelection(t, size + extra);
    state = GetCurrentTableState(t);
    if (!state || state->fRecord.fSelectionSize != size + extra) return;
    int32_t p = size;
    for (int32_t i = RecordSetNextRecord(temporary, 0, tt); i >= 0;
         i = RecordSetNextRecord(temporary, i + 1, tt))
        SetSelectedRecordNumber(p++, t, kQueryTemporaryBase + i);
}

} // namespace

void ConvertQueryLineValues(DataFileContext& db, QueryDefinition& d) {
    QueryLine* lines = QueryLines(d);
    QueryLinePath* paths = QueryPaths(d);
    if (!lines || !paths) return;
    for (int32_t j = 0; j < d.fCount; ++j) {
        QueryLine& line = lines[j];
        QueryLineField field;
        if (ResolveQueryLineField(db, d, line, paths[j], &field) &&
            line.fValueType != static_cast<uint8_t>(field.fType) &&
            line.fValueType != kQueryNoValue)
            (void)ConvertLineValue(&line, field.fType);
        if (line.fValueType == static_cast<uint8_t>(FieldType::kBoolean))
            line.fValue.fShort = line.fValue.fShort != 0 ? 1 : 0;
    }
}

int16_t RelationKindOfLine(QueryRun& run, int16_t t, int16_t f, uint8_t* mask) {
    DataFileContext& db = *run.fDatabase;
    const QueryDefinition& d = run.fDefinition;
    if (t == 0 || t == d.fTable) return 0;
    ClearBitInMask(mask, t, kRelationMaskBytes);
    Handle mainDescriptor = d.fDescriptor;
    const int32_t mainFields = mainDescriptor ? DescriptorFieldCount(mainDescriptor) : 0;
    for (int32_t n = 1; n <= mainFields; ++n)
        if (FieldRelatedTable(mainDescriptor, n) == t &&
            FieldRelatedField(mainDescriptor, n) == f &&
            IsRelationAutoManyToOne(db, mainDescriptor, n))
            return 1;
    Handle other = TableDescriptorOf(db, t);
    const int32_t otherFields = other ? DescriptorFieldCount(other) : 0;
    for (int32_t n = 1; n <= otherFields; ++n)
        if (FieldRelatedTable(other, n) == d.fTable && IsRelationAutoOneToMany(db, other, n) &&
            HasAutoRelationTo(db, d.fTable, FieldRelatedField(other, n)))
            return 2;
    std::memset(mask, 0, kRelationMaskBytes);
    return 1;
}

void ScanQueryCandidates(QueryRun& run, bool into, bool lock) {
    DataFileContext& db = *run.fDatabase;
    QueryDefinition& d = run.fDefinition;
    const int16_t t = d.fTable;
    AccessQuerySettings& settings = Settings();
    uint8_t* processMask = StorageProcessServices().RecordLoadTables();
    uint8_t savedMask[kRelationMaskBytes] = {0};
    if (processMask) std::memcpy(savedMask, processMask, kRelationMaskBytes);

    // The tables the lines read: loaded through their relations, the others not.
    uint8_t mask[kRelationMaskBytes];
    std::memset(mask, 0xFF, sizeof mask);
    ClearBitInMask(mask, t, kRelationMaskBytes);
    for (int32_t j = 0; j < d.fCount; ++j) {
        QueryLine& line = QueryLines(d)[j];
        line.fRelatedMany = 0;
        const int16_t kind = RelationKindOfLine(run, line.fTable, line.fField, mask);
        if (kind == 2) QueryLines(d)[j].fRelatedMany = 1;
    }
    if (processMask)
        for (int32_t i = 0; i < kRelationMaskBytes; ++i)
            processMask[i] |= mask[i];

    const int32_t n = RecordSetCount(run.fResult, t);
    Delivery out;
    out.toSelection = !into && (settings.fDestination == 0 || settings.fDestination == 2);
    if (!out.toSelection) {
        out.found = NewRecordSet(t);
        if (gInTransaction) out.foundTemporary = NewRecordSet(static_cast<int16_t>(-t));
    }
    IStorageProgressServices& progress = StorageProgressServices();
    progress.ProgressOpenKind(kNoTitle, kProgressKindQueryScan);
    int32_t found = 0;
    int32_t visited = 0;
    const int32_t maximum = settings.fMaximum;
    std::vector<int32_t> locked;

    // After each record: the stop, a pending language error, the progress and the limit.
    auto afterRecord = [&]() {
        if (AccessProcessServices().LanguageErrorStops()) Interrupted() = 1;
        progress.ProgressSetValue(visited, n, false);
        if (progress.ProgressIsStopped()) Interrupted() = 1;
        return !Interrupted() && !(maximum > 0 && found >= maximum);
    };
    auto matchFound = [&](int32_t r) {
        Deliver(out, r);
        ++found;
    };

    const bool plain = gInTransaction || lock;
    if (!plain && LinesTestableOnImage(run)) {
        // The image scan.
        SequentialRecordReader reader;
        bool open = false;
        Handle list = n > 0 ? StorageProcessServices().NewHandleNoReserve(n * 4) : nullptr;
        int32_t listed = 0;
        if (list && run.fResult) {
            HLock(run.fResult);
            HLock(list);
            const int32_t limit =
                std::min<int32_t>(GetHandleSize(run.fResult) * 8, RecordSetBitCount(t));
            listed =
                std::min(ListSetBits(*run.fResult, reinterpret_cast<int32_t*>(*list), limit), n);
            HUnlock(list);
            HUnlock(run.fResult);
            SortRecordNumbersByAddress(db, t, list, listed, nullptr);
            open = OpenReaderOnList(&reader, t, list, listed);
        } else {
            open = OpenReaderOnRecordSet(&reader, t, run.fResult);
        }
        while (open) {
            Handle image = nullptr;
            const int32_t r = ReaderNext(db, &reader, &image);
            if (r < 0) break;
            ++visited;
            bool undecided = true;
            bool match = false;
            if (image) {
                match = TestLinesOnImage(run, image, &undecided);
                ReleaseReaderImage(&image);
            }
            if (undecided && HasAddress(db, r, t) && LoadForTest(run, r, true, false))
                match = TestLinesOnRecord(run);
            else if (undecided)
                match = false;
            if (match) matchFound(r);
            if (!afterRecord()) break;
        }
        if (open) CloseSequentialReader(&reader);
        if (list) DisposeHandle(list);
    } else if (!plain) {
        // The cursor scan.
        RecordRunCursor cursor;
        OpenRecordRunCursor(&cursor, t, run.fResult);
        for (;;) {
            const int32_t r = RecordRunCursorNext(db, &cursor, nullptr);
            if (r < 0) break;
            ++visited;
            if (HasAddress(db, r, t) && LoadForTest(run, r, true, false) && TestLinesOnRecord(run))
                matchFound(r);
            if (!afterRecord()) break;
        }
        CloseRecordRunCursor(&cursor);
    } else {
        // The plain scan, in number order.
        for (int32_t r = RecordSetNextRecord(run.fResult, 0, t); r >= 0;
             r = RecordSetNextRecord(run.fResult, r + 1, t)) {
            progress.ProgressSetValue(visited, n, false);
            if (progress.ProgressIsStopped()) Interrupted() = 1;
            if (Interrupted()) break;
            ++visited;
            if (HasAddress(db, r, t) && LoadForTest(run, r, false, lock) &&
                TestLinesOnRecord(run)) {
                ProcessTableState* state = GetCurrentTableState(t);
                const bool held = lock && state && state->fRecord.fLocked;
                bool stillMatches = true;
                bool stillHeld = held;
                if (held && settings.fLockWait >= 1) {
                    const uint32_t start = TickCount();
                    while (TickCount() - start < uint32_t(settings.fLockWait)) {
                        StorageProcessServices().DelayCurrentProcess(kQueryLockRetryTicks);
                        StorageProcessServices().YieldNow();
                        if (!HasAddress(db, r, t)) {
                            stillMatches = false;
                            break;
                        }
                        stillMatches = LoadForTest(run, r, false, lock) && TestLinesOnRecord(run);
                        state = GetCurrentTableState(t);
                        stillHeld = state && state->fRecord.fLocked;
                        if (!stillMatches || !stillHeld || Interrupted()) break;
                    }
                }
                if (held && stillMatches && stillHeld) {
                    locked.push_back(r);
                } else if (stillMatches) {
                    matchFound(r);
                    if (lock) UnloadCurrentRecord(db, static_cast<int16_t>(-t));
                }
            }
            if (!afterRecord()) break;
        }
        if (lock) (void)MakeLockedSet(t, static_cast<int32_t>(locked.size()), locked.data());
    }

    // The transaction's temporary records.
    if (gInTransaction && run.fTemporaryResult && !Interrupted() &&
        !(maximum > 0 && found >= maximum)) {
        const int16_t tt = static_cast<int16_t>(-t);
        for (int32_t i = RecordSetNextRecord(run.fTemporaryResult, 0, tt); i >= 0;
             i = RecordSetNextRecord(run.fTemporaryResult, i + 1, tt)) {
            const int32_t r = kQueryTemporaryBase + i;
            ++visited;
            const int32_t leaf = GetTransactionRecord(r, t);
            if (leaf != 0 && leaf != -1 && LoadForTest(run, r, false, false) &&
                TestLinesOnRecord(run))
                matchFound(r);
            if (!afterRecord()) break;
        }
    }

    progress.ProgressClose();
    UnloadCurrentRecord(db, t);
    d.fMainBuffer = nullptr;

    if (into) {
        if (run.fResult && out.found) {
            RecordSetClearAll(run.fResult, t);
            RecordSetUnion(run.fResult, out.found, t);
        }
        if (run.fTemporaryResult && out.foundTemporary) {
            RecordSetClearAll(run.fTemporaryResult, static_cast<int16_t>(-t));
            RecordSetUnion(run.fTemporaryResult, out.foundTemporary, static_cast<int16_t>(-t));
        }
    } else if (out.toSelection) {
        ResizeTableSelection(t, 0);
        ResizeTableSelection(t, static_cast<int32_t>(out.selection.size()));
        for (size_t k = 0; k < out.selection.size(); ++k)
            SetSelectedRecordNumber(static_cast<int32_t>(k), t, out.selection[k]);
        if (ProcessTableState* state = GetCurrentTableState(t)) state->fRecord.fPosition = 0;
        if (settings.fDestination == 2) (void)CutNamedSelection(gQueryDestinationName, t);
    } else if (settings.fDestination == 1) {
        (void)StoreQueryResultInNamedSet(out.found, out.foundTemporary, t);
    } else {
        StoreCount(RecordSetCount(out.found, t) +
                   RecordSetCount(out.foundTemporary, static_cast<int16_t>(-t)));
    }
    FreeSet(&out.found);
    FreeSet(&out.foundTemporary);
    if (processMask) std::memcpy(processMask, savedMask, kRelationMaskBytes);
}

void ExecuteQuery(DataFileContext& db, QueryDefinition& d) {
    const int16_t t = d.fTable;
    AccessQuerySettings& settings = Settings();
    const bool inSelection = settings.fInSelection != 0;
    QueryRun run;
    run.fDatabase = &db;
    run.fDefinition = d;
    const int16_t tt = static_cast<int16_t>(-t);
    run.fResult = NewRecordSet(t);
    if (gInTransaction) run.fTemporaryResult = NewRecordSet(tt);
    bool failed = !run.fResult || (gInTransaction && !run.fTemporaryResult);
    if (!failed && !inSelection) {
        const int32_t temporaries = gInTransaction ? TemporaryCount(t) : 0;
        for (int32_t i = 0; i < temporaries; ++i)
            if (GetTransactionRecord(-(kQueryTemporaryBase + i), t) != -1)
                SetBit(run.fTemporaryResult, i);
        RecordSetFillAll(run.fResult, t);
        gLastError = noErr;
        d.fError = 0;
    } else if (!failed) {
        if (run.fTemporaryResult) RecordSetClearAll(run.fTemporaryResult, tt);
        ProcessTableState* state = GetCurrentTableState(t);
        const int32_t size = state ? state->fRecord.fSelectionSize : 0;
        for (int32_t p = 0; p < size; ++p) {
            const int32_t r = GetSelectedRecordNumber(p, t);
            if (r >= kQueryTemporaryBase)
                SetBit(gInTransaction ? run.fTemporaryResult : nullptr, r - kQueryTemporaryBase);
            else
                SetBit(run.fResult, r);
        }
        run.fStartCopy = CopySet(run.fResult);
        if (run.fTemporaryResult) run.fTemporaryStartCopy = CopySet(run.fTemporaryResult);
        failed = !run.fStartCopy || (run.fTemporaryResult && !run.fTemporaryStartCopy);
    }
    if (failed) {
        d.fError = gLastError = memFullErr;
        FreeSet(&run.fResult);
        FreeSet(&run.fTemporaryResult);
        FreeSet(&run.fStartCopy);
        FreeSet(&run.fTemporaryStartCopy);
        return;
    }
    int32_t parked = 0;
    if (settings.fDestination == 2) parked = PushSelection(t);
    if (d.fRun) {
        ++settings.fNesting;
        bool disabled = false;
        if (inSelection) {
            ProcessTableState* state = GetCurrentTableState(t);
            const int32_t s = state ? state->fRecord.fSelectionSize : 0;
            const int32_t all = CountTableRecords(t);
            const double x = s == 0 || all == 0 ? 0.0 : 100000.0 * s / all;
            const int32_t threshold = state ? state->fTableValues[kQueryThresholdValue] : 0;
            disabled = x <= threshold;
        }
        IStorageProgressServices& progress = StorageProgressServices();
        progress.ProgressOpenKind(kNoTitle, kProgressKindQuery);
        if (settings.fWithLock) {
            SetIndexWalkProgress(true);
            RunIndexPart(run, false);
            SetIndexWalkProgress(false);
            if (!run.fAllByIndex) ScanQueryCandidates(run, true, false);
            run.fAllByIndex = 0;
            disabled = true;
            settings.fInSelection = 1;
            FreeSet(&run.fStartCopy);
            FreeSet(&run.fTemporaryStartCopy);
            run.fStartCopy = CopySet(run.fResult);
            run.fTemporaryStartCopy = CopySet(run.fTemporaryResult);
        }
        SetIndexWalkProgress(true);
        RunIndexPart(run, disabled);
        SetIndexWalkProgress(false);
        if (!run.fAllByIndex) {
            ScanQueryCandidates(run, false, settings.fWithLock != 0);
        } else {
            const int32_t m = settings.fMaximum;
            const int32_t h = RecordSetCount(run.fResult, t);
            if (m > 0 && h > m) {
                HLock(run.fResult);
                const int32_t from = FindNthSetBit(*run.fResult, m);
                HUnlock(run.fResult);
                ClearBitsFrom(run.fResult, from);
                if (run.fTemporaryResult) RecordSetClearAll(run.fTemporaryResult, tt);
            } else if (m > 0 && run.fTemporaryResult) {
                // At most m - h temporary records, the lowest numbers first.
                int32_t kept = 0;
                for (int32_t i = RecordSetNextRecord(run.fTemporaryResult, 0, tt); i >= 0;
                     i = RecordSetNextRecord(run.fTemporaryResult, i + 1, tt)) {
                    if (kept >= m - h) {
                        ClearBitsFrom(run.fTemporaryResult, i);
                        break;
                    }
                    ++kept;
                }
            }
            if (settings.fDestination == 0 || settings.fDestination == 2) {
                if (ProcessTableState* state = GetCurrentTableState(t))
                    state->fRecord.fPosition = 0;
                SelectionFromRecordSet(run.fResult, t);
                // The temporary records found follow, as the scans deliver them.
                if (run.fTemporaryResult) AppendTemporaryRecords(run.fTemporaryResult, t);
                if (settings.fDestination == 2) (void)CutNamedSelection(gQueryDestinationName, t);
            } else if (settings.fDestination == 1) {
                (void)StoreQueryResultInNamedSet(run.fResult, run.fTemporaryResult, t);
            } else {
                StoreCount(RecordSetCount(run.fResult, t) +
                           RecordSetCount(run.fTemporaryResult, tt));
            }
        }
        progress.ProgressClose();
        if (settings.fDestination == 0 || settings.fDestination == 2) UnloadCurrentRecord(db, t);
        --settings.fNesting;
    }
    FreeSet(&run.fStartCopy);
    FreeSet(&run.fTemporaryStartCopy);
    if (settings.fDestination == 2) PopSelection(parked);
    FreeSet(&run.fResult);
    FreeSet(&run.fTemporaryResult);
    d.fLines = run.fDefinition.fLines;
    d.fPaths = run.fDefinition.fPaths;
}

void RunQuery(DataFileContext& db, int16_t t, bool byForm, Handle* lines, Handle* paths,
              int16_t* count, bool discardLines, bool newWindow) {
    AccessQuerySettings& settings = Settings();
    const int16_t callerCount = *count;
    bool formCancelled = false;
    bool run = false;
    QueryDefinition d;
    d.fTable = t;
    d.fDescriptor = TableDescriptorOf(db, t);
    d.fCallerLines = lines;
    d.fCallerPaths = paths;
    d.fCallerCount = count;
    if (callerCount >= 1) {
        d.fLines = *lines;
        d.fPaths = *paths;
        d.fCount = callerCount;
        run = d.fLines && d.fPaths &&
              GetHandleSize(d.fLines) >= Size(sizeof(QueryLine)) * callerCount &&
              GetHandleSize(d.fPaths) >= Size(sizeof(QueryLinePath)) * callerCount;
        if (!run) d.fCount = 0;
    } else if (byForm) {
        if (callerCount < 0) {
            if (*lines) DisposeHandle(*lines);
            if (*paths) DisposeHandle(*paths);
            *lines = *paths = nullptr;
            *count = 0;
        }
        d.fLines = NewHandle(0);
        d.fPaths = NewHandle(0);
        d.fCount = 0;
        if (RunQueryByForm(db, d, newWindow)) {
            CollectFormQueryLines(db, d);
            run = true;
        } else {
            formCancelled = true;
        }
    } else {
        if (InitQueryDefinition(db, &d)) {
            if (settings.fWebEditor)
                RunWebQueryForm(db, d);
            else
                RunQueryEditor(db, d);
        }
        run = d.fRun != 0;
    }
    if (d.fCount <= 0) run = false;
    Interrupted() = run ? 0 : 1;
    if (run) {
        ConvertQueryLineValues(db, d);
        d.fRun = 1;
        ExecuteQuery(db, d);
    }
    if (discardLines || (formCancelled && d.fCount <= 0)) {
        if (d.fLines) DisposeHandle(d.fLines);
        if (d.fPaths) DisposeHandle(d.fPaths);
        d.fLines = d.fPaths = nullptr;
        d.fCount = 0;
    }
    *lines = d.fLines;
    *paths = d.fPaths;
    *count = static_cast<int16_t>(-d.fCount);
    int16_t* ok = AccessProcessServices().OKValue();
    *ok = Interrupted() ? 0 : 1;
    AccessLanguageServices().StoreOKVariable(*ok);
    if (!settings.fWebEditor && callerCount <= 0) AccessDialogServices().RedrawCurrentWindow();
    settings.fInSelection = 0;
    settings.fWithLock = 0;
}
