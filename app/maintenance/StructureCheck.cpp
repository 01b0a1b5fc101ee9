#include "maintenance/StructureCheck.h"

#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "access/PasswordTables.h"
#include "dbfiles/DataFileOpen.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/NewFilePlaces.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ScrambleKeys.h"
#include "dbfiles/StructureOpen.h"
#include "dbfiles/TableDefinitions.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/StructureCheckSupport.h"
#include "maintenance/StructureCompaction.h"
#include "maintenance/ToolsSettings.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"

using namespace structure_check;

// --- shared helpers ---

namespace structure_check {

std::string Text(int16_t list, int16_t item) {
    Str255 s;
    GetIndStringCached(s, list, item);
    return PText(s);
}

std::string Fill(std::string text, std::initializer_list<std::string> values) {
    size_t from = 0;
    for (const std::string& v : values) {
        const size_t at = text.find('^', from);
        if (at == std::string::npos) break;
        text.replace(at, 1, v);
        from = at + v.size();
    }
    return text;
}

std::string PText(const unsigned char* p) {
    return p ? std::string(reinterpret_cast<const char*>(p) + 1, p[0]) : std::string();
}

void ToPString(const std::string& text, unsigned char* out, int max) {
    const size_t n = std::min<size_t>(text.size(), size_t(max));
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text.data(), n);
}

std::string TypeText(ResType type) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(type >> (24 - 8 * i));
    return s;
}

std::vector<uint8_t> BytesOf(Handle h) {
    if (!h || !*h) return {};
    const Size n = GetHandleSize(h);
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + n);
}

Handle HandleOf(const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::string NameAt(const std::vector<uint8_t>& bytes, size_t at, size_t field) {
    if (at >= bytes.size()) return {};
    size_t n = std::min<size_t>(bytes[at], field - 1);
    n = std::min(n, bytes.size() - at - 1);
    return std::string(reinterpret_cast<const char*>(bytes.data()) + at + 1, n);
}

void WriteBytes(StructureCheckContext& c, ResType type, int16_t id,
                const std::vector<uint8_t>& bytes, const ResourceAttributes& attributes) {
    if (!Writing(c)) return;
    Handle h = HandleOf(bytes);
    if (!h) {
        c.result = memFullErr;
        return;
    }
    CopyResourceToNewFile(&h, attributes, type, id, c);
}

void WriteReplacement(StructureCheckContext& c, int index, ResType type, int16_t id) {
    if (!Writing(c)) return;
    Handle source = c.replacements[index];
    if (!source) {
        // Nothing to write in its place (no replacement form in the application): the new
        // file keeps the damage.
        ReportStructureProblem(c, type, id, nullptr, kMsgNotCopied, 0);
        c.damageKept = 1;
        return;
    }
    WriteBytes(c, type, id, BytesOf(source));
}

void LogSummary(StructureCheckContext& c, int16_t item, int32_t total, int32_t sound) {
    if (const int32_t category = CategoryOfSummary(item); category >= 0) {
        CheckCategory& counters = c.categories[category];
        counters.errors =
            int16_t(std::clamp<int32_t>(counters.errors + (total - sound), 0, INT16_MAX));
    }
    LogStructureCheckLine(
        c, Fill(Text(kCheckStepTextsList, item),
                {std::to_string(total), std::to_string(sound), std::to_string(total - sound)}));
}

int32_t UnreferencedPass(StructureCheckContext& c, std::initializer_list<ResType> types) {
    int32_t count = 0;
    for (const ResourceTableEntry& e : c.table) {
        if (e.visited || std::find(types.begin(), types.end(), e.type) == types.end()) continue;
        ++count;
        if (c.verbose) ReportStructureProblem(c, e.type, e.id, e.name, kMsgUnreferenced, 0);
    }
    c.unreferenced += count;
    // The unused tables, form lists and forms are the warnings of the first categories; the
    // other kinds count together.
    const ResType type = types.size() > 0 ? *types.begin() : 0;
    int16_t* warnings = type == kFIKz   ? &c.categories[0].warnings
                        : type == kTFKz ? &c.categories[1].warnings
                        : type == kFOKz ? &c.categories[2].warnings
                                        : &c.otherWarnings;
    *warnings = int16_t(std::min<int32_t>(*warnings + count, INT16_MAX));
    return count;
}

void LogUnreferencedCount(StructureCheckContext& c, int16_t item, int32_t count) {
    if (count != 0 || c.verbose)
        LogStructureCheckLine(c, Fill(Text(kCheckStepTextsList, item), {std::to_string(count)}));
}

void Mark(StructureCheckContext& c, ResType type, int16_t id) {
    FindResourceEntry(type, id, c).mark = 1;
}

namespace {

// The bits of the entry of (type, id) that a copy keeps.
ResourceAttributes StoredAttributes(CPseudoResFile& file, ResType type, int16_t id) {
    int16_t typeIndex = 0, entryIndex = 0;
    PseudoResMapEntry entry;
    ResType found = 0;
    if (!file.FindEntry(type, id, &typeIndex, &entryIndex, true) ||
        !file.GetEntry(typeIndex, entryIndex, &entry, &found))
        return {};
    return {true, uint16_t(entry.attributes & (kPseudoAttrScrambled | kPseudoAttrKeyVariant))};
}

} // namespace

Handle LoadOld(StructureCheckContext& c, ResType type, int16_t id, ResourceAttributes* attributes) {
    if (attributes) *attributes = {};
    PseudoUseResFile(c.oldFile);
    CPseudoResFile* file = PseudoFindResFile(c.oldFile);
    if (!file) return nullptr;
    Handle copy = nullptr;
    if (type == kFIKz) {
        // A table descriptor the open (or the run) has loaded holds, in memory, the loading's
        // table number and its links to other handles: the check judges and copies what the
        // file stores.
        copy = file->ReadPlainResourceCopy(type, id);
    } else if (Handle data = file->Get1Resource(type, id, true)) {
        copy = data;
        if (HandToHand(&copy) != noErr) copy = nullptr;
        file->MarkPurgeable(data);
    }
    if (copy && attributes) *attributes = StoredAttributes(*file, type, id);
    return copy;
}

} // namespace structure_check

