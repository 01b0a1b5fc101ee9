/*
 * Decides whether a data file belongs to the open structure by comparing the link stamp each of
 * them holds, and stores the paths by which the two find each other. The structure's stamp and the
 * data path live in the structure's preference values; the data file's stamp lives in the
 * preference document or, for the old form, in a resource of a companion file.
 * CheckDataStructureLink gathers both stamps, lets CompareLinkStamps decide and ask the user, then
 * writes a newly accepted stamp. MoveOldDataStructureLink carries the old form over to the
 * document. The path functions work on the specs held in DatabaseOpenState, partly through small
 * adapters for shared routines, and the link check leaves its outcome in gLastError as well as
 * answering it.
 */
#include "dbfiles/DataLink.h"

#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ScrambleKeys.h"
#include "dbfiles/VPrefsXMLData.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"

namespace {

// Compares bytes, so case and accents count. Two empty stamps are equal.
bool SameStamp(ConstStr255Param a, ConstStr255Param b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The length-byte string a 'WEDD' resource holds; its length byte is not trusted beyond the
// resource's size.
bool StampOfResource(Handle h, Str255 out) {
    // Emptied first, so that each early return leaves a valid empty string.
    out[0] = 0;
    if (!h || !*h) return false;
    const int32_t size = static_cast<int32_t>(GetHandleSize(h));
    if (size < 1) return false;
    int32_t n = static_cast<uint8_t>((*h)[0]);
    // A resource of 5 bytes whose length byte says 9 gives n = 4, the bytes really there.
    if (n > size - 1) n = size - 1;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, *h + 1, size_t(n));
    // An empty stamp counts as no stamp, which is how the callers tell an unlinked data file.
    return n > 0;
}

// The state's preference document, made when missing.
VPrefsXMLData* Preferences(DatabaseOpenState& state) {
    if (!state.fPreferences)
        // A failure leaves no document, which the callers test
        (void)ReplacePreferences(state, kPrefsReadByAddress);
    return state.fPreferences;
}

// Lets the shared path routines work on the open state. The structure's path goes to the
// preference document, the data path to the structure's own preference values. It keeps a
// reference, so the state must outlive it.
class StatePathStore final : public IDatabasePathStore {
public:
    explicit StatePathStore(DatabaseOpenState& state) : fState(state) {}
    bool GetStructureFileSpec(FSSpec* spec) override {
        if (!fState.fHasStructure) return false;
        *spec = fState.fStructureSpec;
        return true;
    }
    bool GetDataFileSpec(FSSpec* spec) override {
        if (!fState.fHasDataFile) return false;
        *spec = fState.fDataSpec;
        return true;
    }
    int16_t ReadStructurePath(VString& out) override {
        VPrefsXMLData* prefs = Preferences(fState);
        return prefs ? prefs->GetStructurePath(out) : kPrefsResultFailed;
    }
    int16_t WriteStructurePath(const VString& path) override {
        VPrefsXMLData* prefs = Preferences(fState);
        if (!prefs) return kPrefsResultFailed;
        if (prefs->SetStructurePath(path) == 0) return 0;
        // The disk's refusal is told apart from a path the document could not keep.
        const int16_t cause = prefs->GetLastResult();
        // A last result of 0 is turned into a failure too: passed on as it is, it would read as a
        // successful write.
        return cause == 0 || cause == kPrefsResultFailed || cause == kPrefsResultNoSpace
                   ? kPrefsResultFailed
                   : cause;
    }
    int16_t ReadDataPath(VString& out) override { return ReadStoredDataPath(out); }
    int16_t WriteDataPath(const VString& path) override { return WriteStoredDataPath(path); }
    OSErr FlushDatabaseVolumes() override { return ::FlushDatabaseVolumes(&fState.fData); }

private:
    DatabaseOpenState& fState;
};

// Writes the defaults into one pseudo resource file. Begin makes that file current and End puts
// the former one back, so the two must enclose the Add calls, which name no file themselves.
class PseudoDefaultsTarget final : public IStructureDefaultsTarget {
public:
    explicit PseudoDefaultsTarget(int16_t file) : fFile(file) {}
    bool Begin() override {
        fPrevious = PseudoCurResFile();
        PseudoUseResFile(fFile);
        // The current file is checked as well as the error, so that nothing is added to another
        // file when the switch did not take.
        return gPseudoLastError == noErr && PseudoCurResFile() == fFile;
    }
    bool Add(Handle data, ResType type, int16_t id) override {
        PseudoAddResource(data, type, id);
        return gPseudoLastError == noErr;
    }
    void ScramblePasswordTable(uint8_t* bytes, int32_t length) override {
        ScrambleWithKey(bytes, length, GetPasswordTableKey());
    }
    bool WriteSchedulerSettings() override { return DbFilesServices().WriteSchedulerSettings(); }
    bool WriteStartupPreferences() override { return DbFilesServices().WriteStartupPreferences(); }
    bool Update() override { return PseudoUpdateResFile(fFile); }
    void End() override { PseudoUseResFile(fPrevious); }

private:
    int16_t fFile;
    int16_t fPrevious = 0;
};

} // namespace

