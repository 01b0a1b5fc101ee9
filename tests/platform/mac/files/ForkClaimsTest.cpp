/*
 * Exercises forks opened on real files: who may open one for writing, how its length changes, how
 * injected faults run out and how a fork copy is committed. The ForkClaims fixture gives each test
 * a fresh ten-byte file, and Open turns its path into a fork reference. Claims are checked against
 * a second program, driven by OtherProcess, which opens the same path and reports its result
 * through a pipe. Results are compared with what stat or a plain read finds on the disk, as well
 * as with what the fork calls answer.
 */
#include <gtest/gtest.h>
#include <kzmac/FileCommits.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Bytes.h"
#include "TempFolder.h"

namespace {

class ForkClaims : public ::testing::Test {
protected:
    void SetUp() override {
        fPath = fFolder.Path("data");
        ASSERT_TRUE(kztest::WriteFileText(fPath, "0123456789"));
    }
    // Returns 0 for a refused open, so callers can test the number alone; the error itself goes to
    // err when one is given.
    FSIORefNum Open(int8_t permission, OSErr* err = nullptr) {
        FSRef ref;
        Boolean isDir = false;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(fPath.c_str()), &ref, &isDir),
                  noErr);
        FSIORefNum fork = 0;
        const OSErr e = FSOpenFork(&ref, 0, nullptr, permission, &fork);
        if (err) *err = e;
        return e == noErr ? fork : 0;
    }
    // Asks the file system by path instead of the open fork, so the tests see what really reached
    // the file.
    struct stat Stat() const {
        struct stat st {};
        EXPECT_EQ(::stat(fPath.c_str(), &st), 0);
        return st;
    }

    kztest::TempFolder fFolder{"kzfork"};
    std::string fPath;
};

// Lengthening reserves the blocks: the file is no hole, so a full volume would answer at once.
TEST_F(ForkClaims, LengtheningReservesTheBlocks) {
    const FSIORefNum fork = Open(fsRdWrPerm);
    ASSERT_NE(fork, 0);
    // Grows and shrinks in turn from the ten bytes of SetUp, ending at 10 again, so the later
    // growth to 20 has a known old end.
    struct Case {
        int64_t size;
    } const cases[] = {{1 << 20}, {4096}, {3 << 20}, {10}};
    for (const Case& c : cases) {
        ASSERT_EQ(FSSetForkSize(fork, fsFromStart, c.size), noErr);
        const struct stat st = Stat();
        EXPECT_EQ(st.st_size, c.size);
        if (c.size >= 4096) {
            // st_blocks counts units of 512 bytes, so 1 << 20 needs at least 2048 of them; a
            // sparse file would show fewer.
            EXPECT_GE(int64_t(st.st_blocks) * 512, c.size) << c.size;
        }
    }
    // The bytes before the old end stay; the new ones read as zeros.
    ASSERT_EQ(SetEOF(fork, 20), noErr);
    char buf[20];
    ByteCount done = 0;
    ASSERT_EQ(FSReadFork(fork, fsFromStart, 0, 20, buf, &done), noErr);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(std::string(buf + 10, 10), std::string(10, '\0'));
    FSCloseFork(fork);
}

TEST_F(ForkClaims, LengtheningPastTheVolumesRoomAnswersDiskFull) {
    struct statvfs vs {};
    ASSERT_EQ(::statvfs(fPath.c_str(), &vs), 0);
    const int64_t room = int64_t(vs.f_bavail) * int64_t(vs.f_frsize);
    const FSIORefNum fork = Open(fsRdWrPerm);
    ASSERT_NE(fork, 0);
    const struct stat before = Stat();
    // The first size is 1 GiB beyond the free space, the second so large that careless arithmetic
    // on it could overflow. Both must leave the length at 10 and the block count as it was.
    for (int64_t size : {room + (int64_t(1) << 30), INT64_MAX / 2}) {
        EXPECT_EQ(FSSetForkSize(fork, fsFromStart, size), dskFulErr) << size;
        const struct stat after = Stat();
        EXPECT_EQ(after.st_size, 10);
        EXPECT_EQ(after.st_blocks, before.st_blocks);
    }
    int64_t size = 0;
    EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, 10);
    FSCloseFork(fork);
}

