/*
 * Drives the handing out of record numbers against real data files in a temporary folder. Deleted
 * numbers form a linked chain held in the record address entries, with its head in the table
 * directory entry, and a separate list records which process has reserved which number. Outside a
 * transaction a request reuses an unreserved number from the chain or adds a slot, and the number
 * stays reserved and on the chain until it is confirmed or released. Inside a transaction
 * temporary numbers are drawn and the chain is left alone. The tests build a chain by hand, make
 * requests as process 1 or 2, then walk the chain and compare it with the slots and reservations.
 */
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CacheRegion.h"
#include "RecordTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/records/RecordNumbers.h"
#include "storage/internal/records/RecordSaving.h"

namespace {

// The running process is whichever number the test names, with a transaction open when the
// test opens one.
class Processes final : public IStorageProcessServices {
public:
    // Registers itself as the global process services for as long as the object lives. The
    // destructor clears the pointer again, so no later code can reach a destroyed object.
    Processes() { SetStorageProcessServices(this); }
    ~Processes() { SetStorageProcessServices(nullptr); }
    int16_t CurrentProcessNumber() override { return current; }
    // The flag can only add an open transaction: when it is false, the answer of the base class
    // still counts.
    bool TransactionOpen() override {
        return inTransaction || IStorageProcessServices::TransactionOpen();
    }
    int16_t current = 1;
    bool inTransaction = false;
};

class RecordNumbersTest : public ::testing::Test {
protected:
    // The error variables and the lock state are globals that outlive a fixture object, so they
    // are reset before anything is built. Two tables are added, which makes 1 and 2 the known
    // table numbers and 3 the first unknown one.
    void SetUp() override {
        kzplat::ResetForTest();
        ResetDefaultStorageLocks();
        gLastError = 0;
        gStorageFlag = 0;
        gSaveError = 0;
        ASSERT_TRUE(region.Ok());
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        folder = std::make_unique<kztest::TempFolder>("numbers");
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, 2));
        states.Make(open.db);
    }
    // Runs before the fixture's members are destroyed, so the files are closed while the region,
    // the folder and the process services still exist.
    void TearDown() override {
        open.Close();
        DisposeSwapTemplates();
    }

    // Hands back a copy: a change to it has no effect until SetTableDirectoryEntry stores it. The
    // EXPECT inside cannot stop the caller, so a failed read marks the test as failed and
    // execution goes on.
    TableDirectoryEntry Entry(int16_t t = 1) {
        TableDirectoryEntry e;
        EXPECT_TRUE(GetTableDirectoryEntry(open.db, t, &e));
        return e;
    }
    // Changes the slot count alone and writes no address entries. That lets a test put a table
    // close to its limit without filling it.
    void SetSlots(int32_t slots, int16_t t = 1) {
        TableDirectoryEntry e = Entry(t);
        e.fRecordSlots = slots;
        ASSERT_TRUE(SetTableDirectoryEntry(open.db, t, e));
    }
    // Gives table 1 the slots and a chain of those numbers in that order; every other slot
    // gets a stored record.
    void Chain(int32_t slots, const std::vector<int32_t>& numbers) {
        SetSlots(slots);
        for (int32_t n = 0; n < slots; ++n)
            SetRecordAddress(open.db, n, 1, 1024 + 64 * n, 50);
        for (size_t k = 0; k < numbers.size(); ++k) {
            // A free slot stores its successor as -(next + 1). The added 1 keeps a link to record
            // 0 apart from a never-stored slot, whose entry is 0: next 0 gives -1. For the chain
            // 5, 12, 7, slot 5 holds -13, slot 12 holds -8 and slot 7 holds -(kFreeChainEnd + 1).
            const int32_t next = k + 1 < numbers.size() ? numbers[k + 1] : kFreeChainEnd;
            SetRecordAddress(open.db, numbers[k], 1, -(next + 1), 0);
        }
        TableDirectoryEntry e = Entry();
        e.fFreeChainHead = numbers.empty() ? kFreeChainEnd : numbers[0];
        ASSERT_TRUE(SetTableDirectoryEntry(open.db, 1, e));
    }
    // Table 1 afresh for one case of a table: no reservation, no alert, no error.
    void SetUpCase(const std::vector<int32_t>& chain, int32_t slots = 20) {
        // Reservations live in a list apart from the chain, so rewriting the chain does not remove
        // them. One left from an earlier case would make the next case skip that number.
        DisposeNumberReservations(open.db);
        Chain(slots, chain);
        alerts.seen.clear();
        gSaveError = 0;
        gStorageFlag = 0;
        gLastError = 0;
    }
    // The chain of table t as the walk finds it.
    std::vector<int32_t> Walk(int16_t t = 1, OSErr* err = nullptr) {
        // Without err, a failed walk counts as a test failure. With err, the caller judges the
        // result, and the numbers visited before the error are still returned.
        std::vector<int32_t> numbers;
        const OSErr e = WalkFreeRecordChain(open.db, t, [&](const FreeRecordLink& link) {
            numbers.push_back(link.fNumber);
            return true;
        });
        if (err)
            *err = e;
        else
            EXPECT_EQ(e, noErr);
        return numbers;
    }
    // The pairs are number and process, in the order of the list itself. That order is not sorted,
    // and it changes when an entry is removed.
    std::vector<std::pair<int32_t, int16_t>> Reservations(int16_t t = 1) {
        std::vector<std::pair<int32_t, int16_t>> out;
        for (int32_t k = 0; k < CountReservations(open.db, t); ++k) {
            int32_t n = 0;
            int16_t p = 0;
            EXPECT_TRUE(GetReservation(open.db, t, k, &n, &p));
            out.emplace_back(n, p);
        }
        return out;
    }
    ::testing::AssertionResult Holds() {
        // Joins three checks that should pass once an operation is over: the address table rules,
        // the write turn given back, and no default lock held. The first one that fails supplies
        // the message.
        AddressRuleBreak found;
        if (!CheckRecordAddressTables(open.db, 1, &found))
            return ::testing::AssertionFailure() << found.fRule << ": " << found.fWhere;
        if (open.db.fWriteTurnOwner != 0 || open.db.fWriteTurnNesting != 0)
            return ::testing::AssertionFailure() << "the write turn is still held";
        if (CountDefaultStorageLocksHeld() != 0)
            return ::testing::AssertionFailure() << "a lock bit is still held";
        return ::testing::AssertionSuccess();
    }

    // Members are destroyed in reverse order of declaration, so the region outlives the others,
    // and the process services are still registered while the open segments are destroyed. Keep
    // this order when adding members.
    kzstoragetest::CacheRegion region{4 << 20};
    kzstoragetest::RecordingAlerts alerts;
    kzstoragetest::TableStates states;
    Processes processes;
    std::unique_ptr<kztest::TempFolder> folder;
    std::vector<std::string> paths;
    kzstoragetest::OpenSegments open;
};

