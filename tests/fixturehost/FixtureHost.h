// A recording host for plug-ins: it loads a module, gives it the 24-byte hand-shake with its own
// callback (32 bytes with the Unicode callback after the level for a module of the newer
// generation, which exports KazenPackex), and calls its routines. The callbacks record every
// selector with the block it came with and answer from a script: a selector without an answer is
// unserved (fError -1).
//
// The Unicode callback answers from its own script first, then from the older one on the older
// fields of the block; it serves 675, the character-set conversion, unless a script does, with
// the host's fields: fRef1 the source, fParam1 its size in bytes, fParam2 its set; fRef2 the
// destination, fParam3 its size, fParam4 its set (2 UTF-16 in the machine's order, -2 UTF-8);
// it answers the bytes written in fLongint. A negative size, a null source or destination with
// a size, or another character set is refused with -50, a source that cannot be read with -108,
// nothing written; a destination too small takes the whole characters that fit.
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

struct UnicodeCallback {
    int32_t selector;
    UnicodeEngineBlock block; // as the plug-in sent it
};

// The script and the record; Reset empties both.
void Reset();
void Answer(int32_t selector, std::function<void(EngineBlock&)> answer);
void AnswerUnicode(int32_t selector, std::function<void(UnicodeEngineBlock&)> answer);
const std::vector<Callback>& Calls();
const std::vector<UnicodeCallback>& UnicodeCalls();
// The selectors of both callbacks, in the order they came.
std::vector<int32_t> Selectors();
// The callbacks handed to plug-ins.
void RecordingCallback(int32_t selector, EngineBlock* block);
void RecordingUnicodeCallback(int32_t selector, UnicodeEngineBlock* block);
// The character-set conversion the Unicode callback serves as 675.
void ServeCharsetConversion(UnicodeEngineBlock& block);

class Module {
public:
    // Loads the executable of a bundle folder ("<Name>.bundle/Contents/MacOS/<Name>").
    explicit Module(const std::string& bundle);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool IsLoaded() const { return fEntry != nullptr; }
    // Whether the module exports KazenPackex.
    bool IsNewer() const { return fNewer; }
    // Sends -1 (or -200) with the hand-shake; answers the API level the plug-in wrote back.
    int32_t HandShake(int32_t message = -1);
    // Calls a routine with a parameter array; answers the result cell.
    intptr_t Call(int32_t routine, void** parameters, intptr_t result = 0);
    intptr_t DataSlot() const { return fData; }

private:
    void* fHandle = nullptr;
    EntryProc fEntry = nullptr;
    bool fNewer = false;
    intptr_t fData = 0;
};

} // namespace kzfixture
