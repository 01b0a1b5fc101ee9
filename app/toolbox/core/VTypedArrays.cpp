/*
 * Implements arrays of booleans, 16-bit and 32-bit integers, reals and dates on a common array
 * base that resolves an index to a 1-based position, or 0 for none, and keeps the elements in a
 * handle. The numeric arrays share one template: an element is copied out, converted by a scalar
 * view and stored back, which re-sorts an array that is kept sorted. Booleans are packed eight to
 * a byte and handled by bit, while dates are stored as whole records. Loading from a stream fills
 * the elements for a count that is already set.
 */
#include "toolbox/core/VTypedArrays.h"

#include <algorithm>
#include <cstring>

#include "toolbox/core/VDate.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VString.h"

namespace {

// Gives exactly -1, 0 or 1, so callers can test for zero or pass the result on.
int32_t Order(int32_t a, int32_t b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

// The year decides first, then the month, then the day, whatever order the record stores them in:
// 31 December 2023 comes before 1 January 2024. An all-zero record sorts before every real date.
int32_t CompareDates(const DateRecord& a, const DateRecord& b) {
    if (int32_t c = Order(a.year, b.year)) return c;
    if (int32_t c = Order(a.month, b.month)) return c;
    return Order(a.day, b.day);
}

// Bits count from 0, starting at the lowest bit of each byte: bit 10 is bit 2 of byte 1. PutBit
// uses the same order, which is also the order the stream receives.
bool GetBit(const uint8_t* bytes, int32_t bit) {
    return (bytes[bit / 8] >> (bit % 8)) & 1;
}

void PutBit(uint8_t* bytes, int32_t bit, bool value) {
    // Only the one bit changes; the other seven belong to neighbouring elements.
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    if (value)
        bytes[bit / 8] |= mask;
    else
        bytes[bit / 8] &= static_cast<uint8_t>(~mask);
}

// True when order holds each of the positions 0 … count - 1 once.
bool IsPermutation(const int32_t* order, int32_t count) {
    // One zeroed byte for each position. If it cannot be had the answer is false, and Reorder then
    // leaves the array alone.
    char* seen = gMemoryMgr->NewPtrClear(count);
    if (!seen) return false;
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i) {
        // The range tests come first because the value is then used as an index. Count values that
        // are all in range and all different must cover every position, so {0, 2, 2} fails at its
        // third entry.
        ok = order[i] >= 0 && order[i] < count && !seen[order[i]];
        if (ok) seen[order[i]] = 1;
    }
    gMemoryMgr->DisposePtr(seen);
    return ok;
}

// The boolean a scalar boolean holds once set gives it.
template <typename Set> bool AsBoolean(Set set) {
    // Going through a scalar VBoolean makes an array element follow the same conversion rules as a
    // single boolean.
    VBoolean converted;
    set(converted);
    return converted.GetBoolean(kCurrentElement);
}

// What sets the numeric arrays apart: the kinds, the reading of other values, the writing into
// them and the stream transfer.
template <typename T> struct NumberForm;

// Read is used for text, for values of the same kind and for comparisons, ReadOther for FromValue.
// Only this specialisation tells the two apart.
template <> struct NumberForm<int16_t> {
    static constexpr VValueKind kArrayKind = VValueKind::WordArray;
    static constexpr VValueKind kElementKind = VValueKind::Word;
    static int16_t Read(const VValue* v) { return v->GetWord(kCurrentElement); }
    // A value of another kind comes through its long.
    static int16_t ReadOther(const VValue* v) {
        // The narrowing keeps the low 16 bits, so a long of 65537 is stored as 1.
        return static_cast<int16_t>(v->GetLong(kCurrentElement));
    }
    static void Put(VValue* t, int16_t v) { t->FromWord(v, kCurrentElement); }
    // CopyToValue hands the number over as a long, while GetValue uses Put and hands it over as a
    // word.
    static void Copy(VValue* t, int16_t v) { t->FromLong(v, kCurrentElement); }
    static int64_t StreamSize(VStream*) { return kElementSizeWord; }
    static int32_t Save(VStream* s, const int16_t* p, int32_t n) { return s->PutWords(p, n); }
    static int32_t Load(VStream* s, int16_t* p, int32_t* n) { return s->GetWords(p, n); }
};

template <> struct NumberForm<int32_t> {
    static constexpr VValueKind kArrayKind = VValueKind::LongArray;
    static constexpr VValueKind kElementKind = VValueKind::Long;
    static int32_t Read(const VValue* v) { return v->GetLong(kCurrentElement); }
    static int32_t ReadOther(const VValue* v) { return Read(v); }
    static void Put(VValue* t, int32_t v) { t->FromLong(v, kCurrentElement); }
    static void Copy(VValue* t, int32_t v) { Put(t, v); }
    static int64_t StreamSize(VStream*) { return kElementSizeLong; }
    static int32_t Save(VStream* s, const int32_t* p, int32_t n) { return s->PutLongs(p, n); }
    static int32_t Load(VStream* s, int32_t* p, int32_t* n) { return s->GetLongs(p, n); }
};

template <> struct NumberForm<double> {
    static constexpr VValueKind kArrayKind = VValueKind::RealArray;
    static constexpr VValueKind kElementKind = VValueKind::Real;
    static double Read(const VValue* v) { return v->GetReal(kCurrentElement); }
    static double ReadOther(const VValue* v) { return Read(v); }
    static void Put(VValue* t, double v) { t->FromReal(v, kCurrentElement); }
    static void Copy(VValue* t, double v) { Put(t, v); }
    // The size of a real depends on the stream, so it is asked for each time; the integer sizes
    // are fixed.
    static int64_t StreamSize(VStream* stream) { return StreamRealSize(stream, false); }
    static int32_t Save(VStream* s, const double* p, int32_t n) { return s->PutReals(p, n); }
    static int32_t Load(VStream* s, double* p, int32_t* n) { return s->GetReals(p, n); }
};

} // namespace

