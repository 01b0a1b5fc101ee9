// A recording host for plug-ins: it loads a module, gives it the 24-byte hand-shake with its own
// callback, and calls its routines. The callback records every selector with the block it came
// with and answers from a script: a selector without an answer is unserved (fError -1).
#pragma once

#include <KzPluginAPI.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kzfixture {

typedef void (*EntryProc)(int32_t selector, void* argument, intptr_t* data, intptr_t* result);

struct Callback {
    int32_t selector;
    EngineBlock block; // as the plug-in sent it
};

// The script and the record; Reset empties both.
void Reset();
void Answer(int32_t selector, std::function<void(EngineBlock&)> answer);
const std::vector<Callback>& Calls();
std::vector<int32_t> Selectors();
// The callback handed to plug-ins.
void RecordingCallback(int32_t selector, EngineBlock* block);

class Module {
public:
    // Loads the executable of a bundle folder ("<Name>.bundle/Contents/MacOS/<Name>").
    explicit Module(const std::string& bundle);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool IsLoaded() const { return fEntry != nullptr; }
    // Sends -1 with the hand-shake; answers the API level the plug-in wrote back.
    int32_t HandShake();
    // Calls a routine with a parameter array; answers the result cell.
    intptr_t Call(int32_t routine, void** parameters, intptr_t result = 0);
    intptr_t DataSlot() const { return fData; }

private:
    void* fHandle = nullptr;
    EntryProc fEntry = nullptr;
    intptr_t fData = 0;
};

} // namespace kzfixture
