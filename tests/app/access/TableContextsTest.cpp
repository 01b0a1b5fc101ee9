// Table contexts over a real data file: a table walked in its three selection forms and a
// subtable over the current record's sub-records, positions outside the selection, deletion of
// a position, of the only record and of a locked record, records and sub-records created (and
// refused for want of memory or of the create right), appending in bitmap order and a temporary
// record inside a transaction, positions of records, highlighted records deleted, and the
// values an automatic relation assigns.
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <functional>
#include <string>
#include <vector>

#include "ByValue.h"
#include "PascalStrings.h"
#include "RecordSavingTestSupport.h"
#include "access/CurrentRecords.h"
#include "access/RecordBuffers.h"
#include "access/RecordDeletion.h"
#include "access/Selections.h"
#include "access/TableContexts.h"
#include "access/TableRights.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "access/VUserSet.h"
#include "dbfiles/StructureOpen.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/descriptors/FieldInfo.h"
#include "storage/internal/records/RecordSaving.h"
#include "storage/internal/transactions/Transactions.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kzaccesstest::RecordingDialogs;
using kzaccesstest::SavingTest;
using kztest::Bytes;

constexpr int32_t kSubtableField = 7;
constexpr int16_t kClerks = 1;

// The dialogs' alerts, with the message alert's texts.
class MessageDialogs final : public RecordingDialogs {
public:
    void AlertMessage(const unsigned char* text) override {
        messages.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    std::vector<std::string> messages;
};

// The progress window's calls; a stop once `stopAfter` values were shown (-1: never).
class RecordingProgress final : public IStorageProgressServices {
public:
    RecordingProgress() { SetStorageProgressServices(this); }
    ~RecordingProgress() { SetStorageProgressServices(nullptr); }
    void ProgressOpenKind(ConstStr255Param, int16_t kind) override { kinds.push_back(kind); }
    void ProgressSetValue(int32_t value, int32_t maximum, bool) override {
        values.emplace_back(value, maximum);
    }
    bool ProgressIsStopped() override {
        return stopAfter >= 0 && int32_t(values.size()) >= stopAfter;
    }
    void ProgressClose() override { ++closes; }
    std::vector<int16_t> kinds;
    std::vector<std::pair<int32_t, int32_t>> values;
    int closes = 0;
    int32_t stopAfter = -1;
};

std::string Item(int16_t list, int16_t item) {
    Str255 text = {0};
    GetIndString(text, list, item);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A context, released when it goes.
struct Context {
    explicit Context(Handle descriptor) : c(MakeTableContext(GetOpenDataFile(), descriptor)) {}
    ~Context() {
        if (c) c->Release();
    }
    VDBTableContext* operator->() const { return c; }
    VDBTableContext* c;
};

enum class Form { kFlat, kBitmap, kPaged };

class TableContexts : public SavingTest {
protected:
    void SetUp() override {
        // The application's texts, loaded once before the base counts the blocks in use.
        resources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GE(resources, 0);
        for (int16_t item : {kSomeRecordsNotDeletedItem, kRecordInUseItem})
            Item(kTableContextMessages, item);
        Item(kRecordEntryMessages, kNoCreateRightItem);
        SavingTest::SetUp();
        if (indexedTable) BuildIndexedTable();
        SetAccessDialogServices(&messages);
        gAccessError = 0;
    }
    void TearDown() override {
        ReleaseFill();
        SetAccessDialogServices(&dialogs);
        SavingTest::TearDown();
        if (resources >= 0) CloseResFile(resources);
    }

    ProcessTableState* State() { return GetCurrentTableState(1); }
    // n records saved, numbers 0 to n - 1.
    void SaveRecords(int32_t n) {
        for (int32_t k = 0; k < n; ++k)
            SaveNew(SampleValues(uint32_t(k + 1)));
        UnloadCurrentRecord(open.db, 1);
    }
    // The selection of the records in the form.
    void Select(Form form, const std::vector<int32_t>& records) {
        ResizeTableSelection(open.db, 1, 0);
        if (form == Form::kBitmap) {
            SelectAllRecords(*GetOpenDataFile(), 1);
            ASSERT_EQ(1, State()->fBitmap);
            Handle bitmap = FromRef32As<char*>(State()->fSelection);
            std::memset(*bitmap, 0, size_t(GetHandleSize(bitmap)));
            for (int32_t r : records)
                (*bitmap)[r / 8] = char((*bitmap)[r / 8] | (1 << (r % 8)));
            State()->fRecord.fSelectionSize = int32_t(records.size());
            State()->fLeadingRun = SelectionLeadingRun(bitmap);
        } else {
            ResizeTableSelection(open.db, 1, int32_t(records.size()));
            if (form == Form::kPaged) {
                ASSERT_EQ(noErr, SpillSelectionToFile(1, -1));
            }
            for (size_t i = 0; i < records.size(); ++i)
                SetSelectedRecordNumber(int32_t(i), 1, records[i]);
        }
        UnloadCurrentRecord(open.db, 1);
        State()->fRecord.fPosition = -1;
    }
    // n entries: records 0 and 1 in turn.
    static std::vector<int32_t> Alternating(int32_t n) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(i % 2);
        return out;
    }
    std::vector<int32_t> Selected() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < State()->fRecord.fSelectionSize; ++i)
            out.push_back(GetSelectedRecordNumber(i, 1));
        return out;
    }
    // Password tables with the designer, "Member" (user 2, in group kClerks) and "Outsider"
    // (user 3); the given groups of table 1; the running process acts for the user.
    void ActAs(int16_t user, int16_t createGroup, int16_t deleteGroup) {
        PutTables(kzaccesstest::Table(
                      {{"Designer", "des", ""}, {"Member", "mem", ""}, {"Outsider", "out", ""}},
                      {{"Clerks", {2}}}),
                  kzaccesstest::Table({}, {}));
        Bytes prefs(PrefsTableEntryAt(1) + kPrefsTableEntrySize, 0);
        prefs[1] = 1;
        prefs[kPrefsVersionAt] = 15;
        const int32_t entry = PrefsTableEntryAt(1);
        prefs[entry + kTableEntryCreateGroup + 1] = uint8_t(createGroup);
        prefs[entry + kTableEntryDeleteGroup + 1] = uint8_t(deleteGroup);
        AccessTest::Put(kzpseudotest::Code("PRKz"), 0, prefs);
        ASSERT_EQ(noErr, gSecurityManager->OpenProviderWith(nullptr));
        const char* passwords[] = {"des", "mem", "out"};
        VSecurityToken* token =
            gSecurityManager->GetUserToken(user, kztest::PStr(passwords[user - 1]), false);
        ASSERT_NE(nullptr, token);
        kzaccesstest::FakeProcesses::Put(&processes.current, token);
        token->Release();
        processes.structureOpen = true;
    }
    // Takes the cache's free room in locked blocks, so that every further cache block comes
    // from the heap, where a failing allocation step can refuse it.
    // A pass again as long as the last one took some room (the purge frees cached items as the
    // cache fills up).
    void FillCache() {
        for (size_t before = SIZE_MAX; before != fill.size();) {
            before = fill.size();
            for (int32_t size = 1 << 20; size >= 16;) {
                Handle h = CacheNewHandle(size, kCacheKindSelection);
                if (h && !IsCacheHandle(h)) CacheDisposeHandle(h);
                if (!h || !IsCacheHandle(h)) {
                    size /= 2;
                    continue;
                }
                CacheHLock(h);
                fill.push_back(h);
            }
        }
    }
    void ReleaseFill() {
        for (Handle h : fill) {
            CacheHUnlock(h);
            CacheDisposeHandle(h);
        }
        fill.clear();
    }
    // Runs the creation with its 1st, 2nd, … allocation failing, until a run ends before its
    // failing step. After a run that answered 0 the check `unchanged` runs; after one that
    // answered 1 the check `made`, then `reset` puts the starting state back.
    void CreateFailingEachStep(VDBTableContext* context, const std::function<void()>& unchanged,
                               const std::function<void()>& made,
                               const std::function<void()>& reset) {
        int made1 = 0;
        for (long step = 1; step < 2000; ++step) {
            FillCache();
            kzplat::FailStep(kzplat::StepKind::Allocation, step);
            const int16_t answer = context->CreateRecord();
            const bool reached = kzplat::StepsCounted(kzplat::StepKind::Allocation) >= step;
            kzplat::FailStep(kzplat::StepKind::Allocation, 0);
            ReleaseFill();
            SCOPED_TRACE("failing step " + std::to_string(step));
            if (answer == 1) {
                ++made1;
                made();
                reset();
            } else {
                EXPECT_TRUE(reached) << "a creation without a fault failed";
                unchanged();
            }
            if (::testing::Test::HasFailure() || !reached) {
                EXPECT_GT(made1, 0);
                return;
            }
        }
        ADD_FAILURE() << "the runs did not end";
    }

    MessageDialogs messages;
    int16_t resources = -1;
    // SetUp builds the indexed table (the subtable's among it); a fixture builds its own.
    bool indexedTable = true;
    std::vector<Handle> fill;
};

