#include "maintenancewindow/AToolsShowDamagesDial.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbfiles/DatabaseOpenState.h"
#include "maintenance/DataCheck.h"
#include "maintenance/Recovery.h"
#include "maintenance/StructureCheck.h"
#include "maintenancewindow/ADetailsDial.h"
#include "maintenancewindow/DamageRegisters.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/VUniString.h"

namespace {

constexpr char kForm[] = "FDProblem";

// The objects of an area: status, few, all, nothing, details.
struct AreaObjects {
    const char* fStatus;
    const char* fFew;
    const char* fAll;
    const char* fNothing;
    const char* fDetails;
};
constexpr AreaObjects kStructureObjects{"srStatus", "srFew", "srAll", "srNothing", "bSDetails"};
constexpr AreaObjects kDataObjects{"drStatus", "drFew", "drAll", "drNothing", "bDDetails"};
constexpr AreaObjects kIndexObjects{"xrStatus", "xrFew", "xrAll", "xrNothing", "bXDetails"};

std::string ItemText(int16_t item) {
    Str255 s = {0};
    GetIndStringCached(s, kDamageTextsList, item);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

bool Is(const VString& name, const char* text) {
    return name.CompareToCString(text, kCharSetMac, false) == 0;
}

// The table count of the open data file's table list, 0 without one.
int32_t OpenTableCount(const DataFileContext* db) {
    return db && db->fTableList ? TableListCount(db->fTableList) : 0;
}

// The index count the open data file's table directory holds; 0 without a directory.
int32_t DirectoryIndexCount(const DataFileContext* db) {
    if (!db || !db->fDirectory || !*db->fDirectory ||
        GetHandleSize(db->fDirectory) < kTableDirectoryHeaderSize)
        return 0;
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db->fDirectory), &header);
    return header.fIndexCount;
}

void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The structure check's selection records (268 bytes each, big-endian: type, sub-number, id,
// then the 256-byte name) of the register's entries.
std::vector<uint8_t> SelectionRecords(const DamagedStructureObject* entries, int32_t count) {
    std::vector<uint8_t> bytes(size_t(count) * kSelectedObjectSize, 0);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* p = bytes.data() + size_t(i) * kSelectedObjectSize;
        Put32(p, entries[i].fType);
        Put32(p + 4, uint32_t(entries[i].fSubNumber));
        Put32(p + 8, uint32_t(entries[i].fId));
        std::memcpy(p + 12, entries[i].fName, size_t(entries[i].fName[0]) + 1);
    }
    return bytes;
}

// Appends the CR-ended lines of a text to the report, one line each.
void AppendLines(MaintenanceReport* report, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\r', start);
        if (end == std::string::npos) end = text.size();
        ReportAppendString(report, text.substr(start, end - start));
        start = end + 1;
    }
}

void RepairStructure(MaintenanceContext& context) {
    DatabaseOpenState* database = context.fDatabase;
    DamagedStructureObject entries[kFewStructureObjects];
    const int32_t count = ReadDamagedStructureObjects(entries, kFewStructureObjects, nullptr);
    std::vector<uint8_t> selection;
    StructureCheckRequest request;
    request.autoStart = 1;
    request.mode = kRepairMode;
    // The Designer or the Administrator reached this dialog: no second login.
    request.askLogin = 0;
    if (count >= 1 && count <= kFewStructureObjects) {
        selection = SelectionRecords(entries, count);
        request.selection = selection.data();
        request.selectionCount = count;
    }
    ReportAppendString(context.fReport,
                       ItemText(kRepairHeadingText) + ItemText(kStructureFromDamagesText));
    if (!database) return;
    StructureCheckOutcome outcome;
    (void)CheckStructureResources(*database, request, &outcome);
    AppendLines(context.fReport, outcome.report);
}