using Reserved = std::vector<std::pair<int32_t, int16_t>>;

// --- the walk of the chain ---

TEST_F(RecordNumbersTest, TheWalkHandsOutEachLinkInChainOrderAndStopsWhenAsked) {
    Chain(20, {5, 12, 7});
    struct Seen {
        int32_t number, previous, next, entry;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    size_t stopAfter = 3;
    // stopAfter is captured by reference, so the same visitor serves the later walks with a new
    // value. Returning false ends the walk early, and the walk still reports noErr. With 3, the
    // stop falls together with the end of the chain; with 2, record 7 is not visited.
    auto visit = [&](const FreeRecordLink& link) {
        seen.push_back(Seen{link.fNumber, link.fPrevious, link.fNext, link.fEntry});
        return seen.size() < stopAfter;
    };
    EXPECT_EQ(WalkFreeRecordChain(open.db, 1, visit), noErr);
    const std::vector<Seen> all = {
        {5, -1, 12, -13}, {12, 5, 7, -8}, {7, 12, kFreeChainEnd, -(kFreeChainEnd + 1)}};
    EXPECT_EQ(seen, all);
    seen.clear();
    stopAfter = 2;
    EXPECT_EQ(WalkFreeRecordChain(open.db, 1, visit), noErr);
    EXPECT_EQ(seen, std::vector<Seen>(all.begin(), all.begin() + 2));
    // An empty chain visits nothing.
    Chain(20, {});
    seen.clear();
    EXPECT_EQ(WalkFreeRecordChain(open.db, 1, visit), noErr);
    EXPECT_TRUE(seen.empty());
    // A table the directory does not hold.
    EXPECT_EQ(WalkFreeRecordChain(open.db, 3, visit), kErrDamagedFreeChain);
    EXPECT_TRUE(alerts.seen.empty());
}

// --- numbers outside a transaction ---

TEST_F(RecordNumbersTest, AnEmptyChainGivesTheNextNumberWhichTheSaveConfirms) {
    Chain(3, {});
    // Slots 0 to 2 hold stored records, so the old slot count, 3, becomes the new number and the
    // count rises to 4.
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), 3);
    EXPECT_EQ(gLastError, noErr);
    EXPECT_EQ(gSaveError, 0);
    EXPECT_EQ(Entry().fRecordSlots, 4);
    EXPECT_EQ(Entry().fChanged, 1);
    // Reserved and pushed onto the chain until the save ends.
    EXPECT_EQ(Walk(), std::vector<int32_t>{3});
    // The new number is both head and tail of the chain, so its entry links straight to the
    // chain's end.
    EXPECT_EQ(GetRecordAddress(open.db, 3, 1, nullptr), -(kFreeChainEnd + 1));
    EXPECT_EQ(Reservations(), (Reserved{{3, 1}}));
    EXPECT_TRUE(IsNumberReserved(open.db, 1, 3));
    // Confirming does two things: it unlinks the number from the chain and drops its reservation.
    ConfirmNewNumber(open.db, 1, 3);
    EXPECT_TRUE(Walk().empty());
    EXPECT_EQ(Entry().fFreeChainHead, kFreeChainEnd);
    EXPECT_TRUE(Reservations().empty());
    EXPECT_TRUE(alerts.seen.empty());
    EXPECT_TRUE(Holds());
}

