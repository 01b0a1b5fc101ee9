/*
 * Holds records in memory as buffers: a header, a data area of fixed-size values and a handle of
 * slots, one per field, with the field's type, its offset, a handle or chain head and a counter of
 * stores. Reads compare the slot's type with the descriptor's and either copy or convert; stores
 * first add missing slots or retype the slot, then write the value, count it and mark the field.
 * Subtable fields carry three chains of sub-records, themselves buffers: all, sub-selection and
 * deleted. Copying and the search for changes therefore recurse, to a fixed depth. Variable-size
 * values pass by handle, and a stored handle belongs to the buffer from then on.
 */
#include "access/RecordBuffers.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "access/ProcessTableState.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/DateRecord.h"
#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Text, picture and BLOB values travel as an int16 length followed, at byte 2, by a 32-bit handle
// reference, so such a block takes 6 bytes.
constexpr int32_t kOffsetValueHandle = 2;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

// False for a null descriptor and for the "as stored" one. Without a real descriptor the slot
// types alone rule: nothing is converted, and no slot can be added because the field's type is
// unknown.
bool IsReal(Handle d) {
    return d && !IsAsStored(d);
}

int32_t DataSizeOf(Handle b) {
    return BufferHeader(b)->fDataSize;
}

// The sum is taken in 64 bits so that a large offset cannot wrap. With a data size of 10, 4 bytes
// fit at offset 6 but not at offset 7.
bool Fits(Handle b, int32_t offset, int32_t bytes) {
    return offset >= 0 && bytes >= 0 && int64_t{offset} + bytes <= DataSizeOf(b);
}

uint8_t* DataAt(Handle b, int32_t offset) {
    return BufferData(b) + offset;
}

void ClearText(uint8_t* text) {
    text[0] = 0;
}

// --- the value exchange block ---

void PutLengthHandle(void* v, int32_t length, Handle h) {
    // A length that an int16 cannot hold becomes -1: 40000 is written as -1, 32767 as itself.
    // Readers must therefore test for nonzero, not for positive, and take the true size from the
    // handle.
    const int16_t word = length > 32767 ? int16_t(-1) : static_cast<int16_t>(length);
    Store16Native(v, static_cast<uint16_t>(word));
    Store32Native(static_cast<uint8_t*>(v) + kOffsetValueHandle, ToRef32(h));
}

// Writes just the bytes the type takes in the exchange block. A type outside the list writes
// nothing, so the caller's block keeps what it held.
void WriteEmpty(FieldType type, void* v) {
    auto* p = static_cast<uint8_t*>(v);
    switch (type) {
    case FieldType::kAlpha:
        p[0] = 0;
        break;
    case FieldType::kReal:
        StoreF64Native(p, 0.0);
        break;
    case FieldType::kText:
    case FieldType::kPicture:
    case FieldType::kBlob:
        PutLengthHandle(p, 0, nullptr);
        break;
    case FieldType::kDate:
        std::memset(p, 0, 6);
        break;
    case FieldType::kBoolean:
    case FieldType::kInteger:
        Store16Native(p, 0);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
    case FieldType::kSubtable:
        Store32Native(p, 0);
        break;
    case FieldType::kInteger64:
        std::memset(p, 0, 8);
        break;
    default:
        break;
    }
}

// Cuts a text longer than maxChars instead of refusing it; only the characters kept are copied, so
// the block needs maxChars + 1 bytes at most.
void WriteText(void* v, const uint8_t* text, int32_t maxChars) {
    auto* p = static_cast<uint8_t*>(v);
    const uint8_t length = text[0] > maxChars ? static_cast<uint8_t>(maxChars) : text[0];
    p[0] = length;
    std::memcpy(p + 1, text + 1, length);
}

// --- reading what a slot holds ---

// The room of an inline alpha: up to the nearest higher offset of another slot (an out-of-line
// value leaves its inline bytes behind, so its offset still counts), else the data size.
int32_t AlphaRoomOf(Handle b, int32_t n) {
    const FieldSlot* s = BufferSlot(b, n);
    int32_t limit = DataSizeOf(b);
    const int32_t count = BufferSlotCount(b);
    for (int32_t i = 1; i <= count; ++i) {
        if (i == n) continue;
        const int32_t o = BufferSlot(b, i)->fOffset;
        // Slots at the same or a lower offset set no limit. With offsets 0, 4 and 10 and a data
        // size of 20, the slot at 4 has room 6 and the slot at 10 has room 10.
        if (o > s->fOffset && o < limit) limit = o;
    }
    return limit - s->fOffset;
}

// The alpha the slot holds, whole (at most 255 characters).
void ReadAlpha(Handle b, int32_t n, uint8_t* out) {
    const FieldSlot* s = BufferSlot(b, n);
    ClearText(out);
    // An owned alpha lives in its own handle with its length byte first. The length is cut to what
    // the handle holds: a 5-byte handle whose length byte says 9 gives 4 characters, and a missing
    // or empty handle gives an empty text.
    if (s->fOwned) {
        Handle h = Ref(s->fValue);
        const int32_t size = h ? CacheGetHandleSize(h) : 0;
        if (size < 1) return;
        int32_t length = static_cast<uint8_t>(**h);
        if (length > size - 1) length = size - 1;
        out[0] = static_cast<uint8_t>(length);
        std::memcpy(out + 1, *h + 1, length);
        return;
    }
    // An inline alpha is cut at the end of the data area, not at the next slot's offset. An offset
    // outside the data leaves the result empty.
    if (!Fits(b, s->fOffset, 1)) return;
    int32_t length = *DataAt(b, s->fOffset);
    const int32_t room = DataSizeOf(b) - s->fOffset - 1;
    if (length > room) length = room;
    out[0] = static_cast<uint8_t>(length);
    std::memcpy(out + 1, DataAt(b, s->fOffset) + 1, length);
}

// A value that does not lie wholly inside the data area reads as 0. A boolean comes back as the
// raw 16-bit word, so callers reduce it to 0 or 1 themselves.
int32_t ReadInteger(Handle b, const FieldSlot& s, FieldType type) {
    switch (type) {
    case FieldType::kBoolean:
    case FieldType::kInteger:
        return Fits(b, s.fOffset, 2) ? LoadS16Native(DataAt(b, s.fOffset)) : 0;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        return Fits(b, s.fOffset, 4) ? LoadS32Native(DataAt(b, s.fOffset)) : 0;
    default:
        return 0;
    }
}

// The data area keeps a real in extended format, while the exchange block carries a double; this
// and StoreIntoSlot are the two ends of that conversion.
double ReadReal(Handle b, const FieldSlot& s) {
    return Fits(b, s.fOffset, kExtendedRealSize) ? LoadX80(DataAt(b, s.fOffset)) : 0.0;
}

DateRecord ReadDate(Handle b, const FieldSlot& s) {
    DateRecord date{};
    if (Fits(b, s.fOffset, 6)) {
        date.day = LoadS16Native(DataAt(b, s.fOffset));
        date.month = LoadS16Native(DataAt(b, s.fOffset) + 2);
        date.year = LoadS16Native(DataAt(b, s.fOffset) + 4);
    }
    return date;
}

