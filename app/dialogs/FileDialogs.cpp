/*
 * Turns a given path, or the user's choice in a navigation dialog, into a file spec, a full path
 * and a type. The put and get dialogs share one shape: a filled path is resolved without asking,
 * an empty one opens the dialog, and success passes through TakeChosenPath, which rewrites the
 * caller's path and stores DOCUMENT. Both return 0 whatever happens, so the outcome is in err. The
 * type-list chooser works apart from them: it only collects specs and reports success as a bool.
 */
#include "dialogs/FileDialogs.h"

#include <kzmac/Aliases.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "commands/DocumentCommands.h"
#include "commands/DocumentPaths.h"
#include "dbfiles/DatabasePaths.h"
#include "dialogs/LongFileNames.h"
#include "toolbox/core/VArrayList.h"
#include "toolbox/system/NavDialogs.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFileDialogFilter.h"
#include "toolbox/system/VFileFilter.h"
#include "toolbox/system/VFolder.h"

namespace {

// The file's type from its Finder information (0 when it has none, a folder).
OSType FileTypeOf(const FSSpec& spec) {
    FInfo info{};
    return FSpGetFInfo(&spec, &info) == noErr ? info.fdType : 0;
}

// The full path of the chosen file into path (at most 254 characters) and "DOCUMENT".
void TakeChosenPath(const FSSpec& spec, Str255 path) {
    const std::string full = FullPathOfSpec(spec);
    // The cut keeps the length within the string's length byte: a 300-byte path gives path[0] =
    // 254, while DOCUMENT below still receives all 300 bytes.
    path[0] = static_cast<uint8_t>(std::min<size_t>(full.size(), kDialogPathMax));
    std::memcpy(path + 1, full.data(), path[0]);
    StoreDocumentVariable(reinterpret_cast<const uint8_t*>(full.data()),
                          static_cast<int32_t>(full.size()));
}

// The item an alias file leads to, chains followed; any other item stays.
OSErr ResolveAliases(FSSpec* spec) {
    FSRef ref;
    // An item no FSRef can be made for stays as it is and counts as success here; GetFileDialog
    // has already taken the error of finding the item.
    if (FSpMakeFSRef(spec, &ref) != noErr) return noErr;
    Boolean folder = false, alias = false;
    const OSErr err = FSResolveAliasFile(&ref, true, &folder, &alias);
    if (err != noErr) return err;
    // The spec is rewritten only for an alias; kFSCatInfoNone asks for no catalog data beside it.
    // A broken alias has already returned its error above.
    return alias ? FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr)
                 : OSErr(noErr);
}

// A null or empty prompt leaves the dialog's message untouched.
void SetPrompt(VFileDialogFilter& settings, ConstStr255Param prompt) {
    if (!prompt || prompt[0] == 0) return;
    VStr<kDialogTextChars> text;
    text.FromPString(prompt, kCharSetMac);
    settings.SetMessage(text);
}

} // namespace

int16_t PutFileDialog(Str255 path, ConstStr255Param prompt, bool alwaysAsk, OSType type,
                      DocumentResultRecord* result, bool, bool create, OSErr* err) {
    DocumentResultRecord record;
    // This answer stands unless a cancel, a failure or a creation below replaces it. A file chosen
    // in the dialog keeps it even when create is true, since only the branch for a given path
    // creates files.
    OSErr answer = kDocumentMustBeCreated;
    if (type == 0) type = kNewDocumentType;
    if (path[0] == 0 || alwaysAsk) {
        VFileDialogFilter settings;
        SetPrompt(settings, prompt);
        settings.AddFilter(new VFileFilter("", type, DatabaseCreator()));
        settings.SetDefaultFilter(1);
        Str255 folderPart, namePart;
        SplitLongPath(path, folderPart, namePart);
        // With alwaysAsk and a filled path, only the name part is proposed to the user.
        VStr<kDialogTextChars> defaultName;
        defaultName.FromPString(namePart, kCharSetMac);
        VFile* file = AskFileToSaveWithNav(defaultName, &settings);
        if (file) {
            // The spec is copied out first because the file object is deleted here.
            file->GetFSSpec(&record.spec);
            delete file;
            record.done = 1;
            record.type = type;
            TakeChosenPath(record.spec, path);
        } else {
            // A cancel empties the caller's path, also when alwaysAsk came with a filled one.
            path[0] = 0;
            answer = userCanceledErr;
        }
    } else {
        record.done = 1;
        record.type = type;
        DocumentPlace place;
        const OSErr placed = PlaceOfDocument(path, &place);
        if (placed != noErr) {
            answer = placed;
        } else if (create && SpecOfDocument(place, &record.spec) == noErr &&
                   IsOpenDatabaseFile(record.spec)) {
            // The open database's files are busy: never replaced.
            answer = fBsyErr;
        } else if (create) {
            answer = CreateFileWithLongName(place.volume, place.folder, place.name, true, type,
                                            DatabaseCreator(), &record.spec);
        } else {
            // A file that is not there yet is the one to create.
            const OSErr found = SpecOfDocument(place, &record.spec);
            if (found != noErr && found != fnfErr) answer = found;
        }
        // After any other answer, such as fBsyErr, the caller's path and DOCUMENT keep their
        // former values.
        if (answer == noErr || answer == kDocumentMustBeCreated) TakeChosenPath(record.spec, path);
    }
    // The record is handed over on failure too: a given path that failed still has done = 1, so
    // err must be checked first.
    if (result) *result = record;
    if (err) *err = answer;
    return 0;
}

