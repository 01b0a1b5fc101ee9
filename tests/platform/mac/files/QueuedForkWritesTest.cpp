// A data fork whose writes go to the file layer's writing thread (KzQueueForkWrites): every byte
// reads back as written, through the fork while the writes are still on their way and from the
// file once it is closed; its size counts what is on its way; and a write the system refuses is
// answered by the fork's next write, flush and close (at the call itself while a test watches
// the steps); a file filled past some megabytes has its data synced while it is filled, and
// a refusal of that sync is answered as a refused write is.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/QueuedForkWrites.h>
#include <kzmac/Test.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"

namespace {

constexpr int64_t kMB = 1 << 20;

uint8_t PatternAt(int64_t at, int pass) {
    return uint8_t((at * 2654435761u >> 11) + uint64_t(pass) * 131);
}

class QueuedForkWrites : public ::testing::Test {
protected:
    void TearDown() override { kzplat::SetDiskSync(true); }

    FSIORefNum OpenNew(const std::string& name) {
        const std::string path = fFolder.Path(name);
        EXPECT_TRUE(kztest::WriteFileText(path, ""));
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr),
                  noErr);
        FSIORefNum fork = 0;
        EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
        return fork;
    }

    kztest::TempFolder fFolder{"kzqueued"};
};

// What a step of the table does to the fork, queued or not.
// WriteLent fills a buffer the file layer lends (KzTakeForkWriteBuffer) where it lends one, and
// writes it as FSWriteFork otherwise.
enum class Act { Write, WriteLent, Read, Size, Lengthen, Flush };
struct Step {
    Act act;
    int64_t offset;
    int64_t length;
};

// Runs the steps on a fork, queued or not; what each read and size answered, in order, and the
// file's bytes once closed.
struct Outcome {
    std::vector<int64_t> sizes;
    std::vector<std::vector<uint8_t>> reads;
    kztest::Bytes file;
};

Outcome RunSteps(FSIORefNum fork, const std::string& path, const std::vector<Step>& steps,
                 bool queued) {
    if (queued) {
        EXPECT_EQ(KzQueueForkWrites(fork), noErr);
    }
    Outcome out;
    int pass = 0;
    for (const Step& s : steps) {
        switch (s.act) {
        case Act::Write: {
            std::vector<uint8_t> bytes(size_t(s.length));
            for (int64_t i = 0; i < s.length; ++i)
                bytes[size_t(i)] = PatternAt(s.offset + i, pass);
            ByteCount done = 0;
            EXPECT_EQ(
                FSWriteFork(fork, fsFromStart, s.offset, ByteCount(s.length), bytes.data(), &done),
                noErr);
            EXPECT_EQ(done, ByteCount(s.length));
            ++pass;
            break;
        }
        case Act::WriteLent: {
            void* lent = KzTakeForkWriteBuffer(fork, ByteCount(s.length));
            EXPECT_EQ(lent != nullptr, queued);
            std::vector<uint8_t> own(lent ? 0 : size_t(s.length));
            auto* bytes = lent ? static_cast<uint8_t*>(lent) : own.data();
            for (int64_t i = 0; i < s.length; ++i)
                bytes[i] = PatternAt(s.offset + i, pass);
            ByteCount done = 0;
            EXPECT_EQ(
                lent ? KzWriteForkBuffer(fork, lent, ByteCount(s.length), s.offset,
                                         ByteCount(s.length), &done)
                     : FSWriteFork(fork, fsFromStart, s.offset, ByteCount(s.length), bytes, &done),
                noErr);
            EXPECT_EQ(done, ByteCount(s.length));
            ++pass;
            break;
        }
        case Act::Read: {
            std::vector<uint8_t> bytes(size_t(s.length), 0xEE);
            ByteCount done = 0;
            (void)FSReadFork(fork, fsFromStart, s.offset, ByteCount(s.length), bytes.data(), &done);
            bytes.resize(size_t(done));
            out.reads.push_back(bytes);
            break;
        }
        case Act::Size: {
            int64_t size = -1;
            EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
            out.sizes.push_back(size);
            break;
        }
        case Act::Lengthen: {
            int64_t size = 0;
            EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
            EXPECT_EQ(FSSetForkSize(fork, fsFromStart, size + s.length), noErr);
            break;
        }
        case Act::Flush:
            EXPECT_EQ(FSFlushFork(fork), noErr);
            break;
        }
    }
    EXPECT_EQ(FSCloseFork(fork), noErr);
    out.file = kztest::ReadFileBytes(path);
    return out;
}

