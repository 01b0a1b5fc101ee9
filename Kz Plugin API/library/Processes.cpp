// Processes, printing, the backup log, the database lock and server documents: one or two host
// calls each.
#include <algorithm>
#include <cstring>

#include "LibraryState.h"

namespace {

enum ProcessService : int32_t {
    kKillProcess = 86,
    kFreezeProcess = 87,
    kUnfreezeProcess = 88,
    kSleepProcess = 89,
    kWindowProcess = 90,
    kCurrentProcess = 91,
    kSetWindowProcess = 92,
    kYield = 93,
    kProcessInfo = 94,
    kCountProcesses = 95,
    kBringToFront = 97,
    kReceiveDocument = 100,
    kSendDocument = 101,
    kReceiveData = 102,
    kSendData = 103,
    kPerformLogAction = 106,
    kLockDatabase = 107,
    kUnlockDatabase = 108,
    kYieldNow = 122,
    kDocumentExists = 127,
    kPrintRecords = 130,
    kUpdateProcessVariable = 135,
    kLogInfo = 137,
    kOpenLog = 142,
    kBackupStatus = 149,
    kLogFieldKind = 150,
    kLogField = 151,
    kNewLog = 152,
    kNewProcess = 158,
    kPostEvent = 165,
    kWaitNextEvent = 361,
    kIsProcessDying = 414,
    kOpenPrinterSession = 556,
    kClosePrinterSession = 557,
    kTryOpenPrinterSession = 558,
};

constexpr size_t kProcessNameMax = 81;
// What the event wait asks for: every kind of event, for at most 3 ticks.
constexpr intptr_t kEveryEvent = 0xFFFF;
constexpr intptr_t kWaitTicks = 3;

// Sends and answers the block; the last error 0 whatever the host said.
EngineBlock SendClearingError(ProcessService service, EngineBlock block) {
    kzpa::Send(service, block);
    sErrorCode = eER_NoErr;
    return block;
}

EngineBlock ProcessBlock(int32_t process) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = process;
    return block;
}

void SendForProcess(ProcessService service, int32_t process) {
    EngineBlock block = ProcessBlock(process);
    kzpa::SendKeepError(service, block);
}

#ifndef KZ_PLUGIN_API_NEWER
void NamedLog(ProcessService service, const char* logName) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = -1;
    if (logName) FromUserString(logName, block.fName);
    kzpa::SendKeepError(service, block);
}
#endif

// A log field's block: the tag, the field and a copy of the logged data.
EngineBlock LogFieldBlock(PA_LogTag* tag, int16_t field, const void* logData, int32_t len) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(tag);
    block.fParam2 = field;
    block.fHandle = FromUserData(logData, len);
    return block;
}

// Sends a log field request; frees the data copy and the text handle the host left; keeps the
// host's error.
template <typename Take> void SendLogField(EngineBlock& block, Take take) {
    PA_Handle copy = block.fHandle;
    kzpa::Send(kLogField, block);
    const int16_t error = block.fError;
    take(block);
    if (copy) PA_DisposeHandle(copy);
    if (block.fText.fHandle) PA_DisposeHandle(block.fText.fHandle);
    sErrorCode = error;
}

// The print settings (fParam1) or the page format (fParam2) inside a printer session.
void* PrintObject(bool settings) {
    const char opened = PA_TryToOpenPrinterSession();
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(kPrintRecords, block);
    if (opened) PA_ClosePrinterSession();
    sErrorCode = block.fError;
    return reinterpret_cast<void*>(settings ? block.fParam1 : block.fParam2);
}

} // namespace

void PA_LockDatabase() {
    SendClearingError(kLockDatabase, kzpa::NewBlock());
}