// ---- VArrayBoolean ----

VArrayBoolean::VArrayBoolean(int32_t initialCount) : VArrayValue(kElementSizeBit, initialCount) {}

// The caller owns the copy.
VValue* VArrayBoolean::Clone() const {
    return new VArrayBoolean(*this);
}
bool VArrayBoolean::IsComparable() const {
    return true;
}
VValueKind VArrayBoolean::GetValueKind() const {
    return VValueKind::BooleanArray;
}
VValueKind VArrayBoolean::GetElementKind() const {
    return VValueKind::Boolean;
}

// Turns the 1-based position into a 0-based bit. Nothing is checked here, so the position must
// come from Resolve or from a loop bounded by fCount; the same goes for SetBit.
bool VArrayBoolean::Bit(int32_t position) const {
    return GetBit(reinterpret_cast<const uint8_t*>(Elements()), position - 1);
}
void VArrayBoolean::SetBit(int32_t position, bool value) {
    PutBit(reinterpret_cast<uint8_t*>(Elements()), position - 1, value);
}

bool VArrayBoolean::GetBoolean(int32_t index) const {
    int32_t position = Resolve(index);
    // Position 0 means the index names no element, and such an element reads as false.
    return position ? Bit(position) : false;
}
int16_t VArrayBoolean::GetWord(int32_t index) const {
    // The value passes through a temporary VBoolean, so the numbers for true and false are defined
    // in that one class. The other numeric getters do the same.
    return VBoolean(GetBoolean(index)).GetWord(kCurrentElement);
}
int32_t VArrayBoolean::GetLong(int32_t index) const {
    return VBoolean(GetBoolean(index)).GetLong(kCurrentElement);
}
int32_t VArrayBoolean::GetHour(int32_t index) const {
    return VBoolean(GetBoolean(index)).GetHour(kCurrentElement);
}
double VArrayBoolean::GetReal(int32_t index) const {
    return VBoolean(GetBoolean(index)).GetReal(kCurrentElement);
}
void VArrayBoolean::CopyToValue(VValue* target, int32_t index) const {
    // Hands over a plain 1 or 0 as a long; GetValue hands over a boolean, which a string target,
    // for example, writes as a word instead.
    if (target) target->FromLong(GetBoolean(index) ? 1 : 0, kCurrentElement);
}
void VArrayBoolean::GetValue(VValue* target, int32_t index) const {
    if (target) target->FromBoolean(GetBoolean(index), kCurrentElement);
}

