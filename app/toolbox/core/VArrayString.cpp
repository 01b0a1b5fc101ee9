/*
 * Implements value arrays whose elements are 32-bit references to heap objects the array owns, in
 * one form for strings and one for pictures. The shared base stores, replaces and deletes the
 * objects, so shrinking or destroying an array frees what it held, and copying one clones the
 * objects once the references are copied. The string array handles numbers, dates and text by
 * resolving an index to a position and passing the work to the string there; setters make a string
 * when the element is empty. Strings can be sorted, searched and streamed, while pictures have no
 * order and no stream form.
 */
#include "toolbox/core/VArrayString.h"

#include <algorithm>
#include <cstring>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VUniString.h"

namespace {

// The code comes from a stream, so it is checked before it is used as a kind. The test is a plain
// range and holds while the string kinds stay contiguous from UniBuffer to AnsiText.
bool IsStringKindCode(int32_t code) {
    return code >= static_cast<int32_t>(StringKind::UniBuffer) &&
           code <= static_cast<int32_t>(StringKind::AnsiText);
}

} // namespace

// ---- VArrayOwned ----

VArrayOwned::~VArrayOwned() {
    // This has to happen here: the base destructor frees the handle holding the references, and by
    // then a call to DisposeElements would reach the base's empty version.
    DisposeElements(1, fCount);
}

VValue* VArrayOwned::ObjectAt(int32_t position) const {
    return FromRef32As<VValue>(LoadU32Native(ElementAt(position)));
}

// Meant for places whose old object is absent, already saved by the caller, or owned by another
// array; otherwise that object would leak.
void VArrayOwned::PutObject(int32_t position, VValue* object) {
    Store32Native(ElementAt(position), ToRef32(object));
}

void VArrayOwned::ReplaceObject(int32_t position, VValue* object) {
    VValue* old = ObjectAt(position);
    PutObject(position, object);
    // Storing the object that is already there must not delete it, or the element would keep a
    // dangling reference.
    if (old != object) delete old;
}

void VArrayOwned::SetCount(int32_t n, bool exact) {
    if (n < 0) n = 0;
    // Objects past the new count go before the base forgets them: from 5 elements to 3, positions
    // 4 and 5 are deleted. Their references are nulled too, because the base may keep the memory
    // and later grow back into it without clearing it.
    if (n < fCount) DisposeElements(n + 1, fCount - n);
    VArrayValue::SetCount(n, exact);
}

void VArrayOwned::DisposeElements(int32_t index, int32_t number) {
    // The range is clipped to the existing elements in 64 bits, so a large number cannot overflow
    // the sum. With 6 elements, index 4 and number 10 give positions 4 to 6.
    int64_t from = std::max(index, 1);
    int64_t to = std::min(int64_t{index} + number - 1, int64_t{fCount});
    for (int64_t position = from; position <= to; ++position) {
        VValue* old = ObjectAt(static_cast<int32_t>(position));
        // Nulling the reference means a second disposal of the same place finds nothing to delete;
        // DeleteElements leads to such repeats.
        PutObject(static_cast<int32_t>(position), nullptr);
        delete old;
    }
}

// Expects references that were copied bit by bit from or to another array. PutObject is needed
// rather than ReplaceObject, since the object being replaced still belongs to that other array. If
// Clone answers null, the element becomes empty instead of shared.
void VArrayOwned::DuplicateElements() {
    for (int32_t position = 1; position <= fCount; ++position) {
        VValue* object = ObjectAt(position);
        // The copy may move the handle: the place is looked up again to store it.
        if (object) PutObject(position, object->Clone());
    }
}

// ---- VArrayString ----

VArrayString::VArrayString(int32_t initialCount) : VArrayOwned(initialCount) {}

VArrayString::VArrayString(const VArrayString& source) : VArrayOwned(source) {
    // Until this runs both arrays point at the same strings. It cannot move into the VArrayValue
    // constructor, where the virtual call would not reach VArrayOwned's version.
    DuplicateElements();
}

VValue* VArrayString::Clone() const {
    return new VArrayString(*this);
}
bool VArrayString::IsComparable() const {
    return true;
}
VValueKind VArrayString::GetValueKind() const {
    return VValueKind::StringArray;
}
VValueKind VArrayString::GetElementKind() const {
    return VValueKind::String;
}

