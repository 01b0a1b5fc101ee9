/*
 * Opens, creates, closes and lists resource files for the language, and gives other resource
 * commands a common way to choose the file they work in. ResourceFileOpening runs the dialog, the
 * creation and the opening in turn and records the result in gOpenedResFiles, whose last entry
 * serves as the default file. Commands that look up resources call SelectCommandResFile first, go
 * through the Selected functions, and finish with EndCommandResFile. The current resource file is
 * state shared with the rest of the application, so each selection must be paired with that final
 * call.
 */
#include "commands/ResourceFiles.h"

#include <kzmac/Files.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/DocumentCommands.h"
#include "commands/DocumentPaths.h"
#include "commands/TextCells.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResources.h"
#include "language/LanguageArrays.h"
#include "language/ParameterAccess.h"
#include "language/ValueCells.h"
#include "shell/globals/AppState.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"
#include "storage/StorageErrors.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

// The files the language opened; process-wide, emptied by the built-in commands' entry of the
// process-wide table (commands/CommandState.cpp).
std::vector<OpenedResFile> gOpenedResFiles;

// The files the language never closes: the system's (0 and 2), the application's own and the
// open structure's.
bool IsProtectedResFile(int16_t refNum) {
    // The test for a non-negative structure file keeps a negative "none" value from matching a
    // negative reference number.
    return refNum == 0 || refNum == 2 || refNum == AppState().applicationResFileRef ||
           (gStructureResFile >= 0 && refNum == gStructureResFile);
}

// Inside a form dialog's context the current resource file is the dialog's.
bool InFormDialogContext() {
    const taskuser* process = gCurrentProcessRecord;
    return process && process->dialogFlags2[1] != 0 && process->dialogFlags2[2] == 0;
}

// The file type of parameter 2: a non-empty text's first four characters, shorter ones padded
// with zero bytes; the default otherwise.
OSType FileTypeParameter(const CommandCall* call, OSType type) {
    const ValueCell* cell = ValueParameter(call, 2);
    if (!cell || !IsTextCell(*cell)) return type;
    const std::vector<uint8_t> text = TextBytesOf(*cell);
    if (text.empty()) return type;
    // The characters are packed with the first one in the highest byte: the text "ab" becomes
    // 0x61620000. Anything after the fourth character is ignored.
    type = 0;
    for (size_t i = 0; i < 4; ++i)
        type = (type << 8) | (i < text.size() ? text[i] : 0);
    return type;
}

// The steps of 496 and 497 over one call.
class ResourceFileOpening {
public:
    // The current resource file is noted here, before a dialog or an open can change it; Run and
    // its caller go back to it through fSaved.
    explicit ResourceFileOpening(const CommandCall* call)
        : fCall(call), fCreate(call->commandNumber == kCreateResourceFileCommand),
          fSaved(CurResFile()) {
        (void)DocumentNameParameter(call, 1, fPath);
        fType = FileTypeParameter(call, fCreate ? kNewResourceFileType : kAnyResourceFileType);
    }

    // Returns the reference number, or 0 when the user cancelled or a step failed. A failed step
    // has shown its own alert by then, and OK is raised only at the very end.
    int16_t Run() {
        if (!Choose()) return 0;
        if (fCreate && !CreateTheFile()) return 0;
        // A new file needs a resource map before it can be opened as a resource file, so this
        // comes between creating and opening. An error here skips the opening and leads to the
        // shared alert below.
        if (gLastError == noErr && fCreate) fError = GiveEmptyMap();
        if (fError == noErr) fError = OpenTheMap();
        if (fError != noErr) {
            UseResFile(fSaved);
            Alert(kOpenResourceFileAlert);
            return 0;
        }
        // A file is listed once. Opening a listed file again finds it in the chain and sets
        // fAlreadyOpen; keeping the first entry preserves the note that the language opened it,
        // without which 498 would no longer close it. The entry also keeps its place in the order.
        if (!IsOpenedResFile(fRefNum)) gOpenedResFiles.push_back({fRefNum, fAlreadyOpen});
        SetCommandOK(1);
        return fRefNum;
    }

    int16_t Saved() const { return fSaved; }

private:
    // The file of the path, or the one the user chose; false when none results.
    bool Choose() {
        DocumentResultRecord chosen;
        OSErr err = noErr;
        Str255 path;
        // The dialog gets a copy of the path, length byte included, so that fPath keeps the
        // caller's text for the alerts.
        std::memcpy(path, fPath, size_t(fPath[0]) + 1);
        if (fCreate) {
            const uint8_t noPrompt[1] = {0};
            (void)CommandDialogs().PutFileDialog(path, noPrompt, false, fType, &chosen, false,
                                                 false, &err);
            // When creating, a file that does not exist yet is the normal case, not an error.
            if (err == kDocumentMustBeCreated) err = noErr;
        } else {
            (void)CommandDialogs().GetFileDialog(path, fType, &chosen, nullptr, false, false, &err);
        }
        // A cancelled dialog ends the command without an alert.
        if (!chosen.done || err == userCanceledErr) return false;
        // Taken over before the error test, because the alert falls back on the name in fSpec when
        // the path is empty.
        fSpec = chosen.spec;
        if (err != noErr) {
            Alert(fCreate ? kCreateResourceFileAlert : kOpenResourceFileAlert, err);
            return false;
        }
        return true;
    }

