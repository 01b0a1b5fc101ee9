// Print job records: the flattened block against a golden written from its layout (and its
// little-endian twin), the restore of each content state, the refusal of short blocks and of
// crafted sizes, the shared session's count, printers, and a file destination's pages.
#include <gtest/gtest.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "PngFiles.h"
#include "ToolboxFiles.h"
#include "drawing/printing/PrintJobs.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/Ref32.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// Two copies of pages 3 to 7 in black and white, on A4 in landscape at 50 %.
const char kHeader[] = "00000042 0001"                          // header size 66, version 1
                       "0000001E 00000012"                      // S = 30, F = 18
                       "0001"                                   // state: the flattened objects
                       "00000002 00000003 00000007"             // copies, first page, last page
                       "0002 4049000000000000 0001"             // landscape, 50.0, black and white
                       "4072C00000000000 4072C00000000000"      // 300.0 twice
                       "00000000000000000000";                  // reserved
// This record describes the same job as the header: pages 3 to 7, two copies, and a driver scale
// of 0x0032 = 50. State 1 keeps the flattened objects only while the two agree, so a change here
// needs the same change in kHeader and kObjects.
const char kClassic[] = "0003"                                  // version
                        "0000 0048 0048 0000 0000 045E 064C"    // 72 dpi, page 1118 × 1612
                        "FFDC FFDC 0482 0670"                   // paper around it
                        "0000 057B 03E0 0000"                   // A4 in 1/120 inch
                        "0000 0048 0048 0000 0000 045E 064C"    // information copy
                        "1930 045E 064C 0000 0001 000000000000" // one band
                        "0003 0007 0002 0000 00000000 00000000 0000 0000" // job
                        "0002 0001 0032 0002" // driver: landscape, B/W, 50, A4
                        "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
                        "0000";
// The first line is the settings, 4 + 2 + 6 × 4 = 30 bytes, and the second the page format, 4 + 2
// + 2 + 2 + 8 = 18 bytes. These lengths must match S and F in the header.
const char kObjects[] = "4B7A5053 0001 00000002 00000003 00000007 00000001 FFFFFFFF 00000001"
                        "4B7A5046 0001 0002 0002 4049000000000000";
// The same block as a little-endian host's swap would leave it: every field turned, the
// single bytes and the flattened objects as they are.
const char kHeaderLE[] = "42000000 0100 1E000000 12000000 0100"
                         "02000000 03000000 07000000"
                         "0200 0000000000004940 0100"
                         "0000000000C07240 0000000000C07240"
                         "00000000000000000000";
// Each word is turned on its own and stays in its place, so 064C reads 4C06 here. The record keeps
// its length and its field offsets.
const char kClassicLE[] = "0300"
                          "0000 4800 4800 0000 0000 5E04 4C06"
                          "DCFF DCFF 8204 7006"
                          "0000 7B05 E003 0000"
                          "0000 4800 4800 0000 0000 5E04 4C06"
                          "3019 5E04 4C06 0000 0100 000000000000"
                          "0300 0700 0200 0000 00000000 00000000 0000 0000"
                          "0200 0100 3200 0200"
                          "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
                          "0000";
// The classic record of one copy of all pages in colour on Letter, upright at 100 %.
const char kLetterClassic[] = "0003"
                              "0000 0048 0048 0000 0000 02F4 0240"
                              "FFEE FFEE 0306 0252"
                              "0000 0528 03FC 0000"
                              "0000 0048 0048 0000 0000 02F4 0240"
                              "0900 02F4 0240 0000 0001 000000000000"
                              "0001 270F 0001 0000 00000000 00000000 0000 0000"
                              "0001 0003 0064 0001"
                              "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
                              "0000 0000 0000";

// The parts follow each other without padding: 66 bytes of header, 120 of classic record and 48 of
// objects, 234 in all. Tests patch this block by offset: S lies at 6 to 9, F at 10 to 13, and the
// low byte of the state at 15.
Bytes Golden() {
    return Hex(std::string(kHeader) + kClassic + kObjects);
}

// The fields start at 0 because ValuesOf ignores the getters' results. A getter that writes
// nothing then shows up as 0 instead of a leftover value.
struct Values {
    uint32_t copies = 0, first = 0, last = 0, rangeMin = 0, rangeMax = 0;
    PMColorMode mode = 0;
    PMOrientation orientation = 0;
    double scale = 0;
};

