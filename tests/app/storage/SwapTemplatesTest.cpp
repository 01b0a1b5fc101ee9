/*
 * Checks that templates, short texts listing a record's fields in order, convert records between
 * big-endian file order and the little-endian order of the host. The first tests load the
 * installed template file and convert hand-written pairs of the same record in both orders; the
 * next ones load a small template text per case and compare bytes, result, consumed count and
 * overrun flag. Later tests give the loader different line ends, texts it must refuse, and folders
 * with and without the file. The loaded templates and gSwapOverrun are shared by the whole
 * process, so a test loads first, clears the flag where it checks it, converts, and disposes of
 * the templates at the end.
 */
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/system/AppFolders.h"
#include "toolbox/system/VFolder.h"

using kztest::Bytes;
using kztest::Hex;
using kztest::ToHex;

namespace {

// --- the installed template file's records, both orders, written from their layouts ---

// DataFileHeader: mark -1, state 6, reserved -1, directory 17,920, 1 segment, segment table
// 17,536, open 1, version 3, preferences 0x123 bytes at 18,176, reserved word 0 = 0x0A0B0C0D.
const char kHeaderBig[] = "FF FF FF FF 06 00 FF FF 00 00 46 00 00 00 00 01"
                          "00 00 44 80 00 01 00 03 00 00 01 23 00 00 47 00"
                          "0A 0B 0C 0D 00 00 00 00 00 00 00 00 00 00 00 00"
                          "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 2A";
// Every field is reversed within its own width, so the directory 00 00 46 00 becomes 00 46 00 00,
// while the two words 00 01 00 03 become 01 00 03 00. The bytes 06 00 after the mark are the same
// in both orders: they are single bytes, and a template that took them for a word would turn them
// into 00 06.
const char kHeaderLittle[] = "FF FF FF FF 06 00 FF FF 00 46 00 00 01 00 00 00"
                             "80 44 00 00 01 00 03 00 23 01 00 00 00 47 00 00"
                             "0D 0C 0B 0A 00 00 00 00 00 00 00 00 00 00 00 00"
                             "00 00 00 00 00 00 00 00 00 00 00 00 2A 00 00 00";

// SegmentTableEntry: end 17,408, path "Seg 2", block size 128, shift 7, maximum 1 MB.
std::string SegmentEntry(bool big) {
    // 17,408 is 0x4400. The loops below run over byte offsets in the record, so their bounds show
    // where the next field starts: the path at 40, the block size at 300, the shift at 304 and the
    // maximum at 322, which makes 326 bytes in all.
    std::string hex = big ? "00 00 44 00" : "00 44 00 00";
    for (int i = 4; i < 40; ++i)
        hex += " 00";
    // The length byte and the characters are the same in both orders, because text is not
    // reversed.
    hex += " 05 53 65 67 20 32"; // "Seg 2"
    for (int i = 46; i < 300; ++i)
        hex += " 00";
    // The block size is a long and the shift a word, so they reverse separately: 00 00 00 80 and
    // 00 07 become 80 00 00 00 and 07 00.
    hex += big ? " 00 00 00 80 00 07" : " 80 00 00 00 07 00";
    for (int i = 306; i < 322; ++i)
        hex += " 00";
    // 1 MB is 0x00100000, which leaves one nonzero byte, the second in big order and the third in
    // little order.
    hex += big ? " 00 10 00 00" : " 00 00 10 00";
    return hex;
}

// TableDirectory header: 2 tables, index table 0x4A01, 3 indexes, stamp 0x12345678, sort order
// 0x0102, counter 1:0xFFFFFFFE, unused word 0xCAFEBABE, renew 0, unchanged 1, word at 28 0x0A0B.
const char kDirectoryHeadBig[] = "00 02 00 00 4A 01 00 03 12 34 56 78 01 02 00 00"
                                 "00 01 FF FF FF FE CA FE BA BE 00 01 0A 0B 00 00"
                                 "00 00 00 00 00 00 00 00 00 00";
// The counter 1:0xFFFFFFFE is two longs, high then low, and each reverses in place: 01 00 00 00 FE
// FF FF FF. Reversed as one eight-byte value the halves would change places. The pair 00 01
// (renew, unchanged) is two single bytes and stays as it is.
const char kDirectoryHeadLittle[] = "02 00 01 4A 00 00 03 00 78 56 34 12 02 01 01 00"
                                    "00 00 FE FF FF FF BE BA FE CA 00 01 0B 0A 00 00"
                                    "00 00 00 00 00 00 00 00 00 00";
// Entries: slots 0x1001, directory 0x5000, 2 pages, free head 17,000,000, 0xFFF records,
// selector 2, changed 1, word at 26 0x0102, long at 28 0x01020304; then slots 0, directory
// 0x5800, 0 pages, free head 5, 0 records, selector 0, changed 0, the rest 0.
const char kEntriesBig[] = "00 00 10 01 00 00 50 00 00 00 00 02 01 03 66 40"
                           "00 00 0F FF 00 00 00 02 01 00 01 02 01 02 03 04"
                           "00 00 00 00 00 00 58 00 00 00 00 00 00 00 00 05"
                           "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
// An entry takes 32 bytes. 17,000,000 is 0x01036640, so its four bytes all differ and a reversal
// by words instead of longs would show. The changed byte at 24 keeps its place, while the word at
// 26 and the long at 28 reverse.
const char kEntriesLittle[] = "01 10 00 00 00 50 00 00 02 00 00 00 40 66 03 01"
                              "FF 0F 00 00 02 00 00 00 01 00 02 01 04 03 02 01"
                              "00 00 00 00 00 58 00 00 00 00 00 00 05 00 00 00"
                              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// One record spelled in both byte orders as hex text. The two spellings must have the same length,
// since a conversion works in place.
struct RecordCase {
    const char* what;
    int16_t templateNumber;
    std::string big;
    std::string little;
};

// The last case puts the 42-byte header and two entries together. Its template has to take the
// table count, 2, from the header to know how many entries follow, which the case with the header
// alone does not ask for.
std::vector<RecordCase> RecordCases() {
    return {
        {"data file header", kSwapTemplateDataFileHeader, kHeaderBig, kHeaderLittle},
        {"segment table entry", kSwapTemplateSegmentTableEntry, SegmentEntry(true),
         SegmentEntry(false)},
        {"directory header", kSwapTemplateDirectoryHeader, kDirectoryHeadBig, kDirectoryHeadLittle},
        {"directory with two tables", kSwapTemplateDirectory,
         std::string(kDirectoryHeadBig) + kEntriesBig,
         std::string(kDirectoryHeadLittle) + kEntriesLittle},
    };
}

// The templates belong to the process and not to this object, so TearDown has to dispose of them
// or they would still be loaded in the next test.
class InstalledTemplates : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no conversion runs without
    // templates.
    void SetUp() override { ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates()); }
    void TearDown() override { DisposeSwapTemplates(); }
};