class TableForms : public TableContexts, public ::testing::WithParamInterface<Form> {};

INSTANTIATE_TEST_SUITE_P(Forms, TableForms,
                         ::testing::Values(Form::kFlat, Form::kBitmap, Form::kPaged),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             return std::string(info.param == Form::kFlat     ? "Flat"
                                                : info.param == Form::kBitmap ? "Bitmap"
                                                                              : "Paged");
                         });

TEST_P(TableForms, ATableIsWalkedBothWays) {
    SaveRecords(6);
    const std::vector<int32_t> records = {0, 2, 3, 5};
    Select(GetParam(), records);
    Context context(table);
    ASSERT_NE(nullptr, context.c);
    EXPECT_EQ(4, context->CountRecords());
    EXPECT_EQ(-1, context->CurrentPosition());
    EXPECT_FALSE(context->HasPrevious()) << "no record is current";
    EXPECT_FALSE(context->HasNext());
    for (int32_t p = 0; p < 4; ++p) {
        ASSERT_EQ(1, context->GotoPosition(p, false, false)) << p;
        EXPECT_EQ(records[p], GetCurrentRecordNumber(1));
        EXPECT_EQ(p, context->CurrentPosition());
        EXPECT_EQ(p > 0, context->HasPrevious()) << p;
        EXPECT_EQ(p < 3, context->HasNext()) << p;
        EXPECT_NE(0, TableContextRecordSerial(context.c));
    }
    for (int32_t p = 3; p >= 0; --p) {
        ASSERT_EQ(1, context->GotoPosition(p, false, false)) << p;
        EXPECT_EQ(records[p], GetCurrentRecordNumber(1));
    }
    // Positions of records: a selected one, one that is not.
    EXPECT_EQ(2, PositionOfRecord(context.c, 3));
    EXPECT_EQ(-1, PositionOfRecord(context.c, 4));
    EXPECT_EQ(-1, PositionOfRecord(context.c, kTemporaryRecordBase));
    // Unloading keeps the position or forgets it.
    EXPECT_EQ(1, context->UnloadCurrent(true));
    EXPECT_EQ(0, context->CurrentPosition());
    EXPECT_EQ(nullptr, context->CurrentRecordBuffer());
    EXPECT_EQ(0, TableContextRecordSerial(context.c));
    EXPECT_EQ(1, context->UnloadCurrent(false));
    EXPECT_EQ(-1, context->CurrentPosition());
    // A position set without a load.
    context->SetCurrentPosition(2);
    EXPECT_EQ(2, context->CurrentPosition());
    EXPECT_EQ(kNoCurrentRecord, GetCurrentRecordNumber(1));
}