// Reads through the record's own accessors rather than its fields, so the values are those a print
// run would get from the settings and page format objects.
Values ValuesOf(PrintJobHandle record) {
    Values v;
    PMPrintSettings s = GetPrintJobSettings(record);
    PMPageFormat f = GetPrintJobPageFormat(record);
    PMGetCopies(s, &v.copies);
    PMGetFirstPage(s, &v.first);
    PMGetLastPage(s, &v.last);
    PMGetPageRange(s, &v.rangeMin, &v.rangeMax);
    PMGetColorMode(s, &v.mode);
    PMGetOrientation(f, &v.orientation);
    PMGetScale(f, &v.scale);
    return v;
}

// The reference points into the handle's block, which may move or be replaced by a later call. The
// checks therefore call this again each time instead of keeping the result.
const PrintJobRecord& Rec(PrintJobHandle record) {
    return *reinterpret_cast<const PrintJobRecord*>(*record);
}

// The session, its user count and the current job are shared by the whole process, not held by a
// record. The printing state is therefore reset on both sides of each test, and each test gets a
// fresh record.
class PrintJobsTest : public kztest::FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        kzplat::ResetForTest();
        ResetPrintingState();
        fRecord = NewPrintJobRecord();
        ASSERT_NE(fRecord, nullptr);
    }
    void TearDown() override {
        // The record goes first, while the printing state it was used with is still there; the
        // folder goes last.
        DisposePrintJobHandle(&fRecord);
        ResetPrintingState();
        FileTestFolder::TearDown();
    }
    // Sets the record from the bytes and answers the call's answer.
    bool SetFrom(const Bytes& bytes) {
        // The handle stays the caller's and is disposed right after the call, so whatever the
        // record shows later must be its own copy. The answer says whether the block was accepted,
        // not whether it changed any value: crafted object sizes are accepted and change nothing.
        Handle h = kztest::NewHandleWith(bytes);
        const bool answer = SetPrintJobFromFlattened(fRecord, h);
        DisposeHandle(h);
        return answer;
    }
    Bytes Flattened() {
        // The caller owns the handle this returns and must dispose of it. It can be null, as it is
        // for a record still in the old layout.
        Handle h = GetFlattenedPrintJob(fRecord);
        Bytes b = kztest::HandleBytes(h);
        if (h) DisposeHandle(h);
        return b;
    }

    PrintJobHandle fRecord = nullptr;
};

TEST_F(PrintJobsTest, TheGoldenBlockRoundTrips) {
    ASSERT_TRUE(SetFrom(Golden()));
    const Values v = ValuesOf(fRecord);
    EXPECT_EQ(v.copies, 2u);
    EXPECT_EQ(v.first, 3u);
    EXPECT_EQ(v.last, 7u);
    EXPECT_EQ(v.mode, kPMBlackAndWhite);
    EXPECT_EQ(v.orientation, kPMLandscape);
    EXPECT_EQ(v.scale, 50.0);
    // The block is compared byte for byte, so the reserved bytes and the order of the objects
    // count as well as the values read above.
    EXPECT_EQ(kztest::ToHex(Flattened()), kztest::ToHex(Golden()));
}

TEST_F(PrintJobsTest, TheLittleEndianTwinSwapsToTheGolden) {
    // The objects are appended unturned because the swap leaves them alone: they must come out
    // exactly as they went in.
    Handle twin = kztest::NewHandleWith(Hex(std::string(kHeaderLE) + kClassicLE + kObjects));
    SwapFlattenedPrintJob(twin);
    EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(twin)), kztest::ToHex(Golden()));
    // Ours reads as another version once turned: it stays as it is.
    SwapFlattenedPrintJob(twin);
    // ToHex gives three characters a byte, so 6 * 3 skips the four bytes of the header size and
    // the two of the version. Those six turn on the second call; the rest must not.
    EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(twin)).substr(6 * 3),
              kztest::ToHex(Golden()).substr(6 * 3));
    DisposeHandle(twin);
}