// Goes from file order to native order and back over the same bytes. The first step must give the
// little-endian spelling and the second the starting bytes, so two errors that cancel each other
// still show at the first comparison.
TEST_F(InstalledTemplates, ConvertRecordsOfTheOtherOrderAndBack) {
    for (const RecordCase& c : RecordCases()) {
        SCOPED_TRACE(c.what);
        const Bytes big = Hex(c.big);
        const Bytes little = Hex(c.little);
        ASSERT_EQ(big.size(), little.size());
        Bytes record = big;
        // Starts at a value that no conversion gives, so a call that leaves the count unwritten is
        // noticed.
        int32_t consumed = -1;
        EXPECT_EQ(SwapRecordToNative(c.templateNumber, record.data(), 1, &consumed,
                                     int32_t(record.size())),
                  noErr);
        EXPECT_EQ(consumed, int32_t(record.size()));
        EXPECT_EQ(ToHex(record), ToHex(little));
        // The flag is -1 here and 1 above: a nonzero value of either sign turns the conversion on.
        // The case NotEnabledChangesNothing covers 0.
        EXPECT_EQ(SwapRecordToFile(c.templateNumber, record.data(), -1, &consumed,
                                   int32_t(record.size())),
                  noErr);
        EXPECT_EQ(ToHex(record), ToHex(big));
    }
}

