// Host environment queries: each is one host call on a block of its own. Most read a part of the
// host status (service 56); the others ask one service each. They report success through the
// last error, except where a function says it keeps the host's.
#include <cstring>

#include "EnvironmentServices.h"

using namespace kzpa::environment;

namespace {

// The host status flags of fParam1, and of fHandle taken as a 32-bit word.
constexpr uint32_t kWebProcessFlag = 1u << 24;
constexpr uint32_t kServerFlag = 1u << 25;
constexpr uint32_t kClientFlag = 1u << 26;
constexpr uint32_t kCompiledFlag = 1u << 27;
constexpr uint32_t kMessagesFlag = 1u << 28;
constexpr uint32_t kDatabaseLockedFlag = 1u << 30;

// The size of the buffer 115 writes the folder's path into.
constexpr int32_t kPreferencesPathBuffer = 255;

uint32_t StatusFlags() {
    return static_cast<uint32_t>(Ask<EngineBlock>(kHostStatus).fParam1);
}

uint8_t Flag(uint32_t word, uint32_t flag) {
    return (word & flag) != 0 ? 1 : 0;
}

#ifndef KZ_PLUGIN_API_NEWER
// A length-byte string of the host in the user's form; the conversion's error is not kept.
void AnswerString(const uint8_t* source, char* dest) {
    if (!dest) return;
    ToUserString(source, dest);
    sErrorCode = eER_NoErr;
}

void AnswerNameOf(int32_t service, char* dest) {
    const EngineBlock block = Ask<EngineBlock>(service);
    AnswerString(block.fName, dest);
}
#endif

// Takes the host's array data into a variable of the kind, or frees it without one.
void TakeArray(PA_Variable* variable, PA_VariableKind kind, PA_Handle data, int32_t count) {
    if (!variable) {
        if (data) PA_DisposeHandle(data);
        return;
    }
    variable->fType = static_cast<uint8_t>(kind);
    variable->fFiller = 0;
    variable->uValue.fArray.fNbElements = count;
    variable->uValue.fArray.fData = data;
    variable->uValue.fArray.fCurrent = 1;
}

} // namespace

uint32_t PA_GetKzVersion() {
    return static_cast<uint32_t>(Ask<EngineBlock>(kHostStatus).fParam2);
}

uint8_t PA_IsDatabaseLocked() {
    const auto word =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Ask<EngineBlock>(kHostStatus).fHandle));
    return Flag(word, kDatabaseLockedFlag);
}

uint8_t PA_IsCompiled() {
    return Flag(StatusFlags(), kCompiledFlag);
}

uint8_t PA_IsKzClient() {
    return Flag(StatusFlags(), kClientFlag);
}

uint8_t PA_IsKzServer() {
    return Flag(StatusFlags(), kServerFlag);
}

uint8_t PA_IsWebProcess() {
    return Flag(StatusFlags(), kWebProcessFlag);
}

uint8_t PA_IsKzMono() {
    return (StatusFlags() & (kClientFlag | kServerFlag)) == 0 ? 1 : 0;
}

uint8_t PA_GetMessagesStatus() {
    return Flag(StatusFlags(), kMessagesFlag);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetStructureName(char* structName) {
    AnswerNameOf(kHostStatus, structName);
}

void PA_GetDataName(char* dataName) {
    const EngineBlock block = Ask<EngineBlock>(kHostStatus);
    uint8_t name[256] = {0};
    std::memcpy(name, block.fString, sizeof block.fString);
    if (name[0] >= sizeof block.fString) name[0] = sizeof block.fString - 1;
    AnswerString(name, dataName);
}
#endif

void PA_SetMessagesStatus(char showMessages) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = static_cast<signed char>(showMessages);
    Ask(kSetMessagesStatus, block);
}

// The host keeps the rectangle as top, left, bottom, right.
void PA_SetThermometerRect(PA_Rect rect) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = rect.fTop;
    block.fParam2 = rect.fLeft;
    block.fParam3 = rect.fBottom;
    block.fParam4 = rect.fRight;
    block.fError = eER_NoErr;
    kzpa::SendKeepError(kSetThermometerRect, block);
}

#ifndef KZ_PLUGIN_API_NEWER
// A host that does not serve the log's name leaves fName as the library cleared it: empty.
void PA_GetLogName(char* logName) {
    AnswerNameOf(kLogName, logName);
}

void PA_GetApplicationFullPath(char* applicationPath) {
    AnswerNameOf(kApplicationPath, applicationPath);
}

void PA_GetStructureFullPath(char* structurePath) {
    AnswerNameOf(kStructurePath, structurePath);
}
#endif

int16_t PA_FindPackage(int16_t packageID) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = packageID;
    block.fParam2 = 0;
    return static_cast<int16_t>(Ask(kFindPackage, block).fParam2 & 0xFFFF);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_PackageInfo(int16_t packageNumber, int16_t* packageID, void** procPtr, void** data,
                    int16_t* resfile, char* name) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = packageNumber;
    block = Ask(kPackageInfo, block);
    if (packageID) *packageID = static_cast<int16_t>(block.fParam1 & 0xFFFF);
    if (procPtr) *procPtr = reinterpret_cast<void*>(block.fParam2);
    if (resfile) *resfile = static_cast<int16_t>(block.fParam4 & 0xFFFF);
    if (data) *data = reinterpret_cast<void*>(block.fHandle);
    AnswerString(block.fName, name);
}
#endif