// An empty stamp is answered as -1, so noErr promises at least one character.
OSErr ReadStructureLinkStamp(Str255 out) {
    const int16_t err = GetPrefPString(kLinkStampType, kStructureLinkStampId, out);
    if (err != noErr) return err;
    return out[0] > 0 ? OSErr(noErr) : OSErr(-1);
}

OSErr ReadStoredDataPath(VString& out) {
    out.ClearChars(false);
    Handle h = nullptr;
    const int16_t err = ReadPrefHandle(kDataPathPrefType, kDataPathPrefId, &h, true);
    if (err != kPrefRead) return err;
    // The value is 16-bit units with no terminator; an odd last byte is dropped, so 7 bytes give 3
    // units.
    const int32_t units = static_cast<int32_t>(GetHandleSize(h)) / 2;
    // One unit more than was stored: it stays zero and ends the text for FromUniCString.
    std::vector<UniChar> text(size_t(units) + 1, 0);
    for (int32_t i = 0; i < units; ++i)
        text[size_t(i)] = LoadU16BE(*h + 2 * i);
    DisposeHandle(h);
    if (units == 0 || !out.FromUniCString(text.data()) || out.GetLength() == 0) {
        out.ClearChars(false);
        return -1;
    }
    return noErr;
}

// Stores the path as big-endian units whatever the machine's byte order, the form
// ReadStoredDataPath expects: 3 characters take 6 bytes. GetUniChar counts from 1, hence i + 1.
OSErr WriteStoredDataPath(const VString& path) {
    const int32_t units = path.GetLength();
    std::vector<uint8_t> bytes(size_t(units > 0 ? units : 0) * 2);
    for (int32_t i = 0; i < units; ++i)
        Store16BE(bytes.data() + 2 * i, path.GetUniChar(i + 1));
    return WritePrefValue(kDataPathPrefType, kDataPathPrefId, bytes.data(),
                          static_cast<int32_t>(bytes.size()), true);
}

// The user confirms by typing the structure's stamp exactly. A missing structure stamp refuses
// without a dialog; a missing data stamp is shown as empty.
bool ConfirmDataLink(ConstStr255Param structureStamp, ConstStr255Param dataStamp) {
    if (!structureStamp) return false;
    Str255 typed = {0};
    static const unsigned char kEmpty[1] = {0};
    if (!DbFilesDialogs().RunDataLinkDialog(structureStamp, dataStamp ? dataStamp : kEmpty, typed))
        return false;
    return SameStamp(typed, structureStamp);
}

