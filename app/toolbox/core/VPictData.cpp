/*
 * Loads, saves, copies and converts picture values that hold a QuickDraw picture in a handle.
 * Stream loads check the byte count before they allocate; saves put out the header and then the
 * locked bytes. In VPictData, fOwns has to say who disposes the handle in fPicture, because
 * Release goes by that flag when a picture is replaced or the value dies. File import and image
 * conversion are left to the installed IPictureDataServices, whose defaults yield no picture.
 * VPicture takes its size from its data once, when it is made, and deletes the data it holds.
 */
#include "toolbox/core/VPictData.h"

#include <kzmac/MacMemory.h>

#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VStream.h"

namespace {

ServiceSlot<IPictureDataServices> gSlot;

// Where the frame's words lie in a picture.
constexpr int32_t kFrameTop = 2;
constexpr int32_t kFrameLeft = 4;
constexpr int32_t kFrameBottom = 6;
constexpr int32_t kFrameRight = 8;
// The 2-byte size word and four 2-byte frame words: 2 + 4 * 2 = 10.
constexpr int32_t kPictureHeaderSize = 10;

// The byte count of a picture on the stream, or -1 with the result in *error when it is
// refused: negative, or more than the bytes left.
int32_t ReadByteCount(VStream* stream, int32_t* error) {
    int32_t count = 0;
    *error = stream->GetLong(&count);
    // No accepted count is negative, so -1 is free to mark a refusal and callers need test only
    // the sign.
    if (*error != 0) return -1;
    const int64_t left = static_cast<int64_t>(stream->GetSize()) - stream->GetPos();
    // With a stream of 100 bytes at position 90, a count of 10 passes and 11 is refused.
    if (count < 0 || count > left) {
        *error = kImageErrorCount;
        return -1;
    }
    return count;
}

int32_t SaveHeader(VStream* stream, uint32_t tag, const VImageData& image) {
    // The two kinds go out only under the value tag; loading starts at the byte count, so whoever
    // reads such a stream must consume these 8 bytes first.
    if (tag == kStreamTagValue) {
        stream->PutLong(static_cast<int32_t>(image.GetValueKind()));
        stream->PutLong(image.GetImageKind());
    }
    return stream->PutLong(image.GetDataSize());
}

int32_t HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The next character that is no line end; false at the stream's end.
bool NextCharacter(VStream* stream, uint8_t* c) {
    do {
        if (stream->GetByte(c) != 0) return false;
    } while (*c == '\r' || *c == '\n');
    return true;
}

// The handle locked while it lives, its lock state given back after.
class LockedBytes {
public:
    // An unlocked block may move when memory is allocated, which would leave a pointer from
    // Bytes() stale. Restoring the saved state, instead of simply unlocking, keeps a handle locked
    // that was locked before. The handle must not be null.
    explicit LockedBytes(Handle h) : fHandle(h), fState(HGetState(h)) { HLock(h); }
    ~LockedBytes() { HSetState(fHandle, fState); }
    LockedBytes(const LockedBytes&) = delete;
    LockedBytes& operator=(const LockedBytes&) = delete;
    char* Bytes() const { return *fHandle; }

private:
    Handle fHandle;
    SignedByte fState;
};

} // namespace

int32_t IPictureDataServices::ImportPictureFile(VFile*, Handle* picture) {
    // Cleared even on failure, so a caller can go by the handle alone, as LoadFromFile does.
    if (picture) *picture = nullptr;
    return kImageErrorNotAPicture;
}

Handle IPictureDataServices::ParsePictureFile(VFile*) {
    return nullptr;
}

Handle IPictureDataServices::ConvertImageToPicture(const VImageData*) {
    return nullptr;
}

void SetPictureDataServices(IPictureDataServices* services) {
    gSlot.Install(services);
}

IPictureDataServices& PictureDataServices() {
    return gSlot.Get();
}

// VImageData