TEST_F(RecordNumbersTest, ChainCasesTakeTheRightNumberAndRelinkTheRest) {
    // Taking a number moves it to the head, and confirming removes that head. Wanting 12 from 5,
    // 12, 7 first gives 12, 5, 7 and then 5, 7. The other links keep their relative order.
    struct Case {
        const char* name;
        std::vector<int32_t> chain;
        // Numbers another process (2) reserved first.
        std::vector<int32_t> reservedByOther;
        // -1 accepts whichever free number comes first. A specific number that is reserved or not
        // on the chain is no error: the request then gets a new number, not another free one from
        // the chain.
        int32_t wanted;
        int32_t expected;
        // The chain after the number was taken and pushed back as head.
        std::vector<int32_t> chainAfter;
        // The chain after the save confirmed it.
        std::vector<int32_t> chainConfirmed;
    };
    const Case cases[] = {
        {"the head", {5, 12, 7}, {}, -1, 5, {5, 12, 7}, {12, 7}},
        {"a reserved head is skipped", {5, 12, 7}, {5}, -1, 12, {12, 5, 7}, {5, 7}},
        {"two reserved skipped", {5, 12, 7}, {5, 12}, -1, 7, {7, 5, 12}, {5, 12}},
        {"all reserved: a new number", {5, 12}, {5, 12}, -1, 20, {20, 5, 12}, {5, 12}},
        {"a wanted number inside", {5, 12, 7}, {}, 12, 12, {12, 5, 7}, {5, 7}},
        {"the wanted last number", {5, 12, 7}, {}, 7, 7, {7, 5, 12}, {5, 12}},
        {"a wanted number reserved by another",
         {5, 12, 7},
         {12},
         12,
         20,
         {20, 5, 12, 7},
         {5, 12, 7}},
        {"a wanted number not in the chain", {5, 12}, {}, 3, 20, {20, 5, 12}, {5, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpCase(c.chain);
        // A reservation belongs to the process that is current when it is made, so the number is
        // switched to 2 here and back to 1 before the request.
        processes.current = 2;
        for (int32_t n : c.reservedByOther)
            ASSERT_TRUE(ReserveNumber(open.db, 1, n));
        processes.current = 1;
        EXPECT_EQ(NewRecordNumber(open.db, 1, c.wanted), c.expected);
        EXPECT_EQ(gLastError, noErr);
        EXPECT_EQ(Walk(), c.chainAfter);
        // SetUpCase lays out 20 slots, 0 to 19, so 20 can only be a newly added number, and only
        // then does the count grow.
        EXPECT_EQ(Entry().fRecordSlots, c.expected == 20 ? 21 : 20);
        EXPECT_TRUE(IsNumberReserved(open.db, 1, c.expected));
        ConfirmNewNumber(open.db, 1, c.expected);
        EXPECT_EQ(Walk(), c.chainConfirmed);
        EXPECT_FALSE(IsNumberReserved(open.db, 1, c.expected));
        // The other process's reservations stay.
        EXPECT_EQ(CountReservations(open.db, 1), int32_t(c.reservedByOther.size()));
        EXPECT_TRUE(Holds());
    }
}

TEST_F(RecordNumbersTest, AFailedSaveLeavesTheNumberFreeInTheChainForTheNextRecord) {
    Chain(10, {4, 8});
    const int32_t n = NewRecordNumber(open.db, 1, -1);
    EXPECT_EQ(n, 4);
    // The save fails: only the reservation goes.
    ReleaseReservation(open.db, 1, n);
    EXPECT_TRUE(Reservations().empty());
    EXPECT_EQ(Walk(), (std::vector<int32_t>{4, 8}));
    // The number is still at the head and no longer reserved, so it is given out again and no slot
    // is added.
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), 4);
    EXPECT_EQ(Entry().fRecordSlots, 10);
    EXPECT_TRUE(Holds());
}

