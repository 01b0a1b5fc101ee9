/*
 * Loads a method resource and unpacks it into an array of line handles. LoadMethodResource takes
 * it from the Resource Manager in application resources mode and otherwise from the structure
 * file; both ways go through ParseHeld to ParseMethodResource. A null array can also mean an empty
 * method or compiled mode, so callers must look at gLastError to tell failure. The language code
 * reaches all this through the loader and parser that InstallMethodResourceLoader registers. A
 * release must come before the next load, which resets gLoadedHere.
 */
#include "forms/definitions/MethodResources.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstdlib>
#include <cstring>

#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "language/CompiledMode.h"
#include "language/LineChecks.h"
#include "language/MethodLookup.h"
#include "language/TokenFormat.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The smallest room a line takes in the resource: its length word and a header.
constexpr int32_t kSmallestStoredLine = 2 + kLineHeaderSize;

// The resource the last load read in itself (null when it was in memory already), so that the
// release frees only what the load brought in.
Handle gLoadedHere = nullptr;

// made is the number of entries that hold a line so far, which may be fewer than the array has
// room for.
void DisposeLines(Handle* lines, int32_t made) {
    if (*lines) DisposeHandleList(lines, &made);
    *lines = nullptr;
}

// Translates gLastError into the checker's codes. An empty method has no lines and no error, so it
// counts as well formed, as does any method in compiled mode.
int16_t LoadForChecker(int16_t id, Handle* lines, int16_t* count) {
    *lines = LoadMethodResource(id, count, nullptr);
    if (IsCompiledMode()) return kLineWellFormed;
    if (gLastError == memFullErr) return kMethodLineMissing;
    if (gLastError != noErr) return kLineCorrupt;
    return kLineWellFormed;
}

// The id is not needed, because gLoadedHere names the resource to free. It is cleared first, so a
// second release does nothing.
void ReleaseForChecker(int16_t) {
    if (!gLoadedHere) return;
    Handle h = gLoadedHere;
    gLoadedHere = nullptr;
    // Detached before it is disposed, so that the resource layer does not keep a handle that is
    // gone.
    PseudoDetachResource(h);
    DisposeHandle(h);
}

const MethodResourceLoader kLoader = {LoadForChecker, ReleaseForChecker};

// The lines of an application method's resource, for the language's application method list.
Handle ParseApplicationMethod(Handle resource, int16_t* lineCount);

} // namespace

int16_t ParseMethodResource(const uint8_t* bytes, int32_t size, Handle* lines, int16_t* count,
                            Rect* rectangle) {
    *lines = nullptr;
    *count = 0;
    // Every failure leaves through here: the lines made so far are disposed, the count is 0, and
    // the error is both stored and returned.
    auto fail = [&](Handle* array, int32_t made, int16_t error) {
        if (array) DisposeLines(array, made);
        *count = 0;
        gLastError = error;
        return error;
    };
    if (!bytes || size < kMethodHeaderSize) return fail(nullptr, 0, kMethodMalformed);
    // Filled before the lines are looked at, so a caller may get the rectangle even when the lines
    // turn out malformed.
    if (rectangle) {
        rectangle->top = LoadS16BE(bytes);
        rectangle->left = LoadS16BE(bytes + 2);
        rectangle->bottom = LoadS16BE(bytes + 4);
        rectangle->right = LoadS16BE(bytes + 6);
    }
    const int16_t stored = LoadS16BE(bytes + kMethodRectSize);
    gLastError = noErr;
    if (stored == 0) return kMethodParsed;
    // The count may be negative: -3 stands for 3 lines, and *count gets -3 back with its sign.
    // Widening first keeps -32768 from overflowing.
    const int32_t n = std::abs(int32_t(stored));
    // The count is held to what the resource can hold before anything is reserved for it.
    if (n > (size - kMethodHeaderSize) / kSmallestStoredLine)
        return fail(nullptr, 0, kMethodMalformed);
    Handle array = NewHandleChecked(4 * n);
    if (!array) return fail(nullptr, 0, kMethodOutOfMemory);
    std::memset(*array, 0, size_t(4 * n));
    int32_t at = kMethodHeaderSize;
    for (int32_t i = 0; i < n; ++i) {
        if (at + 2 > size) return fail(&array, i, kMethodMalformed);
        const int32_t length = LoadS16BE(bytes + at);
        at += 2;
        // The length is a signed word, so one stored as 0x8000 or more reads as negative and fails
        // the first test.
        if (length < kLineHeaderSize || length > size - at)
            return fail(&array, i, kMethodMalformed);
        // Counts bytes after the line's header: a line with 10 bytes behind its header may use 0
        // to 10. The compiled mark is the one value allowed outside that range.
        const int32_t used = LoadS16BE(bytes + at + kLineUsedCount);
        if (used != kCompiledLineMark && (used < 0 || used > length - kLineHeaderSize))
            return fail(&array, i, kMethodMalformed);
        Handle line = NewHandleChecked(length);
        if (!line) return fail(&array, i, kMethodOutOfMemory);
        std::memcpy(*line, bytes + at, size_t(length));
        // The array is dereferenced anew for each line, since making the line's handle can move
        // it. Entries are 4-byte references, hence the 4 * n above.
        reinterpret_cast<KzRef32<Handle>*>(*array)[i].set(line);
        at += length;
    }
    *lines = array;
    *count = stored;
    gLastError = noErr;
    return kMethodParsed;
}

