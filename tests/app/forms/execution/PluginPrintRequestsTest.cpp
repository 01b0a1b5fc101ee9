// The printing selectors through the dispatcher, over the current print job's record and the
// shared print session: the settings flattened and restored (all pages and one copy when asked),
// short and forged handles refused, the destination file made without following a link, and a
// flattened record swapped between the byte orders.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Printing.h>
#include <kzmac/Test.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "drawing/printing/PrintJobs.h"
#include "forms/execution/PluginPrintRequests.h"
#include "pluginhost/DispatchExternCall.h"
#include "toolbox/core/Ref32.h"

namespace {

// The zero defaults show a value that was never read, and the defaulted equality compares all
// three numbers, so one expectation covers copies, first page and last page.
struct PageValues {
    uint32_t copies = 0, first = 0, last = 0;
    bool operator==(const PageValues&) const = default;
};

// Gives each test what the printing requests depend on: a validated record, an open print session,
// a current job that points to the record, and the installed handlers. Tests take one of these
// away to see a request refused.
class PluginPrintRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ResetPrintingState();
        fRecord = NewPrintJobRecord();
        ASSERT_NE(fRecord, nullptr);
        PrintSessionBegin();
        ASSERT_TRUE(ValidatePrintJob(fRecord));
        // The job only borrows the record. The fixture owns the handle and disposes of it in
        // TearDown, after the job has stopped being current.
        fJob.record = fRecord;
        SetCurrentPrintJob(&fJob);
        InstallPluginPrintRequests();
    }
    void TearDown() override {
        RemovePluginPrintRequests();
        SetCurrentPrintJob(nullptr);
        // A loop, because a test may leave more than one session open: the one that runs without a
        // session or a record begins twice and ends once on top of the begin in SetUp.
        while (GetPrintSessionUsers() > 0)
            PrintSessionEnd();
        DisposePrintJobHandle(&fRecord);
        ResetPrintingState();
    }
    PageValues Pages() {
        PMPrintSettings s = GetPrintJobSettings(fRecord);
        PageValues v;
        PMGetCopies(s, &v.copies);
        PMGetFirstPage(s, &v.first);
        PMGetLastPage(s, &v.last);
        return v;
    }
    // An assertion that fails here returns from this helper only, and the test goes on. The false
    // arguments leave the settings unlocked.
    void SetPages(uint32_t copies, uint32_t first, uint32_t last) {
        PMPrintSettings s = GetPrintJobSettings(fRecord);
        ASSERT_EQ(PMSetCopies(s, copies, false), noErr);
        ASSERT_EQ(PMSetFirstPage(s, first, false), noErr);
        ASSERT_EQ(PMSetLastPage(s, last, false), noErr);
    }
    EngineBlock Call(int32_t selector, Handle h, intptr_t param1 = 0) {
        EngineBlock block{};
        block.fHandle = reinterpret_cast<PA_Handle>(h);
        block.fParam1 = param1;
        // The nines are markers: a zero found there afterwards was written by the request. fParam1
        // has none, since it carries the caller's argument.
        block.fParam2 = block.fParam3 = block.fParam4 = 9;
        // Selectors are dispatched as negative numbers, so Call(581, h) sends -581.
        DispatchExternCall(-selector, &block);
        return block;
    }
    // Goes through the record's handle on each call, so it sees the reference as the last request
    // left it.
    Handle StoredCopy() {
        return static_cast<Handle>(
            FromRef32(reinterpret_cast<PrintJobRecord*>(*fRecord)->flattened));
    }

    PrintJobHandle fRecord = nullptr;
    PrintJob fJob;
    kztest::TempFolder fFolder{"printing"};
};

TEST_F(PluginPrintRequestsTest, TheFlattenedSettingsRestoreThePagesOrAllPagesInOneCopy) {
    SetPages(3, 2, 4);
    const EngineBlock flat = Call(581, nullptr);
    // The unary plus hands the macro a temporary value instead of a reference to the block's
    // field. For 581 and 582 the tests expect 1 for done, -1 for a refused handle and 0 when
    // printing is not available.
    ASSERT_EQ(+flat.fError, 1);
    Handle h = reinterpret_cast<Handle>(flat.fHandle);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(StoredCopy(), nullptr) << "the caller owns the only copy";
    EXPECT_EQ(+flat.fParam1 | flat.fParam2 | flat.fParam3 | flat.fParam4, 0);
    for (intptr_t allPages : {0, 1}) {
        SCOPED_TRACE(allPages);
        // Other values are set before each restore, so one that did nothing would show 7, 5, 6.
        // With 0 the flattened 3, 2, 4 return; with 1 the result is one copy from page 1 to
        // kPMPrintAllPages. The same handle serves both passes, so a restore must not consume it.
        SetPages(7, 5, 6);
        const EngineBlock restored = Call(582, h, allPages);
        EXPECT_EQ(+restored.fError, 1);
        EXPECT_EQ(+restored.fParam2 | restored.fParam3 | restored.fParam4, 0);
        EXPECT_EQ(Pages(), allPages ? (PageValues{1, 1, kPMPrintAllPages}) : (PageValues{3, 2, 4}));
    }
    DisposeHandle(h);
}

