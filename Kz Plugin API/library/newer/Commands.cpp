// Command and method numbers, command calls by number, the values that describe command
// parameters, and the users and groups as arrays.
#include "NewerSupport.h"

namespace {

constexpr int32_t kCommandIDService = 506;
constexpr int32_t kCommandNameService = 507;
constexpr int32_t kMethodIDService = 508;
constexpr int32_t kExecuteCommandService = 636;
constexpr int32_t kUsersArrayService = 112;
constexpr int32_t kGroupsArrayService = 145;
constexpr uint8_t kOperationKind = 0;
constexpr uint8_t kTableFieldKind = 3;

PA_Variable Undefined() {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Undefined;
    return variable;
}

PA_Variable ArrayWithCounts(int32_t service, int32_t* designer, int32_t* administrator) {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fError = eER_NoErr;
    block.fBlock.fParam1 = 0;
    block.fBlock.fParam2 = 0;
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(&variable);
    kzpa::SendKeepError(service, block);
    if (designer) *designer = static_cast<int32_t>(block.fBlock.fParam1);
    if (administrator) *administrator = static_cast<int32_t>(block.fBlock.fParam2);
    return variable;
}

} // namespace

int32_t PA_GetCommandID(const PA_Unichar* commandName) {
    sErrorCode = eER_NoErr;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::PutUnichars(commandName, block.fUName);
    kzpa::Send(kCommandIDService, block);
    return static_cast<int32_t>(block.fBlock.fParam1);
}

void PA_GetCommandName(int32_t commandID, PA_Unichar* commandName) {
    sErrorCode = eER_NoErr;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = commandID;
    kzpa::Send(kCommandNameService, block);
    kzpa::TakeUnichars(block.fUName, commandName);
}

int32_t PA_GetMethodID(const PA_Unichar* methodName) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fError = eER_NoErr;
    kzpa::PutUnichars(methodName, block.fUName);
    kzpa::SendKeepError(kMethodIDService, block);
    return static_cast<int32_t>(block.fBlock.fParam1);
}

PA_Variable PA_ExecuteCommandByID(int32_t commandID, PA_Variable* parameters, int16_t count) {
    if (count < 0 || (count > 0 && !parameters)) return Undefined();
    const int32_t size = count * static_cast<int32_t>(sizeof(PA_Variable*));
    PA_Handle addresses = PA_NewHandle(size);
    if (!addresses) return Undefined();
    PA_Variable result = Undefined();
    char* at = PA_LockHandle(addresses);
    int16_t error = eER_NotEnoughMemory;
    // The address array is written only into a handle that really holds it.
    if ((at || size == 0) && kzpa::LiveHandleSize(addresses) >= size) {
        for (int16_t k = 0; k < count; ++k) {
            PA_Variable* parameter = parameters + k;
            std::memcpy(at + k * sizeof parameter, &parameter, sizeof parameter);
        }
        UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
        block.fBlock.fError = eER_NoErr;
        block.fBlock.fParam1 = commandID;
        block.fBlock.fParam2 = count;
        block.fRef1 = at;
        block.fRef2 = &result;
        kzpa::Send(kExecuteCommandService, block);
        error = block.fBlock.fError;
    }
    PA_UnlockHandle(addresses);
    PA_DisposeHandle(addresses);
    sErrorCode = error;
    return result;
}

void PA_SetOperationVariable(PA_Variable* variable, char op) {
    if (!variable) return;
    variable->fType = kOperationKind;
    variable->fFiller = 1;
    uint8_t* value = reinterpret_cast<uint8_t*>(&variable->uValue);
    if (op == '*') value[0] = 3;
    if (op == '<') value[0] = 4;
    if (op == '>') value[0] = 5;
}

void PA_SetTableFieldVariable(PA_Variable* variable, int16_t table, int16_t field) {
    if (!variable) return;
    variable->fType = kTableFieldKind;
    variable->fFiller = 1;
    uint8_t* value = reinterpret_cast<uint8_t*>(&variable->uValue);
    std::memcpy(value, &field, sizeof field);
    std::memcpy(value + sizeof field, &table, sizeof table);
}

PA_Variable PA_GetUsersArray(int32_t* designerUsers, int32_t* administratorUsers) {
    return ArrayWithCounts(kUsersArrayService, designerUsers, administratorUsers);
}

PA_Variable PA_GetGroupsArray(int32_t* designerGroups, int32_t* administratorGroups) {
    return ArrayWithCounts(kGroupsArrayService, designerGroups, administratorGroups);
}
