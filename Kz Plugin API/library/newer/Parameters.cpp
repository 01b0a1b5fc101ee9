// Text and picture parameters and results of the newer generation: a text is the host's
// Unistring, changed through the host with a zero-terminated copy of the caller's units, and a
// picture is the host's reference kept in the parameter's or result's cell.
#include <vector>

#include "NewerSupport.h"

namespace {

// The caller's `len` units (none for a null text or a negative length), zero-terminated for
// the host, whatever their number.
std::vector<PA_Unichar> Terminated(const PA_Unichar* text, int32_t len) {
    std::vector<PA_Unichar> units;
    if (text && len > 0) units.assign(text, text + len);
    units.push_back(0);
    return units;
}

} // namespace

PA_Unistring* PA_GetTextParameter(PA_PluginParameters params, int16_t index) {
    return static_cast<PA_Unistring*>(kzpa::CommandParameter(params, index));
}

void PA_SetTextParameter(PA_PluginParameters params, int16_t index, const PA_Unichar* text,
                         int32_t len) {
    PA_Unistring* held = PA_GetTextParameter(params, index);
    if (!held) return;
    PA_SetUnistring(held, Terminated(text, len).data());
}

void PA_ReturnText(PA_PluginParameters params, const PA_Unichar* text, int32_t len) {
    PA_ReturnString(params, Terminated(text, len).data());
}

PA_PictureRef PA_GetPictureParameter(PA_PluginParameters params, int16_t index) {
    const void* slot = kzpa::CommandParameter(params, index);
    if (!slot) return nullptr;
    PA_PictureRef picture;
    std::memcpy(&picture, slot, sizeof picture);
    return picture;
}

// As with the other picture results, a picture already in the cell is not freed.
void PA_ReturnPicture(PA_PluginParameters params, PA_PictureRef picture) {
    if (!params || !params->fResult) return;
    *params->fResult = reinterpret_cast<intptr_t>(picture);
}
