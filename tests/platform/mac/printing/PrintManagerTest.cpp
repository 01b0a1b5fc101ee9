// The Print Manager: defaults and validation, the flattened blobs and the classic record
// against bytes written from their layouts, printers, destinations, document formats, and the
// pages of a file destination read back as PNG files.
#include <kzmac/CFURL.h>
#include <kzmac/Printing.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PngFiles.h"
#include "TempFolder.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// Gives each test a fresh session and releases the objects a test has registered. An object in
// fOwned must not also be released by the test, because TearDown would then release it a second
// time.
class PrintManagerTest : public kztest::TempFolderTest {
protected:
    void SetUp() override {
        // The reset comes before the session is created, so the session starts from the reset
        // state and is not itself affected.
        kzplat::ResetForTest();
        ASSERT_EQ(PMCreateSession(&fSession), noErr);
    }
    void TearDown() override {
        // Settings and formats go first and the session last, so the session outlives the objects
        // that were given its defaults.
        for (PMObject o : fOwned)
            PMRelease(o);
        PMRelease(fSession);
    }
    // A settings object and a page format with the session's defaults, released at the end.
    PMPrintSettings Settings() {
        PMPrintSettings s = nullptr;
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_EQ(PMCreatePrintSettings(&s), noErr);
        EXPECT_EQ(PMSessionDefaultPrintSettings(fSession, s), noErr);
        fOwned.push_back(s);
        return s;
    }
    PMPageFormat Format() {
        PMPageFormat f = nullptr;
        EXPECT_EQ(PMCreatePageFormat(&f), noErr);
        EXPECT_EQ(PMSessionDefaultPageFormat(fSession, f), noErr);
        fOwned.push_back(f);
        return f;
    }
    // Registers an object that a test obtained by other means than Settings or Format, such as
    // unflattening a blob, for release in TearDown.
    void Own(PMObject o) { fOwned.push_back(o); }

    PMPrintSession fSession = nullptr;
    std::vector<PMObject> fOwned;
};

CFURLRef FileURL(const std::string& path) {
    CFStringRef text =
        CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
    // The last argument says that the path is not a directory. The URL keeps what it needs of the
    // text, so the string can be released, while the caller has to release the URL.
    CFURLRef url =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
    return url;
}

std::string Text(CFStringRef s) {
    char buffer[256] = {0};
    // A null string gives an empty result, and so does one whose UTF-8 form needs more than 255
    // bytes, because the terminator takes the last place in the buffer.
    if (!s || !CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8)) return {};
    return buffer;
}

TEST_F(PrintManagerTest, DefaultsAreLetterPortraitOneCopyOfAllPagesInColour) {
    PMPrintSettings s = Settings();
    PMPageFormat f = Format();
    uint32_t copies = 0, first = 0, last = 0, low = 0, high = 0;
    PMColorMode mode = 0;
    EXPECT_EQ(PMGetCopies(s, &copies), noErr);
    EXPECT_EQ(PMGetFirstPage(s, &first), noErr);
    EXPECT_EQ(PMGetLastPage(s, &last), noErr);
    EXPECT_EQ(PMGetPageRange(s, &low, &high), noErr);
    EXPECT_EQ(PMGetColorMode(s, &mode), noErr);
    EXPECT_EQ(copies, 1u);
    EXPECT_EQ(first, 1u);
    // An open end is expressed as kPMPrintAllPages, not as a real page number, both for the last
    // page and for the upper end of the range.
    EXPECT_EQ(last, kPMPrintAllPages);
    EXPECT_EQ(low, 1u);
    EXPECT_EQ(high, kPMPrintAllPages);
    EXPECT_EQ(mode, kPMColor);
    PMOrientation orientation = 0;
    double scale = 0;
    EXPECT_EQ(PMGetOrientation(f, &orientation), noErr);
    EXPECT_EQ(PMGetScale(f, &scale), noErr);
    EXPECT_EQ(orientation, kPMPortrait);
    EXPECT_EQ(scale, 100.0);
    PMRect page{}, paper{};
    EXPECT_EQ(PMGetAdjustedPageRect(f, &page), noErr);
    EXPECT_EQ(PMGetAdjustedPaperRect(f, &paper), noErr);
    // Letter is 612 by 792 points, and 18 points are kept free on each side: 612 - 36 = 576 wide
    // and 792 - 36 = 756 high.
    EXPECT_EQ(page.bottom, 756.0);
    EXPECT_EQ(page.right, 576.0);
    // Coordinates start at the top left of the printable page, so the paper begins 18 points
    // before it on both axes.
    EXPECT_EQ(paper.top, -18.0);
    EXPECT_EQ(paper.left, -18.0);
    EXPECT_EQ(paper.bottom - paper.top, 792.0);
    EXPECT_EQ(paper.right - paper.left, 612.0);
}

