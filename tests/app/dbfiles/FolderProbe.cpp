// Prints what the folder look-ups answer for the program's own location, with the language
// services started as the toolbox start-up does:
//   probe kind <kind> <create 0|1>   the folder's POSIX path, or "none"
//   probe path <buffer size>         the result code, a space, then the buffer
//   probe swap                       the swap template load's result, then whether template 44
//                                    is defined (0 or 1)
// KZ_PROBE_STRUCTURE and KZ_PROBE_DATA name the open structure and data file (POSIX paths).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "dbfiles/SpecialFolders.h"
#include <kzmac/Files.h>

#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

bool SpecOfEnv(const char* name, FSSpec* spec) {
    const char* path = std::getenv(name);
    FSRef ref;
    return path && *path &&
           FSPathMakeRef(reinterpret_cast<const uint8_t*>(path), &ref, nullptr) == noErr &&
           FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr;
}

class EnvDatabaseFiles final : public IOpenDatabaseFiles {
public:
    bool GetStructureFileSpec(FSSpec* spec) override {
        return SpecOfEnv("KZ_PROBE_STRUCTURE", spec);
    }
    bool GetDataFileSpec(FSSpec* spec) override { return SpecOfEnv("KZ_PROBE_DATA", spec); }
};

int PrintFolder(int32_t kind, bool create) {
    VFolder* folder = GetFolderOfKind(kind, create);
    if (!folder) {
        std::printf("none");
        return 0;
    }
    uint8_t bytes[kExtensionsFolderPathMax];
    bytes[0] = 0;
    FSRef ref;
    if (!folder->GetSystem().GetFSRef(&ref) || FSRefMakePath(&ref, bytes, sizeof bytes) != noErr)
        bytes[0] = 0;
    delete folder;
    std::printf("%s", reinterpret_cast<const char*>(bytes));
    return 0;
}

int PrintPath(size_t size) {
    std::vector<char> buffer(size + 1, 'x');
    const OSErr err = GetExtensionsFolderPath(buffer.data(), size);
    buffer[size] = 0;
    std::printf("%d %s", err, size > 0 ? buffer.data() : "");
    return 0;
}

int PrintSwap() {
    InstallFolderServices();
    const OSErr err = LoadSwapTemplates();
    std::printf("%d %d", err, IsSwapTemplateDefined(44) ? 1 : 0);
    DisposeSwapTemplates();
    RemoveFolderServices();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    kztest::StartProcessObjects();
    CreateIntlManagerRoot(kLanguageNotSet);
    EnvDatabaseFiles files;
    SetOpenDatabaseFiles(&files);
    int rc = 2;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "kind" && argc == 4)
        rc = PrintFolder(std::atoi(argv[2]), std::atoi(argv[3]) != 0);
    else if (mode == "path" && argc == 3)
        rc = PrintPath(static_cast<size_t>(std::strtoul(argv[2], nullptr, 10)));
    else if (mode == "swap" && argc == 2)
        rc = PrintSwap();
    SetOpenDatabaseFiles(nullptr);
    DisposeIntlManagerRoot();
    kztest::StopProcessObjects();
    return rc;
}
