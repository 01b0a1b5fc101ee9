/*
 * Drives the maintenance window: it shows the usage of the structure and data files and starts
 * checks, repairs and compactions. CanOpen creates and zeroes the form's variables, Opened fills
 * in the usage, and ObjectHit then maps each object's name to an operation. Data checks build a
 * request from a selection dialog, write into the window's one report and finish on the report
 * page, from which "bBack" returns. The report belongs to the window but is also reachable through
 * the context, so the destructor has to detach it there first.
 */
#include "maintenancewindow/AMaintainDial.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dbfiles/CompiledStructure.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/HierLists.h"
#include "maintenance/DataCheck.h"
#include "maintenance/DataCompaction.h"
#include "maintenance/DataSegmentUsage.h"
#include "maintenance/Recovery.h"
#include "maintenance/StructureCheck.h"
#include "maintenance/ToolsSettings.h"
#include "maintenancewindow/ADetailsDial.h"
#include "maintenancewindow/AIndexSelectDial.h"
#include "maintenancewindow/ASetPrefDial.h"
#include "maintenancewindow/ATableSelectDial.h"
#include "maintenancewindow/AToolsShowDamagesDial.h"
#include "maintenancewindow/DamageRegisters.h"
#include "maintenancewindow/MaintenanceLoopState.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/windows/WindowHelpers.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/VDate.h"

namespace {

// The operation kinds whose dates the history shows, in the order of its variables.
struct HistoryLine {
    int16_t kind;
    const char* variable;
};
constexpr HistoryLine kHistory[] = {
    {3, "vLastDCheck"},
    {4, "vLastDRepair"},
    {1, "vLastSCheck"},
    {2, "vLastSRepair"},
};

std::string IndexedText(int16_t item) {
    Str255 text = {0};
    GetIndStringCached(text, kMaintenanceWindowTexts, item);
    // The length comes from the leading byte, as the text is a Pascal string without a terminator.
    // If the call leaves it untouched, the zero length gives an empty string.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void SetIndexedString(AMaintainDial& window, const char* variable, int16_t item) {
    Str255 text = {0};
    GetIndStringCached(text, kMaintenanceWindowTexts, item);
    window.SetStringFromPString(variable, text);
}

void SetEmptyString(AMaintainDial& window, const char* variable) {
    const Str255 empty = {0};
    window.SetStringFromPString(variable, empty);
}

int16_t ObjectWidth(AMaintainDial& window, const char* name) {
    Rect r{0, 0, 0, 0};
    window.GetVariableRect(name, r);
    // If the rectangle is not filled in, the width is 0. ShortenPathToWidth then finds no form
    // that fits and leaves the path whole.
    return int16_t(r.right - r.left);
}

// While it lives, the window's port is current with the object's font, so that a path is
// measured as the object draws it.
class ObjectFontPort {
public:
    ObjectFontPort(AMaintainDial& window, const char* name) {
        // The port is saved before the test for a window, so the destructor has a port to restore
        // on both ways out.
        GetPort(&fSaved);
        WindowRef w = window.GetWindow();
        if (!w) return;
        fPort = GetWindowPort(w);
        SetPort(reinterpret_cast<GrafPtr>(fPort));
        fFont = GetPortTextFont(fPort);
        fSize = GetPortTextSize(fPort);
        fFace = GetPortTextFace(fPort);
        int16_t font = 0, size = 0;
        uint8_t style = 0, extra = 0;
        if (DialKzGetVariableFont(reinterpret_cast<DialKzRecord*>(window.GetReference()), name,
                                  &font, &size, &style, &extra)) {
            TextFont(font);
            TextSize(size);
            TextFace(style);
        }
    }
    ~ObjectFontPort() {
        // The font calls act on the current port, so the window's own font must be put back before
        // the saved port becomes current. With no window fPort is null and there is no font to
        // restore.
        if (fPort) {
            TextFont(fFont);
            TextSize(fSize);
            TextFace(fFace);
        }
        SetPort(fSaved);
    }
    ObjectFontPort(const ObjectFontPort&) = delete;
    ObjectFontPort& operator=(const ObjectFontPort&) = delete;

private:
    GrafPtr fSaved = nullptr;
    CGrafPtr fPort = nullptr;
    int16_t fFont = 0;
    int16_t fSize = 0;
    Style fFace = 0;
};

// The dialog's name of an object hit.
std::string NameOf(const VString& name) {
    char text[256] = {0};
    name.ToCString(text, sizeof text, kCharSetMac, nullptr);
    return text;
}

// Division by 1024 truncated toward zero, as the window shows sizes in KB.
double KilobytesOf(double bytes) {
    return std::trunc(bytes / 1024.0);
}

int32_t ClampedLong(double value) {
    // Written as a negated comparison so that a NaN, for which every comparison is false, also
    // ends here and does not reach the cast, where an out-of-range value is undefined.
    // 3000000000.0 is cut to INT32_MAX on the next line.
    if (!(value > -2147483648.0)) return INT32_MIN;
    if (value > 2147483647.0) return INT32_MAX;
    return int32_t(value);
}

// The area masks of the details dialog.
constexpr int32_t kAreaChosenTables = kDetailsRecords;
// The mask is 2 | 4 = 6. RunDataOperation compares its area with the two single masks, so this
// value falls through to its last branch.
constexpr int32_t kAreaEverything = kDetailsRecords | kDetailsIndexes;
constexpr int32_t kAreaChosenIndexes = kDetailsIndexes;

} // namespace