TEST_F(PrintManagerTest, EmptyObjectsAreInvalidUntilDefaulted) {
    PMPrintSettings s = nullptr;
    PMPageFormat f = nullptr;
    ASSERT_EQ(PMCreatePrintSettings(&s), noErr);
    ASSERT_EQ(PMCreatePageFormat(&f), noErr);
    Own(s);
    Own(f);
    // It starts as true so that the check after the failed call proves that validation clears the
    // flag even when it returns an error.
    Boolean changed = true;
    EXPECT_EQ(PMSessionValidatePrintSettings(fSession, s, &changed), kPMInvalidPrintSettings);
    EXPECT_FALSE(changed);
    EXPECT_EQ(PMSessionValidatePageFormat(fSession, f, &changed), kPMInvalidPageFormat);
    uint32_t copies = 0;
    EXPECT_EQ(PMGetCopies(s, &copies), kPMInvalidPrintSettings);
    Handle flat = nullptr;
    EXPECT_EQ(PMFlattenPageFormat(f, &flat), kPMInvalidPageFormat);
    // A failed flatten must leave no handle behind, otherwise the caller would have to dispose of
    // one after an error.
    EXPECT_EQ(flat, nullptr);
    // Defaulting fills the same object in place, after which it validates without needing any
    // correction.
    EXPECT_EQ(PMSessionDefaultPrintSettings(fSession, s), noErr);
    EXPECT_EQ(PMSessionValidatePrintSettings(fSession, s, &changed), noErr);
    EXPECT_FALSE(changed);
}

TEST_F(PrintManagerTest, ValidationBringsValuesIntoRange) {
    struct Case {
        // The inputs are passed to the setters as they are; the want fields hold what the getters
        // must answer after validation.
        uint32_t copies, first, last;
        bool changed;
        uint32_t wantCopies, wantFirst, wantLast;
    };
    // Copies are held to 1 through 9999 and the first page to at least 1. A last page below the
    // first is raised to it, so pages 6 to 2 become 6 to 6. The first row is already in range and
    // must be left alone.
    const Case cases[] = {
        {2, 3, 5, false, 2, 3, 5}, {0, 1, 1, true, 1, 1, 1}, {10000, 1, 2, true, 9999, 1, 2},
        {1, 0, 4, true, 1, 1, 4},  {1, 6, 2, true, 1, 6, 6},
    };
    for (const Case& c : cases) {
        PMPrintSettings s = Settings();
        // The setters are expected to store out-of-range values; the correction is left to the
        // validation below. The false argument leaves the value unlocked.
        PMSetCopies(s, c.copies, false);
        PMSetFirstPage(s, c.first, false);
        PMSetLastPage(s, c.last, false);
        // Starting from the opposite of the expected answer makes sure that the call writes the
        // flag in both cases.
        Boolean changed = !c.changed;
        EXPECT_EQ(PMSessionValidatePrintSettings(fSession, s, &changed), noErr);
        EXPECT_EQ(changed, c.changed) << c.copies << " " << c.first << " " << c.last;
        uint32_t copies = 0, first = 0, last = 0;
        PMGetCopies(s, &copies);
        PMGetFirstPage(s, &first);
        PMGetLastPage(s, &last);
        EXPECT_EQ(copies, c.wantCopies);
        EXPECT_EQ(first, c.wantFirst);
        EXPECT_EQ(last, c.wantLast);
    }
    PMPageFormat f = Format();
    // A scale that is too large is accepted here and cut to 10000 by validation, while the values
    // further down are refused at once by their setters.
    ASSERT_EQ(PMSetScale(f, 20000), noErr);
    Boolean changed = false;
    EXPECT_EQ(PMSessionValidatePageFormat(fSession, f, &changed), noErr);
    EXPECT_TRUE(changed);
    double scale = 0;
    PMGetScale(f, &scale);
    EXPECT_EQ(scale, 10000.0);
    // NaN compares false with every limit, so a plain range comparison cannot correct it later;
    // the setter has to turn it away.
    EXPECT_EQ(PMSetScale(f, std::numeric_limits<double>::quiet_NaN()), kPMValueOutOfRange);
    EXPECT_EQ(PMSetOrientation(f, 5, false), kPMValueOutOfRange);
    EXPECT_EQ(PMSetColorMode(Settings(), 9), kPMValueOutOfRange);
    // A range whose minimum is above its maximum is refused, unlike a last page below the first
    // page, which validation repairs.
    EXPECT_EQ(PMSetPageRange(Settings(), 3, 2), kPMValueOutOfRange);
}