void PA_QuitKz() {
    Ask<EngineBlock>(kQuit);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetKzPreferencesFilename(char* fileName) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam2 = 0;
    block = Ask(kPreferencesLocation, block);
    AnswerString(block.fName, fileName);
}

// The host writes the path as a zero-terminated Mac string into the library's buffer; the byte
// past the buffer stays 0, so the path read back is terminated whatever the host wrote.
void PA_GetKzPreferencesFolder(char* folderPath) {
    char path[kPreferencesPathBuffer + 1] = {0};
    EngineBlock block = kzpa::NewBlock();
    block.fParam2 = kPathRequest;
    block.fParam3 = reinterpret_cast<intptr_t>(path);
    block.fParam4 = kPreferencesPathBuffer;
    Ask(kPreferencesLocation, block);
    path[kPreferencesPathBuffer] = 0;
    if (!folderPath) return;
    PA_ConvertStrings(path, eSK_CString, eCS_Macintosh, folderPath, sUserStringKind, sUserCharSet);
    sErrorCode = eER_NoErr;
}
#endif

int16_t PA_OpenKzPreferencesMacResFile() {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = 0;
    block.fManyToOne = 1;
    return static_cast<int16_t>(Ask(kPreferencesResFile, block).fParam1 & 0xFFFF);
}

void PA_CloseKzPreferences() {
    EngineBlock block = kzpa::NewBlock();
    block.fManyToOne = 0;
    Ask(kPreferencesResFile, block);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetKzfolder(char* folderPath, PA_FolderKind folderKind, char createIfNotFound) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = static_cast<intptr_t>(folderKind);
    block.fParam2 = static_cast<uint8_t>(createIfNotFound);
    block.fParam3 = kFolderKindRequest;
    block = Ask(kFolderPath, block);
    AnswerString(block.fName, folderPath);
}
#endif

PA_PlatformInterface PA_GetPlatformInterface() {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = 0;
    return static_cast<PA_PlatformInterface>(Ask(kPlatformInterface, block).fParam1);
}

void PA_GetToolBarInfo(uint8_t* displayed, int16_t* toolbarHeight) {
    const EngineBlock block = Ask<EngineBlock>(kToolBarInfo);
    if (displayed) *displayed = static_cast<uint8_t>(block.fParam1 & 0xFF);
    if (toolbarHeight) *toolbarHeight = static_cast<int16_t>(block.fParam2 & 0xFFFF);
}

void PA_ShowHideToolBar(uint8_t displayed) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = displayed;
    Ask(kShowHideToolBar, block);
}

uint8_t PA_GetTipsEnabled() {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = 0;
    return static_cast<uint8_t>(Ask(kGetTipsEnabled, block).fParam1 & 0xFF);
}

void PA_SetTipsEnabled(uint8_t enabled) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = enabled;
    Ask(kSetTipsEnabled, block);
}

// The host answers the address of its cell; the exchange is made here, on the cell.
PA_GrowZoneProcPtr PA_SetGrowZone(PA_GrowZoneProcPtr growZoneHandler) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = static_cast<intptr_t>(sBinaryFormat);
    block = Ask(kSetGrowZone, block);
    auto* cell = reinterpret_cast<PA_GrowZoneProcPtr*>(block.fHandle);
    if (!cell) return nullptr;
    const PA_GrowZoneProcPtr previous = *cell;
    *cell = growZoneHandler;
    return previous;
}

int32_t PA_CheckFreeStack(int32_t requestedStack) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = requestedStack;
    block.fParam2 = 0;
    block.fError = eER_NoErr;
    kzpa::SendKeepError(kCheckFreeStack, block);
    return static_cast<int32_t>(block.fParam2);
}

void* PA_GetKzWinMacOSGlobals() {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = nullptr;
    block.fError = eER_NoErr;
    kzpa::SendKeepError(kWinMacOSGlobals, block);
    return reinterpret_cast<void*>(block.fHandle);
}

void PA_GetCenturyInfo(int32_t* pivotYear, int32_t* defaultCentury) {
    const EngineBlock block = Ask<EngineBlock>(kCenturyInfo);
    if (pivotYear) *pivotYear = static_cast<int32_t>(block.fParam1);
    if (defaultCentury) *defaultCentury = static_cast<int32_t>(block.fParam2);
}

intptr_t PA_GetKzHInstance() {
    return Ask<EngineBlock>(kHInstance).fParam1;
}

void PA_MethodNames(PA_Variable* arrayNames, PA_Variable* arrayIDs) {
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(kMethodNames, block);
    const int16_t error = block.fError;
    const auto count = static_cast<int32_t>(block.fParam2);
    TakeArray(arrayNames, eVK_ArrayString, block.fHandle, count);
    TakeArray(arrayIDs, eVK_ArrayInteger, reinterpret_cast<PA_Handle>(block.fParam1), count);
    sErrorCode = error;
}