TEST_P(TableForms, APositionIsDeletedFromTheSelection) {
    SaveRecords(6);
    Select(GetParam(), {0, 2, 3, 5});
    Context context(table);
    const int32_t stamp = context->SelectionStamp();
    EXPECT_EQ(1, context->DeleteAtPosition(1, false));
    EXPECT_EQ((std::vector<int32_t>{0, 3, 5}), Selected());
    EXPECT_NE(stamp, context->SelectionStamp());
    EXPECT_EQ(5, RecordCount());
    EXPECT_EQ(0, gAccessError);
    EXPECT_TRUE(messages.messages.empty());
    // With the flag the selection is emptied.
    EXPECT_EQ(1, context->DeleteAtPosition(2, true));
    EXPECT_EQ(0, context->CountRecords());
    EXPECT_EQ(4, RecordCount());
}

// Every position outside the selection answers 0 and changes nothing; -1, the position of
// "none", would otherwise read the entry in front of the selection.
TEST_P(TableForms, PositionsOutsideTheSelectionAnswerZero) {
    SaveRecords(4);
    Select(GetParam(), {1, 2});
    Context context(table);
    ASSERT_EQ(1, context->GotoPosition(1, false, false));
    for (int32_t n : {-1, -2, 2, 3, INT32_MIN}) {
        EXPECT_EQ(0, context->GotoPosition(n, false, false)) << n;
        EXPECT_EQ(2, GetCurrentRecordNumber(1)) << n;
        EXPECT_EQ(1, context->CurrentPosition()) << n;
        EXPECT_EQ(0, context->DeleteAtPosition(n, false)) << n;
        EXPECT_EQ((std::vector<int32_t>{1, 2}), Selected()) << n;
    }
    EXPECT_EQ(4, RecordCount());
}

