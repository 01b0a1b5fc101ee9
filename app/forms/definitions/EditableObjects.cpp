/*
 * Holds the behaviour of the form objects that take data, fields and variables: reading and
 * writing their chunks, copying them, and answering their names, formats and entry settings. A
 * read starts with the common part, which takes font, colours and any pending extended properties
 * from the reading state, goes on with what the kind adds, and ends by fitting the bounds to the
 * style sheet and filling in defaults. Parts at the end of a chunk are read while bytes are left,
 * so shorter chunks still load. Writing follows the same order, with the state chunks ahead of the
 * object's chunk and a method or value list behind it. Extended properties live in a handle the
 * object owns, made when a setting first needs it.
 */
#include "forms/definitions/EditableObjects.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <cstdio>
#include <cstring>

#include "access/NamedSets.h"
#include "dbfiles/PseudoResources.h"
#include "drawing/EventMasks.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "drawing/quickdraw/StyleSheets.h"
#include "forms/definitions/FormStreamState.h"
#include "forms/definitions/RangeFormat.h"
#include "forms/definitions/TextObjects.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/LayoutExtras.h"
#include "storage/Tables.h"
#include "toolbox/core/ExtendedReals.h"

namespace {

constexpr int16_t kTimeFormatList = 73;
constexpr int16_t kDateFormatList = 75;
constexpr int16_t kOtherFormatList = 148;
constexpr int32_t kVariableBlockSize = 18;
constexpr int32_t kMinimumNameField = 8;
// A length byte and 31 characters, the longest name the writer puts out; the reader skips a longer
// field whole.
constexpr int32_t kNameFieldLimit = 32;

// Null comes back both for a null source and when memory runs out, so a caller that must tell them
// apart has to look at the source too.
Handle DuplicateHandle(Handle source) {
    if (!source) return nullptr;
    const Size size = GetHandleSize(source);
    Handle copy = NewHandle(size);
    if (copy && size > 0) std::memcpy(*copy, *source, size_t(size));
    return copy;
}

// The number of fields of a descriptor, bounded by what its handle holds.
int32_t FieldCountInHandle(Handle descriptor) {
    if (!descriptor || !*descriptor) return 0;
    const Size size = GetHandleSize(descriptor);
    if (size < kTableDescriptorHeaderSize) return 0;
    const int32_t count = LoadS16BE(reinterpret_cast<const uint8_t*>(*descriptor));
    // The whole descriptors that fit after the header. A stored count of 40 in a handle with room
    // for 12 is taken as 12, so a lookup stays within the block.
    const int32_t room = int32_t((size - kTableDescriptorHeaderSize) / kFieldDescriptorSize);
    if (count < 0) return 0;
    return count < room ? count : room;
}

// Field `field` (1-based) of the descriptor, null outside it.
const uint8_t* DescriptorField(Handle descriptor, int32_t field) {
    // The answer points into a relocatable block: use it before anything that may move memory.
    if (field < 1 || field > FieldCountInHandle(descriptor)) return nullptr;
    return reinterpret_cast<const uint8_t*>(*descriptor) + kTableDescriptorHeaderSize +
           size_t(field - 1) * kFieldDescriptorSize;
}

// Formats are length-prefixed, so a first byte of 1 means exactly one character. That character is
// a code for a listed format; c is left untouched when the answer is false.
bool SingleCharacterFormat(const uint8_t* format, uint8_t* c) {
    if (format[0] != 1) return false;
    *c = format[1];
    return true;
}

int32_t StrictRead(IffContext* reader, void* p, int32_t n) {
    return IffReadChunkBytes(reader, p, n);
}

// The block must be there and reach past the offset; neither is checked here.
int16_t Extras16(Handle block, int32_t offset) {
    return LoadS16BE(reinterpret_cast<const uint8_t*>(*block) + offset);
}

void SetExtras16(Handle block, int32_t offset, int16_t v) {
    Store16BE(reinterpret_cast<uint8_t*>(*block) + offset, uint16_t(v));
}

bool IsRangeKind(int32_t kind) {
    return kind == 18 || kind == 19 || kind == 20;
}

// A three-dimensional button's settings text: with no item or one it becomes seven items (the
// seventh 1), with any other count but twelve exactly twelve (the twelfth 0).
void CompleteSettingsTextOf(VarObject* object) {
    const int32_t items = CountFormatItems(object);
    if (items <= 1)
        SetDisplayFormatItemNumber(object->formatText, 1, 7, 12);
    else if (items != 12)
        SetDisplayFormatItemNumber(object->formatText, 0, 12, 12);
}

} // namespace

// --- the shared part ---

EditableObject::EditableObject(LayoutObjectOwner* owner_) : TextStyledObject(owner_) {}

// Two things are deliberately not carried over: the copy starts without a method, and the extended
// properties are left to Clone, which can report a failed copy where a constructor cannot.
EditableObject::EditableObject(const EditableObject& source)
    : TextStyledObject(source), entryByte(source.entryByte), focusable(source.focusable),
      keyboardFocusable(source.keyboardFocusable), draggable(source.draggable),
      droppable(source.droppable), verticalScrollBar(source.verticalScrollBar),
      entryOption(source.entryOption), horizontalScrollBar(source.horizontalScrollBar),
      optionC(source.optionC), optionD(source.optionD), methodId(0),
      editableWord(source.editableWord), helpTipA(source.helpTipA), helpTipB(source.helpTipB),
      helpTipC(source.helpTipC), eventMask(source.eventMask), editableLong(source.editableLong),
      transparent(source.transparent) {
    std::memcpy(formatText, source.formatText, sizeof formatText);
}

EditableObject::~EditableObject() {
    DisposeExtrasHandle(&extendedProperties);
}

// The scroll bars lie outside the bounds. With bars 16 wide, a right edge of 200 becomes 216 when
// there is a vertical one; the bottom grows in the same way for a horizontal one.
void EditableObject::GetRect(Rect* out) const {
    *out = bounds;
    if (verticalScrollBar) out->right = int16_t(out->right + GetScrollBarWidth());
    if (horizontalScrollBar) out->bottom = int16_t(out->bottom + GetScrollBarWidth());
}

