#include "StructureBenchSupport.h"

#include <kzmac/Files.h>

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
    fPath = fDir + "/Structure";
    std::string colon = "Disk" + fDir + ":Structure";
    for (char& c : colon)
        if (c == '/') c = ':';
    FSSpec spec;
    // A new file: the spec names it all the same.
    (void)MakeFSSpecFromPath(colon.c_str(), &spec, false);
    fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
}

BenchStructureFile::~BenchStructureFile() {
    PseudoCloseResFile(fRef, false);
    ::unlink(fPath.c_str());
    ::rmdir(fDir.c_str());
}

} // namespace kzbench
