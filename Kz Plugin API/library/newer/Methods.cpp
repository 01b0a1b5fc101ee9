// Methods, formulas and tokens of the newer generation: names in fUName, the folder in
// fUString, method texts and detokenized code as Unistrings in fUnistring. Token data still
// crosses in handles of the plug-in's bytes, freed here.
#include <cstring>

#include "NewerSupport.h"

namespace {

enum MethodService : int32_t {
    kExecuteMethod = 30,
    kExecuteFunction = 31,
    kCreateMethod = 32,
    kTokenize = 82,
    kDetokenize = 185,
};

// fReserved1's second long, which the host reads on a detokenization.
constexpr size_t kDetokenizeWord = 4;

uint8_t FlagBit(const PA_MethodFlags& flags, int bit) {
    uint16_t bits = 0;
    std::memcpy(&bits, &flags, sizeof bits);
    return (bits >> bit) & 1;
}

UnicodeEngineBlock UnistringBlock(const PA_Unistring* text) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    if (text) block.fUnistring = *text;
    return block;
}

void Dispose(PA_Handle handle) {
    if (handle) PA_DisposeHandle(handle);
}

} // namespace

void PA_CreateMethod(const PA_Unichar* methodName, PA_MethodFlags flags,
                     const PA_Unistring* methodText, const PA_Unichar* folderName) {
    UnicodeEngineBlock block = UnistringBlock(methodText);
    kzpa::PutUnichars(methodName, block.fUName);
    kzpa::PutUnichars(folderName, block.fUString);
    block.fBlock.fParam1 = FlagBit(flags, 1); // fKzAction
    block.fBlock.fParam2 = FlagBit(flags, 0); // fInvisible
    block.fBlock.fParam3 = FlagBit(flags, 2); // fSoap
    block.fBlock.fParam4 = FlagBit(flags, 3); // fWsdl
    kzpa::SendKeepError(kCreateMethod, block);
}

void PA_ExecuteMethod(const PA_Unistring* text) {
    UnicodeEngineBlock block = UnistringBlock(text);
    kzpa::SendKeepError(kExecuteMethod, block);
}

PA_Variable PA_ExecuteFunction(const PA_Unistring* text) {
    PA_Variable result;
    std::memset(&result, 0, sizeof result);
    result.fType = eVK_Undefined;
    UnicodeEngineBlock block = UnistringBlock(text);
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(&result);
    kzpa::SendKeepError(kExecuteFunction, block);
    return result;
}

int32_t PA_Tokenize(const PA_Unistring* text, void* tokens) {
    UnicodeEngineBlock block = UnistringBlock(text);
    kzpa::Send(kTokenize, block);
    const int16_t error = block.fBlock.fError;
    auto* made = reinterpret_cast<PA_Handle>(block.fBlock.fParam1);
    int32_t count = 0;
    if (made && error == 0) count = ToUserData(made, tokens);
    Dispose(made);
    sErrorCode = error;
    return count;
}

// The code comes back as the host's Unistring; an empty one when the host refuses.
PA_Unistring PA_Detokenize(const void* tokens, int32_t len) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    PA_Handle tokensHandle = FromUserData(tokens, len);
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(tokensHandle);
    const int32_t zero = 0;
    std::memcpy(block.fReserved1 + kDetokenizeWord, &zero, sizeof zero);
    kzpa::Send(kDetokenize, block);
    const int16_t error = block.fBlock.fError;
    Dispose(tokensHandle);
    sErrorCode = error;
    if (error != 0) {
        PA_Unistring none;
        std::memset(&none, 0, sizeof none);
        return none;
    }
    return block.fUnistring;
}