int16_t GetFileDialog(Str255 path, OSType, DocumentResultRecord* result, ConstStr255Param prompt,
                      bool, bool, OSErr* err) {
    DocumentResultRecord record;
    OSErr answer = noErr;
    if (path[0] > 0) {
        record.done = 1;
        answer = SpecOfDocumentPath(path, &record.spec);
        // Aliases are followed before the type and path are read, so both describe the target and
        // not the alias file.
        if (answer == noErr) answer = ResolveAliases(&record.spec);
        if (answer == noErr) {
            record.type = FileTypeOf(record.spec);
            TakeChosenPath(record.spec, path);
        }
    } else {
        VFileDialogFilter settings;
        SetPrompt(settings, prompt);
        VFile* file = AskFileToOpenWithNav(&settings, nullptr);
        if (file) {
            file->GetFSSpec(&record.spec);
            delete file;
            record.done = 1;
            record.type = FileTypeOf(record.spec);
            TakeChosenPath(record.spec, path);
        } else {
            answer = userCanceledErr;
        }
    }
    if (result) *result = record;
    if (err) *err = answer;
    return 0;
}

bool ChooseFileFromTypeList(ConstStr255Param defaultPath, const FSSpec* defaultFolder,
                            ConstStr255Param, ConstStr255Param prompt, int32_t options,
                            std::vector<FSSpec>* files) {
    files->clear();
    VFileDialogFilter settings;
    SetPrompt(settings, prompt);
    settings.fMultipleFiles = (options & kChooseMultipleFiles) != 0;
    settings.fSupportPackages = (options & kChoosePackagesAsFiles) != 0;
    // Either package bit opens packages: 0x02 makes them choosable and opened, 0x04 alone only
    // opened.
    settings.fOpenPackages = (options & (kChoosePackagesAsFiles | kChooseInsidePackages)) != 0;
    settings.fKeepAliases = (options & kChooseKeepingAliases) != 0;
    FSSpec folder{};
    // A given folder wins over the path. A path that does not resolve is no error: the dialog then
    // gets no default location.
    if (defaultFolder) {
        settings.SetDefaultLocation(new VFolder(*defaultFolder));
    } else if (defaultPath && defaultPath[0] > 0 &&
               SpecOfDocumentPath(defaultPath, &folder) == noErr) {
        settings.SetDefaultLocation(new VFolder(folder));
    }
    VArrayListOf<VFile*> chosen;
    VFile* first = AskFileToOpenWithNav(&settings, &chosen);
    if (!first) return false;
    FSSpec spec{};
    // The returned file counts by itself only when the list stayed empty; otherwise the specs come
    // from the list alone.
    if (chosen.GetCount() == 0) {
        first->GetFSSpec(&spec);
        files->push_back(spec);
    }
    delete first;
    // The list counts from 1, and its file objects are deleted here once their specs are copied.
    for (int32_t i = 1; i <= chosen.GetCount(); ++i) {
        chosen.GetItem(i)->GetFSSpec(&spec);
        files->push_back(spec);
        delete chosen.GetItem(i);
    }
    return !files->empty();
}