TEST_F(PrintJobsTest, TheSwapTouchesTheClassicRecordOnlyWhereItLies) {
    // A header that places the record elsewhere, and a block too short to hold it: the header
    // turns, the bytes after it stay.
    Bytes moved = Hex(std::string(kHeaderLE) + kClassicLE + kObjects);
    // The low byte comes first in this order, so 0x42 to 0x40 turns a header size of 66 into 64.
    // The header then no longer ends where the classic record starts.
    moved[0] = 0x40;
    Bytes shortBlock = Hex(std::string(kHeaderLE) + kClassicLE);
    // Header and classic record need 66 + 120 = 186 bytes. One byte less leaves 185, and the swap
    // must not touch a record that is only partly there.
    shortBlock.pop_back();
    for (const Bytes& bytes : {moved, shortBlock}) {
        Handle h = kztest::NewHandleWith(bytes);
        SwapFlattenedPrintJob(h);
        const Bytes after = kztest::HandleBytes(h);
        ASSERT_EQ(after.size(), bytes.size());
        // The header ends at byte 66, so this covers the classic record and whatever follows it.
        EXPECT_EQ(Bytes(after.begin() + 66, after.end()), Bytes(bytes.begin() + 66, bytes.end()));
        EXPECT_EQ(after[5], 1); // the version turned
        DisposeHandle(h);
    }
    // Another version: only the header size and version turn.
    Bytes other = Hex(std::string(kHeaderLE) + kClassicLE + kObjects);
    // Byte 4 is the low byte of the little-endian version, which becomes 2. Past the first six
    // bytes the layout of that version is not known, so those bytes must stay.
    other[4] = 0x02;
    Handle h = kztest::NewHandleWith(other);
    SwapFlattenedPrintJob(h);
    const Bytes after = kztest::HandleBytes(h);
    EXPECT_EQ(Bytes(after.begin() + 6, after.end()), Bytes(other.begin() + 6, other.end()));
    DisposeHandle(h);
}

TEST_F(PrintJobsTest, StateOneFallsBackToTheClassicRecordWhenTheyDisagree) {
    // The objects still say two copies of pages 3 to 7 in landscape, while the Letter record says
    // one copy of all pages, upright. The values read below are the record's, so the objects lost.
    ASSERT_TRUE(SetFrom(Hex(std::string(kHeader) + kLetterClassic + kObjects)));
    const Values v = ValuesOf(fRecord);
    EXPECT_EQ(v.copies, 1u);
    // The record's last page of 0x270F, or 9999, comes back as kPMPrintAllPages and not as a page
    // number.
    EXPECT_EQ(v.last, kPMPrintAllPages);
    EXPECT_EQ(v.mode, kPMColor);
    EXPECT_EQ(v.orientation, kPMPortrait);
    EXPECT_EQ(v.scale, 100.0);
    EXPECT_EQ(kztest::HandleBytes(GetOldPrintRecord(fRecord)), Hex(kLetterClassic));
}

TEST_F(PrintJobsTest, StateZeroTakesTheClassicRecord) {
    // Asked for, and forced by empty objects.
    Bytes asked = Hex(std::string(kHeader) + kLetterClassic + kObjects);
    // The state is a two-byte word at 14, so its low byte at 15 is enough to turn 1 into 0.
    asked[15] = 0;
    Bytes empty = Hex(std::string(kHeader) + kLetterClassic);
    // Bytes 6 to 13 are S and F. With both at 0 and no object bytes behind the record, the classic
    // record is used although the state still says 1.
    for (size_t i = 6; i < 14; ++i)
        empty[i] = 0;
    for (const Bytes& bytes : {asked, empty}) {
        ASSERT_TRUE(SetFrom(bytes));
        const Values v = ValuesOf(fRecord);
        EXPECT_EQ(v.copies, 1u);
        EXPECT_EQ(v.orientation, kPMPortrait);
        EXPECT_EQ(v.scale, 100.0);
        EXPECT_TRUE(Rec(fRecord).initialised);
        // Taking the values from a classic record leaves the record unchanged in this sense, while
        // state 2 below sets the flag.
        EXPECT_FALSE(Rec(fRecord).changed);
    }
}

