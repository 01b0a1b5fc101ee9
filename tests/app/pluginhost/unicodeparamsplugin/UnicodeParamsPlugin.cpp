// A plug-in of the newer generation written by hand: it exports KazenPackex only and reads its
// string and text parameters as the Unistrings the host passes by reference.
//   Routine 1 (text; string): answers 1000 × the text's length + the string's length, then
//   upper-cases the text's a to z and é in place and shortens the string to 2 units.
//   Routine 2 (text): points the text's Unistring at characters of its own, with a length far
//   beyond them.
//   Routine 3 (): a text result, left as the host made it.
//   Routine 4 (variable): answers the variable's kind and upper-cases the a to z of a kind-33
//   variable's Unistring, or of every element of a kind-34 array, in place.
#include <KzPluginTypes.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

PA_Unichar gOwnCharacters[] = {'m', 'i', 'n', 'e', 0};

void Upper(const PA_Unistring& string) {
    for (int32_t i = 0; i < string.fLength; ++i) {
        PA_Unichar& c = string.fString[i];
        if (c >= 'a' && c <= 'z') c = static_cast<PA_Unichar>(c - 'a' + 'A');
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
KazenPackex(int32_t selector, void* argument, intptr_t* data, intptr_t* result) {
    (void)data;
    if (selector <= 0 || !argument || !result) return;
    void** parameters = static_cast<void**>(argument);
    auto* text = static_cast<PA_Unistring*>(parameters[0]);
    if (selector == 1) {
        auto* string = static_cast<PA_Unistring*>(parameters[1]);
        *result = intptr_t{text->fLength} * 1000 + string->fLength;
        for (int32_t i = 0; i < text->fLength; ++i) {
            PA_Unichar& c = text->fString[i];
            if (c >= 'a' && c <= 'z') c = static_cast<PA_Unichar>(c - 'a' + 'A');
            if (c == 0x00E9) c = 0x00C9;
        }
        const int32_t length = string->fLength;
        string->fLength = std::min(length, 2);
    } else if (selector == 4) {
        auto* variable = static_cast<PA_Variable*>(parameters[0]);
        *result = variable->fType;
        if (variable->fType == eVK_Unistring) {
            PA_Unistring string;
            std::memcpy(&string, &variable->uValue, sizeof string);
            Upper(string);
        } else if (variable->fType == eVK_ArrayUnistring) {
            const PA_Array array = variable->uValue.fArray;
            char* elements = array.fData ? *array.fData : nullptr;
            for (int32_t e = 0; elements && e <= array.fNbElements; ++e) {
                PA_Unistring string;
                std::memcpy(&string, elements + e * sizeof string, sizeof string);
                Upper(string);
            }
        }
    } else if (selector == 2) {
        text->fString = gOwnCharacters;
        text->fLength = 1 << 20;
    }
}