// Faults with a count: how many calls each lasts.
TEST_F(ForkClaims, InjectedFaultsLastTheirCount) {
    const FSIORefNum fork = Open(fsRdWrPerm);
    ASSERT_NE(fork, 0);
    char buf[4];
    ByteCount done = 0;
    // Offset 2, for two calls: the read of bytes 4 to 7 leaves the count alone, the read of 0 to 3
    // and the write of 1 to 2 use it up, and the next read succeeds.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 2, 2);
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 4, 4, buf, &done), noErr); // does not cover 2
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, 4, buf, &done), ioErr);
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 1, 2, "ab", &done), ioErr);
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, 4, buf, &done), noErr);
    // Until the reset.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 0, kzplat::kFileFaultUntilReset);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, 1, buf, &done), ioErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, 1, buf, &done), noErr);
    // A disk-full fault met once: the refused lengthening uses it up.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 12, 1);
    EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 100), dskFulErr);
    EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 100), noErr);
    // The write at 40 ends at 42 and doesn't use up the count, so both writes at 120 before the
    // last one fail.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 50, 2);
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 120, 1, "x", &done), dskFulErr);
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 40, 2, "xy", &done), noErr); // not past 50
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 120, 1, "x", &done), dskFulErr);
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 120, 1, "x", &done), noErr);
    FSCloseFork(fork);
}

// Another process (a program of its own, sharing nothing with this one) that opens the data
// fork with a permission and holds it until Finish.
class OtherProcess {
public:
    // Returns only after the child has printed its answer or ended, so the claim is settled before
    // the test goes on.
    OtherProcess(const std::string& path, int8_t permission) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        fPid = ::fork();
        if (fPid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            const std::string perm = std::to_string(permission);
            ::execl(KZ_FORK_OPENER, KZ_FORK_OPENER, path.c_str(), perm.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // The parent's copy of the child's output end is closed by now; otherwise a child that
        // died silently would never give end of file and the read would hang.
        fToChild = in[1];
        fFromChild = ::fdopen(out[0], "r");
        if (!fFromChild || std::fscanf(fFromChild, "%d", &fResult) != 1) fResult = 9999;
    }
    ~OtherProcess() { Finish(); }
    // What its open answered.
    int Result() const { return fResult; }
    // Closing the pipe ends the child's input, and waiting for its exit makes sure its claim is
    // gone before the next open. Resetting fPid makes a second call, such as the destructor's, do
    // nothing.
    void Finish() {
        if (fPid <= 0) return;
        ::close(fToChild);
        if (fFromChild) std::fclose(fFromChild);
        int status = 0;
        ::waitpid(fPid, &status, 0);
        fPid = -1;
    }

private:
    pid_t fPid = -1;
    int fToChild = -1;
    FILE* fFromChild = nullptr;
    // Stays 9999 when no number could be read, so a child that failed to start can't pass for
    // noErr.
    int fResult = 9999;
};

TEST_F(ForkClaims, WritersConflictAcrossProcesses) {
    // What another process holds, what this one asks -> the answer.
    struct Case {
        int8_t held, asked;
        OSErr expected;
    } const cases[] = {
        {fsRdWrPerm, fsRdWrPerm, permErr},   {fsRdWrPerm, fsRdPerm, noErr},
        {fsRdWrPerm, fsRdWrShPerm, permErr}, {fsWrPerm, fsRdWrPerm, permErr},
        {fsRdWrShPerm, fsRdWrShPerm, noErr}, {fsRdWrShPerm, fsRdWrPerm, permErr},
        {fsRdPerm, fsRdWrPerm, noErr},       {fsRdWrShPerm, fsRdPerm, noErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " then " + std::to_string(c.asked));
        OtherProcess other(fPath, c.held);
        ASSERT_EQ(other.Result(), noErr);
        // Starts at a value no row expects, so an error left unset would show.
        OSErr err = 1;
        const FSIORefNum fork = Open(c.asked, &err);
        EXPECT_EQ(err, c.expected);
        if (fork) FSCloseFork(fork);
        other.Finish();
    }
    // Once the other process has gone, the file is free again.
    OSErr err = 1;
    const FSIORefNum fork = Open(fsRdWrPerm, &err);
    EXPECT_EQ(err, noErr);
    FSCloseFork(fork);
}

TEST_F(ForkClaims, TheCurrentPermissionReadsWhileAnotherProcessWrites) {
    OtherProcess other(fPath, fsRdWrPerm);
    ASSERT_EQ(other.Result(), noErr);
    OSErr err = 1;
    // The open succeeds but falls back to reading, so the refusal comes only at the write.
    const FSIORefNum fork = Open(fsCurPerm, &err);
    ASSERT_EQ(err, noErr);
    ByteCount done = 0;
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 1, "x", &done), wrPermErr);
    char c = 0;
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, 1, &c, &done), noErr);
    EXPECT_EQ(c, '0');
    FSCloseFork(fork);
    other.Finish();
    // Alone, the current permission writes.
    const FSIORefNum mine = Open(fsCurPerm);
    EXPECT_EQ(FSWriteFork(mine, fsFromStart, 0, 1, "x", &done), noErr);
    FSCloseFork(mine);
}

