// Host environment queries of the newer generation: names come back as UTF-16 from fUName or
// fUString, paths as the host's Unistring from fUnistring. The last error is 0 whatever the host
// said, as with the older queries.
#include "EnvironmentServices.h"
#include "NewerSupport.h"

using namespace kzpa::environment;

namespace {

void AnswerNameOf(int32_t service, PA_Unichar* dest) {
    const UnicodeEngineBlock block = Ask<UnicodeEngineBlock>(service);
    kzpa::TakeUnichars(block.fUName, dest);
}

} // namespace

void PA_GetStructureName(PA_Unichar* structName) {
    AnswerNameOf(kHostStatus, structName);
}

void PA_GetDataName(PA_Unichar* dataName) {
    const UnicodeEngineBlock block = Ask<UnicodeEngineBlock>(kHostStatus);
    kzpa::TakeUnichars(block.fUString, dataName);
}

void PA_GetLogName(PA_Unichar* logName) {
    AnswerNameOf(kLogName, logName);
}

PA_Unistring PA_GetApplicationFullPath() {
    return Ask<UnicodeEngineBlock>(kApplicationPath).fUnistring;
}

PA_Unistring PA_GetStructureFullPath() {
    return Ask<UnicodeEngineBlock>(kStructurePath).fUnistring;
}

void PA_PackageInfo(int16_t packageNumber, int16_t* packageID, void** procPtr, void** data,
                    int16_t* resfile, PA_Unichar* name) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = packageNumber;
    block = Ask(kPackageInfo, block);
    const EngineBlock& older = block.fBlock;
    if (packageID) *packageID = static_cast<int16_t>(older.fParam1 & 0xFFFF);
    if (procPtr) *procPtr = reinterpret_cast<void*>(older.fParam2);
    if (resfile) *resfile = static_cast<int16_t>(older.fParam4 & 0xFFFF);
    if (data) *data = reinterpret_cast<void*>(older.fHandle);
    kzpa::TakeUnichars(block.fUName, name);
}

void PA_GetKzPreferencesFilename(PA_Unichar* fileName) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam2 = 0;
    block = Ask(kPreferencesLocation, block);
    kzpa::TakeUnichars(block.fUName, fileName);
}

PA_Unistring PA_GetKzPreferencesFolder() {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam2 = kPathRequest;
    return Ask(kPreferencesLocation, block).fUnistring;
}

PA_Unistring PA_GetKzfolder(PA_FolderKind folderKind, char createIfNotFound) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = static_cast<intptr_t>(folderKind);
    block.fBlock.fParam2 = static_cast<uint8_t>(createIfNotFound);
    block.fBlock.fParam3 = kFolderKindRequest;
    return Ask(kFolderPath, block).fUnistring;
}