    bool CreateTheFile() {
        const OSErr err = CreateReplacingFile(fSpec, fType);
        if (err == noErr) return true;
        UseResFile(fSaved);
        Alert(kCreateResourceFileAlert, err);
        return false;
    }

    // With `*` as parameter 3 the map goes into the data fork.
    OSErr GiveEmptyMap() {
        const bool dataFork = IsStarParameter(fCall, 3);
        const OSErr err =
            CreateResourceFileOfSpec(&fSpec, DatabaseCreator(), fType, smSystemScript, dataFork);
        // The call's own error comes first; ResError is asked only when the call reported none.
        return err != noErr ? err : ResError();
    }

    // A file already open in the chain is taken as it is; another is opened for reading and
    // writing, or for reading when writing is refused.
    OSErr OpenTheMap() {
        Boolean inChain = false;
        short refNum = -1;
        // Taking over the existing reference number avoids a second access path to the same file.
        // fAlreadyOpen then keeps the language from closing a file that other code had opened.
        if (FSpResourceFileAlreadyOpen(&fSpec, &inChain, &refNum) && refNum != -1) {
            fRefNum = refNum;
            fAlreadyOpen = true;
            return noErr;
        }
        fRefNum = OpenResourceFileOfSpec(&fSpec, fsRdWrPerm);
        OSErr err = ResError();
        // Only a refusal of access is worth a second try for reading; for other errors the first
        // result stands.
        if (fRefNum == -1 && (err == -5000 || err == permErr || err == wrPermErr)) {
            fRefNum = OpenResourceFileOfSpec(&fSpec, fsRdPerm);
            err = ResError();
        }
        // A failed open without an error code still has to count as a failure, or Run would list
        // -1 as an open file.
        if (fRefNum == -1 && err == noErr) err = -1;
        return err;
    }

    // The alert names the file as the path gave it, else as chosen.
    void Alert(int16_t item, OSErr err) const {
        CommandDialogs().ErrorAlertFile(item, err, fPath[0] > 0 ? fPath : fSpec.name);
    }
    void Alert(int16_t item) const { Alert(item, fError); }

    const CommandCall* fCall;
    bool fCreate;
    int16_t fSaved;
    OSType fType = 0;
    Str255 fPath = {0};
    FSSpec fSpec{};
    OSErr fError = noErr;
    int16_t fRefNum = 0;
    bool fAlreadyOpen = false;
};

// Writes the four characters as a Pascal string into the caller's buffer, highest byte first:
// 'PICT' becomes the length 4 followed by P, I, C and T. The returned reference is that same
// buffer.
Str255& TypeText(ResType type, Str255& text) {
    text[0] = 4;
    for (int i = 0; i < 4; ++i)
        text[1 + i] = static_cast<uint8_t>(type >> (24 - 8 * i));
    return text;
}

void AlertArrayMemory() {
    CommandDialogs().ErrorAlertOS(kResourceArrayAlert, memFullErr);
}

} // namespace

const std::vector<OpenedResFile>& OpenedResFileList() {
    return gOpenedResFiles;
}

bool IsOpenedResFile(int16_t refNum) {
    return std::any_of(gOpenedResFiles.begin(), gOpenedResFiles.end(),
                       [refNum](const OpenedResFile& f) { return f.refNum == refNum; });
}

void ForgetOpenedResFiles() {
    // Files that were open before the language asked for them, and protected ones, stay open;
    // their entries are dropped all the same.
    for (const OpenedResFile& file : gOpenedResFiles)
        if (!file.alreadyOpen && !IsProtectedResFile(file.refNum)) CloseResFile(file.refNum);
    gOpenedResFiles.clear();
}

void RestoreCurrentResFile() {
    if (!AppState().databaseOpen || InFormDialogContext()) return;
    // A negative number here means there is neither a listed file nor a structure file, and the
    // current file is then left alone.
    const int16_t wanted =
        !gOpenedResFiles.empty() ? gOpenedResFiles.back().refNum : gStructureResFile;
    if (wanted >= 0 && CurResFile() != wanted) UseResFile(wanted);
}

CommandResFile SelectCommandResFile(const CommandCall* call, int16_t n) {
    CommandResFile selected;
    selected.saved = CurResFile();
    if (HasParameter(call, n)) {
        const auto refNum = static_cast<int16_t>(NumberParameter(call, n, -1));
        // A number that is not listed, such as that of a file closed earlier, is no error: the
        // command quietly searches the chain from the default file. The command's file is current
        // after either branch, so code that writes to the current file can rely on it.
        if (IsOpenedResFile(refNum)) {
            UseResFile(refNum);
            selected.oneFile = true;
            return selected;
        }
    }
    RestoreCurrentResFile();
    return selected;
}

