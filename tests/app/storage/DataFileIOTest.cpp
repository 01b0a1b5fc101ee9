#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"

using kzstoragetest::OpenSegments;
using kztest::Bytes;
using kztest::ToHex;

namespace {

constexpr int32_t kSegmentEnd = 4096;

// Two segment files of 4096 bytes each, holding byte i % 251 at i; each segment ends where
// its file ends.
class TwoSegments : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = std::make_unique<kztest::TempFolder>("kz-io");
        fPaths = {fFolder->Path("Data"), fFolder->Path("Data2")};
        ASSERT_TRUE(kzstoragetest::OpenNewSegments(fOpen, fPaths, 0, true));
        Bytes pattern(kSegmentEnd);
        for (size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = uint8_t(i % 251);
        for (int n = 0; n < 2; ++n) {
            int32_t count = kSegmentEnd;
            ASSERT_EQ(FSWrite(fOpen.db.fSegments[n].fFile, &count, pattern.data()), noErr);
            fOpen.db.fSegments[n].fEnd = kSegmentEnd;
        }
    }
    void TearDown() override { fOpen.Close(); }

    DataFileContext& Db() { return fOpen.db; }
    FSIORefNum File(int n) { return fOpen.db.fSegments[n - 1].fFile; }
    int32_t Length(int n) {
        int32_t length = -1;
        GetEOF(File(n), &length);
        return length;
    }
    int32_t Position(int n) {
        int32_t position = -1;
        GetFPos(File(n), &position);
        return position;
    }

    std::unique_ptr<kztest::TempFolder> fFolder;
    std::vector<std::string> fPaths;
    OpenSegments fOpen;
};

TEST_F(TwoSegments, SeekMakesTheSegmentCurrent) {
    EXPECT_EQ(SeekDataAddress(Db(), MakeDataAddress(1024, 2), 10), noErr);
    EXPECT_EQ(Db().fCurrentSegment, 2);
    EXPECT_EQ(Db().fCurrentFile, File(2));
    EXPECT_EQ(Position(2), 1034);
    uint8_t b[2];
    EXPECT_EQ(DataFileRead(Db(), b, 2, Db().fCurrentFile), noErr);
    EXPECT_EQ(b[0], 1034 % 251);
}

struct InvalidAddress {
    const char* what;
    DataAddress address;
};

TEST_F(TwoSegments, AnInvalidAddressTouchesNothing) {
    const InvalidAddress cases[] = {
        {"segment 3 of 2", MakeDataAddress(1024, 3)},
        {"segment index 63", 1024 + 63},
        {"no address", -1},
        {"negative", -4096},
        {"most negative", INT32_MIN},
    };
    ASSERT_EQ(SeekDataAddress(Db(), MakeDataAddress(128, 1), 0), noErr);
    for (const InvalidAddress& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SeekDataAddress(Db(), c.address, 0), eofErr);
        EXPECT_EQ(gLastError, eofErr);
        EXPECT_EQ(Db().fCurrentSegment, 1);
        EXPECT_EQ(Db().fCurrentFile, File(1));
        EXPECT_EQ(Position(1), 128);
        uint8_t buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(ReadDataAtAddress(Db(), buffer, 8, c.address, 0, true), eofErr);
        EXPECT_EQ(ToHex(buffer, 8), "EE EE EE EE EE EE EE EE");
    }
}

TEST_F(TwoSegments, ReadAtAnAddressLeavesTheCurrentSegment) {
    ASSERT_EQ(SeekDataAddress(Db(), MakeDataAddress(0, 1), 0), noErr);
    uint8_t b[4];
    EXPECT_EQ(ReadDataAtAddress(Db(), b, 4, MakeDataAddress(512, 2), 3, true), noErr);
    EXPECT_EQ(b[0], 515 % 251);
    EXPECT_EQ(Db().fCurrentSegment, 1);
    EXPECT_EQ(Position(2), 519);
    // Not positioned: at segment 2's own position.
    EXPECT_EQ(ReadDataAtAddress(Db(), b, 4, MakeDataAddress(0, 2), 0, false), noErr);
    EXPECT_EQ(b[0], 519 % 251);
    // Large reads too.
    std::vector<uint8_t> large(kSegmentEnd);
    EXPECT_EQ(ReadDataAtAddress(Db(), large.data(), kSegmentEnd, MakeDataAddress(0, 2), 0, true),
              noErr);
    EXPECT_EQ(large[4000], 4000 % 251);
}