int32_t VImageData::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotOpen;
    int32_t error = 0;
    const int32_t count = ReadByteCount(stream, &error);
    if (count < 0) return error;
    if (count == 0) {
        SetData(nullptr, 0);
        return 0;
    }
    char* block = gMemoryMgr->NewPtr(count);
    if (!block) {
        // The stream stays in step for what follows; the value keeps what it had.
        stream->SetPosBy(count);
        return kImageErrorMemory;
    }
    int32_t read = count;
    error = stream->ReadBytes(block, &read);
    // The value is replaced only after a complete read. SetData has to copy the bytes, since the
    // block is freed on the next line.
    if (error == 0) SetData(block, count);
    gMemoryMgr->DisposePtr(block);
    return error;
}

int32_t VImageData::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotOpen;
    int32_t result = SaveHeader(stream, tag, *this);
    Handle h = GetHandle();
    const int32_t size = GetDataSize();
    if (result == 0 && h && size > 0) {
        LockedBytes bytes(h);
        result = stream->WriteData(bytes.Bytes(), size);
    }
    return result;
}

void VImageData::SetError(int32_t code) {
    if (code == 0) return;
    // After errors 600 and then 100, the first error is 600 and the last is 100; a 0 clears
    // neither.
    if (fFirstError == 0) fFirstError = code;
    fLastError = code;
}

// VPictData

VPictData::VPictData(const void* data, int32_t count) {
    SetData(data, count);
}

VPictData::VPictData(const VImageData* image) {
    CopyFromImage(image);
    // CopyFromImage marks its result as not owned; without this line the destructor would not
    // dispose the copy.
    fOwns = true;
}

VPictData::~VPictData() {
    Release();
}

void VPictData::Release() {
    // A borrowed handle is only forgotten. The flag fOwns stays as it was, so a method that stores
    // another handle must set it too.
    if (fPicture && fOwns) gMemoryMgr->DisposeHandle(fPicture);
    fPicture = nullptr;
}

int32_t VPictData::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotOpen;
    int32_t error = 0;
    const int32_t count = ReadByteCount(stream, &error);
    if (count < 0) return error;
    // A borrowed handle must be dropped before fOwns becomes true, or the code below would resize
    // or dispose a handle that belongs to someone else.
    if (!fOwns) fPicture = nullptr;
    fOwns = true;
    if (count == 0) {
        Release();
        return 0;
    }
    if (fPicture) {
        if (!gMemoryMgr->SetHandleSize(fPicture, count)) return kImageErrorMemory;
    } else {
        fPicture = gMemoryMgr->NewHandle(count, 0);
        if (!fPicture) return kImageErrorMemory;
    }
    // Locked only after the resize, because a locked block may be unable to grow.
    LockedBytes bytes(fPicture);
    int32_t read = count;
    return stream->ReadBytes(bytes.Bytes(), &read);
}

int32_t VPictData::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotOpen;
    int32_t result = SaveHeader(stream, tag, *this);
    const int32_t size = GetDataSize();
    if (result == 0 && size > 0) {
        LockedBytes bytes(fPicture);
        result = stream->WriteData(bytes.Bytes(), size);
    }
    return result;
}

VValue* VPictData::Clone() const {
    Handle copy = nullptr;
    if (fPicture) {
        copy = gMemoryMgr->DuplicateHandle(fPicture);
        if (!copy) return nullptr;
    }
    // The clone owns its duplicate even when this value only borrows its picture.
    auto* clone = new VPictData(copy, true);
    if (!clone && copy) gMemoryMgr->DisposeHandle(copy);
    return clone;
}

int16_t VPictData::FrameWord(int32_t offset) const {
    // With 0 for every word of a missing, emptied or short picture, width and height both come out
    // as 0.
    if (!fPicture || !*fPicture || GetDataSize() < kPictureHeaderSize) return 0;
    return LoadS16BE(reinterpret_cast<const uint8_t*>(*fPicture) + offset);
}

int32_t VPictData::GetWidth() const {
    // Subtracted in 32 bits: a frame from -32768 to 32767 is 65535 wide, which 16 bits cannot
    // hold.
    return static_cast<int32_t>(FrameWord(kFrameRight)) - FrameWord(kFrameLeft);
}

int32_t VPictData::GetHeight() const {
    return static_cast<int32_t>(FrameWord(kFrameBottom)) - FrameWord(kFrameTop);
}