int32_t StepOfCategory(int32_t category) {
    static const int32_t kSteps[kCheckCategoryCount] = {8, 8, 8, 8, 8, 4, 5, 3, 3, 2, 6, 7};
    return category >= 0 && category < kCheckCategoryCount ? kSteps[category] : -1;
}

int32_t CategoryOfSummary(int16_t item) {
    // Each summary has a check text and the repair text after it.
    static const int16_t kFirstItems[kCheckCategoryCount] = {65, 67, 69, 71, 73, 37,
                                                             42, 30, 32, 22, 51, 57};
    for (int32_t i = 0; i < kCheckCategoryCount; ++i)
        if (item == kFirstItems[i] || item == kFirstItems[i] + 1) return i;
    return -1;
}

// --- the language's and the forms' interfaces ---

namespace {

// What the language and the forms install for the check.
struct StructureCheckServices {
    ServiceSlot<IStructureCheckLanguage> language;
    ServiceSlot<IStructureCheckForms> forms;
};
StructureCheckServices gCheckServices;

} // namespace

int16_t IStructureCheckLanguage::CheckMethodResource(const DatabaseOpenState&, int16_t,
                                                     Handle method) {
    // The resource's own layout: a header, then lines that each lie inside it.
    const std::vector<uint8_t> b = BytesOf(method);
    FieldReader r(b.data(), b.size());
    const int16_t count = r.LoadS16BE(8);
    if (!r.ok()) return 32700;
    size_t at = 10;
    const int32_t lines = count < 0 ? -int32_t(count) : count;
    for (int32_t i = 0; i < lines; ++i) {
        const int16_t length = r.LoadS16BE(at);
        if (!r.ok() || length < 16 || !r.Fits(at + 2, size_t(length))) return 32700;
        at += 2 + size_t(length);
    }
    return 0;
}
void IStructureCheckLanguage::LineTokens(const uint8_t*, int32_t,
                                         std::vector<std::pair<int32_t, uint8_t>>*) {}
Handle IStructureCheckLanguage::BuildMethodFromText(const DatabaseOpenState&, const std::string&) {
    return NewHandleClear(10);
}
void SetStructureCheckLanguage(IStructureCheckLanguage* language) {
    gCheckServices.language.Install(language);
}
IStructureCheckLanguage& StructureCheckLanguage() {
    return gCheckServices.language.Get();
}

bool IStructureCheckForms::ListBoxMethodIds(const uint8_t*, int32_t, bool, std::vector<int16_t>*) {
    return false;
}
bool IStructureCheckForms::ConvertOldForm(int16_t, int16_t, int16_t) {
    return false;
}
void SetStructureCheckForms(IStructureCheckForms* forms) {
    gCheckServices.forms.Install(forms);
}
IStructureCheckForms& StructureCheckForms() {
    return gCheckServices.forms.Get();
}

// The window's default check dialog is a run without a dialog: it lives here, beside the run,
// so that the window's services below the check need nothing of it.
bool IMaintenanceWindowServices::RunStructureCheckDialog(StructureCheckContext& context) {
    FillStructureCheckSteps(context);
    RunStructureCheck(context);
    return true;
}

// --- the context ---

StructureCheckContext::StructureCheckContext() = default;

StructureCheckContext::~StructureCheckContext() {
    for (Handle& h : replacements) {
        if (h) DisposeHandle(h);
        h = nullptr;
    }
    std::fill(designer.begin(), designer.end(), uint8_t(0));
}

// --- machinery ---

namespace {

uint64_t EntryKey(ResType type, int16_t id) {
    return uint64_t(type) << 16 | uint16_t(id);
}

} // namespace

ResourceTableEntry* LookUpResourceEntry(ResType type, int16_t id, StructureCheckContext& c) {
    const auto it = c.tableIndex.find(EntryKey(type, id));
    return it == c.tableIndex.end() ? nullptr : &c.table[it->second];
}

void AddResourceEntry(const ResourceTableEntry& entry, StructureCheckContext& c) {
    // A duplicate id keeps its first entry, as a scan in table order finds it.
    c.tableIndex.emplace(EntryKey(entry.type, entry.id), c.table.size());
    c.table.push_back(entry);
}

ResourceTableEntry& FindResourceEntry(ResType type, int16_t id, StructureCheckContext& c) {
    if (ResourceTableEntry* e = LookUpResourceEntry(type, id, c)) return *e;
    c.scratch = ResourceTableEntry{};
    return c.scratch;
}

namespace {

void CleanName(const unsigned char* name, unsigned char* out) {
    const int n = name ? std::min<int>(name[0], kEntryNameMax) : 0;
    out[0] = uint8_t(n);
    for (int i = 1; i <= n; ++i)
        out[i] = name[i] < 32 ? uint8_t('?') : name[i];
}

} // namespace

Handle VisitResource(ResType type, int16_t id, const unsigned char* name, ResType, int16_t,
                     StructureCheckContext& c, ResourceAttributes* attributes) {
    if (attributes) *attributes = {};
    ResourceTableEntry* entry = LookUpResourceEntry(type, id, c);
    Handle data = nullptr;
    if (entry) {
        if (name) CleanName(name, entry->name);
        if (entry->state != 1) {
            data = LoadOld(c, type, id, attributes);
            if (!data) {
                entry->state = 2;
                ReportStructureProblem(c, type, id, entry->name, kMsgMissing, 0);
            }
        }
        entry->visited = 1;
    } else {
        ResourceTableEntry added;
        added.type = type;
        added.id = id;
        added.visited = 1;
        added.state = 1;
        CleanName(name, added.name);
        AddResourceEntry(added, c);
        ReportStructureProblem(c, type, id, added.name, kMsgNotInMap, 0);
    }
    if (c.result != 0 && data) {
        DisposeHandle(data);
        data = nullptr;
    }
    return data;
}

