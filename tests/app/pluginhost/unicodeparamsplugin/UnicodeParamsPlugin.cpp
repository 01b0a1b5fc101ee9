// A plug-in of the newer generation written by hand: it exports KazenPackex only and reads its
// string and text parameters as the Unistrings the host passes by reference.
//   Routine 1 (text; string): answers 1000 × the text's length + the string's length, then
//   upper-cases the text's a to z and é in place and shortens the string to 2 units.
//   Routine 2 (text): points the text's Unistring at characters of its own, with a length far
//   beyond them.
//   Routine 3 (): a text result, left as the host made it.
#include <KzPluginTypes.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

PA_Unichar gOwnCharacters[] = {'m', 'i', 'n', 'e', 0};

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
        string->fLength = std::min(string->fLength, 2);
    } else if (selector == 2) {
        text->fString = gOwnCharacters;
        text->fLength = 1 << 20;
    }
}
