/*
 * Swaps a process's share of the global state in and out. SaveProcessGlobals copies the globals
 * into a block and RestoreProcessGlobals writes them back, in three groups: globals handled by
 * name, the SavedGlobal fields, and extra globals kept as raw bytes. One registry, shared by every
 * block, tells where each field currently lives and at which offset each extra global sits in a
 * block's extras buffer. Globals therefore have to be registered before a save for the block to
 * carry them. The method-context functions keep a smaller set of the same fields.
 */
#include "shell/processes/ProcessSavedGlobals.h"

#include <kzmac/Files.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <vector>

#include "access/AccessProcessState.h"
#include "dbfiles/PseudoResources.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/StoredFields.h"

// Not part of the registry: save, restore and reset handle these two by name.
uint8_t gStopRequest = 0;
uint8_t gEventDispatch = 0;

namespace {

// Sizes the table and the registry's arrays. A SavedGlobal value added without its row in kFields
// still compiles, but leaves a last entry of width 0, which reads as 0 and stores nothing.
constexpr size_t kFieldCount = static_cast<size_t>(SavedGlobal::kCount);

// The width is that of the field in the block; a bound global may have another size, which its
// Binding holds.
struct FieldInfo {
    size_t offset;
    uint8_t width;
    bool pointer;
};

#define KZ_FIELD(name, isPointer)                                                                  \
    FieldInfo {                                                                                    \
        offsetof(ProcessSavedGlobals, name), sizeof(ProcessSavedGlobals::name), isPointer          \
    }

// In the order of SavedGlobal.
const FieldInfo kFields[kFieldCount] = {
    KZ_FIELD(runtimeError, false),         KZ_FIELD(currentFormWindow, true),
    KZ_FIELD(secondaryError, false),       KZ_FIELD(interpreterWord, false),
    KZ_FIELD(interpreterFlag, false),      KZ_FIELD(interpreterPointer1, true),
    KZ_FIELD(interpreterPointer2, true),   KZ_FIELD(currentParameterList, true),
    KZ_FIELD(commandShort, false),         KZ_FIELD(interpreterShort, false),
    KZ_FIELD(interpreterPointer, true),    KZ_FIELD(contextShort, false),
    KZ_FIELD(currentContextBlock, true),   KZ_FIELD(contextPointer, true),
    KZ_FIELD(contextBlockHandle, true),    KZ_FIELD(commandFlag, false),
    KZ_FIELD(currentCommandNumber, false), KZ_FIELD(commandResultCell, true),
    KZ_FIELD(compiledVariableBlock, true), KZ_FIELD(currentMethodFrame, true),
};
#undef KZ_FIELD

struct Binding {
    void* address = nullptr; // null: the field's home below
    uint8_t size = 0;
};

struct ExtraGlobal {
    void* address;
    uint32_t size;
    uint32_t offset;
};

constexpr size_t kMaxExtraSize = 256;

// A home is 8 bytes wide whatever its field's width, so any integer field fits. extrasSize is the
// next free offset and only grows until the registry is reset.
struct Registry {
    Binding bindings[kFieldCount];
    uint64_t homes[kFieldCount] = {};
    std::vector<ExtraGlobal> extras;
    uint32_t extrasSize = 0;
};

Registry& TheRegistry() {
    // Built on the first call, so a registration made during another file's static initialisation
    // already finds it constructed.
    static Registry registry;
    return registry;
}

// The one place that decides between bound global and home. Callers must use the size handed back,
// since it is the global's size when bound and the field's width otherwise.
void* HomeOf(size_t i, uint8_t* size) {
    Registry& r = TheRegistry();
    if (r.bindings[i].address) {
        *size = r.bindings[i].size;
        return r.bindings[i].address;
    }
    *size = kFields[i].width;
    return &r.homes[i];
}

// A global or field of 1, 2, 4 or 8 bytes in the host's order, zero-extended; a value is
// written cut to the width.
uint64_t ReadInteger(const void* address, uint8_t size) {
    switch (size) {
    case 1:
        return LoadU8(address);
    case 2:
        return LoadU16Native(address);
    case 4:
        return LoadU32Native(address);
    case 8:
        return LoadU64Native(address);
    default:
        return 0;
    }
}

// The cut keeps the low bytes: 0x12345 written with size 2 stores 0x2345. A negative 16-bit value
// saved in a wider field is held as 0xFFFF for -1 and comes back with the same bits.
void WriteInteger(void* address, uint8_t size, uint64_t value) {
    switch (size) {
    case 1:
        StoreU8(address, static_cast<uint8_t>(value));
        break;
    case 2:
        Store16Native(address, static_cast<uint16_t>(value));
        break;
    case 4:
        Store32Native(address, static_cast<uint32_t>(value));
        break;
    case 8:
        Store64Native(address, value);
        break;
    default:
        break;
    }
}

// Brings the block's buffer up to the registry's present size. The old bytes keep their offsets
// and the new ones are zero. If the allocation fails, the old buffer and its size stay as they
// were.
bool EnsureExtras(ProcessSavedGlobals* block) {
    const uint32_t wanted = TheRegistry().extrasSize;
    if (block->extrasSize >= wanted) return true;
    auto* grown = static_cast<uint8_t*>(KzLowAlloc(wanted));
    if (!grown) return false;
    std::memset(grown, 0, wanted);
    if (block->extras) {
        std::memcpy(grown, block->extras, block->extrasSize);
        KzLowFree(block->extras);
    }
    block->extras = grown;
    block->extrasSize = wanted;
    return true;
}

// The fields CreateProcess keeps for the creator, in MethodContextGlobals order.
constexpr SavedGlobal kMethodContextFields[] = {
    SavedGlobal::kInterpreterFlag,     SavedGlobal::kInterpreterPointer1,
    SavedGlobal::kInterpreterPointer2, SavedGlobal::kCurrentParameterList,
    SavedGlobal::kCommandShort,        SavedGlobal::kInterpreterShort,
    SavedGlobal::kInterpreterPointer,  SavedGlobal::kContextPointer,
    SavedGlobal::kCurrentContextBlock, SavedGlobal::kContextBlockHandle,
    SavedGlobal::kCommandFlag,         SavedGlobal::kCurrentCommandNumber,
    SavedGlobal::kCommandResultCell,   SavedGlobal::kCompiledVariableBlock,
};
// The save and restore loops index both arrays with one counter, so a difference in length would
// run past the end of one of them.
static_assert(std::size(kMethodContextFields) == std::size(MethodContextGlobals{}.values));

} // namespace