void CopyResourceToNewFile(Handle* data, const ResourceAttributes& attributes, ResType type,
                           int16_t id, StructureCheckContext& c) {
    c.level = 0;
    Handle h = *data;
    *data = nullptr;
    ResourceAttributes kept = attributes;
    if (!h) h = LoadOld(c, type, id, &kept);
    if (!Writing(c)) {
        if (h) DisposeHandle(h);
        PseudoUseResFile(c.oldFile);
        return;
    }
    if (!h) {
        if (type != kPAKz) ReportStructureProblem(c, type, id, nullptr, kMsgNotCopied, 0);
        c.result = gPseudoLastError != noErr ? gPseudoLastError : OSErr(memFullErr);
        PseudoUseResFile(c.oldFile);
        return;
    }
    PseudoUseResFile(c.newFile);
    // A resource written twice (a step's repair after a copy) keeps the last.
    if (Handle old = PseudoGet1Resource(type, id)) {
        PseudoRemoveResource(old);
        DisposeHandle(old);
    }
    PseudoAddResource(h, type, id);
    const bool added = gPseudoLastError == noErr;
    // A scrambled resource stays scrambled, with the key it had.
    if (added && kept.known && (kept.bits & kPseudoAttrScrambled))
        PseudoSetResScramble(h, (kept.bits & kPseudoAttrKeyVariant) != 0);
    if (gPseudoLastError != noErr) {
        const OSErr err = gPseudoLastError;
        if (!added) DisposeHandle(h);
        if (type != kPAKz) ReportStructureProblem(c, type, id, nullptr, kMsgNotWritten, 0);
        c.result = err;
    } else if (type == kCCKz && !c.copiedMethods.empty()) {
        c.copiedMethods[size_t(int32_t(id) + 32768)] = 1;
    }
    PseudoUseResFile(c.oldFile);
}

void LogStructureCheckLine(StructureCheckContext& c, const std::string& text) {
    if (!c.logOn) return;
    c.report.append(size_t(std::clamp<int>(c.level, 0, 15)), '\t');
    c.report += text;
    c.report += '\r';
    if (IsMaintenanceLogOpen()) {
        unsigned char line[256];
        ToPString(text, line, 255);
        (void)AppendMaintenanceLogFileLine(line, true);
    }
}

void ReportStructureProblem(StructureCheckContext& c, ResType type, int16_t id,
                            const unsigned char* name, int16_t message, int32_t extra) {
    if (c.mode == kCheckMode && message == kMsgDamaged)
        MaintenanceWindowServices().RegisterDamagedStructureObject(
            type, id, extra, name ? name : (const unsigned char*)"");
    if (message != kMsgSound && message != kMsgUnreferenced && message != kMsgRecovered)
        ++c.problems;
    if (!c.logOn) return;
    const int32_t limit = gToolsSettings.errorLimit;
    if (limit != 0 && GetMaintenanceLineCount() >= limit) return;
    if (message >= 32700 && message <= 32706) message = int16_t(message - 32700 + 23);
    if (message == 32707) message = kMsgMissing;
    // The line's indentation is the report's alone (LogStructureCheckLine gives it one tab per
    // level); the log file takes the line without it.
    LogStructureCheckLine(c, Fill(Text(kCheckMessagesList, message),
                                  {"", PText(name), TypeText(type), std::to_string(id)}));
    if (c.mode == kCheckMode && message != kMsgSound) {
        const int32_t count = CountMaintenanceLine();
        if (limit != 0 && count == limit) c.result = kCheckErrorLimit;
    }
}

int16_t StructureCheckProgress(int32_t current, int32_t total, StructureCheckContext& c) {
    const uint32_t now = TickCount();
    if (now - c.lastProgressTicks < 12 && current != 0 && current != total)
        return c.result != 0 ? kCheckStopped : 0;
    c.lastProgressTicks = now;
    int32_t percent = total > 0 ? int32_t(int64_t(current) * 100 / total) : 0;
    if (!(percent != c.lastPercent || current == 0 || current == total) || total <= 0)
        percent = -1;
    else
        c.lastPercent = percent;
    IMaintenanceWindowServices& window = MaintenanceWindowServices();
    do {
        if (window.ServeStructureCheckDialog(percent)) c.result = kCheckStopped;
        percent = -1;
    } while (c.paused && c.result == 0);
    if (gStopRequest && c.result == 0) c.result = kCheckStopped;
    return c.result != 0 ? kCheckStopped : 0;
}

// --- the request ---