TEST_F(PrintJobsTest, StateTwoAppliesThePlainValuesToTheObjectsItHas) {
    // The objects must exist before the block arrives, because the test checks that state 2 writes
    // into these same two and does not replace them.
    ASSERT_TRUE(EnsurePrintJobObjects(fRecord));
    PMPrintSettings settings = GetPrintJobSettings(fRecord);
    PMPageFormat format = GetPrintJobPageFormat(fRecord);
    // Pages 3 to 7 do not fit into a range of 2 to 4. The restore therefore has to open the range,
    // and it reads 1 to kPMPrintAllPages afterwards.
    PMSetPageRange(settings, 2, 4);
    Bytes bytes = Golden();
    bytes[15] = 2;
    ASSERT_TRUE(SetFrom(bytes));
    EXPECT_EQ(GetPrintJobSettings(fRecord), settings);
    EXPECT_EQ(GetPrintJobPageFormat(fRecord), format);
    const Values v = ValuesOf(fRecord);
    EXPECT_EQ(v.copies, 2u);
    EXPECT_EQ(v.first, 3u);
    EXPECT_EQ(v.last, 7u);
    EXPECT_EQ(v.rangeMin, 1u);
    EXPECT_EQ(v.rangeMax, kPMPrintAllPages);
    EXPECT_EQ(v.mode, kPMBlackAndWhite);
    EXPECT_EQ(v.orientation, kPMLandscape);
    EXPECT_EQ(v.scale, 50.0);
    EXPECT_TRUE(Rec(fRecord).changed);
}

TEST_F(PrintJobsTest, BlocksShorterThanTheClassicRecordAreRefused) {
    // Flattening first gives the record a flattened block to lose: a refused block clears it even
    // though the print values stay.
    FlattenPrintJob(fRecord);
    ASSERT_NE(Rec(fRecord).flattened, 0u);
    const Values before = ValuesOf(fRecord);
    // The sizes are no bytes, the bare header, one byte past it, and one byte short of the 186
    // that header and classic record need.
    for (size_t size : {size_t{0}, size_t{66}, size_t{67}, size_t{185}}) {
        Bytes bytes = Golden();
        bytes.resize(size);
        EXPECT_FALSE(SetFrom(bytes)) << size;
        EXPECT_EQ(Rec(fRecord).flattened, 0u) << size;
        EXPECT_EQ(ValuesOf(fRecord).copies, before.copies);
    }
    EXPECT_FALSE(SetPrintJobFromFlattened(fRecord, nullptr));
    // Exactly 186 bytes are enough, even though this header still announces 30 + 18 bytes of
    // objects that are not there.
    EXPECT_TRUE(SetFrom(Hex(std::string(kHeader) + kClassic)));
}

TEST_F(PrintJobsTest, CraftedSizesChangeNothing) {
    // The objects get their defaults before the loop: one copy, upright, 100 %. The block asks for
    // two copies in landscape at 50 %, so any part of it that got through would show.
    ASSERT_TRUE(EnsurePrintJobObjects(fRecord));
    // S + F wraps to the 48 bytes that follow in 32 bits; S or F alone past the block.
    const char* sizes[] = {"FFFFFFF0 00000040", "00000040 FFFFFFF0", "80000000 80000030",
                           "FFFFFFFF FFFFFFFF", "0000001E 00000013"};
    // In 32 bits 0xFFFFFFF0 + 0x40 gives 0x30 = 48, just the bytes that follow the classic record,
    // so checking only the sum would accept it. The last pair has no overflow: 30 + 19 = 49 is one
    // byte more than the block holds.
    for (const char* pair : sizes) {
        Bytes bytes = Golden();
        const Bytes s = Hex(pair);
        // Replaces S and F together, the eight bytes from offset 6.
        std::copy(s.begin(), s.end(), bytes.begin() + 6);
        EXPECT_TRUE(SetFrom(bytes)) << pair;
        const Values v = ValuesOf(fRecord);
        EXPECT_EQ(v.copies, 1u) << pair;
        EXPECT_EQ(v.orientation, kPMPortrait) << pair;
        EXPECT_EQ(v.scale, 100.0) << pair;
    }
}