// A count read from the record can be far larger than the buffer. The limit has to win: the
// conversion stops there, reports the overrun and leaves the bytes behind it alone.
TEST_F(InstalledTemplates, DirectoryCountsBeyondTheBufferStopAtItsEnd) {
    // The header says 0x7FFF tables; the buffer holds the header, one entry and a guard.
    Bytes buffer = Hex(std::string(kDirectoryHeadBig) + kEntriesBig);
    // The count is still in file order at this point, so its high byte comes first: 7F FF is
    // 32,767 tables.
    buffer[0] = 0x7F;
    buffer[1] = 0xFF;
    // The header takes 42 bytes and an entry 32, so the limit is 74 and falls exactly between the
    // two entries.
    const size_t limit = kTableDirectoryHeaderSize + kTableDirectoryEntrySize;
    // The second entry serves as the guard. It is nonzero in several fields, so a conversion that
    // ran on would change it.
    const Bytes guard = Bytes(buffer.begin() + limit, buffer.end());
    // The flag is global and may still be set from an earlier conversion, so it is cleared for the
    // check below to speak of this call.
    gSwapOverrun = false;
    int32_t consumed = 0;
    EXPECT_EQ(
        SwapRecordToNative(kSwapTemplateDirectory, buffer.data(), 1, &consumed, int32_t(limit)),
        kErrSwapOverrun);
    EXPECT_TRUE(gSwapOverrun);
    EXPECT_EQ(consumed, int32_t(limit));
    EXPECT_EQ(ToHex(Bytes(buffer.begin() + limit, buffer.end())), ToHex(guard));
    // The entry before the limit is fully converted in spite of the error. ToHex writes two digits
    // per byte with a space between bytes, so 32 bytes are 32 * 3 - 1 = 95 characters of the
    // expected text.
    EXPECT_EQ(ToHex(Bytes(buffer.begin() + kTableDirectoryHeaderSize, buffer.begin() + limit)),
              ToHex(Hex(kEntriesLittle)).substr(0, 32 * 3 - 1));
}

// --- edge cases of the conversion, each over its own small template file ---

struct EdgeCase {
    // Becomes part of the gtest test name, so it may hold letters, digits and underscores but no
    // spaces, and must differ from the other names.
    const char* name;
    const char* templates;
    int32_t templateNumber;
    const char* input;
    // Number of bytes the conversion may touch, or -1 for no limit. It can be smaller than the
    // input: with 6 of 8 bytes allowed, CountFromTheRecordStopsAtTheLimit leaves the last word as
    // it was.
    int32_t limit;
    bool toNative;
    int32_t enabled;
    const char* expected;
    OSErr result;
    // Can pass the limit. In WordAcrossTheLimitStaysAsItIs the second long covers bytes 4 to 7
    // with a limit of 6: it is not reversed, yet it counts, which gives 8. Where an item would
    // start at the limit itself, the count stops there, as with 60 in WordsBeforeTheLimitOnly.
    int32_t consumed;
};

// Template 1 reads a word, names it n and then applies the template called Word n times. With 00
// 02 in front, two words are reversed, 6 bytes are consumed and the rest of the input stays.
const char kCountedWords[] = "Word 2\nSwap16\nEndTemplate\n"
                             "Counted 1\nSwap16 n\nRepeatByField n Word\nEndTemplate\n";
// Case 1 would reverse 11 22 33 44 as one long and case 2 as two words, so the bytes tell which
// case ran. A kind of 2 read in the wrong order is 0x0200, matches neither case and leaves the
// four bytes unchanged.
const char kSwitched[] = "Switched 1\nSwap16 kind\nSwitch kind\nCase 1\nSwap32\nEndCase\n"
                         "Case 2\nSwap16 [2]\nEndCase\nEndSwitch\nEndTemplate\n";