TEST_F(TwoSegments, PositioningJustPastTheEndLengthensTheFile) {
    // 100 bytes past the segment end: the file grows to the end + 512.
    EXPECT_EQ(SeekDataAddress(Db(), MakeDataAddress(kSegmentEnd + 64, 2), 36), noErr);
    EXPECT_EQ(Length(2), kSegmentEnd + 512);
    EXPECT_EQ(Position(2), kSegmentEnd + 100);
    const Bytes bytes = kztest::ReadFileBytes(fPaths[1]);
    EXPECT_EQ(bytes[kSegmentEnd - 1], (kSegmentEnd - 1) % 251);
    EXPECT_EQ(bytes[kSegmentEnd + 511], 0);
    // 600 bytes past it: refused, the file stays.
    EXPECT_EQ(SeekDataAddress(Db(), MakeDataAddress(kSegmentEnd + 576, 2), 24), eofErr);
    EXPECT_EQ(Length(2), kSegmentEnd + 512);
    // The same through a plain position of the current file.
    EXPECT_EQ(SetFilePosExtend(Db(), kSegmentEnd + 600, File(2)), eofErr);
    Db().fSegments[1].fEnd = kSegmentEnd + 512;
    EXPECT_EQ(SetFilePosExtend(Db(), kSegmentEnd + 600, File(2)), noErr);
    EXPECT_EQ(Length(2), kSegmentEnd + 1024);
    // A file that is not the current one is not lengthened.
    EXPECT_EQ(SetFilePosExtend(Db(), kSegmentEnd + 10, File(1)), eofErr);
    EXPECT_EQ(Length(1), kSegmentEnd);
}

