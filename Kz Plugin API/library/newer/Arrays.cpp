// Elements of the newer generation's arrays: strings and texts are Unistrings (kind 34, the
// element's 16 bytes carried whole) and pictures the host's references (kind 19).
#include "NewerSupport.h"

PA_Unistring PA_GetStringInArray(PA_Variable array, int32_t i) {
    PA_Unistring ustr;
    std::memset(&ustr, 0, sizeof ustr);
    if (const char* at = kzpa::NewerElement(array, eVK_ArrayUnistring, i, sizeof ustr))
        std::memcpy(&ustr, at, sizeof ustr);
    return ustr;
}

PA_Unistring PA_GetTextInArray(PA_Variable array, int32_t i) {
    return PA_GetStringInArray(array, i);
}

void PA_SetTextInArray(PA_Variable array, int32_t i, PA_Unistring* ustr) {
    PA_SetStringInArray(array, i, ustr);
}

PA_PictureRef PA_GetPictureInArray(PA_Variable array, int32_t i) {
    PA_PictureRef picture = nullptr;
    if (const char* at = kzpa::NewerElement(array, eVK_ArrayPicture, i, sizeof picture))
        std::memcpy(&picture, at, sizeof picture);
    return picture;
}