// In BracketedCountThreeAtFour, SkipBytes [4] passes offsets 0 to 3 and three words cover 4 to 9,
// so 10 bytes are consumed and 0A 0B stay. A count of FFFF repeats nothing. ZeroByteRepeatRunsOnce
// nests two repeats of 2,147,483,647 passes that consume no bytes; the test can finish because
// such a repeat ends early. The two switch cases give the kind as 2 in opposite orders, since the
// value compared has to be the native one in both directions.
const EdgeCase kEdgeCases[] = {
    {"BracketedCountThreeAtFour", "T 1\nSkipBytes [4]\nSwap16 [3]\nEndTemplate\n", 1,
     "00 01 02 03 04 05 06 07 08 09 0A 0B", -1, true, 1, "00 01 02 03 05 04 07 06 09 08 0A 0B",
     noErr, 10},
    {"PlainTokenNamesOneWord", kCountedWords, 1, "00 02 AA BB CC DD EE FF", -1, true, 1,
     "02 00 BB AA DD CC EE FF", noErr, 6},
    {"CountFFFFRepeatsNotAtAll", kCountedWords, 1, "FF FF AA BB", -1, true, 1, "FF FF AA BB", noErr,
     2},
    {"CountFromTheRecordStopsAtTheLimit", kCountedWords, 1, "7F FF 00 01 00 02 00 03", 6, true, 1,
     "FF 7F 01 00 02 00 00 03", kErrSwapOverrun, 6},
    {"WordsBeforeTheLimitOnly", "T 1\nSwap32 [16]\nEndTemplate\n", 1,
     "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 07 "
     "00 00 00 08 00 00 00 09 00 00 00 0A 00 00 00 0B 00 00 00 0C 00 00 00 0D 00 00 00 0E "
     "00 00 00 0F 00 00 00 10",
     60, true, 1,
     "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 "
     "08 00 00 00 09 00 00 00 0A 00 00 00 0B 00 00 00 0C 00 00 00 0D 00 00 00 0E 00 00 00 "
     "0F 00 00 00 00 00 00 10",
     kErrSwapOverrun, 60},
    {"WordAcrossTheLimitStaysAsItIs", "T 1\nSwap32 [2]\nEndTemplate\n", 1,
     "00 00 00 01 00 00 00 02", 6, true, 1, "01 00 00 00 00 00 00 02", kErrSwapOverrun, 8},
    {"TemplateZeroChangesNothing", "T 1\nSwap16\nEndTemplate\n", 0, "01 02", -1, true, 1, "01 02",
     noErr, 0},
    {"UndefinedTemplateChangesNothing", "T 1\nSwap16\nEndTemplate\n", 7, "01 02", -1, true, 1,
     "01 02", noErr, 0},
    {"NotEnabledChangesNothing", "T 1\nSwap16\nEndTemplate\n", 1, "01 02", -1, true, 0, "01 02",
     noErr, 0},
    {"ZeroByteRepeatRunsOnce",
     "Empty 2\nEndTemplate\nEmpties 3\nRepeatCount [2147483647] Empty\nEndTemplate\n"
     "T 1\nRepeatCount [2147483647] Empties\nSwap16\nEndTemplate\n",
     1, "01 02", -1, true, 1, "02 01", noErr, 2},
    {"RepeatCountAppliesTheTemplate",
     "Pair 2\nSwap16\nSkipBytes\nEndTemplate\n"
     "T 1\nRepeatCount [3] Pair\nEndTemplate\n",
     1, "01 02 0A 03 04 0B 05 06 0C", -1, true, 1, "02 01 0A 04 03 0B 06 05 0C", noErr, 9},
    {"RepeatOfAnUnknownTemplateConvertsNothing",
     "T 1\nSwap16 n\nRepeatByField n Missing\nSwap16\nEndTemplate\n", 1, "00 01 AA BB", -1, true, 1,
     "01 00 BB AA", noErr, 4},
    {"ReferenceToAnUnknownItemConvertsNothing",
     "Word 2\nSwap16\nEndTemplate\nT 1\nSwap16\nRepeatByField n Word\nSwap16\nEndTemplate\n", 1,
     "00 01 AA BB", -1, true, 1, "01 00 BB AA", noErr, 4},
    {"SwitchToNativeUsesTheValueAfterReversal", kSwitched, 1, "00 02 11 22 33 44", -1, true, 1,
     "02 00 22 11 44 33", noErr, 6},
    {"SwitchToFileUsesTheValueBeforeReversal", kSwitched, 1, "02 00 11 22 33 44", -1, false, 1,
     "00 02 22 11 44 33", noErr, 6},
    {"SwitchWithoutAMatchingCase", kSwitched, 1, "00 03 11 22 33 44", -1, true, 1,
     "03 00 11 22 33 44", noErr, 2},
    {"SkipStringTakesTheLengthByte", "T 1\nSkipString\nSwap16\nEndTemplate\n", 1,
     "03 41 42 43 01 02", -1, true, 1, "03 41 42 43 02 01", noErr, 6},
    {"SkipStringAtTheLimit", "T 1\nSwap16\nSkipString\nEndTemplate\n", 1, "01 02 05", 2, true, 1,
     "02 01 05", kErrSwapOverrun, 2},
    {"SkipRealsAndFixedBytes", "T 1\nSkipReal10 [2]\nSkipFixed 3\nSwap16\nEndTemplate\n", 1,
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AA BB CC 01 02", -1, true, 1,
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AA BB CC 02 01", noErr, 25},
    {"SkipPastTheLimit", "T 1\nSkipBytes [9]\nEndTemplate\n", 1, "00 00 00 00", 4, true, 1,
     "00 00 00 00", kErrSwapOverrun, 9},
    {"Align2AtAnOddAddress", "T 1\nSkipBytes\nAlign2\nSwap16\nEndTemplate\n", 1, "00 00 01 02", -1,
     true, 1, "00 00 02 01", noErr, 4},
    {"Align2AtAnEvenAddress", "T 1\nSkipBytes [2]\nAlign2\nSwap16\nEndTemplate\n", 1, "00 00 01 02",
     -1, true, 1, "00 00 02 01", noErr, 4},
    {"Align4AtAnAddressOfTwo", "T 1\nSkipBytes [2]\nAlign4\nSwap16\nEndTemplate\n", 1,
     "00 00 00 00 01 02", -1, true, 1, "00 00 00 00 02 01", noErr, 6},
    {"NestedTemplateAndCase", "T 1\nInner 9\nSwap16\nEndTemplate\nSwap16\nEndTemplate\n", 1,
     "01 02 03 04", -1, true, 1, "02 01 04 03", noErr, 4},
    {"TabsAndBracketsSeparate", "T\t1\nSwap16\t[2]\nEndTemplate\n", 1, "01 02 03 04", -1, true, 1,
     "02 01 04 03", noErr, 4},
};

// Opens the application's resources but loads no templates, because the test body loads the text
// of its own case.
class SwapEdgeCases : public ::testing::TestWithParam<EdgeCase> {
protected:
    void SetUp() override { ASSERT_TRUE(kzstoragetest::OpenApplicationResources()); }
    void TearDown() override { DisposeSwapTemplates(); }
};

// Runs one row of kEdgeCases and compares everything a caller can observe: result, overrun flag,
// consumed count, the record, and the bytes after it.
TEST_P(SwapEdgeCases, Convert) {
    const EdgeCase& c = GetParam();
    const std::string text = c.templates;
    ASSERT_EQ(LoadSwapTemplatesFromText(text.data(), text.size()), noErr)
        << LastSwapTemplateFailure().fReason;
    const Bytes input = Hex(c.input);
    // A 4-aligned buffer, with guard bytes after the record.
    alignas(4) uint8_t buffer[256];
    // The whole buffer gets the guard value first and the record is then copied over its start, so
    // the guard begins right behind the last input byte. An input has to be shorter than 256 bytes
    // to leave any guard.
    std::memset(buffer, 0xEE, sizeof buffer);
    std::memcpy(buffer, input.data(), input.size());
    gSwapOverrun = false;
    // Cases that expect 0 consumed bytes need a different start value, otherwise an unwritten
    // count would pass.
    int32_t consumed = -1;
    const OSErr result =
        c.toNative ? SwapRecordToNative(c.templateNumber, buffer, c.enabled, &consumed, c.limit)
                   : SwapRecordToFile(c.templateNumber, buffer, c.enabled, &consumed, c.limit);
    EXPECT_EQ(result, c.result);
    // The flag and the result have to agree in both directions: set with kErrSwapOverrun, clear
    // with noErr.
    EXPECT_EQ(gSwapOverrun, c.result == kErrSwapOverrun);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(ToHex(buffer, input.size()), ToHex(Hex(c.expected)));
    for (size_t i = input.size(); i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], 0xEE) << "byte " << i << " past the record";
}

