// The folder names of a folder that holds 10,000 folders, as command 473 lists them into a text
// array: the catalogue read in batches and each name made whole.
#include <benchmark/benchmark.h>
#include <kzmac/Files.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "commands/CommandCall.h"
#include "commands/VolumesFolders.h"
#include "language/LanguageArrays.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"

namespace {

constexpr int32_t kListedFolders = 10000;
// A length byte of 5, then the five characters. The same bytes create the variable, name it in the
// parameter record and read it back after the loop.
const uint8_t kNames[] = "\x05names";

// A fresh folder under $TMPDIR holding the folders, removed when the bench ends.
struct FolderOfFolders {
    // When mkdtemp fails, path stays empty, which the benchmark tests before going on and the
    // destructor tests before removing anything.
    FolderOfFolders() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kzlisting-XXXXXX";
        // mkdtemp writes the chosen suffix over the X's in place, so the pattern has to be a
        // mutable string, and it is the real path only after the call.
        if (!mkdtemp(pattern.data())) return;
        path = pattern;
        for (int32_t i = 0; i < kListedFolders; ++i)
            std::filesystem::create_directory(path + "/folder " + std::to_string(i));
    }
    ~FolderOfFolders() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    std::string path;
};

void BM_FolderNamesOf10000(benchmark::State& state) {
    FolderOfFolders folder;
    FSSpec spec{};
    if (folder.path.empty() ||
        FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(folder.path.c_str()), &spec) != noErr) {
        state.SkipWithError("no folder");
        return;
    }
    // The folder's colon path: the volume's name and the folders from the root.
    std::string colon = "Disk";
    // Iterating an absolute path yields "/" as its first part, which is skipped because "Disk"
    // already stands for the root. A folder /tmp/kzlisting-Ab12Cd thus becomes
    // "Disk:tmp:kzlisting-Ab12Cd:", the closing colon being added after the loop.
    for (const auto& part : std::filesystem::path(folder.path))
        if (part != "/") colon += ":" + part.string();
    colon += ":";
    InitApplicationTextGlobals();
    taskuser record;
    record.processVariables = new VKzVariables;
    gCurrentProcessRecord = &record;
    // The scheduler outlives this function, so the flag's former value is kept and put back once
    // the loop is over.
    const bool keptNoSwitch = Scheduler().noSwitch;
    Scheduler().noSwitch = true;
    ValueCell names{};
    FindOrCreateVariable(*record.processVariables, kNames, &names);
    ValueCell path{};
    path.fType = ValueKind::kString;
    path.uValue.fString.fSize = 255;
    path.uValue.fString.fString[0] = static_cast<uint8_t>(colon.size());
    std::memcpy(path.uValue.fString.fString + 1, colon.data(), colon.size());
    uint8_t variable[kParameterRecordSize] = {};
    ParsedParameter p;
    p.kind = kParameterVariable;
    // Copies the length byte together with the characters it counts, six bytes here.
    std::memcpy(p.name, kNames, kNames[0] + 1u);
    MakeParameterRecord(p, variable);
    // The path goes in as a value cell, the array as a parameter record that names the variable.
    void* parameters[2] = {&path, variable};
    ValueCell result{};
    CommandCall call{};
    call.commandNumber = kListFoldersCommand;
    call.result = &result;
    call.parameters = parameters;
    call.parameterCount = 2;
    // Every pass reuses the same call and the same variable, so the setup above stays outside the
    // timing.
    for (auto _ : state)
        ListFolderItemsCommand(&call);
    ValueCell listed{};
    GetVariableValueByName(kVariableScopeProcess, kNames, &listed);
    // Checked after the timed loop, so it sees the array as the last pass left it.
    if (GetArraySize(listed) != kListedFolders) state.SkipWithError("not every folder listed");
    // An item is one folder name, not one command: three passes count as 30,000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * kListedFolders);
    Scheduler().noSwitch = keptNoSwitch;
    // The process record lives on this stack frame, so the global pointer to it must be cleared
    // before the function returns.
    gCurrentProcessRecord = nullptr;
    record.processVariables->Release();
}
BENCHMARK(BM_FolderNamesOf10000)->Unit(benchmark::kMillisecond);

} // namespace
