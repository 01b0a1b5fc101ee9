// The structure check's run state and the types it is made of: the caller's request, the
// resource table, the step table, the closing statistics' counters and the replacement
// resources. The check (StructureCheck.h) and the helpers its steps share
// (StructureCheckSupport.h) both stand on this file.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "maintenance/PrivateDataFile.h"

struct DatabaseOpenState;
struct MaintenanceReport;
class ARepairCheckDial;

// Texts.
constexpr int16_t kCheckMessagesList = 8021;
constexpr int16_t kCheckStepTextsList = 8022;
constexpr int16_t kCheckDialogTextsList = 8013;
constexpr int16_t kDatabaseMethodNamesList = 405;
constexpr int16_t kDefaultUserNameList = 133;
constexpr int16_t kCheckErrorAlertsList = 91;
constexpr int16_t kPasswordTableMissingItem = 7;
constexpr int16_t kNotDesignerOrAdminItem = 1; // of list 8007
constexpr int16_t kOtherFormatItem = 13;       // of list 400
constexpr int16_t kRepairPromptList = 8004;
constexpr int16_t kRepairPromptItem = 6;

// Modes.
constexpr int32_t kCheckMode = 1;
constexpr int32_t kRepairMode = 2;
// Results beside the system's codes.
constexpr int16_t kCheckDamaged = -1;
constexpr int16_t kCheckStopped = -128;
constexpr int16_t kCheckMissingRoot = 2;
constexpr int16_t kCheckErrorLimit = 3;
constexpr int16_t kCheckPasswordTableUnreadable = 50;
constexpr int16_t kCheckLoginCancelled = 128;
// CheckMethod's answer for a missing method resource.
constexpr int16_t kMethodMissing = -192;
// The format byte of a 'PRKz' 0 that can be checked.
constexpr uint8_t kCheckableFormat = 15;
// Subtables nest at most this deep below a table: a deeper tree is damaged.
constexpr int32_t kSubtableNestingLimit = 64;
// Chunk groups of a form nest at most this deep.
constexpr int32_t kFormGroupNestingLimit = 32;

constexpr int32_t kCheckStepCount = 12;
constexpr int32_t kGroupFlagCount = 12;
constexpr int32_t kSelectedObjectSize = 268;
constexpr int32_t kEntryNameMax = 63;

// Step states: a step runs when its state is odd.
constexpr int32_t kStepOff = 0;
constexpr int32_t kStepOn = 1;
constexpr int32_t kStepOffLocked = 8;
constexpr int32_t kStepOnLocked = 9;

// The caller's request (fields in order).
struct StructureCheckRequest {
    uint8_t autoStart = 0;
    uint8_t discardUnreferenced = 0;
    // Runs LoginBeforeMaintenance first.
    uint8_t askLogin = 0;
    int32_t mode = kCheckMode;
    // Selected-object records of 268 bytes: a resource type, then a sub-type (32 bits each).
    const uint8_t* selection = nullptr;
    int32_t selectionCount = 0;
    int32_t unused = 0;
    // The report of the dialog that started the check (the maintenance window's), or null: the
    // check dialog appends its closing status to it. The engine only hands it on.
    MaintenanceReport* report = nullptr;
};

struct ResourceTableEntry {
    ResType type = 0;
    int16_t id = 0;
    int16_t visited = 0;
    // 0; 1 named by a reference but not in the map (never loaded); 2 missing or unreadable.
    int16_t state = 0;
    int16_t mark = 0;
    unsigned char name[kEntryNameMax + 1] = {0};
};

struct StructureCheckContext;
using CheckStepProc = void (*)(StructureCheckContext& c);

// One entry of the step table: its kind (0 to 11, its index), its state (kStepOff ...
// kStepOnLocked: the low bit means chosen, the 8 bit that the user cannot toggle it), the last
// status the run gave it (0 none, kStepStatusDone, kStepStatusFailed) and the step's routine.
struct CheckStep {
    int32_t id = 0;
    int32_t state = kStepOff;
    int32_t status = 0;
    CheckStepProc run = nullptr;
};
constexpr int32_t kStepStatusDone = 1;
constexpr int32_t kStepStatusFailed = 2;

// The counters of one category of the closing statistics: the errors its step found and, for
// categories 0 to kWarnedCategoryCount - 1, the resources of its kind that nothing uses.
struct CheckCategory {
    int16_t errors = 0;
    int16_t warnings = 0;
};
constexpr int32_t kCheckCategoryCount = 12;
constexpr int32_t kWarnedCategoryCount = 6;

