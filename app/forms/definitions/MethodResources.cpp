#include "forms/definitions/MethodResources.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstdlib>
#include <cstring>

#include "dbfiles/PseudoResources.h"
#include "language/CompiledMode.h"
#include "language/LineChecks.h"
#include "language/TokenFormat.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The smallest room a line takes in the resource: its length word and a header.
constexpr int32_t kSmallestStoredLine = 2 + kLineHeaderSize;

// The resource the last load read in itself (null when it was in memory already), so that the
// release frees only what the load brought in.
Handle gLoadedHere = nullptr;

void DisposeLines(Handle* lines, int32_t made) {
    if (*lines) DisposeHandleList(lines, &made);
    *lines = nullptr;
}

int16_t LoadForChecker(int16_t id, Handle* lines, int16_t* count) {
    int16_t result = kMethodParsed;
    *lines = LoadMethodResource(id, count, nullptr, &result);
    if (IsCompiledMode()) return kMethodParsed;
    return result;
}

void ReleaseForChecker(int16_t) {
    if (!gLoadedHere) return;
    Handle h = gLoadedHere;
    gLoadedHere = nullptr;
    PseudoDetachResource(h);
    DisposeHandle(h);
}

const MethodResourceLoader kLoader = {LoadForChecker, ReleaseForChecker};

} // namespace

int16_t ParseMethodResource(const uint8_t* bytes, int32_t size, Handle* lines, int16_t* count,
                            Rect* rectangle) {
    *lines = nullptr;
    *count = 0;
    if (!bytes || size < kMethodHeaderSize) return kMethodMalformed;
    if (rectangle) {
        rectangle->top = LoadS16BE(bytes);
        rectangle->left = LoadS16BE(bytes + 2);
        rectangle->bottom = LoadS16BE(bytes + 4);
        rectangle->right = LoadS16BE(bytes + 6);
    }
    const int16_t stored = LoadS16BE(bytes + kMethodRectSize);
    const int32_t n = std::abs(int32_t(stored));
    // The count is held to what the resource can hold before anything is reserved for it.
    if (n > (size - kMethodHeaderSize) / kSmallestStoredLine) return kMethodMalformed;
    Handle array = NewHandleChecked(4 * n);
    if (!array) return kMethodOutOfMemory;
    std::memset(*array, 0, size_t(4 * n));
    int32_t at = kMethodHeaderSize;
    for (int32_t i = 0; i < n; ++i) {
        if (at + 2 > size) {
            DisposeLines(&array, i);
            return kMethodMalformed;
        }
        const int32_t length = LoadS16BE(bytes + at);
        at += 2;
        if (length < kLineHeaderSize || length > size - at) {
            DisposeLines(&array, i);
            return kMethodMalformed;
        }
        const int32_t used = LoadS16BE(bytes + at + kLineUsedCount);
        if (used != kCompiledLineMark && (used < 0 || used > length - kLineHeaderSize)) {
            DisposeLines(&array, i);
            return kMethodMalformed;
        }
        Handle line = NewHandleChecked(length);
        if (!line) {
            DisposeLines(&array, i);
            return kMethodOutOfMemory;
        }
        std::memcpy(*line, bytes + at, size_t(length));
        reinterpret_cast<KzRef32<Handle>*>(*array)[i].set(line);
        at += length;
    }
    *lines = array;
    *count = stored;
    return kMethodParsed;
}

Handle LoadMethodResource(int16_t id, int16_t* count, Rect* rectangle, int16_t* result) {
    int16_t ignored = 0;
    if (!result) result = &ignored;
    *count = 0;
    *result = kMethodParsed;
    gLoadedHere = nullptr;
    if (IsCompiledMode()) {
        *count = 1;
        return nullptr;
    }
    const bool inMemory = PseudoGetResourceHandle(kMethodResourceKind, id) != nullptr;
    Handle resource = PseudoGetResource(kMethodResourceKind, id, true);
    if (!resource || !*resource) {
        *result = gPseudoLastError == memFullErr ? kMethodOutOfMemory : kMethodMalformed;
        return nullptr;
    }
    if (!inMemory) gLoadedHere = resource;
    const SignedByte state = HGetState(resource);
    HLock(resource);
    Handle lines = nullptr;
    *result = ParseMethodResource(reinterpret_cast<const uint8_t*>(*resource),
                                  int32_t(GetHandleSize(resource)), &lines, count, rectangle);
    HSetState(resource, state);
    if (*result != kMethodParsed)
        gLastError = *result == kMethodOutOfMemory ? OSErr(memFullErr) : OSErr(resNotFound);
    return lines;
}

void InstallMethodResourceLoader() {
    SetMethodResourceLoader(&kLoader);
}

void RemoveMethodResourceLoader() {
    SetMethodResourceLoader(nullptr);
}
