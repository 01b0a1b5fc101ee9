/*
 * Supplies the common behaviour of layout objects and the list of theme values they carry. An
 * object takes its layer from its owner, and ReadLook and SetLook keep its look handler matching
 * its look number. The type questions and many setters are neutral defaults for a concrete class
 * to override. Theme values are stored in reverse and turned round again on reading, so
 * WriteThemesChunk and ReadThemesChunk must change together.
 */
#include "forms/definitions/LayoutObject.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "looks/core/VI_Manager.h"

void* VObjectCleared::operator new(std::size_t size) noexcept {
    // As this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor, so the pointer has to be tested.
    return NewZeroedLayoutObject(size);
}

void* NewZeroedLayoutObject(std::size_t size) {
    void* block = VObject::operator new(size);
    if (block) std::memset(block, 0, size);
    return block;
}

// --- themes ---

CThemesEditable::~CThemesEditable() {
    Clear();
}

int32_t CThemesEditable::Count() const {
    return fCount;
}

int32_t CThemesEditable::Get(int32_t index) const {
    if (index < 0 || index >= fCount) return 0;
    int32_t v;
    std::memcpy(&v, *fValues + size_t(index) * 4, 4);
    return v;
}

// The count is how many values come on top of fCount, which stays as it is. The handle only grows
// here, so room reserved once serves later calls of Append and Prepend.
OSErr CThemesEditable::Reserve(int32_t count) {
    const Size wanted = Size(fCount + count) * 4;
    if (!fValues) {
        fValues = NewHandle(wanted);
        return fValues ? OSErr(noErr) : MemError();
    }
    if (GetHandleSize(fValues) >= wanted) return noErr;
    SetHandleSize(fValues, wanted);
    return MemError();
}

OSErr CThemesEditable::Append(int32_t value) {
    const OSErr err = Reserve(1);
    if (err != noErr) return err;
    std::memcpy(*fValues + size_t(fCount) * 4, &value, 4);
    ++fCount;
    return noErr;
}

OSErr CThemesEditable::Prepend(int32_t value) {
    const OSErr err = Reserve(1);
    if (err != noErr) return err;
    std::memmove(*fValues + 4, *fValues, size_t(fCount) * 4);
    std::memcpy(*fValues, &value, 4);
    ++fCount;
    return noErr;
}

OSErr CThemesEditable::CopyFrom(const CThemesEditable& source) {
    if (&source == this) return noErr;
    // Cleared before the copy, so a failed Reserve leaves this list empty, not with its former
    // values.
    Clear();
    if (source.fCount == 0) return noErr;
    const OSErr err = Reserve(source.fCount);
    if (err != noErr) return err;
    std::memcpy(*fValues, *source.fValues, size_t(source.fCount) * 4);
    fCount = source.fCount;
    return noErr;
}

void CThemesEditable::Clear() {
    if (fValues) DisposeHandle(fValues);
    fValues = nullptr;
    fCount = 0;
}

// --- the base ---

const VI_Handler* LookHandlerFor(int16_t look) {
    return gLookManager ? gLookManager->GetHandler(look) : nullptr;
}

LayoutObject::LayoutObject(LayoutObjectOwner* owner_) : owner(owner_) {
    layer = owner ? owner->GetCurrentLayer() : 0;
}

LayoutObject::LayoutObject(const LayoutObject& source)
    : VObjectCleared(), bounds(source.bounds), foreColor(source.foreColor),
      backColor(source.backColor), lookHandler(source.lookHandler), themeLook(source.themeLook),
      themeVariant(source.themeVariant), optionByte(source.optionByte), owner(source.owner),
      selected(source.selected), rowDisplayMode(source.rowDisplayMode), hidden(source.hidden),
      spareByte(source.spareByte) {
    // The copied name must be in place before the owner makes it unique. The layer is the owner's
    // current one, not the source's, and a copy without an owner keeps the source's name.
    std::memcpy(name, source.name, sizeof name);
    themes.CopyFrom(source.themes);
    if (owner) {
        owner->MakeUniqueObjectName(this);
        layer = owner->GetCurrentLayer();
    }
}

LayoutObject::~LayoutObject() = default;

int32_t LayoutObject::ReadLegacyRecord(const uint8_t*, int32_t) {
    return -1;
}

Handle LayoutObject::MakeRuntimeRecord() {
    return nullptr;
}

void LayoutObject::GetColors(FormColor* fore, FormColor* back) const {
    *fore = foreColor;
    *back = backColor;
}

void LayoutObject::GetColorsEx(FormColor* fore, FormColor* back, int32_t* third) const {
    GetColors(fore, back);
    *third = 0;
}

LayoutObject* LayoutObject::GetNext() const {
    return next;
}

LayoutObject* LayoutObject::GetPrevious() const {
    return previous;
}

int16_t LayoutObject::GetFirstBaseline() {
    return kNoBaseline;
}

void LayoutObject::GetRect(Rect* out) const {
    *out = bounds;
}

void LayoutObject::GetName(uint8_t* out) const {
    CopyPString(out, name, 31);
}

void LayoutObject::SetName(const uint8_t* newName) {
    CopyPString(name, newName, 31);
}

void LayoutObject::UpgradeFromVersion(int16_t) {}

int32_t LayoutObject::WriteChunks(FormWriter* writer) {
    return WriteChunk(writer);
}

