/*
 * Carries out language commands on the form objects that a name or data source designates, and on
 * the columns of designated list boxes. An operation makes a ScopedObjectRef, has ForEachMatching
 * filter what the installed walk presents, acts on the objects left, and lets the guard release
 * the reference. The walk is the only shared state, and the opaque pointers have meaning only to
 * it. A missing form or reference ends an operation early, with nothing done or an empty answer.
 * The functions ending in Callback do the work on one object and receive their arguments as
 * untyped values through ApplyToMatchingFormObjects.
 */
#include "language/FormObjectsByName.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <utility>

#include "language/CompiledMode.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/ServiceSlot.h"

// The visitor is not called at all, so code that fills a result inside a walk must set its
// "nothing found" value beforehand.
void IFormObjectWalk::ForEachObject(void*, const ObjectVisit&) {}
int32_t IFormObjectWalk::CurrentPage(void*) {
    return 0;
}
bool IFormObjectWalk::IsShown(void*) {
    return false;
}
void IFormObjectWalk::InvalidateContext(void*) {}
// Null is what stops the operations below: they test the reference before they start walking.
void* IFormObjectWalk::NewObjectRef(const MethodToken*, ConstStr255Param) {
    return nullptr;
}
void IFormObjectWalk::ReleaseObjectRef(void*) {}
bool IFormObjectWalk::MatchesRef(void*, void*) {
    return false;
}
Rect IFormObjectWalk::GetDefinitionRect(void*) {
    return Rect{0, 0, 0, 0};
}
bool IFormObjectWalk::SetBounds(void*, const Rect&, bool) {
    return false;
}
uint8_t IFormObjectWalk::GetDirectionBits(void*) {
    return 0;
}
void IFormObjectWalk::SetDirectionBits(void*, uint8_t) {}
void IFormObjectWalk::MarkDirty(void*, bool) {}
// The output is a length-byte string, so clearing its first byte makes it empty instead of leaving
// whatever the buffer held.
void IFormObjectWalk::GetDisplayFormat(void*, StringPtr output, void*) {
    if (output) output[0] = 0;
}
int16_t IFormObjectWalk::GetJustification(void*, void*) {
    return 0;
}
bool IFormObjectWalk::GetViewSelection(void*, int32_t*, int32_t*, Handle*) {
    return false;
}
void* IFormObjectWalk::AsListBox(void*) {
    return nullptr;
}
int32_t IFormObjectWalk::GetColumnCount(void*, void*) {
    return 0;
}
void IFormObjectWalk::InsertColumn(void*, int32_t, ConstStr255Param, ConstStr255Param,
                                   const uint8_t*, uint8_t, const uint8_t*, uint8_t, void*) {}
void IFormObjectWalk::RemoveColumns(void*, int32_t, int32_t, void*) {}

