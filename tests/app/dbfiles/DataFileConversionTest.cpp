// The conversion of an older data file: a format-0 file built by hand in both byte orders (its
// 4-byte address pages, record headers and B-tree page headers written byte by byte), the
// pages it becomes, the confirmation dialogs and the write test, the limits checked before any
// write, and errors that leave the file in format 0.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "DatabaseTestSupport.h"
#include "PascalStrings.h"
#include "StorageTestSupport.h"
#include "dbfiles/DataFileConversion.h"
#include "dbfiles/DbFilesDialogs.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/internal/tables/SpaceAllocation.h"

namespace {

using kzdbtest::ScriptedSession;
using kztest::Bytes;

// The host's byte order.
bool HostIsLittleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// 32- and 16-bit values in a byte order: little-endian or big-endian, written byte by byte.
void Put32(uint8_t* p, uint32_t v, bool little) {
    for (int k = 0; k < 4; ++k)
        p[little ? k : 3 - k] = uint8_t(v >> (8 * k));
}
void Put16(uint8_t* p, uint16_t v, bool little) {
    p[little ? 0 : 1] = uint8_t(v);
    p[little ? 1 : 0] = uint8_t(v >> 8);
}
int32_t Get32(const uint8_t* p, bool little) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= uint32_t(p[little ? k : 3 - k]) << (8 * k);
    return int32_t(v);
}

