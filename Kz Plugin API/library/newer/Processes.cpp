// Logs, process names and server documents of the newer generation: the names travel as UTF-16,
// a log or document name in fUName, a process name back in fUString.
#include "NewerSupport.h"

namespace {

enum ProcessService : int32_t {
    kProcessInfo = 94,
    kReceiveDocument = 100,
    kSendDocument = 101,
    kDocumentExists = 127,
    kOpenLog = 142,
    kNewLog = 152,
};

void NamedLog(ProcessService service, const PA_Unichar* logName) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = -1;
    kzpa::PutUnichars(logName, block.fUName);
    kzpa::SendKeepError(service, block);
}

UnicodeEngineBlock DocumentBlock(const PA_Unichar* docName) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::PutUnichars(docName, block.fUName);
    return block;
}

} // namespace

void PA_NewLog(const PA_Unichar* logName) {
    NamedLog(kNewLog, logName);
}

void PA_OpenLog(const PA_Unichar* logName) {
    NamedLog(kOpenLog, logName);
}

void PA_GetProcessInfo(int32_t process, PA_Unichar* name, int32_t* state, int32_t* time) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = process;
    kzpa::Send(kProcessInfo, block);
    const int16_t error = block.fBlock.fError;
    if (error == 0) {
        kzpa::TakeUnichars(block.fUString, name);
        if (state) *state = static_cast<int32_t>(block.fBlock.fParam2);
        if (time) *time = static_cast<int32_t>(block.fBlock.fParam3);
    }
    sErrorCode = error;
}

int32_t PA_ReceiveDocumentFromServer(const PA_Unichar* docName, void* buffer) {
    UnicodeEngineBlock block = DocumentBlock(docName);
    kzpa::Send(kReceiveDocument, block);
    const int16_t error = block.fBlock.fError;
    int32_t count = 0;
    if (block.fBlock.fHandle) {
        count = ToUserData(block.fBlock.fHandle, buffer);
        PA_DisposeHandle(block.fBlock.fHandle);
    }
    sErrorCode = error;
    return count;
}

void PA_SendDocumentToServer(const PA_Unichar* docName, void* buffer, int32_t len, uint32_t type,
                             uint32_t creator) {
    UnicodeEngineBlock block = DocumentBlock(docName);
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(buffer);
    block.fBlock.fParam2 = len;
    block.fBlock.fParam3 = static_cast<int32_t>(type);
    block.fBlock.fParam4 = static_cast<int32_t>(creator);
    kzpa::SendKeepError(kSendDocument, block);
}

char PA_DocumentExistOnServer(const PA_Unichar* docName, uint32_t type, uint32_t creator) {
    UnicodeEngineBlock block = DocumentBlock(docName);
    block.fBlock.fParam3 = static_cast<int32_t>(type);
    block.fBlock.fParam4 = static_cast<int32_t>(creator);
    kzpa::SendKeepError(kDocumentExists, block);
    return static_cast<char>(block.fBlock.fParam1 & 0xFF);
}
