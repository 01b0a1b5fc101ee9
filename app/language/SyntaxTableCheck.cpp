/*
 * Walks the offset table of a syntax resource and checks each command's block in a fixed order:
 * offset, state count, extent, the fields of each state, then the mismatch chains. Each step
 * relies on the earlier ones for its bounds, so the order must stay. The first broken rule ends
 * the walk: Fail records it for the caller and its false is handed up unchanged. Nothing is kept
 * between calls.
 */
#include "language/SyntaxTableCheck.h"

#include <vector>

namespace {

// The cast through int16_t carries the sign, so the bytes FF FF read as -1, the reference that
// ends a chain.
int32_t S16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]));
}

// Answers 64 bits so that adding header and state sizes to a large offset cannot overflow.
int64_t S32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
                                (uint32_t{p[2]} << 8) | uint32_t{p[3]});
}

bool Fail(SyntaxTableFault* fault, int32_t command, int32_t state, std::string reason) {
    if (fault) *fault = SyntaxTableFault{command, state, std::move(reason)};
    return false;
}

// 0 is refused because states are counted from 1.
bool IsStateReference(int32_t v, int32_t n) {
    return v == -1 || (v >= 1 && v <= n);
}

// The states of one block, whose bytes lie within the table.
bool CheckStates(int32_t command, const uint8_t* states, int32_t n, SyntaxTableFault* fault) {
    for (int32_t s = 1; s <= n; ++s) {
        const uint8_t* state = states + kSyntaxStateSize * (s - 1);
        if (state[kSyntaxStateKindAt] > kSyntaxLastKind)
            return Fail(fault, command, s, "kind outside 0 to 31");
        if (state[kSyntaxStateModeAt] > kSyntaxLastMode)
            return Fail(fault, command, s, "mode outside 0 to 3");
        for (int32_t at : {kSyntaxStateMismatchAt, kSyntaxStateNextAAt, kSyntaxStateNextBAt}) {
            const int32_t ref = S16(state + at);
            if (!IsStateReference(ref, n))
                return Fail(fault, command, s,
                            "state " + std::to_string(ref) + " is not -1 or 1 to " +
                                std::to_string(n));
        }
    }
    return true;
}

// Following the mismatch states from every state never comes back to one already passed (the
// references are known to be in range).
bool CheckMismatchChains(int32_t command, const uint8_t* states, int32_t n,
                         SyntaxTableFault* fault) {
    // Holds, for each state, the start whose chain passed it last, so the marks need no clearing
    // between starts. With 1 to 2 to 3 to 2, start 1 finds state 2 already marked 1.
    std::vector<int32_t> seenFrom(static_cast<size_t>(n) + 1, 0);
    for (int32_t first = 1; first <= n; ++first) {
        for (int32_t s = first; s != -1;
             s = S16(states + kSyntaxStateSize * (s - 1) + kSyntaxStateMismatchAt)) {
            if (seenFrom[static_cast<size_t>(s)] == first)
                return Fail(fault, command, 0,
                            "the mismatch states from state " + std::to_string(first) +
                                " come back to state " + std::to_string(s));
            seenFrom[static_cast<size_t>(s)] = first;
        }
    }
    return true;
}

bool CheckBlock(const uint8_t* bytes, size_t size, int32_t command, SyntaxTableFault* fault) {
    const int64_t offset = S32(bytes + 4 * command);
    if (offset == 0) return true;
    // Negative offsets fail here too. The offset table takes 8264 bytes, so a block at 8264 needs
    // a table of at least 8268.
    if (offset < kSyntaxOffsetTableSize ||
        offset + kSyntaxBlockHeaderSize > static_cast<int64_t>(size))
        return Fail(fault, command, 0,
                    "its block at " + std::to_string(offset) + " is not within the table");
    const int32_t n = S16(bytes + offset);
    if (n < 0) return Fail(fault, command, 0, "a negative number of states");
    // Three states at offset 8264 need 8264 + 4 + 36 = 8304 bytes.
    if (offset + kSyntaxBlockHeaderSize + int64_t{kSyntaxStateSize} * n >
        static_cast<int64_t>(size))
        return Fail(fault, command, 0,
                    "its " + std::to_string(n) + " states pass the end of the table");
    const uint8_t* states = bytes + offset + kSyntaxBlockHeaderSize;
    // The chains use references as indexes, so CheckStates must pass first.
    return CheckStates(command, states, n, fault) && CheckMismatchChains(command, states, n, fault);
}

} // namespace

bool CheckSyntaxTable(const uint8_t* bytes, size_t size, SyntaxTableFault* fault) {
    if (!bytes || size < static_cast<size_t>(kSyntaxOffsetTableSize))
        return Fail(fault, -1, 0,
                    "shorter than its offset table of " + std::to_string(kSyntaxOffsetTableSize) +
                        " bytes");
    for (int32_t command = 0; command <= kSyntaxLastCommand; ++command)
        if (!CheckBlock(bytes, size, command, fault)) return false;
    return true;
}
