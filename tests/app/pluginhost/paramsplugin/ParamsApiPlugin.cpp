// A plug-in built on the plug-in API library whose routines read their parameter, set it and
// return a result with the library's functions only (see ParamsApiPlugin.r for the routines).
#include <KzPluginAPI.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void ShortRoutine(PA_PluginParameters params) {
    const int16_t v = PA_GetShortParameter(params, 1);
    PA_SetShortParameter(params, 1, int16_t(v + 1));
    PA_ReturnShort(params, int16_t(v * 2));
}

void LongRoutine(PA_PluginParameters params) {
    const int32_t v = PA_GetLongParameter(params, 1);
    PA_SetLongParameter(params, 1, v + 1);
    PA_ReturnLong(params, v * 2);
}

void RealRoutine(PA_PluginParameters params) {
    const double v = PA_GetDoubleParameter(params, 1);
    PA_SetDoubleParameter(params, 1, v / 2);
    PA_ReturnDouble(params, v * 2);
}

// The string's length; the parameter becomes the string reversed.
void StringRoutine(PA_PluginParameters params) {
    char s[256] = {};
    PA_GetStringParameter(params, 1, s);
    std::string reversed(s);
    std::reverse(reversed.begin(), reversed.end());
    PA_SetStringParameter(params, 1, reversed.c_str());
    PA_ReturnLong(params, int32_t(std::strlen(s)));
}

// "got " and the text; the parameter becomes the text in capitals.
void TextRoutine(PA_PluginParameters params) {
    const int32_t length = PA_GetTextParameter(params, 1, nullptr);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    PA_GetTextParameter(params, 1, text.data());
    const std::string result = "got " + text;
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    PA_SetTextParameter(params, 1, text.data(), int32_t(text.size()));
    PA_ReturnText(params, result.data(), int32_t(result.size()));
}

void DateRoutine(PA_PluginParameters params) {
    int16_t day = 0, month = 0, year = 0;
    PA_GetDateParameter(params, 1, &day, &month, &year);
    PA_SetDateParameter(params, 1, day, month, int16_t(year + 1));
    PA_ReturnDate(params, int16_t(day + 1), month, year);
}

void TimeRoutine(PA_PluginParameters params) {
    const int32_t v = PA_GetTimeParameter(params, 1);
    PA_SetTimeParameter(params, 1, v + 60);
    PA_ReturnTime(params, v * 2);
}

// The picture back as it was; the parameter becomes "NEW".
void PictureRoutine(PA_PluginParameters params) {
    PA_PictureInfo info{};
    const int32_t size = PA_GetPictureParameter(params, 1, nullptr, &info);
    std::string bytes(size_t(size > 0 ? size : 0), '\0');
    PA_GetPictureParameter(params, 1, bytes.data(), &info);
    PA_SetPictureParameter(params, 1, "NEW", 3, info);
    PA_ReturnPicture(params, bytes.data(), int32_t(bytes.size()), info);
}

// The BLOB reversed; the parameter becomes "blob!".
void BlobRoutine(PA_PluginParameters params) {
    const int32_t size = PA_GetBlobParameter(params, 1, nullptr);
    std::string bytes(size_t(size > 0 ? size : 0), '\0');
    PA_GetBlobParameter(params, 1, bytes.data());
    std::reverse(bytes.begin(), bytes.end());
    PA_SetBlobParameter(params, 1, "blob!", 5);
    PA_ReturnBlob(params, bytes.data(), int32_t(bytes.size()));
}

// A longint goes one up; a longint array's element 1 becomes 100. The result is the kind times
// 1000 plus the value or the element count.
void VariableRoutine(PA_PluginParameters params) {
    PA_Variable v = PA_GetVariableParameter(params, 1);
    int32_t answer = v.fType * 1000;
    if (v.fType == eVK_Longint) {
        answer += v.uValue.fLongint;
        v.uValue.fLongint += 1;
        PA_SetVariableParameter(params, 1, v, 0);
    } else if (v.fType == eVK_ArrayLongint) {
        answer += v.uValue.fArray.fNbElements;
        PA_Handle data = v.uValue.fArray.fData;
        if (v.uValue.fArray.fNbElements >= 1 && data && *data) {
            const int32_t hundred = 100;
            std::memcpy(*data + sizeof(int32_t), &hundred, sizeof hundred);
        }
        PA_SetVariableParameter(params, 1, v, 0);
    }
    PA_ReturnLong(params, answer);
}

// The longint the pointer names, read and set ten times larger through the host.
void PointerRoutine(PA_PluginParameters params) {
    PA_Pointer pointer = PA_GetPointerParameter(params, 1);
    if (PA_GetPointerKind(pointer) != ePK_PointerToVariable) {
        PA_ReturnLong(params, -1);
        return;
    }
    PA_Variable v = PA_GetPointerVariable(pointer, nullptr);
    const int32_t value = v.fType == eVK_Longint ? v.uValue.fLongint : -2;
    v.uValue.fLongint = value * 10;
    PA_SetPointerVariable(pointer, v);
    PA_ReturnLong(params, value);
}

void MinusRoutine(PA_PluginParameters params) {
    PA_ReturnShort(params, -2);
}

using Routine = void (*)(PA_PluginParameters);
constexpr Routine kRoutines[] = {ShortRoutine, LongRoutine,     RealRoutine,    StringRoutine,
                                 TextRoutine,  DateRoutine,     TimeRoutine,    PictureRoutine,
                                 BlobRoutine,  VariableRoutine, PointerRoutine, MinusRoutine};

} // namespace

void PluginMain(int32_t selector, PA_PluginParameters params) {
    if (selector >= 1 && selector <= int32_t(sizeof kRoutines / sizeof kRoutines[0]))
        kRoutines[selector - 1](params);
}