// Neither side stamped: accepted. Both stamped: accepted when equal. Data file alone stamped:
// refused. Structure alone stamped: the user may bind the data file, given the rights. Nothing is
// stored here; relinked tells the caller that the structure's stamp has to be written to the data
// file.
bool CompareLinkStamps(DatabaseOpenState& state, bool structureHasStamp,
                       ConstStr255Param structureStamp, bool dataHasStamp,
                       ConstStr255Param dataStamp, bool* relinked) {
    if (relinked) *relinked = false;
    // The error is set after the alert, so that it is the value left in gLastError.
    auto refuse = [](OSErr err, int16_t list, int16_t item) {
        AlertItem(list, item);
        SetEngineError(err);
        return false;
    };
    if (!structureHasStamp) {
        if (!dataHasStamp) {
            SetEngineError(noErr);
            return true;
        }
        return refuse(kErrLinkRefused, kLinkTextsList, kLinkRefusedItem);
    }
    if (dataHasStamp) {
        if (SameStamp(structureStamp, dataStamp)) {
            SetEngineError(noErr);
            return true;
        }
        return refuse(kErrLinkRefused, kLinkTextsList, kLinkRefusedItem);
    }
    // The data file has no stamp: its designer or administrator may bind it.
    IDbFilesSecurity& security = DbFilesSecurity();
    // The login's result is not looked at: the two tests that follow decide.
    if (!state.fUserLoggedIn) security.LogInStartupUser(state);
    if (!security.ProcessHasUserToken())
        return refuse(kErrNoRightToLink, kLoginTextsList, kNoUserTokenItem);
    if (!security.CurrentUserIsDesignerOrAdmin())
        return refuse(kErrNoRightToLink, kLoginTextsList, kNotDesignerItem);
    Str255 question;
    GetDbFilesText(kLinkTextsList, kLinkQuestionItem, question);
    static const unsigned char kEmpty[1] = {0};
    // The stamp dialog opens after a yes to the question; a no to either ends in the refusal
    // below.
    if (DbFilesDialogs().AskYesNo(question) && ConfirmDataLink(structureStamp, kEmpty)) {
        if (relinked) *relinked = true;
        SetEngineError(noErr);
        return true;
    }
    return refuse(kErrLinkRefused, kLinkTextsList, kLinkRefusedItem);
}

// fromCompanion chooses where the data file's stamp is read and, after a new link, written. When
// the companion or the document cannot be had, the data file counts as having no stamp.
bool CheckDataStructureLink(DatabaseOpenState& state, bool fromCompanion) {
    Str255 structureStamp = {0};
    const bool structureHas = ReadStructureLinkStamp(structureStamp) == noErr;
    Str255 dataStamp = {0};
    bool dataHas = false;
    // Taken before the companion is opened, since opening a resource file can change the current
    // one.
    const int16_t saved = CurResFile();
    int16_t companion = -1;
    Handle resource = nullptr;
    if (fromCompanion) {
        companion = OpenDataResourceFile(state.fDataSpec, state.fReadOnly ? fsRdPerm : fsRdWrPerm);
        if (companion != -1) {
            UseResFile(companion);
            // Get1Resource searches the current file alone, so a stamp of the same type in another
            // open file is not picked up.
            resource = Get1Resource(kLinkStampType, kOldDataLinkStampId);
            dataHas = StampOfResource(resource, dataStamp);
        }
    } else if (VPrefsXMLData* prefs = Preferences(state)) {
        dataHas = prefs->GetLinkStamp(dataStamp) == 0;
    }
    bool relinked = false;
    const bool accepted =
        CompareLinkStamps(state, structureHas, structureStamp, dataHas, dataStamp, &relinked);
    // Kept because storing the stamp and closing the companion may change gLastError; it is put
    // back at the end.
    const OSErr decision = gLastError;
    if (accepted && relinked) {
        if (!fromCompanion) {
            if (VPrefsXMLData* prefs = Preferences(state))
                // A stamp not written asks again at the next open
                (void)prefs->SetLinkStamp(structureStamp);
        } else if (companion != -1) {
            if (resource) {
                // Room for the length byte and the text: a stamp of 5 characters takes 6 bytes. If
                // the handle cannot be resized, the old stamp stays as it was.
                SetHandleSize(resource, structureStamp[0] + 1);
                if (MemError() == noErr) {
                    std::memcpy(*resource, structureStamp, size_t(structureStamp[0]) + 1);
                    ChangedResource(resource);
                }
            } else if (Handle h = NewHandle(structureStamp[0] + 1)) {
                std::memcpy(*h, structureStamp, size_t(structureStamp[0]) + 1);
                static const unsigned char kNoName[1] = {0};
                AddResource(h, kLinkStampType, kOldDataLinkStampId, kNoName);
                // Once added, the handle belongs to the resource map; if adding failed it is still
                // ours and must be disposed of.
                if (ResError() == noErr)
                    resource = h;
                else
                    DisposeHandle(h);
            }
            // A read-only open keeps the new stamp in the map in memory.
            if (resource && !state.fReadOnly) WriteResource(resource);
        }
    }
    if (fromCompanion) {
        if (resource) ReleaseResource(resource);
        UseResFile(saved);
        if (companion != -1) CloseResFile(companion);
    }
    SetEngineError(decision);
    return accepted;
}