void PA_UnlockDatabase() {
    SendClearingError(kUnlockDatabase, kzpa::NewBlock());
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_NewLog(const char* logName) {
    NamedLog(kNewLog, logName);
}

void PA_OpenLog(const char* logName) {
    NamedLog(kOpenLog, logName);
}
#endif

char PA_GetBackupStatus() {
    return static_cast<char>(SendClearingError(kBackupStatus, kzpa::NewBlock()).fParam1 & 0xFF);
}

void PA_GetLogInfo(PA_LogHeader* header) {
    const EngineBlock block = SendClearingError(kLogInfo, kzpa::NewBlock());
    if (header && block.fHandle) std::memcpy(header, block.fHandle, sizeof *header);
}

PA_FieldKind PA_GetLogFieldKind(PA_LogTag* tag, int16_t field, const void* logData, int32_t len) {
    EngineBlock block = LogFieldBlock(tag, field, logData, len);
    block.fParam3 = -1;
    PA_Handle copy = block.fHandle;
    kzpa::Send(kLogFieldKind, block);
    const int16_t error = block.fError;
    if (copy) PA_DisposeHandle(copy);
    sErrorCode = error;
    return static_cast<PA_FieldKind>(block.fParam3);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len, char* string) {
    EngineBlock block = LogFieldBlock(tag, field, logData, len);
    SendLogField(block, [string](const EngineBlock& answer) {
        if (!string) return;
        // fString holds a length-byte string of at most 81 characters.
        uint8_t value[256] = {};
        value[0] = std::min<uint8_t>(answer.fString[0], sizeof answer.fString - 1);
        std::memcpy(value + 1, answer.fString + 1, value[0]);
        ToUserString(value, string);
    });
}

int32_t PA_GetTextLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len,
                           char* text) {
    EngineBlock block = LogFieldBlock(tag, field, logData, len);
    int32_t length = 0;
    SendLogField(block, [&length, text](const EngineBlock& answer) {
        if (answer.fText.fHandle) length = ToUserText(answer.fText.fHandle, text);
    });
    return length;
}

int32_t PA_GetPictureLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len,
                              void* picture, PA_PictureInfo* info) {
    EngineBlock block = LogFieldBlock(tag, field, logData, len);
    int32_t length = 0;
    SendLogField(block, [&length, picture, info](const EngineBlock& answer) {
        if (answer.fText.fHandle) length = ToUserPicture(answer.fText.fHandle, picture, info);
    });
    return length;
}
#endif

void PA_PerformLogAction(PA_LogTag* tag, const void* logData, int32_t len) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(tag);
    block.fHandle = FromUserData(logData, len);
    kzpa::SendKeepError(kPerformLogAction, block);
}

char PA_TryToOpenPrinterSession() {
    return SendClearingError(kTryOpenPrinterSession, kzpa::NewBlock()).fParam1 == 0 ? 1 : 0;
}

char PA_OpenPrinterSession() {
    return SendClearingError(kOpenPrinterSession, kzpa::NewBlock()).fParam2 != 0 ? 1 : 0;
}

void PA_ClosePrinterSession() {
    SendClearingError(kClosePrinterSession, kzpa::NewBlock());
}

void* PA_GetCarbonPrintSettings() {
    return PrintObject(true);
}

void* PA_GetCarbonPageFormat() {
    return PrintObject(false);
}

void* PA_GetWindowsPRINTDLG() {
    sErrorCode = eER_NoErr;
    return nullptr;
}

void* PA_GetWindowsPrintingDC() {
    return nullptr;
}

int32_t PA_CountActiveProcess() {
    return static_cast<int32_t>(SendClearingError(kCountProcesses, kzpa::NewBlock()).fParam2);
}

int32_t PA_CountTotalProcess() {
    return static_cast<int32_t>(SendClearingError(kCountProcesses, kzpa::NewBlock()).fParam1);
}

int32_t PA_GetCurrentProcessNumber() {
    return static_cast<int32_t>(SendClearingError(kCurrentProcess, kzpa::NewBlock()).fParam1);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetProcessInfo(int32_t process, char* name, int32_t* state, int32_t* time) {
    EngineBlock block = ProcessBlock(process);
    kzpa::Send(kProcessInfo, block);
    const int16_t error = block.fError;
    if (error == 0) {
        if (name) {
            // The host names the process zero-terminated in fString, as it does every name there.
            uint8_t value[256] = {};
            value[0] = static_cast<uint8_t>(
                strnlen(reinterpret_cast<const char*>(block.fString), sizeof block.fString - 1));
            std::memcpy(value + 1, block.fString, value[0]);
            ToUserString(value, name);
        }
        if (state) *state = static_cast<int32_t>(block.fParam2);
        if (time) *time = static_cast<int32_t>(block.fParam3);
    }
    sErrorCode = error;
}
#endif

int32_t PA_NewProcess(PA_ProcessProc procedure, int32_t stackSize, const char* name) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = reinterpret_cast<PA_Handle>(procedure);
    block.fParam3 = stackSize;
    if (name) {
        // Zero-terminated, as the host reads every name in fString.
        const size_t length =
            std::min({std::strlen(name), kProcessNameMax, sizeof block.fString - 1});
        std::memcpy(block.fString, name, length);
        block.fString[length] = 0;
    }
    block.fParam1 = sBinaryFormat;
    kzpa::SendKeepError(kNewProcess, block);
    return static_cast<int32_t>(block.fParam1);
}

