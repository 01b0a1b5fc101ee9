/*
 * Drives VFileStream over real files in a test folder and compares what it reports with the bytes
 * on disk. A stream works on a VFile it does not own, opening it when it is not open yet, and is
 * used for either reading or writing between an open call and the matching close. Small writes
 * wait in a buffer, so several tests check the disk at chosen moments to see when they go out.
 */
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <sys/stat.h>

#include <climits>
#include <string>
#include <vector>

#include "ToolboxFiles.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFileStream.h"

namespace {

using kztest::Ascii;
using kztest::FileTestFolder;
using kztest::Text;

using FileStreamTest = FileTestFolder;

// Asks the file system and not the stream, so bytes still waiting in a buffer do not count. A
// failed stat gives -1, which stays distinct from the 0 of an empty file.
long long SizeOnDisk(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST_F(FileStreamTest, SmallReadsThroughAFileSizedBuffer) {
    WriteBytes("ten", "0123456789");
    VFile file(Colon("ten"), 0x54455854, 0, 0);
    VFileStream stream(&file, false);
    EXPECT_EQ(stream.GetPos(), -1);
    ASSERT_EQ(stream.OpenReading(), 0);
    // The buffer is fitted to the file: ten bytes on disk, a capacity of ten.
    EXPECT_EQ(stream.GetBufferCapacity(), 10u);
    EXPECT_EQ(file.GetState(), 4);
    // Ten bytes read in fours: two full reads, then the last two together with end-of-file, then
    // nothing with the same code. A read that returns kErrEndOfFile can still have delivered
    // bytes, so callers must look at the count too.
    struct Step {
        int32_t code;
        int32_t count;
        const char* bytes;
    } steps[] = {{0, 4, "0123"}, {0, 4, "4567"}, {kErrEndOfFile, 2, "89"}, {kErrEndOfFile, 4, ""}};
    for (const Step& s : steps) {
        char buffer[4] = {0};
        // GetData takes the wanted size from count and stores the delivered size there, so it is
        // set afresh for each step.
        int32_t count = 4;
        EXPECT_EQ(stream.GetData(buffer, &count), s.code);
        EXPECT_EQ(count, s.count);
        if (s.code == 0 || s.bytes[0]) {
            EXPECT_EQ(std::string(buffer, count), s.bytes);
        }
    }
    EXPECT_EQ(stream.GetPos(), 10);
    EXPECT_EQ(stream.SetPos(11), kErrEndOfFile);
    EXPECT_EQ(stream.SetPos(0), 0);
    char buffer[3];
    int32_t count = 3;
    EXPECT_EQ(stream.GetData(buffer, &count), 0);
    EXPECT_EQ(std::string(buffer, 3), "012");
    // Finds count from 1, with 0 for not found, and measure from the start of the file, not from
    // the current position: '7' at offset 7 gives 8 although the stream stands at 3.
    EXPECT_EQ(stream.FindByte('7'), 8);
    EXPECT_EQ(stream.FindByte('x'), 0);
    EXPECT_EQ(stream.GetPos(), 3);
    EXPECT_EQ(stream.PutData("x", 1), kErrNotOpenForWriting);
    EXPECT_EQ(stream.CloseWriting(false), kErrNotOpenForWriting);
    EXPECT_EQ(stream.CloseReading(), 0);
    EXPECT_EQ(file.GetState(), kPathExists);
    EXPECT_EQ(stream.GetPos(), -1);
    EXPECT_EQ(stream.GetError(), kErrNotOpen);
}

TEST_F(FileStreamTest, PositioningPastTheEndExtendsAtOnce) {
    VFile file(Colon("w"), 0x54455854, 0, 0);
    ASSERT_EQ(file.Create(false), 0);
    ASSERT_EQ(file.Close(true), 0);
    VFileStream stream(&file, false);
    ASSERT_EQ(stream.OpenWriting(), 0);
    std::string hundred(100, 'h');
    ASSERT_EQ(stream.PutData(hundred.data(), 100), 0);
    // The hundred bytes are still in the buffer, so the file is empty on disk.
    EXPECT_EQ(SizeOnDisk(Posix("w")), 0);
    ASSERT_EQ(stream.SetPos(1000), 0);
    EXPECT_EQ(SizeOnDisk(Posix("w")), 1000);
    EXPECT_EQ(ReadBytes("w").substr(0, 100), hundred);
    ASSERT_EQ(stream.PutData("0123456789", 10), 0);
    EXPECT_EQ(stream.GetSize(), 1010);
    // The null arguments do not matter, because a stream open for writing refuses the read.
    EXPECT_EQ(stream.GetData(nullptr, nullptr), kErrOpenForWriting);
    EXPECT_EQ(stream.CloseReading(), kErrOpenForWriting);
    EXPECT_EQ(stream.CloseWriting(true), 0);
    std::string bytes = ReadBytes("w");
    ASSERT_EQ(bytes.size(), 1010u);
    EXPECT_EQ(bytes.substr(1000), "0123456789");
    // The gap between the hundred bytes and position 1000 is filled with zeros.
    EXPECT_EQ(bytes.substr(100, 900), std::string(900, '\0'));
}

// A position before the start is refused with 200 and moves nothing, reading or writing.
TEST_F(FileStreamTest, NegativePositionsAreRefusedAndMoveNothing) {
    WriteBytes("ten", "0123456789");
    VFile file(Colon("ten"), 0x54455854, 0, 0);
    {
        VFileStream stream(&file, false);
        ASSERT_EQ(stream.OpenReading(), 0);
        ASSERT_EQ(stream.SetPos(2), 0);
        for (int32_t position : {-1, -10, INT32_MIN}) {
            SCOPED_TRACE(position);
            EXPECT_EQ(stream.SetPos(position), kErrEndOfFile);
            EXPECT_EQ(stream.GetPos(), 2);
        }
        // From 2, a step of -3 would end at -1.
        EXPECT_EQ(stream.SetPosBy(-3), kErrEndOfFile);
        EXPECT_EQ(stream.GetPos(), 2);
        char buffer[2];
        int32_t count = 2;
        EXPECT_EQ(stream.GetData(buffer, &count), 0);
        EXPECT_EQ(std::string(buffer, 2), "23");
        EXPECT_EQ(stream.CloseReading(), 0);
    }
    VFileStream stream(&file, false);
    ASSERT_EQ(stream.OpenWriting(), 0);
    ASSERT_EQ(stream.SetPos(4), 0);
    EXPECT_EQ(stream.SetPos(-1), kErrEndOfFile);
    EXPECT_EQ(stream.SetPosBy(-5), kErrEndOfFile);
    EXPECT_EQ(stream.GetPos(), 4);
    ASSERT_EQ(stream.PutData("ab", 2), 0);
    EXPECT_EQ(stream.CloseWriting(false), 0);
    // The write lands at 4, the position kept through both refusals, and replaces only "45"; the
    // tail is still there after the close.
    EXPECT_EQ(ReadBytes("ten"), "0123ab6789");
}

// The bytes held back in the buffer fail to go out at the close: the close says so, even
// though the file itself closes.
TEST_F(FileStreamTest, AFailedFlushAtTheCloseIsReported) {
    VFile file(Colon("w"), 0x54455854, 0, 0);
    ASSERT_EQ(file.Create(false), 0);
    ASSERT_EQ(file.Close(true), 0);
    VFileStream stream(&file, false);
    ASSERT_EQ(stream.OpenWriting(), 0);
    ASSERT_EQ(stream.PutData("0123456789", 10), 0);
    // Set after PutData has accepted the bytes, so the failure falls in the close.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 0);
    EXPECT_NE(stream.CloseWriting(true), 0);
    EXPECT_EQ(file.GetState(), kPathExists);
}

TEST_F(FileStreamTest, LargeWritesBypassTheBuffer) {
    WriteBytes("big", "");
    VFile file(Colon("big"), 0x54455854, 0, 0);
    VFileStream stream(&file, false);
    ASSERT_EQ(stream.OpenWriting(), 0);
    ASSERT_EQ(stream.PutData("head", 4), 0);
    std::string big(70000, 'b');
    ASSERT_EQ(stream.PutData(big.data(), 70000), 0);
    // Both writes are on disk before the close, 4 + 70000 bytes. The buffered "head" has to go out
    // before the large block, or the order would be wrong.
    EXPECT_EQ(SizeOnDisk(Posix("big")), 70004);
    EXPECT_EQ(stream.CloseWriting(true), 0);
    EXPECT_EQ(ReadBytes("big"), "head" + big);
}

TEST_F(FileStreamTest, OneWriterPerFileAndReadersSeeItsBytes) {
    WriteBytes("shared", "");
    VFile file(Colon("shared"), 0x54455854, 0, 0);
    ASSERT_EQ(file.Open(kPermissionReadWrite, false), 0);
    VFileStream writer(&file, false), second(&file, false), reader(&file, false);
    ASSERT_EQ(writer.OpenWriting(), 0);
    EXPECT_EQ(second.OpenWriting(), kErrBusy);
    // The stream that is already writing is refused a second open as well.
    EXPECT_EQ(writer.OpenWriting(), kErrBusy);
    ASSERT_EQ(writer.PutData("abcdef", 6), 0);
    // The writer has not closed yet, but the reader still gets all six bytes.
    ASSERT_EQ(reader.OpenReading(), 0);
    char buffer[6];
    int32_t count = 6;
    EXPECT_EQ(reader.GetData(buffer, &count), 0);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    EXPECT_EQ(writer.CloseWriting(true), 0);
    EXPECT_EQ(reader.CloseReading(), 0);
    // The test opened the file itself, so closing both streams leaves it open and the test has to
    // close it.
    EXPECT_EQ(file.GetState(), 6);
    EXPECT_EQ(file.Close(true), 0);
}

TEST_F(FileStreamTest, ClosingAStreamThatDidNotOpenTheFile) {
    WriteBytes("f", "abc");
    VFile file(Colon("f"), 0x54455854, 0, 0);
    ASSERT_EQ(file.Open(kPermissionRead, false), 0);
    VFileStream stream(&file, false);
    ASSERT_EQ(stream.OpenReading(), 0);
    char buffer[8];
    int32_t count = 8;
    EXPECT_EQ(stream.GetData(buffer, &count), kErrEndOfFile);
    // The close passes on the end-of-file left by the short read, three bytes of the eight asked
    // for.
    EXPECT_EQ(stream.CloseReading(), kErrEndOfFile);
    EXPECT_EQ(file.GetState(), 4);
    VFileStream writer(&file, false);
    // The file is open for reading only, so no writer can be opened on it.
    EXPECT_EQ(writer.OpenWriting(), kErrNotWritable);
    EXPECT_EQ(file.Close(true), 0);

    VFileStream none(nullptr, false);
    EXPECT_EQ(none.OpenReading(), kErrNotFound);
    EXPECT_EQ(none.OpenWriting(), kErrNoPermission);
    VFile missing(Colon("missing"), 0x54455854, 0, 0);
    VFileStream onMissing(&missing, false);
    // The returned code and the stored one differ here: the open reports kErrNoPermission, while
    // GetError keeps kErrNotFound.
    EXPECT_EQ(onMissing.OpenReading(), kErrNoPermission);
    EXPECT_EQ(onMissing.GetError(), kErrNotFound);
}

// Big-endian integers as a fresh stream writes them, written out by hand.
TEST_F(FileStreamTest, TypedValuesRoundTripAndMatchTheirBytes) {
    WriteBytes("typed", "");
    VFile file(Colon("typed"), 0x54455854, 0, 0);
    {
        VFileStream out(&file, false);
        ASSERT_EQ(out.OpenWriting(), 0);
        out.PutLong(0x01020304);
        out.PutWord(-2);
        out.PutByte(0xFF);
        ASSERT_EQ(out.CloseWriting(true), 0);
    }
    const std::string golden("\x01\x02\x03\x04\xFF\xFE\xFF", 7);
    EXPECT_EQ(ReadBytes("typed"), golden);
    VFileStream in(&file, false);
    ASSERT_EQ(in.OpenReading(), 0);
    // As a byte, -1 is 0xFF, first found at offset 4, hence 5.
    EXPECT_EQ(in.FindByte(-1), 5);
    EXPECT_EQ(in.FindWord(-2), 5);
    // A match may start at any byte and span separate values: this one takes the last byte of the
    // long, the word and the single byte.
    EXPECT_EQ(in.FindLong(0x04FFFEFF), 4);
    EXPECT_EQ(in.FindLong(0x7F7F7F7F), 0);
    EXPECT_EQ(in.FindLong(0x01020304), 1);
    int32_t l = 0;
    int16_t w = 0;
    uint8_t b = 0;
    // The finds left the position at 0, so the values are read back from the first one.
    EXPECT_EQ(in.GetLong(&l), 0);
    EXPECT_EQ(in.GetWord(&w), 0);
    EXPECT_EQ(in.GetByte(&b), 0);
    EXPECT_EQ(l, 0x01020304);
    EXPECT_EQ(w, -2);
    EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(in.CloseReading(), 0);
}

TEST_F(FileStreamTest, FindsOutsideTheBufferReadWindows) {
    std::string bytes(5000, 'a');
    bytes[3000] = 'z';
    WriteBytes("find", bytes);
    VFile file(Colon("find"), 0x54455854, 0, 0);
    VFileStream stream(&file, false);
    ASSERT_EQ(stream.OpenReading(), 0);
    // Nothing read yet, so the buffer is empty and the search reads from the file.
    EXPECT_EQ(stream.FindByte('z'), 3001);
    // 0x617A is "az", which starts one byte before the 'z', at offset 2999.
    EXPECT_EQ(stream.FindWord(0x617A), 3000);
    EXPECT_EQ(stream.GetPos(), 0);
    stream.CloseReading();
}

TEST_F(FileStreamTest, AStreamOutlivingItsFileLetsGo) {
    WriteBytes("f", "abc");
    // Allocated on the heap so that it can be destroyed while the stream is still open for
    // writing.
    auto* file = new VFile(Colon("f"), 0x54455854, 0, 0);
    VFileStream stream(file, false);
    ASSERT_EQ(stream.OpenWriting(), 0);
    delete file;
    EXPECT_EQ(stream.PutData("x", 1), kErrNotOpen);
    EXPECT_EQ(stream.CloseWriting(true), kErrNotOpen);
}

} // namespace