TEST_F(RecordNumbersTest, TheChainAndTheSlotsReachTheFileAndReadBack) {
    Chain(6, {2});
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), 2);
    ConfirmNewNumber(open.db, 1, 2);
    SetRecordAddress(open.db, 2, 1, 4096, 50);
    // The chain is empty after 2 was confirmed, so this adds slot 6. It is left unconfirmed on
    // purpose of the check below: a number whose save has not ended is written as a free link and
    // reads back as one.
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), 6);
    ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
    ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
    EXPECT_EQ(Entry().fRecordSlots, 7);
    EXPECT_EQ(Entry().fFreeChainHead, 6);
    EXPECT_EQ(Walk(), std::vector<int32_t>{6});
    EXPECT_EQ(GetRecordAddress(open.db, 2, 1, nullptr), 4096);
}

// --- failures ---

TEST_F(RecordNumbersTest, NoRightToCreateRecordsChangesNothing) {
    Chain(5, {1});
    states.RefuseCreating(1);
    // A refusal shows in four places: the returned kNewRecordNumber, gLastError, gSaveError and a
    // single alert. The alert carries record -1, as no number was drawn.
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), kNewRecordNumber);
    EXPECT_EQ(gLastError, kErrNoAccessRight);
    EXPECT_EQ(gSaveError, 1);
    ASSERT_EQ(alerts.seen.size(), 1u);
    EXPECT_EQ(alerts.seen[0].kind, "database");
    EXPECT_EQ(alerts.seen[0].context, kAlertItemNoCreateRight);
    EXPECT_EQ(alerts.seen[0].table, 1);
    EXPECT_EQ(alerts.seen[0].record, -1);
    EXPECT_EQ(Walk(), std::vector<int32_t>{1});
    EXPECT_EQ(Entry().fRecordSlots, 5);
    EXPECT_TRUE(Reservations().empty());
    EXPECT_TRUE(Holds());
    // Another table is not refused.
    EXPECT_EQ(NewRecordNumber(open.db, 2, -1), 0);
}

TEST_F(RecordNumbersTest, AFullTableStillGivesADeletedNumberButNoNewOne) {
    Chain(10, {5});
    // Raising the count after the chain is built leaves 5 as the one free number in a table at its
    // limit. Reusing it needs no new slot; once it is confirmed the chain is empty, and the next
    // request would need one.
    SetSlots(kRecordNumberLimit);
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), 5);
    ConfirmNewNumber(open.db, 1, 5);
    EXPECT_EQ(gSaveError, 0);
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), kNewRecordNumber);
    EXPECT_EQ(gLastError, kErrTableFull);
    EXPECT_EQ(gSaveError, 1);
    ASSERT_EQ(alerts.seen.size(), 1u);
    EXPECT_EQ(alerts.seen[0].kind, "database");
    EXPECT_EQ(alerts.seen[0].context, kAlertItemRecordNumber);
    EXPECT_EQ(alerts.seen[0].err, kErrTableFull);
    EXPECT_EQ(alerts.seen[0].record, -1);
    EXPECT_EQ(Entry().fRecordSlots, kRecordNumberLimit);
    EXPECT_TRUE(Reservations().empty());
    EXPECT_TRUE(Holds());
}

