// The commands of a dialog, loaded from its command table and handed out by identifier.
//
// The command table, resource type "XCOM", big-endian:
//   0   2  entry count
//   2  36  each entry:
//          0   2  not read
//          2   4  signed command identifier: 0 an empty entry; negative a group, whose members
//                 are the entries of the "XCOM" resource named like the group's title
//          6  30  the title, a length-byte string (at most 29 characters); ":n" names the
//                 'STR ' resource n, ":n,m" item m of the 'STR#' list n
// Rules the loader keeps whatever the table says:
//   - entries past the resource's end, and title bytes past an entry's 30, are never read;
//   - identifier i (its magnitude, taken in 64 bits so that -2^31 is 2^31) goes to slot i; a
//     slot count the memory manager cannot give stops the loading with what was made so far;
//   - the first command of a slot stays: a later one with the same identifier (a duplicate,
//     or a member reusing its group's identifier) is skipped, so that no command a group lists
//     is ever lost.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VCommand;
class VResourceFile;

constexpr ResType kResTypeCommands = 0x58434F4D; // 'XCOM'
constexpr int32_t kCommandEntrySize = 36;
constexpr int32_t kCommandIdOffset = 2;
constexpr int32_t kCommandTitleOffset = 6;
constexpr int32_t kCommandTitleBytes = 30;
// Slots added beyond the one needed whenever the array grows.
constexpr int32_t kCommandSlotsAhead = 100;

class VCommandMgr : public VObject {
public:
    // Empty; with a file, loads the table id from it.
    explicit VCommandMgr(VResourceFile* file = nullptr, int16_t id = 0);
    // Deletes every command; the array goes back to the memory manager.
    ~VCommandMgr() override;
    VCommandMgr(const VCommandMgr&) = delete;
    VCommandMgr& operator=(const VCommandMgr&) = delete;

    // Replaces the commands by those of the table; a missing table leaves none.
    void Load(VResourceFile* file, int16_t id);
    // Null for an identifier outside 1 … count and for an empty slot.
    VCommand* GetCommand(int32_t id) const;
    int32_t GetCount() const { return fCount; }

private:
    struct LoadState;

    void Clear();
    // Makes room for slot index; false when the memory manager cannot give it.
    bool Reserve(int64_t index);
    VCommand* SlotAt(int64_t index) const;
    void SetSlot(int64_t index, VCommand* command);
    // The commands of one table's entries: false when the loading must stop.
    bool LoadEntries(LoadState& state, const uint8_t* bytes, int32_t size, VCommand* group);

    int32_t fCount = 0;
    // Slot i - 1 holds the 32-bit reference of command i; fCapacity slots in fHandle, locked.
    uint32_t* fCommands = nullptr;
    int32_t fCapacity = 0;
    Handle fHandle = nullptr;
};