namespace {

Handle ParseHeld(Handle resource, int16_t* count, Rect* rectangle) {
    // The parse allocates while it reads through a plain pointer into the resource, so the block
    // must neither move nor be purged. Its earlier state is put back afterwards.
    const SignedByte state = HGetState(resource);
    HLock(resource);
    HNoPurge(resource);
    Handle lines = nullptr;
    ParseMethodResource(reinterpret_cast<const uint8_t*>(*resource),
                        int32_t(GetHandleSize(resource)), &lines, count, rectangle);
    HSetState(resource, state);
    return lines;
}

} // namespace

Handle LoadMethodFromResourceManager(int16_t id, int16_t* count, Rect* rectangle) {
    *count = 0;
    Handle resource = GetResource(kMethodResourceKind, id);
    gLastError = ResError();
    // GetResource can answer null while ResError reports nothing; without this a missing method
    // would pass for an empty one.
    if (!resource && gLastError == noErr) gLastError = resNotFound;
    if (!resource || !*resource) return nullptr;
    Handle lines = ParseHeld(resource, count, rectangle);
    if (!lines) *count = 0;
    return lines;
}

Handle LoadMethodResource(int16_t id, int16_t* count, Rect* rectangle) {
    // Reset on every path, so that a release after a load that read nothing in cannot free an
    // earlier resource.
    gLoadedHere = nullptr;
    if (gCurrentProcessRecord && gCurrentProcessRecord->applicationResourcesMode != 0)
        return LoadMethodFromResourceManager(id, count, rectangle);
    *count = 0;
    Rect ignored = {0, 0, 0, 0};
    Rect* rect = rectangle ? rectangle : &ignored;
    *rect = {0, 0, 0, 0};
    // Success without lines: a count of 1, a null array and a zero rectangle.
    if (IsCompiledMode()) {
        gLastError = noErr;
        *count = 1;
        return nullptr;
    }
    if (id == 0) {
        gLastError = resNotFound;
        return nullptr;
    }
    const int16_t current = PseudoCurResFile();
    if (CPseudoResFile* structure = GetPseudoStructureFile())
        PseudoUseResFile(structure->GetFileRef());
    // Must be asked before the get below, which itself brings the resource into memory.
    const bool inMemory = PseudoGetResourceHandle(kMethodResourceKind, id) != nullptr;
    Handle resource = PseudoGetResource(kMethodResourceKind, id, true);
    // Taken before the current file is switched back, so that the switch cannot disturb it.
    int16_t fileError = gPseudoLastError;
    if (current > 0) PseudoUseResFile(current);
    if (!resource && fileError == noErr) fileError = resNotFound;
    Handle lines = nullptr;
    int16_t parseError = noErr;
    if (fileError == noErr && resource && *resource) {
        // Noted before the parse, so a resource whose lines are malformed is still freed by the
        // release.
        if (!inMemory) gLoadedHere = resource;
        lines = ParseHeld(resource, count, rect);
        parseError = gLastError;
    }
    // A resource that could be read but not parsed is an error here too.
    gLastError = fileError != noErr ? fileError : parseError;
    if (!lines) *count = 0;
    return lines;
}

namespace {

Handle ParseApplicationMethod(Handle resource, int16_t* lineCount) {
    int16_t count = 0;
    Handle lines = ParseHeld(resource, &count, nullptr);
    // The list keeps an empty method as an empty array: no array there means not parsed yet.
    if (!lines && gLastError == noErr) lines = NewHandleChecked(0);
    // On failure *lineCount is left as it was, and gLastError tells why.
    if (!lines) return nullptr;
    *lineCount = count;
    return lines;
}

} // namespace

void InstallMethodResourceLoader() {
    // The loader and the parser are set as a pair, and RemoveMethodResourceLoader clears both.
    SetMethodResourceLoader(&kLoader);
    SetMethodResourceParser(ParseApplicationMethod);
}

void RemoveMethodResourceLoader() {
    SetMethodResourceLoader(nullptr);
    SetMethodResourceParser(nullptr);
}
