#include "ui/VariableScopes.h"

#include <cstring>

#include "toolbox/core/VString.h"
#include "ui/VEngine.h"

namespace {

constexpr uint32_t kMacInterprocessMark = 0xD7;
constexpr uint32_t kUniInterprocessMark = 0x25CA;
constexpr int32_t kScopeLocal = 0;
constexpr int32_t kScopeProcess = 1;
constexpr int32_t kScopeInterprocess = 2;

} // namespace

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

int32_t ParseVariableScope(uint8_t* out, const uint8_t* name, int32_t code) {
    if (!out) return code == kScopeFromName ? kScopeProcess : code;
    if (!name) {
        out[0] = 0;
        return code == kScopeFromName ? kScopeProcess : code;
    }
    if (out != name) std::memmove(out, name, size_t(name[0]) + 1);
    return SplitVariableScope(out, code);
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
        std::memmove(name + 1, name + 1 + drop, size_t(name[0] - drop));
        name[0] = uint8_t(name[0] - drop);
    }
    return scope;
}