// --- what the window shows ---

void ShowOperationHistory(AMaintainDial& window) {
    for (const HistoryLine& line : kHistory) {
        int16_t day = 0, month = 0, year = 0;
        GetOperationDate(DataFileOf(window.Context()), line.kind, &day, &month, &year);
        VDate date(DateRecord{day, month, year});
        window.SetDate(line.variable, date);
    }
}

void ShortenPathToWidth(const char* path, int16_t width, Str255 result) {
    const size_t length = path ? std::strlen(path) : 0;
    auto toPString = [](const std::string& text, Str255 out) {
        const size_t n = std::min<size_t>(text.size(), 255);
        out[0] = uint8_t(n);
        std::memcpy(out + 1, text.data(), n);
    };
    const std::string whole(path ? path : "", length);
    // The whole path is stored first. Every exit that finds no shorter form that fits, including
    // the end of the loop, leaves the caller with it, even if it is too wide.
    toPString(whole, result);
    if (StringWidth(result) <= width) return;
    // The prefix: up to the first colon after the first character, or the second colon when one
    // follows it.
    size_t first = whole.find(':', 1);
    if (first == std::string::npos) return;
    size_t prefixEnd = first;
    const size_t second = whole.find(':', first + 1);
    if (second != std::string::npos) prefixEnd = second;
    const std::string prefix = whole.substr(0, prefixEnd + 1);
    Str255 candidate;
    // Drops folders after the prefix one by one until the text fits. "Disk:A:B:C:File" has the
    // prefix "Disk:A:" and is tried as "Disk:A:...:C:File", then as "Disk:A:...:File". A path with
    // fewer than three colons after its first character has no candidate and stays whole.
    for (size_t colon = whole.find(':', prefixEnd + 1); colon != std::string::npos;
         colon = whole.find(':', colon + 1)) {
        toPString(prefix + "..." + whole.substr(colon), candidate);
        if (StringWidth(candidate) <= width) {
            std::memcpy(result, candidate, size_t(candidate[0]) + 1);
            return;
        }
    }
}