void VArrayBoolean::FromBoolean(bool value, int32_t index) {
    // An index that resolves to no element is ignored.
    if (int32_t position = Resolve(index)) SetBit(position, value);
}
void VArrayBoolean::FromWord(int16_t value, int32_t index) {
    FromBoolean(AsBoolean([&](VBoolean& b) { b.FromWord(value, kCurrentElement); }), index);
}
void VArrayBoolean::FromLong(int32_t value, int32_t index) {
    FromBoolean(AsBoolean([&](VBoolean& b) { b.FromLong(value, kCurrentElement); }), index);
}
void VArrayBoolean::FromHour(int32_t seconds, int32_t index) {
    FromBoolean(AsBoolean([&](VBoolean& b) { b.FromHour(seconds, kCurrentElement); }), index);
}
void VArrayBoolean::FromReal(double value, int32_t index) {
    FromBoolean(AsBoolean([&](VBoolean& b) { b.FromReal(value, kCurrentElement); }), index);
}
void VArrayBoolean::FromValue(const VValue* other, int32_t index) {
    // Any value whose long is not 0 counts as true. FromValueSameKind asks for the boolean
    // instead.
    if (other) FromBoolean(other->GetLong(kCurrentElement) != 0, index);
}
void VArrayBoolean::FromString(const VString* text, int32_t index) {
    if (text) FromBoolean(text->GetBoolean(kCurrentElement), index);
}
void VArrayBoolean::FromValueSameKind(const VValue* other, int32_t index) {
    if (other) FromBoolean(other->GetBoolean(kCurrentElement), index);
}

int32_t VArrayBoolean::CompareTo(const VValue* other, bool, int32_t index) const {
    bool mine = GetBoolean(index);
    // A missing value compares as false, and false sorts before true.
    bool theirs = other && other->GetBoolean(kCurrentElement);
    if (mine == theirs) return 0;
    return mine ? 1 : -1;
}

// Looks at one element after another, beginning with the start element itself and going up to
// fCount or down to 1. A missing value searches for false.
int32_t VArrayBoolean::Find(const VValue* value, int32_t start, bool forward, int32_t) const {
    int32_t position = Resolve(start);
    if (fCount == 0 || position == 0) return kNotFound;
    bool wanted = value && value->GetBoolean(kCurrentElement);
    for (; position >= 1 && position <= fCount; position += forward ? 1 : -1)
        if (Bit(position) == wanted) return position;
    return kNotFound;
}

void VArrayBoolean::Sort(bool) {}
void VArrayBoolean::Reverse() {}
int32_t VArrayBoolean::CompareElements(const void*, const void*) const {
    return 0;
}

// order[i] is the old 0-based position of the element that goes to place i: with {2, 0, 1}, the
// elements a, b, c become c, a, b. An order that is no full permutation changes nothing, since it
// would lose some elements and repeat others.
void VArrayBoolean::Reorder(const int32_t* order) {
    if (!order || fCount < 1 || !IsPermutation(order, fCount)) return;
    // Rounded up to whole bytes, so 9 elements take 2.
    int32_t bytes = (fCount + 7) / 8;
    auto* copy = reinterpret_cast<uint8_t*>(gMemoryMgr->NewPtr(bytes));
    if (!copy) return;
    // The pointer into the handle is taken after the allocation, because allocating memory can
    // move a relocatable block.
    auto* bits = reinterpret_cast<uint8_t*>(Elements());
    // The bits are read from a copy, as writing place i may overwrite an element that is still
    // needed for a later place.
    std::memcpy(copy, bits, bytes);
    for (int32_t i = 0; i < fCount; ++i)
        PutBit(bits, i, GetBit(copy, order[i]));
    gMemoryMgr->DisposePtr(copy);
}