// Crafted chains from a damaged file end the walk with -10503 and give no number.
TEST_F(RecordNumbersTest, DamagedChainsAreRefusedWithoutLoopingOrReadingOutside) {
    struct Case {
        const char* name;
        int32_t head;
        std::vector<std::pair<int32_t, int32_t>> entries; // number, address entry
    };
    // The slots run from 0 to 9, so 10 is the first number outside. In the cycle, slot 3 holds -5
    // and slot 4 holds -4, so the links lead 3, 4, 3 without reaching the end. INT32_MIN has no
    // positive counterpart in 32 bits, so it cannot simply be negated to decode a link.
    const Case cases[] = {
        {"a cycle", 3, {{3, -(4 + 1)}, {4, -(3 + 1)}}},
        {"a link to itself", 2, {{2, -(2 + 1)}}},
        {"a link past the slots", 3, {{3, -(10 + 1)}}},
        {"a link past the chain's end", 3, {{3, -(kFreeChainEnd + 2)}}},
        {"the most negative entry", 3, {{3, INT32_MIN}}},
        {"a head past the slots", 10, {}},
        {"a negative head", -5, {}},
        {"a stored record on the chain", 3, {{3, 1024}}},
        {"a never-stored slot on the chain", 3, {{3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This gives 20 slots a stored record; the next line cuts the count to 10. Slots that a
        // case does not overwrite therefore hold stored records, including 9, which is asked for
        // below.
        SetUpCase({});
        SetSlots(10);
        for (const auto& [n, entry] : c.entries)
            SetRecordAddress(open.db, n, 1, entry, 0);
        TableDirectoryEntry e = Entry();
        e.fFreeChainHead = c.head;
        ASSERT_TRUE(SetTableDirectoryEntry(open.db, 1, e));
        OSErr err = noErr;
        Walk(1, &err);
        EXPECT_EQ(err, kErrDamagedFreeChain);
        EXPECT_EQ(gStorageFlag, 1);
        // Asking for a number the chain does not hold walks it all.
        EXPECT_EQ(TakeDeletedNumber(open.db, 1, 9), -1);
        EXPECT_EQ(gLastError, kErrDamagedFreeChain);
        alerts.seen.clear();
        // With an intact chain, a wanted number that is missing leads to a new one. Damage must
        // not take that path: the request fails and the slot count stays at 10.
        EXPECT_EQ(NewRecordNumber(open.db, 1, 9), kNewRecordNumber);
        EXPECT_EQ(gLastError, kErrDamagedFreeChain);
        EXPECT_EQ(gSaveError, 1);
        ASSERT_EQ(alerts.seen.size(), 1u);
        EXPECT_EQ(alerts.seen[0].context, kAlertItemRecordNumber);
        EXPECT_EQ(Entry().fRecordSlots, 10);
        EXPECT_TRUE(Reservations().empty());
        // The write turn is checked directly, because Holds also checks the address tables, which
        // are damaged here.
        EXPECT_EQ(open.db.fWriteTurnNesting, 0);
    }
}

TEST_F(RecordNumbersTest, AnUnknownTableGivesNoNumber) {
    // Covers the number below the first table, the one just past the last table and a negative
    // one.
    for (int16_t t : {int16_t{0}, int16_t{3}, int16_t{-1}}) {
        SCOPED_TRACE(t);
        gSaveError = 0;
        EXPECT_EQ(NewRecordNumber(open.db, t, -1), kNewRecordNumber);
        EXPECT_EQ(gSaveError, 1);
        EXPECT_FALSE(ReserveNumber(open.db, t, 1));
        EXPECT_FALSE(IsNumberReserved(open.db, t, 1));
        EXPECT_EQ(TakeDeletedNumber(open.db, t, -1), -1);
        // These two return nothing, so the check is that they come back without effect and leave
        // no write turn held.
        ReleaseReservation(open.db, t, 1);
        ConfirmNewNumber(open.db, t, 1);
    }
    EXPECT_EQ(open.db.fWriteTurnNesting, 0);
}

// --- inside a transaction ---

TEST_F(RecordNumbersTest, InsideATransactionNewRecordsTakeTemporaryNumbersInTurn) {
    Chain(5, {2});
    processes.inTransaction = true;
    // Number 2 is free on the chain but is not used. Temporary numbers count up from
    // kTemporaryRecordBase separately for each table, so table 2 starts at the base again.
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), kTemporaryRecordBase);
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), kTemporaryRecordBase + 1);
    EXPECT_EQ(NewRecordNumber(open.db, 2, -1), kTemporaryRecordBase);
    EXPECT_EQ(states.Of(1).temporaryRecords, 2);
    EXPECT_EQ(states.Of(2).temporaryRecords, 1);
    // Marked in the transaction's tree of new records and in the list; nothing of the file
    // changed.
    EXPECT_EQ(GetTransactionRecord(kTemporaryRecordBase + 1, 1), -1);
    EXPECT_EQ(Reservations(), (Reserved{{kTemporaryRecordBase, 1}, {kTemporaryRecordBase + 1, 1}}));
    EXPECT_EQ(Entry().fRecordSlots, 5);
    EXPECT_EQ(Entry().fFreeChainHead, 2);
    // A temporary number is reserved only for the process that drew it.
    EXPECT_TRUE(IsNumberReserved(open.db, 1, kTemporaryRecordBase));
    processes.current = 2;
    EXPECT_FALSE(IsNumberReserved(open.db, 1, kTemporaryRecordBase));
    ReleaseReservation(open.db, 1, kTemporaryRecordBase);
    EXPECT_EQ(CountReservations(open.db, 1), 2);
    processes.current = 1;
    // A temporary number is not on the chain, so confirming it only removes the reservation, and
    // the chain still holds 2.
    ConfirmNewNumber(open.db, 1, kTemporaryRecordBase);
    EXPECT_EQ(Reservations(), (Reserved{{kTemporaryRecordBase + 1, 1}}));
    EXPECT_EQ(Walk(), std::vector<int32_t>{2});
    EXPECT_TRUE(Holds());
}