void RepairData(MaintenanceContext& context) {
    DataFileContext* db = DataFileOf(context);
    Handle stream = context.fReport ? context.fReport->fStream : nullptr;
    if (context.fDataChoice == kRepairCompact || context.fIndexChoice == kRepairCompact) {
        ReportAppendString(context.fReport,
                           ItemText(kRepairHeadingText) + ItemText(kByCompactionText));
        if (db) (void)RecoverDataByScan(*db, stream);
        return;
    }
    std::string heading = ItemText(kRepairHeadingText);
    if (context.fDataChoice != kRepairNothing) heading += ItemText(kChosenTablesText);
    if (context.fDataChoice != kRepairNothing && context.fIndexChoice != kRepairNothing)
        heading += ", ";
    if (context.fIndexChoice != kRepairNothing) heading += ItemText(kChosenIndexesText);
    ReportAppendString(context.fReport, heading);

    DataCheckRequest request;
    request.fRepair = true;
    request.fCheckRecords = context.fDataChoice != kRepairNothing;
    request.fAllTables = context.fDataChoice == kRepairAll;
    DamagedRecordPair pairs[kFewRecords];
    const int32_t total =
        CollectDamagedRecords(db, OpenTableCount(db), pairs, kFewRecords, nullptr);
    for (int32_t i = 0; i < std::min(total, kFewRecords); ++i)
        if (pairs[i].fTable > 0 && pairs[i].fRecord >= 0)
            request.fSelection.push_back(DataCheckSelection{pairs[i].fTable, pairs[i].fRecord});
    request.fCheckIndexes = context.fIndexChoice != kRepairNothing;
    request.fAllIndexes = context.fIndexChoice == kRepairAll;
    if (request.fCheckIndexes) {
        int32_t indexes[kFewIndexes];
        const int32_t count = ReadDamagedIndexes(db, indexes, kFewIndexes, nullptr);
        for (int32_t i = 0; i < std::min(count, kFewIndexes); ++i)
            if (indexes[i] > 0) request.fIndexes.push_back(indexes[i]);
    }
    request.fReportStream = stream;
    if (db) (void)CheckDataFile(*db, request);
}

} // namespace

bool AssessDamage(const DatabaseOpenState* database, int32_t& structureLevel, int32_t& dataLevel,
                  int32_t& indexLevel) {
    structureLevel = dataLevel = indexLevel = kDamageNone;
    const DataFileContext* db = database ? &database->fData : nullptr;
    int32_t records = 0;
    bool unreadable = false;
    if (db && db->fTableList) {
        DamagedRecordPair pair;
        records = CollectDamagedRecords(db, OpenTableCount(db), &pair, 1, nullptr);
        unreadable = records == -1;
        records = std::max(records, 0);
    }
    int32_t index = -1;
    int32_t indexes = ReadDamagedIndexes(db, &index, 1, nullptr);
    DamagedStructureObject object;
    const int32_t objects = ReadDamagedStructureObjects(&object, 1, nullptr);
    unreadable = unreadable || indexes == -1 || objects == -1;

    if (objects > kFewStructureObjects)
        structureLevel = kDamageMany;
    else if (objects >= 1)
        structureLevel = kDamageFew;
    // An unusable index table: everything counts as damaged.
    if (db && db->fDirectory && DirectoryIndexCount(db) < 0) {
        records = kUnreliableRegister;
        indexes = kFewIndexes + 1;
    }
    if (records > kFewRecords)
        dataLevel = kDamageMany;
    else if (records >= 1)
        dataLevel = kDamageFew;
    if (indexes > kFewIndexes)
        indexLevel = kDamageMany;
    else if (indexes >= 1)
        indexLevel = kDamageFew;
    if ((db && db->fHeader.fConsistencyState != 0) || (database && database->fDataFileUnusable))
        dataLevel = indexLevel = kDamageNeedsCompaction;
    // A register that cannot be read: the whole structure is offered for repair.
    if (unreadable) structureLevel = kDamageMany;
    return structureLevel != kDamageNone || dataLevel != kDamageNone || indexLevel != kDamageNone;
}

int32_t RunDamagesDialog(MaintenanceContext& context) {
    context.fStartupAction = kStartupQuit;
    auto* dialog = new AToolsShowDamagesDial(nullptr, context);
    dialog->DoModal(0, 0);
    delete dialog;
    if (context.fStartupAction != kStartupRepaired) return context.fStartupAction;
    if (context.fCompiled) context.fStructureChoice = kRepairNothing;
    const bool pending = context.fStructureChoice != kRepairNothing ||
                         context.fDataChoice != kRepairNothing ||
                         context.fIndexChoice != kRepairNothing;
    return pending ? kStartupRepaired : kStartupQuit;
}

void RunChosenRepairs(MaintenanceContext& context) {
    if (context.fStructureChoice != kRepairNothing) RepairStructure(context);
    if (context.fDataChoice != kRepairNothing || context.fIndexChoice != kRepairNothing)
        RepairData(context);
}