// Both halves are only compared with zero, so the order of the two 32-bit words does not matter
// here.
bool Read64Nonzero(Handle b, const FieldSlot& s) {
    if (!Fits(b, s.fOffset, 8)) return false;
    return LoadU32Native(DataAt(b, s.fOffset)) != 0 || LoadU32Native(DataAt(b, s.fOffset) + 4) != 0;
}

// The text of what the slot holds, for a field whose type changed.
void RenderText(Handle b, int32_t n, uint8_t* out) {
    // Taken by value, so no pointer into the slots is held across the language calls below.
    const FieldSlot s = *BufferSlot(b, n);
    ILanguageServices& language = LanguageServices();
    ClearText(out);
    switch (static_cast<FieldType>(s.fType)) {
    case FieldType::kAlpha:
        ReadAlpha(b, n, out);
        // Only the length byte is lowered; characters beyond it stay in the buffer but no longer
        // count.
        if (out[0] > kMaxAlphaRead) out[0] = kMaxAlphaRead;
        break;
    case FieldType::kText: {
        // A text handle holds bare characters, without the length byte an alpha handle starts
        // with, so its size is the length of the text.
        Handle h = Ref(s.fValue);
        const int32_t size = h ? CacheGetHandleSize(h) : 0;
        const int32_t length = size > kMaxAlphaRead ? kMaxAlphaRead : size;
        out[0] = static_cast<uint8_t>(length);
        if (length > 0) std::memcpy(out + 1, *h, length);
        break;
    }
    case FieldType::kReal: {
        const double value = ReadReal(b, s);
        language.RealToText(&value, out, 0);
        break;
    }
    case FieldType::kDate:
        language.DateToText(ReadDate(b, s), out, kConversionDateFormat);
        break;
    case FieldType::kBoolean:
        language.BooleanToText(ReadInteger(b, s, FieldType::kBoolean) != 0, out);
        break;
    case FieldType::kInteger:
    case FieldType::kLongInteger:
        language.NumberToPString(ReadInteger(b, s, static_cast<FieldType>(s.fType)), out);
        break;
    case FieldType::kTime:
        language.TimeToText(ReadInteger(b, s, FieldType::kTime), out, kConversionTimeFormat);
        break;
    // Pictures, BLOBs, subtables and 64-bit integers render as an empty text, which Convert relies
    // on to give an empty value for them.
    default:
        break;
    }
}

// Used when slot and descriptor agree on the type, so each value is copied without conversion,
// apart from the real's change of format and the boolean's reduction to 0 or 1.
void CopySameType(Handle b, int32_t n, FieldType type, void* v) {
    const FieldSlot s = *BufferSlot(b, n);
    auto* p = static_cast<uint8_t*>(v);
    switch (type) {
    case FieldType::kAlpha: {
        uint8_t text[256];
        ReadAlpha(b, n, text);
        WriteText(v, text, kMaxAlphaRead);
        break;
    }
    case FieldType::kReal:
        StoreF64Native(p, ReadReal(b, s));
        break;
    case FieldType::kText:
    case FieldType::kPicture:
    case FieldType::kBlob: {
        // For a picture the offset is no place in the data area: below this limit it marks a
        // picture that cannot be read. The caller gets an empty value and the engine error tells
        // it apart from a picture that is really empty.
        if (type == FieldType::kPicture && s.fOffset < kUnreadablePictureOffset) {
            SetEngineError(kErrUnreadablePicture);
            PutLengthHandle(p, 0, nullptr);
            break;
        }
        // The block receives the slot's own handle, not a duplicate. The buffer still owns it, so
        // a caller that wants to keep or change the value must copy it first, as CopyBuffer does.
        Handle h = Ref(s.fValue);
        PutLengthHandle(p, h ? CacheGetHandleSize(h) : 0, h);
        break;
    }
    case FieldType::kDate: {
        const DateRecord date = ReadDate(b, s);
        Store16Native(p, static_cast<uint16_t>(date.day));
        Store16Native(p + 2, static_cast<uint16_t>(date.month));
        Store16Native(p + 4, static_cast<uint16_t>(date.year));
        break;
    }
    case FieldType::kBoolean:
        Store16Native(p, ReadInteger(b, s, type) != 0 ? 1 : 0);
        break;
    case FieldType::kInteger:
        Store16Native(p, static_cast<uint16_t>(ReadInteger(b, s, type)));
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        Store32Native(p, static_cast<uint32_t>(ReadInteger(b, s, type)));
        break;
    case FieldType::kSubtable:
        // A subtable's value is the head of its chain of all sub-records; the other two chains are
        // reached through ChainHead.
        Store32Native(p, s.fValue);
        break;
    case FieldType::kInteger64:
        if (Fits(b, s.fOffset, 8))
            std::memcpy(p, DataAt(b, s.fOffset), 8);
        else
            std::memset(p, 0, 8);
        break;
    default:
        break;
    }
}

// Disposes of the handle but leaves the slot as it was, so the caller must overwrite the slot's
// value at once or it would refer to freed memory. A subtable's value is a chain head and is not
// touched here; RetypeFieldSlot frees chains itself.
void FreeOwnedValue(const FieldSlot& s) {
    Handle h = Ref(s.fValue);
    if (!h) return;
    switch (static_cast<FieldType>(s.fType)) {
    case FieldType::kAlpha:
        // For an alpha the owned flag decides, since an inline alpha has its characters in the
        // data area. Text, picture and BLOB values lie in a handle whatever the flag says.
        if (s.fOwned) CacheDisposeHandle(h);
        break;
    case FieldType::kText:
    case FieldType::kPicture:
    case FieldType::kBlob:
        CacheDisposeHandle(h);
        break;
    default:
        break;
    }
}