// The blobs, written from their layouts.
const char kDefaultSettingsBlob[] = "4B7A5053 0001"     // tag, version
                                    "00000002"          // copies
                                    "00000003"          // first page
                                    "00000007"          // last page
                                    "00000001"          // range minimum
                                    "FFFFFFFF"          // range maximum
                                    "00000001";         // black and white
// The layout takes 4 + 2 + 2 + 2 + 8 = 18 bytes, with the scale stored as a big-endian double.
// Several tests share this blob as their source of an A4 format.
const char kA4LandscapeHalfBlob[] = "4B7A5046 0001"     // tag, version
                                    "0002 0002"         // A4, landscape
                                    "4049000000000000"; // 50.0

TEST_F(PrintManagerTest, FlattenedObjectsAreOurBigEndianBlobs) {
    PMPrintSettings s = Settings();
    PMSetCopies(s, 2, false);
    PMSetFirstPage(s, 3, false);
    PMSetLastPage(s, 7, false);
    PMSetColorMode(s, kPMBlackAndWhite);
    Handle flat = nullptr;
    ASSERT_EQ(PMFlattenPrintSettings(s, &flat), noErr);
    // Comparing with fixed bytes, not just reading the blob back, catches a change of layout that
    // the writer and the reader would both follow.
    EXPECT_EQ(kztest::HandleBytes(flat), Hex(kDefaultSettingsBlob));
    PMPrintSettings back = nullptr;
    ASSERT_EQ(PMUnflattenPrintSettings(flat, &back), noErr);
    Own(back);
    // The blob is disposed of before the getters run, so the unflattened settings must hold their
    // own values and not refer to the handle.
    DisposeHandle(flat);
    uint32_t copies = 0, last = 0;
    PMColorMode mode = 0;
    PMGetCopies(back, &copies);
    PMGetLastPage(back, &last);
    PMGetColorMode(back, &mode);
    EXPECT_EQ(copies, 2u);
    EXPECT_EQ(last, 7u);
    EXPECT_EQ(mode, kPMBlackAndWhite);

    Handle blob = kztest::NewHandleWith(Hex(kA4LandscapeHalfBlob));
    PMPageFormat f = nullptr;
    ASSERT_EQ(PMUnflattenPageFormat(blob, &f), noErr);
    Own(f);
    PMRect page{};
    PMGetAdjustedPageRect(f, &page);
    // Landscape makes the long side the width, and 50 % scale doubles the units that fit on the
    // page: (842 - 36) × 2 = 1612 wide and (595 - 36) × 2 = 1118 high.
    EXPECT_EQ(page.right, (842.0 - 36) * 2);
    EXPECT_EQ(page.bottom, (595.0 - 36) * 2);
    Handle again = nullptr;
    // Flattening the object that was read must give the same bytes again, so neither direction may
    // drop or round a field.
    ASSERT_EQ(PMFlattenPageFormat(f, &again), noErr);
    EXPECT_EQ(kztest::HandleBytes(again), Hex(kA4LandscapeHalfBlob));
    DisposeHandle(blob);
    DisposeHandle(again);
}