// Moves a run of elements to another position and sets the places it leaves behind to false. The
// array's count does not change.
void VArrayBoolean::MoveElements(int32_t source, int32_t destination, int32_t number) {
    if (source < 1 || destination < 1 || source > fCount || destination > fCount ||
        source == destination || number < 1 || !fHandle)
        return;
    // Last position touched by either run. It may lie past fCount but has to be inside the handle,
    // and it is formed in 64 bits so that a large number cannot wrap round the test.
    int64_t farEnd = int64_t{std::max(source, destination)} - 1 + number;
    // The header in front of the elements is taken off, and each remaining byte holds eight
    // elements.
    int64_t bitsInHandle = (int64_t{gMemoryMgr->GetHandleSize(fHandle)} - fHeaderSize) * 8;
    if (farEnd > bitsInHandle) return;
    // The run goes through a copy, so source and destination may overlap in either direction.
    auto* copy = reinterpret_cast<uint8_t*>(gMemoryMgr->NewPtr((number + 7) / 8));
    if (!copy) return;
    auto* bits = reinterpret_cast<uint8_t*>(Elements());
    for (int32_t i = 0; i < number; ++i)
        PutBit(copy, i, GetBit(bits, source - 1 + i));
    for (int32_t i = 0; i < number; ++i)
        PutBit(bits, destination - 1 + i, GetBit(copy, i));
    gMemoryMgr->DisposePtr(copy);
    int32_t clearFrom, clearCount;
    if (destination > source) {
        clearFrom = source;
        // Moving up vacates the start of the old run. Three elements from 2 to 4 now fill 4 to 6,
        // so min(3, 2) = 2 places are cleared, 2 and 3.
        clearCount = std::min(number, destination - source);
    } else {
        // Moving down vacates the end of the old run. Three elements from 4 to 2 now fill 2 to 4,
        // so clearing starts at max(5, 4) = 5 and covers 4 + 3 - 5 = 2 places, 5 and 6. Without
        // overlap the whole old run is cleared.
        clearFrom = std::max(destination + number, source);
        clearCount = source + number - clearFrom;
    }
    for (int32_t i = 0; i < clearCount; ++i)
        PutBit(bits, clearFrom - 1 + i, false);
}

bool VArrayBoolean::HasStreamForm() const {
    return true;
}
int64_t VArrayBoolean::MinStreamBytes(int64_t count, VStream*) const {
    return (count + 7) / 8;
}
int32_t VArrayBoolean::SaveElements(VStream* stream) {
    // Holds the handle in place while the stream reads through a raw pointer into it.
    ElementLock lock(fHandle);
    return stream->PutData(Elements(), (fCount + 7) / 8);
}
int32_t VArrayBoolean::LoadElements(VStream* stream) {
    // fCount must already be the count being loaded, with room made for it. The stream gets the
    // number of bytes through a pointer, so a local variable is passed.
    int32_t bytes = (fCount + 7) / 8;
    return stream->GetData(Elements(), &bytes);
}

// ---- the numeric arrays ----

template <typename T, typename View> void VArrayNumberOf<T, View>::Store(int32_t index, T value) {
    // There is no slot for an index without an element, and the value is then dropped.
    T* slot = Slot(index);
    if (!slot) return;
    *slot = value;
    // Has to come last, since sorting compares the stored values and may move the new one to
    // another position.
    ResortIfKept();
}

template <typename T, typename View>
template <typename Set>
void VArrayNumberOf<T, View>::SetThrough(int32_t index, Set set) {
    if (!Slot(index)) return;
    // The view works on a local copy, so no pointer into the handle is held while the setter runs.
    // Starting from the present value means that a setter which changes nothing stores the same
    // number again.
    T value = Value(index);
    View view(&value);
    set(view);
    // Resolves the index once more and goes through Store, so that every setter gets the same
    // re-sorting.
    Store(index, value);
}