TEST_F(PluginPrintRequestsTest, ShortAndForgedHandlesAreRefused) {
    const EngineBlock flat = Call(581, nullptr);
    Handle h = reinterpret_cast<Handle>(flat.fHandle);
    // A restore that succeeds gives the record a stored copy, which the refusals below can then be
    // seen to keep or drop.
    ASSERT_EQ(+Call(582, h).fError, 1);
    ASSERT_NE(StoredCopy(), nullptr);
    DisposeHandle(h);
    SetPages(2, 1, 3);
    // Neither a null nor a forged handle is followed: the stored copy stays.
    uint8_t onStack[400] = {0};
    for (Handle forged : {Handle{nullptr}, reinterpret_cast<Handle>(onStack)}) {
        EXPECT_EQ(+Call(582, forged).fError, -1);
        EXPECT_NE(StoredCopy(), nullptr);
        EXPECT_EQ(+Call(584, forged).fError, -1);
    }
    EXPECT_EQ(Pages(), (PageValues{2, 1, 3}));
    // A handle of 50 bytes leaves the record without a stored copy.
    Handle shortOne = NewHandleClear(50);
    // This handle is genuine but too short, and unlike the forged ones it costs the record its
    // stored copy. The page settings still stay as they were.
    EXPECT_EQ(+Call(582, shortOne).fError, -1);
    EXPECT_EQ(StoredCopy(), nullptr);
    EXPECT_EQ(Pages(), (PageValues{2, 1, 3}));
    DisposeHandle(shortOne);
}

TEST_F(PluginPrintRequestsTest, WithoutTheSessionOrTheRecordPrintingIsNotAvailable) {
    // The first pass has a current record but no session, the second a session but no current
    // record. Either lack is enough to refuse.
    for (bool session : {false, true}) {
        SCOPED_TRACE(session);
        if (!session) {
            PrintSessionEnd();
        } else {
            SetCurrentPrintJob(nullptr);
        }
        // The handle and all four parameters go in nonzero, so the empty answer shows that the
        // request cleared them.
        const EngineBlock objects = Call(130, reinterpret_cast<Handle>(fRecord), 4);
        EXPECT_EQ(+objects.fHandle, nullptr);
        EXPECT_EQ(+objects.fParam1 | objects.fParam2 | objects.fParam3 | objects.fParam4, 0);
        for (int32_t selector : {581, 582}) {
            const EngineBlock block = Call(selector, nullptr);
            EXPECT_EQ(+block.fError, 0) << selector;
            EXPECT_EQ(+block.fHandle, nullptr) << selector;
        }
        PrintSessionBegin();
    }
}

TEST_F(PluginPrintRequestsTest, ThePrintObjectsAreTheRecordsAndTheSessions) {
    const EngineBlock block = Call(130, nullptr);
    EXPECT_EQ(+block.fError, 0);
    // Equal pointers mean that the caller receives the record's and the session's own objects, not
    // copies.
    EXPECT_EQ(reinterpret_cast<Handle>(block.fHandle), GetOldPrintRecord(fRecord));
    EXPECT_NE(+block.fHandle, nullptr);
    EXPECT_EQ(reinterpret_cast<PMPrintSettings>(block.fParam1), GetPrintJobSettings(fRecord));
    EXPECT_EQ(reinterpret_cast<PMPageFormat>(block.fParam2), GetPrintJobPageFormat(fRecord));
    EXPECT_EQ(reinterpret_cast<PMPrintSession>(block.fParam3), GetPrintSession());
    EXPECT_EQ(+block.fParam4, GetPrintSessionResFile());
}

