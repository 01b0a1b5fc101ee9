#include "commands/DocumentCommands.h"

#include <kzmac/Files.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/DocumentPaths.h"
#include "commands/DocumentReferences.h"
#include "commands/TextCells.h"
#include "dbfiles/DatabasePaths.h"
#include "language/ParameterAccess.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/PlatformWrappers.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

// What 264 to 266 do: the flags the command number gives, then what the parameters set.
struct OpenRequest {
    bool append = false;
    bool create = false;
    bool chooseOnly = false;
    int8_t permission = fsCurPerm;
    OSType type = 0;
    Str255 name = {0};
};

void ApplyMode(OpenRequest& request, int32_t mode) {
    switch (mode) {
    case kModeReadWrite:
        request.permission = fsRdWrPerm;
        break;
    case kModeWriteOnly:
        request.permission = fsWrPerm;
        break;
    case kModeReadOnly:
        request.permission = fsRdPerm;
        break;
    case kModeChooseOnly:
        request.chooseOnly = true;
        break;
    default:
        break;
    }
}

// A text of at least 3 characters gives its first four as the type (a fourth byte of 0 after
// three); a shorter one gives 0, every type.
OSType TypeOfText(const ValueCell& cell) {
    const std::vector<uint8_t> text = TextBytesOf(cell);
    if (text.size() < 3) return 0;
    OSType type = 0;
    for (size_t i = 0; i < 4; ++i)
        type = (type << 8) | (i < text.size() ? text[i] : 0);
    return type;
}

OpenRequest ReadOpenRequest(const CommandCall* call) {
    OpenRequest request;
    request.append = call->commandNumber == kAppendToDocumentCommand;
    request.create = call->commandNumber == kCreateDocumentCommand;
    if (request.append) request.permission = fsRdWrPerm;
    request.type = request.create ? kNewDocumentType : kAnyDocumentType;
    if (call->commandNumber == kOpenDocumentCommand && HasParameter(call, 3))
        ApplyMode(request, NumberParameter(call, 3, -1));
    if (const ValueCell* second = ValueParameter(call, 2)) {
        if (IsTextCell(*second))
            request.type = TypeOfText(*second);
        else
            ApplyMode(request, NumberParameter(call, 2, -1));
    }
    (void)DocumentNameParameter(call, 1, request.name);
    return request;
}

// Whether the catalogue entry is a folder.
bool IsFolder(const FSSpec& spec) {
    FSRef ref;
    FSCatalogInfo info;
    return FSpMakeFSRef(&spec, &ref) == noErr &&
           FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
           (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
}

// The create dialog, then the document made (an existing one deleted and made again; a file
// held open is busy and stays). noErr with the document's FSSpec, or the error.
OSErr CreateTheDocument(OpenRequest& request, FSSpec* spec) {
    DocumentResultRecord chosen;
    OSErr err = noErr;
    Str255 path;
    std::memcpy(path, request.name, size_t(request.name[0]) + 1);
    (void)CommandDialogs().PutFileDialog(path, nullptr, false, request.type, &chosen, false, false,
                                         &err);
    if (err != kDocumentMustBeCreated) return err;
    *spec = chosen.spec;
    return CreateReplacingFile(*spec, request.type);
}

// The open dialog; a name that names nothing lets the user choose once more without it.
OSErr ChooseTheDocument(OpenRequest& request, FSSpec* spec) {
    DocumentResultRecord chosen;
    OSErr err = noErr;
    Str255 path;
    std::memcpy(path, request.name, size_t(request.name[0]) + 1);
    (void)CommandDialogs().GetFileDialog(path, request.type, &chosen, nullptr, false, false, &err);
    if (err == fnfErr && request.name[0] > 0) {
        path[0] = 0;
        (void)CommandDialogs().GetFileDialog(path, request.type, &chosen, nullptr, false, false,
                                             &err);
    }
    if (err == noErr && !chosen.done) err = userCanceledErr;
    *spec = chosen.spec;
    return err;
}

// The alert names the document as given, else as chosen.
void AlertFile(int16_t item, OSErr err, ConstStr255Param given, const FSSpec& spec) {
    CommandDialogs().ErrorAlertFile(item, err, given[0] > 0 ? given : spec.name);
}

// Opens the chosen document's data fork and registers it, at its end for 265.
int16_t OpenTheDocument(const OpenRequest& request, const FSSpec& spec) {
    int16_t file = 0;
    // The open database's files may be read as documents, never written through one.
    OSErr err = request.permission != fsRdPerm && IsOpenDatabaseFile(spec)
                    ? OSErr(fBsyErr)
                    : FSpOpenDF(&spec, request.permission, &file);
    if (err == noErr) {
        int32_t position = 0;
        if (request.append) err = GetFileEOF(file, &position);
        if (err == noErr) err = SetFPos(file, fsFromStart, position);
        if (err != noErr) {
            (void)FSClose(file);
            file = 0;
        }
    }
    if (err != noErr) {
        AlertFile(kOpenDocumentAlert, err, request.name, spec);
        return 0;
    }
    RegisterDocumentReference(file);
    SetCommandOK(1);
    return file;
}

void StoreDocumentReference(const CommandCall* call, int16_t file) {
    if (!call->result) return;
    *call->result = ValueCell{};
    call->result->fType = ValueKind::kTime;
    call->result->uValue.fTime = file;
}

std::string FullName(const FSSpec& spec) {
    char name[256] = {0};
    GetItemNameCString(spec, name, sizeof name);
    return name;
}

// The chosen documents' full paths into the text array of parameter 5: false when the array
// cannot be made or filled.
bool StorePathArray(const CommandCall* call, const std::vector<FSSpec>& files) {
    // The array's steps report through the last error: an earlier command's must not stop them.
    gLastError = noErr;
    ResizeTextArrayResult(ParametersOf(call), 5, 0);
    for (const FSSpec& spec : files) {
        const std::string path = FullPathOfSpec(spec);
        Str255 text;
        text[0] = static_cast<uint8_t>(std::min<size_t>(path.size(), kDocumentPathMax));
        std::memcpy(text + 1, path.data(), text[0]);
        if (!AppendTextArrayResult(text)) return false;
    }
    return true;
}

} // namespace

