// kzsample <folder> [options]: writes the sample database (structure and data file) into the
// folder.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "access/AccessState.h"
#include "dbfiles/DatabaseFilesState.h"
#include "storage/StorageState.h"
#include "storage/SwapTemplates.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/system/ToolboxSystemState.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    SampleOptions options;
    std::string message;
    if (!ParseSampleOptions(args, &options, &message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    // The international services read their tables from the application's resources.
    ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 0);
    RegisterToolboxCoreState();
    RegisterToolboxSystemState();
    RegisterStorageState();
    RegisterDatabaseFilesState();
    RegisterAccessState();
    MakeProcessWideState(ProcessWideStart{});
    OSErr err = noErr;
    if (options.otherByteOrder) {
        // The data file in the other byte order: every record of it goes through the templates.
        std::ifstream file(KZ_SWAP_TEMPLATES, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        err = text.empty() ? OSErr(fnfErr) : LoadSwapTemplatesFromText(text.data(), text.size());
        if (err != noErr)
            std::fprintf(stderr, "kzsample: the byte-swap templates %s cannot be read (error %d)\n",
                         KZ_SWAP_TEMPLATES, err);
    }
    if (err != noErr) {
        DestroyProcessWideState();
        return 1;
    }
    err = MakeSampleStructure(options);
    const bool structureMade = err == noErr;
    if (structureMade) err = MakeSampleData(options);
    DisposeSwapTemplates();
    DestroyProcessWideState();
    if (err != noErr) {
        std::fprintf(stderr, "kzsample: the %s could not be written (error %d)\n",
                     structureMade ? "data file" : "structure", err);
        return 1;
    }
    return 0;
}