TEST_F(RecordNumbersTest, ATransactionReachingTheLimitGetsTableFull) {
    Chain(0, {});
    // Temporary records count towards the limit along with the slots. Two below the limit leaves
    // room for exactly two draws; the third is refused and adds neither a temporary record nor a
    // reservation.
    SetSlots(kRecordNumberLimit - 2);
    processes.inTransaction = true;
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), kTemporaryRecordBase);
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), kTemporaryRecordBase + 1);
    EXPECT_EQ(NewRecordNumber(open.db, 1, -1), kNewRecordNumber);
    EXPECT_EQ(gLastError, kErrTableFull);
    EXPECT_EQ(gSaveError, 1);
    EXPECT_EQ(states.Of(1).temporaryRecords, 2);
    EXPECT_EQ(CountReservations(open.db, 1), 2);
}

// --- the reservation list ---

TEST_F(RecordNumbersTest, TheListGrowsSixteenAtATimeAndRemovalMovesTheLastEntry) {
    for (int32_t n = 0; n < 17; ++n) {
        // Even n goes to process 1 and odd n to process 2: nine numbers, 100 to 116, against
        // eight, 101 to 115. The seventeenth entry makes the list grow from 16 to 32.
        processes.current = n % 2 ? 2 : 1;
        ASSERT_TRUE(ReserveNumber(open.db, 1, 100 + n));
        const int32_t capacity = GetTableEntry(open.db.fTableList, 1)->fReservationCapacity;
        EXPECT_EQ(capacity, n < 16 ? 16 : 32) << n;
    }
    processes.current = 1;
    // 100 of process 1 goes: 116 (the last, process 1) takes its place.
    ReleaseReservation(open.db, 1, 100);
    EXPECT_EQ(Reservations()[0], (std::pair<int32_t, int16_t>{116, 1}));
    EXPECT_EQ(CountReservations(open.db, 1), 16);
    // 101 is process 2's: it stays.
    ReleaseReservation(open.db, 1, 101);
    EXPECT_TRUE(IsNumberReserved(open.db, 1, 101));
    ReleaseReservation(open.db, 1, kNewRecordNumber);
    EXPECT_EQ(CountReservations(open.db, 1), 16);
    // Removal fills the gap with the last entry, which may belong to the same process: when 101
    // goes, 115 can take its place, and both are process 2's. A forward pass has to look at the
    // same index again or it would miss 115.
    ReleaseProcessReservations(open.db, 1, 2);
    for (const auto& [n, p] : Reservations())
        EXPECT_EQ(p, 1) << n;
    // Process 1 had nine entries and lost 100, which leaves eight.
    EXPECT_EQ(CountReservations(open.db, 1), 8);
    ASSERT_TRUE(ReserveNumber(open.db, 2, 7));
    // The 1 here is the process, not a table: its entries go from both tables, including the 7
    // just reserved in table 2.
    ReleaseAllProcessReservations(open.db, 1);
    EXPECT_EQ(CountReservations(open.db, 1), 0);
    EXPECT_EQ(CountReservations(open.db, 2), 0);
}

