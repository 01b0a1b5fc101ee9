// Packed records, named selections, sets, methods, formulas and tokens. Data crosses in host
// handles made and read by the conversion routines; the library frees what it made.
#include <algorithm>
#include <cstring>

#include "LibraryState.h"

namespace {

// Wraps host services that take a name, a text or a token block. Named calls go through SendNamed;
// the others turn the plug-in's bytes into a handle, send it and convert what comes back. Freeing
// a handle is itself a host call that replaces sErrorCode, so the functions that free one after
// sending save the service's error first and restore it last. Results that are variables start out
// undefined, and the host is given either their address or a handle whose first cell holds them.
enum MethodService : int32_t {
    kGetPackedRecord = 26,
    kSetPackedRecord = 27,
    kCreateSet = 28,
    kUseSet = 29,
    kExecuteMethod = 30,
    kExecuteFunction = 31,
    kCreateMethod = 32,
    kAddToSet = 74,
    kCreateEmptySet = 75,
    kDeleteSet = 76,
    kTokenize = 82,
    kExecuteTokens = 83,
    kExecuteTokensAsFunction = 84,
    kDetokenizeInTEHandle = 116,
    kGetMethodId = 117,
    kExecuteMethodById = 118,
    kByteSwapTokens = 162,
    kDetokenize = 185,
    kNamedSelection = 354,
    kUseNamedSelection = 355,
    kClearNamedSelection = 356,
};

// The sets that UseSet and DeleteSet name belong to no table of their own: table 1 is sent.
constexpr int16_t kSetTable = 1;
// Counts bytes without the terminator: a 100-byte folder name is cut to bytes 0 to 80, and the
// zero goes at index 81.
constexpr size_t kFolderNameMax = 81;

#ifndef KZ_PLUGIN_API_NEWER
// A null name leaves fName as NewBlock cleared it.
EngineBlock NamedBlock(int16_t table, const char* name) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    if (name) FromUserString(name, block.fName);
    return block;
}

#endif

void SendNamed(MethodService service, int16_t table, const kzpa::NameChar* name,
               uint8_t manyToOne = 0) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    block.fManyToOne = manyToOne;
    block.fError = 0;
    kzpa::SendNamed(service, block, name);
    sErrorCode = block.fError;
}

// Clears the whole variable before setting its type, so a caller gets no stray bytes when the host
// writes no result.
PA_Variable UndefinedVariable() {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Undefined;
    return variable;
}

// Skips null handles, for which PA_DisposeHandle would reset the last error to eER_NoErr.
void Dispose(PA_Handle handle) {
    if (handle) PA_DisposeHandle(handle);
}

// Sends `service` with a handle made from the plug-in's bytes (text or data) in fHandle, and
// the result variable's address in fParam1 when one is asked for; frees the handle after.
EngineBlock SendWithHandle(MethodService service, PA_Handle handle, PA_Variable* result) {
    // The handle belongs to this function from here on: it is freed whether or not the service
    // succeeds, so fHandle in the returned block must not be used afterwards.
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = handle;
    // The host gets the address of the caller's variable, which must stay alive until Send
    // returns. Without a result fParam1 stays 0.
    if (result) block.fParam1 = reinterpret_cast<intptr_t>(result);
    kzpa::Send(service, block);
    const int16_t error = block.fError;
    Dispose(handle);
    sErrorCode = error;
    return block;
}

#ifndef KZ_PLUGIN_API_NEWER
// FromUserText takes the length by address. It gets this function's own copy, so a change made
// there doesn't reach the caller.
PA_Handle TextHandle(const char* text, int32_t len) {
    return FromUserText(text, &len);
}

// Reads the flags as one 16-bit word, counting bits from the lowest. A word of 0x0005 gives 1 for
// bits 0 and 2, and 0 for bits 1 and 3.
uint8_t FlagBit(const PA_MethodFlags& flags, int bit) {
    uint16_t bits = 0;
    std::memcpy(&bits, &flags, sizeof bits);
    return (bits >> bit) & 1;
}
#endif

} // namespace

int32_t PA_GetPackedRecord(int16_t table, void* buffer) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    return kzpa::SendAndTakeData(kGetPackedRecord, block, buffer);
}