// Converts what the slot holds into the desired type (the field's type changed).
void Convert(Handle b, int32_t n, FieldType desired, void* v) {
    // Only reached when slot type and desired type differ, so no case below handles its own type
    // as source. The result goes to the exchange block and the slot keeps its old type and value,
    // except for a conversion to text, which changes the slot.
    const FieldSlot s = *BufferSlot(b, n);
    const auto source = static_cast<FieldType>(s.fType);
    ILanguageServices& language = LanguageServices();
    uint8_t text[256];
    RenderText(b, n, text);
    // These groups drive the cases below. A source in none of them (date, picture, BLOB, subtable,
    // 64-bit integer) gives 0 or an empty value unless a case names it or uses the rendered text.
    const bool fromText = source == FieldType::kAlpha || source == FieldType::kText;
    const bool fromNumber = source == FieldType::kBoolean || source == FieldType::kInteger ||
                            source == FieldType::kLongInteger || source == FieldType::kTime;
    const bool fromReal = source == FieldType::kReal;
    // A boolean stored as any nonzero word counts as 1, so it converts to the number 1 and not to
    // the raw word.
    const int32_t number = source == FieldType::kBoolean ? (ReadInteger(b, s, source) != 0 ? 1 : 0)
                                                         : ReadInteger(b, s, source);
    const double real = fromReal ? ReadReal(b, s) : 0.0;
    auto* p = static_cast<uint8_t*>(v);
    switch (desired) {
    case FieldType::kAlpha:
        // A date, a picture, a BLOB or a subtable gives no alpha (a text is still rendered).
        if (!fromText && !fromReal && !fromNumber) ClearText(text);
        WriteText(v, text, kMaxAlphaRead);
        break;
    case FieldType::kReal: {
        double value = 0;
        if (fromText)
            value = language.TextToReal(text);
        else if (fromNumber)
            value = number;
        StoreF64Native(p, value);
        break;
    }
    case FieldType::kDate: {
        DateRecord date{};
        // Only an alpha or a text can become a date; every other source leaves the zero date.
        if (fromText) language.TextToDate(text, &date);
        Store16Native(p, static_cast<uint16_t>(date.day));
        Store16Native(p + 2, static_cast<uint16_t>(date.month));
        Store16Native(p + 4, static_cast<uint16_t>(date.year));
        break;
    }
    case FieldType::kBoolean: {
        int16_t value = 0;
        if (fromText)
            value = language.TextToBoolean(text) != 0 ? 1 : 0;
        else if (fromReal)
            value = real != 0 ? 1 : 0;
        else if (fromNumber)
            value = number != 0 ? 1 : 0;
        else if (source == FieldType::kInteger64)
            value = Read64Nonzero(b, s) ? 1 : 0;
        Store16Native(p, static_cast<uint16_t>(value));
        break;
    }
    case FieldType::kInteger: {
        // A long integer or time outside -32767 to 32767 gives 0 instead of a cut value: 40000 and
        // -32768 both become 0, while -32767 is kept.
        int32_t value = 0;
        if (fromText)
            value = language.PStringToLong(text);
        else if (fromReal)
            value = RoundToLong(&real);
        else if (source == FieldType::kBoolean)
            value = number;
        else if (source == FieldType::kLongInteger || source == FieldType::kTime)
            value = number >= -32767 && number <= 32767 ? number : 0;
        Store16Native(p, static_cast<uint16_t>(value & 0xFFFF));
        break;
    }
    case FieldType::kLongInteger:
    case FieldType::kTime: {
        // A boolean becomes 0 or 1 as a long integer but always 0 as a time. The two types are
        // otherwise treated alike, apart from the parser used for a text source.
        int32_t value = 0;
        if (fromText)
            value = desired == FieldType::kTime ? language.TextToTime(text)
                                                : language.PStringToLong(text);
        else if (fromReal)
            value = RoundToLong(&real);
        else if (fromNumber && !(desired == FieldType::kTime && source == FieldType::kBoolean))
            value = number;
        Store32Native(p, static_cast<uint32_t>(value));
        break;
    }
    case FieldType::kText: {
        // With nothing rendered the slot is left alone. This matters for a subtable, picture or
        // BLOB source: it renders as empty, so reading it as text does not destroy the chain or
        // handle it holds.
        if (text[0] == 0) {
            PutLengthHandle(p, 0, nullptr);
            break;
        }
        // The block can only pass a text by handle, and that handle needs an owner, so the
        // converted text is moved into the slot. Later reads then find a text slot and return the
        // same handle without converting again.
        Handle h = CacheNewHandle(text[0], kCacheKindFieldValue);
        if (!h) {
            PutLengthHandle(p, 0, nullptr);
            break;
        }
        std::memcpy(*h, text + 1, text[0]);
        // The old value is freed only now, after the new handle exists and is filled; had the
        // allocation failed, the slot would still be whole. It has to go before the slot is
        // overwritten, since the slot holds the only reference used to free it.
        FreeOwnedValue(*BufferSlot(b, n));
        FieldSlot* slot = BufferSlot(b, n);
        slot->fType = static_cast<uint8_t>(FieldType::kText);
        slot->fOwned = 1;
        slot->fOffset = 0;
        slot->fValue = ToRef32(h);
        BufferHeader(b)->fLayoutChanged = 1;
        BufferHeader(b)->fVariableData = 1;
        PutLengthHandle(p, text[0], h);
        break;
    }
    case FieldType::kPicture:
    case FieldType::kBlob:
        PutLengthHandle(p, 0, nullptr);
        break;
    case FieldType::kSubtable:
        Store32Native(p, 0);
        break;
    case FieldType::kInteger64:
        std::memset(p, 0, 8);
        break;
    default:
        break;
    }
}

// Raises the flag in the current process's state of the table, if it has one; without a real
// descriptor there is no table number to look up.
void MarkTableChanged(Handle d) {
    if (!IsReal(d)) return;
    const int16_t t = DescriptorTableNumber(d);
    if (ProcessTableState* state = GetCurrentTableState(t)) state->fRecord.fChanged = 1;
}

// --- growing and retyping ---

void FreeChain(Handle head) {
    FreeRecordBufferChain(head);
}

// The bytes a fixed-size value of the type takes in the data area.
int32_t ValueBytes(FieldType type) {
    // Alpha answers 0 because its size depends on a length that is not known here; callers treat
    // alpha apart.
    return type == FieldType::kAlpha ? 0 : FixedFieldSize(type, 0);
}

// Converts the slot to the descriptor's type; answers the packed size of the new type, or -1
// (nothing changed) when memory runs short.
int32_t RetypeFieldSlot(Handle d, Handle b, int32_t n) {
    const FieldType to = GetFieldType(d, n);
    const FieldSlot old = *BufferSlot(b, n);
    const auto from = static_cast<FieldType>(old.fType);
    // The bytes the old value can hand over to the new one: the inline room of an alpha, or the
    // fixed size of another type. An owned alpha counts as 0 although its inline bytes may still
    // be there.
    int32_t oldSize = 0;
    if (from == FieldType::kAlpha && !old.fOwned)
        oldSize = Fits(b, old.fOffset, 1) ? AlphaRoomOf(b, n) : 0;
    else if (const int32_t bytes = ValueBytes(from); bytes > 0 && Fits(b, old.fOffset, bytes))
        oldSize = bytes;
    const int32_t newSize = ValueBytes(to);
    Handle emptyAlpha = nullptr;
    if (to == FieldType::kAlpha) {
        // Everything that can fail comes first, the empty alpha and then the growth, so that a
        // return of -1 leaves the slot and its value as they were. Two zero bytes stand for an
        // alpha of length 0.
        emptyAlpha = CacheNewHandle(2, kCacheKindFieldValue);
        if (!emptyAlpha) return -1;
        std::memset(*emptyAlpha, 0, 2);
    }
    const int32_t dataSize = DataSizeOf(b);
    // A value that fits stays where it is: a date (6 bytes) that becomes a long integer (4) keeps
    // its offset, while a long integer that becomes a date gets new room at the end of the data,
    // and its old 4 bytes are left unused.
    const bool moves = newSize > oldSize;
    if (moves && !GrowRecordBuffer(b, dataSize + newSize)) {
        if (emptyAlpha) CacheDisposeHandle(emptyAlpha);
        return -1;
    }
    if (from == FieldType::kSubtable) {
        // The all chain and the deleted chain own their members. The sub-selection word is not
        // freed, because its chain links members of the all chain a second time.
        FreeChain(Ref(old.fValue));
        if (Fits(b, old.fOffset, 8)) FreeChain(Ref(LoadU32Native(DataAt(b, old.fOffset) + 4)));
    } else {
        FreeOwnedValue(old);
    }
    // Slot and header pointers are taken only after the growth, which may have moved the memory
    // they point into.
    FieldSlot* s = BufferSlot(b, n);
    RecordBufferHeader* h = BufferHeader(b);
    s->fType = static_cast<uint8_t>(to);
    s->fValue = 0;
    s->fOwned = 0;
    h->fLayoutChanged = 1;
    if (to == FieldType::kAlpha) {
        s->fOwned = 1;
        s->fValue = ToRef32(emptyAlpha);
        return 0;
    }
    if (IsVariableFieldType(to) || newSize == 0) {
        // A variable-size value has no place in the data area; its handle is stored by the caller
        // afterwards.
        s->fOffset = 0;
        if (IsVariableFieldType(to)) h->fVariableData = 1;
        return 0;
    }
    if (moves) {
        // The data size read before the growth is the offset of the new room: with 20 bytes of
        // data and a 6-byte date, the offset is 20 and the new data size 26.
        s->fOffset = static_cast<int16_t>(dataSize);
        h->fDataSize = static_cast<int16_t>(dataSize + newSize);
        std::memset(DataAt(b, dataSize), 0, newSize);
    }
    // Storing a subtable value writes only the head of the all chain. Without this, bytes left by
    // the old type would be taken for the heads of the sub-selection and deleted chains.
    if (to == FieldType::kSubtable) std::memset(DataAt(b, s->fOffset), 0, 8);
    return newSize;
}

