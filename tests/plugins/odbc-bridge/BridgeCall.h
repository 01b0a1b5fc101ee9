// A command call of the bridge as the host makes it: a parameter array of longints, pointer
// blocks and Unistrings, and a result cell.
#pragma once

#include <KzPluginAPI.h>

#include <deque>
#include <string>
#include <vector>

namespace kztest {

class BridgeCall {
public:
    BridgeCall& Long(int32_t value);
    BridgeCall& Pointer(const PointerBlock& pointer);
    // A pointer parameter the method left out.
    BridgeCall& NoPointer();
    BridgeCall& Text(const std::u16string& text);
    // Runs the handler; answers its result.
    int32_t Run(void (*handler)(PA_PluginParameters));
    // The longint parameter at `index` (from 1) after the call.
    int32_t LongAt(size_t index) const;

private:
    std::deque<int32_t> fLongs;
    std::deque<PointerBlock> fPointers;
    std::deque<std::u16string> fUnits;
    std::deque<PA_Unistring> fTexts;
    std::vector<void*> fParameters;
    intptr_t fResult = 0;
};

} // namespace kztest