void ShowSegmentDetails(AMaintainDial& window, int32_t segment) {
    DatabaseOpenState* db = OpenDatabase();
    const DataSegment* s =
        db && db->fHasDataFile ? GetDataSegment(db->fData, segment + 1) : nullptr;
    // The segment argument counts from 0, GetDataSegment from 1. With no such segment the
    // variables keep what they showed before.
    if (!s) return;
    int64_t length = 0;
    // A segment without an open file, or one whose size cannot be read, is shown with length 0.
    if (s->fFile == 0 || FSGetForkSize(s->fFile, &length) != noErr) length = 0;
    window.SetReal("vSegSizeBytes", double(length));
    window.SetReal("vSegSizeK", double(uint64_t(length) >> 10));
    // The free space of the segment's volume; a volume that does not answer has none.
    FSVolumeInfo info;
    std::memset(&info, 0, sizeof info);
    int64_t free = 0;
    if (FSGetVolumeInfo(s->fSpec.vRefNum, 0, nullptr, kFSVolInfoGettableInfo, &info, nullptr,
                        nullptr) == noErr)
        free = int64_t(info.freeBytes);
    // The volume's free count is unsigned. One with its top bit set turns negative in the signed
    // variable, and this replaces it before it is shown as bytes and shifted to KB.
    if (int32_t(uint64_t(free) >> 32) < 0) free = kLargestShownFreeBytes;
    window.SetReal("vFreeBytes", double(free));
    window.SetReal("vFreeK", double(free >> 10));
    // A segment that reached its own size limit takes no more records.
    const bool full = s->fMaximumSize > 0 && s->fEnd >= s->fMaximumSize;
    if (full)
        SetIndexedString(window, "vOneSegStatus", kWindowSegmentFull);
    else
        SetEmptyString(window, "vOneSegStatus");
}

void ShowDataFileUsage(AMaintainDial& window) {
    const int16_t width = ObjectWidth(window, "vDataSeg");
    // Both arrays are emptied before the loop, so segments of an earlier state do not remain below
    // a shorter list.
    window.DeleteArrayElements("vDataSeg", 1, kSegmentArrayRoom);
    window.DeleteArrayElements("vDataSize", 1, kSegmentArrayRoom);
    DatabaseOpenState* db = OpenDatabase();
    double used = 0, total = 0;
    int32_t percent = 0;
    if (db && db->fHasDataFile) {
        const int32_t count = DataSegmentCount(db->fData);
        for (int32_t n = 1; n <= count; ++n) {
            const DataSegment* s = GetDataSegment(db->fData, n);
            if (!s) break;
            Str255 full = {0};
            FileSpecToPathText(full, &s->fSpec);
            char path[256] = {0};
            // A Pascal string holds at most 255 bytes, so the zeroed 256-byte buffer keeps a
            // terminator for the strlen in ShortenPathToWidth.
            std::memcpy(path, full + 1, full[0]);
            Str255 shown = {0};
            {
                // The inner block limits the font change to the measuring; port and font are
                // restored before the dialog's variables are set.
                ObjectFontPort measure(window, "vDataSeg");
                ShortenPathToWidth(path, width, shown);
            }
            window.SetArrayStringFromPString("vDataSeg", n, shown);
            window.SetArrayLong("vDataSize", n, s->fEnd / 1024);
        }
        ComputeDataSegmentUsage(db->fData, &used, &total, &percent);
    }
    window.SetLong("vDtUsage", percent);
    window.SetReal("vUsedDSBytes", used);
    window.SetLong("vUsedDSK", ClampedLong(KilobytesOf(used)));
    window.SetReal("vFreeDSBytes", total - used);
    // The difference is taken before truncation. With total 5000 and used 3000 it is 4.88 - 2.93,
    // shown as 1, although the total shows 4 and the used space 2. The three KB figures need not
    // add up.
    window.SetLong("vFreeDSK", ClampedLong(std::trunc(total / 1024.0 - used / 1024.0)));
    window.SetReal("vTotalDSBytes", total);
    window.SetLong("vTotalDSK", ClampedLong(KilobytesOf(total)));
    // Details are shown for segment 0 and row 1 is selected next, which name the same segment, so
    // the list and the details agree after each refresh.
    ShowSegmentDetails(window, 0);
    window.SetLong("vDataSeg", 1);
    SetIndexedString(window, "vDCompStatus",
                     percent >= kCompactionAdvisedBelow ? kWindowDataCompactNotNeeded
                                                        : kWindowDataCompactAdvised);
}