// The method goes out as a chunk of its own right after the object's, copied from the resource
// that methodId names. An object without a method writes just its own chunk.
int32_t EditableObject::WriteChunks(FormWriter* writer) {
    int32_t err = WriteChunk(writer);
    if (err != kIffOk || methodId == 0) return err;
    int32_t resourceError = 0;
    Handle method = owner ? owner->GetMethodResource(methodId, &resourceError)
                          : PseudoGetResource(kMethodResourceType, methodId, false);
    if (!method) {
        // The owner reports its error through the argument, the direct lookup through the global.
        // When neither gives a code, the missing method still fails the write as resNotFound.
        if (!owner) resourceError = gPseudoLastError;
        return resourceError != 0 ? resourceError : int32_t(resNotFound);
    }
    // The write gets a bare pointer into the handle, so the block must neither move nor be purged
    // until it is done. Both are undone on failure as well.
    HLock(method);
    HNoPurge(method);
    err = IffWriteChunk(writer->context, kChunkMethod, int32_t(GetHandleSize(method)), *method);
    HUnlock(method);
    HPurge(method);
    return err;
}

// These objects keep no pattern: the answer is plain white, with the flag telling whether it is
// painted. The setter likewise ignores the pattern and takes the flag.
bool EditableObject::GetFillPattern(uint8_t* pattern, int8_t* flag) const {
    std::memset(pattern, 0, 8); // white
    *flag = transparent ? 0 : 1;
    return true;
}

void EditableObject::SetFillPattern(const uint8_t*, int8_t flag) {
    transparent = flag == 0;
}

// The filter is the tail of the extras block, which is resized to end right after it: 5 characters
// need 6 bytes from kExtrasEntryFilter on. If the handle cannot be resized, the old content stays.
// A filter of length 0 is stored but reads back as none.
void EditableObject::SetEntryFilter(const uint8_t* value) {
    if (!extendedProperties) extendedProperties = NewLayoutObjectExtras();
    if (!extendedProperties) return;
    const int32_t n = value[0];
    SetHandleSize(extendedProperties, kExtrasEntryFilter + 1 + n);
    if (MemError() != noErr) return;
    std::memcpy(*extendedProperties + kExtrasEntryFilter, value, size_t(n) + 1);
}

// An id of -1 stands for no list. The flag byte beside the id is kept in step, and the getter
// trusts the flag before the id.
void EditableObject::SetAttachedList(int16_t id) {
    if (!extendedProperties) extendedProperties = NewLayoutObjectExtras();
    if (!extendedProperties) return;
    SetExtras16(extendedProperties, kExtrasAttachedList, id);
    (*extendedProperties)[kExtrasAttachedSet] = id != -1;
}

void EditableObject::SetRequiredList(int16_t id) {
    if (!extendedProperties) extendedProperties = NewLayoutObjectExtras();
    if (extendedProperties) SetExtras16(extendedProperties, kExtrasRequiredList, id);
}

void EditableObject::SetExcludedList(int16_t id) {
    if (!extendedProperties) extendedProperties = NewLayoutObjectExtras();
    if (extendedProperties) SetExtras16(extendedProperties, kExtrasExcludedList, id);
}

// False means no filter: no block, a block that ends before the length byte, or a length of 0. A
// length beyond the block's end is cut to what is there, so a stored 10 with 6 bytes behind it
// gives 6 characters.
bool EditableObject::GetEntryFilter(uint8_t* out) const {
    if (!extendedProperties || GetHandleSize(extendedProperties) <= kExtrasEntryFilter + 0)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(*extendedProperties) + kExtrasEntryFilter;
    const Size room = GetHandleSize(extendedProperties) - kExtrasEntryFilter - 1;
    if (p[0] == 0) return false;
    const int32_t n = p[0] <= room ? p[0] : int32_t(room);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, p + 1, size_t(n));
    return true;
}

int16_t EditableObject::GetAttachedList() const {
    if (!extendedProperties || !(*extendedProperties)[kExtrasAttachedSet]) return -1;
    return Extras16(extendedProperties, kExtrasAttachedList);
}

// There is no flag byte for this list or the excluded one: once a block exists, its stored word is
// the answer, and -1 is given when there is no block.
int16_t EditableObject::GetRequiredList() const {
    return extendedProperties ? Extras16(extendedProperties, kExtrasRequiredList) : int16_t(-1);
}

int16_t EditableObject::GetExcludedList() const {
    return extendedProperties ? Extras16(extendedProperties, kExtrasExcludedList) : int16_t(-1);
}

void EditableObject::SetEventMask(uint32_t word0, uint32_t word1) {
    eventMask.words[0] = word0;
    eventMask.words[1] = word1;
}

void EditableObject::GetEventMask(uint32_t* word0, uint32_t* word1) const {
    *word0 = eventMask.words[0];
    *word1 = eventMask.words[1];
}

void EditableObject::GetHelpTips(int16_t* a, int16_t* b, int16_t* c) const {
    *a = helpTipA;
    *b = helpTipB;
    *c = helpTipC;
}

void EditableObject::SetHelpTips(int16_t a, int16_t b, int16_t c) {
    helpTipA = a;
    helpTipB = b;
    helpTipC = c;
}

// The object takes over the block and frees the one it had, unless both are the same handle. The
// last call may free the new block too, so the caller must not use the handle afterwards.
void EditableObject::SetExtendedProperties(Handle block, bool) {
    if (extendedProperties && extendedProperties != block) DisposeHandle(extendedProperties);
    extendedProperties = block;
    DisposeExtrasIfDefault(&extendedProperties);
}

// Settings come from the chunks read before this object. The pending extras are taken out of the
// state, so they belong to this object and not to the next one.
void EditableObject::TakeReadState(FormReadState* state) {
    Handle extras = state->TakePendingExtras();
    if (extras) {
        DisposeExtrasHandle(&extendedProperties);
        extendedProperties = extras;
    }
    fontNumber = state->font.fontNumber;
    fontSize = state->font.size;
    // A stored justification of 10 is held as 0; other values pass through unchanged.
    justification = state->font.justification == 10 ? int16_t(0) : state->font.justification;
    face = state->font.face;
    styleSheet = state->font.styleSheet;
    foreColor = state->draw.foreColor;
    backColor = state->draw.backColor;
}

