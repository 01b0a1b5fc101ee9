// Host information, the preferences location and help tips.
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "commands/CommandDispatcher.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "language/CompiledMode.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VFolder.h"

namespace {

constexpr int32_t kPathTag = 0x50415448;    // 'PATH'
constexpr int32_t kTipTextTag = 0x54495053; // 'TIPS'

// The longest name the block's string field holds after its length byte.
constexpr uint8_t kBlockStringMax = sizeof(EngineBlock::fString) - 1;

// The built-in commands that take one field and answer a number (sum, average, minimum and
// maximum of the field over the selection).
constexpr int32_t kFirstAggregateCommand = 1;
constexpr int32_t kLastAggregateCommand = 4;

// Flags of the host information: in fParam1, and in fHandle.
constexpr uint32_t kShowsMessagesBit = 1u << 28;
constexpr uint32_t kCompiledBit = 1u << 27;
constexpr uint64_t kDatabaseLockedBit = 1u << 30;

} // namespace

void CopyPString(uint8_t* to, size_t size, const uint8_t* from) {
    const uint8_t n = static_cast<uint8_t>(std::min<size_t>(from[0], size - 1));
    to[0] = n;
    std::memcpy(to + 1, from + 1, n);
}

void HostInfoOp(EngineBlock& block) {
    const DatabaseOpenState* db = OpenDatabase();
    uint32_t flags = 0;
    if (gCurrentProcessRecord && !gCurrentProcessRecord->hideMessages) flags |= kShowsMessagesBit;
    if (IsCompiledMode() || (db && db->fCompiled)) flags |= kCompiledBit;
    // This application is neither a client nor a server, nor does it run web processes.
    block.fParam1 = static_cast<int32_t>(flags);
    block.fParam2 = static_cast<int32_t>(kHostVersionStamp);
    // A database opened for reading only, or whose data could not be written, is locked.
    const bool locked = db && db->fHasDataFile && (db->fReadOnly || db->fDataReadOnly);
    block.fHandle =
        reinterpret_cast<PA_Handle>(static_cast<uintptr_t>(locked ? kDatabaseLockedBit : 0));
    block.fShort = gStructureResFile;
    block.fOneToMany = 0;
    block.fString[0] = 0;
    if (db && db->fHasDataFile)
        CopyPString(block.fString, sizeof block.fString, db->fDataSpec.name);
    CopyPString(block.fName, sizeof block.fName, AppGlobals().structureFileSpec.name);
    // The application's own resource file, which the framework's bridge opens on start-up.
    block.fLongint = AppState().applicationResFileRef;
}

void PreferencesLocationOp(EngineBlock& block) {
    block.fParam1 = 0;
    block.fField = 0;
    block.fRecord = 0;
    GetIndString(block.fName, kPrefsFileNameList, kPrefsFileNameItem);
    VFolder* folder = GetFolderOfKind(kFolderKindAppData, false);
    if (folder) {
        FSSpec spec{};
        folder->GetFSSpec(&spec);
        block.fParam1 = spec.vRefNum;
        block.fField = spec.vRefNum;
        block.fRecord = spec.parID;
    }
    if (block.fParam2 != kPathTag) {
        delete folder;
        return;
    }

    // The path goes to the caller's buffer at fParam3 when one is given, else into fString;
    // never past fParam4 bytes, nor past fString's own bytes.
    auto* buffer = reinterpret_cast<char*>(static_cast<uintptr_t>(block.fParam3));
    // No path is longer than this; a larger capacity changes nothing.
    constexpr int64_t kPathMax = 4096;
    const int64_t given = block.fParam4; // a packed field: read by value, never bound
    int64_t capacity = std::min<int64_t>(given, kPathMax);
    if (!buffer) {
        buffer = reinterpret_cast<char*>(block.fString);
        capacity = std::min<int64_t>(capacity, sizeof block.fString);
    }
    if (capacity <= 0) {
        block.fParam4 = 0;
        delete folder;
        return;
    }
    VText path;
    if (folder) folder->GetFullPath(path);
    delete folder;
    path.ToCString(buffer, static_cast<int32_t>(capacity), kCharSetMac, nullptr);
    int32_t length = static_cast<int32_t>(strnlen(buffer, static_cast<size_t>(capacity)));
    // The last character (the folder's trailing separator) is cleared.
    if (length > 0) buffer[--length] = 0;
    block.fParam4 = length;
}

void TipTextOf(const EngineBlock& block, Str255 text) {
    if (block.fLongint == kTipTextTag) {
        CopyPString(text, 256, block.fName);
        return;
    }
    // Never past the block: the short form holds at most 81 characters.
    const uint8_t n = std::min(block.fString[0], kBlockStringMax);
    text[0] = n;
    std::memcpy(text + 1, block.fString + 1, n);
}

// The shell shows no help tip yet: the text is read (safely) and nothing is shown.
void ShowTipOp(EngineBlock& block) {
    Str255 text;
    TipTextOf(block, text);
}

void RunBuiltinCommandFor(int16_t command, void* const* parameters, int16_t count,
                          ValueCell* result) {
    // The command runs with its own number and result cell; the caller's are put back.
    const int16_t keptNumber = gCurrentCommandNumber;
    ValueCell* const keptResult = gCommandResultCell;
    gCurrentCommandNumber = command;
    gCommandResultCell = result;
    ExecuteBuiltinCommand(parameters, count);
    gCurrentCommandNumber = keptNumber;
    gCommandResultCell = keptResult;
}

void RunAggregateCommandOp(EngineBlock& block) {
    block.fReal = 0;
    const int32_t command = block.fParam1;
    if (command < kFirstAggregateCommand || command > kLastAggregateCommand) return;
    ParsedParameter field;
    field.kind = kParameterField;
    field.field.fTable = block.fTable;
    field.field.fField = block.fField;
    uint8_t record[kParameterRecordSize];
    MakeParameterRecord(field, record);
    void* const parameters[1] = {record};
    ValueCell result{};
    result.fType = ValueKind::kUndefined;
    RunBuiltinCommandFor(static_cast<int16_t>(command), parameters, 1, &result);

    switch (result.fType) {
    case ValueKind::kReal:
        block.fReal = result.uValue.fReal;
        break;
    case ValueKind::kInteger:
        block.fReal = result.uValue.fInteger;
        break;
    case ValueKind::kLongint:
        block.fReal = result.uValue.fLongint;
        break;
    default:
        break;
    }
    DisposeValue(result);
}