AToolsShowDamagesDial::AToolsShowDamagesDial(VFrame* owner, MaintenanceContext& context)
    : VDialKz(owner, kForm, true), fContext(context) {
    fReport = NewMaintenanceReport(this, kDamagesReportPage, GetCurrentPage());
    fContext.fReport = fReport;
}

AToolsShowDamagesDial::~AToolsShowDamagesDial() {
    if (fContext.fReport == fReport) fContext.fReport = nullptr;
    DisposeMaintenanceReport(fReport);
}

void AToolsShowDamagesDial::SetItemText(const char* name, int16_t item) {
    Str255 s = {0};
    if (item > 0) GetIndStringCached(s, kDamageTextsList, item);
    SetStringFromPString(name, s);
}

bool AToolsShowDamagesDial::CanOpen() {
    for (const char* name : {"sMessage", "srStatus", "drStatus", "xrStatus"})
        SetItemText(name, 0);
    for (const AreaObjects* area : {&kStructureObjects, &kDataObjects, &kIndexObjects})
        for (const char* name : {area->fFew, area->fAll, area->fNothing})
            SetLong(name, 0);
    return true;
}

void AToolsShowDamagesDial::ShowStructure() {
    const AreaObjects& o = kStructureObjects;
    if (fContext.fStructureLevel == kDamageNone) {
        SetItemText(o.fStatus, kNothingDamagedText);
        for (const char* name : {o.fFew, o.fAll, o.fNothing, o.fDetails})
            ShowHideVariable(name, false);
        fContext.fStructureChoice = kRepairNothing;
        return;
    }
    SetItemText(o.fStatus, kDamagedItemsText);
    SetItemText("sMessage", fContext.fCompiled ? kCompiledOnlyText : kDamagedItemsText);
    // Compiled code only: nothing can be repaired in the structure.
    if (fContext.fCompiled) return;
    if (fContext.fStructureLevel == kDamageFew) {
        SetEnabled(o.fFew, true);
        SetEnabled(o.fAll, true);
        SetLong(o.fNothing, 0);
        SetLong(o.fFew, 1);
        fContext.fStructureChoice = kRepairRegistered;
    } else {
        SetEnabled(o.fAll, true);
        SetLong(o.fNothing, 0);
        SetLong(o.fAll, 1);
        fContext.fStructureChoice = kRepairAll;
    }
}

void AToolsShowDamagesDial::ShowData() {
    const AreaObjects& o = kDataObjects;
    switch (fContext.fDataLevel) {
    case kDamageNone:
        SetItemText(o.fStatus, kNothingDamagedText);
        for (const char* name : {o.fFew, o.fAll, o.fNothing, o.fDetails})
            ShowHideVariable(name, false);
        fContext.fDataChoice = kRepairNothing;
        break;
    case kDamageFew:
        SetItemText(o.fStatus, kDamagedRecordsText);
        SetEnabled(o.fFew, true);
        SetEnabled(o.fAll, true);
        SetLong(o.fNothing, 0);
        SetLong(o.fFew, 1);
        fContext.fDataChoice = kRepairRegistered;
        break;
    case kDamageMany:
        SetItemText(o.fStatus, kDamagedRecordsText);
        SetEnabled(o.fAll, true);
        SetLong(o.fNothing, 0);
        SetLong(o.fAll, 1);
        fContext.fDataChoice = kRepairAll;
        break;
    default:
        fContext.fDataChoice = kRepairCompact;
        break;
    }
}

void AToolsShowDamagesDial::ShowIndexes() {
    const AreaObjects& o = kIndexObjects;
    switch (fContext.fIndexLevel) {
    case kDamageNone:
        SetItemText(o.fStatus, kNothingDamagedText);
        for (const char* name : {o.fFew, o.fAll, o.fNothing, o.fDetails})
            ShowHideVariable(name, false);
        fContext.fIndexChoice = kRepairNothing;
        break;
    case kDamageFew:
        SetItemText(o.fStatus, kDamagedIndexesText);
        SetEnabled(o.fFew, true);
        SetEnabled(o.fAll, true);
        SetLong(o.fNothing, 0);
        SetLong(o.fFew, 1);
        fContext.fIndexChoice = kRepairRegistered;
        break;
    case kDamageMany:
        SetItemText(o.fStatus, kDamagedIndexesText);
        SetEnabled(o.fFew, false);
        SetEnabled(o.fAll, true);
        SetLong(o.fNothing, 0);
        SetLong(o.fAll, 1);
        fContext.fIndexChoice = kRepairAll;
        break;
    default:
        fContext.fIndexChoice = kRepairCompact;
        break;
    }
}

