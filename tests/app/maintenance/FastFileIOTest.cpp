// The buffered reader and writer of the maintenance tools, over real files in a temporary
// folder: their edge cases as tables, the end of a file, the errors a writer keeps, the zeros
// of skipped gaps, and a seeded workload of moves and appends compared with a model of the
// file.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QueuedForkWrites.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Bytes.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "maintenance/AFastAppend.h"
#include "maintenance/AFastRead.h"

using kztest::Bytes;

namespace {

// Byte i of the test pattern.
uint8_t PatternByte(size_t i) {
    return uint8_t((i * 7 + i / 251) & 0xFF);
}
Bytes Pattern(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = PatternByte(i);
    return b;
}

class FastFileIO : public ::testing::Test {
protected:
    void SetUp() override { fFolder = std::make_unique<kztest::TempFolder>("kz-fastio"); }
    void TearDown() override {
        if (fFile) FSClose(fFile);
    }

    // A file of the pattern's first size bytes, open for reading and writing at mark 0.
    void OpenPatternFile(size_t size) {
        fPath = fFolder->Path("Segment");
        ASSERT_TRUE(kztest::WriteFileBytes(fPath, Pattern(size)));
        fFile = kzstoragetest::OpenFile(fPath);
        ASSERT_NE(fFile, 0);
    }
    void OpenEmptyFile() { OpenPatternFile(0); }
    Bytes FileBytes() const { return kztest::ReadFileBytes(fPath); }
    long FileSteps() const { return kzplat::StepsCounted(kzplat::StepKind::FileOperation); }
    void CountFileSteps() { kzplat::FailStep(kzplat::StepKind::FileOperation, 0); }

    std::unique_ptr<kztest::TempFolder> fFolder;
    std::string fPath;
    FSIORefNum fFile = 0;
};

// --- the reader ---

TEST_F(FastFileIO, ReadersGetTheirPagesAndTheirBuffer) {
    OpenPatternFile(100);
    struct Case {
        int32_t asked, pages;
    } const cases[] = {{0, 1}, {-3, 1}, {1, 1}, {8, 8}, {kFastReadMaxPages + 1, kFastReadMaxPages}};
    for (const Case& c : cases) {
        AFastRead* reader = new AFastRead(c.asked, fFile);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetPageCount(), c.pages) << c.asked;
        EXPECT_TRUE(reader->HasBuffer());
        EXPECT_FALSE(reader->HasPosition());
        EXPECT_EQ(reader->GetLargestBufferedRead(), (c.pages - 1) * kFastReadPageSize);
        delete reader;
    }
    EXPECT_EQ(kCompactionReadPages, 8);
    EXPECT_EQ(RecoveryReadPages(64), 4);
    EXPECT_EQ(RecoveryReadPages(128), 8);
    EXPECT_EQ(RecoveryReadPages(1), 1);
    EXPECT_EQ(RecoveryReadPages(0), 1);
}