TEST_F(PrintManagerTest, ForeignBlobsAnswerInvalidPageFormat) {
    // Each entry is the valid A4 blob with one thing altered, so a missing check shows up as one
    // failing line. The length must match exactly, neither shorter nor longer.
    const std::string formats[] = {
        "4B7A5047 0001 0002 0002 4049000000000000",    // another tag
        "4B7A5046 0002 0002 0002 4049000000000000",    // another version
        "4B7A5046 0001 0003 0002 4049000000000000",    // unknown paper
        "4B7A5046 0001 0002 0005 4049000000000000",    // unknown orientation
        "4B7A5046 0001 0002 0002 7FF8000000000000",    // not a number
        "4B7A5046 0001 0002 0002 0000000000000000",    // no scale
        "4B7A5046 0001 0002 0002 404900000000",        // short
        "4B7A5046 0001 0002 0002 4049000000000000 00", // long
    };
    for (const std::string& text : formats) {
        Handle h = kztest::NewHandleWith(Hex(text));
        // The pointer starts as a value that is not null, so the check below proves that the
        // failed call cleared it.
        PMPageFormat f = reinterpret_cast<PMPageFormat>(1);
        EXPECT_EQ(PMUnflattenPageFormat(h, &f), kPMInvalidPageFormat) << text;
        EXPECT_EQ(f, nullptr);
        DisposeHandle(h);
    }
    const std::string settings[] = {
        "4B7A5053 0001 00000002 00000003 00000007 00000001 FFFFFFFF 00000009", // colour mode
        "4B7A5053 0003 00000002 00000003 00000007 00000001 FFFFFFFF 00000001", // version
        std::string(kA4LandscapeHalfBlob),                                     // a page format
    };
    for (const std::string& text : settings) {
        Handle h = kztest::NewHandleWith(Hex(text));
        PMPrintSettings s = reinterpret_cast<PMPrintSettings>(1);
        // Bad settings blobs are answered with the page format error too, not with
        // kPMInvalidPrintSettings; callers that test for the error have to expect this code.
        EXPECT_EQ(PMUnflattenPrintSettings(h, &s), kPMInvalidPageFormat) << text;
        EXPECT_EQ(s, nullptr);
        DisposeHandle(h);
    }
    PMPrintSettings s = nullptr;
    // A missing handle counts as a wrong argument and has a different error from a blob with wrong
    // contents.
    EXPECT_EQ(PMUnflattenPrintSettings(nullptr, &s), kPMInvalidParameter);
}

// The classic record of the defaults, from its layout.
const char kDefaultOldRecord[] = "0003"                                  // version
                                 "0000 0048 0048 0000 0000 02F4 0240"    // device, 72 dpi, page
                                 "FFEE FFEE 0306 0252"                   // paper
                                 "0000 0528 03FC 0000"                   // style: 11 × 8.5 inches
                                 "0000 0048 0048 0000 0000 02F4 0240"    // information copy
                                 "0900 02F4 0240 0000 0001 000000000000" // one band
                                 "0001 270F 0001 0000 00000000 00000000 0000 0000" // job
                                 "0001 0003 0064 0001" // driver: portrait, colour,
                                 "0000 0000 0000 0000 0000 0000 0000 0000" // 100 %, Letter
                                 "0000 0000 0000 0000 0000 0000 0000";