TEST_F(TableContexts, TheOnlyRecordIsDeleted) {
    SaveRecords(1);
    Select(Form::kFlat, {0});
    Context context(table);
    ASSERT_EQ(1, context->GotoPosition(0, false, false));
    EXPECT_EQ(1, context->DeleteAtPosition(0, false));
    EXPECT_EQ(0, context->CountRecords());
    EXPECT_EQ(-1, context->CurrentPosition());
    EXPECT_FALSE(context->HasNext());
    EXPECT_EQ(0, RecordCount());
}

TEST_F(TableContexts, ALockedRecordIsNotDeletedAndTheUserIsTold) {
    SaveRecords(2);
    Select(Form::kFlat, {0, 1});
    State()->fRecord.fReadOnly = 1;
    Context context(table);
    EXPECT_EQ(0, context->DeleteAtPosition(1, false));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), Selected());
    EXPECT_EQ(2, RecordCount());
    ASSERT_EQ(1u, messages.messages.size());
    EXPECT_EQ(Item(kTableContextMessages, kRecordInUseItem), messages.messages[0]);
    EXPECT_FALSE(messages.messages[0].empty());
    EXPECT_EQ(0, gAccessError) << "the command error is cleared";
}

TEST_F(TableContexts, ARecordIsCreatedAndAppendedLast) {
    SaveRecords(3);
    Select(Form::kFlat, {2, 0});
    Context context(table);
    ASSERT_EQ(1, context->CreateRecord());
    EXPECT_EQ(3, context->CountRecords());
    EXPECT_EQ(2, context->CurrentPosition());
    EXPECT_EQ(3, GetCurrentRecordNumber(1));
    EXPECT_EQ((std::vector<int32_t>{2, 0, 3}), Selected());
    EXPECT_EQ(4, RecordCount());
    EXPECT_EQ(1, State()->fCreatedThroughContext);
    EXPECT_EQ(1, State()->fSequenceConsumed);
}

TEST_F(TableContexts, CreatingWithoutTheCreateRightIsRefused) {
    SaveRecords(2);
    Select(Form::kFlat, {0, 1});
    ActAs(3, kClerks, 0);
    Context context(table);
    ASSERT_EQ(1, context->GotoPosition(1, false, false));
    EXPECT_EQ(0, context->CreateRecord());
    ASSERT_EQ(1u, messages.messages.size());
    EXPECT_EQ(Item(kRecordEntryMessages, kNoCreateRightItem), messages.messages[0]);
    EXPECT_FALSE(messages.messages[0].empty());
    EXPECT_EQ(2, RecordCount());
    EXPECT_EQ(1, context->CurrentPosition());
    // A member of the group may.
    messages.messages.clear();
    ActAs(2, kClerks, 0);
    EXPECT_EQ(1, context->CreateRecord());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(3, RecordCount());
}