// Each case: a reader of 8 pages over a file of 100,000 pattern bytes, a first read that fills
// its buffer, then the read under test; what it answers, and where the buffer then stands.
TEST_F(FastFileIO, ReaderEdgeCases) {
    constexpr int32_t kFileSize = 100000;
    constexpr int32_t kBuffered = 7 * kFastReadPageSize; // 28,672
    OpenPatternFile(kFileSize);
    struct Case {
        const char* what;
        int32_t firstAt, firstCount; // -1: no first read
        int32_t at, count;
        int32_t answer;
        bool bypass;            // straight to the file: the buffer stays as the first read left it
        int32_t bufferPosition; // after the read, when it went through the buffer
    } const cases[] = {
        {"all pages but one are buffered", -1, 0, 0, kBuffered, kBuffered, false, 0},
        {"one byte more goes straight to the file", 0, 10, 0, kBuffered + 1, kBuffered + 1, true,
         0},
        {"a read inside the buffer takes no fill", 0, 10, 100, 50, 50, false, 0},
        {"a read ending at the valid end refills from the page of its start", 0, 10, 30000,
         32768 - 30000, 32768 - 30000, false, 28672},
        {"a read ending past the valid end refills", 0, 10, 30000, 4000, 4000, false, 28672},
        {"a read before the buffer refills", 40000, 10, 5000, 10, 10, false, 4096},
        {"a read after the buffer refills", 0, 10, 70000, 10, 10, false, 69632},
        {"the end of the file: only the bytes left", 0, 10, kFileSize - 6, 20, 6, false, 98304},
        {"at the end of the file: none", 0, 10, kFileSize, 20, 0, false, 98304},
        {"past the end of the file: none", 0, 10, kFileSize + 5000, 20, 0, false, 102400},
        {"straight from the file at its end: only the bytes left", 0, 10, kFileSize - 6,
         kBuffered + 1, 6, true, 0},
        {"a count of 0", 0, 10, 500, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AFastRead* reader = new AFastRead(kCompactionReadPages, fFile);
        ASSERT_NE(reader, nullptr);
        Bytes got(size_t(std::max(c.count, 1)) + 16, 0xEE);
        if (c.firstAt >= 0) {
            Bytes first(size_t(c.firstCount));
            reader->SetPosition(c.firstAt);
            ASSERT_EQ(reader->Read(first.data(), c.firstCount), c.firstCount);
        }
        const int32_t positionBefore = reader->GetBufferPosition();
        const int32_t validBefore = reader->GetValidCount();
        reader->SetPosition(c.at);
        EXPECT_EQ(reader->Read(got.data(), c.count), c.answer);
        for (int32_t i = 0; i < c.answer; ++i)
            ASSERT_EQ(got[size_t(i)], PatternByte(size_t(c.at + i))) << "byte " << i;
        EXPECT_EQ(got[size_t(c.answer)], 0xEE) << "a byte past the answer was written";
        if (c.bypass) {
            EXPECT_EQ(reader->GetBufferPosition(), positionBefore);
            EXPECT_EQ(reader->GetValidCount(), validBefore);
            EXPECT_EQ(reader->GetReadPosition(), c.at) << "the position stays";
        } else {
            EXPECT_EQ(reader->GetBufferPosition(), c.bufferPosition);
            EXPECT_EQ(reader->GetReadPosition(), c.at + c.answer);
        }
        EXPECT_EQ(reader->GetError(), noErr);
        delete reader;
    }
}

// A fill that reaches the end of the file gives fewer bytes than the buffer holds; the rest of
// the buffer still holds an earlier fill's bytes, which a read must never deliver.
TEST_F(FastFileIO, AReaderNeverDeliversStaleBytesAtTheEndOfAFile) {
    constexpr int32_t kFileSize = 40000;
    OpenPatternFile(kFileSize);
    AFastRead* reader = new AFastRead(kCompactionReadPages, fFile);
    ASSERT_NE(reader, nullptr);
    Bytes got(64, 0);
    reader->SetPosition(36000); // fills 32768 to 40000: 7232 bytes
    ASSERT_EQ(reader->Read(got.data(), 10), 10);
    EXPECT_EQ(reader->GetBufferPosition(), 32768);
    EXPECT_EQ(reader->GetValidCount(), kFileSize - 32768);
    // Ends past the valid end: a refill at the same page, then only the 4 bytes left.
    reader->SetPosition(kFileSize - 4);
    EXPECT_EQ(reader->Read(got.data(), 40), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(got[size_t(i)], PatternByte(size_t(kFileSize - 4 + i)));
    // An earlier fill of a whole buffer, then a read past the end of the file.
    reader->SetPosition(0);
    ASSERT_EQ(reader->Read(got.data(), 10), 10);
    reader->SetPosition(kFileSize + 100);
    EXPECT_EQ(reader->Read(got.data(), 40), 0);
    delete reader;
}

TEST_F(FastFileIO, AReaderWithoutAPositionOrWithoutABufferStillAnswersTheFile) {
    OpenPatternFile(5000);
    AFastRead* reader = new AFastRead(2, fFile);
    ASSERT_NE(reader, nullptr);
    Bytes got(100, 0);
    EXPECT_EQ(reader->Read(got.data(), 10), 0) << "no position yet";
    reader->SetPosition(4990);
    EXPECT_EQ(reader->Read(nullptr, 5000), 10) << "skipped straight from the file";
    EXPECT_EQ(reader->GetReadPosition(), 4990);
    EXPECT_EQ(reader->Read(nullptr, 5), 5) << "buffered and skipped";
    EXPECT_EQ(reader->GetReadPosition(), 4995);
    delete reader;

    // No memory for the buffer: every read goes to the file.
    kzplat::FailStep(kzplat::StepKind::Allocation, 2); // the object, then its buffer
    reader = new AFastRead(8, fFile);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->HasBuffer());
    reader->SetPosition(100);
    ASSERT_EQ(reader->Read(got.data(), 20), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(got[size_t(i)], PatternByte(size_t(100 + i)));
    reader->SetPosition(4995);
    EXPECT_EQ(reader->Read(got.data(), 20), 5);
    delete reader;
}

TEST_F(FastFileIO, AReaderKeepsItsFirstFailure) {
    OpenPatternFile(20000);
    AFastRead* reader = new AFastRead(kCompactionReadPages, fFile);
    ASSERT_NE(reader, nullptr);
    reader->SetPosition(0);
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 100);
    Bytes got(16, 0);
    EXPECT_EQ(reader->Read(got.data(), 16), 0);
    EXPECT_EQ(reader->GetError(), ioErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    // The next read tries again; the first failure stays.
    EXPECT_EQ(reader->Read(got.data(), 16), 16);
    EXPECT_EQ(reader->GetError(), ioErr);
    delete reader;
}

// --- the writer ---

TEST_F(FastFileIO, AWriterStartsAtTheFilesMark) {
    OpenPatternFile(1000);
    ASSERT_EQ(SetFPos(fFile, fsFromStart, 640), noErr);
    AFastAppend* writer = new AFastAppend(fFile, 128);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->GetAppendPosition(), 640);
    EXPECT_EQ(writer->GetBufferPosition(), -1);
    EXPECT_EQ(writer->GetBufferedCount(), 0);
    EXPECT_EQ(writer->GetBlockSize(), 128);
    CountFileSteps();
    delete writer;
    EXPECT_EQ(FileSteps(), 0) << "deleting a writer that holds nothing writes nothing";
    EXPECT_EQ(FileBytes(), Pattern(1000));
}

// Each case is a script of moves and appends on a writer of 128-byte blocks over an empty
// file, then what the file holds before the writer goes, and the writer's state.
TEST_F(FastFileIO, WriterEdgeCases) {
    struct Step {
        char op; // 'm' move, 'a' append (count bytes of the value), 'f' flush
        int32_t value, count;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int32_t fileSize; // before the writer is deleted
        int32_t bufferPosition, bufferedCount, appendPosition;
    } const cases[] = {
        {"a move then an append is buffered", {{'m', 0, 0}, {'a', 1, 100}}, 0, 0, 100, 100},
        {"an append that would end exactly at the window's end first flushes",
         {{'m', 0, 0}, {'a', 1, 100}, {'a', 2, 32668}},
         100,
         100,
         32668,
         32768},
        {"one byte less stays in the window",
         {{'m', 0, 0}, {'a', 1, 100}, {'a', 2, 32667}},
         0,
         0,
         32767,
         32767},
        {"an append of 40000 goes straight to the file and leaves the buffer",
         {{'m', 0, 0}, {'a', 1, 100}, {'a', 2, 40000}},
         40100,
         0,
         100,
         40100},
        {"a write straight to the file over the window's bytes wins over them",
         {{'m', 0, 0}, {'a', 1, 100}, {'m', 50, 0}, {'a', 2, 40000}},
         40050,
         0,
         100,
         40050},
        {"a move within one block continues the window",
         {{'m', 0, 0}, {'a', 1, 100}, {'m', 228, 0}, {'a', 2, 10}},
         0,
         0,
         238,
         238},
        {"a move past one block starts a new window",
         {{'m', 0, 0}, {'a', 1, 100}, {'m', 229, 0}, {'a', 2, 10}},
         100,
         229,
         10,
         239},
        {"a move before the window starts a new one",
         {{'m', 1000, 0}, {'a', 1, 100}, {'m', 500, 0}},
         1100,
         500,
         0,
         500},
        {"a move back inside the window continues it",
         {{'m', 1000, 0}, {'a', 1, 100}, {'m', 1050, 0}, {'a', 2, 10}},
         0,
         1000,
         100,
         1060},
        {"a move to the window's end continues it; the next append flushes",
         {{'m', 0, 0}, {'a', 1, 32700}, {'m', 32768, 0}, {'a', 2, 10}},
         32700,
         32768,
         10,
         32778},
        {"a flush keeps the window",
         {{'m', 0, 0}, {'a', 1, 100}, {'f', 0, 0}, {'a', 2, 10}},
         100,
         0,
         110,
         110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenEmptyFile();
        AFastAppend* writer = new AFastAppend(fFile, 128);
        ASSERT_NE(writer, nullptr);
        Bytes model;
        for (const Step& s : c.steps) {
            if (s.op == 'm') {
                writer->MoveTo(s.value);
            } else if (s.op == 'f') {
                EXPECT_EQ(writer->Flush(), noErr);
            } else {
                const int32_t at = writer->GetAppendPosition();
                const Bytes data(size_t(s.count), uint8_t(s.value));
                EXPECT_EQ(writer->Append(data.data(), s.count), s.count);
                if (model.size() < size_t(at + s.count)) model.resize(size_t(at + s.count), 0);
                std::copy(data.begin(), data.end(), model.begin() + at);
            }
        }
        EXPECT_EQ(int32_t(FileBytes().size()), c.fileSize);
        EXPECT_EQ(writer->GetBufferPosition(), c.bufferPosition);
        EXPECT_EQ(writer->GetBufferedCount(), c.bufferedCount);
        EXPECT_EQ(writer->GetAppendPosition(), c.appendPosition);
        delete writer;
        EXPECT_EQ(FileBytes(), model) << "after the last flush the file is what was appended";
        FSClose(fFile);
        fFile = 0;
    }
}

// The bytes a move skips inside a window are zeros in the file, even where the buffer held an
// earlier window's bytes.
TEST_F(FastFileIO, SkippedGapsAreZeros) {
    OpenEmptyFile();
    AFastAppend* writer = new AFastAppend(fFile, 128);
    ASSERT_NE(writer, nullptr);
    const Bytes ones(1000, 0xAA);
    writer->MoveTo(0);
    ASSERT_EQ(writer->Append(ones.data(), 1000), 1000);
    writer->MoveTo(100000); // a new window: the buffer still holds the 0xAA bytes
    const Bytes record(10, 0x55);
    ASSERT_EQ(writer->Append(record.data(), 10), 10);
    writer->MoveTo(100000 + 10 + 50); // a gap of 50 bytes, less than a block
    ASSERT_EQ(writer->Append(record.data(), 10), 10);
    delete writer;
    const Bytes file = FileBytes();
    ASSERT_EQ(file.size(), size_t(100070));
    for (size_t i = 1000; i < 100000; ++i)
        ASSERT_EQ(file[i], 0) << "the file's hole at " << i;
    for (size_t i = 100010; i < 100060; ++i)
        ASSERT_EQ(file[i], 0) << "the skipped gap at " << i;
    EXPECT_EQ(file[100009], 0x55);
    EXPECT_EQ(file[100060], 0x55);
}

// A writer keeps the first failure of its writes and of its flushes, the destructor's flush
// included, and leaves it in the caller's place.
TEST_F(FastFileIO, AWriterKeepsItsFirstFailure) {
    struct Case {
        const char* what;
        kzplat::FileFault fault;
        int64_t offset;
        int32_t bigAppend; // 0: none
        bool explicitFlush;
        OSErr expected;
    } const cases[] = {
        {"the destructor's flush, disk full", kzplat::FileFault::DiskFullPast, 50, 0, false,
         dskFulErr},
        {"the destructor's flush, input/output error", kzplat::FileFault::IoErrorAt, 10, 0, false,
         ioErr},
        {"an explicit flush", kzplat::FileFault::IoErrorAt, 10, 0, true, ioErr},
        {"a write straight to the file", kzplat::FileFault::DiskFullPast, 20000, 40000, false,
         dskFulErr},
        {"no fault", kzplat::FileFault::None, 0, 40000, true, noErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenEmptyFile();
        OSErr first = noErr;
        AFastAppend* writer = new AFastAppend(fFile, 128, &first);
        ASSERT_NE(writer, nullptr);
        kzplat::InjectFileFault(c.fault, c.offset);
        writer->MoveTo(0);
        const Bytes data(size_t(std::max(c.bigAppend, 100)), 0x11);
        writer->Append(data.data(), 100);
        if (c.bigAppend) writer->Append(data.data(), c.bigAppend);
        if (c.explicitFlush) {
            EXPECT_EQ(writer->Flush(), c.expected);
        }
        if (c.explicitFlush || c.bigAppend) {
            EXPECT_EQ(writer->GetError(), c.expected);
            // A later failure of another kind, in the destructor's flush, does not replace it.
            if (c.expected == ioErr)
                kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 0);
            else if (c.expected != noErr)
                kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 0);
            writer->Append(data.data(), 10);
        }
        delete writer;
        EXPECT_EQ(first, c.expected);
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        FSClose(fFile);
        fFile = 0;
    }
}

// The place for the first failure keeps an earlier one: several writers can share it.
TEST_F(FastFileIO, WritersShareOnePlaceForTheFirstFailure) {
    OpenEmptyFile();
    OSErr first = noErr;
    AFastAppend* a = new AFastAppend(fFile, 128, &first);
    AFastAppend* b = new AFastAppend(fFile, 128, &first);
    ASSERT_TRUE(a && b);
    const Bytes data(100, 0x22);
    a->MoveTo(0);
    a->Append(data.data(), 100);
    b->MoveTo(5000);
    b->Append(data.data(), 100);
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 1000);
    delete b; // disk full
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 0);
    delete a; // input/output error
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(first, dskFulErr);
}

