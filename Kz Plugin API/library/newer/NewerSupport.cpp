#include "NewerSupport.h"

namespace kzpa {

namespace {
constexpr PA_Unichar kInterprocessMark = 0x25CA;
} // namespace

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

int StripInterprocessName(PA_Unichar (&name)[256]) {
    int skip = 0;
    if (name[0] == kInterprocessMark && name[1])
        skip = 1;
    else if (name[0] == '<' && name[1] == '>' && name[2])
        skip = 2;
    if (skip) std::memmove(name, name + skip, (256 - skip) * sizeof name[0]);
    return skip;
}

void ToMacName(const PA_Unichar* text, uint8_t most, uint8_t* dest) {
    dest[0] = 0;
    if (!text) return;
    int32_t units = 0;
    while (units < 255 && text[units])
        ++units;
    if (units == 0) return;
    const int32_t written = PA_ConvertCharsetToCharset(
        reinterpret_cast<const char*>(text), units * static_cast<int32_t>(sizeof *text),
        ePA_CharSetUTF16, reinterpret_cast<char*>(dest + 1), most, ePA_CharSetMac);
    dest[0] = static_cast<uint8_t>(written);
}

void FromMacName(const uint8_t* name, uint8_t most, PA_Unichar* dest, int32_t room) {
    if (!dest || room < 1) return;
    dest[0] = 0;
    const uint8_t length = name[0] < most ? name[0] : most;
    if (length == 0 || room < 2) return;
    const int32_t written = PA_ConvertCharsetToCharset(
        reinterpret_cast<const char*>(name + 1), length, ePA_CharSetMac,
        reinterpret_cast<char*>(dest), (room - 1) * static_cast<int32_t>(sizeof *dest),
        ePA_CharSetUTF16);
    dest[written / static_cast<int32_t>(sizeof *dest)] = 0;
}

} // namespace kzpa