// The base answers no to each type question; VLayoutGrid, for one, overrides IsFrameObject.
bool LayoutObject::IsGroup() const {
    return false;
}
bool LayoutObject::IsMatrix() const {
    return false;
}
bool LayoutObject::IsEditable() const {
    return false;
}
bool LayoutObject::IsField() const {
    return false;
}
bool LayoutObject::IsVariable() const {
    return false;
}
bool LayoutObject::IsSubForm() const {
    return false;
}
bool LayoutObject::IsReservedKind() const {
    return false;
}
bool LayoutObject::IsFrameObject() const {
    return false;
}

void LayoutObject::GetLineMetrics(int16_t* lineHeight, int16_t* baseline) {
    *lineHeight = -1;
    *baseline = -1;
}

void LayoutObject::ResolveFontNumber(const FontNumberMap&) {}

void LayoutObject::SetColors(FormColor fore, FormColor back) {
    foreColor = fore;
    backColor = back;
}

void LayoutObject::SetColorsEx(FormColor fore, FormColor back) {
    foreColor = fore;
    backColor = back;
}

bool LayoutObject::GetFillPattern(uint8_t*, int8_t*) const {
    return false;
}

// A setter for a property the object lacks does nothing, so it can be called without asking for
// the type first.
void LayoutObject::SetFillPattern(const uint8_t*, int8_t) {}
void LayoutObject::SetFramePattern(const uint8_t*, int8_t) {}
void LayoutObject::SetPenSize(int16_t, int16_t) {}
void LayoutObject::SetSubformOption(uint8_t) {}
void LayoutObject::SetFace(int16_t, int16_t) {}
void LayoutObject::SetFontNumber(int16_t) {}
void LayoutObject::SetFontSize(int16_t) {}
void LayoutObject::SetJustification(int16_t) {}
void LayoutObject::SetStyleSheet(int16_t) {}

void LayoutObject::ScaleByPercent(int16_t percent, bool) {
    // Multiplied in 32 bits and cut toward 0: at 50 percent, 15 gives 7 and -15 gives -7. Each
    // edge is scaled by itself, so edges 15 and 25 become 7 and 12, and the width goes from 10 to
    // 5.
    auto scale = [percent](int16_t v) { return int16_t(int32_t(v) * percent / 100); };
    bounds.top = scale(bounds.top);
    bounds.left = scale(bounds.left);
    bounds.bottom = scale(bounds.bottom);
    bounds.right = scale(bounds.right);
}

bool LayoutObject::HasSubObjects() const {
    return false;
}
bool LayoutObject::IsListBoxPart() const {
    return false;
}
int32_t LayoutObject::GetListBoxPartKind() const {
    return -1;
}
void LayoutObject::ResetView() {}
void LayoutObject::DetachView() {}

void LayoutObject::ClearOut(int32_t* out) {
    *out = 0;
}

int32_t LayoutObject::ReadLook(IffContext* reader) {
    int32_t look = 0;
    const int32_t err = ReadLong(reader, &look);
    if (err != kIffOk) return err;
    themeLook = StoredLook(look);
    lookHandler = LookHandlerFor(themeLook);
    return kIffOk;
}

int32_t LayoutObject::WriteNameLookVariant(IffContext* c) const {
    int32_t err = WritePString(c, name, 31);
    // The look goes out as a long, the width ReadLook takes; the list box's own frame fields hold
    // it as a word.
    if (err == kIffOk) err = Write32(c, themeLook);
    if (err == kIffOk) err = Write16(c, themeVariant);
    return err;
}

void SetLook(LayoutObject* object, int16_t look) {
    // The same look again changes nothing, not even a negative variant. With a new look a negative
    // variant becomes 0, while one of 0 or above is kept.
    if (look == object->themeLook) return;
    if (object->themeVariant < 0) object->themeVariant = 0;
    object->themeLook = look;
    object->lookHandler = LookHandlerFor(look);
}

int32_t WriteThemesChunk(const CThemesEditable& themes, FormWriter* writer) {
    const int32_t count = themes.Count();
    if (count == 0) return kIffOk;
    IffContext* c = writer->context;
    int32_t err = IffPushChunk(c, kChunkThemes, kIffUnknownSize);
    if (err == kIffOk) err = Write32(c, count);
    // Written last to first, since the reader puts each value in front: the list 5, 6, 7 is stored
    // as 3, 7, 6, 5 and read back as 5, 6, 7.
    for (int32_t i = count - 1; i >= 0 && err == kIffOk; --i)
        err = Write32(c, themes.Get(i));
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}

int32_t ReadThemesChunk(CThemesEditable* themes, FormReadState*, IffContext* reader) {
    int32_t count = 0;
    int32_t err = ReadLong(reader, &count);
    if (err != kIffOk) return err;
    // The count is checked against the bytes left before memory is reserved for it: with 12 bytes
    // left, 3 passes, while 4 needs 16 and fails.
    if (count < 0 || int64_t(count) * 4 > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    if (count == 0) return kIffOk;
    if (themes->Reserve(count) != noErr) return MemError();
    for (int32_t i = 0; i < count && err == kIffOk; ++i) {
        int32_t value = 0;
        err = ReadLong(reader, &value);
        // Prepend finds its room already made by the Reserve above. After a read error the values
        // taken so far stay in the list.
        if (err == kIffOk) themes->Prepend(value);
    }
    return err;
}