// A resource map in the data fork is rewritten as a new file; the claim goes with it.
TEST_F(ForkClaims, AMapRewrittenInPlaceStaysClaimed) {
    const std::string path = fFolder.Path("map.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    FSRef ref;
    Boolean isDir = false;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, &isDir), noErr);
    short file = 0;
    ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdWrPerm, &file), noErr); // the data fork
    ASSERT_GT(file, 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const unsigned char name[1] = {0};
    // The name is a Pascal string whose length byte is zero, so the resource has no name.
    AddResource(kztest::NewHandleWith(std::string("abc")), 0x54455354, 128, name);
    UpdateResFile(file);
    ASSERT_EQ(ResError(), noErr);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // a new file took the old one's place
    {
        // A claim left on the replaced file would let this writer in.
        OtherProcess other(path, fsRdWrPerm);
        EXPECT_EQ(other.Result(), permErr);
        // Destroyed before the first process, whose input pipe this child inherited; ending in the
        // other order would keep that pipe open.
        OtherProcess reader(path, fsRdPerm);
        EXPECT_EQ(reader.Result(), noErr);
    }
    CloseResFile(file);
    OtherProcess alone(path, fsRdWrPerm);
    EXPECT_EQ(alone.Result(), noErr);
}

// A fork copy holds the whole file, whatever its size against the copying buffer's, and commits
// it back unchanged.
TEST(ForkCopy, HoldsTheWholeFile) {
    kztest::TempFolder folder{"kzforkcopy"};
    // Sizes sit just below, on and just above 4096, and around 1 MiB, where a copy made in chunks
    // could drop or repeat a tail; zero covers the empty file.
    const int64_t sizes[] = {0, 10, 4095, 4096, 4097, (1 << 20) - 1, 1 << 20, (1 << 20) + 4097};
    for (const int64_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string path = folder.Path("copied");
        // Multiples of 7 repeat every 256 bytes, so the block number is added to tell neighbouring
        // blocks apart: byte 0 is 0, byte 4096 is 1.
        kztest::Bytes bytes(static_cast<size_t>(size));
        for (size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = uint8_t(k * 7 + k / 4096);
        ASSERT_TRUE(kztest::WriteFileBytes(path, bytes));
        FSSpec spec;
        ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(path.c_str()), &spec), noErr);
        FSIORefNum fork = 0;
        ASSERT_EQ(KzOpenForkCopy(&spec, &fork), noErr);
        int64_t forkSize = -1;
        EXPECT_EQ(FSGetForkSize(fork, &forkSize), noErr);
        EXPECT_EQ(forkSize, size);
        // One byte more than the file holds, so a copy that is too long shows up in got; asking
        // past the end may answer eofErr.
        kztest::Bytes read(bytes.size() + 1);
        ByteCount got = 0;
        const OSErr err = FSReadFork(fork, fsFromStart, 0, read.size(), read.data(), &got);
        EXPECT_TRUE(err == noErr || err == eofErr) << err;
        read.resize(got);
        EXPECT_TRUE(read == bytes);
        EXPECT_EQ(KzCommitForkCopy(fork), noErr);
        EXPECT_EQ(FSCloseFork(fork), noErr);
        // Read by path after the close, so it checks the committed file and not the copy.
        EXPECT_TRUE(kztest::ReadFileBytes(path) == bytes);
    }
}

} // namespace