// Adds slots up to field n (the buffer has fewer) and stores the value of field n: target 0 a
// chain head into the value word, 1 into the sub-selection word, 2 into the deleted-chain word.
void ExtendRecordBuffer(Handle d, Handle b, int32_t n, const void* value, int target) {
    // All growth is added up before anything changes. With 3 slots and a store to field 6, where
    // fields 4 to 6 are an integer, an alpha and a long integer, the data grows by 2 + 2 + 4 = 8
    // bytes.
    const int32_t old = BufferSlotCount(b);
    const auto* v = static_cast<const uint8_t*>(value);
    int32_t grow = 0;
    for (int32_t i = old + 1; i <= n; ++i) {
        const FieldType type = GetFieldType(d, i);
        grow += type == FieldType::kAlpha ? 2 : ValueBytes(type);
    }
    const FieldType last = GetFieldType(d, n);
    Handle alpha = nullptr;
    if (last == FieldType::kAlpha) {
        // The alpha given goes into a handle of its own, length byte included; inline it gets only
        // two zero bytes, like an empty alpha.
        alpha = CacheNewHandle(v[0] + 1, kCacheKindFieldValue);
        if (!alpha) return;
        std::memcpy(*alpha, v, v[0] + 1);
    }
    const int32_t dataSize = DataSizeOf(b);
    Handle slots = BufferSlots(b);
    // The header keeps sizes as int16, hence the limit. When a step fails, the header's field
    // count and data size still describe the old contents and the value is not stored.
    if (dataSize + grow > INT16_MAX || !GrowRecordBuffer(b, dataSize + grow) ||
        CacheSetHandleSize(slots, n * kFieldSlotSize) != noErr) {
        if (alpha) CacheDisposeHandle(alpha);
        return;
    }
    RecordBufferHeader* h = BufferHeader(b);
    int32_t at = dataSize;
    int32_t packed = h->fPackedSize;
    for (int32_t i = old + 1; i <= n; ++i) {
        const FieldType type = GetFieldType(d, i);
        auto* s = reinterpret_cast<FieldSlot*>(*slots) + (i - 1);
        *s = FieldSlot{static_cast<uint8_t>(type), 0, 0, 0, 0};
        // Slots created only to reach field n are empty and not marked as changed; field n alone
        // gets its bits after the loop.
        ClearBufferBit(h->fChangeBits, i);
        ClearBufferBit(h->fModifiedBits, i);
        const bool given = i == n;
        if (type == FieldType::kAlpha) {
            s->fOffset = static_cast<int16_t>(at);
            std::memset(DataAt(b, at), 0, 2);
            at += 2;
            if (given) {
                s->fOwned = 1;
                s->fValue = ToRef32(alpha);
                h->fLayoutChanged = 1;
                // Length byte plus characters, rounded up to an even size: both 4 and 5 characters
                // take 6 bytes, an empty alpha 2.
                packed += (v[0] / 2) * 2 + 2;
            } else {
                packed += 2;
            }
        } else if (IsVariableFieldType(type)) {
            h->fVariableData = 1;
            // A length of 0 means empty even with a handle in the block. Otherwise the handle
            // itself is taken over, not copied, and belongs to the buffer from here on.
            if (given && LoadS16Native(v) != 0) {
                if (Handle value = Ref(LoadU32Native(v + kOffsetValueHandle))) {
                    s->fValue = ToRef32(value);
                    s->fOwned = 1;
                }
            }
        } else if (const int32_t bytes = ValueBytes(type); bytes > 0) {
            s->fOffset = static_cast<int16_t>(at);
            uint8_t* place = DataAt(b, at);
            std::memset(place, 0, bytes);
            at += bytes;
            if (type == FieldType::kSubtable) {
                if (given) {
                    // Exactly one of the three chain words gets the head; the other two stay zero.
                    // Subtable bytes are left out of the packed size.
                    const uint32_t head = LoadU32Native(v);
                    if (target == 0) s->fValue = head;
                    if (target == 1) Store32Native(place, head);
                    if (target == 2) Store32Native(place + 4, head);
                }
            } else {
                packed += bytes;
                if (given) {
                    if (type == FieldType::kReal)
                        StoreX80(place, LoadF64Native(v));
                    else if (type == FieldType::kDate || type == FieldType::kInteger64)
                        std::memcpy(place, v, bytes);
                    else if (bytes == 2)
                        Store16Native(place, LoadU16Native(v));
                    else
                        Store32Native(place, LoadU32Native(v));
                }
            }
        }
    }
    // Count and sizes are raised only after every new slot has been filled, which is why the loop
    // addresses slots through their handle and this function's own counters.
    h->fFieldCount = static_cast<int16_t>(n);
    h->fDataSize = static_cast<int16_t>(at);
    h->fPackedSize = static_cast<int16_t>(packed);
    SetBufferBit(h->fChangeBits, n);
    SetBufferBit(h->fModifiedBits, n);
    // Counts the first store too, so FieldChangeStamp differs from that of a field that was never
    // stored.
    ++(reinterpret_cast<FieldSlot*>(*slots) + (n - 1))->fCounter;
}

