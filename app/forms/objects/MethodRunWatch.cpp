#include "forms/objects/MethodRunWatch.h"

#include <new>

#include "shell/globals/MemoryHelpers.h"

MethodRunWatch::MethodRunWatch(MethodRunWatches& watched)
    : fWatched(&watched), fOuter(watched.fInnermost) {
    watched.fInnermost = this;
}

MethodRunWatch::~MethodRunWatch() {
    if (fWatched) fWatched->fInnermost = fOuter;
    for (auto& [lines, count] : fLines)
        // Lines that were the owner's: their disposal answers nothing the call could use
        (void)DisposeHandleList(&lines, &count);
}

MethodRunWatches::~MethodRunWatches() {
    for (MethodRunWatch* watch = fInnermost; watch; watch = watch->fOuter)
        watch->fWatched = nullptr;
}

void MethodRunWatches::DisposeLines(Handle* lines, int32_t* count) {
    if (!lines || !*lines) return;
    MethodRunWatch* outermost = fInnermost;
    while (outermost && outermost->fOuter)
        outermost = outermost->fOuter;
    if (outermost) {
        try {
            outermost->fLines.push_back({*lines, *count});
            *lines = nullptr;
            *count = 0;
            return;
        } catch (const std::bad_alloc&) {
            // Without room to hand them over, the lines stay unfreed rather than freed in use.
            *lines = nullptr;
            *count = 0;
            return;
        }
    }
    (void)DisposeHandleList(lines, count);
    *lines = nullptr;
    *count = 0;
}