// Must run first on the chunk, as the kinds' own fields follow directly after the format text.
int32_t EditableObject::ReadCommonPart(FormReadState* state, IffContext* reader) {
    TakeReadState(state);
    uint8_t b[16];
    int32_t err = IffReadChunkWords(reader, b, 16);
    if (err != kIffOk) return err;
    bounds = {LoadS16BE(b), LoadS16BE(b + 2), LoadS16BE(b + 4), LoadS16BE(b + 6)};
    // The 16 bytes were read as words, which turns each pair round in a swapped file. These two
    // are single bytes, so the exchange has to be undone.
    entryByte = reader->swap ? b[9] : b[8];
    entryOption = reader->swap ? b[8] : b[9];
    editableWord = LoadS16BE(b + 10);
    helpTipA = LoadS16BE(b + 12);
    methodId = LoadS16BE(b + 14);
    uint8_t length = 0;
    err = ReadU8(reader, &length);
    if (err != kIffOk) return err;
    // Length byte and text together take an even number of bytes: 4 characters are followed by a
    // pad byte and 5 are not, so both read 5 bytes here. The most that can be read is 255.
    const int32_t stored = length % 2 == 0 ? length + 1 : length; // even-padded
    if (stored > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    err = IffReadChunkBytes(reader, formatText + 1, stored);
    if (err != kIffOk) return err;
    // Set last, so that a failed read does not leave a length for text that never arrived.
    formatText[0] = length;
    return kIffOk;
}

// The mirror of ReadCommonPart. The entry bytes go out as bytes, in the order entryByte,
// entryOption.
int32_t EditableObject::WriteCommonPart(IffContext* c) const {
    int32_t err = WriteRect(c, bounds);
    const uint8_t entry[2] = {entryByte, entryOption};
    if (err == kIffOk) err = IffWriteChunkBytes(c, entry, 2);
    if (err == kIffOk) err = Write16(c, editableWord);
    if (err == kIffOk) err = Write16(c, helpTipA);
    if (err == kIffOk) err = Write16(c, methodId);
    uint8_t format[257] = {};
    std::memcpy(format, formatText, size_t(formatText[0]) + 1);
    // The total is made even with a zero from the cleared buffer: 4 characters give 1 + 4 + 1 = 6
    // bytes, and 5 give 1 + 5 = 6.
    const int32_t stored = 1 + formatText[0] + (formatText[0] % 2 == 0 ? 1 : 0);
    if (err == kIffOk) err = IffWriteChunkBytes(c, format, stored);
    return err;
}

namespace {

// Packs the extras block into its stored form, where the strings take just the length they have.
// At most 10 + 24 + 2 + 32 + 256 + 2 = 326 bytes are used, which the buffer holds; a new part
// needs room there.
int32_t WriteExtrasChunk(Handle block, IffContext* c) {
    uint8_t data[12 + 12 + 12 + 2 + 32 + 256 + 2];
    const Size size = GetHandleSize(block);
    // A block shorter than the full size is filled up with zeros, so the fixed fields below can be
    // read whatever its length.
    uint8_t b[kExtrasBlockSize] = {};
    std::memcpy(b, *block, size_t(size < kExtrasBlockSize ? size : kExtrasBlockSize));
    int32_t n = 0;
    std::memcpy(data, b, 10);
    n = 10;
    // Each limit takes 12 bytes: its kind, a zero byte and ten bytes of value. Numbers are 8-byte
    // doubles in memory and 10-byte extended reals in the stream, hence the conversion; other
    // kinds are copied as they are.
    for (int32_t kindAt : {kExtrasMinimumKind, kExtrasMaximumKind}) {
        const uint8_t kind = b[kindAt];
        data[n++] = kind;
        data[n++] = 0;
        const uint8_t* value = b + kindAt + 2;
        if (kind == kLimitNumber || kind == kLimitNumberAlt) {
            extended80 x;
            DoubleToX80(LoadF64BE(value), &x);
            std::memcpy(data + n, x.bytes, 10);
        } else {
            std::memcpy(data + n, value, 10);
        }
        n += 10;
    }
    data[n++] = b[kExtrasEnterable];
    data[n++] = b[kExtrasEnterable + 1];
    uint8_t defaultValue[32];
    CopyPString(defaultValue, b + kExtrasDefaultValue, 31);
    std::memcpy(data + n, defaultValue, size_t(defaultValue[0]) + 1);
    n += 1 + defaultValue[0];
    // The length is held to what the block contains. A block that ends exactly at the filter has
    // not even a length byte: the subtraction below then gives -1, which is why negative values
    // are set to 0.
    int32_t filterLength = size > kExtrasEntryFilter ? b[kExtrasEntryFilter] : 0;
    if (kExtrasEntryFilter + 1 + filterLength > size)
        filterLength = int32_t(size) - kExtrasEntryFilter - 1;
    if (filterLength < 0) filterLength = 0;
    data[n++] = uint8_t(filterLength);
    std::memcpy(data + n, b + kExtrasEntryFilter + 1, size_t(filterLength));
    n += filterLength;
    data[n++] = b[kExtrasByte69];
    // The filter's length is stored a second time as the chunk's last byte.
    data[n++] = uint8_t(filterLength);
    return IffWriteChunk(c, kChunkExtras, n, data);
}

} // namespace

// These chunks must come before the object's own, since the reader hands the state it has gathered
// to the next object.
int32_t EditableObject::WriteStateChunks(FormWriter* writer) const {
    // Starts from what the writer last put out and changes the colours alone, so patterns and pen
    // do not by themselves count as a changed state.
    DrawState draw = writer->draw;
    draw.foreColor = foreColor;
    draw.backColor = backColor;
    int32_t err = WriteDrawChunk(false, draw, writer);
    if (err == kIffOk)
        err = WriteFontChunk(false, fontNumber, fontSize, face, justification, styleSheet, writer);
    if (err == kIffOk && extendedProperties)
        err = WriteExtrasChunk(extendedProperties, writer->context);
    return err;
}

// Reads the first word of the mask and clears the second. maskRead tells FinishReading whether the
// default mask is still needed.
int32_t EditableObject::ReadEventMaskWord(IffContext* reader, bool* maskRead) {
    int32_t word0 = 0;
    eventMask = {{0, 0}};
    const int32_t err = ReadLong(reader, &word0);
    eventMask.words[0] = uint32_t(word0);
    *maskRead = err == kIffOk;
    return err;
}

// Takes the error so far and hands it on, so the callers can chain it: after an error, or at the
// end of the chunk, nothing is read. The help tips are looked for just when the scroll bar byte
// was there.
int32_t EditableObject::ReadScrollBarToEditableLong(IffContext* reader, int32_t err) {
    auto more = [&] { return err == kIffOk && ChunkBytesLeft(reader) > 0; };
    if (more()) {
        err = ReadU8(reader, &verticalScrollBar);
        if (more()) {
            int32_t tips = 0;
            err = ReadLong(reader, &tips);
            if (err == kIffOk) ApplyStoredHelpTips(tips);
        }
    }
    if (more()) err = ReadU8(reader, &transparent);
    if (more()) err = ReadLong(reader, &editableLong);
    return err;
}

// A mask with its length in front. Up to 8 bytes are kept and the rest skipped: of 12 bytes, 8 are
// kept and 4 passed over. A negative length counts as 0, which leaves the mask empty.
int32_t EditableObject::ReadMaskField(IffContext* reader) {
    int32_t length = 0;
    int32_t err = ReadLong(reader, &length);
    if (err != kIffOk) return err;
    if (length < 0) length = 0;
    const int32_t kept = length < 8 ? length : 8;
    uint8_t b[8] = {};
    // Whole longs are read as longs so that a swapped file comes out right, and leftover bytes
    // singly. A length of 6 gives one long and two bytes, with the missing low half of the second
    // word zero.
    err = IffReadChunkLongs(reader, b, kept & ~3);
    if (err == kIffOk && (kept & 3)) err = IffReadChunkBytes(reader, b + (kept & ~3), kept & 3);
    if (err != kIffOk) return err;
    eventMask.words[0] = LoadU32BE(b);
    eventMask.words[1] = LoadU32BE(b + 4);
    return SkipChunkBytes(reader, length - kept);
}

// Packs the second and third tips into one long, 2 and 3 giving 0x00020003, but gives 0 unless all
// three are set. The casts to 16 bits keep a negative third tip from spilling into the upper half.
int32_t EditableObject::StoredHelpTips() const {
    if (helpTipA == 0 || helpTipB == 0 || helpTipC == 0) return 0;
    return int32_t(uint32_t(uint16_t(helpTipB)) << 16 | uint16_t(helpTipC));
}

void EditableObject::ApplyStoredHelpTips(int32_t value) {
    // The packed tips count just while a built-in dialog is being driven; elsewhere they are read
    // past and dropped. The first tip is not part of them, as it came with the common part.
    if (value == 0 || !ShellDialogs().IsDrivingBuiltInDialog()) return;
    helpTipB = int16_t(uint32_t(value) >> 16);
    helpTipC = int16_t(value & 0xFFFF);
}

// Scales the height from the form font's line height s to the style sheet's t, for objects less
// than three lines high. With s 12 and t 15, a height of 24 becomes 30, while 36 is left alone
// because 36 / 12 is 3.
void EditableObject::RescaleForStyleSheet(const FormReadState* state, bool) {
    const int16_t t = GetStyleSheetLineHeight(styleSheet);
    const int16_t s = state->font.lineHeight;
    const int32_t h = bounds.bottom - bounds.top;
    if (s > 0 && h / s <= 2) bounds.bottom = int16_t(bounds.top + int32_t(double(t) * h / s));
}

// Four switches in the low bits: focusable 1, keyboardFocusable 2, draggable 4, droppable 8. A
// focusable and droppable object gives 9. ApplyEntryFlags is the inverse and ignores higher bits.
uint8_t EditableObject::EntryFlags() const {
    return uint8_t((focusable ? 1 : 0) | (keyboardFocusable ? 2 : 0) | (draggable ? 4 : 0) |
                   (droppable ? 8 : 0));
}

void EditableObject::ApplyEntryFlags(uint8_t flags) {
    focusable = flags & 1;
    keyboardFocusable = (flags >> 1) & 1;
    draggable = (flags >> 2) & 1;
    droppable = (flags >> 3) & 1;
}

// Runs once the fields are in: the default mask depends on the object's runtime type, and the
// second step on both scroll bar flags. An object with a scroll bar cannot be transparent,
// whatever was stored.
void EditableObject::FinishReading(bool maskRead, bool legacyFocusDefault) {
    if (!maskRead) GetDefaultEventMask(&eventMask, GetRuntimeType(), legacyFocusDefault);
    if (verticalScrollBar || horizontalScrollBar) transparent = 0;
}

// --- fields ---

FieldObject::FieldObject(LayoutObjectOwner* owner_) : EditableObject(owner_) {}

FieldObject::FieldObject(const FieldObject& source)
    : EditableObject(source), fieldNumber(source.fieldNumber), tableNumber(source.tableNumber),
      fieldByte(source.fieldByte), fieldTailByte(source.fieldTailByte) {}

// Table number 0 stands for the form's own table, and the lookup writes the real number back into
// the object. Null is the answer without an owner or for a table outside the database.
Handle FieldObject::TableDescriptor() {
    if (!owner) return nullptr;
    if (tableNumber == 0) tableNumber = owner->GetFormTableNumber();
    if (tableNumber < 1 || tableNumber > owner->GetDatabaseTableCount()) return nullptr;
    return owner->GetTableDescriptor(tableNumber);
}

// The type is the byte after the 32 bytes at the start of the field's descriptor. 0 means that the
// field cannot be found.
int32_t FieldObject::GetValueType() {
    const uint8_t* field = DescriptorField(TableDescriptor(), fieldNumber);
    return field ? field[32] : 0;
}

void FieldObject::GetDataSourceName(uint8_t* out) {
    out[0] = 0;
    const uint8_t* field = DescriptorField(TableDescriptor(), fieldNumber);
    if (field) CopyPString(out, field, kMaxFieldNameLength);
}

// A field's code is the character itself, as its type already says which family of formats it
// belongs to. Without a code this one answers 0, the other two -1.
int32_t FieldObject::GetDateFormatCode() const {
    uint8_t c;
    return SingleCharacterFormat(formatText, &c) ? c : 0;
}

int32_t FieldObject::GetOtherFormatCode() const {
    uint8_t c;
    return SingleCharacterFormat(formatText, &c) ? c : -1;
}

int32_t FieldObject::GetTimeFormatCode() const {
    uint8_t c;
    return SingleCharacterFormat(formatText, &c) ? c : -1;
}

// Types 4, 10 and 11 store a code that picks a string from their list, so for them a longer format
// text gives false. Other types hold the format itself and return it as it is.
bool FieldObject::GetFormatText(uint8_t* out) {
    if (formatText[0] == 0) return false;
    const int32_t type = GetValueType();
    const int16_t list = type == 4    ? kDateFormatList
                         : type == 10 ? kOtherFormatList
                         : type == 11 ? kTimeFormatList
                                      : 0;
    if (list == 0) {
        std::memcpy(out, formatText, size_t(formatText[0]) + 1);
        return true;
    }
    uint8_t c;
    if (!SingleCharacterFormat(formatText, &c)) return false;
    GetIndString(out, list, c);
    return true;
}

void FieldObject::AdoptExtendedProperties(Handle block) {
    SetExtendedProperties(block, false);
}

// The steps build on each other: version 0 first sets both flags, then the second line, which
// serves versions below 3, copies focusable over the keyboard flag.
void FieldObject::UpgradeFromVersion(int16_t version) {
    if (version <= 0) focusable = keyboardFocusable = 1;
    if (version < 3) keyboardFocusable = focusable;
}

// Both layouts of the field chunk are read here: the short one that ends after the six bytes
// below, and the long one whose later parts are taken as far as they reach. The numbers are
// checked against the database at the end.
int32_t FieldObject::ReadChunk(FormReadState* state, IffContext* reader) {
    bool maskRead = false;
    uint8_t legacyFocus = 0;
    int32_t err = ReadCommonPart(state, reader);
    uint8_t b[6];
    // Words and single bytes are mixed here, so the six bytes are read raw and just the words are
    // decoded for the file's byte order.
    if (err == kIffOk) err = StrictRead(reader, b, 6);
    if (err == kIffOk) {
        fieldNumber = DecodeWord(reader, b);
        tableNumber = DecodeWord(reader, b + 2);
        legacyFocus = b[4];
        fieldByte = b[5];
        // The short layout has no look: it is set to 0, and the other later fields keep the values
        // the object was made with.
        if (ChunkBytesLeft(reader) == 0) {
            themeLook = themeVariant = 0;
        } else {
            err = StrictRead(reader, b, 6);
            if (err == kIffOk) {
                themeLook = StoredLook(DecodeLong(reader, b));
                // The handler belongs to the look and has to be set along with it.
                lookHandler = LookHandlerFor(themeLook);
                themeVariant = DecodeWord(reader, b + 4);
            }
            auto more = [&] { return err == kIffOk && ChunkBytesLeft(reader) > 0; };
            if (more()) err = ReadPString(reader, name, 31);
            if (more()) err = ReadEventMaskWord(reader, &maskRead);
            if (more()) {
                uint8_t flags = 0;
                err = ReadU8(reader, &flags);
                if (err == kIffOk) ApplyEntryFlags(flags);
                if (err == kIffOk) err = ReadU8(reader, &optionByte);
            }
            err = ReadScrollBarToEditableLong(reader, err);
            if (more()) {
                err = ReadU8(reader, &horizontalScrollBar);
                if (more()) err = ReadU8(reader, &layer);
                // This full mask replaces the single word read earlier. If it is absent, the
                // earlier word still counts as a mask that was read.
                if (more()) {
                    err = ReadMaskField(reader);
                    maskRead = maskRead || err == kIffOk;
                }
                for (uint8_t* field :
                     {&rowDisplayMode, &hidden, &spareByte, &optionC, &optionD, &fieldTailByte})
                    if (more()) err = ReadU8(reader, field);
            }
        }
    }
    if (err != kIffOk) return err;
    // Fields of type 6 keep their height. The type comes from the table's descriptor, so this
    // waits until both numbers are read.
    if (styleSheet != kNoStyleSheet && state->font.lineHeight > 0 && GetValueType() != 6) {
        lineHeight = GetStyleSheetLineHeight(styleSheet);
        RescaleForStyleSheet(state, true);
    }
    FinishReading(maskRead, legacyFocus != 0);
    if (owner) {
        const int16_t formTable = owner->GetFormTableNumber();
        // A table the database does not have is replaced by the form's. With 5 tables and a form
        // on table 2 of 10 fields, table 9 field 14 becomes table 2 field 1, while field 7 would
        // keep its number.
        if (tableNumber > owner->GetDatabaseTableCount() && formTable != 0) {
            tableNumber = formTable;
            if (fieldNumber > FieldCountInHandle(owner->GetTableDescriptor(formTable)))
                fieldNumber = 1;
        }
        if (tableNumber == 0) tableNumber = formTable;
    }
    return kIffOk;
}

int32_t FieldObject::WriteChunk(FormWriter* writer) {
    // Writing may change the object: an entry option of 0 is kept for types 2 and 3 and becomes 1
    // for the others, and a table number of 0 is replaced further down by the form's.
    if (entryOption == 0) {
        const int32_t type = GetValueType();
        if (type != 2 && type != 3) entryOption = 1;
    }
    int32_t err = WriteStateChunks(writer);
    if (err != kIffOk) return err;
    IffContext* c = writer->context;
    err = IffPushChunk(c, kChunkField, kIffUnknownSize);
    if (err == kIffOk) err = WriteCommonPart(c);
    if (tableNumber == 0 && owner) tableNumber = owner->GetFormTableNumber();
    if (err == kIffOk) err = Write16(c, fieldNumber);
    if (err == kIffOk) err = Write16(c, tableNumber);
    // The old focus byte goes out as 0. It matters to the reader just when the chunk has no event
    // mask, and this one has.
    const uint8_t focusAndByte[2] = {0, fieldByte};
    if (err == kIffOk) err = IffWriteChunkBytes(c, focusAndByte, 2);
    if (err == kIffOk) err = Write32(c, themeLook);
    if (err == kIffOk) err = Write16(c, themeVariant);
    if (err == kIffOk) err = WritePString(c, name, 31);
    // The first mask word goes out alone here and again in the full mask below; ReadChunk expects
    // both places, so neither can be left out.
    if (err == kIffOk) err = Write32(c, int32_t(eventMask.words[0]));
    const uint8_t flags[3] = {EntryFlags(), optionByte, verticalScrollBar};
    if (err == kIffOk) err = IffWriteChunkBytes(c, flags, 3);
    if (err == kIffOk) err = Write32(c, StoredHelpTips());
    if (err == kIffOk) err = WriteU8(c, transparent);
    if (err == kIffOk) err = Write32(c, editableLong);
    const uint8_t bars[2] = {horizontalScrollBar, layer};
    if (err == kIffOk) err = IffWriteChunkBytes(c, bars, 2);
    // The length of the mask that follows: two words of 4 bytes.
    if (err == kIffOk) err = Write32(c, 8);
    if (err == kIffOk) err = Write32(c, int32_t(eventMask.words[0]));
    if (err == kIffOk) err = Write32(c, int32_t(eventMask.words[1]));
    const uint8_t tail[6] = {rowDisplayMode, hidden, spareByte, optionC, optionD, fieldTailByte};
    if (err == kIffOk) err = IffWriteChunkBytes(c, tail, 6);
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}

// The constructor copies the plain fields, and the extended properties are duplicated here so that
// both objects own a block. If themes or properties fail to copy, the clone is deleted and null
// returned.
LayoutObject* FieldObject::Clone() const {
    void* block = NewZeroedLayoutObject(sizeof(FieldObject));
    if (!block) return nullptr;
    auto* copy = new (block) FieldObject(*this);
    bool whole = copy->themes.Count() == themes.Count();
    if (whole && extendedProperties) {
        Handle extras = nullptr;
        whole = CopyHandleNoReserve(extendedProperties, &extras) == noErr && extras;
        if (whole) copy->AdoptExtendedProperties(extras);
    }
    if (!whole) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// --- variables ---

VarObject::VarObject(LayoutObjectOwner* owner_) : EditableObject(owner_) {}

// The obsolete display kind turns into 0 on copying, as it does on reading. The value list is
// duplicated, and as that can fail, Clone has to check it.
VarObject::VarObject(const VarObject& source)
    : EditableObject(source), interprocess(source.interprocess),
      displayKind(source.displayKind == kObsoleteDisplayKind ? 0 : source.displayKind),
      displayOption(source.displayOption), varWordA(source.varWordA), varWordB(source.varWordB),
      varByteA(source.varByteA), varByteB(source.varByteB), varByteC(source.varByteC),
      varByteD(source.varByteD), varByteE(source.varByteE), varByteF(source.varByteF),
      varTailByte(source.varTailByte), valueList(DuplicateHandle(source.valueList)) {
    std::memcpy(variableName, source.variableName, sizeof variableName);
}

VarObject::~VarObject() {
    if (valueList) DisposeHandle(valueList);
}

// Looks the display kind up in a table for 0 to 30; outside it the answer is 0. Several kinds
// share one answer, 2 and 28 both giving 14, so the display kind cannot be worked back from it.
int32_t VarObject::GetDesignKind() const {
    static constexpr int8_t kKinds[31] = {13,  13, 14, 22, 20, 28, 25, 16, 17, 24, 35,
                                          100, 33, 34, 32, 0,  31, 29, 15, 21, 23, 28,
                                          19,  26, 30, 27, 28, 18, 14, 36, 38};
    return displayKind >= 0 && displayKind <= 30 ? kKinds[displayKind] : 0;
}

// A variable has no field type to go by, so one character holds all three families: below 8 time,
// 8 to 15 the other list, from 16 on dates. Character 18 is date code 2, 10 is other code 2 and 3
// is time code 3.
int32_t VarObject::GetDateFormatCode() const {
    uint8_t c;
    return SingleCharacterFormat(formatText, &c) && c >= 16 ? c - 16 : 0;
}

int32_t VarObject::GetOtherFormatCode() const {
    uint8_t c;
    return SingleCharacterFormat(formatText, &c) && c >= 8 && c <= 15 ? c - 8 : -1;
}

int32_t VarObject::GetTimeFormatCode() const {
    uint8_t c;
    return SingleCharacterFormat(formatText, &c) && c < 8 ? c : -1;
}

bool VarObject::GetFormatText(uint8_t* out) {
    if (formatText[0] == 0) return false;
    uint8_t c = 0;
    // From 32 on a single character is ordinary text and is returned as such, like a longer
    // format. Below that, the family's offset is taken off before the list is asked: 18 fetches
    // string 2 of the date list.
    if (!SingleCharacterFormat(formatText, &c) || c >= 32) {
        std::memcpy(out, formatText, size_t(formatText[0]) + 1);
        return true;
    }
    if (c < 8)
        GetIndString(out, kTimeFormatList, c);
    else if (c < 16)
        GetIndString(out, kOtherFormatList, int16_t(c - 8));
    else
        GetIndString(out, kDateFormatList, int16_t(c - 16));
    return true;
}

void VarObject::AdoptExtendedProperties(Handle block) {
    SetExtendedProperties(block, true);
}

void VarObject::GetDataSourceName(uint8_t* out) {
    uint8_t name31[32];
    GetVariableName(name31);
    std::memcpy(out, name31, size_t(name31[0]) + 1);
}

// Puts the prefix back in front of an interprocess variable's name. The working buffer takes two
// full strings, and the result is cut to 31 characters with the prefix counted, so the caller
// needs 32 bytes.
void VarObject::GetVariableName(uint8_t* out) const {
    uint8_t full[512];
    int32_t n = 0;
    if (interprocess) {
        std::memcpy(full + 1, gInterprocessPrefix + 1, gInterprocessPrefix[0]);
        n = gInterprocessPrefix[0];
    }
    std::memcpy(full + 1 + n, variableName + 1, variableName[0]);
    n += variableName[0];
    full[0] = uint8_t(n > 255 ? 255 : n);
    CopyPString(out, full, 31);
}

// The reverse of GetVariableName: a leading prefix is taken off and kept as the interprocess flag.
// With a prefix of 2 characters, a name of 7 is stored as 5.
void VarObject::SetVariableName(const uint8_t* newName) {
    Str255 copy;
    std::memcpy(copy, newName, size_t(newName[0]) + 1);
    ExpandInterprocessPrefix(copy);
    const int32_t p = gInterprocessPrefix[0];
    // Without the test for p > 0, an empty prefix would match every name and make it interprocess.
    if (p > 0 && copy[0] >= p && std::memcmp(copy + 1, gInterprocessPrefix + 1, size_t(p)) == 0) {
        interprocess = 1;
        // The two ranges overlap, hence memmove; the length is corrected afterwards because the
        // move still needs the old one.
        std::memmove(copy + 1, copy + 1 + p, size_t(copy[0] - p));
        copy[0] = uint8_t(copy[0] - p);
    } else {
        interprocess = 0;
    }
    CopyPString(variableName, copy, 31);
}

void VarObject::UpgradeFromVersion(int16_t version) {
    if (version <= 0) focusable = 1;
    if (version < 3) {
        // Must come before the switch: the keyboard flag keeps the old value of focusable, which
        // kinds outside the list below then lose.
        keyboardFocusable = focusable;
        if (!ShellDialogs().IsDrivingBuiltInDialog()) {
            switch (displayKind) {
            case 0:
            case 1:
            case 11:
            case 21:
            case 23:
            case 25:
            case 26:
                break;
            default:
                focusable = 0;
            }
        }
    }
}

// The parts are read in the order they stand in the chunk, and the corrections after them rely on
// the final display kind, so the obsolete kind has to be replaced first.
int32_t VarObject::ReadChunk(FormReadState* state, IffContext* reader) {
    bool maskRead = false;
    bool withoutMarker = false;
    int32_t err = ReadCommonPart(state, reader);
    if (err == kIffOk) err = ReadVariableNameField(reader);
    if (err == kIffOk) err = ReadVariableBlock(reader);
    if (err == kIffOk) err = ReadVariableTail(reader, &maskRead, &withoutMarker);
    if (err != kIffOk) return err;
    if (displayKind == kObsoleteDisplayKind) displayKind = 0;
    // A chunk that ended before the marker cannot be told from its variant alone, so kind 23 with
    // variant 0 is given variant 1.
    if (withoutMarker && displayKind == 23 && themeVariant == 0) themeVariant = 1;
    if (IsRangeKind(displayKind)) CompleteSettingsTextOf(this);
    FitBoundsToStyleSheet(state->font.lineHeight);
    // A zero byte asks for the focus default here, where a field asks for it with a nonzero one.
    FinishReading(maskRead, legacyFocusByte == 0);
    return kIffOk;
}

// The name's field: its size byte, then a length-byte name held to the field and to 31
// characters (a field past the limit is skipped). A swapped file's 5-byte names of kinds 1
// and 7 hold a number whose bytes turn round.
int32_t VarObject::ReadVariableNameField(IffContext* reader) {
    uint8_t n = 0;
    int32_t err = ReadU8(reader, &n);
    if (err != kIffOk) return err;
    if (n > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    // The name stays as it was, and reading goes on at the block behind the field.
    if (n > kNameFieldLimit) return SkipChunkBytes(reader, n);
    uint8_t field[kNameFieldLimit] = {};
    err = IffReadChunkBytes(reader, field, n);
    if (err != kIffOk || n == 0) return err;
    int32_t length = field[0];
    // A length byte of 20 in a field of 8 bytes is cut to 7, what the field holds after the length
    // byte.
    if (length > n - 1) length = n - 1; // never past its field
    if (length > 31) length = 31;
    variableName[0] = uint8_t(length);
    std::memcpy(variableName + 1, field + 1, size_t(length));
    // The name was read as plain bytes, so the number in characters 2 to 5 is still in the file's
    // order: 1 2 3 4 becomes 4 3 2 1. The kind byte in front stays put.
    if (reader->swap && length == 5 && (variableName[1] == 1 || variableName[1] == 7))
        for (int i = 0; i < 2; ++i)
            std::swap(variableName[2 + i], variableName[5 - i]);
    return kIffOk;
}

// A fixed block of 18 bytes that a variable's chunk must hold in full. Longs, words and bytes are
// mixed, so it is read raw and decoded value by value.
int32_t VarObject::ReadVariableBlock(IffContext* reader) {
    uint8_t block[kVariableBlockSize];
    const int32_t err = StrictRead(reader, block, kVariableBlockSize);
    if (err != kIffOk) return err;
    displayKind = DecodeLong(reader, block);
    displayOption = DecodeLong(reader, block + 4);
    interprocess = block[8];
    varByteC = 0;
    varByteB = block[10];
    varByteA = 0;
    legacyFocusByte = block[12];
    varWordA = DecodeWord(reader, block + 14);
    varWordB = DecodeWord(reader, block + 16);
    return kIffOk;
}

// What later versions added after the block, each part read while the chunk has bytes left:
// the look, the name, the event mask and entry flags, the options, the scroll bar and help
// tips, and from the marker on the last settings. *withoutMarker: the chunk ends before it.
int32_t VarObject::ReadVariableTail(IffContext* reader, bool* maskRead, bool* withoutMarker) {
    int32_t err = kIffOk;
    auto more = [&] { return err == kIffOk && ChunkBytesLeft(reader) > 0; };
    // Without a tail the look is 0, and the mask counts as not read, so FinishReading supplies the
    // default.
    if (!more()) {
        themeLook = themeVariant = 0;
        return err;
    }
    err = ReadLook(reader);
    if (err == kIffOk) err = ReadWord(reader, &themeVariant);
    if (more()) err = ReadPString(reader, name, 31);
    if (more()) {
        err = ReadEventMaskWord(reader, maskRead);
        if (more()) {
            uint8_t flags = 0;
            err = ReadU8(reader, &flags);
            if (err == kIffOk) ApplyEntryFlags(flags);
        }
    }
    if (more()) err = ReadU8(reader, &optionByte);
    err = ReadScrollBarToEditableLong(reader, err);
    if (more()) {
        err = ReadU8(reader, &varByteE);
        // Set just when the chunk stops right after varByteE; a chunk that ends sooner leaves the
        // flag as it was.
        if (err == kIffOk && ChunkBytesLeft(reader) == 0)
            *withoutMarker = true;
        else if (err == kIffOk)
            err = ReadMarkedTail(reader, maskRead);
    }
    return err;
}

// The marker's presence is what counts; its value is read and not looked at.
int32_t VarObject::ReadMarkedTail(IffContext* reader, bool* maskRead) {
    uint8_t marker = 0;
    int32_t err = ReadU8(reader, &marker);
    auto more = [&] { return err == kIffOk && ChunkBytesLeft(reader) > 0; };
    if (more()) err = ReadU8(reader, &horizontalScrollBar);
    if (more()) err = ReadU8(reader, &layer);
    if (more()) {
        err = ReadMaskField(reader);
        *maskRead = *maskRead || err == kIffOk;
    }
    // The order is the stored one and must match the tail in WriteChunk; a byte added later has to
    // go at the end.
    for (uint8_t* field : {&rowDisplayMode, &varByteD, &hidden, &spareByte, &optionC, &optionD,
                           &varByteF, &varTailByte})
        if (more()) err = ReadU8(reader, field);
    return err;
}

// With a style sheet whose line height t differs from the form font's s, the kinds that show
// one line of text grow or shrink to the style sheet's.
void VarObject::FitBoundsToStyleSheet(int16_t s) {
    const int16_t t = styleSheet != kNoStyleSheet ? GetStyleSheetLineHeight(styleSheet) : 0;
    const int32_t h = bounds.bottom - bounds.top;
    if (styleSheet == kNoStyleSheet || t <= 0 || s < 0 || displayKind > 28) return;
    uint8_t c = 0;
    // Characters 16 to 24 are date codes; kinds 0 and 1 with such a format keep their height.
    const bool codeFormat = SingleCharacterFormat(formatText, &c) && c >= 16 && c <= 24;
    switch (displayKind) {
    case 0:
    case 1:
        // Same rule as for fields, under three lines: with s 12, t 16 and a height of 12, the new
        // height is 16.
        if (!codeFormat && s > 0 && h / s <= 2)
            bounds.bottom = int16_t(bounds.top + int32_t(double(t) * h / s));
        break;
    case 2:
    case 28:
        // Grows when the new line would not fit with 2 to spare: s 12, t 16 and height 17 give 21,
        // while a height of 18 is enough and stays.
        if (s < t && t > h - 2) bounds.bottom = int16_t(bounds.bottom + t - s);
        break;
    case 3:
    case 4:
        if (s > t && t > h) bounds.bottom = int16_t(bounds.bottom + t - s);
        break;
    case 26: {
        const int16_t look = GetLookNumber(lookHandler);
        // Kind 26 is treated like kind 5 below, but just with these looks; the break leaves the
        // whole switch.
        if (look != 1 && look != 4 && look != 5) break;
    }
        [[fallthrough]];
    case 5:
        if (s < t && t > h - 3) bounds.bottom = int16_t(bounds.bottom + t - s);
        break;
    default:
        break;
    }
}

int32_t VarObject::WriteChunk(FormWriter* writer) {
    int32_t err = WriteStateChunks(writer);
    if (err != kIffOk) return err;
    IffContext* c = writer->context;
    err = IffPushChunk(c, kChunkVariable, kIffUnknownSize);
    if (err == kIffOk) err = WriteCommonPart(c);
    const int32_t length = variableName[0] < 31 ? variableName[0] : 31;
    // The name field has at least 8 bytes: a name of 3 characters needs 4 and is filled up with
    // zeros to 8, while one of 10 takes 11. The size byte written first tells the reader where the
    // block begins.
    const int32_t n = length + 1 < kMinimumNameField ? kMinimumNameField : length + 1;
    uint8_t field[kNameFieldLimit] = {};
    field[0] = uint8_t(length);
    std::memcpy(field + 1, variableName + 1, size_t(length));
    if (err == kIffOk) err = WriteU8(c, uint8_t(n));
    if (err == kIffOk) err = IffWriteChunkBytes(c, field, n);
    uint8_t block[kVariableBlockSize] = {};
    Store32BE(block, uint32_t(displayKind));
    Store32BE(block + 4, uint32_t(displayOption));
    block[8] = interprocess;
    block[9] = varByteC;
    block[10] = varByteB;
    block[11] = varByteA;
    Store16BE(block + 14, uint16_t(varWordA));
    Store16BE(block + 16, uint16_t(varWordB));
    if (err == kIffOk) err = IffWriteChunkBytes(c, block, kVariableBlockSize);
    if (err == kIffOk) err = Write32(c, themeLook);
    if (err == kIffOk) err = Write16(c, themeVariant);
    if (err == kIffOk) err = WritePString(c, name, 31);
    if (err == kIffOk) err = Write32(c, int32_t(eventMask.words[0]));
    const uint8_t flags[3] = {EntryFlags(), optionByte, verticalScrollBar};
    if (err == kIffOk) err = IffWriteChunkBytes(c, flags, 3);
    if (err == kIffOk) err = Write32(c, StoredHelpTips());
    if (err == kIffOk) err = WriteU8(c, transparent);
    if (err == kIffOk) err = Write32(c, editableLong);
    // The 1 is the marker that tells a reader the later settings follow.
    const uint8_t middle[4] = {varByteE, 1, horizontalScrollBar, layer};
    if (err == kIffOk) err = IffWriteChunkBytes(c, middle, 4);
    if (err == kIffOk) err = Write32(c, 8);
    if (err == kIffOk) err = Write32(c, int32_t(eventMask.words[0]));
    if (err == kIffOk) err = Write32(c, int32_t(eventMask.words[1]));
    const uint8_t tail[8] = {rowDisplayMode, varByteD, hidden,   spareByte,
                             optionC,        optionD,  varByteF, varTailByte};
    if (err == kIffOk) err = IffWriteChunkBytes(c, tail, 8);
    if (err == kIffOk) err = IffPopChunk(c);
    // The list is a chunk of its own, so it has to wait until the variable's chunk is closed.
    if (err == kIffOk && valueList) {
        Handle copy = DuplicateHandle(valueList); // the stream may move blocks as it grows
        if (!copy) return MemError();
        err = IffWriteChunk(c, kChunkValueList, int32_t(GetHandleSize(copy)), *copy);
        DisposeHandle(copy);
    }
    return err;
}

LayoutObject* VarObject::Clone() const {
    void* block = NewZeroedLayoutObject(sizeof(VarObject));
    if (!block) return nullptr;
    auto* copy = new (block) VarObject(*this);
    // A null list in the copy is right when the source has none and otherwise means that memory
    // ran out, so the source is asked as well.
    bool whole = copy->themes.Count() == themes.Count() && (!valueList || copy->valueList);
    if (whole && extendedProperties) {
        Handle extras = nullptr;
        whole = CopyHandleNoReserve(extendedProperties, &extras) == noErr && extras;
        if (whole) copy->AdoptExtendedProperties(extras);
    }
    if (!whole) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// --- free functions ---

int32_t CountFormatItems(const EditableObject* object) {
    const uint8_t* f = object->formatText;
    if (f[0] == 0) return 0;
    int32_t count = 1;
    for (int32_t i = 1; i <= f[0]; ++i)
        if (f[i] == ';') ++count;
    return count;
}

void GetFormatItem(const EditableObject* object, uint8_t* out, int32_t n) {
    const uint8_t* f = object->formatText;
    out[0] = 0;
    int32_t item = 1;
    int32_t start = 1;
    // The position after the last character acts as a closing semicolon and is tested first, so
    // nothing beyond the text is read. For "ab;c" and item 2, the start moves to 4 and the end at
    // 5 gives "c". An item the text does not have, including number 0, comes out empty.
    for (int32_t i = 1; i <= f[0] + 1; ++i) {
        if (i == f[0] + 1 || f[i] == ';') {
            if (item == n) {
                out[0] = uint8_t(i - start);
                std::memcpy(out + 1, f + start, size_t(i - start));
                return;
            }
            ++item;
            start = i + 1;
        }
    }
}

// Joins the base name and the next number, then cuts the whole to 31 characters; with a long base
// the digits are what is lost. Each call takes a new number. The interprocess flag is not touched.
void MakeDefaultVariableName(VarObject* variable) {
    Str255 base;
    DefaultVariableNameBase(base);
    char number[16];
    const int count = std::snprintf(number, sizeof number, "%d", int(NextDefaultVariableNumber()));
    Str255 full;
    std::memcpy(full, base, size_t(base[0]) + 1);
    const int32_t room = 255 - full[0];
    const int32_t add = count < room ? count : room;
    std::memcpy(full + 1 + full[0], number, size_t(add));
    full[0] = uint8_t(full[0] + add);
    CopyPString(variable->variableName, full, 31);
}