void PA_SetPackedRecord(int16_t table, const void* buffer, int32_t len) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    block.fHandle = FromUserData(buffer, len);
    // Kept apart from the block, so that the handle made here is the one freed, whatever fHandle
    // holds after the call.
    PA_Handle copy = block.fHandle;
    kzpa::Send(kSetPackedRecord, block);
    const int16_t error = block.fError;
    Dispose(copy);
    sErrorCode = error;
}

void PA_CopyNamedSelection(int16_t table, const kzpa::NameChar* name) {
    // Copying and cutting share one service and differ only in fManyToOne: 1 copies, 0 cuts.
    SendNamed(kNamedSelection, table, name, 1);
}

void PA_CutNamedSelection(int16_t table, const kzpa::NameChar* name) {
    SendNamed(kNamedSelection, table, name, 0);
}

void PA_UseNamedSelection(const kzpa::NameChar* name) {
    SendNamed(kUseNamedSelection, 0, name);
}

void PA_ClearNamedSelection(const kzpa::NameChar* name) {
    SendNamed(kClearNamedSelection, 0, name);
}

void PA_CreateEmptySet(int16_t table, const kzpa::NameChar* name) {
    SendNamed(kCreateEmptySet, table, name);
}

void PA_CreateSet(int16_t table, const kzpa::NameChar* name) {
    SendNamed(kCreateSet, table, name);
}

void PA_UseSet(const kzpa::NameChar* name) {
    SendNamed(kUseSet, kSetTable, name);
}

void PA_DeleteSet(const kzpa::NameChar* name) {
    SendNamed(kDeleteSet, kSetTable, name);
}

void PA_AddToSet(int16_t table, const kzpa::NameChar* name) {
    SendNamed(kAddToSet, table, name);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_CreateMethod(const char* methodName, PA_MethodFlags flags, const char* methodText,
                     int32_t len, const char* folderName) {
    EngineBlock block = NamedBlock(0, methodName);
    if (folderName) {
        // The folder name is copied as raw bytes, whereas the method name passes through
        // FromUserString.
        const size_t length = std::min(std::strlen(folderName), kFolderNameMax);
        std::memcpy(block.fString, folderName, length);
        block.fString[length] = 0;
    }
    block.fParam1 = FlagBit(flags, 1); // fKzAction
    block.fParam2 = FlagBit(flags, 0); // fInvisible
    block.fParam3 = FlagBit(flags, 2); // fSoap
    block.fParam4 = FlagBit(flags, 3); // fWsdl
    block.fHandle = TextHandle(methodText, len);
    PA_Handle text = block.fHandle;
    kzpa::Send(kCreateMethod, block);
    const int16_t error = block.fError;
    Dispose(text);
    sErrorCode = error;
}

void PA_ExecuteMethod(const char* text, int32_t len) {
    SendWithHandle(kExecuteMethod, TextHandle(text, len), nullptr);
}

PA_Variable PA_ExecuteFunction(const char* text, int32_t len) {
    PA_Variable result = UndefinedVariable();
    SendWithHandle(kExecuteFunction, TextHandle(text, len), &result);
    return result;
}

int32_t PA_GetMethodID(const char* methodName) {
    EngineBlock block = NamedBlock(0, methodName);
    // Preset, so a host that leaves fParam1 alone yields -1 as the ID.
    block.fParam1 = -1;
    block.fError = 0;
    kzpa::SendKeepError(kGetMethodId, block);
    return static_cast<int32_t>(block.fParam1);
}
#endif

PA_Variable PA_ExecuteMethodByID(int32_t id, const PA_Variable* parameters, int16_t count) {
    PA_Variable result = UndefinedVariable();
    // A negative count, or a positive one with a null array, becomes a call without parameters.
    if (count < 0 || (count > 0 && !parameters)) count = 0;
    // Cell 0 is for the result and the parameters follow it: a count of 2 needs 3 cells, with the
    // first parameter at byte offset sizeof(PA_Variable).
    const int32_t slots = count + 1;
    PA_Handle cells = PA_NewHandle(slots * static_cast<int32_t>(sizeof(PA_Variable)));
    if (!cells) return result;
    // Checks the real size before anything is written, since the copies below fill all the cells.
    if (kzpa::LiveHandleSize(cells) < slots * static_cast<int32_t>(sizeof(PA_Variable))) {
        PA_DisposeHandle(cells);
        return result;
    }
    PA_LockHandle(cells);
    std::memcpy(*cells, &result, sizeof result);
    if (count > 0) std::memcpy(*cells + sizeof result, parameters, count * sizeof *parameters);
    PA_UnlockHandle(cells);

    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = id;
    block.fParam2 = count;
    block.fHandle = cells;
    kzpa::Send(kExecuteMethodById, block);
    // Saved here because the lock, unlock and dispose calls below each set sErrorCode.
    const int16_t error = block.fError;

    PA_LockHandle(cells);
    // The host has had the handle in between, so its size is measured again. If it no longer holds
    // one whole cell, the result stays undefined.
    if (kzpa::LiveHandleSize(cells) >= static_cast<int32_t>(sizeof result))
        std::memcpy(&result, *cells, sizeof result);
    PA_UnlockHandle(cells);
    PA_DisposeHandle(cells);
    sErrorCode = error;
    return result;
}

#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_Tokenize(const char* text, int32_t len, void* tokens) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = TextHandle(text, len);
    PA_Handle textHandle = block.fHandle;
    kzpa::Send(kTokenize, block);
    const int16_t error = block.fError;
    Dispose(textHandle);
    // The text went out in fHandle and the tokens come back in a second handle in fParam1. That
    // one is freed even after an error, when nothing is converted and the count stays 0.
    auto* made = reinterpret_cast<PA_Handle>(block.fParam1);
    int32_t count = 0;
    if (made && error == 0) count = ToUserData(made, tokens);
    Dispose(made);
    sErrorCode = error;
    return count;
}

