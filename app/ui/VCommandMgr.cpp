/*
 * Loads command tables from a resource file into an array of commands indexed by id, starting at
 * 1. Load clears the old array, lets LoadEntries make the commands, then trims the array to the
 * highest id used; GetCommand answers from it. The array is a locked memory-manager block of
 * 32-bit references, so fCommands must be fetched again after each resize. The manager owns the
 * commands and deletes them in Clear.
 */
#include "ui/VCommandMgr.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VResourceFile.h"
#include "ui/VCommand.h"

namespace {

constexpr int32_t kCountBytes = 2;
// A title's length byte names at most the characters its field holds.
constexpr int32_t kMaxTitleChars = kCommandTitleBytes - 1;

// A resource of the table's file, held for one reading: locked while it is read, given back
// afterwards (disposed of when the file handed out a copy).
class HeldResource {
public:
    HeldResource(VResourceFile& file, Handle handle, bool isCopy)
        : fFile(file), fHandle(handle), fIsCopy(isCopy) {
        // A null handle or failed lock leaves null bytes and size 0, which LoadEntries treats as
        // an empty table.
        if (fHandle) fBytes = static_cast<const uint8_t*>(fFile.LockResource(fHandle));
        if (fBytes) fSize = fFile.GetResourceSize(fHandle);
    }
    ~HeldResource() {
        if (!fHandle) return;
        fFile.UnlockResource(fHandle);
        if (fIsCopy)
            DisposeHandle(fHandle);
        else
            fFile.ReleaseResourceHandle(fHandle);
    }
    HeldResource(const HeldResource&) = delete;
    HeldResource& operator=(const HeldResource&) = delete;

    const uint8_t* Bytes() const { return fBytes; }
    int32_t Size() const { return fSize; }

private:
    VResourceFile& fFile;
    Handle fHandle;
    bool fIsCopy;
    const uint8_t* fBytes = nullptr;
    int32_t fSize = 0;
};

} // namespace

struct VCommandMgr::LoadState {
    VResourceFile& file;
    Handle table;        // the table being loaded, read once for all its groups
    int64_t highest = 0; // the highest slot filled
};

VCommandMgr::VCommandMgr(VResourceFile* file, int16_t id) {
    if (file) Load(file, id);
}

VCommandMgr::~VCommandMgr() {
    Clear();
}

void VCommandMgr::Clear() {
    // Commands go first, since the block holds the references that lead to them; empty slots give
    // null, which delete ignores.
    if (fCommands) {
        for (int32_t i = 1; i <= fCapacity; ++i)
            delete SlotAt(i);
    }
    if (fHandle) {
        gMemoryMgr->UnlockHandle(fHandle);
        gMemoryMgr->DisposeHandle(fHandle);
    }
    fHandle = nullptr;
    fCommands = nullptr;
    fCapacity = 0;
    fCount = 0;
}

VCommand* VCommandMgr::SlotAt(int64_t index) const {
    if (!fCommands || index < 1 || index > fCapacity) return nullptr;
    return FromRef32As<VCommand>(fCommands[index - 1]);
}

void VCommandMgr::SetSlot(int64_t index, VCommand* command) {
    fCommands[index - 1] = ToRef32(command);
}

VCommand* VCommandMgr::GetCommand(int32_t id) const {
    // fCount is set only at the end of Load, so no command can be looked up while a table is still
    // loading.
    if (id < 1 || id > fCount) return nullptr;
    return SlotAt(id);
}

bool VCommandMgr::Reserve(int64_t index) {
    if (index <= fCapacity) return true;
    // Keeps the byte size within int32_t: 2147483647 / 4 allows 536870911 slots.
    constexpr int64_t kMaxSlots =
        std::numeric_limits<int32_t>::max() / static_cast<int64_t>(sizeof(uint32_t));
    const int64_t wanted = index + kCommandSlotsAhead;
    if (wanted > kMaxSlots) return false;
    const auto slots = static_cast<int32_t>(wanted);
    const auto bytes = static_cast<int32_t>(slots * sizeof(uint32_t));
    if (!fHandle) {
        fHandle = gMemoryMgr->NewHandleClear(bytes, 0);
        if (!fHandle) return false;
        fCommands = reinterpret_cast<uint32_t*>(gMemoryMgr->LockHandle(fHandle));
    } else {
        // The slots hold references, not addresses into the block, so it may move.
        gMemoryMgr->UnlockHandle(fHandle);
        const bool grown = gMemoryMgr->SetHandleSizeClear(fHandle, bytes);
        // Locked again even when growing failed, so that the old slots stay reachable.
        fCommands = reinterpret_cast<uint32_t*>(gMemoryMgr->LockHandle(fHandle));
        if (!grown) return false;
    }
    std::fill(fCommands + fCapacity, fCommands + slots, 0u);
    fCapacity = slots;
    return true;
}