// Stores into slot n, which exists and holds the descriptor's type (or the descriptor is as
// stored); false when nothing was stored.
bool StoreIntoSlot(Handle b, int32_t n, FieldType type, const void* value) {
    const auto* v = static_cast<const uint8_t*>(value);
    const FieldSlot s = *BufferSlot(b, n);
    switch (type) {
    case FieldType::kAlpha: {
        const uint8_t g = v[0];
        uint8_t old[256];
        ReadAlpha(b, n, old);
        // The change in packed size, in the same even steps as in ExtendRecordBuffer. From 3
        // characters to 8 it is (4 - 1) * 2 = 6, that is, from 4 bytes to 10.
        const int32_t delta = (g / 2 - old[0] / 2) * 2;
        if (s.fOwned) {
            Handle h = Ref(s.fValue);
            // An alpha once out of line stays there and its handle is resized for each store,
            // whatever the new length.
            if (!h || CacheSetHandleSize(h, g + 1) != noErr) return false;
            std::memcpy(*h, v, g + 1);
        } else if (Fits(b, s.fOffset, 1) && AlphaRoom(g) == AlphaRoomOf(b, n)) {
            // The comparison above asks for equal room, not for enough: a value that needs less
            // than the present room goes out of line as well.
            std::memcpy(DataAt(b, s.fOffset), v, g + 1);
        } else {
            Handle h = CacheNewHandle(g + 1, kCacheKindFieldValue);
            if (!h) return false;
            std::memcpy(*h, v, g + 1);
            FieldSlot* slot = BufferSlot(b, n);
            // The offset stays as it was, so the abandoned inline bytes go on bounding the alpha
            // before them in AlphaRoomOf.
            slot->fOwned = 1;
            slot->fValue = ToRef32(h);
            BufferHeader(b)->fLayoutChanged = 1;
        }
        // Reached only when the value was stored; the failing paths return earlier and leave the
        // packed size alone.
        BufferHeader(b)->fPackedSize = static_cast<int16_t>(BufferHeader(b)->fPackedSize + delta);
        return true;
    }
    case FieldType::kReal:
        if (!Fits(b, s.fOffset, kExtendedRealSize)) return false;
        StoreX80(DataAt(b, s.fOffset), LoadF64Native(v));
        return true;
    case FieldType::kText:
    case FieldType::kPicture:
    case FieldType::kBlob: {
        BufferHeader(b)->fVariableData = 1;
        Handle h = Ref(LoadU32Native(v + kOffsetValueHandle));
        // A length of 0 empties the field even if the block carries a handle, and a length of -1
        // (more than 32767 bytes) counts as given. A handle that comes with length 0 is not taken
        // over.
        const bool given = LoadS16Native(v) != 0 && h;
        // The buffer owns the handle its slot holds: the one a store replaces (or empties) is
        // disposed, unless it is the very handle stored again.
        if (Handle held = Ref(BufferSlot(b, n)->fValue); held && (!given || held != h))
            CacheDisposeHandle(held);
        FieldSlot* slot = BufferSlot(b, n);
        if (given) {
            slot->fValue = ToRef32(h);
            slot->fOwned = 1;
            slot->fOffset = 0;
        } else {
            slot->fValue = 0;
            slot->fOwned = 0;
        }
        return true;
    }
    case FieldType::kDate:
    case FieldType::kInteger64: {
        const int32_t bytes = type == FieldType::kDate ? 6 : 8;
        if (!Fits(b, s.fOffset, bytes)) return false;
        std::memcpy(DataAt(b, s.fOffset), v, bytes);
        return true;
    }
    case FieldType::kBoolean:
    case FieldType::kInteger:
        if (!Fits(b, s.fOffset, 2)) return false;
        Store16Native(DataAt(b, s.fOffset), LoadU16Native(v));
        return true;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        if (!Fits(b, s.fOffset, 4)) return false;
        Store32Native(DataAt(b, s.fOffset), LoadU32Native(v));
        return true;
    case FieldType::kSubtable:
        // Replaces the head of the all chain without freeing the former members; they remain the
        // caller's concern. DeleteSubrecord needs this to unhook the first member.
        BufferSlot(b, n)->fValue = LoadU32Native(v);
        return true;
    default:
        return false;
    }
}

// SetFieldValue without its first step (the table state's changed flag).
void StoreValue(Handle d, Handle b, int32_t n, const void* value) {
    // A subtable field may be named by its negative number; both forms reach the same slot.
    if (n < 0) n = -n;
    if (!IsRecordBuffer(b) || n == 0 || n > kMaxFieldCount) return;
    const bool real = IsReal(d);
    if (real && n > DescriptorFieldCount(d)) return;
    if (n > BufferSlotCount(b)) {
        // A buffer may have fewer slots than the table has fields; the missing ones are added at
        // the first store. Without a real descriptor their types are unknown and the store is
        // dropped.
        if (real) ExtendRecordBuffer(d, b, n, value, 0);
        return;
    }
    FieldType type = static_cast<FieldType>(BufferSlot(b, n)->fType);
    if (real && GetFieldType(d, n) != type) {
        // The slot takes the descriptor's type before the store, because the value block is laid
        // out for that type. When memory runs short nothing is stored, and the caller gets no sign
        // of it.
        const int32_t packed = RetypeFieldSlot(d, b, n);
        if (packed < 0) return;
        BufferHeader(b)->fPackedSize = static_cast<int16_t>(BufferHeader(b)->fPackedSize + packed);
        type = GetFieldType(d, n);
    }
    // Counter and bits move only after a successful store, so an unchanged FieldChangeStamp means
    // that no new value went in.
    if (!StoreIntoSlot(b, n, type, value)) return;
    ++BufferSlot(b, n)->fCounter;
    // The two bit sets are cleared and read apart: ClearRecordChangeBits and ClearFieldChangeBit
    // touch only the modified bits, while RecordBufferHasChanges reads only the change bits.
    SetBufferBit(BufferHeader(b)->fChangeBits, n);
    SetBufferBit(BufferHeader(b)->fModifiedBits, n);
}

// The chain word of a subtable slot: 0 the all-records head, 1 the sub-selection, 2 the deleted.
Handle ChainHead(Handle b, int32_t n, int word) {
    const FieldSlot* s = BufferSlot(b, n);
    if (!s || static_cast<FieldType>(s->fType) != FieldType::kSubtable) return nullptr;
    // The all head lies in the slot itself, the other two in the field's 8 data bytes:
    // sub-selection at 0, deleted at 4.
    if (word == 0) return Ref(s->fValue);
    if (!Fits(b, s->fOffset, 8)) return nullptr;
    return Ref(LoadU32Native(DataAt(b, s->fOffset) + (word == 1 ? 0 : 4)));
}

void SetChainHead(Handle d, Handle b, int32_t n, int word, Handle head) {
    // On an existing slot this only replaces the head: no counter, no bits, and the former chain
    // is not freed. A caller for whom the new chain is an edit must mark the field itself, as
    // DeleteSubrecord does.
    if (n < 0) n = -n;
    if (!IsRecordBuffer(b) || n == 0) return;
    if (IsReal(d) && n > DescriptorFieldCount(d)) return;
    if (n > BufferSlotCount(b)) {
        // A missing slot is added even when head is null. That path goes through
        // ExtendRecordBuffer, which does mark the field as changed.
        if (!IsReal(d) || GetFieldType(d, n) != FieldType::kSubtable) return;
        uint8_t value[4];
        Store32Native(value, ToRef32(head));
        ExtendRecordBuffer(d, b, n, value, word);
        return;
    }
    const FieldSlot* s = BufferSlot(b, n);
    if (static_cast<FieldType>(s->fType) != FieldType::kSubtable || !Fits(b, s->fOffset, 8)) return;
    if (word == 0)
        BufferSlot(b, n)->fValue = ToRef32(head);
    else
        Store32Native(DataAt(b, s->fOffset) + (word == 1 ? 0 : 4), ToRef32(head));
}

Handle NextAll(Handle sub) {
    // Each sub-record has two independent links, one for the all or deleted chain it belongs to
    // and one for the sub-selection, so it can be in both kinds of chain at once.
    return Ref(BufferHeader(sub)->fAllLink);
}

Handle NextSelected(Handle sub) {
    return Ref(BufferHeader(sub)->fSubselectionLink);
}

