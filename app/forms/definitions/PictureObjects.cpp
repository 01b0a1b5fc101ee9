#include "forms/definitions/PictureObjects.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "drawing/DrawingServices.h"
#include "forms/definitions/FormStreamState.h"
#include "storage/DataFile.h"

namespace {

Handle DuplicateHandle(Handle source) {
    if (!source) return nullptr;
    const Size size = GetHandleSize(source);
    Handle copy = NewHandle(size);
    if (copy && size > 0) std::memcpy(*copy, *source, size_t(size));
    return copy;
}

// Picture bytes that are swapped as five words in a byte-reversed stream.
constexpr int32_t kPictureHeaderSize = 10;

} // namespace

ImageObject::ImageObject(const ImageObject& source)
    : LayoutObject(source), picture(DuplicateHandle(source.picture)),
      transparent(source.transparent), displayMode(source.displayMode),
      pictureOption(source.pictureOption) {}

ImageObject::~ImageObject() {
    if (picture) DisposeHandle(picture);
}

int32_t ImageObject::ReadPictureTail(IffContext* reader, bool withName) {
    int32_t err = kIffOk;
    if (withName && ChunkBytesLeft(reader) > 0) err = ReadPString(reader, name, 31);
    if (withName)
        if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, &transparent);
    for (uint8_t* field : {&optionByte, &displayMode})
        if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, field);
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) {
        err = ReadLook(reader);
        if (err == kIffOk) err = ReadWord(reader, &themeVariant);
    }
    for (uint8_t* field : {&layer, &rowDisplayMode, &hidden, &spareByte, &pictureOption})
        if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, field);
    return err;
}

int32_t ImageObject::WritePictureTail(IffContext* c) const {
    int32_t err = WritePString(c, name, 31);
    const uint8_t bytes[3] = {transparent, optionByte, displayMode};
    if (err == kIffOk) err = IffWriteChunkBytes(c, bytes, 3);
    if (err == kIffOk) err = Write32(c, themeLook);
    if (err == kIffOk) err = Write16(c, themeVariant);
    const uint8_t tail[5] = {layer, rowDisplayMode, hidden, spareByte, pictureOption};
    if (err == kIffOk) err = IffWriteChunkBytes(c, tail, 5);
    return err;
}