int32_t StructureUsagePercent(int32_t used, int32_t total) {
    int64_t u = used, t = total;
    // Above 1024 bytes both values are reduced to whole KB before the division. Used 3000 of 4096
    // becomes 2 of 4 and gives 50, while used 512 of 1024 stays in bytes and also gives 50. The
    // 64-bit type keeps u * 100 from overflowing.
    if (t > 1024) {
        u >>= 10;
        t >>= 10;
    }
    // A file that is not open answers a total of 0.
    if (t <= 0) return 0;
    return int32_t(u * 100 / t);
}

void ShowStructureUsage(AMaintainDial& window) {
    DatabaseOpenState* db = OpenDatabase();
    Str255 shown = {0};
    if (db && db->fHasStructure) {
        Str255 full = {0};
        FileSpecToPathText(full, &db->fStructureSpec);
        char path[256] = {0};
        std::memcpy(path, full + 1, full[0]);
        const int16_t width = ObjectWidth(window, "vStructure");
        ObjectFontPort measure(window, "vStructure");
        ShortenPathToWidth(path, width, shown);
    }
    window.SetStringFromPString("vStructure", shown);
    int32_t data = 0, map = 0, total = 0;
    // Without an open database the reference is -1 and the outputs keep their zeros unless the
    // call sets them.
    PseudoGetResFileUsage(db ? db->fStructureResFile : int16_t(-1), &data, &map, &total);
    // The sum is formed in 64 bits and capped, because data and map can each fit an int32_t while
    // their sum does not.
    const int32_t used = int32_t(std::min<int64_t>(int64_t(data) + map, INT32_MAX));
    window.SetLong("vUsedSTBytes", used);
    window.SetLong("vUsedSTK", used / 1024);
    window.SetLong("vFreeSTBytes", total - used);
    // Here each figure is truncated before the subtraction, so used and free KB add up to the
    // total: total 4096 and used 3000 give 4 - 2 = 2, although only 1096 bytes are free.
    window.SetLong("vFreeSTK", total / 1024 - used / 1024);
    window.SetLong("vTotalSTBytes", total);
    window.SetLong("vTotalSTK", total / 1024);
    const int32_t percent = StructureUsagePercent(used, total);
    window.SetLong("vStUsage", percent);
    SetIndexedString(window, "vSCompStatus",
                     percent >= kCompactionAdvisedBelow ? kWindowStructureCompactNotNeeded
                                                        : kWindowStructureCompactAdvised);
}

// --- the requests ---

DataCheckRequest ChosenTablesRequest(const TableSelectEntry* entries, int32_t count, bool repair,
                                     Handle report) {
    DataCheckRequest request;
    request.fRepair = repair;
    // A null array counts as nothing chosen. With 2 of 5 tables selected the request holds two
    // entries, checks records and leaves fAllTables false; with 5 of 5 fAllTables is set and the
    // entries are listed as well.
    for (int32_t i = 0; entries && i < count; ++i)
        if (entries[i].fSelected) request.fSelection.push_back({entries[i].fTable, -1});
    const int32_t chosen = int32_t(request.fSelection.size());
    request.fCheckRecords = chosen > 0;
    request.fAllTables = chosen == count;
    request.fCheckIndexes = false;
    request.fAllIndexes = false;
    request.fReportStream = report;
    return request;
}

