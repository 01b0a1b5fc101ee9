// A process that forks after its file layer's threads have started (queued writes, data syncs,
// mappings read ahead and given back) leaves its child a file layer that works: the child's own
// queued writes, mappings and closes end, and the parent's writes on their way are on disk
// before the child starts.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MappedForks.h>
#include <kzmac/QueuedForkWrites.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"

namespace {

FSIORefNum OpenNew(const std::string& path) {
    if (!kztest::WriteFileText(path, "")) return 0;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr) != noErr)
        return 0;
    FSIORefNum fork = 0;
    if (FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork) != noErr) return 0;
    return fork;
}

// Writes count bytes of value through the writing thread, maps them back, reads them ahead and
// gives the mapping back, then closes: true when every step answered as it should and the
// mapping held what was written.
bool QueuedWriteMapAndClose(const std::string& path, int64_t count, uint8_t value) {
    const FSIORefNum fork = OpenNew(path);
    if (fork == 0 || KzQueueForkWrites(fork) != noErr) return false;
    const std::vector<uint8_t> bytes(size_t(count), value);
    ByteCount done = 0;
    if (FSWriteFork(fork, fsFromStart, 0, ByteCount(count), bytes.data(), &done) != noErr ||
        done != ByteCount(count))
        return false;
    if (FSFlushFork(fork) != noErr) return false;
    int64_t mapped = 0;
    const uint8_t* at = KzMapForkBytes(fork, count, &mapped);
    bool same = at != nullptr && mapped == count;
    if (same) {
        KzReadMappingAhead(at, mapped);
        for (int64_t i = 0; i < count && same; i += 4096)
            same = at[i] == value;
        KzUnmapForkBytes(at, mapped);
    }
    return FSCloseFork(fork) == noErr && same;
}

TEST(ForkedChildFiles, TheChildsQueuedWritesMappingsAndClosesEnd) {
    kztest::TempFolder folder{"kzforkedchild"};
    // The parent starts every thread of the file layer, and leaves writes on their way.
    ASSERT_TRUE(QueuedWriteMapAndClose(folder.Path("parent.bin"), 24 << 20, 0x5A));
    const FSIORefNum open = OpenNew(folder.Path("open.bin"));
    ASSERT_NE(open, 0);
    ASSERT_EQ(KzQueueForkWrites(open), noErr);
    const std::vector<uint8_t> waiting(1 << 20, 0xC3);
    ByteCount done = 0;
    ASSERT_EQ(FSWriteFork(open, fsFromStart, 0, waiting.size(), waiting.data(), &done), noErr);
    const std::string openPath = folder.Path("open.bin");
    const std::string childPath = folder.Path("child.bin");
    for (int round = 0; round < 3; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30); // a child that hangs ends as killed, never as a hung test
            // What the parent had on its way is on disk once the child starts.
            const kztest::Bytes before = kztest::ReadFileBytes(openPath);
            const bool whole = before.size() == waiting.size() &&
                               before == kztest::Bytes(waiting.begin(), waiting.end());
            const bool ok = QueuedWriteMapAndClose(childPath, 8 << 20, uint8_t(round));
            ::_exit(whole && ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "round " << round << ": the child ended by signal "
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
        // The parent's layer goes on as before.
        ASSERT_TRUE(QueuedWriteMapAndClose(folder.Path("parent.bin"), 4 << 20, uint8_t(round + 1)));
    }
    EXPECT_EQ(FSCloseFork(open), noErr);
}

} // namespace