// The segment's tables say it ends well past its file (a file cut short): a read anywhere past
// the file's end answers -39 and the file keeps its length and bytes.
TEST_F(TwoSegments, ReadingPastTheEndIsDamageAndKeepsTheLength) {
    Db().fSegments[1].fEnd = kSegmentEnd + 8192;
    const Bytes before = kztest::ReadFileBytes(fPaths[1]);
    struct Case {
        const char* what;
        int32_t offset;
        int32_t delta;
        int32_t count;
    };
    const Case cases[] = {
        {"just past the end", kSegmentEnd, 0, 4},
        {"100 bytes past it", kSegmentEnd + 64, 36, 4},
        {"below the segment end + 512", kSegmentEnd + 8192, 100, 4},
        {"across the end", kSegmentEnd - 64, 0, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataAddress address = MakeDataAddress(c.offset, 2);
        const bool starts = int64_t{c.offset} + c.delta <= kSegmentEnd;
        EXPECT_EQ(SeekDataAddressToRead(Db(), address, c.delta),
                  starts ? OSErr(noErr) : OSErr(eofErr));
        EXPECT_EQ(gLastError, starts ? OSErr(noErr) : OSErr(eofErr));
        EXPECT_EQ(Db().fCurrentSegment, 2);
        EXPECT_EQ(Length(2), kSegmentEnd);
        std::vector<uint8_t> buffer(size_t(c.count));
        if (starts) {
            EXPECT_EQ(DataFileRead(Db(), buffer.data(), c.count, File(2)), eofErr);
        }
        EXPECT_EQ(ReadDataAtAddress(Db(), buffer.data(), c.count, address, c.delta, true), eofErr);
        EXPECT_EQ(gLastError, eofErr);
        EXPECT_EQ(Length(2), kSegmentEnd);
    }
    EXPECT_EQ(kztest::ReadFileBytes(fPaths[1]), before);
    // Within the file it reads as the plain positioning does.
    EXPECT_EQ(SeekDataAddressToRead(Db(), MakeDataAddress(1024, 2), 10), noErr);
    EXPECT_EQ(Position(2), 1034);
    // An address of a segment that does not exist answers -39 too.
    EXPECT_EQ(SeekDataAddressToRead(Db(), MakeDataAddress(1024, 7), 0), eofErr);
}

TEST_F(TwoSegments, ExtendingBy700WritesTwoBlocksAndSetsTheEnd) {
    EXPECT_EQ(ExtendFileWithZeros(Db(), File(1), kSegmentEnd + 700), noErr);
    EXPECT_EQ(Length(1), kSegmentEnd + 700);
    const Bytes bytes = kztest::ReadFileBytes(fPaths[0]);
    ASSERT_EQ(bytes.size(), size_t(kSegmentEnd + 700));
    EXPECT_EQ(bytes[kSegmentEnd - 1], (kSegmentEnd - 1) % 251);
    for (size_t i = kSegmentEnd; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // A file already as long is left alone: nothing is cut.
    EXPECT_EQ(ExtendFileWithZeros(Db(), File(1), 100), noErr);
    EXPECT_EQ(Length(1), kSegmentEnd + 700);
}

TEST_F(TwoSegments, WritingNothingLeavesTheEngineError) {
    SetEngineError(-12345);
    EXPECT_EQ(DataFileWrite(Db(), nullptr, 0, File(1)), noErr);
    EXPECT_EQ(gLastError, -12345);
    EXPECT_EQ(DataFileWrite(Db(), "x", 1, File(1)), noErr);
    EXPECT_EQ(gLastError, noErr);
}

TEST_F(TwoSegments, ValuesAreWrittenInTheFilesOrder) {
    ASSERT_EQ(SetFPos(File(1), fsFromStart, 0), noErr);
    EXPECT_EQ(WriteLongSwapped(Db(), 0x01020304, File(1), true), noErr);
    EXPECT_EQ(WriteLongSwapped(Db(), 0x01020304, File(1), false), noErr);
    EXPECT_EQ(WriteShortSwapped(Db(), 0x0506, File(1), true), noErr);
    EXPECT_EQ(WriteShortSwapped(Db(), 0x0506, File(1), false), noErr);
    const Bytes bytes = kztest::ReadFileBytes(fPaths[0]);
    EXPECT_EQ(ToHex(Bytes(bytes.begin(), bytes.begin() + 12)),
              "04 03 02 01 01 02 03 04 06 05 05 06");
}

TEST_F(TwoSegments, AReadFailingOnceIsRetriedAndCounted) {
    // The retry waits until the tick counter has moved by 10: the virtual clock moves on under
    // the wait's reads of it, the real one by itself.
    for (const bool virtualClock : {true, false}) {
        SCOPED_TRACE(virtualClock ? "virtual clock" : "real clock");
        kzplat::UseVirtualClock(virtualClock);
        Db().fStatistics = DataFileStatistics();
        const uint32_t ticks = TickCount();
        ASSERT_EQ(SetFPos(File(1), fsFromStart, 1000), noErr);
        kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 1002);
        uint8_t b[8];
        EXPECT_EQ(DataFileRead(Db(), b, 8, File(1)), noErr);
        EXPECT_EQ(b[0], 1000 % 251);
        EXPECT_EQ(Db().fStatistics.fRetries, 1u);
        EXPECT_GE(Db().fStatistics.fLastRetryTicks, kRetryWaitTicks);
        EXPECT_EQ(Position(1), 1008);
        // At an address, and for a write.
        kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 2048);
        EXPECT_EQ(ReadDataAtAddress(Db(), b, 8, MakeDataAddress(2048, 1), 0, true), noErr);
        EXPECT_EQ(b[0], 2048 % 251);
        ASSERT_EQ(SetFPos(File(2), fsFromStart, 64), noErr);
        kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 64);
        EXPECT_EQ(DataFileWrite(Db(), "abcd", 4, File(2)), noErr);
        EXPECT_EQ(Db().fStatistics.fRetries, 3u);
        const Bytes written = kztest::ReadFileBytes(fPaths[1]);
        EXPECT_EQ(ToHex(Bytes(written.begin() + 64, written.begin() + 68)), "61 62 63 64");
        // A second failure in a row is answered, and not counted.
        ASSERT_EQ(SetFPos(File(1), fsFromStart, 1000), noErr);
        kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 1002, 2);
        EXPECT_EQ(DataFileRead(Db(), b, 8, File(1)), ioErr);
        EXPECT_EQ(gLastError, ioErr);
        kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 2048, 2);
        EXPECT_EQ(ReadDataAtAddress(Db(), b, 8, MakeDataAddress(2048, 1), 0, true), ioErr);
        ASSERT_EQ(SetFPos(File(2), fsFromStart, 64), noErr);
        kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 64, 2);
        EXPECT_EQ(DataFileWrite(Db(), "wxyz", 4, File(2)), ioErr);
        EXPECT_EQ(Db().fStatistics.fRetries, 3u);
        // A single read without the retry answers the error.
        ASSERT_EQ(SetFPos(File(1), fsFromStart, 0), noErr);
        kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 0);
        EXPECT_EQ(ReadFileOnce(b, 8, File(1)), ioErr);
        EXPECT_EQ(gLastError, ioErr);
        if (virtualClock) {
            // Six waits (three before a success, three before a second failure), each of
            // exactly its 10 ticks.
            EXPECT_EQ(Db().fStatistics.fLastRetryTicks, kRetryWaitTicks);
            EXPECT_EQ(TickCount() - ticks, 6 * kRetryWaitTicks);
        }
    }
}