int32_t ImageObject::ReadChunk(FormReadState*, IffContext* reader) {
    int32_t err = ReadRect(reader, &bounds);
    int32_t size = 0;
    if (err == kIffOk) err = ReadLong(reader, &size);
    if (err != kIffOk) return err;
    if (size < 0 || size > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    if (size > 0) {
        if (picture) DisposeHandle(picture);
        picture = NewHandle(size);
        if (!picture) return MemError();
        err = IffReadChunkBytes(reader, *picture, size);
        if (err != kIffOk) return err;
        if (reader->swap && size > kPictureHeaderSize) SwapShortArray(*picture, kPictureHeaderSize);
    }
    return ReadPictureTail(reader, true);
}

int32_t ImageObject::WriteChunk(FormWriter* writer) {
    IffContext* c = writer->context;
    const int32_t size = picture ? int32_t(GetHandleSize(picture)) : 0;
    int32_t err = IffPushChunk(c, kChunkPicture, kIffUnknownSize);
    if (err == kIffOk) err = WriteRect(c, bounds);
    if (err == kIffOk) err = Write32(c, size);
    if (err == kIffOk && size > 0) {
        Handle copy = DuplicateHandle(picture); // the stream may move blocks as it grows
        if (!copy) return MemError();
        err = IffWriteChunkBytes(c, *copy, size);
        DisposeHandle(copy);
    }
    if (err == kIffOk) err = WritePictureTail(c);
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}

bool ImageObject::GetFillPattern(uint8_t* pattern, int8_t* flag) const {
    std::memset(pattern, 0xFF, 8);
    *flag = transparent ? 0 : 1;
    return true;
}

void ImageObject::SetFillPattern(const uint8_t*, int8_t flag) {
    transparent = flag == 0;
}

LayoutObject* ImageObject::Clone() const {
    void* block = NewZeroedLayoutObject(sizeof(ImageObject));
    if (!block) return nullptr;
    auto* copy = new (block) ImageObject(*this);
    if ((picture && !copy->picture) || copy->themes.Count() != themes.Count()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void ImageObject::ScaleByPercent(int16_t percent, bool scaleSize) {
    if (scaleSize) {
        LayoutObject::ScaleByPercent(percent, scaleSize);
        return;
    }
    const Rect old = bounds;
    bounds.top = int16_t(int32_t(old.top) * percent / 100);
    bounds.left = int16_t(int32_t(old.left) * percent / 100);
    bounds.bottom = int16_t(old.bottom - old.top + bounds.top);
    bounds.right = int16_t(old.right - old.left + bounds.left);
}

void ImageObject::SetPicture(Handle handle) {
    if (picture && picture != handle) DisposeHandle(picture);
    picture = handle;
}

bool ImageObject::GetLibraryReference(int16_t*, uint8_t*) const {
    return false;
}
void ImageObject::AcquirePicture() {}
void ImageObject::ReleasePicture() {}
void ImageObject::SetLibraryPictureName(const uint8_t*) {}
void ImageObject::SetLibraryPictureId(int16_t) {}

// --- library pictures ---

LibraryImageObject::LibraryImageObject(const LibraryImageObject& source)
    : ImageObject(source), libraryPictureId(source.libraryPictureId) {
    if (picture) DisposeHandle(picture);
    picture = nullptr;
    std::memcpy(libraryPictureName, source.libraryPictureName, sizeof libraryPictureName);
}

LibraryImageObject::~LibraryImageObject() {
    // The library's picture is the cache's, never the object's.
    while (libraryLoadCount > 0 && picture)
        ReleasePicture();
    picture = nullptr;
}

int32_t LibraryImageObject::ReadChunk(FormReadState*, IffContext* reader) {
    int32_t err = ReadRect(reader, &bounds);
    if (err == kIffOk) err = ReadWord(reader, &libraryPictureId);
    if (err == kIffOk) err = ReadPString(reader, libraryPictureName, 31);
    if (err == kIffOk) err = ReadPString(reader, name, 31);
    if (err == kIffOk) err = ReadU8(reader, &transparent);
    if (err == kIffOk) err = ReadPictureTail(reader, false);
    return err;
}

int32_t LibraryImageObject::WriteChunk(FormWriter* writer) {
    IffContext* c = writer->context;
    int32_t err = IffPushChunk(c, kChunkLibraryPicture, kIffUnknownSize);
    if (err == kIffOk) err = WriteRect(c, bounds);
    if (err == kIffOk) err = Write16(c, libraryPictureId);
    if (err == kIffOk) err = WritePString(c, libraryPictureName, 31);
    if (err == kIffOk) err = WritePictureTail(c);
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}

LayoutObject* LibraryImageObject::Clone() const {
    void* block = NewZeroedLayoutObject(sizeof(LibraryImageObject));
    if (!block) return nullptr;
    auto* copy = new (block) LibraryImageObject(*this);
    if (copy->themes.Count() != themes.Count()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool LibraryImageObject::GetLibraryReference(int16_t* id, uint8_t* outName) const {
    if (id) *id = libraryPictureId;
    if (outName) CopyPString(outName, libraryPictureName, 31);
    return true;
}

void LibraryImageObject::AcquirePicture() {
    ++libraryLoadCount;
    picture = reinterpret_cast<Handle>(
        DrawingFormObjects().GetCachedPicture(libraryPictureId, libraryPictureName));
}

void LibraryImageObject::ReleasePicture() {
    if (picture)
        DrawingFormObjects().ReleaseCachedPicture(libraryPictureId,
                                                  reinterpret_cast<PicHandle>(picture));
    --libraryLoadCount;
    if (libraryLoadCount <= 0) picture = nullptr;
}

void LibraryImageObject::SetLibraryPictureName(const uint8_t* newName) {
    CopyPString(libraryPictureName, newName, 31);
}

void LibraryImageObject::SetLibraryPictureId(int16_t id) {
    libraryPictureId = id;
}

// --- subforms ---

SubFormObject::SubFormObject(const SubFormObject& source)
    : LayoutObject(source), subformFlags(source.subformFlags), subformTable(source.subformTable),
      subformOption(source.subformOption), subformModeA(source.subformModeA),
      subformModeB(source.subformModeB), subformModeC(source.subformModeC) {
    std::memcpy(listFormName, source.listFormName, sizeof listFormName);
    std::memcpy(detailFormName, source.detailFormName, sizeof detailFormName);
}

int32_t SubFormObject::ReadChunk(FormReadState* state, IffContext* reader) {
    int16_t flags = 0;
    int32_t err = ReadRect(reader, &bounds);
    if (err == kIffOk) err = ReadPString(reader, name, 31);
    if (err == kIffOk) err = ReadLook(reader);
    if (err == kIffOk) err = ReadWord(reader, &themeVariant);
    if (err == kIffOk) err = ReadWord(reader, &flags);
    if (err == kIffOk) err = ReadWord(reader, &subformTable);
    if (err == kIffOk) err = ReadPString(reader, listFormName, 31);
    if (err == kIffOk) err = ReadPString(reader, detailFormName, 31);
    subformFlags = uint16_t(flags);
    if (err == kIffOk && subformTable < 0 && state->tableCount >= 0 &&
        -int32_t(subformTable) > state->tableCount)
        subformTable = 1;
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) {
        err = ReadU8(reader, &optionByte);
        for (uint8_t* field : {&subformOption, &layer, &rowDisplayMode})
            if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, field);
        if (err == kIffOk && ChunkBytesLeft(reader) == 0) {
            ConvertOldSubformFlags(this, subformFlags);
        } else if (err == kIffOk) {
            uint8_t modeC = 0;
            err = ReadU8(reader, &subformModeA);
            if (err == kIffOk) err = ReadU8(reader, &subformModeB);
            if (subformModeA != 0 && subformModeA != 12 && subformModeA != 30) subformModeA = 12;
            if (subformModeB != 0 && subformModeB != 14) subformModeB = 14;
            if (err == kIffOk) err = ReadU8(reader, &modeC);
            subformModeC = modeC;
            for (uint8_t* field : {&hidden, &spareByte})
                if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, field);
        }
    }
    subformFlags |= kSubformReadFlag;
    return err;
}

int32_t SubFormObject::WriteChunk(FormWriter* writer) {
    IffContext* c = writer->context;
    int32_t err = IffPushChunk(c, kChunkSubform, kIffUnknownSize);
    if (err == kIffOk) err = WriteRect(c, bounds);
    if (err == kIffOk) err = WriteNameLookVariant(c);
    if (err == kIffOk) err = Write16(c, int16_t(subformFlags));
    if (err == kIffOk) err = Write16(c, subformTable);
    if (err == kIffOk) err = WritePString(c, listFormName, 31);
    if (err == kIffOk) err = WritePString(c, detailFormName, 31);
    const uint8_t tail[9] = {
        optionByte,   subformOption,         layer,  rowDisplayMode, subformModeA,
        subformModeB, uint8_t(subformModeC), hidden, spareByte};
    if (err == kIffOk) err = IffWriteChunkBytes(c, tail, 9);
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}

void SubFormObject::GetRect(Rect* out) const {
    *out = bounds;
    out->right = int16_t(out->right + 16);
}

LayoutObject* SubFormObject::Clone() const {
    void* block = NewZeroedLayoutObject(sizeof(SubFormObject));
    if (!block) return nullptr;
    auto* copy = new (block) SubFormObject(*this);
    if (copy->themes.Count() != themes.Count()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void ConvertOldSubformFlags(SubFormObject* object, uint16_t oldFlags) {
    const uint8_t f = uint8_t(oldFlags >> 8);
    uint8_t first = uint8_t((f & 0xE0) | 0x02);
    if (f & 0x08) {
        first |= 0x18;
        const bool both = (f & 0x10) != 0;
        object->subformModeA = both ? 12 : 0;
        object->subformModeB = both ? 14 : 0;
        object->subformModeC = 0;
    } else if (f & 0x04) {
        object->subformModeA = (f & 0x10) ? 30 : 0;
        object->subformModeB = 0;
        object->subformModeC = 1;
    } else {
        object->subformModeA = object->subformModeB = 0;
        object->subformModeC = 0;
    }
    object->subformFlags = uint16_t(first << 8);
}