// The current sub-record is kept in the open data file's field information, not in the record
// buffer, so it may refer to a sub-record that is not in the buffer at hand. Callers check
// membership before following it.
Handle CurrentSubrecordOf(const DataFileContext& db, Handle d, int32_t n) {
    const FieldInfoEntry* e = GetFieldInfoEntry(GetTableFieldInfo(db, d), n);
    return e ? Ref(e->fCurrentSubrecord) : nullptr;
}

bool HasChanges(Handle d, Handle b, int32_t depth) {
    if (!IsRecordBuffer(b) || depth > kMaxSubtableDepth) return false;
    // The descriptor may know more fields than the buffer has slots; the bit test runs over all of
    // them, but the walk into subtables stops at the last slot.
    const int32_t count = IsReal(d) ? DescriptorFieldCount(d) : BufferSlotCount(b);
    const RecordBufferHeader* h = BufferHeader(b);
    // Starts at field 1, so bit 0, which NewRecordBuffer sets, does not count as a change by
    // itself. All bits of this level are tested before any sub-record is visited.
    for (int32_t n = 1; n <= count; ++n)
        if (TestBufferBit(h->fChangeBits, n)) return true;
    for (int32_t n = 1; n <= count && n <= BufferSlotCount(b); ++n) {
        if (static_cast<FieldType>(BufferSlot(b, n)->fType) != FieldType::kSubtable) continue;
        Handle sub = IsReal(d) ? SubtableDescriptor(d, n) : d;
        // The deleted chain is not walked: DeleteSubrecord marks the subtable field itself, so a
        // deletion already shows in the loop above.
        for (Handle r = ChainHead(b, n, 0); r; r = NextAll(r))
            if (HasChanges(sub, r, depth + 1)) return true;
    }
    return false;
}

Handle CopyPlaceholder(Handle source) {
    // A placeholder has no fields to copy, only its links and fLoadedValues. The links still lead
    // to the source's neighbours; CopyChain clears them before it links the copy into its own
    // chain.
    Handle copy = CacheNewHandle(kRecordBufferHeaderSize + 2, kCacheKindPlaceholder);
    if (!copy) return nullptr;
    std::memset(*copy, 0, kRecordBufferHeaderSize + 2);
    BufferHeader(copy)->fAllLink = BufferHeader(source)->fAllLink;
    BufferHeader(copy)->fSubselectionLink = BufferHeader(source)->fSubselectionLink;
    BufferHeader(copy)->fLoadedValues = BufferHeader(source)->fLoadedValues;
    return copy;
}

Handle DuplicateHandle(Handle h, FieldType type) {
    const int32_t size = CacheGetHandleSize(h);
    // A text gets a cache handle of the field value kind, a picture or BLOB a plain Memory Manager
    // handle. The caller owns the result, which is null without memory.
    Handle copy =
        type == FieldType::kText ? CacheNewHandle(size, kCacheKindFieldValue) : NewHandle(size);
    if (copy) std::memcpy(*copy, *h, size);
    return copy;
}

// Declared ahead because it and CopyChain call each other: a record copies its chains, and a chain
// copies each of its records.
void CopyBuffer(const DataFileContext& db, Handle d, Handle source, Handle* copy,
                bool withSubrecords, bool withLarge, int32_t depth);

// Copies a chain (linked through the all-chain links) member by member; null when memory ran
// short (what was copied is freed).
Handle CopyChain(const DataFileContext& db, Handle d, Handle head, int32_t depth) {
    Handle first = nullptr;
    Handle last = nullptr;
    for (Handle r = head; r; r = NextAll(r)) {
        Handle c = nullptr;
        // A null copy always counts as a failure here, also when it comes from the depth limit, so
        // a chain is copied whole or not at all.
        CopyBuffer(db, d, r, &c, true, true, depth + 1);
        if (!c) {
            FreeChain(first);
            return nullptr;
        }
        // A copied placeholder still carries the source's links; left in place, they would tie the
        // new chain to the old one's members.
        BufferHeader(c)->fAllLink = 0;
        BufferHeader(c)->fSubselectionLink = 0;
        if (!first)
            first = c;
        else
            BufferHeader(last)->fAllLink = ToRef32(c);
        last = c;
    }
    return first;
}