TEST_F(PrintManagerTest, ClassicRecordIsMadeAndReadDeterministically) {
    PMPrintSettings s = Settings();
    PMPageFormat f = Format();
    Handle record = nullptr;
    ASSERT_EQ(PMSessionMakeOldPrintRecord(fSession, s, f, &record), noErr);
    // The rows of the expected text add up to this size: 2 + 14 + 8 + 8 + 14 + 16 + 20 + 38 = 120
    // bytes.
    ASSERT_EQ(GetHandleSize(record), 120);
    // Both sides are turned into hex text, so a mismatch is printed in the same form as the
    // expected record.
    EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(record)), kztest::ToHex(Hex(kDefaultOldRecord)));
    DisposeHandle(record);

    // A4, landscape, 50 %, 3 copies of pages 2 to 4, grey: read back as it was made.
    PMSetCopies(s, 3, false);
    PMSetFirstPage(s, 2, false);
    PMSetLastPage(s, 4, false);
    PMSetColorMode(s, kPMGray);
    Handle blob = kztest::NewHandleWith(Hex(kA4LandscapeHalfBlob));
    PMPageFormat a4 = nullptr;
    ASSERT_EQ(PMUnflattenPageFormat(blob, &a4), noErr);
    Own(a4);
    DisposeHandle(blob);
    ASSERT_EQ(PMSessionMakeOldPrintRecord(fSession, s, a4, &record), noErr);
    PMPrintSettings s2 = nullptr;
    PMPageFormat f2 = nullptr;
    // Conversion creates two new objects, which the test has to release; both are handed to the
    // fixture below.
    ASSERT_EQ(PMSessionConvertOldPrintRecord(fSession, record, &s2, &f2), noErr);
    Own(s2);
    Own(f2);
    Handle again = nullptr;
    ASSERT_EQ(PMSessionMakeOldPrintRecord(fSession, s2, f2, &again), noErr);
    // Making a record from the converted objects must give the first record again, byte for byte.
    // The getters below then check the values themselves, since an error made alike in both
    // directions would pass this comparison.
    EXPECT_EQ(kztest::HandleBytes(again), kztest::HandleBytes(record));
    uint32_t copies = 0, first = 0, last = 0;
    PMColorMode mode = 0;
    PMOrientation orientation = 0;
    double scale = 0;
    PMGetCopies(s2, &copies);
    PMGetFirstPage(s2, &first);
    PMGetLastPage(s2, &last);
    PMGetColorMode(s2, &mode);
    PMGetOrientation(f2, &orientation);
    PMGetScale(f2, &scale);
    EXPECT_EQ(copies, 3u);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 4u);
    EXPECT_EQ(mode, kPMGray);
    EXPECT_EQ(orientation, kPMLandscape);
    EXPECT_EQ(scale, 50.0);
    DisposeHandle(record);
    DisposeHandle(again);

    // A record of zeros gives the defaults; a short one is refused.
    Handle zeros = NewHandleClear(120);
    ASSERT_EQ(PMSessionConvertOldPrintRecord(fSession, zeros, &s2, &f2), noErr);
    // The variables now refer to new objects. The earlier pair is already registered, so
    // overwriting the pointers loses nothing.
    Own(s2);
    Own(f2);
    PMGetLastPage(s2, &last);
    EXPECT_EQ(last, kPMPrintAllPages);
    // One byte less than the full record is enough for a refusal, whatever the contents are.
    SetHandleSize(zeros, 119);
    EXPECT_EQ(PMSessionConvertOldPrintRecord(fSession, zeros, &s2, &f2), kPMInvalidParameter);
    // The failed call has to clear the output, which still held the object from the conversion
    // before it.
    EXPECT_EQ(s2, nullptr);
    DisposeHandle(zeros);
}

TEST_F(PrintManagerTest, PageFormatListHoldsLetterAndA4) {
    PMPrinter printer = nullptr;
    ASSERT_EQ(PMSessionGetCurrentPrinter(fSession, &printer), noErr);
    CFArrayRef list = nullptr;
    ASSERT_EQ(PMSessionCreatePageFormatList(fSession, printer, &list), noErr);
    ASSERT_EQ(CFArrayGetCount(list), 2);
    // Paper widths in the order of the list, Letter first and A4 second; the test fails if the
    // order changes.
    const double widths[] = {612, 595};
    for (CFIndex i = 0; i < 2; ++i) {
        PMRect paper{};
        // The array lends its elements, so the formats are not released one by one and may be used
        // only until the list is released. The cast removes the const that Core Foundation puts on
        // array values.
        auto f = static_cast<PMPageFormat>(const_cast<void*>(CFArrayGetValueAtIndex(list, i)));
        ASSERT_EQ(PMGetAdjustedPaperRect(f, &paper), noErr);
        EXPECT_EQ(paper.right - paper.left, widths[i]);
    }
    CFRelease(list);
}

TEST_F(PrintManagerTest, OneTestPrinterWithItsDescriptionFile) {
    CFArrayRef list = nullptr;
    ASSERT_EQ(PMServerCreatePrinterList(kPMServerLocal, &list), noErr);
    ASSERT_EQ(CFArrayGetCount(list), 1);
    // The printer is borrowed from the list, which therefore stays alive until the end of the
    // test.
    auto printer = static_cast<PMPrinter>(const_cast<void*>(CFArrayGetValueAtIndex(list, 0)));
    EXPECT_EQ(Text(PMPrinterGetName(printer)), "Test Printer");
    EXPECT_EQ(Text(PMPrinterGetID(printer)), "Test_Printer");
    PMPrinter current = nullptr;
    ASSERT_EQ(PMSessionGetCurrentPrinter(fSession, &current), noErr);
    // The session and the server list must give the very same reference, so printers can be
    // compared by pointer.
    EXPECT_EQ(current, printer);
    // A printer is chosen by its ID, with the underscore, not by the name shown to the user. An
    // unknown or null ID is refused.
    EXPECT_EQ(PMSessionSetCurrentPrinter(fSession, CFSTR("Test_Printer")), noErr);
    EXPECT_EQ(PMSessionSetCurrentPrinter(fSession, CFSTR("Other")), kPMInvalidParameter);
    EXPECT_EQ(PMSessionSetCurrentPrinter(fSession, nullptr), kPMInvalidParameter);
    CFURLRef url = nullptr;
    ASSERT_EQ(PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url), noErr);
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    const std::string text = kztest::ReadFileText(Text(path));
    // The sizes in the description file must agree with the paper sizes of the page format list:
    // 612 by 792 and 595 by 842.
    EXPECT_NE(text.find("*PageSize Letter/US Letter: \"<</PageSize[612 792]"), std::string::npos);
    EXPECT_NE(text.find("*PageSize A4/A4: \"<</PageSize[595 842]"), std::string::npos);
    CFRelease(path);
    // The test releases this URL itself, although it comes from a call with Get in its name.
    CFRelease(url);
    EXPECT_EQ(PMPrinterGetDescriptionURL(printer, CFSTR("other"), &url), kPMInvalidParameter);
    // A live object of another kind is recognised as not being a printer and gives null, not a
    // name.
    EXPECT_EQ(PMPrinterGetName(reinterpret_cast<PMPrinter>(fSession)), nullptr);
    CFRelease(list);
}