TEST_F(PrintJobsTest, OldLayoutRecordsAreConvertedBeforeUse) {
    // The handle holds a bare 120-byte classic record with no PrintJobRecord around it. Flattening
    // it gives null, and by the time ValuesOf returns it has become a record of the current
    // layout.
    Handle old = kztest::NewHandleWith(Hex(kClassic));
    EXPECT_EQ(GetFlattenedPrintJob(old), nullptr);
    EXPECT_FALSE(EnsurePrintJobObjects(old));
    const Values v = ValuesOf(old);
    EXPECT_EQ(Rec(old).oldLayoutMarker, 0);
    EXPECT_TRUE(Rec(old).initialised);
    EXPECT_TRUE(Rec(old).convertedFlag);
    EXPECT_EQ(Rec(old).destinationKind, kPrintToPrinter);
    EXPECT_EQ(v.copies, 2u);
    EXPECT_EQ(v.orientation, kPMLandscape);
    DisposePrintJobHandle(&old);
    EXPECT_EQ(old, nullptr);
    // A version from 1024 on loses its driver data: the driver's words are not read.
    Bytes foreign = Hex(kClassic);
    // 0x0400 is 1024, the first version treated as foreign. The scale of 50 sits among the
    // driver's words and falls back to 100, while the two copies sit in the job part and survive.
    foreign[0] = 0x04;
    foreign[1] = 0x00;
    old = kztest::NewHandleWith(foreign);
    EnsurePrintJobObjects(old);
    const Bytes classic = kztest::HandleBytes(GetOldPrintRecord(old));
    EXPECT_EQ(ValuesOf(old).scale, 100.0);
    EXPECT_EQ(ValuesOf(old).copies, 2u);
    ASSERT_EQ(classic.size(), 120u);
    DisposePrintJobHandle(&old);

    uint8_t block[120];
    // The 0x55 filler makes untouched bytes visible. The version in the first word and the 0 in
    // byte 119 show that the call writes from one end of the block to the other.
    std::fill(std::begin(block), std::end(block), 0x55);
    block[0] = block[1] = 0;
    InitOldPrintRecord(block);
    EXPECT_EQ(block[1], 1);
    EXPECT_EQ(block[119], 0);
}

TEST_F(PrintJobsTest, TheSessionIsSharedAndCounted) {
    // Taken before the first begin, because the session must report the resource file that was
    // current at that moment.
    const int16_t resFile = CurResFile();
    EXPECT_EQ(GetPrintSessionResFile(), -1);
    PrintSessionBegin();
    PMPrintSession first = GetPrintSession();
    ASSERT_NE(first, nullptr);
    PrintSessionBegin();
    EXPECT_EQ(GetPrintSession(), first);
    EXPECT_EQ(GetPrintSessionResFile(), resFile);
    // The count goes from 2 to 1, so the session stays and keeps its identity. Only the end that
    // brings the count to 0 releases it, and one more end leaves it at 0 instead of going
    // negative.
    PrintSessionEnd();
    EXPECT_EQ(GetPrintSession(), first);
    EXPECT_EQ(GetPrintSessionUsers(), 1);
    EXPECT_EQ(PMSessionError(first), noErr);
    PrintSessionEnd();
    EXPECT_EQ(GetPrintSession(), nullptr);
    EXPECT_EQ(GetPrintSessionResFile(), -1);
    EXPECT_EQ(GetPrintSessionUsers(), 0);
    PrintSessionEnd();
    EXPECT_EQ(GetPrintSessionUsers(), 0);
}

TEST_F(PrintJobsTest, ValidationMakesAndMendsTheObjects) {
    // An open session is needed here because the error for a null record is reported through it.
    PrintSessionBegin();
    EXPECT_FALSE(ValidatePrintJob(nullptr));
    EXPECT_EQ(PMSessionError(GetPrintSession()), paramErr);
    // The answer is true when something had to be made or mended. The first call makes the objects
    // and the second finds nothing to do.
    EXPECT_TRUE(ValidatePrintJob(fRecord));
    EXPECT_FALSE(ValidatePrintJob(fRecord));
    PMSetCopies(GetPrintJobSettings(fRecord), 0, false);
    EXPECT_TRUE(ValidatePrintJob(fRecord));
    EXPECT_EQ(ValuesOf(fRecord).copies, 1u);
    // An empty page format is invalid: it is made again with the defaults.
    PrintJobRecord& rec = *reinterpret_cast<PrintJobRecord*>(*fRecord);
    // The record holds a counted reference as a 32-bit value, so the old format is released before
    // it is overwritten. The new empty one then belongs to the record, and the test does not
    // release it.
    PMRelease(FromRef32(rec.pageFormat));
    PMPageFormat empty = nullptr;
    ASSERT_EQ(PMCreatePageFormat(&empty), noErr);
    rec.pageFormat = ToRef32(empty);
    rec.changed = 0;
    EXPECT_TRUE(ValidatePrintJob(fRecord));
    EXPECT_EQ(ValuesOf(fRecord).scale, 100.0);
    PrintSessionEnd();
}