// With no room for the new record's buffer, or for the grown selection, nothing is appended,
// the position stays and the answer is 0.
TEST_F(TableContexts, ACreationWithoutMemoryAnswersZeroAndKeepsThePosition) {
    SaveRecords(2);
    // 127 entries fill a flat selection's block: the next one needs a larger block.
    const std::vector<int32_t> entries = Alternating(127);
    Select(Form::kFlat, entries);
    Context context(table);
    // At position 5 with no record loaded, whose buffer the new one could take.
    const auto start = [&] {
        Select(Form::kFlat, entries);
        ASSERT_EQ(1, context->GotoPosition(5, false, false));
        EXPECT_EQ(1, context->UnloadCurrent(true));
    };
    start();
    CreateFailingEachStep(
        context.c,
        [&] {
            EXPECT_EQ(entries, Selected());
            EXPECT_EQ(5, kztest::ByValue(State()->fRecord.fPosition));
            // A record saved before the selection failed to grow goes again.
            const int32_t r = GetCurrentRecordNumber(1);
            if (r >= 2) {
                EXPECT_TRUE(DeleteTableRecord(open.db, 1, r, true, false));
            }
            start();
        },
        [&] {
            ASSERT_EQ(128, context->CountRecords());
            EXPECT_EQ(127, context->CurrentPosition());
            EXPECT_EQ(GetCurrentRecordNumber(1), Selected()[127]);
        },
        [&] {
            EXPECT_TRUE(DeleteTableRecord(open.db, 1, GetCurrentRecordNumber(1), true, false));
            start();
        });
}

// A selection that cannot grow takes nothing and the answer says so.
TEST_F(TableContexts, AnAppendWithoutMemoryAnswersZero) {
    SaveRecords(3);
    const std::vector<int32_t> entries = Alternating(127);
    Select(Form::kFlat, entries);
    Context context(table);
    for (long step = 1; step < 400; ++step) {
        FillCache();
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        const int16_t answer = AppendRecord(context.c, 2);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        ReleaseFill();
        SCOPED_TRACE("failing step " + std::to_string(step));
        if (answer == 1) {
            std::vector<int32_t> grown = entries;
            grown.push_back(2);
            EXPECT_EQ(grown, Selected());
            return;
        }
        ASSERT_EQ(entries, Selected());
    }
    ADD_FAILURE() << "no run succeeded";
}

TEST_F(TableContexts, AppendingToABitmapSelectionKeepsRecordOrder) {
    SaveRecords(8);
    Select(Form::kBitmap, {0, 1, 2, 6});
    Context context(table);
    EXPECT_EQ(1, AppendRecord(context.c, 4));
    EXPECT_EQ(1, State()->fBitmap);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 4, 6}), Selected());
    EXPECT_EQ(3, PositionOfRecord(context.c, 4));
    EXPECT_EQ(-1, PositionOfRecord(context.c, 5));
    // A flat selection takes the record last.
    Select(Form::kFlat, {6, 2});
    EXPECT_EQ(1, AppendRecord(context.c, 4));
    EXPECT_EQ((std::vector<int32_t>{6, 2, 4}), Selected());
    EXPECT_EQ(0, AppendRecord(context.c, -1));
    EXPECT_EQ(3, context->CountRecords());
}

TEST_F(TableContexts, ATemporaryRecordTurnsABitmapSelectionIntoAList) {
    SaveRecords(4);
    Select(Form::kBitmap, {0, 2, 3});
    StartTransaction(open.db, true, false);
    ASSERT_TRUE(gInTransaction);
    Context context(table);
    EXPECT_EQ(1, AppendRecord(context.c, kTemporaryRecordBase));
    EXPECT_EQ(0, State()->fBitmap);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 3, kTemporaryRecordBase}), Selected());
    EXPECT_EQ(3, PositionOfRecord(context.c, kTemporaryRecordBase));
    CancelTransaction(open.db, false);
}