namespace {

const ResType kAllTypes[] = {kCCKz, kPRKz, kWNKz, kTFKz, kFIKz, kFOKz, kLEKz, kList, kENKz, kLIBA,
                             kBAKz, kMEN4, kTPKz, kPICn, kPICT, kLiHe, kHEKz, kPAKz, kDBPR};

void AddGroup(StructureCheckContext& c, int flag, std::initializer_list<ResType> types) {
    if (c.groups[flag]) return;
    c.groups[flag] = 1;
    for (ResType t : types)
        if (std::find(c.types.begin(), c.types.end(), t) == c.types.end()) c.types.push_back(t);
}

void BuildTypeList(StructureCheckContext& c, const StructureCheckRequest& r) {
    bool any = false;
    if (r.selection && r.selectionCount > 0) {
        for (int32_t i = 0; i < r.selectionCount; ++i) {
            const uint8_t* s = r.selection + size_t(i) * kSelectedObjectSize;
            const ResType type = LoadU32BE(s);
            const ResType sub = LoadU32BE(s + 4);
            if (type == 0 || sub == 0) continue;
            any = true;
            if (type == kPAKz)
                AddGroup(c, 1, {kPAKz});
            else if (type == kLEKz || type == kList || type == kENKz)
                AddGroup(c, 2, {kLEKz, kList, kENKz});
            else if (type == kLIBA || type == kBAKz || type == kMEN4)
                AddGroup(c, 3, {kLIBA, kBAKz, kMEN4});
            else if (type == kDBPR || (type == kCCKz && sub == kDBPR))
                AddGroup(c, 4, {kDBPR, kCCKz});
            else if (type == kTPKz || (type == kCCKz && sub == kTPKz))
                AddGroup(c, 5, {kTPKz, kCCKz});
            else if (type == kPICn || type == kPICT)
                AddGroup(c, 6, {kPICn, kPICT});
            else if (type == kLiHe || type == kHEKz)
                AddGroup(c, 7, {kLiHe, kHEKz});
            else if (type == kPRKz || type == kWNKz || type == kTFKz || type == kFIKz ||
                     type == kFOKz ||
                     (type == kCCKz && (sub == kFIKz || sub == kFOKz || sub == kTFKz)))
                AddGroup(c, 8, {kCCKz, kPRKz, kWNKz, kTFKz, kFIKz, kFOKz});
        }
    }
    if (!any) {
        c.types.assign(std::begin(kAllTypes), std::end(kAllTypes));
        std::fill(std::begin(c.groups), std::end(c.groups), uint8_t(1));
    }
}

bool StructureNameHasKzB(const FSSpec& spec) {
    return PText(spec.name).find(".KzB") != std::string::npos;
}

void BuildResourceTable(StructureCheckContext& c) {
    Handle list = PseudoListResources(c.oldFile);
    if (!list) {
        c.result = memFullErr;
        return;
    }
    const std::vector<uint8_t> b = BytesOf(list);
    DisposeHandle(list);
    for (size_t at = 0; at + kPseudoResourceRecordSize <= b.size();
         at += kPseudoResourceRecordSize) {
        const ResType type = LoadU32BE(b.data() + at);
        if (std::find(c.types.begin(), c.types.end(), type) == c.types.end()) continue;
        ResourceTableEntry e;
        e.type = type;
        e.id = LoadS16BE(b.data() + at + 4);
        AddResourceEntry(e, c);
    }
}

// Flushes a file's forks to disk; the first flush that fails answers its error (a fork that
// cannot be opened is one the file does not have).
OSErr SyncFile(const FSSpec& spec) {
    OSErr first = noErr;
    int16_t ref = 0;
    if (FSpOpenDF(&spec, fsRdWrPerm, &ref) == noErr) {
        first = FSFlushFork(ref);
        const OSErr closed = FSClose(ref);
        if (first == noErr) first = closed;
    }
    if (FSpOpenRF(&spec, fsRdWrPerm, &ref) == noErr) {
        const OSErr flushed = FSFlushFork(ref);
        const OSErr closed = FSClose(ref);
        if (first == noErr) first = flushed != noErr ? flushed : closed;
    }
    return first;
}

void CloseNewFiles(StructureCheckContext& c, bool keep) {
    if (c.newCompanion != -1) {
        if (keep) {
            UpdateResFile(c.newCompanion);
            if (ResError() != noErr && c.result == 0) c.result = ResError();
        }
        CloseResFile(c.newCompanion);
        c.newCompanion = -1;
    }
    if (c.newFile != 0) {
        CPseudoResFile* file = PseudoFindResFile(c.newFile);
        const OSErr err = file ? file->Close(keep) : OSErr(noErr);
        if (keep && err != noErr && c.result == 0) c.result = err;
        c.newFile = 0;
    }
}

// A regular file that stood at a chosen name, kept under a temporary name beside it until both
// new files have their names.
struct SetAsideFile {
    FSSpec fAside = {};
    bool fSet = false;
};

// Renames a regular file at spec to a free temporary name; a free name or anything else there
// stays (MoveIntoPlace refuses what is no regular file).
OSErr SetAside(const FSSpec& spec, SetAsideFile* aside) {
    NewFilePlace place = NewFilePlace::kFree;
    OSErr err = FindNewFilePlace(spec, &place);
    if (err != noErr || place != NewFilePlace::kRegularFile) return err;
    FSSpec existing = {};
    err = FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &existing);
    if (err == noErr) err = TemporarySpec(spec, &aside->fAside);
    if (err == noErr) err = RenameNoReplace(existing, aside->fAside.name);
    aside->fSet = err == noErr;
    return err;
}

// The file set aside takes its name again (whatever a failed move left there goes first).
void PutBack(const FSSpec& spec, SetAsideFile& aside) {
    if (!aside.fSet) return;
    if (FileSpecExists(spec)) FSpDelete(&spec);
    // A name that cannot be given back leaves the file under its temporary name, kept.
    (void)RenameNoReplace(aside.fAside, spec.name);
    aside.fSet = false;
}

// The file set aside goes for good: the new file at spec replaced it (said on standard error).
void DropAside(const FSSpec& spec, SetAsideFile& aside) {
    if (!aside.fSet) return;
    NoteReplacedFile(spec);
    FSpDelete(&aside.fAside);
    aside.fSet = false;
}

// Moves the new files from the private folder to the chosen names. The files that stood
// there step aside until both new files have their names; a failed move puts them back, so
// that a failure leaves the chosen names as they were.
OSErr PlaceNewFiles(StructureCheckContext& c) {
    // Nothing takes the chosen names unless both files are on the disk.
    OSErr err = SyncFile(c.madeSpec);
    if (err == noErr) err = SyncFile(c.madeCompanionSpec);
    if (err != noErr) return err;
    SetAsideFile structure, companion;
    err = SetAside(c.newSpec, &structure);
    if (err == noErr) err = SetAside(c.newCompanionSpec, &companion);
    if (err == noErr) err = MoveIntoPlace(c.madeSpec, c.newSpec);
    if (err == noErr) {
        err = MoveIntoPlace(c.madeCompanionSpec, c.newCompanionSpec);
        // The structure without its companion is no structure: it goes again.
        if (err != noErr) FSpDelete(&c.newSpec);
    }
    if (err != noErr) {
        PutBack(c.newSpec, structure);
        PutBack(c.newCompanionSpec, companion);
        return err;
    }
    DropAside(c.newSpec, structure);
    DropAside(c.newCompanionSpec, companion);
    return noErr;
}

