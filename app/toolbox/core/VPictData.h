// Picture values: VImageData, the abstract picture value with its stream format and error
// fields; VPictData, a value of kind 10 that owns (or borrows) a QuickDraw picture in a handle;
// VPicture, a drawable shape that owns a picture value.
//
// The stream format of a picture value, big-endian: written with the tag 'VVAL', first the
// value kind (32-bit, 10) and the image kind (32-bit); then always the byte count (32-bit) and
// that many bytes of picture data (0 and nothing without a picture). Reading takes the byte
// count and the bytes (whoever dispatches on the kind has read the header). A count that is
// negative or exceeds the bytes left on the stream is refused with 200 before anything is
// allocated, and the value stays as it was.
//
// The picture in the handle: its 16-bit size word, the frame (top, left, bottom, right, 16-bit
// each), then the opcodes. A handle shorter than the frame gives a size of 0 by 0.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VValue.h"

class VFile;
class VStream;
class VImageData;

// Errors recorded by picture values.
constexpr int32_t kImageErrorMemory = 100;
constexpr int32_t kImageErrorNotAPicture = 600;
constexpr int32_t kImageErrorCount = 200;
// Image kinds of the picture values: a QuickDraw picture, and an image of another kind that
// the engine converts into one.
constexpr int16_t kImageKindPicture = 1;
constexpr int16_t kImageKindConverted = 2;

// What the picture values ask of the layers above them: the import of picture files (drawing),
// the picture parsers (drawing) and the engine's conversion of images. Installed at start-up;
// the defaults: no importer (600), no parser, no conversion. What is installed must outlive
// every call made while it is installed.
class IPictureDataServices {
public:
    // Imports the file as a picture: 0 with the new handle in *picture (the caller's), else 100
    // when memory ran out or 600 for anything else, *picture null.
    virtual int32_t ImportPictureFile(VFile* file, Handle* picture);
    // The picture that the parser of the file's type makes of it, or null (the caller's).
    virtual Handle ParsePictureFile(VFile* file);
    // The engine's conversion of an image into a new picture handle (the caller's), or null.
    virtual Handle ConvertImageToPicture(const VImageData* image);

protected:
    ~IPictureDataServices() = default;
};
// Null uninstalls.
void SetPictureDataServices(IPictureDataServices* services);
IPictureDataServices& PictureDataServices();

class VImageData : public VValueSingle {
public:
    VImageData() = default;
    ~VImageData() override = default;
    VImageData(const VImageData&) = delete;
    VImageData& operator=(const VImageData&) = delete;

    // The byte count and the bytes through a block of the memory manager into SetData: 200 for
    // a count refused (see the file comment), 100 when the block cannot be had (the bytes are
    // skipped, the value unchanged), else the stream's result.
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

    virtual int16_t GetImageKind() const = 0;
    virtual bool HasPicture() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void GetSize(int32_t* width, int32_t* height) const = 0;
    // The handle, still the value's.
    virtual Handle GetHandle() const = 0;
    virtual Handle DetachHandle() = 0;
    virtual void SetHandle(Handle picture, bool owns) = 0;
    virtual void SetData(const void* data, int32_t count) = 0;
    virtual void CopyFromImage(const VImageData* image) = 0;
    virtual int32_t LoadFromFile(VFile* file) = 0;
    virtual int32_t WriteHexData(VStream* stream) const = 0;
    virtual int32_t ReadHexData(VStream* stream, uint8_t terminator) = 0;
    virtual int32_t GetDataSize() const = 0;
    // Kept as the first error when none is recorded yet, and as the last when not 0.
    virtual void SetError(int32_t code);

    int32_t GetFirstError() const { return fFirstError; }
    int32_t GetLastError() const { return fLastError; }

private:
    int32_t fFirstError = 0;
    int32_t fLastError = 0;
};