// A suite of its own, so that it can reuse the fixture and the case type but run over a shorter
// list of cases.
class SwapRoundTrips : public SwapEdgeCases {};

TEST_P(SwapRoundTrips, GiveTheRecordBack) {
    const EdgeCase& c = GetParam();
    const std::string text = c.templates;
    ASSERT_EQ(LoadSwapTemplatesFromText(text.data(), text.size()), noErr);
    alignas(4) uint8_t buffer[256];
    const Bytes input = Hex(c.input);
    std::memcpy(buffer, input.data(), input.size());
    // Starts in the direction for which the input was written. For a switch this matters, because
    // the second call has to find the same kind in bytes the first call has already reversed: 00
    // 02 becomes 02 00 and is read as 2 again.
    if (c.toNative) {
        // The consumed count is optional, so null is passed for it.
        ASSERT_EQ(SwapRecordToNative(c.templateNumber, buffer, 1, nullptr, c.limit), noErr);
        ASSERT_EQ(SwapRecordToFile(c.templateNumber, buffer, 1, nullptr, c.limit), noErr);
    } else {
        ASSERT_EQ(SwapRecordToFile(c.templateNumber, buffer, 1, nullptr, c.limit), noErr);
        ASSERT_EQ(SwapRecordToNative(c.templateNumber, buffer, 1, nullptr, c.limit), noErr);
    }
    EXPECT_EQ(ToHex(buffer, input.size()), ToHex(input));
}