// The new structure and companion in a private folder beside the chosen place.
void MakeNewFiles(StructureCheckContext& c) {
    FSRef parent;
    OSErr err = ParentFolderOf(c.newSpec, &parent);
    if (err == noErr) err = MakePrivateFolder(parent, "kzrepair", &c.folder);
    if (err == noErr) err = SpecInPrivateFolder(c.folder, c.newSpec.name, &c.madeSpec);
    if (err == noErr) {
        c.newFile = PseudoCreateNewResFile(&c.madeSpec, kStructureCreator, c.newKind);
        if (c.newFile == 0) err = gPseudoLastError != noErr ? gPseudoLastError : OSErr(ioErr);
    }
    if (err != noErr) {
        c.result = err;
        LogStructureCheckLine(c, Fill(Text(kCheckMessagesList, 16), {PText(c.newSpec.name)}));
        return;
    }
    BuildCompanionFileSpec(c.madeSpec, kStructureCompanionExtension, &c.madeCompanionSpec);
    err = CreateStructureResourceFile(c.madeSpec, c.newKind);
    if (err == noErr) {
        c.newCompanion = OpenStructureResourceFile(c.madeSpec, fsRdWrPerm);
        if (c.newCompanion == -1) err = ResError() != noErr ? ResError() : OSErr(resFNotFound);
    }
    if (err != noErr) {
        c.result = err;
        LogStructureCheckLine(c, Fill(Text(kCheckMessagesList, 17), {PText(c.newSpec.name)}));
    }
}

// Chooses the new file; false (result set) when the run ends here.
bool ChooseNewFile(StructureCheckContext& c) {
    const FSSpec& current = c.db->fStructureSpec;
    Str255 proposal, prompt;
    const bool compiled = c.noMethods && !StructureNameHasKzB(current);
    ProposeStructureName(current.name, compiled, proposal);
    c.newKind = compiled ? kCompiledStructureType : kStructureType;
    GetIndStringCached(prompt, kRepairPromptList, kRepairPromptItem);
    FSSpec chosen = {};
    if (DbFilesDialogs().PutFileDialog(c.newKind, prompt, proposal, nullptr, &chosen) ==
            FileDialogAnswer::kCancelled ||
        (chosen.vRefNum == current.vRefNum && chosen.parID == current.parID &&
         PText(chosen.name) == PText(current.name))) {
        c.result = kCheckStopped;
        return false;
    }
    c.newSpec = chosen;
    BuildCompanionFileSpec(chosen, kStructureCompanionExtension, &c.newCompanionSpec);
    // A file of the open database is never replaced.
    if (CheckNewFileChoice(*c.db, chosen) != noErr ||
        CheckNewFileChoice(*c.db, c.newCompanionSpec) != noErr) {
        c.result = kErrFileInUse;
        return false;
    }
    return true;
}

} // namespace

void FillStructureCheckSteps(StructureCheckContext& c) {
    static const CheckStepProc kProcs[kCheckStepCount] = {
        CheckResourceMap,           CheckPasswordTables,
        CheckChoiceLists,           CheckMenuBars,
        CheckDatabaseMethods,       CheckProjectMethodList,
        CheckPictureLibrary,        CheckHelpMessages,
        CheckTablesFormsAndMethods, RecoverUnreferencedMethods,
        CopyRemainingResources,     CopyCompanionResources};
    for (int i = 0; i < kCheckStepCount; ++i) {
        CheckStep& s = c.steps[i];
        s.id = i;
        s.run = kProcs[i];
        s.status = 0;
        if (i == 0)
            s.state = c.repair ? kStepOnLocked : kStepOn;
        else if (i <= 8)
            s.state = c.repair ? kStepOffLocked + c.groups[i] : kStepOn;
        else if (i == 9)
            s.state = kStepOff;
        else
            s.state = c.repair ? kStepOnLocked : kStepOffLocked;
    }
    AdjustStructureCheckSteps(c);
}

void AdjustStructureCheckSteps(StructureCheckContext& c) {
    if (c.noMethods)
        for (int i : {4, 5, 9})
            c.steps[i].state = kStepOffLocked;
    if (c.repair)
        for (int i : {10, 11})
            c.steps[i].state = kStepOnLocked;
    const bool methodSteps =
        (c.steps[4].state & 1) && (c.steps[5].state & 1) && (c.steps[8].state & 1);
    if (!methodSteps || c.noMethods)
        c.steps[9].state = kStepOffLocked;
    else if (c.steps[9].state == kStepOffLocked)
        c.steps[9].state = kStepOff;
    c.keepUnreferenced = c.repair ? uint8_t(c.steps[9].state != 0) : uint8_t(0);
    c.retokenise = uint8_t(c.repair && (c.steps[9].state & 1));
}

namespace {

// The data file of the database whose structure is checked, null when none is open.
const DataFileContext* DataFileOfCheck(const StructureCheckContext& c) {
    return c.db ? &c.db->fData : nullptr;
}

void RunChosenSteps(StructureCheckContext& c) {
    c.startTicks = TickCount();
    if (c.repair) {
        if (!ChooseNewFile(c)) return;
        MakeNewFiles(c);
        if (c.result != 0) return;
        MaintenanceWindowServices().ClearDamageRegisters(DataFileOfCheck(c),
                                                         kDamagedStructureRegister);
    }
    MaintenanceWindowServices().StampOperationDate(DataFileOfCheck(c), int16_t(c.repair ? 2 : 1));
    c.lastPercent = -1;
    c.paused = 0;
    c.lastProgressTicks = TickCount() - 13;
    BuildResourceTable(c);
    if (c.result != 0) return;
    if (c.repair) {
        // The new structure is written in the old one's byte order, under its version word and
        // with the keys of its scrambled resources.
        CPseudoResFile* old = PseudoFindResFile(c.oldFile);
        CPseudoResFile* fresh = PseudoFindResFile(c.newFile);
        if (old && fresh) {
            if (fresh->IsNative() != old->IsNative() && !fresh->SetNative(old->IsNative()))
                c.result = gPseudoLastError != noErr ? gPseudoLastError : OSErr(ioErr);
            fresh->SetVersion(old->GetVersion());
            fresh->SetKeyProvider(old->GetKeyProvider());
        }
    }
    IMaintenanceWindowServices& window = MaintenanceWindowServices();
    for (int i = 0; i < kCheckStepCount && c.result == 0; ++i) {
        CheckStep& s = c.steps[i];
        if (!(s.state & 1) || !s.run) continue;
        const uint8_t soundBefore = c.structureOK;
        c.level = 0;
        s.run(c);
        // A step fails when it stopped the run or found the structure damaged.
        s.status =
            c.result != 0 || (soundBefore && !c.structureOK) ? kStepStatusFailed : kStepStatusDone;
        window.SetCheckStepStatus(c, s.id, s.status);
    }
    PseudoUseResFile(c.oldFile);
}

} // namespace