class VPictData : public VImageData {
public:
    VPictData() = default;
    // The value takes the handle, disposing it when it lets it go only when it owns it.
    explicit VPictData(Handle picture, bool owns = true) : fPicture(picture), fOwns(owns) {}
    // A copy of the bytes, owned.
    VPictData(const void* data, int32_t count);
    // A copy of the other value's picture (CopyFromImage), owned.
    explicit VPictData(const VImageData* image);
    ~VPictData() override;
    VPictData(const VPictData&) = delete;
    VPictData& operator=(const VPictData&) = delete;

    // Reads the byte count n (refused as the file comment says, the value unchanged); a handle
    // that is not owned is forgotten, not disposed; then the owned handle is resized to n, or a
    // new one made (100 when that fails), and the bytes read into it. A count of 0 leaves no
    // picture.
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;
    // Null when the picture cannot be copied.
    VValue* Clone() const override;
    bool IsComparable() const override { return false; }
    VValueKind GetValueKind() const override { return VValueKind::Picture; }
    int32_t CompareTo(const VValue*, bool, int32_t) const override { return kCompareNotComparable; }

    int16_t GetImageKind() const override { return kImageKindPicture; }
    bool HasPicture() const override { return fPicture != nullptr; }
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void GetSize(int32_t* width, int32_t* height) const override;
    Handle GetHandle() const override { return fPicture; }
    // The handle, now the caller's; the value keeps nothing.
    Handle DetachHandle() override;
    void SetHandle(Handle picture, bool owns) override;
    // A copy of the bytes, owned (owns is set even when the copy cannot be made).
    void SetData(const void* data, int32_t count) override;
    // Kind 1: a copy of the other's handle; kind 2: the engine's conversion; others: none.
    // The value does not own the result: a caller that keeps it says so with SetHandle.
    void CopyFromImage(const VImageData* image) override;
    // The importer's picture of the file, else the picture the parser of its type makes; the
    // importer's error (100 or 600) is recorded and answered.
    int32_t LoadFromFile(VFile* file) override;
    // Two upper-case hex digits per byte, high nibble first, without count or line breaks.
    int32_t WriteHexData(VStream* stream) const override;
    // Hex digit pairs up to the terminator (or the stream's end) into a new handle that the
    // value owns; carriage returns and line feeds are skipped, also between the two digits of a
    // byte. A character that is no hex digit ends the data.
    int32_t ReadHexData(VStream* stream, uint8_t terminator) override;
    int32_t GetDataSize() const override;
    bool OwnsHandle() const { return fOwns; }

private:
    void Release();
    int16_t FrameWord(int32_t offset) const;

    Handle fPicture = nullptr;
    bool fOwns = false;
};

// How a picture is placed in its shape's area (see the painters' PlacePicture): at the area's
// top-left, centred, tiled, scaled to fit, stretched to the area, scaled to fit and centred.
constexpr int16_t kPlaceAtTopLeft = 1;
constexpr int16_t kPlaceCentred = 2;
constexpr int16_t kPlaceTiled = 3;
constexpr int16_t kPlaceScaled = 4;
constexpr int16_t kPlaceStretched = 5;
constexpr int16_t kPlaceScaledCentred = 6;
// Drawing modes of a picture: as it is, or with its background left transparent.
constexpr int16_t kPictureDrawPlain = 0;
constexpr int16_t kPictureDrawTransparent = 8;

// A shape the size of its picture, which it owns, with the way it is placed in its area and
// drawn (at the top-left and plain when made).
class VPicture : public VShape {
public:
    explicit VPicture(VPictData* data);
    ~VPicture() override;
    VPicture(const VPicture&) = delete;
    VPicture& operator=(const VPicture&) = delete;

    VPictData* GetData() const { return fData; }
    // Takes the new data and deletes the one held (the shape's size stays).
    void ReplaceData(VPictData* data);
    int16_t GetPlacement() const { return fPlacement; }
    void SetPlacement(int16_t placement) { fPlacement = placement; }
    int16_t GetDrawingMode() const { return fDrawingMode; }
    void SetDrawingMode(int16_t mode) { fDrawingMode = mode; }

private:
    VPictData* fData;
    int16_t fPlacement = kPlaceAtTopLeft;
    int16_t fDrawingMode = kPictureDrawPlain;
};
