// A structure file for the benches of structure resources: a new pseudo resource file in a
// fresh folder under $TMPDIR.
#pragma once

#include <kzmac/Files.h>

#include <cstdint>
#include <string>

namespace kzbench {

// Makes the pseudo resource manager and a new structure file, "Structure" in the folder
// kz-<stem>-<process id> under $TMPDIR (/tmp without it); the new file is the current resource
// file. The file is closed and removed, with its companion and its folder, at the end.
class BenchStructureFile {
public:
    explicit BenchStructureFile(const char* stem);
    ~BenchStructureFile();
    BenchStructureFile(const BenchStructureFile&) = delete;
    BenchStructureFile& operator=(const BenchStructureFile&) = delete;

    bool Ok() const { return fRef > 0; }
    int16_t Ref() const { return fRef; }

private:
    std::string fDir;
    FSSpec fSpec{};
    int16_t fRef = 0;
};

} // namespace kzbench
