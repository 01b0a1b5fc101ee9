// Data-fork reads through the File Manager stand-in against plain read() and pread() of the
// same file, from the page cache: what the stand-in costs per call.
#include <benchmark/benchmark.h>
#include <kzmac/Files.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 8,388,608 bytes, a multiple of every call size registered below, so a walk covers the whole file
// in 2048, 128 or 8 calls.
constexpr int64_t kFileBytes = 8 << 20;

// One file for every benchmark, written once and read once so its pages are cached.
const std::string& BenchFile() {
    // The lambda runs on the first call only, whichever benchmark makes it; later calls just
    // return the path.
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/kz-forkread-XXXXXX";
        const int fd = ::mkstemp(p.data());
        std::vector<char> chunk(1 << 20);
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>(i * 7);
        // Eight writes of the 1 MiB chunk. A short write aborts, since the walks rely on the file
        // having its full length.
        for (int64_t done = 0; done < kFileBytes; done += int64_t(chunk.size()))
            if (::write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size())) std::abort();
        ::lseek(fd, 0, SEEK_SET);
        // Reads to the end of the file and drops the data; only the caching matters.
        while (::read(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
        std::atexit([] { ::unlink(BenchFile().c_str()); });
        return p;
    }();
    return path;
}

// Opens the data fork, which is what a null fork name of length 0 selects, for reading. A failure
// aborts, so callers use the result unchecked, and each closes it after its loop.
FSIORefNum OpenFork() {
    FSRef ref;
    Boolean isDir = false;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(BenchFile().c_str()), &ref, &isDir) != noErr)
        std::abort();
    FSIORefNum fork = 0;
    if (FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork) != noErr) std::abort();
    return fork;
}

// The next offset of a walk through the file in steps of the call size.
int64_t Next(int64_t& at, int64_t size) {
    const int64_t here = at;
    at += size;
    // Wraps as soon as another whole call would not fit, so no read runs past the end. With 1 MiB
    // calls, the one at 7 MiB moves the offset to 8 MiB, 9 MiB would exceed the file, and the next
    // call starts at 0.
    if (at + size > kFileBytes) at = 0;
    return here;
}

// Gives an absolute offset with every call, so no separate seek is needed; BM_PlainPread is its
// counterpart.
void BM_FSReadFork(benchmark::State& state) {
    const int64_t size = state.range(0);
    const FSIORefNum fork = OpenFork();
    std::vector<char> buf(static_cast<size_t>(size));
    int64_t at = 0;
    for (auto _ : state) {
        ByteCount done = 0;
        if (FSReadFork(fork, fsFromStart, Next(at, size), ByteCount(size), buf.data(), &done) !=
            noErr)
            state.SkipWithError("FSReadFork failed");
        benchmark::DoNotOptimize(buf.data());
    }
    FSCloseFork(fork);
    state.SetBytesProcessed(state.iterations() * size);
}

// Reads on from wherever the fork's mark stands, as BM_PlainRead does with the descriptor's
// position. The offset from Next is not passed to the read; it only tells when to rewind.
void BM_FSReadAtMark(benchmark::State& state) {
    const int64_t size = state.range(0);
    const FSIORefNum fork = OpenFork();
    std::vector<char> buf(static_cast<size_t>(size));
    int64_t at = 0;
    for (auto _ : state) {
        const int64_t offset = Next(at, size);
        // Without this rewind the read after the last block would start at the end of the file and
        // fail.
        if (offset == 0) SetFPos(fork, fsFromStart, 0);
        // FSRead overwrites the count with the bytes it read, so it is set afresh on every pass.
        int32_t count = static_cast<int32_t>(size);
        if (FSRead(fork, &count, buf.data()) != noErr) state.SkipWithError("FSRead failed");
        benchmark::DoNotOptimize(buf.data());
    }
    FSCloseFork(fork);
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_PlainPread(benchmark::State& state) {
    const int64_t size = state.range(0);
    const int fd = ::open(BenchFile().c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buf(static_cast<size_t>(size));
    int64_t at = 0;
    for (auto _ : state) {
        // A short read counts as a failure too, as the result must equal the full size.
        if (::pread(fd, buf.data(), size_t(size), Next(at, size)) != size)
            state.SkipWithError("pread failed");
        benchmark::DoNotOptimize(buf.data());
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_PlainRead(benchmark::State& state) {
    const int64_t size = state.range(0);
    const int fd = ::open(BenchFile().c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buf(static_cast<size_t>(size));
    int64_t at = 0;
    for (auto _ : state) {
        // The rewind is timed with the reads: one extra call in 2048 at 4 KiB, but one in 8 at 1
        // MiB.
        if (Next(at, size) == 0) ::lseek(fd, 0, SEEK_SET);
        if (::read(fd, buf.data(), size_t(size)) != size) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buf.data());
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * size);
}

// All four take the same sizes, 4 KiB, 64 KiB and 1 MiB, so their results can be compared row by
// row.
BENCHMARK(BM_FSReadFork)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_FSReadAtMark)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_PlainPread)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_PlainRead)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

} // namespace
