// kzsample <folder>: writes the sample database's structure into the folder.
#include <cstdio>
#include <string>
#include <vector>

#include "SampleDatabase.h"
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
    RegisterToolboxCoreState();
    RegisterToolboxSystemState();
    RegisterStorageState();
    RegisterDatabaseFilesState();
    MakeProcessWideState(ProcessWideStart{});
    const OSErr err = MakeSampleStructure(options);
    DestroyProcessWideState();
    if (err != noErr) {
        std::fprintf(stderr, "kzsample: the structure could not be written (error %d)\n", err);
        return 1;
    }
    return 0;
}