DataCheckRequest ChosenIndexesRequest(const uint8_t* selected, int32_t count, bool repair,
                                      Handle report) {
    DataCheckRequest request;
    request.fRepair = repair;
    request.fCheckRecords = false;
    request.fAllTables = false;
    // The bytes count indexes from 0, the request from 1: bytes 1, 0, 1 give the list 1, 3. As 2
    // differs from the count of 3, fAllIndexes stays false.
    for (int32_t i = 0; selected && i < count; ++i)
        if (selected[i]) request.fIndexes.push_back(i + 1);
    const int32_t chosen = int32_t(request.fIndexes.size());
    request.fCheckIndexes = chosen > 0;
    request.fAllIndexes = chosen == count;
    request.fReportStream = report;
    return request;
}

DataCheckRequest EverythingRequest(bool repair, Handle report) {
    DataCheckRequest request;
    request.fRepair = repair;
    request.fCheckRecords = true;
    request.fAllTables = true;
    request.fCheckIndexes = true;
    request.fAllIndexes = true;
    request.fReportStream = report;
    return request;
}

StructureCheckRequest WindowStructureRequest(bool repair) {
    StructureCheckRequest request;
    request.autoStart = 0;
    request.discardUnreferenced = 0;
    // Only the Designer or the Administrator reaches the window: no second login.
    request.askLogin = 0;
    request.mode = repair ? kRepairMode : kCheckMode;
    // No selection is passed, so the pointer is null and its count must stay 0 with it.
    request.selection = nullptr;
    request.selectionCount = 0;
    return request;
}

// Each area's choice is set to the damage level found for it. An area outside the mask keeps its
// choice, so damage that was not part of the check does not preselect a repair.
void SetChoicesForCheckedAreas(MaintenanceContext& context, int32_t mask) {
    // The choice the damages dialog preselects for each level: 1 the registered damage, 2 all,
    // 3 the compaction.
    if (mask & kDetailsRecords) context.fDataChoice = context.fDataLevel;
    if (mask & kDetailsIndexes) context.fIndexChoice = context.fIndexLevel;
}

// --- the dialog ---

AMaintainDial::AMaintainDial(VFrame* owner, MaintenanceContext& context)
    : VDialKz(owner, kMaintenanceWindowForm, true), fContext(context) {
    SetWindowKind(kMaintenanceWindowType, false, false, 1);
    int16_t page = GetCurrentPage();
    // The report needs a page to return to, and pages count from 1, so a smaller answer is raised
    // to 1.
    if (page < 1) page = 1;
    fReport = NewMaintenanceReport(this, kMaintenanceReportPage, page);
    fContext.fReport = fReport;
    fPages = HListInit(false, kMaintenancePageTextLength);
    // The window can exist without its page list: TurnToChosenPage tests the list before using it.
    if (!fPages) return;
    fPages->dialogMode = 0;
    for (int32_t n = 1; n <= kMaintenancePageCount; ++n) {
        Str255 text = {0};
        GetIndStringCached(text, kMaintenanceWindowTexts, int16_t(kWindowFirstPageText + n - 1));
        // Each item's reference is its page number, which TurnToChosenPage reads back to choose
        // the page. An item that cannot be added is skipped and the numbers of the others do not
        // shift.
        if (!HListAppendItem(fPages, 0, text, n)) continue;
        if (HListItemHandle item = HListFindItem(fPages, n, true)) {
            (*item)->picture = n + kMaintenancePagePictureBase;
            (*item)->editable = 1;
        }
    }
    fPages->currentRow = 1;
}

AMaintainDial::~AMaintainDial() {
    HListDispose(fPages);
    fPages = nullptr;
    // The context is cleared before the report is disposed, so that it does not keep a pointer to
    // freed memory. A different report set there in the meantime is left alone.
    if (fContext.fReport == fReport) fContext.fReport = nullptr;
    DisposeMaintenanceReport(fReport);
    fReport = nullptr;
    // Another window may have been registered since; only a registration of this one is forgotten.
    if (MaintenanceWindow() == this) ForgetMaintenanceWindow();
}

