// Unicode strings, the localised strings and the Unicode comparisons. A Unistring's characters
// are the host's: the library only hands Unistrings to the host and back (services 612 to 615).
#include "NewerSupport.h"

namespace {

constexpr int32_t kCompareUnicodeService = 611;
constexpr int32_t kCreateUnistringService = 612;
constexpr int32_t kSetUnistringService = 613;
constexpr int32_t kDisposeUnistringService = 614;
constexpr int32_t kGetStringVariableService = 615;
constexpr int32_t kLocaliseService = 637;
constexpr int32_t kCompareTextsService = 60;
constexpr int32_t kPreferencesPathService = 115;
constexpr intptr_t kFromPlugin = 0x504C5547;     // 'PLUG'
constexpr intptr_t kStringListType = 0x53545223; // 'STR#'

PA_Handle AsHandle(const PA_Unichar* chars) {
    return reinterpret_cast<PA_Handle>(const_cast<PA_Unichar*>(chars));
}

// The comparisons answer in the low byte of fParam1.
char Compare(const PA_Unichar* buffer1, int32_t len1, const PA_Unichar* buffer2, int32_t len2,
             char flag1, char flag2) {
    sErrorCode = eER_NoErr;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(buffer1);
    block.fBlock.fParam2 = reinterpret_cast<intptr_t>(buffer2);
    block.fBlock.fParam3 = len1;
    block.fBlock.fParam4 = len2;
    block.fBlock.fOneToMany = static_cast<uint8_t>(flag1);
    block.fBlock.fManyToOne = static_cast<uint8_t>(flag2);
    kzpa::Send(kCompareUnicodeService, block);
    return static_cast<char>(static_cast<int8_t>(block.fBlock.fParam1 & 0xFF));
}

PA_Unistring Localise(intptr_t resource, intptr_t id, intptr_t index, const PA_Unichar* name,
                      char fromPlugin) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = fromPlugin ? kFromPlugin : 0;
    block.fBlock.fParam2 = resource;
    block.fBlock.fParam3 = id;
    block.fBlock.fParam4 = index;
    if (name) kzpa::PutUnichars(name, block.fUName);
    kzpa::Send(kLocaliseService, block);
    return block.fUnistring;
}

} // namespace

PA_Unichar* PA_GetUnistring(PA_Unistring* ustr) {
    return ustr ? ustr->fString : nullptr;
}

int32_t PA_GetUnistringLength(PA_Unistring* ustr) {
    return ustr ? ustr->fLength : 0;
}

int32_t PA_GetUnicharsLength(const PA_Unichar* chars) {
    int32_t n = 0;
    if (chars)
        while (chars[n])
            ++n;
    return n;
}

void PA_CopyUnichars(const PA_Unichar* source, PA_Unichar* target, int32_t size) {
    if (!target || size < 2) return;
    // Each unit takes 2 bytes and the terminator the last 2; an odd size's last byte holds none.
    const int32_t usable = size & ~1;
    int32_t n = 0;
    if (source)
        for (; source[n] && usable - 2 * n > 2; ++n)
            target[n] = source[n];
    target[n] = 0;
}

PA_Unistring PA_CreateUnistring(const PA_Unichar* chars) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fHandle = AsHandle(chars);
    kzpa::Send(kCreateUnistringService, block);
    return block.fUnistring;
}

void PA_SetUnistring(PA_Unistring* ustr, const PA_Unichar* chars) {
    if (!ustr) return;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fUnistring = *ustr;
    block.fBlock.fHandle = AsHandle(chars);
    kzpa::Send(kSetUnistringService, block);
    *ustr = block.fUnistring;
}

void PA_DisposeUnistring(PA_Unistring* ustr) {
    if (!ustr) return;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fUnistring = *ustr;
    kzpa::Send(kDisposeUnistringService, block);
    std::memset(ustr, 0, sizeof *ustr);
}

void PA_ReturnString(PA_PluginParameters params, const PA_Unichar* chars) {
    if (!params || !params->fResult) return;
    auto* result = reinterpret_cast<PA_Unistring*>(*params->fResult);
    if (!result) return;
    PA_SetUnistring(result, chars);
}

PA_Unistring PA_GetStringVariable(PA_Variable variable) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(&variable);
    kzpa::Send(kGetStringVariableService, block);
    return block.fUnistring;
}

void PA_SetStringInArray(PA_Variable array, int32_t i, PA_Unistring* ustr) {
    if (!ustr) return;
    char* at = kzpa::NewerElement(array, eVK_ArrayUnistring, i, sizeof(PA_Unistring));
    if (!at) return;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    std::memcpy(&block.fUnistring, at, sizeof(PA_Unistring));
    kzpa::Send(kDisposeUnistringService, block);
    // The host may have moved the data while freeing: the element is looked up again.
    at = kzpa::NewerElement(array, eVK_ArrayUnistring, i, sizeof(PA_Unistring));
    if (!at) return;
    std::memset(at, 0, sizeof(PA_Unistring));
    std::memcpy(at, ustr, sizeof(PA_Unistring));
}

PA_Unistring PA_GetKzPreferencesFilePath() {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::Send(kPreferencesPathService, block);
    return block.fUnistring;
}

PA_Unistring PA_LocaliseStringByID(int32_t resID, int32_t strID, char fromPlugin) {
    return Localise(kStringListType, resID, strID, nullptr, fromPlugin);
}

PA_Unistring PA_LocaliseString(const PA_Unichar* name, char fromPlugin) {
    return Localise(0, 0, 0, name, fromPlugin);
}

char PA_CompareUniBuffers(const PA_Unichar* buffer1, int32_t len1, const PA_Unichar* buffer2,
                          int32_t len2, char flag1, char flag2) {
    return Compare(buffer1, len1, buffer2, len2, flag1, flag2);
}

char PA_CompareUnistrings(PA_Unistring* ustr1, PA_Unistring* ustr2, char flag1, char flag2) {
    return Compare(PA_GetUnistring(ustr1), PA_GetUnistringLength(ustr1), PA_GetUnistring(ustr2),
                   PA_GetUnistringLength(ustr2), flag1, flag2);
}

char PA_CompareUnichars(const PA_Unichar* chars1, const PA_Unichar* chars2, char flag1,
                        char flag2) {
    return Compare(chars1, PA_GetUnicharsLength(chars1), chars2, PA_GetUnicharsLength(chars2),
                   flag1, flag2);
}

char PA_CompareMacStrings(const char* text1, int32_t len1, const char* text2, int32_t len2,
                          char diacritic) {
    sErrorCode = eER_NoErr;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(text1);
    block.fBlock.fParam2 = reinterpret_cast<intptr_t>(text2);
    block.fBlock.fParam3 = diacritic ? -len1 : len1;
    block.fBlock.fParam4 = len2;
    kzpa::Send(kCompareTextsService, block);
    return static_cast<char>(static_cast<int8_t>(block.fBlock.fParam1 & 0xFF));
}