TEST_F(QueuedForkWrites, EveryCallSeesTheBytesAsTheDirectWritesLeaveThem) {
    const std::vector<Step> steps = {
        // forward in the pieces of a writer's buffer, with the gaps block rounding leaves
        {Act::Write, 0, 32666},
        {Act::Write, 32768, 32670},
        {Act::Size, 0, 0},
        {Act::Write, 65536, 32768},
        {Act::Read, 32000, 2000}, // across a gap, still on its way
        {Act::Lengthen, 0, 131072},
        {Act::Size, 0, 0},
        // a rewrite of bytes still on their way, and one of bytes written
        {Act::Write, 40000, 100},
        {Act::Write, 10, 5},
        {Act::Read, 0, 70000},
        // larger than a piece, and larger than everything that may wait at once
        {Act::Write, 3 * kMB + 7, 2 * kMB + 3},
        {Act::Write, 6 * kMB, 17 * kMB},
        {Act::Size, 0, 0},
        // a jump back into the lengthened part and one past the end
        {Act::Write, 100000, 20000},
        {Act::Write, 30 * kMB, 1},
        {Act::Size, 0, 0},
        {Act::Read, 3 * kMB, 3 * kMB},
        {Act::Flush, 0, 0},
        {Act::Write, 29 * kMB, 4096},
    };
    const Outcome direct = RunSteps(OpenNew("direct"), fFolder.Path("direct"), steps, false);
    const Outcome queued = RunSteps(OpenNew("queued"), fFolder.Path("queued"), steps, true);
    ASSERT_EQ(direct.sizes.size(), 4u);
    EXPECT_EQ(direct.sizes[0], 32768 + 32670);
    EXPECT_EQ(queued.sizes, direct.sizes);
    ASSERT_EQ(queued.reads.size(), direct.reads.size());
    for (size_t i = 0; i < direct.reads.size(); ++i)
        EXPECT_TRUE(queued.reads[i] == direct.reads[i]) << "read " << i;
    ASSERT_EQ(direct.file.size(), size_t(30 * kMB + 1));
    EXPECT_TRUE(queued.file == direct.file);
}

TEST_F(QueuedForkWrites, ALentBufferIsWrittenAsTheSameBytesThroughFSWriteFork) {
    const std::vector<Step> steps = {
        {Act::WriteLent, 0, 32768},
        {Act::Write, 32768, 100},
        {Act::WriteLent, 32868, 32768},
        {Act::Read, 32000, 2000}, // still on its way
        {Act::Size, 0, 0},
        // over bytes on their way, and behind them
        {Act::WriteLent, 40000, 5000},
        {Act::WriteLent, 10, 20},
        {Act::Write, 2 * kMB, 3 * kMB},
        {Act::WriteLent, 1 * kMB, kMB},
        {Act::Flush, 0, 0},
        {Act::WriteLent, 6 * kMB, 32768},
        {Act::Read, 0, 70000},
        {Act::Size, 0, 0},
    };
    const Outcome direct = RunSteps(OpenNew("direct"), fFolder.Path("direct"), steps, false);
    const Outcome queued = RunSteps(OpenNew("queued"), fFolder.Path("queued"), steps, true);
    ASSERT_EQ(direct.sizes.size(), 2u);
    EXPECT_EQ(queued.sizes, direct.sizes);
    ASSERT_EQ(queued.reads.size(), direct.reads.size());
    for (size_t i = 0; i < direct.reads.size(); ++i)
        EXPECT_TRUE(queued.reads[i] == direct.reads[i]) << "read " << i;
    ASSERT_EQ(direct.file.size(), size_t(6 * kMB + 32768));
    EXPECT_TRUE(queued.file == direct.file);
}

