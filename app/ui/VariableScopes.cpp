/*
 * Decides a variable's scope from its name's prefix and strips that prefix, for length-byte and
 * UTF-16 names alike. Both forms fetch the first two characters and leave the decision to one
 * shared rule, so they differ only in the interprocess mark: "$total" becomes "total" with scope 0
 * in either.
 */
#include "ui/VariableScopes.h"

#include <algorithm>
#include <cstring>

#include "toolbox/core/VString.h"
#include "ui/VEngine.h"

namespace {

constexpr uint32_t kMacInterprocessMark = 0xD7;
constexpr uint32_t kUniInterprocessMark = 0x25CA;
constexpr int32_t kScopeLocal = 0;
constexpr int32_t kScopeProcess = 1;
constexpr int32_t kScopeInterprocess = 2;

// The prefix rule on a name's first two characters (length: its character count; mark: the
// interprocess character of the name's character set). Answers the scope, and in *drop how many
// characters the prefix takes.
int32_t ScopeOfNamePrefix(uint32_t first, uint32_t second, int32_t length, uint32_t mark,
                          int32_t* drop) {
    *drop = 0;
    if (length < 1) return kScopeProcess;
    if (first == mark) {
        *drop = 1;
        return kScopeInterprocess;
    }
    if (length >= 2 && first == '<' && second == '>') {
        *drop = 2;
        return kScopeInterprocess;
    }
    if (first == '$') {
        *drop = 1;
        return kScopeLocal;
    }
    return kScopeProcess;
}

} // namespace

int32_t ParseVariableScope(uint8_t* out, int32_t outSize, const uint8_t* name, int32_t code) {
    if (!out || outSize < 1) return code == kScopeFromName ? kScopeProcess : code;
    // The prefix is removed in a local copy, which leaves name untouched and lets out be the same
    // buffer. 256 bytes hold the length byte and the longest name, 255.
    uint8_t bare[256] = {};
    if (name) std::memcpy(bare, name, size_t(name[0]) + 1);
    const int32_t scope =
        name ? SplitVariableScope(bare, code) : (code == kScopeFromName ? kScopeProcess : code);
    // The cut comes after the prefix is gone: "$abcd" into 4 bytes becomes "abcd", then "abc".
    bare[0] = uint8_t(std::min<int32_t>(bare[0], outSize - 1));
    std::memcpy(out, bare, size_t(bare[0]) + 1);
    return scope;
}

int32_t ParseVariableScope(VString& out, const VString& name, int32_t code) {
    if (&out != &name) out.FromString(name);
    if (code != kScopeFromName) return code;
    const int32_t length = out.GetLength();
    const uint32_t first = length >= 1 ? out.GetUniChar(1) : 0;
    const uint32_t second = length >= 2 ? out.GetUniChar(2) : 0;
    int32_t drop = 0;
    const int32_t scope = ScopeOfNamePrefix(first, second, length, kUniInterprocessMark, &drop);
    if (drop > 0) out.Delete(1, drop);
    return scope;
}

// The length-byte rule, kept where the engine bridge declares it.
int32_t SplitVariableScope(uint8_t* name, int32_t kind) {
    if (kind != kScopeFromName) return kind;
    if (!name) return kScopeProcess;
    int32_t drop = 0;
    const int32_t scope = ScopeOfNamePrefix(name[0] >= 1 ? name[1] : 0, name[0] >= 2 ? name[2] : 0,
                                            name[0], kMacInterprocessMark, &drop);
    if (drop > 0) {
        // Source and target overlap, hence memmove. For "<>ab" the length is 4 and drop 2, so 2
        // bytes move down and the length becomes 2.
        std::memmove(name + 1, name + 1 + drop, size_t(name[0] - drop));
        name[0] = uint8_t(name[0] - drop);
    }
    return scope;
}
