/*
 * Keeps the tables that decide whether a reference passed back by a plug-in is honoured. Makers
 * enter an object in its table before handing it out, lookups go through the table before anything
 * is dereferenced, and freeing removes the entry. Strings own their characters through the table,
 * pictures are memory manager handles, and drag contexts and pasteboards are linked by number in
 * both directions. All of it sits in one unguarded static object, which the reset empties.
 */
#include "pluginhost/NewerHostObjects.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "pluginhost/SelectorHandlers.h"

namespace newerhost {
namespace {

struct Characters {
    std::unique_ptr<PA_Unichar[]> units;
    int32_t length = 0;
};

// A pasteboard of 0 means none has been asked for yet; numbering starts at 1, so 0 can't clash
// with a real one.
struct DragContext {
    DragRef drag = nullptr;
    int32_t pasteboard = 0;
};

// The registries. Their destructor runs after the memory manager may be gone, so it frees only
// what the C++ heap holds; the pictures are disposed of by the reset.
struct Registries {
    // Each key is the address of the buffer its own value owns, so erasing an entry also frees the
    // characters.
    std::unordered_map<const PA_Unichar*, Characters> strings;
    std::unordered_set<Handle> pictures;
    std::unordered_map<int32_t, DragContext> contexts;
    std::unordered_map<int32_t, int32_t> pasteboards; // pasteboard -> its drag context
    int32_t lastNumber = 0;
};

Registries sRegistries;

// A reference number that a plug-in passes back: only 1 to INT32_MAX can be one of ours.
int32_t NumberOf(intptr_t reference) {
    // The range test comes before the narrowing: with a 64-bit intptr_t, 4294967297 would
    // otherwise shrink to 1 and match a live context. The 0 given instead is never a key, so the
    // lookup simply misses.
    return reference > 0 && reference <= INT32_MAX ? static_cast<int32_t>(reference) : 0;
}

int32_t NextNumber() {
    // Gives 0 once the range is used up rather than overflowing. A number taken for an insertion
    // that then fails is not handed out again.
    if (sRegistries.lastNumber == INT32_MAX) return 0;
    return ++sRegistries.lastNumber;
}

} // namespace

bool MakeUnistring(const PA_Unichar* units, int32_t count, PA_Unistring* out) {
    if (!out || count < 0 || (count > 0 && !units)) return false;
    Characters chars;
    // Widening before adding 1 keeps a count of INT32_MAX from overflowing.
    chars.units.reset(new (std::nothrow) PA_Unichar[size_t(count) + 1]);
    if (!chars.units) return false;
    if (count > 0) std::memcpy(chars.units.get(), units, size_t(count) * sizeof(PA_Unichar));
    chars.units[size_t(count)] = 0;
    chars.length = count;
    // Taken before the move empties chars; moving a unique_ptr leaves the buffer at the same
    // address, so the key stays right.
    PA_Unichar* const key = chars.units.get();
    try {
        sRegistries.strings.emplace(key, std::move(chars));
    } catch (const std::bad_alloc&) {
        return false;
    }
    *out = PA_Unistring{};
    out->fLength = count;
    out->fString = key;
    return true;
}

PA_Unistring UnistringOf(const PA_Unichar* units, int32_t count) {
    PA_Unistring string{};
    MakeUnistring(units, count, &string);
    return string;
}

// The exchanged records are packed: their pointer is read into a local before it is looked up.
const PA_Unichar* UnistringUnits(const PA_Unistring& string, int32_t* length) {
    const PA_Unichar* const key = string.fString;
    const auto it = sRegistries.strings.find(key);
    if (key == nullptr || it == sRegistries.strings.end()) return nullptr;
    // A plug-in may shorten a Unistring by its length word; it never reaches past what the
    // host holds.
    const int32_t claimed = string.fLength;
    // With 5 units held, a claim of 9 gives 5, 3 gives 3 and -1 gives 0. After a shortening the
    // terminating zero still stands at the full length, so callers must go by this length.
    if (length) *length = std::clamp(claimed, 0, it->second.length);
    return it->second.units.get();
}

bool FreeUnistring(PA_Unistring* string) {
    if (!string) return false;
    const PA_Unichar* const key = string->fString;
    const auto it = sRegistries.strings.find(key);
    if (key == nullptr || it == sRegistries.strings.end()) return false;
    sRegistries.strings.erase(it);
    *string = PA_Unistring{};
    return true;
}

int32_t LiveUnistringCount() {
    return static_cast<int32_t>(sRegistries.strings.size());
}

Handle MakePicture(const void* data, int32_t size) {
    if (size < 0 || (size > 0 && !data)) return nullptr;
    Handle h = NewHandle(Size{size} + kPA_PictureInfoSize);
    if (!h) return nullptr;
    if (size > 0) std::memcpy(*h, data, size_t(size));
    // NewHandle doesn't clear its block, so the trailer is zeroed here; for 100 bytes of data it
    // fills offsets 100 to 105.
    std::memset(*h + size, 0, kPA_PictureInfoSize);
    if (!AdoptPicture(h)) {
        // A failed adoption leaves the handle with the caller, so it must be disposed of here.
        DisposeHandle(h);
        return nullptr;
    }
    return h;
}

bool AdoptPicture(Handle picture) {
    if (!LiveHandleOf(reinterpret_cast<PA_Handle>(picture))) return false;
    try {
        // Adopting the same handle twice leaves a single entry, so it is freed once.
        sRegistries.pictures.insert(picture);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

Handle PictureOf(const void* reference) {
    auto* h = static_cast<Handle>(const_cast<void*>(reference));
    if (!h || !sRegistries.pictures.count(h)) return nullptr;
    return LiveHandleOf(reinterpret_cast<PA_Handle>(h));
}

bool FreePicture(const void* reference) {
    Handle h = PictureOf(reference);
    if (!h) return false;
    sRegistries.pictures.erase(h);
    DisposeHandle(h);
    return true;
}

int32_t LivePictureCount() {
    return static_cast<int32_t>(sRegistries.pictures.size());
}

int32_t NewDragContext(DragRef drag) {
    if (!drag) return 0;
    const int32_t number = NextNumber();
    if (number == 0) return 0;
    try {
        sRegistries.contexts.emplace(number, DragContext{drag, 0});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return number;
}

void ForgetDragContext(int32_t context) {
    const auto it = sRegistries.contexts.find(context);
    if (it == sRegistries.contexts.end()) return;
    // With no pasteboard made this erases key 0, which is never present. It has to precede the
    // next line, which invalidates the iterator.
    sRegistries.pasteboards.erase(it->second.pasteboard);
    sRegistries.contexts.erase(it);
}

DragRef DragOfContext(intptr_t context) {
    const auto it = sRegistries.contexts.find(NumberOf(context));
    return it == sRegistries.contexts.end() ? nullptr : it->second.drag;
}

int32_t PasteboardOfContext(intptr_t context) {
    const auto it = sRegistries.contexts.find(NumberOf(context));
    if (it == sRegistries.contexts.end()) return 0;
    if (it->second.pasteboard != 0) return it->second.pasteboard;
    const int32_t number = NextNumber();
    if (number == 0) return 0;
    try {
        sRegistries.pasteboards.emplace(number, it->first);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Recorded only after the reverse entry exists, so a failed insertion leaves 0 here and a
    // later call tries again.
    it->second.pasteboard = number;
    return number;
}

DragRef DragOfPasteboard(intptr_t pasteboard) {
    const auto it = sRegistries.pasteboards.find(NumberOf(pasteboard));
    // Goes back through the context: if context 1 has pasteboard 2, then 2 leads to 1 and 1 to its
    // drag.
    return it == sRegistries.pasteboards.end() ? nullptr : DragOfContext(it->second);
}

int32_t LiveDragContextCount() {
    return static_cast<int32_t>(sRegistries.contexts.size());
}

int32_t LivePasteboardCount() {
    return static_cast<int32_t>(sRegistries.pasteboards.size());
}

void ResetNewerHostObjects() {
    for (Handle h : sRegistries.pictures)
        if (Handle live = LiveHandleOf(reinterpret_cast<PA_Handle>(h))) DisposeHandle(live);
    sRegistries.pictures.clear();
    sRegistries.strings.clear();
    sRegistries.contexts.clear();
    sRegistries.pasteboards.clear();
    // Restarting the count relies on both numbered maps being empty, since emplace would keep an
    // old entry under a repeated number.
    sRegistries.lastNumber = 0;
}

bool NewerHostObjectsAtStart() {
    return sRegistries.strings.empty() && sRegistries.pictures.empty() &&
           sRegistries.contexts.empty() && sRegistries.pasteboards.empty() &&
           sRegistries.lastNumber == 0;
}

} // namespace newerhost