// Two processes number, save, fail and delete records at random; the chain always holds
// exactly the free numbers below the slots, and no number is handed out twice.
TEST_F(RecordNumbersTest, ASeededWorkloadKeepsTheChainAndTheModelEqual) {
    // std::mt19937 yields the same sequence for the same seed, so a failing run can be repeated
    // from the seed and step in the message.
    for (uint32_t seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        SetUpCase({}, 0);
        std::mt19937 random(seed);
        std::set<int32_t> live;
        std::set<int32_t> free;
        // The number each process is saving (-1: none).
        int32_t saving[3] = {-1, -1, -1};
        for (int step = 0; step < 400; ++step) {
            const int16_t p = static_cast<int16_t>(1 + random() % 2);
            processes.current = p;
            // An idle process draws a number on 0 to 4 and otherwise deletes a record if one is
            // live. A saving process confirms on 0 to 7 and fails on 8 or 9.
            const uint32_t what = random() % 10;
            if (saving[p] < 0 && what < 5) {
                const int32_t n = NewRecordNumber(open.db, 1, -1);
                ASSERT_GE(n, 0);
                ASSERT_FALSE(live.count(n)) << n;
                ASSERT_NE(n, saving[3 - p]);
                // Does nothing when the number came from a new slot, as it was not in the set.
                free.erase(n);
                saving[p] = n;
            } else if (saving[p] >= 0 && what < 8) {
                // Confirming has to come before the address is written. Until then the slot's
                // entry holds the link to the next free number, and the stored address would
                // overwrite it.
                ConfirmNewNumber(open.db, 1, saving[p]);
                SetRecordAddress(open.db, saving[p], 1, 1024, 50);
                live.insert(saving[p]);
                saving[p] = -1;
            } else if (saving[p] >= 0) {
                ReleaseReservation(open.db, 1, saving[p]);
                free.insert(saving[p]);
                saving[p] = -1;
            } else if (!live.empty()) {
                // A deletion puts the number at the chain's head.
                auto it = live.begin();
                std::advance(it, random() % live.size());
                const int32_t n = *it;
                live.erase(it);
                TableDirectoryEntry e = Entry();
                // The old head goes into the deleted slot before the head is replaced. With head
                // 4, deleting 9 stores -5 in slot 9 and then makes 9 the head.
                SetRecordAddress(open.db, n, 1, -(e.fFreeChainHead + 1), 0);
                e.fFreeChainHead = n;
                ASSERT_TRUE(SetTableDirectoryEntry(open.db, 1, e));
                free.insert(n);
            }
            std::set<int32_t> chain;
            for (int32_t n : Walk())
                ASSERT_TRUE(chain.insert(n).second) << n;
            std::set<int32_t> expected = free;
            // Numbers being saved are still on the chain, so they are expected there beside the
            // free ones.
            for (int32_t n : saving)
                if (n >= 0) expected.insert(n);
            ASSERT_EQ(chain, expected) << "step " << step;
            // Each number below the slot count is live, free or being saved, so the sizes add up
            // to it. A number lost from the chain would make the sum too small.
            ASSERT_EQ(int64_t{Entry().fRecordSlots}, int64_t(live.size() + expected.size()));
            ASSERT_TRUE(Holds());
        }
    }
}

} // namespace