TEST_F(TableContexts, HighlightedRecordsAreDeleted) {
    SaveRecords(6);
    Select(Form::kFlat, {5, 0, 1, 3, 4});
    VUserSet* set = FromRef32As<VUserSet>(State()->fUserSet);
    for (int32_t r : {1, 4, 2})
        set->AddRecord(r);
    Context context(table);
    RecordingProgress progress;
    DeleteHighlightedRecords(context.c, set);
    EXPECT_EQ((std::vector<int32_t>{5, 0, 3}), Selected());
    EXPECT_EQ(4, RecordCount()) << "record 2 was not selected";
    EXPECT_EQ(0, set->CountMembers());
    EXPECT_EQ(0, kztest::ByValue(State()->fRecord.fPosition));
    EXPECT_TRUE(messages.messages.empty());
    // One window of its kind, a value after each position from the last, closed once.
    EXPECT_EQ((std::vector<int16_t>{kProgressKindDeletion}), progress.kinds);
    const std::vector<std::pair<int32_t, int32_t>> shown = {{1, 3}, {1, 3}, {2, 3}, {2, 3}, {2, 3}};
    EXPECT_EQ(shown, progress.values);
    EXPECT_EQ(1, progress.closes);
}

// A stop ends the walk between two positions; the set is emptied all the same.
TEST_F(TableContexts, AStopEndsTheDeletionOfHighlightedRecords) {
    SaveRecords(4);
    Select(Form::kFlat, {0, 1, 2, 3});
    VUserSet* set = FromRef32As<VUserSet>(State()->fUserSet);
    for (int32_t r : {0, 1, 2, 3})
        set->AddRecord(r);
    RecordingProgress progress;
    progress.stopAfter = 2;
    Context context(table);
    DeleteHighlightedRecords(context.c, set);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), Selected());
    EXPECT_EQ(2, RecordCount());
    EXPECT_EQ(0, set->CountMembers());
    EXPECT_EQ(1, progress.closes);
}

TEST_F(TableContexts, HighlightedRecordsThatAreLockedStayAndTheUserIsToldOnce) {
    SaveRecords(4);
    Select(Form::kBitmap, {0, 1, 2, 3});
    VUserSet* set = FromRef32As<VUserSet>(State()->fUserSet);
    set->AddRecord(1);
    set->AddRecord(3);
    State()->fRecord.fReadOnly = 1;
    Context context(table);
    DeleteHighlightedRecords(context.c, set);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), Selected());
    EXPECT_EQ(4, RecordCount());
    int lockedAlerts = 0;
    for (const auto& a : alerts.seen)
        if (a.err == kErrRecordLocked) ++lockedAlerts;
    EXPECT_EQ(1, lockedAlerts) << "the first failure is shown, the others are not";
    ASSERT_EQ(1u, messages.messages.size());
    EXPECT_EQ(Item(kTableContextMessages, kSomeRecordsNotDeletedItem), messages.messages[0]);
    EXPECT_EQ(0, set->CountMembers());
}

TEST_F(TableContexts, DeletingHighlightedRecordsWithoutTheDeleteRightIsRefused) {
    SaveRecords(3);
    Select(Form::kFlat, {0, 1, 2});
    VUserSet* set = FromRef32As<VUserSet>(State()->fUserSet);
    set->AddRecord(1);
    ActAs(3, 0, kClerks);
    Context context(table);
    DeleteHighlightedRecords(context.c, set);
    EXPECT_EQ(3, RecordCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Selected());
    EXPECT_TRUE(AlertSeen(kAlertContextDeletion, kErrNoAccessRight));
    EXPECT_EQ(1, set->CountMembers()) << "the set is left as it was";
    // The table's groups come from the structure: the deletion itself refuses too.
    EXPECT_EQ(kClerks, TableAccessGroup(1, TableRight::kDelete));
    EXPECT_EQ(0, TableAccessGroup(1, TableRight::kRead));
    EXPECT_EQ(0, TableAccessGroup(2, TableRight::kDelete)) << "no entry for table 2";
    gAccessError = 0;
    EXPECT_FALSE(DeleteTableRecord(open.db, 1, 1, true, false));
    EXPECT_EQ(kErrNoAccessRight, gAccessError);
}