void OpenDocumentCommand(CommandCall* call) {
    OpenRequest request = ReadOpenRequest(call);
    SetCommandOK(0);
    int16_t file = 0;
    FSSpec spec{};
    OSErr err =
        request.create ? CreateTheDocument(request, &spec) : ChooseTheDocument(request, &spec);
    if (err != noErr && err != userCanceledErr)
        AlertFile(request.create ? kCreateDocumentAlert : kOpenDocumentAlert, err, request.name,
                  spec);
    if (err == noErr && request.chooseOnly)
        SetCommandOK(1);
    else if (err == noErr)
        file = OpenTheDocument(request, spec);
    StoreCommandOK();
    StoreDocumentReference(call, file);
}

void CloseDocumentCommand(CommandCall* call) {
    (void)CloseDocumentReference(NumberParameter(call, 1, 0));
}

void DeleteDocumentCommand(CommandCall* call) {
    SetCommandOK(0);
    Str255 name;
    OSErr err = DocumentNameParameter(call, 1, name) ? OSErr(noErr) : OSErr(fnfErr);
    FSSpec spec{};
    if (err == noErr) err = SpecOfDocumentPath(name, &spec);
    if (err == noErr && IsFolder(spec)) err = fnfErr;
    if (err == noErr && IsOpenDatabaseFile(spec)) err = fBsyErr;
    if (err == noErr) err = FSpDelete(&spec);
    if (err != noErr)
        CommandDialogs().ErrorAlertFile(kDeleteDocumentAlert, err, name);
    else
        SetCommandOK(1);
    StoreCommandOK();
    gLastError = noErr;
}

void ChooseDocumentsCommand(CommandCall* call) {
    SetCommandOK(0);
    Str255 folder = {0}, types = {0}, title = {0};
    // A number names a folder the dialogs remember; none is remembered, so it starts nowhere.
    if (const ValueCell* first = ValueParameter(call, 1); first && IsTextCell(*first))
        (void)DocumentNameParameter(call, 1, folder);
    (void)DocumentNameParameter(call, 2, types);
    (void)DocumentNameParameter(call, 3, title);
    const int32_t options = NumberParameter(call, 4, 0);
    std::vector<FSSpec> files;
    bool chosen =
        CommandDialogs().ChooseFileFromTypeList(folder, nullptr, types, title, options, &files);
    if (!chosen) files.clear();
    if (HasParameter(call, 5) && !StorePathArray(call, files)) chosen = false;
    std::string name, path;
    if (chosen && !files.empty()) {
        name = FullName(files.front());
        path = FullPathOfSpec(files.front());
    }
    StoreDocumentVariable(reinterpret_cast<const uint8_t*>(path.data()),
                          static_cast<int32_t>(path.size()));
    if (call->result)
        StoreTextResult(*call->result, reinterpret_cast<const uint8_t*>(name.data()),
                        static_cast<int32_t>(name.size()));
    SetCommandOK(chosen && !files.empty() ? 1 : 0);
    StoreCommandOK();
}

OSErr CreateReplacingFile(const FSSpec& spec, OSType type) {
    OSErr err = CreateFileOfSpec(&spec, DatabaseCreator(), type);
    // A folder of the name is never deleted to make room, nor a file of the open database; a
    // file with an open fork (a document, a resource file) is refused by the deletion.
    if (err == dupFNErr && IsOpenDatabaseFile(spec)) err = fBsyErr;
    if (err == dupFNErr && !IsFolder(spec)) {
        err = FSpDelete(&spec);
        if (err == noErr) err = CreateFileOfSpec(&spec, DatabaseCreator(), type);
    }
    return err;
}

void StoreDocumentVariable(const uint8_t* path, int32_t length) {
    length = std::clamp<int32_t>(length, 0, kDocumentPathMax);
    ValueCell old{};
    (void)GetVariableValueByName(kVariableScopeProcess, kDocumentVariable, &old);
    ValueCell cell{};
    if (old.fType == ValueKind::kString) {
        cell = old;
        const int32_t kept = std::min(length, InlineCapacity(old));
        cell.uValue.fString.fString[0] = static_cast<uint8_t>(kept);
        std::memcpy(cell.uValue.fString.fString + 1, path, size_t(kept));
        (void)SetVariable(nullptr, kVariableScopeProcess, kDocumentVariable, &cell);
        return;
    }
    StoreNewText(cell, path, length);
    if (SetVariable(nullptr, kVariableScopeProcess, kDocumentVariable, &cell))
        DisposeValue(old);
    else
        DisposeValue(cell);
}