// Sets the stamp in the document before removing the old resource, so a failure between the two
// leaves it in both places rather than in neither. -1 means there was no companion or stamp, or a
// step failed.
int16_t MoveOldDataStructureLink(DatabaseOpenState& state) {
    const int16_t saved = CurResFile();
    const int16_t companion =
        OpenDataResourceFile(state.fDataSpec, state.fReadOnly ? fsRdPerm : fsRdWrPerm);
    if (companion == -1) return -1;
    UseResFile(companion);
    int16_t result = -1;
    if (Handle h = Get1Resource(kLinkStampType, kOldDataLinkStampId)) {
        Str255 stamp;
        StampOfResource(h, stamp);
        VPrefsXMLData* prefs = Preferences(state);
        if (prefs && prefs->SetLinkStamp(stamp) == 0) {
            RemoveResource(h);
            if (ResError() == noErr) {
                // RemoveResource takes the handle out of the map without freeing it, so it is
                // disposed of here; when removal fails the map still owns it and it is released
                // instead.
                DisposeHandle(h);
                result = 0;
            } else {
                ReleaseResource(h);
            }
        } else {
            ReleaseResource(h);
        }
    }
    if (!state.fReadOnly) {
        UpdateResFile(companion);
        // Read at once, before another Resource Manager call replaces it.
        const OSErr updated = ResError();
        // A move the disk did not take is no move: the stamp may be in neither place.
        const OSErr synced = FlushDatabaseVolumes(&state.fData);
        // A disk error takes the place of either result, 0 or -1, and the update's error goes
        // before the flush's.
        if (updated != noErr)
            result = updated;
        else if (synced != noErr)
            result = synced;
    }
    UseResFile(saved);
    CloseResFile(companion);
    return result;
}

// Calls the overload that takes a path store, not itself; the same holds for
// SaveDataPathPreference below.
int16_t SaveStructurePathPreference(DatabaseOpenState& state) {
    StatePathStore store(state);
    return SaveStructurePathPreference(store);
}

OSErr SaveDataPathPreference(DatabaseOpenState& state) {
    StatePathStore store(state);
    return SaveDataPathPreference(store);
}

namespace {

// Compares unit by unit without normalising: a composed é is one unit, e with a combining accent
// is two, so they differ.
bool SameUnits(const VString& a, const VString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    for (int32_t i = 1; i <= a.GetLength(); ++i)
        if (a.GetUniChar(i) != b.GetUniChar(i)) return false;
    return true;
}

// Whether the last component of a path is text that normalisation to the composed form changes.
bool IsDecomposedName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is taken as the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    CFStringRef text = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    if (!text) return false;
    CFMutableStringRef composed = CFStringCreateMutableCopy(nullptr, 0, text);
    bool decomposed = false;
    if (composed) {
        CFStringNormalize(composed, kCFStringNormalizationFormC);
        // With no options the comparison is literal, so composed and decomposed forms of one name
        // count as different.
        decomposed = CFStringCompare(text, composed, 0) != kCFCompareEqualTo;
        CFRelease(composed);
    }
    CFRelease(text);
    return decomposed;
}

} // namespace