namespace {

// Read again at each FormObjectWalk() call. The walk must therefore not be replaced while an
// operation runs, or a reference made by one walk would be released by another.
ServiceSlot<IFormObjectWalk> gFormObjectWalk;

// The byte of a pointer record that holds the variable's scope.
constexpr int32_t kPointerRecordScopeAt = 40;
// The first codes of compiled reference names that give their scope.
constexpr uint8_t kCompiledInterprocessCode = 1;
constexpr uint8_t kCompiledProcessCode = 7;
// Scope values in the same coding as the scope byte of the record, since VariableScope returns
// either one to the same callers.
constexpr uint8_t kInterprocessScope = 2;
constexpr uint8_t kProcessScope = 1;

// One reference for the length of an operation.
class ScopedObjectRef {
public:
    // The reference can be null, because NewObjectRef may fail; code using the guard tests Get()
    // before it walks.
    ScopedObjectRef(const MethodToken* dataSource, ConstStr255Param name)
        : fReference(FormObjectWalk().NewObjectRef(dataSource, name)) {}
    ~ScopedObjectRef() {
        if (fReference) FormObjectWalk().ReleaseObjectRef(fReference);
    }
    // Not copyable: two guards holding one reference would release it twice.
    ScopedObjectRef(const ScopedObjectRef&) = delete;
    ScopedObjectRef& operator=(const ScopedObjectRef&) = delete;
    void* Get() const { return fReference; }
    // Gives the reference away and empties the guard, so the destructor releases nothing and the
    // receiver must do it.
    void* Take() { return std::exchange(fReference, nullptr); }

private:
    void* fReference;
};

// visit(object, page) for each object of the form that the reference designates.
template <class Visit> void ForEachMatching(void* formContext, void* reference, Visit visit) {
    IFormObjectWalk& walk = FormObjectWalk();
    walk.ForEachObject(formContext, [&](void* object, uint8_t kind, int32_t page) {
        // True means "go on", so an object that does not match is passed over; only a false from
        // visit ends the walk early.
        if (!walk.MatchesRef(object, reference)) return true;
        return visit(object, kind, page);
    });
}

// The form a list-box back-end walks: the given context, else the current method context's
// second context.
void* ListBoxForm(void* formContext) {
    if (formContext) return formContext;
    const MethodContext* context = CurrentMethodContext();
    // Still null when there is no method context or it has no second context; the callers then
    // leave without walking.
    return context ? context->secondContext : nullptr;
}

// Swapping loses the direction, so for a line it must have been taken with DirectionOf before
// this. Left 50, right 20 becomes left 20, right 50.
void Normalise(Rect* r) {
    if (r->left > r->right) std::swap(r->left, r->right);
    if (r->top > r->bottom) std::swap(r->top, r->bottom);
}

// Equal edges set no bit: left 50, right 20 with top and bottom both 10 gives kDirectionLeftward
// alone.
uint8_t DirectionOf(const Rect& r) {
    return uint8_t((r.right < r.left ? kDirectionLeftward : 0) |
                   (r.bottom < r.top ? kDirectionUpward : 0));
}

// The object's rectangle after the move or resize, before it is normalised.
Rect MovedRect(Rect r, uint8_t* bits, bool line, const Rect& given, bool absolute) {
    if (absolute) {
        // The given edges may be reversed. For a line that sets its direction; for other objects
        // Normalise simply puts them in order later.
        r = given;
    } else {
        // The stored rectangle has its edges in order, so the bits are used to put the line's real
        // start and end back first. Without this a resize would move the wrong end.
        if (line && (*bits & kDirectionLeftward)) std::swap(r.left, r.right);
        if (line && (*bits & kDirectionUpward)) std::swap(r.top, r.bottom);
        r.top = int16_t(r.top + given.top);
        // The far edge takes the move and the resize, the near edge the move only. Top 10, bottom
        // 30 with a move of 5 and a resize of 10 gives 15 and 45.
        r.bottom = int16_t(r.bottom + given.top + given.bottom);
        r.left = int16_t(r.left + given.left);
        r.right = int16_t(r.right + given.left + given.right);
    }
    // A resize can turn a line round, so the bits are worked out again from the result: left 10,
    // right 30 resized by -50 gives right -20, which is leftward.
    if (line) *bits = DirectionOf(r);
    return r;
}

// The scope of a column or header variable: the record's, or in compiled mode the one its
// compiled name's first code gives.
uint8_t VariableScope(const uint8_t* variable) {
    if (!variable) return 0;
    const uint8_t scope = variable[kPointerRecordScopeAt];
    // Byte 0 is the length of the name and byte 1 its first code, so an empty name has no code to
    // look at and the record's scope stands.
    if (!IsCompiledMode() || variable[0] == 0) return scope;
    if (variable[1] == kCompiledInterprocessCode) return kInterprocessScope;
    if (variable[1] == kCompiledProcessCode) return kProcessScope;
    return scope;
}

} // namespace

void SetFormObjectWalk(IFormObjectWalk* walk) {
    gFormObjectWalk.Install(walk);
}

IFormObjectWalk& FormObjectWalk() {
    return gFormObjectWalk.Get();
}

void ApplyToMatchingFormObjects(void* formContext, const MethodToken* dataSource,
                                ConstStr255Param name, FormObjectCallback callback, void* value1,
                                void* value2, void* value3) {
    if (!formContext || !callback) return;
    ScopedObjectRef reference(dataSource, name);
    if (!reference.Get()) return;
    // Read once before the walk, so all objects are judged against the same page.
    const int32_t current = FormObjectWalk().CurrentPage(formContext);
    ForEachMatching(formContext, reference.Get(), [&](void* object, uint8_t, int32_t page) {
        // Objects on other pages are passed too, with false, and the callback decides whether they
        // matter. The reference is only lent for the call, because the guard releases it when the
        // operation ends.
        callback(object, page == 0 || page == current, value1, value2, value3, reference.Get());
        return true;
    });
}

