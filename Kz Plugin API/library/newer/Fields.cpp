// Fields of the current records and the language's variables by name in the newer generation:
// alpha values in fUString, texts as Unistrings in fUnistring, pictures as references in
// fPictureRef, variable names in fUName.
#include <cstring>

#include "NewerSupport.h"

namespace {

constexpr int32_t kGetFieldService = 17;
constexpr int32_t kSetFieldService = 18;
constexpr int32_t kGetVariableService = 19;
constexpr int32_t kSetVariableService = 20;
constexpr int32_t kGetInterprocessVariableService = 125;
constexpr int32_t kSetInterprocessVariableService = 126;
// The interprocess prefixes: the lozenge, or "<>".
constexpr PA_Unichar kLozenge = 0x25CA;

UnicodeEngineBlock FieldBlock(int16_t table, int16_t field) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fTable = table;
    block.fBlock.fField = field;
    return block;
}

UnicodeEngineBlock GetField(int16_t table, int16_t field) {
    UnicodeEngineBlock block = FieldBlock(table, field);
    kzpa::SendKeepError(kGetFieldService, block);
    return block;
}

void SetField(UnicodeEngineBlock& block) {
    block.fBlock.fHandle = nullptr;
    block.fBlock.fError = 0;
    kzpa::SendKeepError(kSetFieldService, block);
}

// The name into fUName without its interprocess prefix; answers whether it had one.
bool PutVariableName(const PA_Unichar* name, UnicodeEngineBlock& block) {
    size_t skip = 0;
    if (name && name[0] == kLozenge)
        skip = 1;
    else if (name && name[0] == '<' && name[1] == '>')
        skip = 2;
    kzpa::PutUnichars(name ? name + skip : nullptr, block.fUName);
    return skip != 0;
}

} // namespace

void PA_GetStringField(int16_t table, int16_t field, PA_Unichar* string) {
    const UnicodeEngineBlock block = GetField(table, field);
    if (!string) return;
    if (block.fBlock.fError)
        string[0] = 0;
    else
        kzpa::TakeUnichars(block.fUString, string);
}

PA_Unistring PA_GetTextField(int16_t table, int16_t field) {
    const UnicodeEngineBlock block = GetField(table, field);
    if (block.fBlock.fError) {
        PA_Unistring none;
        std::memset(&none, 0, sizeof none);
        return none;
    }
    return block.fUnistring;
}

PA_PictureRef PA_GetPictureField(int16_t table, int16_t field) {
    const UnicodeEngineBlock block = GetField(table, field);
    return block.fBlock.fError ? nullptr : block.fPictureRef;
}

void PA_SetStringField(int16_t table, int16_t field, const PA_Unichar* string) {
    UnicodeEngineBlock block = FieldBlock(table, field);
    kzpa::PutUnichars(string, block.fUString);
    SetField(block);
}

void PA_SetTextField(int16_t table, int16_t field, const PA_Unistring* text) {
    UnicodeEngineBlock block = FieldBlock(table, field);
    if (text) block.fUnistring = *text;
    SetField(block);
}

void PA_SetPictureField(int16_t table, int16_t field, PA_PictureRef picture) {
    UnicodeEngineBlock block = FieldBlock(table, field);
    block.fPictureRef = picture;
    SetField(block);
}

PA_Variable PA_GetVariable(const PA_Unichar* variableName) {
    PA_Variable result;
    std::memset(&result, 0, sizeof result);
    result.fType = eVK_Undefined;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    const bool interprocess = PutVariableName(variableName, block);
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(&result);
    block.fBlock.fError = 0;
    kzpa::SendKeepError(interprocess ? kGetInterprocessVariableService : kGetVariableService,
                        block);
    return result;
}

void PA_SetVariable(const PA_Unichar* variableName, PA_Variable variable, int32_t clearOldValue) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    const bool interprocess = PutVariableName(variableName, block);
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(&variable);
    block.fBlock.fClearOldVariable = static_cast<uint8_t>(clearOldValue & 0xFF);
    block.fBlock.fError = 0;
    kzpa::SendKeepError(interprocess ? kSetInterprocessVariableService : kSetVariableService,
                        block);
}