// The replacement resources, in the order MakeReplacementResources makes them.
enum ReplacementIndex {
    kReplaceListDirectory,
    kReplaceChoiceList,
    kReplaceMenuBar,
    kReplaceMenu,
    kReplaceMethod,
    kReplacePicture,
    kReplaceHelp,
    kReplaceForm,
    kReplacePasswords0,
    kReplacePasswords1,
    kReplaceFormList,
    kReplacementCount
};

struct StructureCheckContext {
    DatabaseOpenState* db = nullptr;
    uint8_t autoStart = 0;
    uint8_t repair = 0;
    int32_t mode = kCheckMode;
    uint8_t verbose = 0;
    uint8_t updateOldForms = 0;
    // The password tables were reset to the Designer alone: the dialog says so in "vStatus2".
    uint8_t passwordsReset = 0;
    uint8_t logOn = 1;
    // The error stream: every line the run reported, indented by its level.
    std::string report;
    // The statistics stream: the closing counts the dialog shows in "vStats".
    std::string stats;
    uint8_t structureOK = 1;
    // A repair met damage it has no replacement for (a table descriptor, a form when the
    // application holds no replacement form): the new file does not check clean, so the run
    // does not say it was repaired.
    uint8_t damageKept = 0;
    int32_t result = 0;
    uint32_t startTicks = 0;
    int8_t level = 0;
    uint8_t swapResources = 0;
    // Compiled only: the structure holds compiled code and no method source.
    uint8_t noMethods = 0;
    // A repair that keeps the unused methods retokenises them.
    uint8_t retokenise = 0;
    // Set once the dialog started the run: a second timer event starts nothing.
    uint8_t checkStarted = 0;
    // The dialog the run is shown in while it exists, and the report of the dialog that
    // started the check (or null); the engine hands both on to the window without using them.
    ARepairCheckDial* dialog = nullptr;
    MaintenanceReport* maintenanceReport = nullptr;
    uint8_t keepUnreferenced = 0;
    int16_t oldFile = 0;
    int16_t newFile = 0;
    int16_t oldCompanion = -1;
    int16_t newCompanion = -1;
    std::vector<ResType> types;
    std::vector<ResourceTableEntry> table;
    // The entry of each (type, id) in the table.
    std::unordered_map<uint64_t, size_t> tableIndex;
    ResourceTableEntry scratch;
    CheckStep steps[kCheckStepCount];
    // Per step 1 to 8: the request named objects of its kind (a repair runs those steps only).
    uint8_t groups[kGroupFlagCount] = {0};
    // The closing statistics: per category its counters (see CategoryOfSummary), and the
    // unused resources of the kinds no category counts.
    CheckCategory categories[kCheckCategoryCount];
    int16_t otherWarnings = 0;
    // Problems reported (damaged, missing, changed, replaced ...): the closing total.
    int32_t problems = 0;
    // The new files: where they go and where they are made.
    FSSpec newSpec = {};
    FSSpec newCompanionSpec = {};
    FSSpec madeSpec = {};
    FSSpec madeCompanionSpec = {};
    PrivateFolder folder;
    OSType newKind = 0;
    int16_t paused = 0;
    uint32_t lastProgressTicks = 0;
    int32_t lastPercent = -1;
    Handle replacements[kReplacementCount] = {};
    std::vector<uint8_t> copiedMethods;
    // The Designer's record of the old first password table (112 bytes), when one was read.
    std::vector<uint8_t> designer;
    // Counters of the summaries.
    int32_t tables = 0, tablesSound = 0, tableMethods = 0, tableMethodsSound = 0;
    int32_t forms = 0, formsSound = 0, formMethods = 0, formMethodsSound = 0;
    int32_t objectMethods = 0, objectMethodsSound = 0;
    int32_t unreferenced = 0;
    // Subtable descriptors on the path of the walk, against cycles.
    std::vector<int16_t> descriptorPath;

    StructureCheckContext();
    ~StructureCheckContext();
    StructureCheckContext(const StructureCheckContext&) = delete;
    StructureCheckContext& operator=(const StructureCheckContext&) = delete;
};

// The attribute bits of an old resource that its copy keeps (scrambled and key variant), and
// whether they were read: a copy restores them only when they are known.
struct ResourceAttributes {
    bool known = false;
    uint16_t bits = 0;
};