void VCommandMgr::Load(VResourceFile* file, int16_t id) {
    Clear();
    if (!file) return;
    bool isCopy = false;
    Handle table = file->GetResource(kResTypeCommands, id, &isCopy);
    if (!table) return;
    LoadState state{*file, table};
    {
        HeldResource held(*file, table, isCopy);
        // A load cut short by memory still keeps the commands made so far; highest tells whether
        // there are any.
        LoadEntries(state, held.Bytes(), held.Size(), nullptr);
    }
    if (state.highest == 0) {
        Clear();
        return;
    }
    // Shrinking gives memory back and always succeeds.
    gMemoryMgr->UnlockHandle(fHandle);
    // Ids 3 and 7 alone give seven slots; looking up 5 then gives null.
    const auto slots = static_cast<int32_t>(state.highest);
    gMemoryMgr->SetHandleSize(fHandle, static_cast<int32_t>(slots * sizeof(uint32_t)));
    fCommands = reinterpret_cast<uint32_t*>(gMemoryMgr->LockHandle(fHandle));
    fCapacity = slots;
    fCount = slots;
}

bool VCommandMgr::LoadEntries(LoadState& state, const uint8_t* bytes, int32_t size,
                              VCommand* group) {
    if (!bytes || size < kCountBytes) return true;
    const int32_t present = (size - kCountBytes) / kCommandEntrySize;
    // The count in the table is capped by the whole entries its bytes hold: 10 announced with room
    // for 3 reads 3.
    const int32_t count = std::min<int32_t>(LoadU16BE(bytes), present);
    for (int32_t n = 0; n < count; ++n) {
        const uint8_t* entry = bytes + kCountBytes + static_cast<ptrdiff_t>(n) * kCommandEntrySize;
        const int32_t k = LoadS32BE(entry + kCommandIdOffset);
        if (k == 0) continue;
        // Widened before the sign is dropped: -2147483648 becomes 2147483648, which Reserve then
        // refuses.
        const int64_t index = k < 0 ? -static_cast<int64_t>(k) : k;
        if (!Reserve(index)) return false;
        // The first entry for an id wins. This also lets a table name itself: the group's own
        // entry is skipped on the inner pass, and members made there are skipped on the outer one.
        if (SlotAt(index)) continue;

        uint8_t raw[1 + kMaxTitleChars] = {};
        // A longer length byte is cut, so the copy stays inside the entry's title field.
        raw[0] = std::min<uint8_t>(entry[kCommandTitleOffset], kMaxTitleChars);
        std::memcpy(raw + 1, entry + kCommandTitleOffset + 1, raw[0]);
        VStr<255> title;
        state.file.ResolveStringReference(title, raw);

        // Only the top level makes groups, so the recursion goes one level deep; inside a group a
        // negative id is a plain member.
        const bool isGroup = !group && k < 0;
        auto* command = new VCommand(static_cast<int32_t>(index), title, isGroup);
        if (!command) return false;
        SetSlot(index, command);
        state.highest = std::max(state.highest, index);
        if (group) {
            command->SetGroup(group);
            continue;
        }
        if (!isGroup) continue;

        bool memberCopy = false;
        Handle members = state.file.GetNamedResource(kResTypeCommands, title, &memberCopy);
        if (!members) continue;
        bool more = true;
        // A second HeldResource would unlock and release the table while the outer loop still
        // reads it.
        if (members == state.table) {
            // The table names itself: its bytes are held already and stay so.
            more = LoadEntries(state, bytes, size, command);
        } else {
            HeldResource held(state.file, members, memberCopy);
            more = LoadEntries(state, held.Bytes(), held.Size(), command);
        }
        if (!more) return false;
    }
    return true;
}