TEST_F(PrintManagerTest, DestinationsAndDocumentFormats) {
    PMPrintSettings s = Settings();
    PMDestinationType type = 0;
    ASSERT_EQ(PMSessionGetDestinationType(fSession, s, &type), noErr);
    EXPECT_EQ(type, kPMDestinationPrinter);
    // A file destination needs a location, so the call fails when the URL is null.
    EXPECT_EQ(PMSessionSetDestination(fSession, s, kPMDestinationFile, nullptr, nullptr),
              kPMInvalidParameter);
    CFURLRef url = FileURL(Path("out.pdf"));
    ASSERT_EQ(PMSessionSetDestination(fSession, s, kPMDestinationFile, kPMDocumentFormatPDF, url),
              noErr);
    // The URL is released right after the call and the location is still read back below, so the
    // destination must keep its own reference or copy.
    CFRelease(url);
    CFStringRef format = nullptr;
    CFURLRef location = nullptr;
    PMSessionGetDestinationType(fSession, s, &type);
    ASSERT_EQ(PMSessionCopyDestinationFormat(fSession, s, &format), noErr);
    ASSERT_EQ(PMSessionCopyDestinationLocation(fSession, s, &location), noErr);
    EXPECT_EQ(type, kPMDestinationFile);
    EXPECT_EQ(Text(format), "application/pdf");
    CFStringRef path = CFURLCopyFileSystemPath(location, kCFURLPOSIXPathStyle);
    EXPECT_EQ(Text(path), Path("out.pdf"));
    CFRelease(path);
    CFRelease(format);
    CFRelease(location);

    CFArrayRef offered = nullptr;
    ASSERT_EQ(PMSessionGetDocumentFormatGeneration(fSession, &offered), noErr);
    bool hasPictPS = false;
    // The flag gathers the answer over all offered formats, so neither their number nor their
    // order matters.
    for (CFIndex i = 0; i < CFArrayGetCount(offered); ++i)
        hasPictPS |= CFStringCompare(static_cast<CFStringRef>(CFArrayGetValueAtIndex(offered, i)),
                                     kPMDocumentFormatPICTPS, 0) == kCFCompareEqualTo;
    EXPECT_TRUE(hasPictPS);
    CFRelease(offered);
    // Until a format has been chosen the session reports null, not one of the offered formats.
    EXPECT_EQ(kzplat::PrintSessionDocumentFormat(fSession), nullptr);
    // A type outside the offered ones is refused.
    EXPECT_EQ(PMSessionSetDocumentFormatGeneration(fSession, CFSTR("text/plain"), nullptr, nullptr),
              kPMInvalidParameter);
    ASSERT_EQ(
        PMSessionSetDocumentFormatGeneration(fSession, kPMDocumentFormatPICT, nullptr, nullptr),
        noErr);
    EXPECT_EQ(Text(kzplat::PrintSessionDocumentFormat(fSession)), Text(kPMDocumentFormatPICT));
}

using kztest::ReadPNG;