void RunStructureCheck(StructureCheckContext& c) {
    RunChosenSteps(c);
    const int32_t problems = c.problems;
    // The dialog shows the closing statistics; the log gets the engine's closing lines.
    MaintenanceWindowServices().FinishStructureCheckReport(c, problems, false);
}

// --- the whole operation ---

namespace {

constexpr int32_t kPrefsFormatAt = 4;

void Beeps() {
    SysBeep(1);
    SysBeep(1);
}

// One call of CheckStructureResources: the run's context and what the call puts back at its
// end (the current pseudo file, the log it opened, the table list it made for the run).
struct StructureCheckCall {
    StructureCheckCall(DatabaseOpenState& database, StructureCheckOutcome* out)
        : db(database), outcome(out) {}
    DatabaseOpenState& db;
    StructureCheckOutcome* outcome;
    StructureCheckContext c;
    int16_t savedPseudo = 0;
    bool openedLog = false;
    Handle madeTableList = nullptr;
};

// The context from the request: the types and groups of the selection, the mode, the old
// files; the old structure becomes the current pseudo file.
void FillContextFromRequest(StructureCheckCall& call, const StructureCheckRequest& request) {
    StructureCheckContext& c = call.c;
    c.db = &call.db;
    BuildTypeList(c, request);
    c.autoStart = request.autoStart;
    c.mode = request.mode == kRepairMode ? kRepairMode : kCheckMode;
    c.maintenanceReport = request.report;
    c.repair = c.mode == kRepairMode;
    c.keepUnreferenced = request.discardUnreferenced ? 0 : 1;
    c.oldFile = call.db.fStructureResFile;
    c.oldCompanion = call.db.fStructureCompanion;
    call.savedPseudo = PseudoCurResFile();
    PseudoUseResFile(c.oldFile);
}

// The log, opened unless it is open already, and the lines that name the run. A database
// opened only to be read (a data file check, a compaction's source) gets no log: nothing is
// written beside it.
void OpenLogAndNameTheRun(StructureCheckCall& call) {
    StructureCheckContext& c = call.c;
    call.openedLog = !IsMaintenanceLogOpen() && !call.db.fReadOnly;
    if (call.openedLog) OpenMaintenanceLog();
    StartMaintenanceLineCount();
    const std::string name = PText(call.db.fStructureSpec.name);
    LogStructureCheckLine(c, "");
    LogStructureCheckLine(c, Fill(Text(kCheckMessagesList, c.repair ? 2 : 1), {name}));
    LogStructureCheckLine(c, "");
}

// A structure the open refused, or one whose 'PRKz' 0 is of another format, is not checked.
bool StructureIsRefused(StructureCheckCall& call) {
    if (call.db.fOlderStructureRefused || call.db.fOlderStructureSwapped) return true;
    Handle prefs = PseudoGet1Resource(kPRKz, 0);
    return prefs && *prefs &&
           (GetHandleSize(prefs) <= kPrefsFormatAt ||
            uint8_t((*prefs)[kPrefsFormatAt]) != kCheckableFormat);
}

// The refusal's alert; the log closed when this call opened it, the structure's volume
// flushed.
void RefuseStructure(StructureCheckCall& call) {
    AlertItem(kCheckMessagesList, 4);
    if (call.openedLog) CloseMaintenanceLog();
    (void)FlushVol(nullptr, call.db.fStructureSpec.vRefNum);
    PseudoUseResFile(call.savedPseudo);
}

// The replacements, the map of copied methods (a selection only), the old file's byte order,
// whether the structure holds compiled code and no method source.
void PrepareRun(StructureCheckCall& call, const StructureCheckRequest& request) {
    StructureCheckContext& c = call.c;
    c.noMethods =
        PseudoGet1Resource(kVART, 0) != nullptr && PseudoCount1Resources(kCCKz, true) == 0;
    PseudoUseResFile(c.oldFile);
    MakeReplacementResources(c);
    if (request.selection && request.selectionCount > 0) c.copiedMethods.assign(65536, 0);
    CPseudoResFile* old = PseudoFindResFile(c.oldFile);
    c.swapResources = old && !old->IsNative() ? 1 : 0;
    c.unreferenced = 0;
}

// During the open the tables are not loaded yet: the method checks need them, so a table list
// is made for the run from the structure's own 'PRKz' 0 and 'WNKz' 0; without them the run
// ends with kCheckMissingRoot.
void LoadTablesForTheRun(StructureCheckCall& call) {
    StructureCheckContext& c = call.c;
    DatabaseOpenState& db = call.db;
    if (c.result != 0 || db.fData.fTableList) return;
    Handle tablePrefs = PseudoGet1Resource(kPRKz, 0);
    Handle tableNames = PseudoGet1Resource(kWNKz, 0);
    const std::vector<uint8_t> p = BytesOf(tablePrefs);
    const int32_t count = p.size() >= 2 ? LoadS16BE(p.data()) : -1;
    if (!tablePrefs || !tableNames || count < 0 ||
        int64_t(p.size()) < kPrefsTablesAt + 14 + 14 * int64_t(count)) {
        c.structureOK = 0;
        c.result = kCheckMissingRoot;
    } else if (!(call.madeTableList = NewTableList(count))) {
        c.result = memFullErr;
    } else {
        for (int32_t t = 1; t <= count; ++t) {
            Handle d = nullptr;
            PseudoUseResFile(c.oldFile);
            if (LoadTableDescriptorTree(db, &d, LoadS16BE(p.data() + PrefsTableEntryAt(t))) !=
                    noErr ||
                !d)
                continue;
            SetDescriptorTableNumber(d, int16_t(t));
            GetTableEntry(call.madeTableList, t)->fDescriptor = ToRef32(d);
        }
        db.fData.fTableList = call.madeTableList;
        if (!db.fData.fTableNames) db.fData.fTableNames = tableNames;
    }
    PseudoUseResFile(c.oldFile);
}

// The check dialog runs the steps; a dialog that ends without acceptance stops the run, and a
// result the run held before it opened stands.
void RunTheDialog(StructureCheckContext& c) {
    if (c.result != 0) return;
    const int32_t before = c.result;
    const bool accepted = MaintenanceWindowServices().RunStructureCheckDialog(c);
    if (!accepted) c.result = kCheckStopped;
    if (before != 0) c.result = before;
}

// The table list made for the run goes; the new files are closed, and placed at the chosen
// names only when the repair succeeded; the private folder goes in every case.
void CleanUp(StructureCheckCall& call) {
    StructureCheckContext& c = call.c;
    DatabaseOpenState& db = call.db;
    const bool kept = c.repair && c.result == 0 && c.newFile != 0;
    if (call.madeTableList) {
        db.fData.fTableList = nullptr;
        if (db.fData.fTableNames && !db.fTableNamesResource) db.fData.fTableNames = nullptr;
        DisposeHandle(call.madeTableList);
        call.madeTableList = nullptr;
    }
    CloseNewFiles(c, kept);
    if (kept && c.result == 0) {
        const OSErr placed = PlaceNewFiles(c);
        if (placed != noErr) c.result = placed;
    }
    RemovePrivateFolder(c.folder);
    PseudoUseResFile(c.oldFile);
}

void NoteClosingItem(StructureCheckCall& call, int16_t item) {
    if (!call.outcome) return;
    call.outcome->closingList = kCheckMessagesList;
    call.outcome->closingItem = item;
}

// The closing lines of a run that went through: its time, then what it found.
void LogCompletedRun(StructureCheckCall& call) {
    StructureCheckContext& c = call.c;
    uint32_t elapsed = (TickCount() - c.startTicks) / 60;
    if (elapsed < 1) elapsed = 1;
    LogStructureCheckLine(c, "");
    LogStructureCheckLine(c, Fill(Text(kCheckMessagesList, 5),
                                  {std::to_string(elapsed / 60), std::to_string(elapsed % 60)}));
    if (elapsed > 120) Beeps();
    int16_t item = c.damageKept ? kRepairIncompleteItem : 13;
    if (!c.repair) item = !c.structureOK ? 15 : c.unreferenced != 0 ? 14 : 12;
    LogStructureCheckLine(c, Text(kCheckMessagesList, item));
    NoteClosingItem(call, item);
    if (c.passwordsReset) LogStructureCheckLine(c, Text(kCheckStepTextsList, 16));
}

// The closing line of a run that ended early, by its result; every end but a stop beeps,
// unless the dialog that showed the run has beeped already.
void LogEndedRun(StructureCheckCall& call) {
    StructureCheckContext& c = call.c;
    LogStructureCheckLine(c, "");
    int16_t item = 6;
    switch (c.result) {
    case kCheckMissingRoot:
        item = 8;
        break;
    case kCheckErrorLimit:
        item = 45;
        break;
    case kCheckStopped:
        item = 10;
        break;
    case memFullErr:
        item = 7;
        break;
    default:
        break;
    }
    LogStructureCheckLine(c, item == 6
                                 ? Fill(Text(kCheckMessagesList, 6), {std::to_string(c.result)})
                                 : Text(kCheckMessagesList, item));
    NoteClosingItem(call, item);
    if (c.result != kCheckStopped && !c.checkStarted) Beeps();
}

// The log closed when this call opened it; a repair's volume flushed, so that the new files'
// names are on the disk too (a failed flush is the run's answer); the report handed back.
void FinishCall(StructureCheckCall& call) {
    StructureCheckContext& c = call.c;
    if (c.repair && c.newSpec.name[0] != 0) {
        const OSErr flushed = FlushVol(nullptr, c.newSpec.vRefNum);
        if (flushed != noErr && c.result == 0) {
            c.result = flushed;
            LogEndedRun(call);
        }
    }
    if (call.openedLog) CloseMaintenanceLog();
    PseudoUseResFile(call.savedPseudo);
    if (call.outcome) call.outcome->report = c.report;
}

// Damage found is the answer whatever ended the run; a stop (result 1) is -128.
int16_t FinalResult(const StructureCheckContext& c) {
    if (!c.structureOK) return kCheckDamaged;
    if (c.result == 1) return kCheckStopped;
    return int16_t(c.result);
}

} // namespace

