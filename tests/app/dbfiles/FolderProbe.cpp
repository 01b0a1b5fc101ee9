// Prints what the folder look-ups answer for the program's own location, with the language
// services started as the toolbox start-up does:
//   probe kind <kind> <create 0|1>   the folder's POSIX path, or "none"
//   probe path <buffer size>         the result code, a space, then the buffer
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "dbfiles/SpecialFolders.h"
#include <kzmac/Files.h>

#include "toolbox/system/VFolder.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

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

} // namespace

int main(int argc, char** argv) {
    kztest::StartProcessObjects();
    CreateIntlManagerRoot(kLanguageNotSet);
    int rc = 2;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "kind" && argc == 4)
        rc = PrintFolder(std::atoi(argv[2]), std::atoi(argv[3]) != 0);
    else if (mode == "path" && argc == 3)
        rc = PrintPath(static_cast<size_t>(std::strtoul(argv[2], nullptr, 10)));
    DisposeIntlManagerRoot();
    kztest::StopProcessObjects();
    return rc;
}