bool AMaintainDial::CanOpen() {
    SetLong("vTab", HListReference(fPages));
    NewArrayText("vDataSeg");
    NewArrayLong("vDataSize");
    for (const char* name : {"vSegSizeBytes", "vSegSizeK", "vSegFreeBytes", "vSegFreeK", "vDtUsage",
                             "vUsedDSK", "vFreeDSK", "vTotalDSK"})
        SetLong(name, 0);
    for (const char* name : {"vUsedDSBytes", "vFreeDSBytes", "vTotalDSBytes"})
        SetReal(name, 0);
    ShowOperationHistory(*this);
    for (const char* name : {"vDCompStatus", "vOneSegStatus", "vStructure"})
        SetEmptyString(*this, name);
    for (const char* name : {"vStUsage", "vUsedSTBytes", "vUsedSTK", "vFreeSTBytes", "vFreeSTK",
                             "vTotalSTBytes", "vTotalSTK"})
        SetLong(name, 0);
    SetEmptyString(*this, "vSCompStatus");
    SetEmptyString(*this, "vReport");
    SetLong("bCompactS", 0);
    SetLong("bRepairS", 0);
    // The check box's variable exists before the form makes it, so that it can be disabled.
    SetLong("bDropCompiled", 0);
    DatabaseOpenState* db = OpenDatabase();
    // A structure found to be compiled only has its compaction and repair disabled, along with the
    // option that belongs to the compaction.
    if (db && DetectCompiledStructure(db->fStructureResFile) == kStructureCompiledOnly) {
        SetEnabled("bCompactS", false);
        SetEnabled("bRepairS", false);
        SetEnabled("bDropCompiled", false);
    }
    return true;
}

bool AMaintainDial::Opened() {
    // The usage is computed here and not in CanOpen because the paths are shortened to the width
    // of the form's objects, in their own font.
    ShowStructureUsage(*this);
    ShowDataFileUsage(*this);
    DatabaseOpenState* db = OpenDatabase();
    // With no open database the count is 0, which disables the index buttons just as a database
    // without indexes does.
    const int32_t indexes = db ? IndexDescriptorCount(db->fData.fIndexDescriptors) : 0;
    if (indexes <= 0) {
        SetEnabled("bCheckX", false);
        SetEnabled("bRepairX", false);
    }
    if (!fContext.fCompiled) SetEnabled("bDropCompiled", false);
    return true;
}

void AMaintainDial::ShowReport() {
    if (!fReport) return;
    // The current page must be noted before the window turns to the report page, since "bBack"
    // returns to it. The page list is hidden meanwhile and "bBack" shows it again.
    fReport->fSavedPage = GetCurrentPage();
    GotoPage(fReport->fReportPage);
    ShowHideVariable("vTab", false);
    // The text goes to the variable as the report's bytes: emptying it first opens the update
    // bracket that has the object redrawn.
    SetEmptyString(*this, "vReport");
    const std::string shown = ReportShownText(*fReport);
    // An empty text, or a handle that cannot be allocated, leaves the variable empty as set above.
    if (shown.empty()) return;
    Handle text = NewHandle(Size(shown.size()));
    if (!text) return;
    std::memcpy(*text, shown.data(), shown.size());
    DialKzSetText(reinterpret_cast<DialKzRecord*>(GetReference()), "vReport", text);
}

void AMaintainDial::TurnToChosenPage() {
    if (!HListIsValid(fPages)) return;
    HListItemHandle item = HListGetSelectedItem(fPages);
    if (!item) return;
    const int32_t page = (*item)->reference;
    // The reference is checked against the page range before the cast to int16_t, and the page
    // already shown is not turned to again.
    if (page >= 1 && page <= kMaintenancePageCount && page != GetCurrentPage())
        GotoPage(int16_t(page));
}