int32_t PA_Detokenize(const void* tokens, int32_t len, char* text) {
    EngineBlock block = kzpa::NewBlock();
    PA_Handle tokensHandle = FromUserData(tokens, len);
    // The reverse of PA_Tokenize: tokens go out in fParam1 and the text returns in fHandle. Both
    // handles are freed here.
    block.fParam1 = reinterpret_cast<intptr_t>(tokensHandle);
    kzpa::Send(kDetokenize, block);
    const int16_t error = block.fError;
    int32_t length = 0;
    if (block.fHandle && error == 0) length = ToUserText(block.fHandle, text);
    Dispose(block.fHandle);
    Dispose(tokensHandle);
    sErrorCode = error;
    return length;
}
#endif

PA_Handle PA_DetokenizeInTEHandle(const void* tokens, int32_t len) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(FromUserData(tokens, len));
    kzpa::SendKeepError(kDetokenizeInTEHandle, block);
    return block.fHandle;
}

void PA_ByteSwapTokens(void* tokens, int32_t len) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = FromUserData(tokens, len);
    kzpa::SendKeepError(kByteSwapTokens, block);
    if (!block.fHandle) return;
    // The swapped tokens go back over the caller's, never past its length.
    const int32_t swapped = kzpa::LiveHandleSize(block.fHandle);
    // With a len of 10, a 12-byte handle gives back 10 bytes and an 8-byte one gives 8, leaving
    // the caller's last 2 bytes as they were.
    if (tokens && swapped > 0) std::memcpy(tokens, *block.fHandle, std::min(swapped, len));
    const int16_t error = sErrorCode;
    PA_DisposeHandle(block.fHandle);
    sErrorCode = error;
}

void PA_ExecuteTokens(const void* tokens, int32_t len) {
    SendWithHandle(kExecuteTokens, FromUserData(tokens, len), nullptr);
}

PA_Variable PA_ExecuteTokensAsFunction(const void* tokens, int32_t len) {
    // Must exist before the call, as the host receives its address; it is returned still undefined
    // if nothing is written to it.
    PA_Variable result = UndefinedVariable();
    SendWithHandle(kExecuteTokensAsFunction, FromUserData(tokens, len), &result);
    return result;
}