void MoveResizeMatchingObjects(void* formContext, const MethodToken* dataSource,
                               ConstStr255Param name, const Rect& rect, bool absolute) {
    if (!formContext) return;
    ScopedObjectRef reference(dataSource, name);
    if (!reference.Get()) return;
    IFormObjectWalk& walk = FormObjectWalk();
    bool changed = false;
    ForEachMatching(formContext, reference.Get(), [&](void* object, uint8_t kind, int32_t) {
        const bool line = kind == kLineRecordType;
        uint8_t bits = line ? walk.GetDirectionBits(object) : 0;
        Rect r = MovedRect(walk.GetDefinitionRect(object), &bits, line, rect, absolute);
        // The direction is stored from the rectangle as computed, then Normalise orders the edges
        // for SetBounds. A line computed as left 10, right -20 is stored as -20 to 10 with
        // kDirectionLeftward, which MovedRect swaps back at the next relative move.
        if (line) walk.SetDirectionBits(object, bits);
        Normalise(&r);
        if (walk.SetBounds(object, r, true)) changed = true;
        return true;
    });
    // One invalidation after the walk covers all changed objects, and none is made when no
    // SetBounds reported a change.
    if (changed && walk.IsShown(formContext)) walk.InvalidateContext(formContext);
}

void GetMatchingObjectsRect(void* formContext, const MethodToken* dataSource, ConstStr255Param name,
                            Rect* out) {
    *out = Rect{0, 0, 0, 0};
    // The result is already the empty rectangle here, so the early returns need not set it.
    if (!formContext) return;
    ScopedObjectRef reference(dataSource, name);
    if (!reference.Get()) return;
    bool any = false;
    ForEachMatching(formContext, reference.Get(), [&](void* object, uint8_t, int32_t) {
        const Rect r = FormObjectWalk().GetDefinitionRect(object);
        // The first match is copied, not merged. Merging it with 0, 0, 0, 0 would stretch the
        // result to the origin: one object at top 100, left 50 would give top 0, left 0.
        if (!any) {
            *out = r;
            any = true;
        } else {
            out->top = std::min(out->top, r.top);
            out->left = std::min(out->left, r.left);
            out->bottom = std::max(out->bottom, r.bottom);
            out->right = std::max(out->right, r.right);
        }
        return true;
    });
}

// The buffer is the same for each match, so with several designated objects a later format
// replaces an earlier one.
void GetObjectFormatCallback(void* object, bool, void* value1, void*, void*, void* reference) {
    FormObjectWalk().GetDisplayFormat(object, static_cast<StringPtr>(value1), reference);
}

// Runs for each match, so the last object with one of the four known justifications decides the
// code.
void GetObjectJustificationCallback(void* object, bool, void* value1, void*, void*,
                                    void* reference) {
    auto* code = static_cast<int16_t*>(value1);
    if (!code) return;
    switch (FormObjectWalk().GetJustification(object, reference)) {
    case 0:
        *code = 1;
        break;
    case 8:
        *code = 2;
        break;
    case 11:
        *code = 3;
        break;
    case 9:
        *code = 4;
        break;
    // The code keeps what the caller or an earlier object put there, so the caller must set a
    // starting value.
    default:
        break;
    }
}

namespace {

// The byte position in the text at which the character count reaches `characters`.
int32_t BytePosition(const uint8_t* text, int32_t length, int32_t characters) {
    int32_t at = 0;
    // A lead byte at the very end counts as one byte, so the position cannot pass the length. For
    // a two-byte character followed by "a" (length 3), 1 character gives 2, 2 give 3, and 5 still
    // give 3.
    for (int32_t n = 0; n < characters && at < length; ++n)
        at += (StartsTwoByteChar(text[at]) && at + 1 < length) ? 2 : 1;
    return at;
}

} // namespace

