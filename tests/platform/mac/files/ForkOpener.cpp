// A second process for the fork tests: opens the data fork of argv[1] with permission argv[2],
// writes the result code as one line, keeps the fork open until its standard input closes.
#include <kzmac/Files.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    FSRef ref;
    Boolean isDir = false;
    OSErr err = FSPathMakeRef(reinterpret_cast<const uint8_t*>(argv[1]), &ref, &isDir);
    FSIORefNum fork = 0;
    if (err == noErr)
        err = FSOpenFork(&ref, 0, nullptr, static_cast<int8_t>(std::atoi(argv[2])), &fork);
    std::printf("%d\n", err);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    if (fork) FSCloseFork(fork);
    return 0;
}