INSTANTIATE_TEST_SUITE_P(Cases, SwapEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases that convert the whole record.
std::vector<EdgeCase> CompleteConversions() {
    // Overrun cases would fail the noErr assertions of the round trip. Cases with the flag 0 are
    // dropped because the round trip passes 1, which would take away what they are about.
    std::vector<EdgeCase> cases;
    for (const EdgeCase& c : kEdgeCases)
        if (c.result == noErr && c.enabled != 0) cases.push_back(c);
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Cases, SwapRoundTrips, ::testing::ValuesIn(CompleteConversions()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- line ends ---

TEST(SwapTemplateFile, EveryLineEndGivesTheSameTemplates) {
    ASSERT_TRUE(kzstoragetest::OpenApplicationResources());
    // The empty line between the two templates belongs to the test: it has to be accepted
    // whichever line end is in use.
    const char* lines[] = {"Word 2", "Swap16",   "EndTemplate",          "",
                           "T 1",    "Swap16 n", "RepeatByField n Word", "EndTemplate"};
    // The two-character ends are tried in both orders. A new load replaces the templates of the
    // previous pass, so nothing is disposed of inside the loop.
    for (const char* end : {"\r\n", "\n\r", "\r", "\n"}) {
        SCOPED_TRACE(ToHex(end, std::strlen(end)));
        std::string text;
        for (const char* line : lines)
            text += std::string(line) + end;
        ASSERT_EQ(LoadSwapTemplatesFromText(text.data(), text.size()), noErr);
        // A count of 2 and two words fill the limit of 6 exactly, and reaching the limit without
        // passing it is no overrun.
        Bytes record = Hex("00 02 01 02 03 04");
        ASSERT_EQ(SwapRecordToNative(1, record.data(), 1, nullptr, 6), noErr);
        EXPECT_EQ(ToHex(record), "02 00 02 01 04 03");
    }
    DisposeSwapTemplates();
}

TEST(SwapTemplateFile, ALastLineWithoutItsEndIsIgnored) {
    ASSERT_TRUE(kzstoragetest::OpenApplicationResources());
    // The second Swap16 has no line end and is dropped, so the template converts one word and
    // consumes 2 bytes instead of 4. The text has no EndTemplate either, and what was read up to
    // there is still usable.
    const std::string text = "T 1\nSwap16\nSwap16";
    ASSERT_EQ(LoadSwapTemplatesFromText(text.data(), text.size()), noErr);
    Bytes record = Hex("01 02 03 04");
    int32_t consumed = 0;
    ASSERT_EQ(SwapRecordToNative(1, record.data(), 1, &consumed, 4), noErr);
    EXPECT_EQ(ToHex(record), "02 01 03 04");
    EXPECT_EQ(consumed, 2);
    DisposeSwapTemplates();
}

// --- files the loader refuses, naming the line ---

class LogCapture final : public IStorageFileServices {
public:
    // The text is copied into a string, so it can be examined after the loader's own buffer is
    // gone.
    void LogLine(const char* text) override { fLines.push_back(text); }
    std::vector<std::string> fLines;
};

struct RefusedCase {
    const char* name;
    std::string text;
    // Counted from 1 within this case's text. The test adds the lines it puts in front.
    int32_t line;
};

std::string Deeply(int levels) {
    std::string text = "T0 1\nSwap16\nEndTemplate\n";
    for (int i = 1; i <= levels; ++i)
        text += "T" + std::to_string(i) + " " + std::to_string(i + 1) + "\nRepeatCount [1] T" +
                std::to_string(i - 1) + "\nEndTemplate\n";
    return text;
}

std::string ManyItems(int count) {
    std::string text = "T 1\n";
    for (int i = 0; i < count; ++i)
        text += "Swap16\n";
    return text + "EndTemplate\n";
}

std::vector<RefusedCase> RefusedCases() {
    return {
        // 256 characters, and nothing else wrong with the line.
        {"LongLine", "T 1\nSwap16\nSwap16" + std::string(250, ' ') + "\nEndTemplate\n", 3},
        {"TemplateNumberZero", "Zero 0\nSwap16\nEndTemplate\n", 1},
        {"TemplateNumberTooLarge", "Big 40000\nEndTemplate\n", 1},
        {"TemplateNumberMissing", "T 1\nEndTemplate\nNoNumber\nEndTemplate\n", 3},
        {"SixtyOneItems", ManyItems(61), 62},
        {"FieldReferenceInACase",
         "T 1\nSwap16 k\nSwitch k\nCase 1\nRepeatByField k T\nEndCase\nEndSwitch\nEndTemplate\n",
         5},
        {"SwitchInACase",
         "T 1\nSwap16 k\nSwitch k\nCase 1\nSwitch k\nEndSwitch\nEndCase\nEndSwitch\nEndTemplate\n",
         5},
        {"RepeatsNestedTooDeep", Deeply(16), 3 * 16 + 2},
        {"NegativeCount", "T 1\nSwap16 [-2]\nEndTemplate\n", 2},
        {"FixedSkipWithoutCount", "T 1\nSkipFixed\nEndTemplate\n", 2},
    };
}

class RefusedTemplateFiles : public ::testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kzstoragetest::OpenApplicationResources());
        SetStorageFileServices(&fLog);
    }
    // The services point at fLog, a member of this fixture, so they are taken back before the
    // fixture is destroyed.
    void TearDown() override {
        SetStorageFileServices(nullptr);
        DisposeSwapTemplates();
    }
    LogCapture fLog;
};

