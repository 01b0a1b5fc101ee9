// Fields of the current records and the language's variables by name in the newer generation:
// alpha values in fUString, texts as Unistrings in fUnistring, pictures as references in
// fPictureRef, variable names in fUName; the text and picture values of a PA_Variable.
#include <cstring>

#include "FieldServices.h"
#include "NewerSupport.h"

using namespace kzpa::fields;

namespace {

// The name into fUName without its interprocess prefix; answers whether it had one.
bool PutVariableName(const PA_Unichar* name, UnicodeEngineBlock& block) {
    kzpa::PutUnichars(name, block.fUName);
    return kzpa::StripInterprocessName(block.fUName) != 0;
}

} // namespace

void PA_GetStringField(int16_t table, int16_t field, PA_Unichar* string) {
    const UnicodeEngineBlock block = GetField<UnicodeEngineBlock>(table, field);
    if (!string) return;
    if (block.fBlock.fError)
        string[0] = 0;
    else
        kzpa::TakeUnichars(block.fUString, string);
}

PA_Unistring PA_GetTextField(int16_t table, int16_t field) {
    const UnicodeEngineBlock block = GetField<UnicodeEngineBlock>(table, field);
    if (block.fBlock.fError) {
        PA_Unistring none;
        std::memset(&none, 0, sizeof none);
        return none;
    }
    return block.fUnistring;
}

PA_PictureRef PA_GetPictureField(int16_t table, int16_t field) {
    const UnicodeEngineBlock block = GetField<UnicodeEngineBlock>(table, field);
    return block.fBlock.fError ? nullptr : block.fPictureRef;
}

void PA_SetStringField(int16_t table, int16_t field, const PA_Unichar* string) {
    UnicodeEngineBlock block = FieldBlock<UnicodeEngineBlock>(table, field);
    kzpa::PutUnichars(string, block.fUString);
    SetField(block);
}

void PA_SetTextField(int16_t table, int16_t field, const PA_Unistring* text) {
    UnicodeEngineBlock block = FieldBlock<UnicodeEngineBlock>(table, field);
    if (text) block.fUnistring = *text;
    SetField(block);
}

void PA_SetPictureField(int16_t table, int16_t field, PA_PictureRef picture) {
    UnicodeEngineBlock block = FieldBlock<UnicodeEngineBlock>(table, field);
    block.fPictureRef = picture;
    SetField(block);
}

PA_Variable PA_GetVariable(const PA_Unichar* variableName) {
    PA_Variable result = UndefinedVariable();
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    const bool interprocess = PutVariableName(variableName, block);
    SendVariable(block, false, interprocess, &result);
    return result;
}

void PA_SetVariable(const PA_Unichar* variableName, PA_Variable variable, int32_t clearOldValue) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    const bool interprocess = PutVariableName(variableName, block);
    block.fBlock.fClearOldVariable = static_cast<uint8_t>(clearOldValue & 0xFF);
    SendVariable(block, true, interprocess, &variable);
}

// A text variable holds its Unistring, and a picture variable its reference, at the start of
// the value.
PA_Unistring PA_GetTextVariable(PA_Variable variable) {
    if (variable.fType == eVK_Unistring) return kzpa::UnistringOf(variable);
    PA_Unistring none;
    std::memset(&none, 0, sizeof none);
    return none;
}

void PA_SetTextVariable(PA_Variable* variable, PA_Unistring* text) {
    if (!variable) return;
    PA_Unistring taken;
    std::memset(&taken, 0, sizeof taken);
    if (text) taken = *text;
    if (variable->fType == eVK_Unistring) {
        PA_Unistring held = kzpa::UnistringOf(*variable);
        // The same characters given again stay the variable's.
        if (held.fString && held.fString != taken.fString) PA_DisposeUnistring(&held);
    }
    variable->fType = eVK_Unistring;
    std::memcpy(&variable->uValue, &taken, sizeof taken);
}

PA_PictureRef PA_GetPictureVariable(PA_Variable variable) {
    if (variable.fType != eVK_Picture) return nullptr;
    PA_PictureRef picture;
    std::memcpy(&picture, &variable.uValue, sizeof picture);
    return picture;
}

void PA_SetPictureVariable(PA_Variable* variable, PA_PictureRef picture) {
    if (!variable) return;
    const PA_PictureRef held = PA_GetPictureVariable(*variable);
    if (held && held != picture) PA_DisposePicture(held);
    variable->fType = eVK_Picture;
    std::memcpy(&variable->uValue, &picture, sizeof picture);
}