// A seeded workload as the copying tools make it: moves forward (mostly to the next block,
// sometimes over a gap of less than a block, sometimes far ahead, now and then back over what
// was written), appends of every size and flushes, checked against a model of the file in which
// every byte never written is zero; on a fork of its own and on one whose writes are queued,
// where the writer fills the buffers the file layer lends.
TEST_F(FastFileIO, ASeededWorkloadWritesWhatAModelHolds) {
    for (uint32_t run = 0; run < 20; ++run) {
        const uint32_t seed = run % 10 + 1;
        const bool queued = run >= 10;
        SCOPED_TRACE("seed " + std::to_string(seed) + (queued ? ", queued" : ""));
        OpenEmptyFile();
        if (queued) {
            ASSERT_EQ(KzQueueForkWrites(fFile), noErr);
        }
        std::mt19937 random(seed);
        auto below = [&](uint32_t n) { return int32_t(random() % n); };
        constexpr int32_t kBlock = 64;
        AFastAppend* writer = new AFastAppend(fFile, kBlock);
        ASSERT_NE(writer, nullptr);
        Bytes model;
        int32_t next = 0; // the next free block boundary
        for (int step = 0; step < 400; ++step) {
            int32_t at = next;
            const int32_t kind = below(20);
            if (kind == 0)
                at = next + below(2000) * kBlock; // far ahead
            else if (kind == 1)
                at = next + below(kBlock); // a gap of less than a block
            else if (kind == 2)
                at = std::max(0, next - 1 - below(4 * kBlock)); // back over written bytes
            writer->MoveTo(at);
            const int32_t count = below(10) == 0 ? 33000 + below(10000) : 1 + below(3000);
            Bytes data(static_cast<size_t>(count));
            for (auto& byte : data)
                byte = uint8_t(1 + below(255));
            ASSERT_EQ(writer->Append(data.data(), count), count);
            if (model.size() < size_t(at + count)) model.resize(size_t(at + count), 0);
            std::copy(data.begin(), data.end(), model.begin() + at);
            next = std::max(next, int32_t((at + count + kBlock - 1) / kBlock * kBlock));
            if (below(50) == 0) {
                ASSERT_EQ(writer->Flush(), noErr);
            }
        }
        delete writer;
        // Queued bytes reach the file by its name once the fork is closed.
        FSClose(fFile);
        fFile = 0;
        ASSERT_EQ(FileBytes(), model);
    }
}

