// kzsample <folder> [options]: writes the sample database (structure and data file) into the
// folder.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "access/AccessState.h"
#include "dbfiles/DatabaseFilesState.h"
#include "storage/StorageState.h"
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
    OSErr err = MakeSampleStructure(options);
    const bool structureMade = err == noErr;
    if (structureMade) err = MakeSampleData(options);
    DestroyProcessWideState();
    if (err != noErr) {
        std::fprintf(stderr, "kzsample: the %s could not be written (error %d)\n",
                     structureMade ? "data file" : "structure", err);
        return 1;
    }
    return 0;
}
