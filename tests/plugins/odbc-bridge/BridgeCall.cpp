#include "BridgeCall.h"

#include <cstring>

namespace kztest {

BridgeCall& BridgeCall::Long(int32_t value) {
    fLongs.push_back(value);
    fParameters.push_back(&fLongs.back());
    return *this;
}

BridgeCall& BridgeCall::Pointer(const PointerBlock& pointer) {
    fPointers.push_back(pointer);
    fParameters.push_back(&fPointers.back());
    return *this;
}

BridgeCall& BridgeCall::NoPointer() {
    fParameters.push_back(nullptr);
    return *this;
}

BridgeCall& BridgeCall::Text(const std::u16string& text) {
    fUnits.push_back(text);
    PA_Unistring held{static_cast<int32_t>(text.size()),
                      reinterpret_cast<PA_Unichar*>(fUnits.back().data()), 0, 0};
    fTexts.push_back(held);
    fParameters.push_back(&fTexts.back());
    return *this;
}

int32_t BridgeCall::Run(void (*handler)(PA_PluginParameters)) {
    intptr_t data = 0;
    fResult = 0;
    PluginBlock block{fParameters.data(), &fResult, &data};
    handler(&block);
    return static_cast<int32_t>(fResult);
}

int32_t BridgeCall::LongAt(size_t index) const {
    int32_t value = 0;
    if (index >= 1 && index <= fParameters.size() && fParameters[index - 1])
        std::memcpy(&value, fParameters[index - 1], sizeof value);
    return value;
}

} // namespace kztest