void PA_FreezeProcess(int32_t process) {
    SendForProcess(kFreezeProcess, process);
}

void PA_UnfreezeProcess(int32_t process) {
    SendForProcess(kUnfreezeProcess, process);
}

void PA_PutProcessToSleep(int32_t process, int32_t duration) {
    EngineBlock block = ProcessBlock(process);
    block.fParam2 = duration;
    kzpa::SendKeepError(kSleepProcess, block);
}

void PA_UpdateProcessVariable(int32_t process) {
    SendForProcess(kUpdateProcessVariable, process);
}

void PA_BringProcessToFront(int32_t process) {
    SendClearingError(kBringToFront, ProcessBlock(process));
}

void PA_KillProcess() {
    SendClearingError(kKillProcess, kzpa::NewBlock());
}

char PA_IsProcessDying() {
    return static_cast<char>(SendClearingError(kIsProcessDying, kzpa::NewBlock()).fManyToOne);
}

void PA_Yield() {
    SendClearingError(kYield, kzpa::NewBlock());
}

void PA_YieldAbsolute() {
    SendClearingError(kYieldNow, kzpa::NewBlock());
}

char PA_WaitNextEvent(PA_Event* event) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = reinterpret_cast<PA_Handle>(event);
    block.fParam1 = kEveryEvent;
    block.fParam2 = kWaitTicks;
    return static_cast<char>(SendClearingError(kWaitNextEvent, block).fParam4 & 0xFF);
}

void PA_PostMacEvent(int32_t process, PA_Event* event) {
    EngineBlock block = ProcessBlock(process);
    block.fHandle = reinterpret_cast<PA_Handle>(event);
    SendClearingError(kPostEvent, block);
}

int32_t PA_GetWindowProcess(PA_WindowRef window) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = kzpa::AddressOfReference(window);
    block.fParam2 = -1;
    return static_cast<int32_t>(SendClearingError(kWindowProcess, block).fParam1);
}

int32_t PA_GetFrontWindowProcess(char withPalettes) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam2 = withPalettes ? 1 : 0;
    return static_cast<int32_t>(SendClearingError(kWindowProcess, block).fParam1);
}

void PA_SetWindowProcess(PA_WindowRef window, int32_t process) {
    EngineBlock block = ProcessBlock(process);
    block.fHandle = kzpa::AddressOfReference(window);
    SendClearingError(kSetWindowProcess, block);
}

#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_ReceiveDocumentFromServer(const char* docName, void* buffer) {
    EngineBlock block = kzpa::NewBlock();
    if (docName) FromUserString(docName, block.fName);
    return kzpa::SendAndTakeData(kReceiveDocument, block, buffer);
}

void PA_SendDocumentToServer(const char* docName, void* buffer, int32_t len, uint32_t type,
                             uint32_t creator) {
    EngineBlock block = kzpa::NewBlock();
    if (docName) FromUserString(docName, block.fName);
    block.fHandle = reinterpret_cast<PA_Handle>(buffer);
    block.fParam2 = len;
    block.fParam3 = static_cast<int32_t>(type);
    block.fParam4 = static_cast<int32_t>(creator);
    kzpa::SendKeepError(kSendDocument, block);
}

char PA_DocumentExistOnServer(const char* docName, uint32_t type, uint32_t creator) {
    EngineBlock block = kzpa::NewBlock();
    if (docName) FromUserString(docName, block.fName);
    block.fParam3 = static_cast<int32_t>(type);
    block.fParam4 = static_cast<int32_t>(creator);
    kzpa::SendKeepError(kDocumentExists, block);
    return static_cast<char>(block.fParam1 & 0xFF);
}
#endif

void PA_SendDataToServer(int32_t pluginRef, int32_t dataRef, int32_t dataKind, void* buffer,
                         int32_t len) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = pluginRef;
    block.fParam4 = dataRef;
    block.fParam3 = dataKind;
    block.fHandle = reinterpret_cast<PA_Handle>(buffer);
    block.fParam2 = len;
    kzpa::SendKeepError(kSendData, block);
}

int32_t PA_ReceiveDataFromServer(int32_t pluginRef, int32_t dataRef, int32_t dataKind,
                                 void* buffer) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = pluginRef;
    block.fParam4 = dataRef;
    block.fParam3 = dataKind;
    return kzpa::SendAndTakeData(kReceiveData, block, buffer);
}