// A null address unbinds the field, which then uses its home again. Pointer fields accept only the
// size of a pointer. Binding does not carry over the value the home held.
bool RegisterSavedGlobal(SavedGlobal field, void* address, size_t size) {
    const size_t i = static_cast<size_t>(field);
    if (i >= kFieldCount) return false;
    Binding& binding = TheRegistry().bindings[i];
    if (!address) {
        binding = Binding{};
        return true;
    }
    const bool sizeOk = kFields[i].pointer ? size == sizeof(void*)
                                           : (size == 1 || size == 2 || size == 4 || size == 8);
    if (!sizeOk) return false;
    binding.address = address;
    binding.size = static_cast<uint8_t>(size);
    return true;
}

bool RegisterProcessGlobal(void* address, size_t size) {
    if (!address || size < 1 || size > kMaxExtraSize) return false;
    Registry& r = TheRegistry();
    // An address registered twice keeps its first size and offset.
    for (const ExtraGlobal& g : r.extras)
        if (g.address == address) return true;
    // Offsets follow registration order: a 4-byte and then an 8-byte global get offsets 0 and 4,
    // and extrasSize becomes 12.
    r.extras.push_back(ExtraGlobal{address, static_cast<uint32_t>(size), r.extrasSize});
    r.extrasSize += static_cast<uint32_t>(size);
    return true;
}

uint64_t GetSavedGlobalValue(SavedGlobal field) {
    const size_t i = static_cast<size_t>(field);
    if (i >= kFieldCount) return 0;
    uint8_t size;
    void* home = HomeOf(i, &size);
    return ReadInteger(home, size);
}

void SetSavedGlobalValue(SavedGlobal field, uint64_t value) {
    const size_t i = static_cast<size_t>(field);
    if (i >= kFieldCount) return;
    uint8_t size;
    void* home = HomeOf(i, &size);
    WriteInteger(home, size, value);
}

