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
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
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

Handle NewRecordSet(const DataFileContext& db, int16_t t) {
    Handle h = NewHandleClear(10);
    if (!h) return nullptr;
    if (ResizeRecordSetBitmap(db, h, t) != noErr) {
        DisposeHandle(h);
        return nullptr;
    }
    RecordSetClearAll(db, h, t);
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

int32_t TemporaryCount(const DataFileContext& db, int16_t t) {
    return RecordSetBitCount(db, static_cast<int16_t>(-t));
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
void AppendTemporaryRecords(const DataFileContext& db, Handle temporary, int16_t t) {
    const int16_t tt = static_cast<int16_t>(-t);
    const int32_t extra = RecordSetCount(db, temporary, tt);
    ProcessTableState* state = GetCurrentTableState(t);
    if (extra <= 0 || !state) return;
    const int32_t size = state->fRecord.fSelectionSize;
    ResizeTableSelection(db, t, size + extra);
    state = GetCurrentTableState(t);
    if (!state || state->fRecord.fSelectionSize != size + extra) return;
    int32_t p = size;
    for (int32_t i = RecordSetNextRecord(db, temporary, 0, tt); i >= 0;
         i = RecordSetNextRecord(db, temporary, i + 1, tt))
        SetSelectedRecordNumber(p++, t, kQueryTemporaryBase + i);
}

// The process's mask of the tables whose records a record load brings along (storage's record
// load tables): a scan widens it for the tables its lines reach through relations, and it is
// given back as it was on every way out of the scan.
class RecordLoadMaskScope {
public:
    RecordLoadMaskScope() : fMask(StorageProcessServices().RecordLoadTables()) {
        if (fMask) std::memcpy(fSaved, fMask, kRelationMaskBytes);
    }
    ~RecordLoadMaskScope() {
        if (fMask) std::memcpy(fMask, fSaved, kRelationMaskBytes);
    }
    RecordLoadMaskScope(const RecordLoadMaskScope&) = delete;
    RecordLoadMaskScope& operator=(const RecordLoadMaskScope&) = delete;
    void Widen(const uint8_t* mask) {
        if (!fMask) return;
        for (int32_t i = 0; i < kRelationMaskBytes; ++i)
            fMask[i] |= mask[i];
    }

private:
    uint8_t* fMask;
    uint8_t fSaved[kRelationMaskBytes] = {0};
};

// One scan of a run's candidates against its lines after the index part: where the matches go,
// the counts, the records held locked; every step of the scan takes it.
struct CandidateScan {
    CandidateScan(QueryRun& r, bool i, bool l)
        : run(r), db(*r.fDatabase), t(r.fDefinition.fTable), into(i), lock(l), settings(Settings()),
          progress(StorageProgressServices()) {}
    QueryRun& run;
    DataFileContext& db;
    const int16_t t;
    const bool into;
    const bool lock;
    AccessQuerySettings& settings;
    IStorageProgressServices& progress;
    Delivery out;
    int32_t candidates = 0;
    int32_t found = 0;
    int32_t visited = 0;
    std::vector<int32_t> locked;

    bool Full() const { return settings.fMaximum > 0 && found >= settings.fMaximum; }
    void Found(int32_t r) {
        Deliver(out, r);
        ++found;
    }
    // After each record: the stop, a pending language error, the progress and the limit; false
    // when the scan ends.
    bool AfterRecord() {
        if (AccessProcessServices().LanguageErrorStops()) Interrupted() = 1;
        progress.ProgressSetValue(visited, candidates, false);
        if (progress.ProgressIsStopped()) Interrupted() = 1;
        return !Interrupted() && !Full();
    }
};

// The tables the lines read: loaded through their relations, the others not; a line through a
// one-to-many relation is marked as such.
void MarkLineRelations(CandidateScan& s, RecordLoadMaskScope& scope) {
    QueryDefinition& d = s.run.fDefinition;
    uint8_t mask[kRelationMaskBytes];
    std::memset(mask, 0xFF, sizeof mask);
    ClearBitInMask(mask, s.t, kRelationMaskBytes);
    for (int32_t j = 0; j < d.fCount; ++j) {
        QueryLine& line = QueryLines(d)[j];
        line.fRelatedMany = 0;
        const int16_t kind = RelationKindOfLine(s.run, line.fTable, line.fField, mask);
        if (kind == 2) QueryLines(d)[j].fRelatedMany = 1;
    }
    scope.Widen(mask);
}

// The sets the matches go into (none for a selection destination, which takes them in order).
void StartDelivery(CandidateScan& s) {
    s.candidates = RecordSetCount(s.db, s.run.fResult, s.t);
    const uint8_t destination = s.settings.fDestination;
    s.out.toSelection = !s.into && (destination == 0 || destination == 2);
    if (!s.out.toSelection) {
        s.out.found = NewRecordSet(s.db, s.t);
        if (gInTransaction) s.out.foundTemporary = NewRecordSet(s.db, static_cast<int16_t>(-s.t));
    }
}

// A candidate that its image could not decide, loaded and tested.
bool LoadAndTestCandidate(CandidateScan& s, int32_t r) {
    return HasAddress(s.db, r, s.t) && LoadForTest(s.run, r, true, false) &&
           TestLinesOnRecord(s.run);
}

// The image scan: the candidates' blocks read in the order of their places, each tested where it
// lies. False when the plan could not be made (nothing visited then).
bool ScanOnImages(CandidateScan& s, ImageLineTests& tests) {
    Handle set = s.run.fResult;
    if (!set) return false;
    RecordPlaceScan places;
    HLock(set);
    const int32_t limit = std::min<int32_t>(GetHandleSize(set) * 8, RecordSetBitCount(s.db, s.t));
    const bool open = places.Open(s.db, s.t, reinterpret_cast<const uint8_t*>(*set), limit);
    HUnlock(set);
    if (!open) return false;
    RecordPlaceScan::Item item;
    while (places.Next(&item)) {
        ++s.visited;
        bool undecided = true;
        bool match = false;
        if (item.fImage) match = TestImageLines(tests, item.fImage, item.fLength, &undecided);
        // A block lent from the image cache goes back before anything loads or yields.
        places.GiveBack();
        if (undecided) match = LoadAndTestCandidate(s, item.fNumber);
        if (match) s.Found(item.fNumber);
        if (!s.AfterRecord()) break;
    }
    return true;
}

// The image scan in the little memory of the sequential reader: runs of adjacent records read
// with one read each, in the order of their addresses.
void ScanWithReader(CandidateScan& s, ImageLineTests& tests) {
    SequentialRecordReader reader;
    bool open = false;
    const int32_t n = s.candidates;
    Handle list = n > 0 ? StorageProcessServices().NewHandleNoReserve(n * 4) : nullptr;
    if (list && s.run.fResult) {
        HLock(s.run.fResult);
        HLock(list);
        const int32_t limit =
            std::min<int32_t>(GetHandleSize(s.run.fResult) * 8, RecordSetBitCount(s.db, s.t));
        const int32_t listed =
            std::min(ListSetBits(*s.run.fResult, reinterpret_cast<int32_t*>(*list), limit), n);
        HUnlock(list);
        HUnlock(s.run.fResult);
        SortRecordNumbersByAddress(s.db, s.t, list, listed, nullptr);
        open = OpenReaderOnList(&reader, s.t, list, listed);
    } else {
        open = OpenReaderOnRecordSet(s.db, &reader, s.t, s.run.fResult);
    }
    while (open) {
        Handle image = nullptr;
        const int32_t r = ReaderNext(s.db, &reader, &image);
        if (r < 0) break;
        ++s.visited;
        const uint8_t* bytes =
            image ? reinterpret_cast<const uint8_t*>(*image) + kCachedImagePrefixSize : nullptr;
        const int32_t length = image ? CacheGetHandleSize(image) - kCachedImagePrefixSize : 0;
        bool undecided = true;
        bool match = false;
        if (bytes) match = TestImageLines(tests, bytes, length, &undecided);
        ReleaseReaderImage(&image);
        if (undecided) match = LoadAndTestCandidate(s, r);
        if (match) s.Found(r);
        if (!s.AfterRecord()) break;
    }
    if (open) CloseSequentialReader(&reader);
    if (list) DisposeHandle(list);
}

// The cursor scan: records with cached images first, then by number, each loaded.
void ScanWithCursor(CandidateScan& s) {
    RecordRunCursor cursor;
    OpenRecordRunCursor(s.db, &cursor, s.t, s.run.fResult);
    for (;;) {
        const int32_t r = RecordRunCursorNext(s.db, &cursor, nullptr);
        if (r < 0) break;
        ++s.visited;
        if (HasAddress(s.db, r, s.t) && LoadForTest(s.run, r, true, false) &&
            TestLinesOnRecord(s.run))
            s.Found(r);
        if (!s.AfterRecord()) break;
    }
    CloseRecordRunCursor(&cursor);
}

// A match that the scan with lock found held by another process: waited for as the settings
// say, as long as it still matches. True when it still matches; *held whether it is still held.
bool WaitForHeldMatch(CandidateScan& s, int32_t r, bool* held) {
    if (s.settings.fLockWait < 1) return true;
    const uint32_t start = TickCount();
    bool stillMatches = true;
    while (TickCount() - start < uint32_t(s.settings.fLockWait)) {
        StorageProcessServices().DelayCurrentProcess(kQueryLockRetryTicks);
        StorageProcessServices().YieldNow();
        if (!HasAddress(s.db, r, s.t)) return false;
        stillMatches = LoadForTest(s.run, r, false, s.lock) && TestLinesOnRecord(s.run);
        ProcessTableState* state = GetCurrentTableState(s.t);
        *held = state && state->fRecord.fLocked;
        if (!stillMatches || !*held || Interrupted()) break;
    }
    return stillMatches;
}

// The plain scan, in number order: inside a transaction or with lock, every candidate loaded as
// the process's current record; with lock, a match another process holds goes to the locked set.
void ScanInNumberOrder(CandidateScan& s) {
    for (int32_t r = RecordSetNextRecord(s.db, s.run.fResult, 0, s.t); r >= 0;
         r = RecordSetNextRecord(s.db, s.run.fResult, r + 1, s.t)) {
        s.progress.ProgressSetValue(s.visited, s.candidates, false);
        if (s.progress.ProgressIsStopped()) Interrupted() = 1;
        if (Interrupted()) break;
        ++s.visited;
        if (HasAddress(s.db, r, s.t) && LoadForTest(s.run, r, false, s.lock) &&
            TestLinesOnRecord(s.run)) {
            ProcessTableState* state = GetCurrentTableState(s.t);
            const bool held = s.lock && state && state->fRecord.fLocked;
            bool stillHeld = held;
            const bool stillMatches = !held || WaitForHeldMatch(s, r, &stillHeld);
            if (held && stillMatches && stillHeld) {
                s.locked.push_back(r);
            } else if (stillMatches) {
                s.Found(r);
                if (s.lock) UnloadCurrentRecord(s.db, static_cast<int16_t>(-s.t));
            }
        }
        if (!s.AfterRecord()) break;
    }
    if (s.lock)
        (void)MakeLockedSet(s.db, s.t, static_cast<int32_t>(s.locked.size()), s.locked.data());
}

// The transaction's temporary records, after the others.
void ScanTemporaryRecords(CandidateScan& s) {
    if (!gInTransaction || !s.run.fTemporaryResult || Interrupted() || s.Full()) return;
    const int16_t tt = static_cast<int16_t>(-s.t);
    for (int32_t i = RecordSetNextRecord(s.db, s.run.fTemporaryResult, 0, tt); i >= 0;
         i = RecordSetNextRecord(s.db, s.run.fTemporaryResult, i + 1, tt)) {
        const int32_t r = kQueryTemporaryBase + i;
        ++s.visited;
        const int32_t leaf = GetTransactionRecord(r, s.t);
        if (leaf != 0 && leaf != -1 && LoadForTest(s.run, r, false, false) &&
            TestLinesOnRecord(s.run))
            s.Found(r);
        if (!s.AfterRecord()) break;
    }
}

// The matches into the run's result sets, or to the destination.
void DeliverScan(CandidateScan& s) {
    QueryRun& run = s.run;
    const int16_t t = s.t;
    const int16_t tt = static_cast<int16_t>(-t);
    if (s.into) {
        if (run.fResult && s.out.found) {
            RecordSetClearAll(s.db, run.fResult, t);
            RecordSetUnion(s.db, run.fResult, s.out.found, t);
        }
        if (run.fTemporaryResult && s.out.foundTemporary) {
            RecordSetClearAll(s.db, run.fTemporaryResult, tt);
            RecordSetUnion(s.db, run.fTemporaryResult, s.out.foundTemporary, tt);
        }
    } else if (s.out.toSelection) {
        ResizeTableSelection(s.db, t, 0);
        ResizeTableSelection(s.db, t, static_cast<int32_t>(s.out.selection.size()));
        for (size_t k = 0; k < s.out.selection.size(); ++k)
            SetSelectedRecordNumber(static_cast<int32_t>(k), t, s.out.selection[k]);
        if (ProcessTableState* state = GetCurrentTableState(t)) state->fRecord.fPosition = 0;
        if (s.settings.fDestination == 2) (void)CutNamedSelection(gQueryDestinationName, t);
    } else if (s.settings.fDestination == 1) {
        (void)StoreQueryResultInNamedSet(s.db, s.out.found, s.out.foundTemporary, t);
    } else {
        StoreCount(RecordSetCount(s.db, s.out.found, t) +
                   RecordSetCount(s.db, s.out.foundTemporary, tt));
    }
    FreeSet(&s.out.found);
    FreeSet(&s.out.foundTemporary);
}

// --- the run ---

void FreeRunSets(QueryRun& run) {
    FreeSet(&run.fResult);
    FreeSet(&run.fTemporaryResult);
    FreeSet(&run.fStartCopy);
    FreeSet(&run.fTemporaryStartCopy);
}

// The start sets: every record (and every live temporary record of the transaction), or the
// current selection with its copy. False without memory (the error set in the caller's
// definition d, the sets freed).
bool MakeStartSets(QueryRun& run, QueryDefinition& d, bool inSelection) {
    const DataFileContext& db = *run.fDatabase;
    const int16_t t = d.fTable;
    const int16_t tt = static_cast<int16_t>(-t);
    run.fResult = NewRecordSet(db, t);
    if (gInTransaction) run.fTemporaryResult = NewRecordSet(db, tt);
    bool failed = !run.fResult || (gInTransaction && !run.fTemporaryResult);
    if (!failed && !inSelection) {
        const int32_t temporaries = gInTransaction ? TemporaryCount(db, t) : 0;
        for (int32_t i = 0; i < temporaries; ++i)
            if (GetTransactionRecord(-(kQueryTemporaryBase + i), t) != -1)
                SetBit(run.fTemporaryResult, i);
        RecordSetFillAll(db, run.fResult, t);
        gLastError = noErr;
        d.fError = 0;
    } else if (!failed) {
        if (run.fTemporaryResult) RecordSetClearAll(db, run.fTemporaryResult, tt);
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
        FreeRunSets(run);
    }
    return !failed;
}

// A query in a selection of s of the table's records takes no index when 100000 x s / all is at
// most the table's threshold.
bool SelectionTakesNoIndex(DataFileContext& db, int16_t t) {
    ProcessTableState* state = GetCurrentTableState(t);
    const int32_t s = state ? state->fRecord.fSelectionSize : 0;
    const int32_t all = CountTableRecords(db, t);
    const double x = s == 0 || all == 0 ? 0.0 : 100000.0 * s / all;
    const int32_t threshold = state ? state->fTableValues[kQueryThresholdValue] : 0;
    return x <= threshold;
}

// A query with lock first finds its matches without lock: they become the start set of the
// pass with lock, which takes no index and runs in that selection.
void FindBeforeLocking(QueryRun& run) {
    SetIndexWalkProgress(true);
    RunIndexPart(run, false);
    SetIndexWalkProgress(false);
    if (!run.fAllByIndex) ScanQueryCandidates(run, true, false);
    run.fAllByIndex = 0;
    Settings().fInSelection = 1;
    FreeSet(&run.fStartCopy);
    FreeSet(&run.fTemporaryStartCopy);
    run.fStartCopy = CopySet(run.fResult);
    run.fTemporaryStartCopy = CopySet(run.fTemporaryResult);
}

// A result all by index within the maximum: the lowest record numbers, temporary records only
// while the maximum leaves room for them.
void LimitIndexResult(QueryRun& run) {
    const DataFileContext& db = *run.fDatabase;
    const int16_t tt = static_cast<int16_t>(-run.fDefinition.fTable);
    const int32_t m = Settings().fMaximum;
    const int32_t h = RecordSetCount(db, run.fResult, run.fDefinition.fTable);
    if (m > 0 && h > m) {
        HLock(run.fResult);
        const int32_t from = FindNthSetBit(*run.fResult, m);
        HUnlock(run.fResult);
        ClearBitsFrom(run.fResult, from);
        if (run.fTemporaryResult) RecordSetClearAll(db, run.fTemporaryResult, tt);
    } else if (m > 0 && run.fTemporaryResult) {
        // At most m - h temporary records, the lowest numbers first.
        int32_t kept = 0;
        for (int32_t i = RecordSetNextRecord(db, run.fTemporaryResult, 0, tt); i >= 0;
             i = RecordSetNextRecord(db, run.fTemporaryResult, i + 1, tt)) {
            if (kept >= m - h) {
                ClearBitsFrom(run.fTemporaryResult, i);
                break;
            }
            ++kept;
        }
    }
}

// A result all by index to the destination.
void DeliverIndexResult(QueryRun& run) {
    const DataFileContext& db = *run.fDatabase;
    const int16_t t = run.fDefinition.fTable;
    AccessQuerySettings& settings = Settings();
    LimitIndexResult(run);
    if (settings.fDestination == 0 || settings.fDestination == 2) {
        if (ProcessTableState* state = GetCurrentTableState(t)) state->fRecord.fPosition = 0;
        SelectionFromRecordSet(db, run.fResult, t);
        // The temporary records found follow, as the scans deliver them.
        if (run.fTemporaryResult) AppendTemporaryRecords(db, run.fTemporaryResult, t);
        if (settings.fDestination == 2) (void)CutNamedSelection(gQueryDestinationName, t);
    } else if (settings.fDestination == 1) {
        (void)StoreQueryResultInNamedSet(db, run.fResult, run.fTemporaryResult, t);
    } else {
        StoreCount(RecordSetCount(db, run.fResult, t) +
                   RecordSetCount(db, run.fTemporaryResult, static_cast<int16_t>(-t)));
    }
}

// The lines run: the pass before locking, the index part, then the scan or the index's result.
void RunQueryLines(DataFileContext& db, QueryRun& run, bool inSelection) {
    AccessQuerySettings& settings = Settings();
    const int16_t t = run.fDefinition.fTable;
    ++settings.fNesting;
    bool disabled = inSelection && SelectionTakesNoIndex(db, t);
    IStorageProgressServices& progress = StorageProgressServices();
    progress.ProgressOpenKind(kNoTitle, kProgressKindQuery);
    if (settings.fWithLock) {
        FindBeforeLocking(run);
        disabled = true;
    }
    SetIndexWalkProgress(true);
    RunIndexPart(run, disabled);
    SetIndexWalkProgress(false);
    if (!run.fAllByIndex)
        ScanQueryCandidates(run, false, settings.fWithLock != 0);
    else
        DeliverIndexResult(run);
    progress.ProgressClose();
    if (settings.fDestination == 0 || settings.fDestination == 2) UnloadCurrentRecord(db, t);
    --settings.fNesting;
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
    RecordLoadMaskScope mask;
    CandidateScan scan(run, into, lock);
    MarkLineRelations(scan, mask);
    StartDelivery(scan);
    scan.progress.ProgressOpenKind(kNoTitle, kProgressKindQueryScan);
    if (gInTransaction || lock) {
        ScanInNumberOrder(scan);
    } else if (LinesTestableOnImage(run)) {
        ImageLineTests tests;
        PrepareImageLineTests(run, &tests);
        if (!ScanOnImages(scan, tests)) ScanWithReader(scan, tests);
    } else {
        ScanWithCursor(scan);
    }
    ScanTemporaryRecords(scan);
    scan.progress.ProgressClose();
    UnloadCurrentRecord(scan.db, scan.t);
    run.fDefinition.fMainBuffer = nullptr;
    DeliverScan(scan);
}

void ExecuteQuery(DataFileContext& db, QueryDefinition& d) {
    AccessQuerySettings& settings = Settings();
    const bool inSelection = settings.fInSelection != 0;
    QueryRun run;
    run.fDatabase = &db;
    run.fDefinition = d;
    if (!MakeStartSets(run, d, inSelection)) return;
    int32_t parked = 0;
    if (settings.fDestination == 2) parked = PushSelection(d.fTable);
    if (d.fRun) RunQueryLines(db, run, inSelection);
    FreeSet(&run.fStartCopy);
    FreeSet(&run.fTemporaryStartCopy);
    if (settings.fDestination == 2) PopSelection(db, parked);
    FreeRunSets(run);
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