void EndCommandResFile(const CommandResFile& selected) {
    // When the current file is already the noted one, or none was noted, nothing is switched.
    if (selected.saved != -1 && CurResFile() != selected.saved) UseResFile(selected.saved);
}

Handle SelectedResource(const CommandResFile& selected, ResType type, int16_t id) {
    return selected.oneFile ? Get1Resource(type, id) : GetResource(type, id);
}

int16_t SelectedTypeCount(const CommandResFile& selected) {
    return selected.oneFile ? Count1Types() : CountTypes();
}

ResType SelectedType(const CommandResFile& selected, int16_t index) {
    ResType type = 0;
    if (selected.oneFile)
        Get1IndType(&type, index);
    else
        GetIndType(&type, index);
    return type;
}

int16_t SelectedResourceCount(const CommandResFile& selected, ResType type) {
    return selected.oneFile ? Count1Resources(type) : CountResources(type);
}

Handle SelectedIndexedResource(const CommandResFile& selected, ResType type, int16_t index) {
    // Resource loading is a setting of the whole Resource Manager. It must be switched on again
    // right after the look-up, or later look-ups elsewhere would get handles without data.
    SetResLoad(false);
    Handle h = selected.oneFile ? Get1IndResource(type, index) : GetIndResource(type, index);
    SetResLoad(true);
    return h;
}

void OpenResourceFileCommand(CommandCall* call) {
    SetCommandOK(0);
    // Run tests gLastError after creating the file, so an error left by an earlier command has to
    // be cleared first.
    gLastError = noErr;
    ResourceFileOpening opening(call);
    const int16_t refNum = opening.Run();
    // Opening a resource file makes it current. The earlier file is put back on success too; the
    // new file takes effect later, as the last entry that RestoreCurrentResFile picks.
    UseResFile(opening.Saved());
    StoreCommandOK();
    if (!call->result) return;
    *call->result = ValueCell{};
    call->result->fType = ValueKind::kTime;
    call->result->uValue.fTime = refNum;
}

void CloseResourceFileCommand(CommandCall* call) {
    const auto refNum = static_cast<int16_t>(NumberParameter(call, 1, -1));
    const auto entry =
        std::find_if(gOpenedResFiles.begin(), gOpenedResFiles.end(),
                     [refNum](const OpenedResFile& f) { return f.refNum == refNum; });
    if (entry == gOpenedResFiles.end()) return;
    // Needed for a file that stays open, whose changes would otherwise remain in memory.
    UpdateResFile(refNum);
    if (!entry->alreadyOpen && !IsProtectedResFile(refNum)) CloseResFile(refNum);
    // The entry is read above and must be erased last. If it was the newest, the file opened
    // before it becomes the default.
    gOpenedResFiles.erase(entry);
}

void ResourceTypesCommand(CommandCall* call) {
    const CommandResFile selected = SelectCommandResFile(call, 2);
    const int16_t count = SelectedTypeCount(selected);
    // Cleared because the success of the resize is read from gLastError, where an old error would
    // look like a failure.
    gLastError = noErr;
    ResizeTextArrayResult(ParametersOf(call), 1, 0);
    bool filled = gLastError == noErr;
    Str255 text;
    // Resource Manager indexes start at 1. The loop ends at the first append that fails, leaving
    // the types added so far.
    for (int16_t k = 1; filled && k <= count; ++k)
        filled = AppendTextArrayResult(TypeText(SelectedType(selected, k), text));
    if (!filled && gLastError == memFullErr) AlertArrayMemory();
    EndCommandResFile(selected);
}

void ResourceListCommand(CommandCall* call) {
    const CommandResFile selected = SelectCommandResFile(call, 4);
    const std::optional<FourCharCode> type = FourCharParameter(call, 1);
    if (type) {
        const int16_t count = SelectedResourceCount(selected, *type);
        const CommandParameters parameters = ParametersOf(call);
        ValueCell ids{};
        gLastError = noErr;
        // A true answer means the id array could not be resized, and nothing is filled then.
        if (!ResizeNumberArrayParam(parameters, 2, count, &ids)) {
            ResizeTextArrayResult(parameters, 3, 0);
            bool filled = gLastError == noErr;
            // The ids go into an array already sized for all of them, while the names are appended
            // one by one. When a name cannot be added, the loop goes on so that the ids are still
            // complete.
            for (int16_t k = 1; k <= count; ++k) {
                short id = 0;
                ResType itsType = 0;
                Str255 name = {0};
                // A resource that cannot be fetched still takes its place, with id 0 and an empty
                // name, so that both arrays keep matching positions.
                if (Handle h = SelectedIndexedResource(selected, *type, k))
                    GetResInfo(h, &id, &itsType, name);
                SetNumberArrayElement(ids, k, id);
                if (filled) filled = AppendTextArrayResult(name);
            }
            if (!filled && gLastError == memFullErr) AlertArrayMemory();
        }
    }
    EndCommandResFile(selected);
}