// A failed choice does not keep the earlier one: after "Nobody" both the flag and the stored id
// are cleared. The id returned by GetPrintJobPrinterId is the caller's to release.
TEST_F(PrintJobsTest, AnUnknownPrinterIdClearsTheChoice) {
    EXPECT_EQ(ChoosePrinter(nullptr, CFSTR("Test_Printer")), paramErr);
    ASSERT_EQ(ChoosePrinter(fRecord, CFSTR("Test_Printer")), noErr);
    EXPECT_TRUE(Rec(fRecord).printerChosen);
    CFStringRef id = GetPrintJobPrinterId(fRecord);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(CFStringCompare(id, CFSTR("Test_Printer"), 0), kCFCompareEqualTo);
    CFRelease(id);
    EXPECT_EQ(ChoosePrinter(fRecord, CFSTR("Nobody")), paramErr);
    EXPECT_FALSE(Rec(fRecord).printerChosen);
    EXPECT_EQ(Rec(fRecord).printerId, 0u);
    EXPECT_EQ(ChoosePrinter(fRecord, nullptr), paramErr);
    // Without a choice the record follows the session's printer.
    id = GetPrintJobPrinterId(fRecord);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(CFStringCompare(id, CFSTR("Test_Printer"), 0), kCFCompareEqualTo);
    CFRelease(id);
    // Looking up the session's printer must not leave a session open behind it.
    EXPECT_EQ(GetPrintSession(), nullptr);
}

TEST_F(PrintJobsTest, PrinterListsHoldIdsAndNames) {
    CFArrayRef ids = nullptr, names = nullptr;
    EXPECT_EQ(GetPrinterList(&ids, &names), 1);
    ASSERT_EQ(CFArrayGetCount(ids), 1);
    ASSERT_EQ(CFArrayGetCount(names), 1);
    EXPECT_EQ(CFStringCompare(static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, 0)),
                              CFSTR("Test Printer"), 0),
              kCFCompareEqualTo);
    // Both arrays belong to the caller and are given back together. An id and a name can differ,
    // as Test_Printer and Test Printer do.
    ReleasePrinterLists(ids, names);
}

TEST_F(PrintJobsTest, TheDocumentFormatFollowsTheSetting) {
    // The format is stored in the session, so one must be open before ApplyDocumentFormat. The
    // call is repeated after the setting changes to carry the new value over.
    PrintSessionBegin();
    ApplyDocumentFormat();
    EXPECT_EQ(CFStringCompare(kzplat::PrintSessionDocumentFormat(GetPrintSession()),
                              kPMDocumentFormatDefault, 0),
              kCFCompareEqualTo);
    SetPrintFormatSetting(kPrintFormatPICTWithPostScript);
    ApplyDocumentFormat();
    EXPECT_EQ(CFStringCompare(kzplat::PrintSessionDocumentFormat(GetPrintSession()),
                              kPMDocumentFormatPICTPS, 0),
              kCFCompareEqualTo);
    PrintSessionEnd();
}

using kztest::ReadPNG;