class DataFileConversionTest : public kzdbtest::DatabaseTest,
                               public ::testing::WithParamInterface<bool> {
protected:
    DataFileContext& Db() { return state.fData; }
    // A new database in an emptied folder.
    void Restart() {
        TearDown();
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            std::filesystem::remove_all(entry.path());
        dialogs = kzdbtest::ScriptedDialogs();
        security = kzdbtest::ScriptedSecurity();
        SetUp();
    }
    // The file's order: little-endian when the file is native on a little-endian host.
    bool FileLittle() const { return GetParam() == HostIsLittleEndian(); }

    DataAddress Allocate(int32_t size) {
        const DataAddress a = AllocateDataSpace(Db(), size, 0, 0);
        EXPECT_GE(a, 0);
        return a;
    }
    void Write(DataAddress address, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(SeekDataAddress(Db(), address, 0), noErr);
        ASSERT_EQ(DataFileWrite(Db(), bytes.data(), int32_t(bytes.size()), Db().fCurrentFile),
                  noErr);
    }
    std::vector<uint8_t> Read(DataAddress address, int32_t size) {
        std::vector<uint8_t> bytes(size_t(size), 0);
        EXPECT_EQ(ReadDataAtAddress(Db(), bytes.data(), size, address, 0, true), noErr);
        return bytes;
    }
    // A record block header: the tag in the host's order (as the writer left it) and the
    // length's 4 bytes as given.
    DataAddress Record(uint16_t tag, const uint8_t length[4]) {
        std::vector<uint8_t> block(64, 0);
        Put16(block.data(), tag, HostIsLittleEndian());
        std::memcpy(block.data() + 10, length, 4);
        const DataAddress a = Allocate(64);
        Write(a, block);
        return a;
    }

    // One table of 4097 slots (two old pages) and three indexes: index 1 with three pages,
    // index 2 deleted, index 3 empty. The header says format 0.
    void BuildFormat0() {
        MakeDataFile(1, GetParam());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(kzstoragetest::AddTables(Db(), 1));
        ASSERT_TRUE(kzstoragetest::AddIndexes(Db(), 3));
        const bool little = FileLittle();
        const bool host = HostIsLittleEndian();

        // Records: a length of 50 in the host's order; the 0x5555 tag with the length bytes
        // 00 01 00 00 (65536 most significant byte first, 256 least significant first: the
        // tag's order on every host and in a file of either order); an unknown tag.
        uint8_t length50[4], length1[4];
        const uint8_t length256[4] = {0x00, 0x01, 0x00, 0x00};
        Put32(length50, 50, host);
        Put32(length1, 1, host);
        recordA = Record(0x4447, length50);
        recordB = Record(0x5555, length256);
        recordC = Record(0x4444, length50);
        recordD = Record(0x1234, length1);
        // A data address naming segment 5 of a one-segment file cannot be reached.
        unreachable = MakeDataAddress(1024, 5);

        std::vector<uint8_t> page0(kOldRecordAddressPageSize, 0);
        Put32(&page0[0 * 4], uint32_t(recordA), little);
        Put32(&page0[2 * 4], uint32_t(-5), little); // a link of the free chain
        Put32(&page0[3 * 4], uint32_t(recordB), little);
        Put32(&page0[4 * 4], uint32_t(unreachable), little);
        Put32(&page0[5 * 4], uint32_t(recordD), little);
        Put32(&page0[4095 * 4], uint32_t(recordC), little);
        std::vector<uint8_t> page1(kOldRecordAddressPageSize, 0);
        Put32(&page1[0], uint32_t(recordC), little);
        oldPage0 = Allocate(kOldRecordAddressPageSize);
        oldPage1 = Allocate(kOldRecordAddressPageSize);
        Write(oldPage0, page0);
        Write(oldPage1, page1);

        TableDirectoryEntry entry;
        ASSERT_TRUE(GetTableDirectoryEntry(Db(), 1, &entry));
        entry.fRecordSlots = 4097;
        entry.fAddressPageCount = 2;
        entry.fRecordCount = 5;
        entry.fFreeChainHead = 2;
        ASSERT_TRUE(SetTableDirectoryEntry(Db(), 1, entry));
        tableDirectory = entry.fAddressDirectory;
        std::vector<uint8_t> directory(kAddressDirectorySize, 0);
        Put32(&directory[0], uint32_t(oldPage0), little);
        Put32(&directory[4], uint32_t(oldPage1), little);
        Write(tableDirectory, directory);

        // B-tree pages: data size 100 and 10 keys (148 bytes: 512), 500 and 3 (520: 1024).
        std::vector<uint8_t> bt1(512, 0), bt2(1024, 0);
        Put16(&bt1[0], 100, little);
        Put16(&bt1[2], 10, little);
        Put16(&bt2[0], 500, little);
        Put16(&bt2[2], 3, little);
        btree1 = Allocate(512);
        btree2 = Allocate(1024);
        Write(btree1, bt1);
        Write(btree2, bt2);
        std::vector<uint8_t> indexPage(kOldIndexAddressPageSize, 0);
        Put32(&indexPage[0], uint32_t(btree1), little);
        Put32(&indexPage[4], uint32_t(btree2), little);
        Put32(&indexPage[8], uint32_t(-17000000), little);
        Put32(&indexPage[12], 999, little); // past the page count: not a page
        oldIndexPage = Allocate(kOldIndexAddressPageSize);
        Write(oldIndexPage, indexPage);
        IndexDescriptor* d1 = GetIndexDescriptor(Db().fIndexDescriptors, 1);
        d1->fPageCount = 3;
        indexDirectory = d1->fDirectory;
        std::vector<uint8_t> indexDir(kIndexDirectorySize, 0);
        Put32(&indexDir[0], uint32_t(oldIndexPage), little);
        Write(indexDirectory, indexDir);
        // The deleted index points at the same page: converting it would rewrite it.
        IndexDescriptor* d2 = GetIndexDescriptor(Db().fIndexDescriptors, 2);
        d2->fKeyType = kDeletedIndexKeyType;
        d2->fPageCount = 1;
        deletedDirectory = d2->fDirectory;
        Write(deletedDirectory, indexDir);

        Db().fHeader.fFormatVersion = 0;
        ASSERT_EQ(kzstoragetest::WriteBack(Db()), noErr);
        ASSERT_EQ(SetFPos(Db().fSegments[0].fFile, fsFromStart, 0), noErr);
        ASSERT_EQ(WriteDataFileHeader(Db(), Db().fHeader, Db().fSegments[0].fFile, false), noErr);
    }

    Bytes FileBytes() {
        std::ifstream in(folder.Path("Base.KzD"), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The stored format word (header offset 22, in the file's order).
    int32_t StoredFormat() {
        const Bytes b = FileBytes();
        return FileLittle() ? (b[22] | b[23] << 8) : (b[22] << 8 | b[23]);
    }
    Bytes At(const Bytes& file, DataAddress address, int32_t size) {
        const size_t at = size_t(DataAddressOffset(address));
        return Bytes(file.begin() + long(at), file.begin() + long(at + size_t(size)));
    }

    DataAddress recordA = 0, recordB = 0, recordC = 0, recordD = 0, unreachable = 0;
    DataAddress oldPage0 = 0, oldPage1 = 0, tableDirectory = 0;
    DataAddress btree1 = 0, btree2 = 0, oldIndexPage = 0, indexDirectory = 0;
    DataAddress deletedDirectory = 0;
};

INSTANTIATE_TEST_SUITE_P(BothOrders, DataFileConversionTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Native" : "Swapped";
                         });

TEST_P(DataFileConversionTest, Format0BecomesFormat3WithSizedEntries) {
    BuildFormat0();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(StoredFormat(), 0);
    ASSERT_EQ(ConvertDataFileFormat0(Db()), noErr);
    EXPECT_EQ(Db().fHeader.fFormatVersion, 3);
    EXPECT_EQ(StoredFormat(), 3);
    EXPECT_TRUE(dialogs.alerts.empty());

    const bool little = FileLittle();
    const Bytes file = FileBytes();
    const Bytes directory = At(file, tableDirectory, kAddressDirectorySize);
    const DataAddress new0 = Get32(&directory[0], little);
    const DataAddress new1 = Get32(&directory[4], little);
    ASSERT_NE(new0, oldPage0);
    ASSERT_NE(new1, oldPage1);
    ASSERT_GT(new0, 0);
    ASSERT_GT(new1, 0);
    EXPECT_EQ(Get32(&directory[8], little), 0);

    // Page 0: (address, size) per record, in the file's order.
    const Bytes page0 = At(file, new0, kRecordAddressPageSize);
    struct Case {
        int entry;
        int32_t address, size;
    };
    const Case cases[] = {
        {0, recordA, 64}, {1, 0, 0},       {2, -5, 0}, {3, recordB, 270},
        {4, -(2 + 1), 0}, {5, recordD, 0}, {6, 0, 0},  {4095, recordC, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(Get32(&page0[size_t(c.entry) * 8], little), c.address);
        EXPECT_EQ(Get32(&page0[size_t(c.entry) * 8 + 4], little), c.size);
    }
    // The second page holds the one record 4096; the rest is clear.
    const Bytes page1 = At(file, new1, kRecordAddressPageSize);
    EXPECT_EQ(Get32(&page1[0], little), recordC);
    EXPECT_EQ(Get32(&page1[4], little), 64);
    EXPECT_EQ(Bytes(page1.begin() + 8, page1.end()), Bytes(page1.size() - 8, 0));

    // The unreachable record 4 heads the free chain, which went on to 2.
    TableDirectoryEntry entry;
    ASSERT_TRUE(GetTableDirectoryEntry(Db(), 1, &entry));
    EXPECT_EQ(entry.fFreeChainHead, 4);
    ASSERT_EQ(ReadTableDirectory(Db()), noErr);
    ASSERT_TRUE(GetTableDirectoryEntry(Db(), 1, &entry));
    EXPECT_EQ(entry.fFreeChainHead, 4);

    // The index's page: sizes from the B-tree pages' headers.
    const Bytes indexDir = At(file, indexDirectory, kIndexDirectorySize);
    const DataAddress newIndexPage = Get32(&indexDir[0], little);
    ASSERT_NE(newIndexPage, oldIndexPage);
    const Bytes indexPage = At(file, newIndexPage, kIndexAddressPageSize);
    const Case indexCases[] = {
        {0, btree1, 512}, {1, btree2, 1024}, {2, -17000000, 0}, {3, 999, 0}, {4, 0, 0}};
    for (const Case& c : indexCases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(Get32(&indexPage[size_t(c.entry) * 8], little), c.address);
        EXPECT_EQ(Get32(&indexPage[size_t(c.entry) * 8 + 4], little), c.size);
    }
    // The deleted index is left alone.
    const Bytes deleted = At(file, deletedDirectory, kIndexDirectorySize);
    EXPECT_EQ(Get32(&deleted[0], little), oldIndexPage);

    // The old pages are free again, the new ones in use.
    EXPECT_TRUE(IsRangeFree(Db(), oldPage0, kOldRecordAddressPageSize));
    EXPECT_TRUE(IsRangeFree(Db(), oldIndexPage, kOldIndexAddressPageSize));
    EXPECT_FALSE(IsRangeFree(Db(), new0, kRecordAddressPageSize));
}

TEST_P(DataFileConversionTest, ExactlyFullPageIsReadWhole) {
    BuildFormat0();
    ASSERT_FALSE(HasFatalFailure());
    TableDirectoryEntry entry;
    ASSERT_TRUE(GetTableDirectoryEntry(Db(), 1, &entry));
    entry.fRecordSlots = 4096;
    ASSERT_TRUE(SetTableDirectoryEntry(Db(), 1, entry));
    ASSERT_EQ(ConvertDataFileFormat0(Db()), noErr);
    const bool little = FileLittle();
    const Bytes file = FileBytes();
    const Bytes directory = At(file, tableDirectory, kAddressDirectorySize);
    // One page: the second directory entry still names the old page, which is not freed.
    EXPECT_EQ(Get32(&directory[4], little), oldPage1);
    const Bytes page0 = At(file, Get32(&directory[0], little), kRecordAddressPageSize);
    EXPECT_EQ(Get32(&page0[4095 * 8], little), recordC);
    EXPECT_EQ(Get32(&page0[4095 * 8 + 4], little), 64);
}

TEST_P(DataFileConversionTest, TablesPastTheCurrentFormatGive3BeforeAnyWrite) {
    struct Case {
        int32_t slots, indexPages;
    };
    const Case cases[] = {{16777217, 3}, {-1, 3}, {4097, 262145}, {4097, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slots) + " " + std::to_string(c.indexPages));
        BuildFormat0();
        ASSERT_FALSE(HasFatalFailure());
        TableDirectoryEntry entry;
        ASSERT_TRUE(GetTableDirectoryEntry(Db(), 1, &entry));
        entry.fRecordSlots = c.slots;
        ASSERT_TRUE(SetTableDirectoryEntry(Db(), 1, entry));
        GetIndexDescriptor(Db().fIndexDescriptors, 1)->fPageCount = c.indexPages;
        const Bytes before = FileBytes();
        EXPECT_EQ(ConvertDataFileFormat0(Db()), 3);
        EXPECT_EQ(Db().fHeader.fFormatVersion, 0);
        EXPECT_EQ(FileBytes(), before);
        Restart();
    }
}

// A write error stops the conversion: the format word stays 0 and the stored tables are the
// old ones, whether it hits a new page, a directory or the header.
TEST_P(DataFileConversionTest, WriteErrorLeavesFormat0) {
    // Where the conversion writes, from a run without a fault (the layout is deterministic).
    BuildFormat0();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(ConvertDataFileFormat0(Db()), noErr);
    const Bytes converted = FileBytes();
    const Bytes directory = At(converted, tableDirectory, kAddressDirectorySize);
    const DataAddress new1 = Get32(&directory[4], FileLittle());
    const Bytes indexDir = At(converted, indexDirectory, kIndexDirectorySize);
    const DataAddress newIndexPage = Get32(&indexDir[0], FileLittle());
    Restart();

    // A new record page, a new index page (both before any directory is written), the
    // header (after: the directories are put back).
    const int64_t faults[] = {DataAddressOffset(new1) + 100, DataAddressOffset(newIndexPage), 22};
    for (const int64_t offset : faults) {
        SCOPED_TRACE(offset);
        BuildFormat0();
        ASSERT_FALSE(HasFatalFailure());
        const Bytes before = FileBytes();
        kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, offset, kzplat::kFileFaultUntilReset);
        const OSErr err = ConvertDataFileFormat0(Db());
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        EXPECT_NE(err, noErr);
        EXPECT_EQ(Db().fHeader.fFormatVersion, 0);
        const Bytes after = FileBytes();
        EXPECT_EQ(StoredFormat(), 0);
        EXPECT_EQ(At(after, tableDirectory, kAddressDirectorySize),
                  At(before, tableDirectory, kAddressDirectorySize));
        EXPECT_EQ(At(after, indexDirectory, kIndexDirectorySize),
                  At(before, indexDirectory, kIndexDirectorySize));
        EXPECT_EQ(At(after, oldPage0, kOldRecordAddressPageSize),
                  At(before, oldPage0, kOldRecordAddressPageSize));
        Restart();
    }
}

// --- the confirmation ---

std::unique_ptr<ScriptedSession> EndingSession(bool cancel) {
    std::deque<ScriptedSession::Step> steps;
    steps.push_back({{}, "", cancel});
    return std::make_unique<ScriptedSession>(std::move(steps));
}

TEST_P(DataFileConversionTest, Format2ConfirmedBecomes3WithoutPreferences) {
    for (int16_t format : {1, 2}) {
        SCOPED_TRACE(format);
        MakeDataFile(1, GetParam());
        ASSERT_FALSE(HasFatalFailure());
        Db().fHeader.fFormatVersion = format;
        Db().fHeader.fPreferences = 4096;
        Db().fHeader.fPreferencesSize = 100;
        std::string shown;
        std::deque<ScriptedSession::Step> steps;
        steps.push_back({[&](ScriptedSession& s) { shown = s.variables["vmsg"].text; }, ""});
        dialogs.sessions.push_back(std::make_unique<ScriptedSession>(std::move(steps)));
        ASSERT_EQ(ConfirmDataFileConversion(Db(), Db().fSegments[0].fFile), noErr);
        EXPECT_EQ(dialogs.openedForms, std::vector<std::string>{"ConvertConfirm"});
        Str255 expected;
        GetDbFilesText(1012, kConvertConfirmTextItem, expected);
        EXPECT_EQ(shown, kztest::PascalText(expected));
        EXPECT_EQ(StoredFormat(), 3);
        DataFileContext reread;
        InitDataFileContext(reread);
        ASSERT_EQ(ReadDataFileHeader(reread, Db().fSegments[0].fFile), noErr);
        EXPECT_EQ(reread.fHeader.fFormatVersion, 3);
        EXPECT_EQ(reread.fHeader.fPreferences, -1);
        EXPECT_EQ(reread.fHeader.fPreferencesSize, 0);
        EXPECT_EQ(reread.fNative, GetParam());
        DisposeDataFileContext(reread);
        Restart();
    }
}

TEST_P(DataFileConversionTest, CancelledOrUnwritableGives3AndLeavesTheFile) {
    struct Case {
        int16_t format;
        bool cancel;
        bool readOnly;
        const char* form;
    };
    const Case cases[] = {{2, true, false, "ConvertConfirm"},
                          {0, true, false, "ConvertDatafile"},
                          {1, false, true, "ConvertConfirm"},
                          {0, false, true, "ConvertDatafile"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + (c.cancel ? " cancelled" : " read-only"));
        MakeDataFile(1, GetParam());
        ASSERT_FALSE(HasFatalFailure());
        Db().fHeader.fFormatVersion = c.format;
        ASSERT_EQ(SetFPos(Db().fSegments[0].fFile, fsFromStart, 0), noErr);
        ASSERT_EQ(WriteDataFileHeader(Db(), Db().fHeader, Db().fSegments[0].fFile, false), noErr);
        const Bytes before = FileBytes();
        FSIORefNum file = Db().fSegments[0].fFile;
        FSIORefNum readOnly = 0;
        if (c.readOnly) {
            ASSERT_EQ(FSpOpenDF(&Db().fSegments[0].fSpec, fsRdPerm, &readOnly), noErr);
            file = readOnly;
        }
        dialogs.sessions.push_back(EndingSession(c.cancel));
        EXPECT_EQ(ConfirmDataFileConversion(Db(), file), 3);
        EXPECT_EQ(dialogs.openedForms, std::vector<std::string>{c.form});
        EXPECT_EQ(dialogs.alerts.size(), c.readOnly ? 1u : 0u);
        EXPECT_EQ(Db().fHeader.fFormatVersion, c.format);
        EXPECT_EQ(FileBytes(), before);
        if (readOnly != 0) FSClose(readOnly);
        Restart();
    }
}

TEST_P(DataFileConversionTest, Format0ConfirmedKeepsItsFormatUntilConverted) {
    BuildFormat0();
    ASSERT_FALSE(HasFatalFailure());
    dialogs.sessions.push_back(EndingSession(false));
    ASSERT_EQ(ConfirmDataFileConversion(Db(), Db().fSegments[0].fFile), noErr);
    EXPECT_EQ(Db().fHeader.fFormatVersion, 0);
    EXPECT_EQ(Db().fHeader.fPreferences, -1);
    EXPECT_EQ(StoredFormat(), 0);
    ASSERT_EQ(ConvertDataFileFormat0(Db()), noErr);
    EXPECT_EQ(StoredFormat(), 3);
}

} // namespace