bool SaveProcessGlobals(ProcessSavedGlobals* block) {
    if (!block) return false;
    // A failed allocation does not stop the save: everything except the extra globals is still
    // stored, and the answer is false.
    const bool extrasOk = EnsureExtras(block);
    GrafPtr port = nullptr;
    GetPort(&port);
    block->port = port;
    block->processRecord = gCurrentProcessRecord;
    block->tableStates = gCurrentTableStates;
    block->accessError = gAccessError;
    block->lastError = gLastError;
    block->stopRequest = gStopRequest;
    block->storageFlag = gStorageFlag;
    block->eventDispatch = gEventDispatch;
    block->structureResError = gPseudoLastError;
    block->currentDataFile = CurrentDataFile();
    block->currentDataSegment = CurrentDataSegment();
    if (block->currentDataFile != 0) {
        int32_t position = 0;
        // When the position cannot be read, the block keeps the one it had.
        if (GetFPos(block->currentDataFile, &position) == noErr) block->dataFilePosition = position;
    }
    block->currentResFile = CurResFile();
    auto* bytes = reinterpret_cast<uint8_t*>(block);
    for (size_t i = 0; i < kFieldCount; ++i) {
        uint8_t size;
        const void* home = HomeOf(i, &size);
        // Reads with the global's size and writes with the field's width, as the two may differ;
        // the restore does the reverse.
        WriteInteger(bytes + kFields[i].offset, kFields[i].width, ReadInteger(home, size));
    }
    if (extrasOk) {
        for (const ExtraGlobal& g : TheRegistry().extras)
            std::memcpy(block->extras + g.offset, g.address, g.size);
    }
    return extrasOk;
}

void RestoreProcessGlobals(const ProcessSavedGlobals* block) {
    if (!block) return;
    gCurrentProcessRecord = block->processRecord;
    gCurrentTableStates = block->tableStates;
    gAccessError = block->accessError;
    gLastError = block->lastError;
    gStopRequest = block->stopRequest;
    gStorageFlag = block->storageFlag;
    gEventDispatch = block->eventDispatch;
    gPseudoLastError = block->structureResError;
    const auto* bytes = reinterpret_cast<const uint8_t*>(block);
    for (size_t i = 0; i < kFieldCount; ++i) {
        uint8_t size;
        void* home = HomeOf(i, &size);
        WriteInteger(home, size, ReadInteger(bytes + kFields[i].offset, kFields[i].width));
    }
    for (const ExtraGlobal& g : TheRegistry().extras) {
        // A global registered after the block was last grown has no bytes in it and keeps its
        // present value. With 4 bytes in the block, a global at offset 4 is skipped.
        if (g.offset + g.size <= block->extrasSize)
            std::memcpy(g.address, block->extras + g.offset, g.size);
    }
    if (block->currentResFile != CurResFile()) UseResFile(block->currentResFile);
    GrafPtr port = nullptr;
    GetPort(&port);
    if (block->port != port) SetPort(block->port);
    SetCurrentDataFile(block->currentDataFile, block->currentDataSegment);
    // The position belongs to the open file, so another process using that file may have moved it.
    // The file must be made current first, because the call asks for the current one.
    if (CurrentDataFile() != 0) SetFPos(CurrentDataFile(), fsFromStart, block->dataFilePosition);
}

// Gets the memory ahead of time, so that a later save needs no allocation unless more globals are
// registered in between.
bool ReserveProcessGlobals(ProcessSavedGlobals* block) {
    return block && EnsureExtras(block);
}

// Frees only the extras buffer; the block itself stays the caller's. The cleared fields make a
// second call harmless and let the block be used again.
void DisposeProcessSavedGlobals(ProcessSavedGlobals* block) {
    if (!block) return;
    if (block->extras) KzLowFree(block->extras);
    block->extras = nullptr;
    block->extrasSize = 0;
}

// The runtime error and the current form window are not in this set; CreateProcess keeps those two
// itself.
void SaveMethodContextGlobals(MethodContextGlobals* out) {
    if (!out) return;
    for (size_t i = 0; i < std::size(kMethodContextFields); ++i)
        out->values[i] = GetSavedGlobalValue(kMethodContextFields[i]);
}

void RestoreMethodContextGlobals(const MethodContextGlobals* in) {
    if (!in) return;
    for (size_t i = 0; i < std::size(kMethodContextFields); ++i)
        SetSavedGlobalValue(kMethodContextFields[i], in->values[i]);
}

void UnregisterProcessGlobal(void* address) {
    Registry& r = TheRegistry();
    for (auto it = r.extras.begin(); it != r.extras.end(); ++it) {
        if (it->address == address) {
            // extrasSize is not lowered, so the other globals' offsets stay valid in blocks
            // already saved. The same address registered again gets a new offset at the end.
            r.extras.erase(it); // its bytes stay in the blocks, unused
            return;
        }
    }
}

// Clears the homes only; a bound global keeps its value.
void ResetProcessGlobalHomes() {
    for (uint64_t& h : TheRegistry().homes)
        h = 0;
    gStopRequest = 0;
    gEventDispatch = 0;
}

void ResetProcessGlobalsRegistry() {
    Registry& r = TheRegistry();
    for (Binding& b : r.bindings)
        b = Binding{};
    r.extras.clear();
    // Offsets start again at 0, so a block saved before this no longer matches the layout of
    // globals registered afterwards.
    r.extrasSize = 0;
    ResetProcessGlobalHomes();
}
