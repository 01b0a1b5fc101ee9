// Logs, process names and server documents of the newer generation: the names travel as UTF-16,
// a log or document name in fUName, a process name or string log field back in fUString; a text
// log field comes back as a Unistring, a picture log field as a picture reference.
#include "NewerSupport.h"

namespace {

enum ProcessService : int32_t {
    kProcessInfo = 94,
    kReceiveDocument = 100,
    kSendDocument = 101,
    kDocumentExists = 127,
    kOpenLog = 142,
    kLogField = 151,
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

UnicodeEngineBlock LogFieldBlock(PA_LogTag* tag, int16_t field, const void* logData, int32_t len) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(tag);
    block.fBlock.fParam2 = field;
    block.fBlock.fHandle = FromUserData(logData, len);
    return block;
}

// Sends a log field request; frees the data copy and any text handle the host left; keeps the
// host's error.
void SendLogField(UnicodeEngineBlock& block) {
    PA_Handle copy = block.fBlock.fHandle;
    kzpa::Send(kLogField, block);
    if (copy) PA_DisposeHandle(copy);
    if (block.fBlock.fText.fHandle) PA_DisposeHandle(block.fBlock.fText.fHandle);
    sErrorCode = block.fBlock.fError;
}

} // namespace

void PA_NewLog(const PA_Unichar* logName) {
    NamedLog(kNewLog, logName);
}

void PA_OpenLog(const PA_Unichar* logName) {
    NamedLog(kOpenLog, logName);
}

void PA_GetLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len,
                    PA_Unichar* string) {
    UnicodeEngineBlock block = LogFieldBlock(tag, field, logData, len);
    SendLogField(block);
    kzpa::TakeUnichars(block.fUString, string);
}

PA_Unistring PA_GetTextLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len) {
    UnicodeEngineBlock block = LogFieldBlock(tag, field, logData, len);
    SendLogField(block);
    return block.fUnistring;
}

PA_PictureRef PA_GetPictureLogField(PA_LogTag* tag, int16_t field, const void* logData,
                                    int32_t len) {
    UnicodeEngineBlock block = LogFieldBlock(tag, field, logData, len);
    SendLogField(block);
    return block.fPictureRef;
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