VString* VArrayString::GetStringPtr(int32_t index) const {
    int32_t position = Resolve(index);
    // The cast is unchecked, so whatever is stored in this array has to be a VString.
    return position ? static_cast<VString*>(ObjectAt(position)) : nullptr;
}

void VArrayString::SetStringPtr(VString* string, int32_t index) {
    if (int32_t position = Resolve(index))
        ReplaceObject(position, string);
    else
        delete string;
}

int32_t VArrayString::AppendStringPtr(VString* string, bool growLinked) {
    // Records whether Append ran the callback. Once it has, SetStringPtr has taken over the
    // string, and deleting it here as well would free it twice.
    bool taken = false;
    int32_t index = Append(growLinked, [&] {
        SetStringPtr(string, kCurrentElement);
        taken = true;
    });
    if (!taken) delete string;
    return index;
}

template <typename Make> VString* VArrayString::StringOrNew(int32_t index, Make make) {
    int32_t position = Resolve(index);
    if (!position) return nullptr;
    if (VString* string = static_cast<VString*>(ObjectAt(position))) return string;
    VString* fresh = make();
    // PutObject is enough because the element is known to be empty here. If make yields null, the
    // element stays empty and the caller skips its write.
    if (fresh) PutObject(position, fresh);
    return fresh;
}

// The getters share one pattern: the index selects the string, and the string, being a single
// value, is asked for its current element. An empty or missing element reads as false or zero.
bool VArrayString::GetBoolean(int32_t index) const {
    const VString* s = StringAt(index);
    return s ? s->GetBoolean(kCurrentElement) : false;
}
int16_t VArrayString::GetWord(int32_t index) const {
    const VString* s = StringAt(index);
    return s ? s->GetWord(kCurrentElement) : 0;
}
int32_t VArrayString::GetLong(int32_t index) const {
    const VString* s = StringAt(index);
    return s ? s->GetLong(kCurrentElement) : 0;
}
int32_t VArrayString::GetHour(int32_t index) const {
    const VString* s = StringAt(index);
    return s ? s->GetHour(kCurrentElement) : 0;
}
double VArrayString::GetReal(int32_t index) const {
    const VString* s = StringAt(index);
    return s ? s->GetReal(kCurrentElement) : 0.0;
}
void VArrayString::GetDate(DateRecord& date, int32_t index) const {
    // Zeroed first, so an empty element gives a zero date rather than whatever the caller had in
    // the record.
    date = DateRecord{0, 0, 0};
    if (const VString* s = StringAt(index)) s->GetDate(date, kCurrentElement);
}

void VArrayString::CopyToValue(VValue* target, int32_t index) const {
    if (!target) return;
    if (const VString* s = StringAt(index))
        target->FromString(s, kCurrentElement);
    else
        target->Clear(kCurrentElement);
}
void VArrayString::GetValue(VValue* target, int32_t index) const {
    CopyToValue(target, index);
}
void VArrayString::GetFormattedString(VString* target, const VString* format, int32_t index) const {
    if (!target) return;
    const VString* s = StringAt(index);
    if (!s) {
        target->Clear(kCurrentElement);
        return;
    }
    target->FromString(*s);
    // The format is applied to the copy in target, so the element's own text stays as it was.
    if (format) target->ApplyAlphaFormat(*format);
}

// The numeric setters: an element's own string takes the value and the array re-sorts; an
// empty element gets a new string of the given capacity, without re-sorting.
template <int32_t Capacity, typename Set> void VArrayString::SetAsText(int32_t index, Set set) {
    int32_t position = Resolve(index);
    if (!position) return;
    if (VString* s = StringAt(position)) {
        set(*s);
        // Sorting may move the string elsewhere, so position must not be used after this call.
        ResortIfKept();
        return;
    }
    auto* fresh = new VStr<Capacity>;
    if (!fresh) return;
    set(*fresh);
    SetStringPtr(fresh, position);
}

