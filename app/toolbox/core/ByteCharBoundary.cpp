#include "toolbox/core/ByteCharBoundary.h"

#include "toolbox/core/VObject.h"

namespace {

const IByteCharRule* RuleOf(const IRefCountable* intlMgr) {
    if (intlMgr) return dynamic_cast<const IByteCharRule*>(intlMgr);
    return DefaultByteCharRule ? DefaultByteCharRule() : nullptr;
}

} // namespace

int32_t ClipByteTextToCharBoundary(const IRefCountable* intlMgr, const uint8_t* text, int32_t count,
                                   int32_t limit) {
    if (!text || count < 1 || limit < 1) return 0;
    const int32_t end = count < limit ? count : limit;
    const IByteCharRule* rule = RuleOf(intlMgr);
    if (!rule) return end;
    // A lead byte that is the text's last byte stands alone.
    int32_t at = 0;
    while (at < end) {
        const int32_t width = (at + 1 < count && rule->StartsTwoByteChar(text[at])) ? 2 : 1;
        if (at + width > end) break;
        at += width;
    }
    return at;
}