// What a writer wrote, a reader reads back, record by record.
TEST_F(FastFileIO, AReaderReadsBackWhatAWriterWrote) {
    OpenEmptyFile();
    std::mt19937 random(7);
    AFastAppend* writer = new AFastAppend(fFile, 128);
    ASSERT_NE(writer, nullptr);
    std::vector<std::pair<int32_t, Bytes>> records;
    int32_t at = 0;
    for (int i = 0; i < 300; ++i) {
        Bytes data(static_cast<size_t>(14 + random() % 700));
        for (auto& byte : data)
            byte = uint8_t(random());
        writer->MoveTo(at);
        ASSERT_EQ(writer->Append(data.data(), int32_t(data.size())), int32_t(data.size()));
        records.emplace_back(at, data);
        at += int32_t((data.size() + 127) / 128 * 128);
    }
    delete writer;
    AFastRead* reader = new AFastRead(kCompactionReadPages, fFile);
    ASSERT_NE(reader, nullptr);
    CountFileSteps();
    for (const auto& [position, data] : records) {
        Bytes got(data.size());
        reader->SetPosition(position);
        ASSERT_EQ(reader->Read(got.data(), int32_t(got.size())), int32_t(got.size()));
        ASSERT_EQ(got, data);
    }
    EXPECT_LT(FileSteps(), 40) << "whole buffers, not one read per record";
    delete reader;
}

} // namespace