// --- a subtable ---

class SubtableContexts : public TableContexts {
protected:
    // Record 0 current with sub-records "a", "b", "c", made through the context.
    void ParentWithThree(VDBTableContext* context) {
        NewRecord();
        Put(SampleValues(4)); // no sub-records of its own
        for (const char* s : {"a", "b", "c"}) {
            ASSERT_EQ(1, context->CreateRecord());
            uint8_t v[kFieldValueBlockSize] = {1, uint8_t(*s)};
            SetFieldValue(subtable, context->CurrentRecordBuffer(), 1, v);
        }
        Save();
    }
    std::string CurrentSub(VDBTableContext* context) {
        uint8_t v[kFieldValueBlockSize] = {0};
        GetFieldValue(subtable, context->CurrentRecordBuffer(), 1, v);
        return std::string(reinterpret_cast<const char*>(v + 1), v[0]);
    }
    FieldInfoEntry* Entry() {
        return GetFieldInfoEntry(FromRef32As<char*>(State()->fFieldInfo), kSubtableField);
    }
};

TEST_F(SubtableContexts, WithoutAParentRecordNothingIsCounted) {
    SaveRecords(1);
    Context context(subtable);
    ASSERT_NE(nullptr, context.c);
    Handle link = nullptr;
    int16_t field = 0;
    EXPECT_EQ(1, context->GetSubtableLink(&link, &field));
    EXPECT_EQ(FromRef32As<char*>(State()->fFieldInfo), link);
    EXPECT_EQ(kSubtableField, field);
    EXPECT_EQ(1, context->TopTable());
    EXPECT_EQ(0, context->CountRecords());
    EXPECT_EQ(0, context->GotoPosition(0, false, false));
    EXPECT_EQ(-1, context->CurrentPosition());
    EXPECT_EQ(0, context->CreateRecord());
    // A table context has no link.
    Context tableContext(table);
    EXPECT_EQ(0, tableContext->GetSubtableLink(&link, &field));
    EXPECT_EQ(nullptr, link);
    EXPECT_EQ(0, field);
}

TEST_F(SubtableContexts, SubRecordsAreCreatedWalkedAndDeleted) {
    Context context(subtable);
    ParentWithThree(context.c);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), SubAlphas());
    // The new sub-record was last in both chains and current.
    EXPECT_EQ(3, context->CountRecords());
    EXPECT_EQ(2, context->CurrentPosition());
    EXPECT_EQ("c", CurrentSub(context.c));
    EXPECT_FALSE(context->HasNext());
    EXPECT_TRUE(context->HasPrevious());
    // Forth and back.
    const char* names[] = {"a", "b", "c"};
    for (int32_t p = 0; p < 3; ++p) {
        ASSERT_EQ(1, context->GotoPosition(p, false, false));
        EXPECT_EQ(names[p], CurrentSub(context.c));
        EXPECT_EQ(p > 0, context->HasPrevious()) << p;
        EXPECT_EQ(p < 2, context->HasNext()) << p;
    }
    for (int32_t p = 2; p >= 0; --p) {
        ASSERT_EQ(1, context->GotoPosition(p, false, false));
        EXPECT_EQ(names[p], CurrentSub(context.c));
    }
    const int32_t stamp = context->SelectionStamp();
    EXPECT_EQ(1, context->GotoPosition(0, false, false)) << "the current one again";
    EXPECT_EQ(stamp, context->SelectionStamp());
    EXPECT_EQ(0, context->GotoPosition(3, false, false));
    EXPECT_EQ(0, context->GotoPosition(-1, false, false));
    // The position set without a load.
    const int32_t created = Entry()->fChangeCounters[1];
    context->SetCurrentPosition(1);
    EXPECT_EQ("b", CurrentSub(context.c));
    EXPECT_EQ(created + 1, kztest::ByValue(Entry()->fChangeCounters[1]));
    // Deleting the middle one.
    State()->fRecord.fChanged = 0;
    EXPECT_EQ(1, context->DeleteAtPosition(1, false));
    EXPECT_EQ(1, State()->fRecord.fChanged);
    EXPECT_EQ(2, context->CountRecords());
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), SubAlphas());
    EXPECT_EQ(-1, context->CurrentPosition());
    EXPECT_EQ(1, context->UnloadCurrent(false));
    EXPECT_EQ(nullptr, context->CurrentRecordBuffer());
}