int16_t CheckStructureResources(DatabaseOpenState& db, const StructureCheckRequest& request,
                                StructureCheckOutcome* outcome) {
    gStopRequest = 0;
    if (request.askLogin) {
        const int16_t login = LoginBeforeMaintenance();
        if (login != 0) return login;
    }
    StructureCheckCall call(db, outcome);
    FillContextFromRequest(call, request);
    OpenLogAndNameTheRun(call);
    if (StructureIsRefused(call)) {
        RefuseStructure(call);
        return kCheckRefused;
    }
    PrepareRun(call, request);
    LoadTablesForTheRun(call);
    RunTheDialog(call.c);
    CleanUp(call);
    if (call.c.result == 0)
        LogCompletedRun(call);
    else if (call.c.result != 1)
        LogEndedRun(call);
    FinishCall(call);
    return FinalResult(call.c);
}

OSErr LoadTableDescriptorTree(DatabaseOpenState& db, Handle* out, int16_t id) {
    *out = nullptr;
    // The check reports damaged descriptors itself: the loader's abort flag is put back.
    const bool abort = db.fDefinitions.fAbort;
    db.fDefinitions.fAbort = false;
    gPseudoLastError = noErr;
    LoadTableFields(db.fDefinitions, out, id);
    const bool failed = db.fDefinitions.fAbort;
    db.fDefinitions.fAbort = abort;
    if (failed && !*out) return gPseudoLastError != noErr ? gPseudoLastError : OSErr(resNotFound);
    if (!*out) return gPseudoLastError != noErr ? gPseudoLastError : OSErr(resNotFound);
    SetDescriptorTableNumber(*out, 0);
    return noErr;
}