TEST_F(QueuedForkWrites, NoBufferIsLentLargerThanAPieceOrForAForkThatIsNotQueued) {
    const FSIORefNum fork = OpenNew("lent");
    EXPECT_EQ(KzTakeForkWriteBuffer(fork, 4096), nullptr);
    EXPECT_EQ(KzTakeForkWriteBuffer(0, 4096), nullptr);
    ASSERT_EQ(KzQueueForkWrites(fork), noErr);
    EXPECT_EQ(KzTakeForkWriteBuffer(fork, 2 * kMB), nullptr);
    EXPECT_EQ(KzTakeForkWriteBuffer(fork, 0), nullptr);
    void* lent = KzTakeForkWriteBuffer(fork, 4096);
    ASSERT_NE(lent, nullptr);
    // A count past the buffer is refused, and the buffer is taken back all the same.
    ByteCount done = 7;
    EXPECT_EQ(KzWriteForkBuffer(fork, lent, 4096, 0, 4097, &done), paramErr);
    EXPECT_EQ(done, 0u);
    KzDropForkWriteBuffer(KzTakeForkWriteBuffer(fork, 4096), 4096);
    // Only a buffer that is lent is taken: any other address, one given back already, or one
    // named with another size is refused and left alone.
    std::vector<uint8_t> own(4096, 0x5A);
    EXPECT_EQ(KzWriteForkBuffer(fork, own.data(), 4096, 0, 16, &done), paramErr);
    KzDropForkWriteBuffer(own.data(), 4096);
    void* again = KzTakeForkWriteBuffer(fork, 4096);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(KzWriteForkBuffer(fork, again, 8192, 0, 16, &done), paramErr);
    KzDropForkWriteBuffer(again, 4096);
    EXPECT_EQ(KzWriteForkBuffer(fork, again, 4096, 0, 16, &done), paramErr);
    KzDropForkWriteBuffer(again, 4096);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(own[0], 0x5A);
    int64_t size = -1;
    EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(FSCloseFork(fork), noErr);
}

TEST_F(QueuedForkWrites, AnUnknownForkIsRefused) {
    EXPECT_EQ(KzQueueForkWrites(2047), rfNumErr);
}

// The system refuses bytes past a file size limit of 1 MB (the signal it would send is ignored
// meanwhile).
class FileSizeLimit {
public:
    FileSizeLimit() {
        fOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &fOld);
        struct rlimit limit = fOld;
        limit.rlim_cur = rlim_t(kMB);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &fOld);
        std::signal(SIGXFSZ, fOldHandler);
    }

private:
    struct rlimit fOld {};
    void (*fOldHandler)(int) = nullptr;
};

// Writes 2 MB in pieces of 32 KB; the answers of the writes.
std::vector<OSErr> WritePastTheLimit(FSIORefNum fork) {
    std::vector<OSErr> answers;
    std::vector<uint8_t> bytes(32768, 0x5A);
    for (int64_t at = 0; at < 2 * kMB; at += 32768) {
        ByteCount done = 0;
        answers.push_back(
            FSWriteFork(fork, fsFromStart, at, ByteCount(bytes.size()), bytes.data(), &done));
    }
    return answers;
}

