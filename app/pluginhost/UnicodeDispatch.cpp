#include "pluginhost/DispatchExternCall.h"

void DispatchUnicodeExternCall(int32_t selector, UnicodeEngineBlock* block) {
    if (!block) return;
    // The older handlers read their names and texts where the older block keeps them, so none
    // of them may serve a block whose texts are in the Unicode area.
    block->fBlock.fNativeReal = selector < 0 ? 1 : 0;
    block->fBlock.fError = eER_CallNotImplemented;
}
