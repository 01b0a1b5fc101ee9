/*
 * Implements reference counting for CF objects, plus arrays and one preference lookup built on it.
 * A registry of live addresses stands behind it all: a reference is looked up there before it is
 * dereferenced, so null or an unregistered pointer yields null, zero or no action. An object
 * leaves the registry when its count reaches zero, and its finalizer then releases what it holds.
 * Arrays keep their values in a separate block and take and drop ownership through the caller's
 * callbacks.
 */
#include <kzmac/CFArray.h>
#include <kzmac/CFPreferences.h>
#include <kzmac/LowAlloc.h>

#include <cstring>
#include <string>
#include <unordered_set>

#include "CFInternal.h"
#include "ScriptState.h"

namespace kzplat::cf {

namespace {

std::unordered_set<const void*>& Registry() {
    static std::unordered_set<const void*> live;
    return live;
}

} // namespace

void* AllocateObject(size_t bytes) {
    return KzLowAlloc(bytes);
}

// The address stored is that of the Object base. References handed out must carry the same
// address, which is why the array functions cast to Object* before they cast to a CF reference.
void Register(Object* obj) {
    Registry().insert(obj);
}

// Type 0 accepts an object of any type; otherwise a live object of another type gives null. The
// registry test must come first, as reading obj->type from an unregistered pointer could touch
// freed memory.
Object* Live(CFTypeRef ref, CFTypeID type) {
    if (!ref || !Registry().count(ref)) return nullptr;
    auto* obj = static_cast<Object*>(const_cast<void*>(ref));
    return type == 0 || obj->type == type ? obj : nullptr;
}

} // namespace kzplat::cf

namespace {

using kzplat::cf::Object;

// Fixed arrays leave the last four fields at their defaults: their values are retained once at
// creation and appends are ignored.
struct Array : Object {
    CFIndex count;
    const void** values;
    CFArrayReleaseCallBack release;
    CFArrayRetainCallBack retain = nullptr;
    bool growable = false;
    CFIndex limit = 0;     // growable: 0 for none
    CFIndex allocated = 0; // growable: slots of values
};

// Frees only the values and their block; CFRelease frees the Array itself afterwards.
void FinalizeArray(Object* obj) {
    auto* a = static_cast<Array*>(obj);
    for (CFIndex i = 0; i < a->count; ++i)
        if (a->release) a->release(nullptr, a->values[i]);
    KzLowFree(a->values);
}

const void* RetainValue(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}

void ReleaseValue(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

Array* LiveArray(CFArrayRef ref) {
    return static_cast<Array*>(kzplat::cf::Live(ref, kzplat::cf::kArrayTypeID));
}

// Compares unit by unit with b taken as single bytes, so it suits ASCII literals. A null string
// matches nothing.
bool SameText(CFStringRef a, const char* b) {
    if (!a) return false;
    const CFIndex n = CFStringGetLength(a);
    if (n != static_cast<CFIndex>(std::strlen(b))) return false;
    for (CFIndex i = 0; i < n; ++i) {
        UniChar c = 0;
        CFStringGetCharacters(a, CFRangeMake(i, 1), &c);
        if (c != static_cast<unsigned char>(b[i])) return false;
    }
    return true;
}

} // namespace

extern "C" {

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainValue, ReleaseValue, nullptr, nullptr};

// Constant objects come back unchanged without being counted, matching CFRelease, which ignores
// them.
CFTypeRef CFRetain(CFTypeRef cf) {
    Object* obj = kzplat::cf::Live(cf, 0);
    if (!obj) return nullptr;
    if (!obj->constant) ++obj->retainCount;
    return cf;
}

void CFRelease(CFTypeRef cf) {
    Object* obj = kzplat::cf::Live(cf, 0);
    if (!obj || obj->constant) return;
    if (--obj->retainCount > 0) return;
    // Unregistered before the finalizer runs, so a release of the same object from inside it finds
    // nothing live and cannot free it twice.
    kzplat::cf::Registry().erase(obj);
    if (obj->finalize) obj->finalize(obj);
    KzLowFree(obj);
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
    Object* obj = kzplat::cf::Live(cf, 0);
    return obj ? obj->retainCount : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    Object* obj = kzplat::cf::Live(cf, 0);
    return obj ? obj->type : 0;
}

CFTypeID CFArrayGetTypeID(void) {
    return kzplat::cf::kArrayTypeID;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
    // A null values pointer is accepted only for an empty array, which then has no block.
    if (numValues < 0 || (numValues > 0 && !values)) return nullptr;
    const void** copy = nullptr;
    if (numValues > 0) {
        copy =
            static_cast<const void**>(KzLowAlloc(sizeof(void*) * static_cast<size_t>(numValues)));
        if (!copy) return nullptr;
    }
    Array* a = kzplat::cf::Make<Array>(kzplat::cf::kArrayTypeID, FinalizeArray);
    if (!a) {
        // No value has been retained yet, so freeing the block undoes everything.
        KzLowFree(copy);
        return nullptr;
    }
    a->count = numValues;
    a->values = copy;
    a->release = callBacks ? callBacks->release : nullptr;
    // Stores what the retain callback returns, not the value passed in. Without callbacks the
    // array holds plain pointers and the caller must keep them valid.
    for (CFIndex i = 0; i < numValues; ++i)
        copy[i] =
            callBacks && callBacks->retain ? callBacks->retain(nullptr, values[i]) : values[i];
    return reinterpret_cast<CFArrayRef>(static_cast<Object*>(a));
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
    Array* a = LiveArray(theArray);
    return a ? a->count : 0;
}

// The value is not retained for the caller; one that must outlive the array needs its own
// CFRetain.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
    Array* a = LiveArray(theArray);
    if (!a || idx < 0 || idx >= a->count) return nullptr;
    return a->values[idx];
}