void VArrayString::FromBoolean(bool value, int32_t index) {
    SetAsText<kElementStringShort>(index,
                                   [&](VString& s) { s.FromBoolean(value, kCurrentElement); });
}
void VArrayString::FromWord(int16_t value, int32_t index) {
    SetAsText<kElementStringShort>(index, [&](VString& s) { s.FromWord(value, kCurrentElement); });
}
void VArrayString::FromLong(int32_t value, int32_t index) {
    SetAsText<kElementStringShort>(index, [&](VString& s) { s.FromLong(value, kCurrentElement); });
}
void VArrayString::FromReal(double value, int32_t index) {
    SetAsText<kElementStringLong>(index, [&](VString& s) { s.FromReal(value, kCurrentElement); });
}

void VArrayString::FromHour(int32_t seconds, int32_t index) {
    if (VString* s = StringOrNew(index, [] { return new VStr<kElementStringLong>; }))
        s->FromHour(seconds, kCurrentElement);
}
void VArrayString::FromDate(const DateRecord& date, int32_t index) {
    if (VString* s = StringOrNew(index, [] { return new VStr<kElementStringLong>; }))
        s->FromDate(date, kCurrentElement);
}
void VArrayString::FromValue(const VValue* other, int32_t index) {
    if (!other) return;
    // The other value does the conversion and writes its formatted text straight into the
    // element's string.
    if (VString* s = StringOrNew(index, [] { return new VStr<kElementStringLong>; }))
        other->GetFormattedString(s, nullptr, kCurrentElement);
}
void VArrayString::FromValueSameKind(const VValue* other, int32_t index) {
    if (!other) return;
    if (VString* s = StringOrNew(index, [] { return new VText; }))
        s->FromValueSameKind(other, kCurrentElement);
}
void VArrayString::FromString(const VString* text, int32_t index) {
    int32_t position = Resolve(index);
    if (!text || !position) return;
    VString* s = StringAt(position);
    if (s == text) return;
    // The string is reused when its capacity suffices, otherwise a clone of the text takes its
    // place. An element with a maximum length of 31 takes 20 characters in place, but for 40 it is
    // replaced and from then on has the clone's type.
    if (s && s->GetMaxLength() >= text->GetLength()) {
        s->FromString(text, kCurrentElement);
    } else {
        VValue* copy = text->Clone();
        // Nothing has been deleted yet, so a failed clone leaves the old string in the element.
        if (!copy) return;
        ReplaceObject(position, copy);
    }
    ResortIfKept();
}

int32_t VArrayString::CompareTo(const VValue* other, bool option, int32_t index) const {
    const VString* s = StringAt(index);
    // An empty element ranks below whatever it is compared with, even a null other.
    if (!s) return -1;
    VStr<kElementCompareText> text;
    if (other) other->GetFormattedString(&text, nullptr, kCurrentElement);
    return s->Compare(text, option);
}

int32_t VArrayString::Find(const VValue* value, int32_t start, bool forward, int32_t code) const {
    VStr<kElementCompareText> text;
    // The value is formatted once for the whole search. Empty elements report kFindEmpty instead
    // of a comparison result.
    if (value) value->GetFormattedString(&text, nullptr, kCurrentElement);
    return FindWith(start, forward, forward, code, true, [&](int32_t position) {
        const auto* s = static_cast<const VString*>(ObjectAt(position));
        return s ? s->Compare(text, false) : kFindEmpty;
    });
}

// Sort passes the addresses of two places in the handle, not the objects, so the references are
// loaded first. Empty elements come before strings: null against a string gives -1, the reverse 1,
// and two nulls 0.
int32_t VArrayString::CompareElements(const void* a, const void* b) const {
    const auto* x = FromRef32As<const VString>(LoadU32Native(a));
    const auto* y = FromRef32As<const VString>(LoadU32Native(b));
    if (!x || !y) return x ? 1 : (y ? -1 : 0);
    return x->CompareWithIntl(*y, false);
}

bool VArrayString::HasStreamForm() const {
    return true;
}
// Even an empty element takes its 4-byte code, so a count of 1000 needs at least 4000 bytes left
// in the stream.
int64_t VArrayString::MinStreamBytes(int64_t count, VStream*) const {
    return count * 4;
}