// A block already in this machine's order reads as another version once its header turns: only
// the header size and the version turn.
TEST_F(PluginPrintRequestsTest, TheSwapTurnsTheHeaderAndBack) {
    Handle h = reinterpret_cast<Handle>(Call(581, nullptr).fHandle);
    ASSERT_NE(h, nullptr);
    // The swap works inside the handle's own block, so the bytes are taken out first for
    // comparison.
    const kztest::Bytes before = kztest::HandleBytes(h);
    const EngineBlock swapped = Call(584, h);
    EXPECT_EQ(+swapped.fError, 1);
    EXPECT_EQ(+swapped.fParam2 | swapped.fParam3 | swapped.fParam4, 0);
    const kztest::Bytes after = kztest::HandleBytes(h);
    EXPECT_EQ(kztest::ToHex(before.data(), 6), "00 00 00 42 00 01");
    // Each field is reversed by itself: the four bytes of 0x42, which is 66, and then the two
    // bytes of 1.
    EXPECT_EQ(kztest::ToHex(after.data(), 6), "42 00 00 00 01 00");
    EXPECT_EQ(kztest::Bytes(after.begin() + 6, after.end()),
              kztest::Bytes(before.begin() + 6, before.end()));
    DisposeHandle(h);
}

TEST_F(PluginPrintRequestsTest, TheDestinationFileIsMadeInPlaceOfALink) {
    const std::string target = fFolder.Path("elsewhere.txt");
    // The content tells whether the link was followed: writing through it would change or empty
    // this file.
    ASSERT_TRUE(kztest::WriteFileBytes(target, kztest::Bytes{'k', 'e', 'e', 'p'}));
    ASSERT_EQ(::symlink(target.c_str(), fFolder.Path("report.pdf").c_str()), 0);
    EngineBlock block{};
    block.fParam1 = 7;
    kztest::SetPascal(block.fName, fFolder.Colon("report.pdf"));
    DispatchExternCall(-583, &block);
    // An unknown kind also leaves fError at 0, so the proof that nothing happened is the unset
    // destination and the untouched link.
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(reinterpret_cast<PrintJobRecord*>(*fRecord)->destinationSet, 0) << "7 is no kind";
    struct stat info {};
    // lstat describes the link itself, where stat would report on the file it points to.
    ASSERT_EQ(::lstat(fFolder.Path("report.pdf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    block.fParam1 = kPrintToPDFFile;
    DispatchExternCall(-583, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(kztest::ReadFileBytes(target), (kztest::Bytes{'k', 'e', 'e', 'p'}));
    ASSERT_EQ(::lstat(fFolder.Path("report.pdf").c_str(), &info), 0);
    // The link has given way to an empty regular file of the same name, which neither the group
    // nor others may write.
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(info.st_mode & (S_IWGRP | S_IWOTH), 0u);
    PMDestinationType type = 0;
    ASSERT_EQ(PMSessionGetDestinationType(GetPrintSession(), GetPrintJobSettings(fRecord), &type),
              noErr);
    EXPECT_EQ(type, kPMDestinationFile);
}

} // namespace

TEST_F(PluginPrintRequestsTest, TheCurrentPrinterIsNamedAndChosenByItsIdentifier) {
    EngineBlock name{};
    kztest::SetPascal(name.fName, "kept");
    DispatchExternCall(-563, &name);
    EXPECT_EQ(+name.fError, 0);
    EXPECT_EQ(kztest::PascalText(name.fName), "Test Printer");

    // The printer is reported by its display name, with a space, but chosen by its identifier,
    // with an underscore, so the name that 563 returns is refused by 564. Here 0 means chosen and
    // 1 refused.
    const struct {
        const char* name;
        int16_t error;
    } rows[] = {{"Test_Printer", 0}, {"No Such Printer", 1}, {"Test Printer", 1}, {"", 1}};
    for (const auto& row : rows) {
        EngineBlock choose{};
        kztest::SetPascal(choose.fName, row.name);
        DispatchExternCall(-564, &choose);
        EXPECT_EQ(+choose.fError, row.error) << row.name;
    }
    // The refused choices after the first row must leave the chosen printer current.
    EngineBlock again{};
    DispatchExternCall(-563, &again);
    EXPECT_EQ(kztest::PascalText(again.fName), "Test Printer");
}

TEST_F(PluginPrintRequestsTest, WithoutAPrintRecordThereIsNoPrinterToNameOrChoose) {
    SetCurrentPrintJob(nullptr);
    EngineBlock name{};
    kztest::SetPascal(name.fName, "kept");
    DispatchExternCall(-563, &name);
    // The name is emptied, not left as the caller filled it.
    EXPECT_EQ(kztest::PascalText(name.fName), "");
    EngineBlock choose{};
    // This identifier is accepted when a record is current, so the refusal comes from the missing
    // record alone.
    kztest::SetPascal(choose.fName, "Test_Printer");
    DispatchExternCall(-564, &choose);
    EXPECT_EQ(+choose.fError, 1);
}
