#include "language/SyntaxTable.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <cstdio>
#include <cstring>

#include "dbfiles/PseudoResources.h"
#include "language/SyntaxTableCheck.h"

namespace {

// What the run keeps of the table: whether a load was tried, and the checked copy (null when
// there was none or it was refused).
struct LoadedSyntaxTable {
    bool tried = false;
    bool refused = false;
    Handle table = nullptr;
};
// The one table of the run, bound to LanguageState's process-wide entry.
LoadedSyntaxTable& Loaded() {
    static LoadedSyntaxTable table;
    return table;
}

Handle FindTableResource() {
    Handle resource = GetResource(kSyntaxTableType, kSyntaxTableId);
    if (!resource || !*resource)
        resource = PseudoGetResource(kSyntaxTableType, kSyntaxTableId, true);
    return resource && *resource ? resource : nullptr;
}

// A checked copy of the resource in a locked block of our own, or null.
Handle CheckedCopy(Handle resource) {
    const Size size = GetHandleSize(resource);
    SyntaxTableFault fault;
    if (!CheckSyntaxTable(reinterpret_cast<const uint8_t*>(*resource), static_cast<size_t>(size),
                          &fault)) {
        Loaded().refused = true;
        if (fault.command < 0)
            std::fprintf(stderr, "resource \"SYNT\" 0 refused: %s\n", fault.reason.c_str());
        else if (fault.state > 0)
            std::fprintf(stderr, "resource \"SYNT\" 0 refused: command %d state %d: %s\n",
                         fault.command, fault.state, fault.reason.c_str());
        else
            std::fprintf(stderr, "resource \"SYNT\" 0 refused: command %d: %s\n", fault.command,
                         fault.reason.c_str());
        return nullptr;
    }
    Handle copy = NewHandle(size);
    if (!copy) return nullptr;
    std::memcpy(*copy, *resource, static_cast<size_t>(size));
    HLockHi(copy);
    return copy;
}

} // namespace

bool LoadSyntaxTable() {
    // A table refused stays refused for the run; one not found or not copied for want of
    // memory is looked for again at the next use, so a moment's shortage fails one line only.
    if (!Loaded().table && !Loaded().refused) {
        Loaded().tried = true;
        if (Handle resource = FindTableResource()) Loaded().table = CheckedCopy(resource);
    }
    return Loaded().table != nullptr;
}

bool FindSyntaxBlock(int32_t command, SyntaxBlock* out) {
    *out = SyntaxBlock{};
    if (command < 0 || command > kSyntaxLastCommand || !LoadSyntaxTable()) return false;
    auto* bytes = reinterpret_cast<uint8_t*>(*Loaded().table);
    const int32_t offset = LoadS32BE(bytes + 4 * command);
    if (offset == 0) return false;
    out->block = bytes + offset;
    out->stateCount = LoadS16BE(out->block);
    return true;
}

SyntaxStateEntry SyntaxStateAt(const SyntaxBlock& block, int16_t s) {
    const uint8_t* state = block.block + kSyntaxBlockHeaderSize + kSyntaxStateSize * (s - 1);
    SyntaxStateEntry entry;
    entry.kind = state[kSyntaxStateKindAt];
    entry.mismatch = LoadS16BE(state + kSyntaxStateMismatchAt);
    entry.skippable = state[kSyntaxStateSkippableAt] != 0;
    entry.mode = state[kSyntaxStateModeAt];
    entry.delimiter = state[kSyntaxStateDelimiterAt] != 0;
    entry.nextA = LoadS16BE(state + kSyntaxStateNextAAt);
    entry.nextB = LoadS16BE(state + kSyntaxStateNextBAt);
    return entry;
}

void CountSyntaxParse(const SyntaxBlock& block, int16_t delta) {
    uint8_t* word = block.block + 2;
    Store16BE(word, static_cast<uint16_t>(LoadS16BE(word) + delta));
}

bool SyntaxTableRefused() {
    return Loaded().refused;
}

void ForgetSyntaxTable() {
    if (Loaded().table) DisposeHandle(Loaded().table);
    Loaded() = LoadedSyntaxTable{};
}

bool SyntaxTableAtStart() {
    return !Loaded().tried && !Loaded().table;
}