// Tries the whole round trip without storing anything: build the text, check its length, convert
// it to the Mac character set and back, then resolve it against the structure's folder. cause must
// not be null and is set on failure alone.
bool DataPathReadsBack(const FSSpec& structure, const FSSpec& data, const std::string& givenPath,
                       std::string* cause) {
    VText text;
    if (!BuildDataPathText(structure, data, text)) {
        *cause = IsDecomposedName(givenPath)
                     ? "its name is in decomposed form: the structure keeps its data file's path "
                       "in the Mac character set, where it reads back composed, which on Linux "
                       "names another file"
                     : "the structure keeps its data file's path in the Mac character set, which "
                       "cannot hold this name";
        return false;
    }
    if (text.GetLength() > kStoredDataPathLimit) {
        *cause = "the structure keeps its data file's path in " +
                 std::to_string(kStoredDataPathLimit) + " characters at most, and this one takes " +
                 std::to_string(text.GetLength());
        return false;
    }
    // Read back as the open reads it: the stored text in the Mac character set (every
    // character of it there, folders' names too), then the file it names.
    Str255 stored = {0};
    // A character the Mac set lacks cannot come back as the same unit, so comparing after the
    // return conversion finds it.
    text.ToPString(stored, kStoredDataPathLimit, kCharSetMac);
    VText mac;
    if (!mac.FromPString(stored, kCharSetMac) || !SameUnits(mac, text)) {
        *cause = "the structure keeps its data file's path in the Mac character set, which "
                 "cannot hold this path";
        return false;
    }
    FSSpec back = {};
    const OSErr made = MakeSpecRelativeToFolder(ColonPathFromStored(TextOfPString(stored)),
                                                FolderPathOfSpec(structure), &back);
    Str255 backName = {0}, dataName = {0};
    // fnfErr is accepted so that a data file not yet on disk can pass. Volume and folder are
    // compared first, then the full names; dataName[0] + 1 bytes include the length byte, so names
    // of different lengths never match.
    const bool same = (made == noErr || made == fnfErr) && back.vRefNum == data.vRefNum &&
                      back.parID == data.parID && FSpGetFullName(&back, backName) == noErr &&
                      FSpGetFullName(&data, dataName) == noErr &&
                      std::memcmp(backName, dataName, size_t(dataName[0]) + 1) == 0;
    if (!same) {
        *cause = "the structure would read its data file's path back as \"" +
                 TextOfPString(stored) + "\", which names another file";
        return false;
    }
    return true;
}

// Without both files there is no path to keep, which counts as stored, so StoreDataPath then does
// nothing.
bool DataPathIsStored(const DatabaseOpenState& state) {
    if (!state.fHasStructure || !state.fHasDataFile) return true;
    VText path, stored;
    return BuildDataPathText(state.fStructureSpec, state.fDataSpec, path) &&
           ReadStoredDataPath(stored) == noErr && SameUnits(stored, path);
}

// Writes when the stored text differs from the one built now, leaving the structure untouched
// otherwise. bdNamErr means that no path text could be built.
OSErr StoreDataPath(DatabaseOpenState& state) {
    if (DataPathIsStored(state)) return noErr;
    VText path;
    if (!BuildDataPathText(state.fStructureSpec, state.fDataSpec, path)) return bdNamErr;
    return WriteStoredDataPath(path);
}

// Binds the shared routine to the pseudo resource file fileRef; the target lives for this call
// alone.
bool WriteNewStructureDefaults(DatabaseOpenState& state, int16_t fileRef) {
    PseudoDefaultsTarget target(fileRef);
    return WriteNewStructureDefaults(target, state.fStructureLists);
}
