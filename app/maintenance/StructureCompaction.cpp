#include "maintenance/StructureCompaction.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dbfiles/DataLink.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureModules.h"
#include "dbfiles/StructureOpen.h"
#include "dbfiles/TableDefinitions.h"
#include "maintenance/ResourceCopy.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr ResType Code(const char (&c)[5]) {
    return ResType(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 |
                   uint32_t(uint8_t(c[2])) << 8 | uint32_t(uint8_t(c[3])));
}

// Resources that stay loaded as they are after the copy: the open database uses them.
bool StaysLoaded(ResType type) {
    return type == Code("TFKz") || type == Code("PRKz") || type == Code("FIKz") ||
           type == Code("WNKz");
}

constexpr ResType kPrefsRecordType = Code("PRKz");
constexpr ResType kTableNamesType = Code("WNKz");

bool AlwaysLeftOut(ResType type) {
    return type == Code("MPPC") || type == Code("MX86");
}

// The current structure file equals the chosen one: the same volume and folder, the name
// compared without regard to case but with regard to diacritical marks.
bool IsCurrentStructure(const FSSpec& current, const FSSpec& chosen) {
    if (current.vRefNum != chosen.vRefNum || current.parID != chosen.parID) return false;
    if (current.name[0] != chosen.name[0]) return false;
    for (int i = 1; i <= current.name[0]; ++i) {
        uint8_t a = current.name[i], b = chosen.name[i];
        if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
        if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

// The progress callback, or nothing.
int16_t Report(CompactionProgressProc progress, int16_t kind, int32_t value, int32_t maximum,
               ConstStr255Param title) {
    static const unsigned char kNone[1] = {0};
    return progress ? progress(kind, value, maximum, title ? title : kNone)
                    : kCompactionProgressGoOn;
}

// The files being made: the new structure and its companion under temporary names.
struct NewFiles {
    FSSpec fStructure = {};
    FSSpec fCompanion = {};
    int16_t fPseudo = 0;
    int16_t fMap = -1;
    bool fStructureMade = false;
    bool fCompanionMade = false;

    void CloseAndDelete() {
        if (fMap != -1) CloseResFile(fMap);
        fMap = -1;
        if (fPseudo != 0) PseudoCloseResFile(fPseudo, false);
        fPseudo = 0;
        if (fStructureMade) FSpDelete(&fStructure);
        if (fCompanionMade) FSpDelete(&fCompanion);
        fStructureMade = fCompanionMade = false;
    }
};

// Gives the temporary file its final name: a file already there steps aside first and goes
// only once the new one has the name.
OSErr MoveIntoPlace(const FSSpec& temporary, const FSSpec& final) {
    FSSpec existing, aside = {};
    OSErr err = FSMakeFSSpec(final.vRefNum, final.parID, final.name, &existing);
    const bool hadOld = err == noErr;
    if (err == fnfErr) err = noErr;
    if (err != noErr) return err;
    if (hadOld) {
        err = TemporarySpec(final, &aside);
        if (err == noErr) err = FSpRename(&existing, aside.name);
        if (err != noErr) return err;
    }
    err = FSpRename(&temporary, final.name);
    if (err != noErr) {
        if (hadOld) FSpRename(&aside, final.name);
        return err;
    }
    if (hadOld) FSpDelete(&aside);
    return noErr;
}

// Copies the resources of the old structure into the new one; progress advances per resource.
OSErr CopyStructureResources(CPseudoResFile* old, int16_t oldRef, int16_t newRef,
                             CompactionJob& job, CompactionProgressProc progress, int32_t* done,
                             int32_t total) {
    CPseudoResFile* fresh = PseudoFindResFile(newRef);
    PseudoUseResFile(oldRef);
    const int16_t types = PseudoCount1Types();
    for (int16_t t = 1; t <= types; ++t) {
        PseudoUseResFile(oldRef);
        const ResType type = PseudoGet1IndType(t);
        if (type & 0x80000000u) continue;
        const int16_t count = PseudoCount1Resources(type, true);
        for (int16_t index = 1; index <= count; ++index) {
            PseudoUseResFile(oldRef);
            int16_t id = 0;
            const uint16_t attributes = old->GetIndAttributes(type, index, &id);
            Handle data = PseudoGet1IndResource(type, index, true);
            if (!data) {
                job.fStructureCopyFailed = 1;
                return gPseudoLastError != noErr ? gPseudoLastError : OSErr(paramErr);
            }
            int16_t infoId = 0;
            ResType infoType = 0;
            if (!PseudoGetResInfo(data, &infoId, &infoType)) {
                job.fStructureCopyFailed = 1;
                return paramErr;
            }
            const bool leftOut = job.fDropCompiledCode && IsCompiledCodeResource(type, id);
            if (!leftOut) {
                Handle copy = data;
                if (HandToHand(&copy) != noErr || !copy) return memFullErr;
                PseudoUseResFile(newRef);
                PseudoAddResource(copy, type, id);
                if (gPseudoLastError != noErr) {
                    DisposeHandle(copy);
                    return gPseudoLastError;
                }
                if (attributes & kPseudoAttrScrambled) {
                    Handle back = PseudoGet1Resource(type, id);
                    if (back && back != data) {
                        fresh->SetEntryState(back, (attributes & kPseudoAttrKeyVariant)
                                                       ? kPseudoStateScrambleVariant
                                                       : kPseudoStateScramble);
                        if (!fresh->WriteChangedData()) return gPseudoLastError;
                    }
                }
            }
            if (!StaysLoaded(type)) {
                PseudoUseResFile(oldRef);
                old->MarkPurgeable(data);
            }
            // 'MPPC' and 'MX86' left out are not in the count either.
            if (leftOut && AlwaysLeftOut(type)) continue;
            ++*done;
            if (Report(progress, kCompactionProgressUpdate, *done, total, nullptr) !=
                kCompactionProgressGoOn)
                return kPseudoErrCancelled;
        }
    }
    return noErr;
}

// Copies every resource of the old companion map into the new one.
OSErr CopyCompanionResources(int16_t oldMap, int16_t newMap, CompactionJob& job,
                             CompactionProgressProc progress, int32_t* done, int32_t total) {
    if (oldMap == -1) return noErr;
    const int16_t saved = CurResFile();
    UseResFile(oldMap);
    const int16_t types = Count1Types();
    std::vector<ResType> list;
    for (int16_t t = 1; t <= types; ++t) {
        ResType type = 0;
        Get1IndType(&type, t);
        list.push_back(type);
    }
    OSErr err = noErr;
    for (ResType type : list) {
        UseResFile(oldMap);
        const int16_t count = Count1Resources(type);
        for (int16_t index = 1; index <= count && err == noErr; ++index) {
            const ResourceCopyOutcome copy =
                CopyIndexedResource(oldMap, newMap, type, index, false);
            if (copy.step == ResourceCopyOutcome::kNotRead) job.fStructureCopyFailed = 1;
            err = copy.err;
            if (err != noErr) break;
            ++*done;
            if (Report(progress, kCompactionProgressUpdate, *done, total, nullptr) !=
                kCompactionProgressGoOn)
                err = kPseudoErrCancelled;
        }
        if (err != noErr) break;
    }
    UseResFile(saved);
    return err;
}

// The FIKz id of each table's descriptor in the old file, in table order (0: none).
std::vector<int16_t> DescriptorIds(DatabaseOpenState& state) {
    std::vector<int16_t> ids;
    const int32_t tables = TableListCount(state.fData.fTableList);
    for (int32_t t = 1; t <= tables; ++t) {
        const TableEntry* entry = GetTableEntry(state.fData.fTableList, t);
        Handle d = entry ? FromRef32As<char*>(entry->fDescriptor) : nullptr;
        int16_t id = 0;
        ResType type = 0;
        if (!d || !PseudoGetResInfo(d, &id, &type) || type != kTableDescriptorType) id = 0;
        ids.push_back(id);
    }
    return ids;
}

// What the database keeps of the structure is read again from the new file (current), since the
// old file owned the loaded resources: the table list ('PRKz') and names ('WNKz'), the settings
// block (from the companion map), the user list, the project methods and menu bars; then the
// structure and data paths are stored anew.
void ReloadStructureRecords(DatabaseOpenState& state, int16_t companion) {
    if (state.fStructurePrefs) state.fStructurePrefs = PseudoGet1Resource(kPrefsRecordType, 0);
    if (state.fTableNamesResource) {
        state.fTableNamesResource = PseudoGet1Resource(kTableNamesType, 0);
        state.fData.fTableNames = state.fTableNamesResource;
    }
    {
        const int16_t saved = CurResFile();
        UseResFile(companion);
        StructureOpenShell().FillStartupSettingsBlock();
        UseResFile(saved);
    }
    const int16_t current = PseudoCurResFile();
    DbFilesSecurity().LoadPasswordTables(state);
    PseudoUseResFile(current);
    // Only what was loaded from the old file is loaded again.
    if (state.fDefinitions.fMethods) LoadProjectMethods(state.fDefinitions);
    PseudoUseResFile(current);
    if (state.fDefinitions.fMenuBarList || state.fDefinitions.fBars)
        LoadMenuBars(state.fDefinitions);
    PseudoUseResFile(current);
    SaveStructurePathPreference(state);
    (void)SaveDataPathPreference(state); // the path is only remembered for the next open
    PseudoUseResFile(current);
}

} // namespace

bool IsCompiledCodeResource(ResType type, int16_t id) {
    if (AlwaysLeftOut(type)) return true;
    if (type == Code("CPEL") || type == Code("CRCM")) return id == 0;
    if (type == Code("KzKz")) return id == 2 || id == 3;
    if (type == Code("VART")) return id == 0 || id == 1;
    if (type == Code("XXKz")) return id == 256;
    return false;
}

void ProposeStructureName(ConstStr255Param current, bool compiled, Str255 out) {
    uint8_t length = current[0];
    for (int i = current[0]; i >= 1 && i > current[0] - 4; --i)
        if (current[i] == '.') {
            length = uint8_t(i - 1);
            break;
        }
    const char* extension = compiled ? ".KzC" : ".KzB";
    length = uint8_t(std::min<int>(length, 63 - 5));
    std::memcpy(out + 1, current + 1, length);
    out[length + 1] = '2';
    std::memcpy(out + length + 2, extension, 4);
    out[0] = uint8_t(length + 5);
}

namespace {

// The new structure's FSSpec: the job's, or (interactive) the one the user chose from
// the proposal. False when the phase is switched off: no name without interaction, a cancelled
// dialog, or the structure in use chosen.
bool ChooseNewStructure(DatabaseOpenState& state, CompactionJob& job, bool compiled, OSType kind,
                        bool interactive) {
    if (job.fNewStructure.name[0] == 0) {
        if (!interactive) return false;
        Str255 proposal, prompt;
        ProposeStructureName(state.fStructureSpec.name, compiled, proposal);
        GetIndStringCached(prompt, kCompactionPromptList, kCompactionPromptItem);
        FSSpec chosen = {};
        if (DbFilesDialogs().PutFileDialog(kind, prompt, proposal, nullptr, &chosen) ==
            FileDialogAnswer::kCancelled)
            return false;
        job.fNewStructure = chosen;
    }
    return !IsCurrentStructure(state.fStructureSpec, job.fNewStructure);
}

// The new file and its companion, under temporary names beside their places, the new file
// with the old one's version and key provider. On failure what was made is left in made for
// the caller to delete.
OSErr MakeNewStructureFiles(CPseudoResFile* old, const CompactionJob& job, OSType kind,
                            NewFiles& made) {
    OSErr err = TemporarySpec(job.fNewStructure, &made.fStructure);
    if (err != noErr) return err;
    // Whatever a failed creation left at the temporary name goes with the rest.
    made.fStructureMade = true;
    made.fPseudo = PseudoCreateResFile(&made.fStructure, DatabaseCreator(), kind);
    if (made.fPseudo == 0) return gPseudoLastError != noErr ? gPseudoLastError : OSErr(ioErr);
    CPseudoResFile* fresh = PseudoFindResFile(made.fPseudo);
    fresh->SetVersion(old->GetVersion());
    fresh->SetKeyProvider(old->GetKeyProvider());
    BuildCompanionFileSpec(made.fStructure, kStructureCompanionExtension, &made.fCompanion);
    // A companion at the temporary name is someone else's: it is not replaced.
    FSSpec probe;
    if (FSMakeFSSpec(made.fCompanion.vRefNum, made.fCompanion.parID, made.fCompanion.name,
                     &probe) == noErr)
        return dupFNErr;
    made.fCompanionMade = true;
    err = CreateStructureResourceFile(made.fStructure, kind);
    if (err != noErr) return err;
    made.fMap = OpenStructureResourceFile(made.fStructure, fsRdWrPerm);
    if (made.fMap == -1) return ResError() != noErr ? ResError() : OSErr(resFNotFound);
    return noErr;
}

// The resources the copy goes through, for the progress: those of the structure (less the
// ones always left out) and those of its companion.
int32_t CountResourcesToCopy(const DatabaseOpenState& state, const CompactionJob& job,
                             int16_t savedMap) {
    int32_t total = 0;
    PseudoUseResFile(state.fStructureResFile);
    const int16_t types = PseudoCount1Types();
    for (int16_t t = 1; t <= types; ++t) {
        const ResType type = PseudoGet1IndType(t);
        if (type & 0x80000000u) continue;
        if (job.fDropCompiledCode && AlwaysLeftOut(type)) continue;
        total += PseudoCount1Resources(type, true);
    }
    if (state.fStructureCompanion != -1) {
        UseResFile(state.fStructureCompanion);
        const int16_t mapTypes = Count1Types();
        for (int16_t t = 1; t <= mapTypes; ++t) {
            ResType type = 0;
            Get1IndType(&type, t);
            total += Count1Resources(type);
        }
        UseResFile(savedMap);
    }
    return total;
}

// Both new files closed, written out.
OSErr CloseNewStructureFiles(NewFiles& made) {
    UpdateResFile(made.fMap);
    OSErr err = ResError();
    CloseResFile(made.fMap);
    made.fMap = -1;
    if (err != noErr) return err;
    err = PseudoFindResFile(made.fPseudo)->Close(true);
    made.fPseudo = 0;
    return err;
}

// The new file, then its companion, take their final names; when the companion cannot, the
// new file goes again.
OSErr MoveNewStructureIntoPlace(NewFiles& made, const CompactionJob& job) {
    OSErr err = MoveIntoPlace(made.fStructure, job.fNewStructure);
    if (err != noErr) return err;
    made.fStructureMade = false;
    FSSpec placed;
    BuildCompanionFileSpec(job.fNewStructure, kStructureCompanionExtension, &placed);
    err = MoveIntoPlace(made.fCompanion, placed);
    if (err != noErr) {
        FSpDelete(&job.fNewStructure);
        return err;
    }
    made.fCompanionMade = false;
    return noErr;
}

// The new structure becomes the database's: it and its companion are opened first (when
// either does not open, both new files go and the structure in use stays); the descriptors
// are loaded from it before the old file, which owns the loaded ones, closes.
OSErr AdoptNewStructure(DatabaseOpenState& state, const CompactionJob& job) {
    FSSpec finalCompanion;
    BuildCompanionFileSpec(job.fNewStructure, kStructureCompanionExtension, &finalCompanion);
    const int16_t newRef = PseudoOpenResFile(&job.fNewStructure, false);
    const int16_t newMap =
        newRef != 0 ? OpenStructureResourceFile(job.fNewStructure, fsRdWrPerm) : int16_t(-1);
    if (newRef == 0 || newMap == -1) {
        const OSErr err = newRef == 0
                              ? (gPseudoLastError != noErr ? gPseudoLastError : OSErr(fnfErr))
                              : (ResError() != noErr ? ResError() : OSErr(resFNotFound));
        if (newMap != -1) CloseResFile(newMap);
        if (newRef != 0) PseudoCloseResFile(newRef, false);
        FSpDelete(&job.fNewStructure);
        FSpDelete(&finalCompanion);
        return err;
    }
    const std::vector<int16_t> ids = DescriptorIds(state);
    PseudoUseResFile(newRef);
    for (size_t t = 0; t < ids.size(); ++t) {
        if (ids[t] == 0) continue;
        Handle d = nullptr;
        LoadTableFields(state.fDefinitions, &d, ids[t]);
        if (!d) continue;
        SetDescriptorTableNumber(d, int16_t(t + 1));
        GetTableEntry(state.fData.fTableList, int32_t(t + 1))->fDescriptor = ToRef32(d);
    }
    if (state.fStructureCompanion != -1) CloseResFile(state.fStructureCompanion);
    PseudoCloseResFile(state.fStructureResFile, true);
    state.fStructureResFile = newRef;
    state.fStructureCompanion = newMap;
    gStructureResFile = newMap;
    state.fStructureSpec = job.fNewStructure;
    std::memcpy(state.fStructureName, job.fNewStructure.name,
                size_t(job.fNewStructure.name[0]) + 1);
    PseudoUseResFile(newRef);
    PseudoSetStructureFile(PseudoFindResFile(newRef));
    ReloadStructureRecords(state, newMap);
    LoadStructureModules();
    PseudoUseResFile(newRef);
    return noErr;
}

} // namespace

OSErr CompactStructure(DatabaseOpenState& state, CompactionJob& job,
                       CompactionProgressProc progress, bool interactive) {
    job.fStructureCopyFailed = 0;
    if (!job.fCompactStructure) return noErr;
    // A compiled structure whose name holds ".KzB" is made as one not compiled.
    bool compiled = job.fCompiled != 0;
    if (TextOfPString(state.fStructureSpec.name).find(".KzB") != std::string::npos)
        compiled = false;
    const OSType kind = compiled ? kCompiledStructureType : kStructureType;
    if (!ChooseNewStructure(state, job, compiled, kind, interactive)) {
        job.fCompactStructure = 0;
        return noErr;
    }
    // A new file may never be one of the database's own.
    FSSpec companion;
    BuildCompanionFileSpec(job.fNewStructure, kStructureCompanionExtension, &companion);
    if (CheckNewFileChoice(state, job.fNewStructure) != noErr ||
        (companion.name[0] != 0 && CheckNewFileChoice(state, companion) != noErr))
        return kErrFileInUse;
    if (companion.name[0] == 0) return bdNamErr;

    CPseudoResFile* old = PseudoFindResFile(state.fStructureResFile);
    if (!old) return kPseudoErrUnknownReference;
    const int16_t savedPseudo = PseudoCurResFile();
    const int16_t savedMap = CurResFile();
    // On a failure the new files go and the structure in use stays.
    NewFiles made;
    const auto fail = [&](OSErr err) {
        made.CloseAndDelete();
        PseudoUseResFile(savedPseudo);
        UseResFile(savedMap);
        return err;
    };

    OSErr err = MakeNewStructureFiles(old, job, kind, made);
    UseResFile(savedMap);
    if (err != noErr && made.fPseudo == 0) {
        // The new structure itself could not be made: nothing else was tried.
        made.CloseAndDelete();
        return err;
    }
    int32_t total = 0;
    int32_t done = 0;
    if (err == noErr) {
        total = CountResourcesToCopy(state, job, savedMap);
        Str255 title;
        GetIndStringCached(title, kCompactionProgressList, kStructureCopyTitleItem);
        Report(progress, kCompactionProgressOpen, 0, total, title);
        err = CopyStructureResources(old, state.fStructureResFile, made.fPseudo, job, progress,
                                     &done, total);
        if (err == noErr && !PseudoFindResFile(made.fPseudo)->Update()) err = gPseudoLastError;
        if (err == noErr)
            err = CopyCompanionResources(state.fStructureCompanion, made.fMap, job, progress, &done,
                                         total);
        Report(progress, kCompactionProgressClose, done, total, nullptr);
    }
    if (err == noErr) err = CloseNewStructureFiles(made);
    if (err == noErr) err = MoveNewStructureIntoPlace(made, job);
    if (err != noErr) return fail(err);
    err = AdoptNewStructure(state, job);
    if (err != noErr) {
        PseudoUseResFile(savedPseudo);
        UseResFile(savedMap);
    }
    return err;
}