void CopyBuffer(const DataFileContext& db, Handle d, Handle source, Handle* copy,
                bool withSubrecords, bool withLarge, int32_t depth) {
    *copy = nullptr;
    // The result stays null until the very end, and each failure on the way frees what was built,
    // so the caller sees either a complete copy or none.
    if (!source || !*source) return;
    if (IsPlaceholderBuffer(source)) {
        *copy = CopyPlaceholder(source);
        return;
    }
    if (!IsRecordBuffer(source) || !IsReal(d) || depth > kMaxSubtableDepth) return;
    Handle c = nullptr;
    // Null as the last argument keeps the open data file's subtable states as they are; making a
    // copy must not reset them for the record being copied.
    NewRecordBuffer(d, &c, nullptr);
    if (!c) return;
    {
        const RecordBufferHeader* s = BufferHeader(source);
        RecordBufferHeader* h = BufferHeader(c);
        // Byte 63 of the change bits holds two marks about the sub-record's place in its parent.
        // They and bit 0 follow the source; the field bits stay as NewRecordBuffer and StoreValue
        // set them.
        const uint8_t marks = s->fChangeBits[63] & (kSubselectionMark | kCurrentSubrecordMark);
        h->fChangeBits[63] = static_cast<uint8_t>(
            (h->fChangeBits[63] & ~(kSubselectionMark | kCurrentSubrecordMark)) | marks);
        if (TestBufferBit(s->fChangeBits, 0))
            SetBufferBit(h->fChangeBits, 0);
        else
            ClearBufferBit(h->fChangeBits, 0);
    }
    // The loaded values are a buffer of their own and are duplicated, so that each copy can be
    // freed independently. Their sub-records and large values are left out, whatever was asked for
    // the main copy.
    if (Handle values = LoadedValuesOf(source)) {
        Handle loaded = nullptr;
        CopyBuffer(db, d, values, &loaded, false, false, depth + 1);
        if (!loaded) {
            FreeRecordBuffer(c);
            return;
        }
        BufferHeader(c)->fLoadedValues = static_cast<int32_t>(ToRef32(loaded));
    }
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t n = 1; n <= count; ++n) {
        const FieldType type = GetFieldType(d, n);
        if (IsVariableFieldType(type)) {
            if (!withLarge) continue;
            uint8_t value[8];
            // Reading through the descriptor converts a value whose field changed type. The handle
            // returned belongs to the source, hence the duplicate below: sharing it would have
            // both buffers dispose of it.
            GetFieldValue(d, source, n, value);
            const int16_t length = LoadS16Native(value);
            Handle h = Ref(LoadU32Native(value + kOffsetValueHandle));
            uint8_t stored[8];
            PutLengthHandle(stored, 0, nullptr);
            if ((length > 0 || length == -1) && h) {
                Handle dup = DuplicateHandle(h, type);
                if (!dup) {
                    FreeRecordBuffer(c);
                    return;
                }
                // The length is taken anew from the duplicate, so a value longer than 32767 bytes
                // is again written as -1.
                PutLengthHandle(stored, CacheGetHandleSize(dup), dup);
            }
            StoreValue(d, c, n, stored);
            continue;
        }
        if (type == FieldType::kSubtable) {
            if (!withSubrecords || n > BufferSlotCount(source)) continue;
            Handle sub = SubtableDescriptor(d, n);
            // Works on the source's own members: old marks are wiped, then sub-selection members
            // and the current sub-record are marked. CopyBuffer carries the marks into the copies,
            // where they stand in for the source's links, which mean nothing there.
            for (Handle r = ChainHead(source, n, 0); r; r = NextAll(r))
                BufferHeader(r)->fChangeBits[63] &=
                    static_cast<uint8_t>(~(kSubselectionMark | kCurrentSubrecordMark));
            for (Handle r = ChainHead(source, n, 1); r; r = NextSelected(r))
                BufferHeader(r)->fChangeBits[63] |= kSubselectionMark;
            // The reference is only compared with chain members, never followed, so a current
            // sub-record from elsewhere marks nothing.
            if (Handle current = CurrentSubrecordOf(db, d, n))
                for (Handle r = ChainHead(source, n, 0); r; r = NextAll(r))
                    if (r == current) BufferHeader(r)->fChangeBits[63] |= kCurrentSubrecordMark;
            Handle deleted = ChainHead(source, n, 2);
            Handle deletedCopy = deleted ? CopyChain(db, sub, deleted, depth) : nullptr;
            Handle all = ChainHead(source, n, 0);
            Handle allCopy = all ? CopyChain(db, sub, all, depth) : nullptr;
            // Neither chain is attached to the new buffer yet, so each is freed here exactly once,
            // besides the buffer itself.
            if ((deleted && !deletedCopy) || (all && !allCopy)) {
                FreeChain(deletedCopy);
                FreeChain(allCopy);
                FreeRecordBuffer(c);
                return;
            }
            SetChainHead(d, c, n, 2, deletedCopy);
            SetChainHead(d, c, n, 0, allCopy);
            // The sub-selection is relinked from the marks and so follows the order of the all
            // chain: with members A, B, C and the sub-selection C, A, the copy's sub-selection is
            // A, C.
            Handle firstSelected = nullptr;
            Handle lastSelected = nullptr;
            for (Handle r = allCopy; r; r = NextAll(r)) {
                if (!(BufferHeader(r)->fChangeBits[63] & kSubselectionMark)) continue;
                if (!firstSelected)
                    firstSelected = r;
                else
                    BufferHeader(lastSelected)->fSubselectionLink = ToRef32(r);
                lastSelected = r;
            }
            SetChainHead(d, c, n, 1, firstSelected);
            continue;
        }
        // Fields the source has no slot for keep the empty value NewRecordBuffer gave them.
        if (n > BufferSlotCount(source)) continue;
        uint8_t value[kFieldValueBlockSize];
        // Read directly, because GetFieldValue cuts an alpha at kMaxAlphaRead and the copy must
        // keep up to 255 characters. The block must therefore hold 256 bytes.
        if (type == FieldType::kAlpha &&
            static_cast<FieldType>(BufferSlot(source, n)->fType) == FieldType::kAlpha)
            ReadAlpha(source, n, value);
        else
            GetFieldValue(d, source, n, value);
        // StoreValue and not SetFieldValue: copying a record is no edit, so the table state's
        // changed flag must not be raised.
        StoreValue(d, c, n, value);
    }
    *copy = c;
}

} // namespace

// --- making and freeing ---

void NewRecordBuffer(Handle descriptor, Handle* buffer, const DataFileContext* resetSubtablesIn) {
    *buffer = nullptr;
    // The result is null when there is no real descriptor, when the data would exceed an int16
    // size and when memory runs short; callers have to test it.
    if (!IsReal(descriptor)) return;
    const int16_t t = DescriptorTableNumber(descriptor);
    if (ProcessTableState* state = t >= 1 ? GetCurrentTableState(t) : nullptr) {
        // Only a consumed sequence value is dropped; when the flag is not set, fSequenceDrawn is
        // left for the record now being made. This happens before the allocation and so even if
        // that fails.
        if (state->fSequenceConsumed) {
            state->fSequenceConsumed = 0;
            state->fSequenceDrawn = 0;
        }
    }
    const int32_t count = DescriptorFieldCount(descriptor);
    int32_t fixed = DescriptorFixedDataSize(descriptor);
    if (fixed < 0) fixed = 0;
    // A field whose declared place does not lie inside the fixed data gets a place at its end.
    int32_t extra = 0;
    for (int32_t n = 1; n <= count; ++n) {
        const FieldType type = GetFieldType(descriptor, n);
        const int32_t bytes = FixedFieldSize(type, FieldAlphaLength(descriptor, n));
        const int32_t offset = FieldDataOffset(descriptor, n);
        // With 10 fixed bytes and a long integer declared at 8, 8 + 4 exceeds 10: the field adds 4
        // extra bytes and is placed at offset 10 below, in a data area of 14.
        if (bytes > 0 && (offset < 0 || offset + bytes > fixed)) extra += bytes;
    }
    if (fixed + extra > INT16_MAX) return;
    Handle b = AllocateRecordBuffer(count, fixed + extra);
    if (!b) return;
    RecordBufferHeader* h = BufferHeader(b);
    h->fPackedSize = static_cast<int16_t>(fixed);
    h->fVariableData = DescriptorHasVariableData(descriptor) ? 1 : 0;
    h->fHasSubtables = DescriptorHasSubtables(descriptor) ? 1 : 0;
    int32_t end = fixed;
    for (int32_t n = 1; n <= count; ++n) {
        FieldSlot* s = BufferSlot(b, n);
        const FieldType type = GetFieldType(descriptor, n);
        const int32_t bytes = FixedFieldSize(type, FieldAlphaLength(descriptor, n));
        int32_t offset =
            IsVariableFieldType(type) || bytes == 0 ? 0 : FieldDataOffset(descriptor, n);
        // Must be the same test as in the counting loop above; if the two differed, the places
        // given out could run past the room allocated.
        if (bytes > 0 && (offset < 0 || offset + bytes > fixed)) {
            offset = end;
            end += bytes;
        }
        s->fType = static_cast<uint8_t>(type);
        s->fOffset = static_cast<int16_t>(offset);
    }
    // A fresh buffer has bit 0 and every field marked in the change bits, but only bit 0 in the
    // modified bits, where a field's bit appears when a value is stored.
    for (int32_t n = 0; n <= count && n <= kMaxBufferField; ++n)
        SetBufferBit(h->fChangeBits, n);
    SetBufferBit(h->fModifiedBits, 0);
    *buffer = b;
    // Left to the end, so that a buffer that could not be made leaves the subtable states
    // untouched.
    if (resetSubtablesIn) ResetSubtableStates(*resetSubtablesIn, descriptor);
}

void DisposeRecordBuffer(Handle descriptor, Handle buffer) {
    (void)descriptor;
    FreeRecordBuffer(buffer);
}

void ClearRecordChangeBits(Handle, Handle buffer) {
    if (!IsRecordBuffer(buffer)) return;
    RecordBufferHeader* h = BufferHeader(buffer);
    // Bit 0 outlives the clearing: it belongs to the record as a whole, not to a field. The change
    // bits are not touched.
    const bool isNew = TestBufferBit(h->fModifiedBits, 0);
    std::memset(h->fModifiedBits, 0, sizeof h->fModifiedBits);
    if (isNew) SetBufferBit(h->fModifiedBits, 0);
}