TEST_P(RefusedTemplateFiles, NameTheirLine) {
    const RefusedCase& c = GetParam();
    // A sound template first: a refused file leaves no template loaded.
    const std::string text = "Good 100\nSwap16\nEndTemplate\n" + c.text;
    EXPECT_EQ(LoadSwapTemplatesFromText(text.data(), text.size()), kErrSwapTemplateFile);
    EXPECT_EQ(LastSwapTemplateFailure().fLine, c.line + 3);
    EXPECT_FALSE(IsSwapTemplateDefined(100));
    ASSERT_EQ(fLog.fLines.size(), 1u);
    EXPECT_NE(fLog.fLines[0].find("line " + std::to_string(c.line + 3) + ":"), std::string::npos)
        << fLog.fLines[0];
    EXPECT_NE(fLog.fLines[0].find(LastSwapTemplateFailure().fText), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedTemplateFiles, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The accepted side of the nesting limit; one level more is refused in RefusedCases. Template 16
// reaches the single word through 15 repeats of one pass, so it still converts 2 bytes.
TEST(SwapTemplateFile, FifteenRepeatLevelsAreAccepted) {
    ASSERT_TRUE(kzstoragetest::OpenApplicationResources());
    const std::string text = Deeply(15);
    ASSERT_EQ(LoadSwapTemplatesFromText(text.data(), text.size()), noErr)
        << LastSwapTemplateFailure().fReason;
    Bytes record = Hex("01 02");
    EXPECT_EQ(SwapRecordToNative(16, record.data(), 1, nullptr, 2), noErr);
    EXPECT_EQ(ToHex(record), "02 01");
    DisposeSwapTemplates();
}

// --- loading from the extensions folder ---

class FolderServices final : public IAppFolderServices {
public:
    explicit FolderServices(std::string path) : fPath(std::move(path)) {}
    // Answers the same folder for any kind and notes the kind, so the test can check which one was
    // asked for.
    VFolder* GetFolderOfKind(int32_t kind, bool) override {
        ++fCalls;
        fKind = kind;
        return kzstoragetest::FolderAt(fPath);
    }
    std::string fPath;
    int fCalls = 0;
    int32_t fKind = -1;
};

// Loads through the folder services instead of from a text. The services are a local object, so
// they are unregistered before the test returns.
TEST(LoadSwapTemplates, ReadsTheExtensionsFolder) {
    ASSERT_TRUE(kzstoragetest::OpenApplicationResources());
    FolderServices services(KZ_EXTENSIONS_DIR);
    SetAppFolderServices(&services);
    EXPECT_EQ(LoadSwapTemplates(), noErr) << LastSwapTemplateFailure().fReason;
    EXPECT_EQ(services.fKind, 6);
    for (int32_t n : {44, 45, 46, 47, 48})
        EXPECT_TRUE(IsSwapTemplateDefined(n)) << n;
    // Number 43 lies just below the installed range of 44 to 48, which shows that the check does
    // not say yes to any number.
    EXPECT_FALSE(IsSwapTemplateDefined(43));
    SetAppFolderServices(nullptr);
    DisposeSwapTemplates();
}

TEST(LoadSwapTemplates, AFolderWithoutTheFileAnswersItsError) {
    ASSERT_TRUE(kzstoragetest::OpenApplicationResources());
    kztest::TempFolder folder("kz-swap");
    FolderServices services(folder.Path());
    SetAppFolderServices(&services);
    // Templates are loaded first so that the failing load has something to remove: after fnfErr,
    // template 44 must no longer be defined.
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    EXPECT_EQ(LoadSwapTemplates(), fnfErr);
    EXPECT_FALSE(IsSwapTemplateDefined(44));
    SetAppFolderServices(nullptr);
    // Without the database files layer no folder is found.
    EXPECT_EQ(LoadSwapTemplates(), fnfErr);
    DisposeSwapTemplates();
}

// --- plain reversals ---

TEST(PlainSwaps, ReverseValuesAndWholeWordsOnly) {
    Bytes b = Hex("01 02 03 04 05");
    SwapLong(b.data());
    EXPECT_EQ(ToHex(b), "04 03 02 01 05");
    // Starts at offset 3, an odd one, and reverses just the bytes 01 05. The value need not be
    // aligned.
    SwapShort(b.data() + 3);
    EXPECT_EQ(ToHex(b), "04 03 02 05 01");
    b = Hex("01 02 03 04 05");
    // The length is in bytes, not words: 5 bytes hold two whole words and the fifth byte stays. In
    // the same way 7 bytes below hold one long, and three bytes stay.
    SwapShortArray(b.data(), 5);
    EXPECT_EQ(ToHex(b), "02 01 04 03 05");
    b = Hex("01 02 03 04 05 06 07");
    SwapLongArray(b.data(), 7);
    EXPECT_EQ(ToHex(b), "04 03 02 01 05 06 07");
    // A length of zero or less changes nothing, so the bytes from the step before are expected
    // again.
    SwapLongArray(b.data(), 0);
    SwapShortArray(b.data(), -4);
    EXPECT_EQ(ToHex(b), "04 03 02 01 05 06 07");
}

} // namespace