void AMaintainDial::OfferRepairs(int32_t mask, bool repair) {
    MaintenanceContext local;
    // The damage levels and repair choices go into a context of their own, so they do not alter
    // the window's. The report is shared with it.
    local.fDatabase = OpenDatabase();
    local.fCompiled = fContext.fCompiled;
    local.fReport = fContext.fReport;
    if (!AssessDamage(local.fDatabase, local.fStructureLevel, local.fDataLevel, local.fIndexLevel))
        return;
    // Damage counts only in the areas that were checked: with mask 2, damaged indexes alone open
    // no dialog.
    const bool found = ((mask & kDetailsRecords) && local.fDataLevel != kDamageNone) ||
                       ((mask & kDetailsIndexes) && local.fIndexLevel != kDamageNone);
    if (!found) return;
    if (!ShowDamageDetails(DataFileOf(local), mask, repair)) return;
    SetChoicesForCheckedAreas(local, mask);
    RunChosenRepairs(local);
}

void AMaintainDial::RunDataOperation(int32_t area, bool repair) {
    // Data operations need an open data file and a report; without either the click has no effect.
    DatabaseOpenState* db = OpenDatabase();
    if (!db || !db->fHasDataFile || !fReport) return;
    DataCheckRequest request;
    int16_t heading = kWindowEverythingHeading;
    if (area == kAreaChosenTables) {
        const int32_t tables = std::max<int32_t>(db->fTableCount, 0);
        // Allocation without exceptions lets a failure end the operation quietly through the test
        // below.
        std::unique_ptr<TableSelectEntry[]> entries(new (std::nothrow) TableSelectEntry[tables]);
        if (!entries && tables > 0) return;
        if (!SelectTables(&db->fData, entries.get(), tables, repair)) return;
        request = ChosenTablesRequest(entries.get(), tables, repair, nullptr);
        heading = kWindowChosenTablesHeading;
    } else if (area == kAreaChosenIndexes) {
        const int32_t indexes = IndexDescriptorCount(db->fData.fIndexDescriptors);
        if (indexes <= 0) return;
        std::vector<uint8_t> selected(size_t(indexes), 1);
        if (!SelectIndexes(&db->fData, selected.data(), indexes, repair)) return;
        request = ChosenIndexesRequest(selected.data(), indexes, repair, nullptr);
        heading = kWindowChosenIndexesHeading;
    } else {
        request = EverythingRequest(repair, nullptr);
    }
    // The report is restarted only after the selection dialog was accepted, so cancelling it
    // leaves the previous report untouched.
    RestartMaintenanceReport(*fReport);
    ReportAppendString(fReport, IndexedText(repair ? kWindowRepairHeading : kWindowCheckHeading) +
                                    IndexedText(heading));
    // The builders above were given a null stream. It is filled in only now, after the restart and
    // the heading, so the request carries the stream the report has at this point.
    request.fReportStream = fReport->fStream;
    const DataCheckOutcome outcome = CheckDataFile(db->fData, request);
    // A stopped check gets a closing line and no offer of repairs, since its findings may be
    // incomplete. The report is shown in either case.
    if (outcome.fStopped) {
        Str255 text = {0};
        GetIndStringCached(text, kMaintenanceWindowTexts, kWindowOperationStopped);
        ReportAppendPString(fReport, text);
    } else if (!repair) {
        OfferRepairs(area, repair);
    }
    ShowReport();
}

void AMaintainDial::RunCompaction(bool structure) {
    DatabaseOpenState* db = OpenDatabase();
    if (!db) return;
    CompactionJob job;
    job.fCompiled = fContext.fCompiled;
    job.fCompactStructure = structure ? 1 : 0;
    job.fCompactData = structure ? 0 : 1;
    // The check box is read only for a structure compaction; for the data file the option is
    // always 0.
    job.fDropCompiledCode = structure && GetLong("bDropCompiled") != 0 ? 1 : 0;
    const CompactionResult result = CompactDatabase(*db, job, CompactionProgress, true);
    // A data compaction changes only the data file's figures, so it refreshes those and leaves
    // before the structure's display and date stamp.
    if (!structure) {
        ShowDataFileUsage(*this);
        return;
    }
    ShowStructureUsage(*this);
    // Once the compiled code was dropped without error there is nothing left to drop, so the
    // option is cleared and disabled. After an error it stays available for another try.
    if (fContext.fCompiled && job.fDropCompiledCode && job.fCompactStructure &&
        result.fError == noErr) {
        SetEnabled("bDropCompiled", false);
        SetLong("bDropCompiled", 0);
    }
    StampOperationDate(&db->fData, kStampCompaction);
}