void ClearFieldChangeBit(Handle, Handle buffer, int32_t n) {
    if (!IsRecordBuffer(buffer) || n < 1 || n > kMaxBufferField) return;
    ClearBufferBit(BufferHeader(buffer)->fModifiedBits, n);
}

bool RecordBufferHasChanges(Handle descriptor, Handle buffer) {
    return HasChanges(descriptor, buffer, 0);
}

// --- values ---

void GetFieldValue(Handle descriptor, Handle buffer, int32_t n, void* value) {
    // The descriptor decides which type the caller receives; without a real one it is the slot's
    // own type.
    const bool real = IsReal(descriptor);
    FieldType desired = FieldType::kUndefined;
    if (real)
        desired = n >= 1 && n <= DescriptorFieldCount(descriptor) ? GetFieldType(descriptor, n)
                                                                  : FieldType::kUndefined;
    else if (IsRecordBuffer(buffer) && n >= 1 && n <= BufferSlotCount(buffer))
        desired = static_cast<FieldType>(BufferSlot(buffer, n)->fType);
    if (!IsRecordBuffer(buffer) || n < 1 || n > BufferSlotCount(buffer) ||
        desired == FieldType::kUndefined) {
        // A field the descriptor knows but the buffer has no slot for reads as the empty value of
        // its type. A number outside the descriptor gives no type, and the block is left as it
        // was.
        WriteEmpty(desired, value);
        return;
    }
    if (static_cast<FieldType>(BufferSlot(buffer, n)->fType) == desired)
        CopySameType(buffer, n, desired, value);
    else
        Convert(buffer, n, desired, value);
}

void GetLoadedFieldValue(Handle descriptor, Handle buffer, int32_t n, void* value) {
    // Falls back to the buffer itself when it keeps no separate loaded values, so a caller
    // comparing old and new then sees no difference.
    Handle loaded = IsRecordBuffer(buffer) ? LoadedValuesOf(buffer) : nullptr;
    GetFieldValue(descriptor, loaded ? loaded : buffer, n, value);
}

void SetFieldValue(Handle descriptor, Handle buffer, int32_t n, const void* value) {
    // The flag is raised before the store and does not depend on whether the store succeeds.
    MarkTableChanged(descriptor);
    StoreValue(descriptor, buffer, n, value);
}

// --- sub-record chains ---

Handle GetSubrecordChain(Handle, Handle buffer, int32_t n) {
    // Answers the head of the sub-selection; the head of all sub-records is the field's value,
    // read with GetFieldValue.
    return IsRecordBuffer(buffer) ? ChainHead(buffer, n < 0 ? -n : n, 1) : nullptr;
}

void SetSubrecordChain(Handle descriptor, Handle buffer, int32_t n, Handle head) {
    SetChainHead(descriptor, buffer, n, 1, head);
}

Handle GetDeletedSubrecordChain(Handle, Handle buffer, int32_t n) {
    return IsRecordBuffer(buffer) ? ChainHead(buffer, n < 0 ? -n : n, 2) : nullptr;
}

void SetDeletedSubrecordChain(Handle descriptor, Handle buffer, int32_t n, Handle head) {
    SetChainHead(descriptor, buffer, n, 2, head);
}

void DeleteSubrecord(const DataFileContext& db, Handle descriptor, Handle buffer, int32_t n,
                     bool dropSubselection) {
    if (!IsRecordBuffer(buffer) || !IsReal(descriptor)) return;
    FieldInfoEntry* e = GetFieldInfoEntry(GetTableFieldInfo(db, descriptor), n);
    if (!e || !e->fCurrentSubrecord) return;
    Handle current = Ref(e->fCurrentSubrecord);
    // The reference is dropped and the counters move before the chain is searched, so they do so
    // even when the sub-record turns out not to be a member and nothing is unlinked.
    e->fCurrentSubrecord = 0;
    ++e->fChangeCounters[0];
    ++e->fChangeCounters[1];
    // The current sub-record must be a member of the field's chain: a stale reference is
    // never followed.
    Handle head = ChainHead(buffer, n, 0);
    Handle before = nullptr;
    Handle r = head;
    while (r && r != current) {
        before = r;
        r = NextAll(r);
    }
    if (!r) return;
    uint8_t value[4];
    // Stores the head the field already has. The chain stays the same, but the table's changed
    // flag, the field's counter and its bits are set, which a removal from the middle of the chain
    // would not do by itself.
    Store32Native(value, ToRef32(head));
    SetFieldValue(descriptor, buffer, n, value);
    if (!before) {
        // For the first member the head moves to its successor, or to null when it was alone; any
        // other member is bypassed by the one before it.
        Store32Native(value, BufferHeader(current)->fAllLink);
        SetFieldValue(descriptor, buffer, n, value);
    } else {
        BufferHeader(before)->fAllLink = BufferHeader(current)->fAllLink;
    }
    if (dropSubselection) {
        SetChainHead(descriptor, buffer, n, 1, nullptr);
    } else {
        Handle prior = nullptr;
        // A sub-record may be missing from the sub-selection, and then this loop changes nothing.
        // It has to run before the link of the removed sub-record is cleared below, since that
        // link supplies the successor.
        for (Handle s = ChainHead(buffer, n, 1); s; prior = s, s = NextSelected(s)) {
            if (s != current) continue;
            if (prior)
                BufferHeader(prior)->fSubselectionLink = BufferHeader(current)->fSubselectionLink;
            else
                SetChainHead(descriptor, buffer, n, 1, NextSelected(current));
            break;
        }
    }
    BufferHeader(current)->fSubselectionLink = 0;
    SetBufferBit(BufferHeader(buffer)->fChangeBits, n);
    // With bit 0 set the sub-record is freed at once; otherwise it goes to the front of the
    // deleted chain and stays reachable through GetDeletedSubrecordChain. Deleting B from A, B, C
    // gives A, C, with B as the new head of the deleted chain.
    if (TestBufferBit(BufferHeader(current)->fChangeBits, 0)) {
        BufferHeader(current)->fAllLink = 0;
        FreeRecordBuffer(current);
    } else {
        BufferHeader(current)->fAllLink = ToRef32(ChainHead(buffer, n, 2));
        SetChainHead(descriptor, buffer, n, 2, current);
    }
}

void CopyRecordBuffer(const DataFileContext& db, Handle descriptor, Handle source, Handle* copy,
                      bool copySubrecords, bool copyLargeValues) {
    CopyBuffer(db, descriptor, source, copy, copySubrecords, copyLargeValues, 0);
}

uint32_t FieldChangeStamp(Handle buffer, int32_t n) {
    if (!IsRecordBuffer(buffer)) return 0;
    // The buffer's serial fills the high 16 bits and the field's counter the low ones: serial 3
    // and counter 5 give 0x00030005. A stamp thus changes with another serial as well as with a
    // store, and a field without a slot reads like one never stored.
    const uint32_t serial = uint32_t{BufferHeader(buffer)->fSerial} << 16;
    if (n < 1 || n > BufferSlotCount(buffer)) return serial;
    return serial | BufferSlot(buffer, n)->fCounter;
}