// An element goes out as a 4-byte code followed, unless it is the null code, by the string's own
// stream form. LoadElements depends on this layout.
int32_t VArrayString::SaveElements(VStream* stream) {
    for (int32_t position = 1; position <= fCount && stream->GetError() == 0; ++position) {
        VString* s = StringAt(position);
        if (!s) {
            stream->PutLong(kStreamNullElement);
            continue;
        }
        stream->PutLong(static_cast<int32_t>(s->GetStringKind()));
        if (stream->GetError() == 0) {
            int32_t result = s->SaveToStream(stream, 0);
            if (result != 0) return result;
        }
    }
    return stream->GetError();
}

// LoadFromStream has set the count by now, but positions may still hold earlier strings; the old
// one is deleted once its element's code has been read. On an error the elements already loaded
// stay in the array.
int32_t VArrayString::LoadElements(VStream* stream) {
    for (int32_t position = 1; position <= fCount; ++position) {
        int32_t code = 0;
        if (stream->GetLong(&code) != 0) return stream->GetError();
        ReplaceObject(position, nullptr);
        if (code == kStreamNullElement || !IsStringKindCode(code)) continue;
        VString* s = VString::NewStringOfKind(code);
        if (!s) {
            // The answer must be non-zero even when no error was recorded, or the caller would
            // take the load as complete.
            int32_t err = gMemoryMgr->GetLastError();
            return err != 0 ? err : kErrMemory;
        }
        // Stored before its content is read, so the array already owns the string on the early
        // returns below.
        PutObject(position, s);
        // An empty string goes out as a bare zero length, which the string's own load refuses;
        // here it is what was saved.
        int32_t mark = stream->GetPos();
        int32_t length = 0;
        if (stream->GetLong(&length) != 0) return stream->GetError();
        if (length == 0) continue;
        // The length was read just to test for zero; the string's own load expects to start at it.
        stream->SetPos(mark);
        int32_t result = s->LoadFromStream(stream, 0);
        if (result != 0) {
            // A string that did not arrive whole is not kept.
            ReplaceObject(position, nullptr);
            return result;
        }
    }
    return stream->GetError();
}

// ---- VArrayImage ----

VArrayImage::VArrayImage(int32_t initialCount) : VArrayOwned(initialCount) {}

VArrayImage::VArrayImage(const VArrayImage& source) : VArrayOwned(source) {
    DuplicateElements();
}

VValue* VArrayImage::Clone() const {
    return new VArrayImage(*this);
}
bool VArrayImage::IsComparable() const {
    return false;
}
VValueKind VArrayImage::GetValueKind() const {
    return VValueKind::PictureArray;
}
VValueKind VArrayImage::GetElementKind() const {
    return VValueKind::Picture;
}

VPictData* VArrayImage::GetPictPtr(int32_t index) const {
    int32_t position = Resolve(index);
    // Unlike in the string array, the type is checked at run time, and an object that is not a
    // VPictData gives null.
    return position ? dynamic_cast<VPictData*>(ObjectAt(position)) : nullptr;
}

void VArrayImage::SetPictPtr(VPictData* picture, int32_t index) {
    if (int32_t position = Resolve(index))
        ReplaceObject(position, picture);
    else
        delete picture;
}

void VArrayImage::FromValueSameKind(const VValue* other, int32_t index) {
    int32_t position = Resolve(index);
    VValue* copy = nullptr;
    // The clone is made before the old picture is deleted, so other may be the very picture stored
    // in this element.
    if (other && other->GetValueKind() == VValueKind::Picture) copy = other->Clone();
    if (!position) {
        delete copy;
        return;
    }
    ReplaceObject(position, copy);
}

void VArrayImage::GetValue(VValue* target, int32_t index) const {
    if (!target) return;
    int32_t position = Resolve(index);
    if (VValue* picture = position ? ObjectAt(position) : nullptr)
        target->FromValueSameKind(picture, kCurrentElement);
    else
        target->Clear(kCurrentElement);
}

int32_t VArrayImage::CompareTo(const VValue*, bool, int32_t) const {
    return kCompareNotComparable;
}
int32_t VArrayImage::Find(const VValue*, int32_t, bool, int32_t) const {
    return kNotFound;
}
// Keeping a picture array sorted therefore leaves its order alone. When it is linked to other
// arrays, a sort of one of those still rearranges it through Reorder.
void VArrayImage::Sort(bool) {}
int32_t VArrayImage::CompareElements(const void*, const void*) const {
    return kCompareNotComparable;
}