void AMaintainDial::RunStructureOperation(bool repair) {
    DatabaseOpenState* db = OpenDatabase();
    if (!db) return;
    (void)CheckStructureResources(*db, WindowStructureRequest(repair));
    // The state is detected after the repair has run, and a plain check leaves the counter alone.
    if (repair && DetectCompiledStructure(db->fStructureResFile) == kStructureCompiledWithMethods)
        IncrementCompileCounter(db->fStructureResFile);
}

void AMaintainDial::RunRepairByCompaction() {
    DatabaseOpenState* db = OpenDatabase();
    if (!db || !db->fHasDataFile || !fReport) return;
    RestartMaintenanceReport(*fReport);
    ReportAppendString(fReport,
                       IndexedText(kWindowRepairHeading) + IndexedText(kWindowByCompactionHeading));
    // Both globals are reset just before the scan, so that an error or stop request left by an
    // earlier operation is not taken for one of this run.
    gLastError = noErr;
    gStopRequest = 0;
    (void)RecoverDataByScan(db->fData, fReport->fStream);
    ShowReport();
    // The scan may have changed the data file, so its usage is read again whatever the outcome.
    ShowDataFileUsage(*this);
}

void AMaintainDial::ObjectHit(const VString& name, int16_t page) {
    const std::string object = NameOf(name);
    if (object == "vTab") {
        TurnToChosenPage();
    } else if (object == "vDataSeg" || object == "vDataSize") {
        // The path and size lists show the same segments row by row, so a hit in either selects by
        // its own row. Row 0 means no selection and is ignored; row 1 is passed on as segment 0.
        const int32_t selected = GetLong(object.c_str());
        if (selected > 0) ShowSegmentDetails(*this, selected - 1);
    } else if (object == "bCompactS" || object == "bCompactD") {
        RunCompaction(object == "bCompactS");
    } else if (object == "bSort") {
        // The table maintenance takes the database by reference, so it runs only when one is open.
        if (DatabaseOpenState* db = OpenDatabase()) MaintainChosenTable(*db);
    } else if (object == "bCheckS" || object == "bRepairS") {
        RunStructureOperation(object == "bRepairS");
    } else if (object == "bCheckT" || object == "bRepairT") {
        RunDataOperation(kAreaChosenTables, object == "bRepairT");
    } else if (object == "bCheckAll" || object == "bRepairAll") {
        RunDataOperation(kAreaEverything, object == "bRepairAll");
    } else if (object == "bCheckX" || object == "bRepairX") {
        RunDataOperation(kAreaChosenIndexes, object == "bRepairX");
    } else if (object == "bRepairTAG") {
        RunRepairByCompaction();
    } else if (object == "bSetPrefs") {
        (void)EditToolsPreferences(gToolsSettings);
    } else if (object == "bBack") {
        ShowHideVariable("vTab", true);
        if (fReport) GotoPage(fReport->fSavedPage);
    } else if (object == "bQuit") {
        // Only a flag is set here; the window is not closed by this code. "bReopen" sets the same
        // flag plus the restart request.
        AppState().shuttingDown = true;
    } else if (object == "bReopen") {
        AppState().shuttingDown = true;
        AppState().restartRequested = true;
    }
    (void)page;
    // Any of the operations above may have stamped a new date, so the history is read again after
    // every hit, including hits that ran nothing.
    ShowOperationHistory(*this);
}