void VPictData::GetSize(int32_t* width, int32_t* height) const {
    if (width) *width = GetWidth();
    if (height) *height = GetHeight();
}

Handle VPictData::DetachHandle() {
    Handle h = fPicture;
    fPicture = nullptr;
    // The flag is cleared too, so OwnsHandle has to be asked before detaching.
    fOwns = false;
    return h;
}

void VPictData::SetHandle(Handle picture, bool owns) {
    // Passing the handle already held changes only its ownership, which is how a caller claims the
    // result of CopyFromImage.
    if (picture != fPicture) Release();
    fPicture = picture;
    fOwns = owns;
}

void VPictData::SetData(const void* data, int32_t count) {
    // The old picture goes before the copy is made, so data must not point into it.
    Release();
    fOwns = true;
    if (count > 0 && data) fPicture = gMemoryMgr->NewHandleFromData(data, count);
}

void VPictData::CopyFromImage(const VImageData* image) {
    // Releasing first would destroy the source when a value is copied onto itself.
    if (image == this) return;
    Release();
    fOwns = false;
    if (!image || !image->HasPicture()) return;
    switch (image->GetImageKind()) {
    case kImageKindPicture:
        fPicture = gMemoryMgr->DuplicateHandle(image->GetHandle());
        break;
    case kImageKindConverted:
        fPicture = PictureDataServices().ConvertImageToPicture(image);
        break;
    default:
        break;
    }
}

int32_t VPictData::LoadFromFile(VFile* file) {
    Release();
    fOwns = true;
    if (!file) return kImageErrorNotAPicture;
    Handle imported = nullptr;
    const int32_t error = PictureDataServices().ImportPictureFile(file, &imported);
    SetError(error);
    // An imported handle counts as success whatever the error recorded above.
    if (imported) {
        fPicture = imported;
        return 0;
    }
    fPicture = PictureDataServices().ParsePictureFile(file);
    // The importer's error is answered even when the parser has supplied a picture, so HasPicture
    // tells whether there is one.
    return error;
}

int32_t VPictData::WriteHexData(VStream* stream) const {
    if (!stream) return kErrNotOpen;
    const int32_t size = GetDataSize();
    if (size <= 0) return 0;
    LockedBytes bytes(fPicture);
    return stream->PutHex(bytes.Bytes(), size);
}

int32_t VPictData::ReadHexData(VStream* stream, uint8_t terminator) {
    if (!stream) return kErrNotOpen;
    Release();
    fOwns = true;
    Handle bytes = nullptr;
    VHandleStream out(&bytes);
    int32_t result = out.OpenWriting();
    if (result != 0) {
        if (bytes) gMemoryMgr->DisposeHandle(bytes);
        return result;
    }
    for (;;) {
        uint8_t c = 0;
        // The terminator is looked for only where a byte's first digit is due. A carriage return
        // or line feed cannot serve as terminator, since NextCharacter skips both.
        if (!NextCharacter(stream, &c) || c == terminator) break;
        uint8_t d = 0;
        const int32_t high = HexDigit(c);
        if (high < 0 || !NextCharacter(stream, &d)) break;
        const int32_t low = HexDigit(d);
        if (low < 0) break;
        // The characters 4, line feed, A give 4 << 4 | 10 = 0x4A. A lone first digit at the end of
        // the data is dropped without an error.
        result = out.PutByte(static_cast<uint8_t>(high << 4 | low));
        if (result != 0) break;
    }
    const int32_t closed = out.CloseWriting(true);
    if (result == 0) result = closed;
    // Taken over only after closing, because the stream works through the address of this
    // variable. After a write error the value keeps whatever handle the stream left.
    fPicture = bytes;
    return result;
}

int32_t VPictData::GetDataSize() const {
    return fPicture ? gMemoryMgr->GetHandleSize(fPicture) : 0;
}

// VPicture

VPicture::VPicture(VPictData* data) : fData(data) {
    if (fData) SetSizeTo(fData->GetWidth(), fData->GetHeight());
}

VPicture::~VPicture() {
    delete fData;
}

void VPicture::ReplaceData(VPictData* data) {
    // Without this test, setting the same data again would delete the object that is being kept.
    if (data == fData) return;
    delete fData;
    fData = data;
}