TEST_F(PrintManagerTest, FileDestinationWritesOnePNGPerPage) {
    PMPrintSettings s = Settings();
    PMPageFormat f = Format();
    CFURLRef url = FileURL(Path("job.pdf"));
    ASSERT_EQ(PMSessionSetDestination(fSession, s, kPMDestinationFile, kPMDocumentFormatPDF, url),
              noErr);
    CFRelease(url);
    void* context = nullptr;
    // Calls are valid only in their order: document, page, context, end of page, end of document.
    // The calls that expect kPMOutOfScope each try one step too early or once too often.
    EXPECT_EQ(PMSessionBeginPage(fSession, f, nullptr), kPMOutOfScope);
    ASSERT_EQ(PMSessionBeginDocument(fSession, s, f), noErr);
    EXPECT_EQ(PMSessionBeginDocument(fSession, s, f), kPMOutOfScope);
    // The document is open but no page is, and a drawing context exists only within a page.
    EXPECT_EQ(PMSessionGetGraphicsContext(fSession, kPMGraphicsContextQuickDraw, &context),
              kPMOutOfScope);
    const RGBColor colours[] = {{0xFFFF, 0, 0}, {0, 0, 0xFFFF}};
    for (const RGBColor& colour : colours) {
        ASSERT_EQ(PMSessionBeginPage(fSession, f, nullptr), noErr);
        // The context is fetched anew for each page, since the one from the page before is no
        // longer in scope.
        ASSERT_EQ(PMSessionGetGraphicsContext(fSession, kPMGraphicsContextDefault, &context),
                  noErr);
        ASSERT_NE(context, nullptr);
        // QuickDraw paints into the current port, so the page's port has to be made current before
        // the colour is set and the box painted.
        SetPort(static_cast<GrafPtr>(context));
        RGBForeColor(&colour);
        const Rect box{10, 20, 30, 60};
        PaintRect(&box);
        ASSERT_EQ(PMSessionEndPage(fSession), noErr);
    }
    EXPECT_EQ(PMSessionEndPage(fSession), kPMOutOfScope);
    ASSERT_EQ(PMSessionEndDocument(fSession), noErr);
    EXPECT_EQ(PMSessionError(fSession), noErr);
    // The job name loses its extension and gains the page number, counted from 1. The whole folder
    // is compared, so a leftover job.pdf would fail as well.
    EXPECT_EQ(fFolder.FileNames(), (std::vector<std::string>{"job-1.png", "job-2.png"}));
    const uint32_t want[] = {0xFF0000, 0x0000FF};
    for (int page = 1; page <= 2; ++page) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadPNG(Path("job-" + std::to_string(page) + ".png"), &width, &height, pixels));
        EXPECT_EQ(width, 576);
        EXPECT_EQ(height, 756);
        // The box covers rows 10 to 29 and columns 20 to 59, so row 15, column 30 lies inside it:
        // 15 × 576 + 30 = 8670. Each page must have its own colour, which shows that pages are
        // neither mixed up nor drawn over each other.
        EXPECT_EQ(pixels[static_cast<size_t>(15 * width + 30)], want[page - 1]);
        // The corner lies outside the box and must be white, so page 2 starts on blank paper too.
        EXPECT_EQ(pixels[0], 0xFFFFFFu);
    }
}

TEST_F(PrintManagerTest, StaleAndForeignReferencesAreRefused) {
    // This object is created by hand and not through Settings, because the test releases it itself
    // and TearDown would release it again.
    PMPrintSettings s = nullptr;
    ASSERT_EQ(PMCreatePrintSettings(&s), noErr);
    ASSERT_EQ(PMSessionDefaultPrintSettings(fSession, s), noErr);
    ASSERT_EQ(PMRelease(s), noErr);
    uint32_t copies = 0;
    EXPECT_EQ(PMGetCopies(s, &copies), kPMInvalidPrintSettings);
    // Releasing a stale reference is reported as an error and must not touch any other object.
    EXPECT_EQ(PMRelease(s), kPMInvalidParameter);
    // The session is a live object of the wrong kind, so a check for being alive would not be
    // enough; the kind has to be checked too.
    PMPageFormat notFormat = reinterpret_cast<PMPageFormat>(fSession);
    double scale = 0;
    EXPECT_EQ(PMGetScale(notFormat, &scale), kPMInvalidPageFormat);
    EXPECT_EQ(PMSessionError(reinterpret_cast<PMPrintSession>(Settings())), kPMInvalidParameter);
    // The session stores the error it is given and returns the same number until it is changed.
    EXPECT_EQ(PMSessionSetError(fSession, -50), noErr);
    EXPECT_EQ(PMSessionError(fSession), -50);
}

} // namespace