TEST_F(QueuedForkWrites, ARefusedWriteIsAnsweredByTheNextWriteTheFlushAndTheClose) {
    const FSIORefNum fork = OpenNew("limited");
    ASSERT_EQ(KzQueueForkWrites(fork), noErr);
    std::vector<OSErr> answers;
    OSErr flushed = noErr, after = noErr, lentAfter = noErr, closed = noErr;
    {
        FileSizeLimit limit;
        answers = WritePastTheLimit(fork);
        flushed = FSFlushFork(fork);
        std::vector<uint8_t> bytes(16, 1);
        ByteCount done = 0;
        after = FSWriteFork(fork, fsFromStart, 0, ByteCount(bytes.size()), bytes.data(), &done);
        EXPECT_EQ(done, 0u);
        void* lent = KzTakeForkWriteBuffer(fork, 16);
        EXPECT_NE(lent, nullptr);
        if (lent) lentAfter = KzWriteForkBuffer(fork, lent, 16, 0, 16, &done);
        EXPECT_EQ(done, 0u);
        closed = FSCloseFork(fork);
    }
    // Every write up to the limit went through; the refusal shows at the latest at the flush.
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(answers[i], noErr) << i;
    EXPECT_EQ(flushed, dskFulErr);
    EXPECT_EQ(after, dskFulErr);
    EXPECT_EQ(lentAfter, dskFulErr);
    EXPECT_EQ(closed, dskFulErr);
    EXPECT_EQ(kztest::ReadFileBytes(fFolder.Path("limited")).size(), size_t(kMB));
}

// Writes count MB from the start in writes of 1 MB; the first answer that is not noErr.
OSErr WriteMegabytes(FSIORefNum fork, int64_t count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kMB));
    for (int64_t at = 0; at < count * kMB; at += kMB) {
        for (int64_t i = 0; i < kMB; ++i)
            bytes[size_t(i)] = PatternAt(at + i, 0);
        ByteCount done = 0;
        const OSErr err =
            FSWriteFork(fork, fsFromStart, at, ByteCount(bytes.size()), bytes.data(), &done);
        if (err != noErr) return err;
    }
    return noErr;
}

// A file filled past the step at which its data is synced while the writes go on (16 MB) reads
// back whole, and its flush and close answer noErr.
TEST_F(QueuedForkWrites, AFileSyncedWhileItIsFilledReadsBackWhole) {
    const FSIORefNum fork = OpenNew("large");
    ASSERT_EQ(KzQueueForkWrites(fork), noErr);
    EXPECT_EQ(WriteMegabytes(fork, 72), noErr);
    EXPECT_EQ(FSFlushFork(fork), noErr);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    const kztest::Bytes file = kztest::ReadFileBytes(fFolder.Path("large"));
    ASSERT_EQ(file.size(), size_t(72 * kMB));
    size_t wrong = 0;
    for (size_t i = 0; i < file.size(); ++i)
        wrong += file[i] != PatternAt(int64_t(i), 0);
    EXPECT_EQ(wrong, 0u);
}

// The disk refuses the first sync, the one made while the file is filled: the refusal is the
// answer of the fork's flush (which syncs nothing more) and of its close, never lost.
TEST_F(QueuedForkWrites, ARefusedSyncWhileTheFileIsFilledIsAnsweredByTheFlushAndTheClose) {
    const FSIORefNum fork = OpenNew("refused");
    ASSERT_EQ(KzQueueForkWrites(fork), noErr);
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, 1);
    const OSErr written = WriteMegabytes(fork, 40);
    const OSErr flushed = FSFlushFork(fork);
    const long failed = kzplat::SyncsFailedByFault();
    const OSErr closed = FSCloseFork(fork);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_TRUE(written == noErr || written == ioErr) << written;
    EXPECT_EQ(flushed, ioErr);
    EXPECT_EQ(closed, ioErr);
    EXPECT_EQ(failed, 1);
}

TEST_F(QueuedForkWrites, WhileATestWatchesTheStepsTheWriteAnswersAtItsCall) {
    const FSIORefNum fork = OpenNew("watched");
    ASSERT_EQ(KzQueueForkWrites(fork), noErr);
    kzplat::SetDiskSync(false); // as a fail-each-step run has it
    std::vector<OSErr> answers;
    {
        FileSizeLimit limit;
        answers = WritePastTheLimit(fork);
    }
    EXPECT_EQ(FSCloseFork(fork), noErr);
    ASSERT_EQ(answers.size(), 64u);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(answers[i], noErr) << i;
    for (size_t i = 32; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], dskFulErr) << i;
}

} // namespace