// --- replacements ---

void MakeReplacementResources(StructureCheckContext& c) {
    auto keep = [&](int index, Handle h) {
        c.replacements[index] = h;
        if (!h && index != kReplaceForm) c.result = memFullErr;
    };
    keep(kReplaceListDirectory, NewHandleClear(686));
    {
        // One item of at most 35 characters: item count, then the length-byte text.
        const std::string item = Text(kCheckMessagesList, 38).substr(0, 35);
        std::vector<uint8_t> b = {0, 1, uint8_t(item.size())};
        b.insert(b.end(), item.begin(), item.end());
        keep(kReplaceChoiceList, HandleOf(b));
    }
    keep(kReplaceMenuBar, NewHandleClear(18));
    {
        std::vector<uint8_t> b(24, 0);
        const std::string name = Text(kCheckMessagesList, 41).substr(0, 15);
        b[2] = uint8_t(name.size());
        std::memcpy(b.data() + 3, name.data(), name.size());
        keep(kReplaceMenu, HandleOf(b));
    }
    keep(kReplaceMethod,
         StructureCheckLanguage().BuildMethodFromText(*c.db, Text(kCheckMessagesList, 40)));
    {
        // A 100 x 60 picture frame holding the text, with 6 spare bytes.
        const std::string text = Text(kCheckMessagesList, 43);
        std::vector<uint8_t> b(10, 0);
        Append16BE(b, 0); // top-left of the frame already 0; bottom-right:
        b[6] = 0;
        b[7] = 60;
        b[8] = 0;
        b[9] = 100;
        b.resize(10);
        b.push_back(uint8_t(std::min<size_t>(text.size(), 255)));
        b.insert(b.end(), text.begin(), text.begin() + long(std::min<size_t>(text.size(), 255)));
        b.insert(b.end(), 6, 0);
        Store16BE(b.data(), uint16_t(b.size()));
        keep(kReplacePicture, HandleOf(b));
    }
    {
        const std::string help = Text(kCheckMessagesList, 44);
        keep(kReplaceHelp, HandleOf(std::vector<uint8_t>(help.begin(), help.end())));
    }
    {
        // The application's own replacement form, when it holds one.
        const int16_t saved = CurResFile();
        if (AppState().applicationResFileRef > 0) UseResFile(AppState().applicationResFileRef);
        static const unsigned char kSafeForm[] = "\rToolsSafeForm";
        Handle form = Get1NamedResource(kFOKz, kSafeForm);
        if (form) {
            Handle copy = form;
            if (HandToHand(&copy) != noErr) copy = nullptr;
            ReleaseResource(form);
            keep(kReplaceForm, copy);
        }
        UseResFile(saved);
    }
    {
        // Marker, one user, no group; the user's name; two rectangles of -1.
        std::vector<uint8_t> b(118, 0);
        Store16BE(b.data(), kPasswordTableMark);
        Store16BE(b.data() + 2, 1);
        const std::string user = Text(kDefaultUserNameList, 1).substr(0, 31);
        b[6 + kUserNameOffset] = uint8_t(user.size());
        std::memcpy(b.data() + 6 + kUserNameOffset + 1, user.data(), user.size());
        std::mt19937 random(std::random_device{}());
        for (int i = 1; i < kUserPasswordField; ++i)
            b[size_t(6 + kUserPasswordOffset + i)] = uint8_t(random());
        std::fill(b.begin() + 6 + kUserReservedOffset, b.begin() + 6 + kUserReservedOffset + 16,
                  uint8_t(0xFF));
        keep(kReplacePasswords0, HandleOf(b));
        std::vector<uint8_t> empty(6, 0);
        Store16BE(empty.data(), kPasswordTableMark);
        keep(kReplacePasswords1, HandleOf(empty));
    }
    keep(kReplaceFormList, NewHandleClear(6));
}

// --- the template resource ---

bool UpdateStructureTemplateResource(Handle prefs, bool) {
    if (!prefs || !*prefs || GetHandleSize(prefs) <= kPrefsFormatAt) return false;
    const uint8_t format = uint8_t((*prefs)[kPrefsFormatAt]);
    if (format < 10) return false;
    if (format != kCheckableFormat) {
        AlertItem(kOpenAlertsList, kOtherFormatItem);
        return false;
    }
    const int16_t pseudo = PseudoCurResFile();
    bool removed = false;
    if (gStructureResFile != -1) {
        const int16_t saved = CurResFile();
        UseResFile(gStructureResFile);
        if (Handle old = Get1Resource(kINKz, 0)) {
            RemoveResource(old);
            removed = ResError() == noErr;
            if (removed) DisposeHandle(old);
            UpdateResFile(gStructureResFile);
        }
        UseResFile(saved);
    }
    if (!removed) PseudoRemoveResourceByID(kINKz, 0, true);
    Handle source = GetResource(kINKz, 1);
    if (!source) return false;
    Handle copy = source;
    if (HandToHand(&copy) != noErr || !copy) return false;
    PseudoUseResFile(pseudo);
    PseudoAddResource(copy, kINKz, 0);
    if (gPseudoLastError != noErr) {
        DisposeHandle(copy);
        return false;
    }
    (void)PseudoUpdateResFile(pseudo);
    return true;
}