TEST_F(PrintJobsTest, AFileDestinationWritesOnePNGPerPage) {
    // Validation makes the settings and page format that the calls below pass to the session.
    ASSERT_TRUE(ValidatePrintJob(fRecord));
    const std::string colon = fColon + "report.pdf";
    CFStringRef path =
        CFStringCreateWithCString(kCFAllocatorDefault, colon.c_str(), kCFStringEncodingMacRoman);
    SetPrintJobDestination(fRecord, kPrintToPDFFile, path);
    // The test gives up its reference at once, so the destination has to live on in the record
    // until the session is prepared.
    CFRelease(path);
    PrintSessionBegin();
    // Preparing uses the session opened above and passes the destination on to it. The file
    // report.pdf is there before any page has been drawn.
    PMPrintSession session = PreparePrintSession(fRecord);
    ASSERT_EQ(session, GetPrintSession());
    PMDestinationType type = 0;
    ASSERT_EQ(PMSessionGetDestinationType(session, GetPrintJobSettings(fRecord), &type), noErr);
    EXPECT_EQ(type, kPMDestinationFile);
    EXPECT_TRUE(Present("report.pdf"));

    taskuser process;
    // IsPrintingPort depends on the current process being marked as printing, so the process
    // record is set before any port is asked for.
    process.printingFlag = 1;
    gCurrentProcessRecord = &process;
    // The job has no port of its own, so GetPrintJobPort answers with the session's page port.
    // That port exists only between the begin and the end of a page, which is why it is fetched
    // inside the loop.
    PrintJob job{fRecord, nullptr};
    SetCurrentPrintJob(&job);
    SetPrintingThroughSession(true);
    ASSERT_EQ(PMSessionBeginDocument(session, GetPrintJobSettings(fRecord),
                                     GetPrintJobPageFormat(fRecord)),
              noErr);
    const RGBColor colours[] = {{0, 0x8080, 0}, {0xFFFF, 0x8080, 0}, {0, 0, 0xFFFF}};
    for (const RGBColor& colour : colours) {
        ASSERT_EQ(PMSessionBeginPage(session, GetPrintJobPageFormat(fRecord), nullptr), noErr);
        CGrafPtr port = GetPrintJobPort(&job);
        ASSERT_NE(port, nullptr);
        // Having a page port is not enough; it must also be the current port.
        EXPECT_FALSE(IsPrintingPort());
        SetPort(port);
        EXPECT_TRUE(IsPrintingPort());
        EXPECT_FALSE(IsPrintingBlackAndWhite());
        RGBForeColor(&colour);
        // The order is top, left, bottom, right, so the box covers rows 36 to 135 and columns 36
        // to 235.
        const Rect box{36, 36, 136, 236};
        PaintRect(&box);
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        const Rect frame{0, 0, 756, 576};
        FrameRect(&frame);
        ASSERT_EQ(PMSessionEndPage(session), noErr);
        EXPECT_EQ(GetPrintJobPort(&job), nullptr);
    }
    ASSERT_EQ(PMSessionEndDocument(session), noErr);
    // The pointer leads to a local variable, so it is cleared before that goes out of scope.
    gCurrentProcessRecord = nullptr;
    PrintSessionEnd();
    EXPECT_EQ(Listing(), "report-1.png,report-2.png,report-3.png,report.pdf");
    // The 16-bit colour parts come out as 8 bits: 0x8080 gives 0x80 and 0xFFFF gives 0xFF. The
    // entries follow the order in which the pages were drawn.
    const uint32_t want[] = {0x008000, 0xFF8000, 0x0000FF};
    for (int page = 1; page <= 3; ++page) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(
            ReadPNG(Posix("report-" + std::to_string(page) + ".png"), &width, &height, pixels));
        EXPECT_EQ(width, 576);
        EXPECT_EQ(height, 756);
        // Row 80, column 100 is index 80 × 576 + 100 = 46180, inside the painted box. Row 2,
        // column 2 lies between the one-pixel frame and the box and stays white, and pixel 0 is on
        // the black frame.
        EXPECT_EQ(pixels[static_cast<size_t>(80 * width + 100)], want[page - 1]);
        EXPECT_EQ(pixels[static_cast<size_t>(2 * width + 2)], 0xFFFFFFu);
        EXPECT_EQ(pixels[0], 0u);
    }
}

TEST_F(PrintJobsTest, AJobPortOfItsOwnIsThePrintingPort) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 20, 20};
    // A depth of 1 makes the world black and white, which IsPrintingBlackAndWhite must then
    // report.
    ASSERT_EQ(NewGWorld(&world, 1, &bounds, nullptr, nullptr, 0), noErr);
    PrintJob job{fRecord, world};
    SetCurrentPrintJob(&job);
    taskuser process;
    gCurrentProcessRecord = &process;
    // With a world in the job no session is needed: the port counts as printing when it is
    // current, belongs to the current job and the process is printing. The checks below take away
    // the process flag and then the job.
    SetGWorld(world, nullptr);
    EXPECT_FALSE(IsPrintingPort()); // the process is not printing
    process.printingFlag = 1;
    EXPECT_TRUE(IsPrintingPort());
    EXPECT_TRUE(IsPrintingBlackAndWhite());
    EXPECT_EQ(GetPrintJobPort(nullptr), nullptr);
    SetCurrentPrintJob(nullptr);
    EXPECT_FALSE(IsPrintingPort());
    // The process record is local and the world is still held by the job structure, so the global
    // is cleared and the job unset before the world is disposed of.
    gCurrentProcessRecord = nullptr;
    DisposeGWorld(world);
}

} // namespace