void GetObjectSelectionCallback(void* object, bool onCurrentPage, void* value1, void* value2,
                                void* value3, void*) {
    auto* start = static_cast<int32_t*>(value1);
    auto* end = static_cast<int32_t*>(value2);
    auto* found = static_cast<uint8_t*>(value3);
    // The found flag keeps the first answer: the walk goes on, but later objects return here. The
    // caller must clear the flag before the walk.
    if (!start || !end || !found || *found || !onCurrentPage) return;
    int32_t first = 0, last = 0;
    Handle text = nullptr;
    // The text is needed only to turn character offsets into byte offsets, so it is requested in
    // two-byte mode only.
    if (!FormObjectWalk().GetViewSelection(object, &first, &last, gTwoByteText ? &text : nullptr))
        return;
    if (gTwoByteText && text) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*text);
        const int32_t length = int32_t(GetHandleSize(text));
        first = BytePosition(bytes, length, first);
        last = BytePosition(bytes, length, last);
    }
    // The text can go once both offsets are converted. Offsets count from 0 and the results from
    // 1, so 0 and 3 are returned as 1 and 4.
    if (text) DisposeHandle(text);
    *start = first + 1;
    *end = last + 1;
    *found = 1;
}

void RedrawObjectCallback(void* object, bool, void*, void*, void*, void*) {
    FormObjectWalk().MarkDirty(object, false);
}

void ApplyToMatchingListBoxes(void* formContext, const MethodToken* dataSource,
                              ConstStr255Param name, const ListBoxOperation& operation) {
    void* const form = ListBoxForm(formContext);
    if (!form) return;
    ScopedObjectRef reference(dataSource, name);
    if (!reference.Get()) return;
    ForEachMatching(form, reference.Get(), [&](void* object, uint8_t kind, int32_t) {
        if (kind != kListBoxRecordType) return true;
        // The kind alone is not enough: AsListBox may still answer null, and then the object is
        // passed over.
        if (void* listBox = FormObjectWalk().AsListBox(object)) operation(listBox, reference.Get());
        return true;
    });
}

void* FindFirstMatchingListBox(void* formContext, const MethodToken* dataSource,
                               ConstStr255Param name, void** listBox) {
    *listBox = nullptr;
    void* const form = ListBoxForm(formContext);
    if (!form) return nullptr;
    ScopedObjectRef reference(dataSource, name);
    if (!reference.Get()) return nullptr;
    ForEachMatching(form, reference.Get(), [&](void* object, uint8_t kind, int32_t) {
        if (kind != kListBoxRecordType) return true;
        *listBox = FormObjectWalk().AsListBox(object);
        // Goes on while no list box has been obtained, so an object of the right kind with a null
        // answer does not end the search.
        return *listBox == nullptr;
    });
    // Only a successful search hands the reference over; otherwise the guard releases it on
    // return.
    return *listBox ? reference.Take() : nullptr;
}

void InsertListBoxColumn(void* formContext, const MethodToken* dataSource, ConstStr255Param name,
                         int32_t position, ConstStr255Param columnName, ConstStr255Param headerName,
                         const uint8_t* columnVariable, const uint8_t* headerVariable) {
    // The scopes depend on the variables alone, so they are worked out once for all list boxes.
    const uint8_t columnScope = VariableScope(columnVariable);
    const uint8_t headerScope = VariableScope(headerVariable);
    ApplyToMatchingListBoxes(formContext, dataSource, name, [&](void* listBox, void* reference) {
        IFormObjectWalk& walk = FormObjectWalk();
        const int32_t count = walk.GetColumnCount(listBox, reference);
        // Clamped for each list box, as their column counts can differ: position 9 becomes 4 in a
        // box of 3 columns, and position 0 becomes 1.
        const int32_t at = std::clamp(position, int32_t(1), count + 1);
        walk.InsertColumn(listBox, at, columnName, headerName, columnVariable, columnScope,
                          headerVariable, headerScope, reference);
    });
}

void RemoveListBoxColumns(void* formContext, const MethodToken* dataSource, ConstStr255Param name,
                          int32_t first, int32_t count) {
    ApplyToMatchingListBoxes(formContext, dataSource, name, [&](void* listBox, void* reference) {
        // Unlike the insertion position, first and count are handed on as given.
        FormObjectWalk().RemoveColumns(listBox, first, count, reference);
    });
}

int32_t CountListBoxColumns(void* formContext, const MethodToken* dataSource,
                            ConstStr255Param name) {
    void* listBox = nullptr;
    void* reference = FindFirstMatchingListBox(formContext, dataSource, name, &listBox);
    // Null means no list box was found, and then there is nothing to release.
    if (!reference) return 0;
    const int32_t count = FormObjectWalk().GetColumnCount(listBox, reference);
    // FindFirstMatchingListBox gave up its ownership, so the reference is released here after its
    // last use.
    FormObjectWalk().ReleaseObjectRef(reference);
    return count;
}