// A position with no sub-record deletes nothing, and the answer says so.
TEST_F(SubtableContexts, DeletingAtAPositionWithNoSubRecordAnswersZero) {
    Context context(subtable);
    ParentWithThree(context.c);
    State()->fRecord.fChanged = 0;
    for (int32_t n : {3, 4, -1}) {
        EXPECT_EQ(0, context->DeleteAtPosition(n, false)) << n;
        EXPECT_EQ(3, context->CountRecords()) << n;
    }
    EXPECT_EQ(0, State()->fRecord.fChanged);
}

// Without room for the sub-record's buffer, or for the parent's first link, nothing is linked
// and the current sub-record stays.
TEST_F(SubtableContexts, ACreationWithoutMemoryAnswersZeroAndLinksNothing) {
    Context context(subtable);
    ParentWithThree(context.c);
    ASSERT_EQ(1, context->GotoPosition(1, false, false));
    CreateFailingEachStep(
        context.c,
        [&] {
            EXPECT_EQ(3, context->CountRecords());
            EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), SubAlphas());
            EXPECT_EQ(1, context->CurrentPosition());
        },
        [&] {
            EXPECT_EQ(4, context->CountRecords());
            EXPECT_EQ(4u, SubAlphas().size());
            EXPECT_EQ(3, context->CurrentPosition());
        },
        [&] {
            EXPECT_EQ(1, context->DeleteAtPosition(3, false));
            EXPECT_EQ(1, context->GotoPosition(1, false, false));
        });
}

// A parent record without sub-records yet: the first link grows nothing it cannot, and a
// creation that fails leaves the field empty.
TEST_F(SubtableContexts, TheFirstSubRecordIsLinkedOrNothingIs) {
    Context context(subtable);
    NewRecord();
    Put(SampleValues(4));
    CreateFailingEachStep(
        context.c,
        [&] {
            EXPECT_EQ(0, context->CountRecords());
            EXPECT_TRUE(SubAlphas().empty());
            EXPECT_EQ(nullptr, context->CurrentRecordBuffer());
        },
        [&] {
            EXPECT_EQ(1, context->CountRecords());
            EXPECT_EQ(0, context->CurrentPosition());
        },
        [&] { EXPECT_EQ(1, context->DeleteAtPosition(0, false)); });
}

// --- automatic relations ---

class RelatedContexts : public TableContexts {
protected:
    void SetUp() override {
        indexedTable = false;
        TableContexts::SetUp();
        BuildRelatedTables(false);
    }
};

TEST_F(RelatedContexts, AnAutomaticRelationFillsTheNewRecord) {
    SaveRow(1, 42, "one");
    current = 1;
    Load(0);
    ASSERT_EQ(42, Long(1));
    SetFieldRelationFlags(table2, 1, uint8_t(FieldRelationFlags(table2, 1) | kRelationAutoAssign));
    current = 2;
    NewRecord();
    CopyAutomaticRelatedValues(*GetOpenDataFile(), 2);
    EXPECT_EQ(42, Long(1));
    EXPECT_EQ("", Alpha(2)) << "a field without a relation is left";
    // Without the attribute nothing is copied.
    SetFieldRelationFlags(table2, 1, uint8_t(FieldRelationFlags(table2, 1) & ~kRelationAutoAssign));
    NewRecord();
    CopyAutomaticRelatedValues(*GetOpenDataFile(), 2);
    EXPECT_EQ(0, Long(1));
}

} // namespace