bool AToolsShowDamagesDial::Opened() {
    const bool compaction = fContext.fDataLevel == kDamageNeedsCompaction ||
                            fContext.fIndexLevel == kDamageNeedsCompaction;
    GotoPage(compaction ? kCompactionPage : kDamagesPage);
    SetItemText("sMessage", kNothingDamagedText);
    for (const AreaObjects* area : {&kStructureObjects, &kDataObjects, &kIndexObjects}) {
        SetLong(area->fFew, 0);
        SetLong(area->fAll, 0);
        SetLong(area->fNothing, 1);
        SetEnabled(area->fFew, false);
        SetEnabled(area->fAll, false);
    }
    ShowStructure();
    ShowData();
    ShowIndexes();
    UpdateRepairButton();
    return true;
}

void AToolsShowDamagesDial::UpdateRepairButton() {
    SetEnabled("bRepair", fContext.fStructureChoice != kRepairNothing ||
                              fContext.fDataChoice != kRepairNothing ||
                              fContext.fIndexChoice != kRepairNothing);
}

void AToolsShowDamagesDial::ShowReport() {
    if (!fReport) return;
    fReport->fSavedPage = GetCurrentPage();
    GotoPage(fReport->fReportPage);
    ShowHideVariable("vTab", false);
    VText text;
    text.FromCString(ReportShownText(*fReport).c_str(), kCharSetMac);
    SetText("vReport", text, 0);
}

void AToolsShowDamagesDial::ObjectHit(const VString& name, int16_t) {
    if (Is(name, "srFew")) {
        fContext.fStructureChoice = kRepairRegistered;
    } else if (Is(name, "srAll")) {
        fContext.fStructureChoice = kRepairAll;
    } else if (Is(name, "srNothing")) {
        fContext.fStructureChoice = kRepairNothing;
    } else if (Is(name, "drFew")) {
        fContext.fDataChoice = kRepairRegistered;
    } else if (Is(name, "drAll")) {
        fContext.fDataChoice = kRepairAll;
    } else if (Is(name, "drNothing")) {
        fContext.fDataChoice = kRepairNothing;
        // Indexes are rebuilt from the records: leaving the records leaves them too.
        if (fContext.fDataLevel != kDamageNone && fContext.fIndexLevel != kDamageNone) {
            fContext.fIndexChoice = kRepairNothing;
            SetLong(kIndexObjects.fFew, 0);
            SetLong(kIndexObjects.fAll, 0);
            SetLong(kIndexObjects.fNothing, 1);
        }
    } else if (Is(name, "xrFew")) {
        fContext.fIndexChoice = kRepairRegistered;
    } else if (Is(name, "xrAll")) {
        fContext.fIndexChoice = kRepairAll;
    } else if (Is(name, "xrNothing")) {
        fContext.fIndexChoice = kRepairNothing;
    } else if (Is(name, "bQuit")) {
        AppState().shuttingDown = true;
        fContext.fStartupAction = kStartupQuit;
    } else if (Is(name, "bOther")) {
        fContext.fStartupAction = kStartupOtherOperations;
    } else if (Is(name, "bSDetails")) {
        (void)ShowDamageDetails(DataFileOf(fContext), kDetailsStructure, false);
    } else if (Is(name, "bDDetails")) {
        (void)ShowDamageDetails(DataFileOf(fContext), kDetailsRecords, false);
    } else if (Is(name, "bXDetails")) {
        (void)ShowDamageDetails(DataFileOf(fContext), kDetailsIndexes, false);
    } else if (Is(name, "bRepair")) {
        if (fReport) RestartMaintenanceReport(*fReport);
        RunChosenRepairs(fContext);
        ShowReport();
        fContext.fStartupAction = kStartupRepaired;
        fContext.fStructureChoice = fContext.fDataChoice = fContext.fIndexChoice = kRepairNothing;
    }
    UpdateRepairButton();
}