TEST_F(TwoSegments, FlushesEachVolumeOnceAndCompletesAtTheNextEventPoll) {
    ForgetVolumeFlushes();
    SetEngineError(-1);
    // The application's, the data file's and the default volume are all the startup volume.
    FlushDatabaseVolumes(&Db());
    EXPECT_EQ(gLastError, noErr);
    EXPECT_EQ(PendingVolumeFlushes(), 1);
    EventRecord event;
    EventAvail(everyEvent, &event);
    EXPECT_EQ(PendingVolumeFlushes(), 0);
    // A read-only segment on another volume is not flushed; a writable one is.
    Db().fSegments[1].fSpec.vRefNum = -101;
    Db().fSegments[1].fReadOnly = true;
    FlushDatabaseVolumes(&Db());
    EXPECT_EQ(PendingVolumeFlushes(), 1);
    Db().fSegments[1].fReadOnly = false;
    FlushDatabaseVolumes(&Db());
    EXPECT_EQ(PendingVolumeFlushes(), 3);
    EventAvail(everyEvent, &event);
    EXPECT_EQ(PendingVolumeFlushes(), 0);
    // Without a data file the application's volume is flushed all the same.
    FlushDatabaseVolumes(nullptr);
    EXPECT_EQ(gLastError, noErr);
    EXPECT_EQ(PendingVolumeFlushes(), 1);
    // Flushes that never complete leave their blocks taken; past the last block a volume is
    // flushed at once.
    for (int i = 0; i < kMaxDataSegments + 6; ++i)
        FlushDatabaseVolumes(nullptr);
    EXPECT_EQ(gLastError, noErr);
    EXPECT_EQ(PendingVolumeFlushes(), kMaxDataSegments + 4);
    ForgetVolumeFlushes();
}

TEST_F(TwoSegments, ClosingKeepsTheResult) {
    const FSIORefNum file = File(2);
    EXPECT_EQ(CloseFileRecordError(file), noErr);
    fOpen.db.fSegments[1].fFile = 0;
    EXPECT_EQ(CloseFileRecordError(file), rfNumErr);
    EXPECT_EQ(gLastError, rfNumErr);
}

// --- the write test ---

struct ReadOnlyCase {
    const char* what;
    const char* contents;
    unsigned mode;
    bool readOnly;
};

TEST(IsFileReadOnly, TestsByWritingTheFirstByteBack) {
    const ReadOnlyCase cases[] = {
        {"a file that may be written", "abc", 0644, false},
        {"an empty file", "", 0644, false},
        {"a file of mode 0444", "abc", 0444, true},
        {"an empty file of mode 0444", "", 0444, true},
    };
    kztest::TempFolder folder("kz-readonly");
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Path(std::string("f") + std::to_string(c.mode));
        ::chmod(path.c_str(), 0644);
        ASSERT_TRUE(kztest::WriteFileText(path, c.contents, c.mode));
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        FSSpec spec;
        ASSERT_TRUE(kzstoragetest::SpecOf(path, &spec));
        EXPECT_EQ(IsFileReadOnly(spec, false), c.readOnly);
        EXPECT_EQ(kztest::ReadFileText(path), c.contents);
        // The file was closed again: it opens for writing.
        if (!c.readOnly) {
            int16_t file = 0;
            ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &file), noErr);
            FSClose(file);
        }
    }
}

TEST(IsFileReadOnly, AFileAnotherProcessWritesIsReadOnly) {
    kztest::TempFolder folder("kz-readonly");
    const std::string path = folder.Path("shared");
    ASSERT_TRUE(kztest::WriteFileText(path, "abc"));
    FSSpec spec;
    ASSERT_TRUE(kzstoragetest::SpecOf(path, &spec));
    int opened[2], release[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other process: holds the file open for writing until released.
        ::close(opened[0]);
        ::close(release[1]);
        int16_t file = 0;
        const char result = FSpOpenDF(&spec, fsRdWrPerm, &file) == noErr ? 'y' : 'n';
        (void)!::write(opened[1], &result, 1);
        char ignored;
        (void)!::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(opened[1]);
    ::close(release[0]);
    char result = 0;
    ASSERT_EQ(::read(opened[0], &result, 1), 1);
    EXPECT_EQ(result, 'y');
    EXPECT_TRUE(IsFileReadOnly(spec, false));
    EXPECT_EQ(kztest::ReadFileText(path), "abc");
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(opened[0]);
    EXPECT_FALSE(IsFileReadOnly(spec, false));
}

TEST(IsFileReadOnly, AFileOpenForWritingIsReadOnly) {
    kztest::TempFolder folder("kz-readonly");
    const std::string path = folder.Path("open");
    ASSERT_TRUE(kztest::WriteFileText(path, "abc"));
    FSSpec spec;
    ASSERT_TRUE(kzstoragetest::SpecOf(path, &spec));
    int16_t writer = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
    EXPECT_TRUE(IsFileReadOnly(spec, false));
    FSClose(writer);
    EXPECT_FALSE(IsFileReadOnly(spec, false));
    // A missing file cannot be written either.
    FSSpec missing = spec;
    missing.name[1] = 'X';
    EXPECT_TRUE(IsFileReadOnly(missing, false));
}

} // namespace
