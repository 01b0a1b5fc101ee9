#include "NewerSupport.h"

namespace kzpa {

char* NewerElement(const PA_Variable& array, uint8_t kind, int32_t i, size_t size) {
    if (array.fType != kind) return nullptr;
    PA_Array a;
    std::memcpy(&a, &array.uValue, sizeof a);
    if (!a.fData || i < 0 || i > a.fNbElements) return nullptr;
    const int32_t live = LiveHandleSize(a.fData);
    if (live < 0 || (static_cast<int64_t>(i) + 1) * static_cast<int64_t>(size) > live)
        return nullptr;
    return *a.fData + static_cast<size_t>(i) * size;
}

PA_Event* AreaEventOf(PA_PluginParameters params) {
    if (!params || !params->fParameters) return nullptr;
    return static_cast<PA_Event*>(params->fParameters[0]);
}

void* CommandParameter(PA_PluginParameters params, int16_t index) {
    if (!params || !params->fParameters || index < 1) return nullptr;
    return params->fParameters[index - 1];
}

PA_Unistring UnistringOf(const PA_Variable& variable) {
    PA_Unistring ustr;
    std::memcpy(&ustr, &variable.uValue, sizeof ustr);
    return ustr;
}

} // namespace kzpa