// Capacity is a hard limit here, not a hint, and 0 means no limit. No slots are allocated until
// the first append.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks) {
    if (capacity < 0) return nullptr;
    Array* a = kzplat::cf::Make<Array>(kzplat::cf::kArrayTypeID, FinalizeArray);
    if (!a) return nullptr;
    a->count = 0;
    a->values = nullptr;
    a->release = callBacks ? callBacks->release : nullptr;
    a->retain = callBacks ? callBacks->retain : nullptr;
    a->growable = true;
    a->limit = capacity;
    a->allocated = 0;
    return reinterpret_cast<CFMutableArrayRef>(static_cast<Object*>(a));
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
    Array* a = LiveArray(theArray);
    // Appends to a fixed or full array are dropped silently; only the count shows it.
    if (!a || !a->growable || (a->limit > 0 && a->count >= a->limit)) return;
    if (a->count == a->allocated) {
        // Slots go 0, 4, 8, 16, so the fifth append moves four values into a block of eight. The
        // move copies pointers without retaining again, since ownership stays with the array.
        const CFIndex slots = a->allocated < 4 ? 4 : a->allocated * 2;
        auto** grown =
            static_cast<const void**>(KzLowAlloc(sizeof(void*) * static_cast<size_t>(slots)));
        // The old block is still in place, so a failed growth loses only the new value.
        if (!grown) return;
        for (CFIndex i = 0; i < a->count; ++i)
            grown[i] = a->values[i];
        KzLowFree(a->values);
        a->values = grown;
        a->allocated = slots;
    }
    a->values[a->count++] = a->retain ? a->retain(nullptr, value) : value;
}

// Answers one question: the language list for any application, unless it is asked for any user.
// The last argument is ignored. The caller owns the returned array and must release it.
CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID,
                                         CFStringRef userName, CFStringRef) {
    if (!SameText(key, "AppleLanguages") ||
        !SameText(applicationID, "kCFPreferencesAnyApplication") ||
        SameText(userName, "kCFPreferencesAnyUser"))
        return nullptr;
    const std::string tag = kzplat::script::LocaleLanguageTag();
    if (tag.empty()) return nullptr;
    CFStringRef language =
        CFStringCreateWithCString(kCFAllocatorDefault, tag.c_str(), kCFStringEncodingASCII);
    if (!language) return nullptr;
    const void* values[] = {language};
    CFArrayRef list = CFArrayCreate(kCFAllocatorDefault, values, 1, &kCFTypeArrayCallBacks);
    // The array has retained the string, so this drops the creation reference and leaves the array
    // as its owner. If the array could not be made, it frees the string.
    CFRelease(language);
    return list;
}

} // extern "C"
