#include "StructureBenchSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"

namespace kzbench {

BenchStructureFile::BenchStructureFile(const char* stem) {
    CreatePseudoResManager();
    const char* tmp = std::getenv("TMPDIR");
    fDir =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/kz-" + stem + "-" + std::to_string(::getpid());
    ::mkdir(fDir.c_str(), 0700);
    std::string colon = "Disk" + fDir + ":Structure";
    for (char& c : colon)
        if (c == '/') c = ':';
    // A new file: its FSSpec names it all the same.
    (void)MakeFSSpecFromPath(colon.c_str(), &fSpec, false);
    fRef = PseudoCreateResFile(&fSpec, 0x4B7A3036, 0x42415335);
}

BenchStructureFile::~BenchStructureFile() {
    PseudoCloseResFile(fRef, false);
    // The file goes with its companion, the folder then empty.
    (void)FSpDelete(&fSpec);
    ::rmdir(fDir.c_str());
}

} // namespace kzbench