template <typename T, typename View>
template <typename Get>
auto VArrayNumberOf<T, View>::GetThrough(int32_t index, Get get) const {
    // The view is a temporary over a local copy. The result must therefore be a plain value and
    // not a reference into the view, which is gone when the call returns.
    T value = Value(index);
    return get(View(&value));
}

// This and the getters below leave the conversion to the scalar view, so an element answers
// exactly as a single number of its type would.
template <typename T, typename View> bool VArrayNumberOf<T, View>::GetBoolean(int32_t index) const {
    return GetThrough(index, [](const View& view) { return view.GetBoolean(kCurrentElement); });
}
template <typename T, typename View> int16_t VArrayNumberOf<T, View>::GetWord(int32_t index) const {
    return GetThrough(index, [](const View& view) { return view.GetWord(kCurrentElement); });
}
template <typename T, typename View> int32_t VArrayNumberOf<T, View>::GetLong(int32_t index) const {
    return GetThrough(index, [](const View& view) { return view.GetLong(kCurrentElement); });
}
template <typename T, typename View> int32_t VArrayNumberOf<T, View>::GetHour(int32_t index) const {
    return GetThrough(index, [](const View& view) { return view.GetHour(kCurrentElement); });
}
template <typename T, typename View> double VArrayNumberOf<T, View>::GetReal(int32_t index) const {
    return GetThrough(index, [](const View& view) { return view.GetReal(kCurrentElement); });
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::GetFormattedString(VString* target, const VString* format,
                                                 int32_t index) const {
    T value = Value(index);
    View(&value).GetFormattedString(target, format, kCurrentElement);
}

template <typename T, typename View>
void VArrayNumberOf<T, View>::FromBoolean(bool value, int32_t index) {
    // The setters do the reverse: the view turns the given form into T inside SetThrough.
    SetThrough(index, [&](View& view) { view.FromBoolean(value, kCurrentElement); });
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::FromWord(int16_t value, int32_t index) {
    SetThrough(index, [&](View& view) { view.FromWord(value, kCurrentElement); });
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::FromLong(int32_t value, int32_t index) {
    SetThrough(index, [&](View& view) { view.FromLong(value, kCurrentElement); });
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::FromHour(int32_t seconds, int32_t index) {
    SetThrough(index, [&](View& view) { view.FromHour(seconds, kCurrentElement); });
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::FromReal(double value, int32_t index) {
    SetThrough(index, [&](View& view) { view.FromReal(value, kCurrentElement); });
}

template <typename T, typename View>
int32_t VArrayNumberOf<T, View>::CompareTo(const VValue* other, bool, int32_t index) const {
    // A missing value compares as 0.
    T theirs = other ? Read(other) : T{};
    T mine = Value(index);
    if (mine == theirs) return 0;
    return mine > theirs ? 1 : -1;
}

// The two directions are separate parameters so that a caller can fix the scan direction whatever
// direction was asked for, as VArrayWord does.
template <typename T, typename View>
int32_t VArrayNumberOf<T, View>::FindNumber(const VValue* value, int32_t start, bool forward,
                                            bool scanForward, int32_t code) const {
    T wanted = value ? Read(value) : T{};
    return FindWith(start, forward, scanForward, code, false, [&](int32_t position) {
        T element;
        // Copied bytewise, so the element's address needs no particular alignment.
        std::memcpy(&element, ElementAt(position), sizeof(T));
        if (element < wanted) return -1;
        if (element > wanted) return 1;
        // With a NaN on either side all three comparisons fail, and kFindUnordered reports that
        // neither side is greater. A search for NaN therefore never finds an equal element.
        return element == wanted ? 0 : kFindUnordered;
    });
}

template <typename T, typename View>
int32_t VArrayNumberOf<T, View>::Find(const VValue* value, int32_t start, bool forward,
                                      int32_t code) const {
    return FindNumber(value, start, forward, forward, code);
}

template <typename T, typename View>
int32_t VArrayNumberOf<T, View>::CompareElements(const void* a, const void* b) const {
    // The arguments point at raw element bytes and are copied out before they are compared.
    T x, y;
    std::memcpy(&x, a, sizeof(T));
    std::memcpy(&y, b, sizeof(T));
    // A NaN answers "greater" either way round.
    if (x != x || y != y) return 1;
    return x > y ? 1 : (x < y ? -1 : 0);
}

template <typename T, typename View>
void VArrayNumberOf<T, View>::SetElements(const T* source, int32_t n) {
    // A negative count empties the array.
    if (n < 0) n = 0;
    SetCount(n, true);
    // If the count did not take, the copy below would write past the elements there is room for.
    if (fCount != n) return;
    // Without a source the array only changes size and its elements stay as SetCount left them.
    if (n > 0 && source) std::memcpy(Elements(), source, static_cast<size_t>(n) * sizeof(T));
    ResortIfKept();
}

template <typename T, typename View> VValueKind VArrayNumberOf<T, View>::GetValueKind() const {
    return NumberForm<T>::kArrayKind;
}
template <typename T, typename View> VValueKind VArrayNumberOf<T, View>::GetElementKind() const {
    return NumberForm<T>::kElementKind;
}
template <typename T, typename View> T VArrayNumberOf<T, View>::Read(const VValue* other) const {
    return NumberForm<T>::Read(other);
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::CopyToValue(VValue* target, int32_t index) const {
    if (target) NumberForm<T>::Copy(target, Value(index));
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::GetValue(VValue* target, int32_t index) const {
    if (target) NumberForm<T>::Put(target, Value(index));
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::FromValue(const VValue* other, int32_t index) {
    // Values of any kind come in through ReadOther, which for 16-bit arrays means through the
    // long.
    if (other) Store(index, NumberForm<T>::ReadOther(other));
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::FromString(const VString* text, int32_t index) {
    // The text does its own parsing: an array of reals gets VString::GetReal with the system's
    // decimal separator, an array of longs gets GetLong. Text without digits therefore stores 0.
    if (text) Store(index, NumberForm<T>::Read(text));
}
template <typename T, typename View>
void VArrayNumberOf<T, View>::FromValueSameKind(const VValue* other, int32_t index) {
    if (other) Store(index, NumberForm<T>::Read(other));
}
template <typename T, typename View>
int64_t VArrayNumberOf<T, View>::MinStreamBytes(int64_t count, VStream* stream) const {
    // The count is 64-bit, so the product stays exact for any 32-bit count.
    return count * NumberForm<T>::StreamSize(stream);
}
template <typename T, typename View>
int32_t VArrayNumberOf<T, View>::SaveElements(VStream* stream) {
    // Keeps the elements from moving while the stream works with their address.
    ElementLock lock(fHandle);
    return NumberForm<T>::Save(stream, reinterpret_cast<const T*>(Elements()), fCount);
}
template <typename T, typename View>
int32_t VArrayNumberOf<T, View>::LoadElements(VStream* stream) {
    // The stream receives the count by pointer, so it gets a copy and fCount cannot change during
    // the load.
    int32_t count = fCount;
    return NumberForm<T>::Load(stream, reinterpret_cast<T*>(Elements()), &count);
}

// The template's bodies are in this file alone, so other code links against these three
// instantiations. A further element type needs its own NumberForm and a line here.
template class VArrayNumberOf<int16_t, VWordInMem>;
template class VArrayNumberOf<int32_t, VLongInMem>;
template class VArrayNumberOf<double, VRealInMem>;

// ---- VArrayWord ----

VValue* VArrayWord::Clone() const {
    return new VArrayWord(*this);
}
int32_t VArrayWord::Find(const VValue* value, int32_t start, bool forward, int32_t code) const {
    // Passes true for the scan direction even when forward is false; the inherited Find passes
    // forward for both.
    return FindNumber(value, start, forward, true, code);
}

// ---- VArrayLong ----

VValue* VArrayLong::Clone() const {
    return new VArrayLong(*this);
}

// ---- VArrayReal ----

VValue* VArrayReal::Clone() const {
    return new VArrayReal(*this);
}

// ---- VArrayDate ----

VArrayDate::VArrayDate(int32_t initialCount) : VArrayValue(kElementSizeDate, initialCount) {}

VValue* VArrayDate::Clone() const {
    return new VArrayDate(*this);
}
bool VArrayDate::IsComparable() const {
    return true;
}
VValueKind VArrayDate::GetValueKind() const {
    return VValueKind::DateArray;
}
VValueKind VArrayDate::GetElementKind() const {
    return VValueKind::Date;
}

// Although const, this returns a writable pointer straight into the handle. Use it at once, since
// anything that moves or resizes the handle makes it stale.
DateRecord* VArrayDate::Slot(int32_t index) const {
    int32_t position = Resolve(index);
    return position ? reinterpret_cast<DateRecord*>(ElementAt(position)) : nullptr;
}

void VArrayDate::GetDate(DateRecord& date, int32_t index) const {
    const DateRecord* slot = Slot(index);
    // An index without an element gives 0/0/0, the same record that VString::GetDate gives for a
    // text that is no date.
    date = slot ? *slot : DateRecord{0, 0, 0};
}
void VArrayDate::GetFormattedString(VString* target, const VString* format, int32_t index) const {
    DateRecord date;
    GetDate(date, index);
    VDate(date).GetFormattedString(target, format, kCurrentElement);
}
void VArrayDate::GetValue(VValue* target, int32_t index) const {
    if (!target) return;
    DateRecord date;
    GetDate(date, index);
    target->FromDate(date, kCurrentElement);
}
void VArrayDate::FromDate(const DateRecord& date, int32_t index) {
    if (DateRecord* slot = Slot(index)) *slot = date;
}
void VArrayDate::FromString(const VString* text, int32_t index) {
    if (!text) return;
    // Text that holds no date leaves zeros here, so the element is overwritten with 0/0/0 rather
    // than keeping its old date.
    DateRecord date{0, 0, 0};
    text->GetDate(date, kCurrentElement);
    FromDate(date, index);
}
void VArrayDate::FromValueSameKind(const VValue* other, int32_t index) {
    if (!other) return;
    DateRecord date{0, 0, 0};
    other->GetDate(date, kCurrentElement);
    FromDate(date, index);
}

int32_t VArrayDate::CompareTo(const VValue* other, bool, int32_t index) const {
    // Starts at zero so that a missing value compares as the empty date, before any real one.
    DateRecord mine, theirs{0, 0, 0};
    GetDate(mine, index);
    if (other) other->GetDate(theirs, kCurrentElement);
    return CompareDates(mine, theirs);
}

int32_t VArrayDate::Find(const VValue* value, int32_t start, bool forward, int32_t code) const {
    DateRecord wanted{0, 0, 0};
    if (value) value->GetDate(wanted, kCurrentElement);
    // Both directions are the same here, and each element is compared by year, month and day
    // through CompareDates.
    return FindWith(start, forward, forward, code, false, [&](int32_t position) {
        DateRecord element;
        std::memcpy(&element, ElementAt(position), sizeof element);
        return CompareDates(element, wanted);
    });
}

int32_t VArrayDate::CompareElements(const void* a, const void* b) const {
    DateRecord x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return CompareDates(x, y);
}

bool VArrayDate::HasStreamForm() const {
    return true;
}
int64_t VArrayDate::MinStreamBytes(int64_t count, VStream*) const {
    return count * kElementSizeDate;
}
int32_t VArrayDate::SaveElements(VStream* stream) {
    ElementLock lock(fHandle);
    // A date is written as three 16-bit words, so the records must be exactly three words with
    // nothing between them: 4 dates are 12 words.
    return stream->PutWords(reinterpret_cast<const int16_t*>(Elements()), 3 * fCount);
}
int32_t VArrayDate::LoadElements(VStream* stream) {
    // Counted in words and not in dates, to match what SaveElements wrote.
    int32_t count = 3 * fCount;
    return stream->GetWords(reinterpret_cast<int16_t*>(Elements()), &count);
}
