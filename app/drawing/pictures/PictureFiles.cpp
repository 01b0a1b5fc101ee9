/*
 * Reads picture files into handles, and offers this to the picture values through one static
 * service object. An import checks the file type, loads what follows the file header, and keeps
 * the handle only if the content passes as a picture. The parsing route instead maps the file type
 * to an image kind and asks that kind's parser for an image. The services take effect once
 * installed.
 */
#include "drawing/pictures/PictureFiles.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>

#include <memory>

#include "drawing/pictures/ImageParsers.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VStream.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFileStream.h"

namespace {

constexpr uint16_t kPictVersion1 = 0x1101;
constexpr uint16_t kPictVersion2Opcode = 0x0011;
constexpr uint16_t kPictEndOpcode = 0x00FF;

// The type in the file's Finder info wins; the VFile's own kind is used when that info can't be
// read or its type is 0.
OSType FileTypeOf(VFile* file) {
    FSSpec spec{};
    file->GetFSSpec(&spec);
    FInfo info{};
    if (FSpGetFInfo(&spec, &info) == noErr && info.fdType != 0) return info.fdType;
    return file->GetKind();
}

// A picture that can be drawn: version 1, or version 2 with its end opcode within reach of
// the walk.
bool IsWholePicture(Handle picture) {
    const int32_t size = GetHandleSize(picture);
    // 12 bytes at least: the size word, the 8-byte frame and one opcode word.
    if (size < kPictFirstOpcode + 2) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*picture);
    const uint16_t first = LoadU16BE(bytes + kPictFirstOpcode);
    // Version 1 opcodes are single bytes, 0x11 followed by the version 1, so the walk by 16-bit
    // words can't check such a picture.
    if (first == kPictVersion1) return true;
    if (first != kPictVersion2Opcode) return false;
    VPtrStream stream(bytes, size);
    // Not from a file: the 512-byte header was left out of the handle, so the walk starts at
    // offset 10.
    VPictParser parser(&stream, false);
    if (parser.Open() != 0) return false;
    const bool ended = parser.FindOpcode(kPictEndOpcode) >= 0;
    parser.Close();
    return ended;
}

// A file of 1000 bytes gives a handle of 488; one of 512 or fewer is refused before any
// allocation. The handle passes to the caller only on success and is disposed of otherwise.
int32_t ReadPictureFile(VFile* file, Handle* picture) {
    VFileStream stream(file, false);
    if (stream.OpenReading() != 0) return kImageErrorNotAPicture;
    const int32_t size = stream.GetSize() - kPictFileHeaderSize;
    int32_t result = kImageErrorNotAPicture;
    if (size > 0 && stream.SetPos(kPictFileHeaderSize) == 0) {
        Handle h = NewHandle(size);
        if (!h) {
            result = kImageErrorMemory;
        } else {
            // The read writes through the raw pointer *h, so the block must not move until it is
            // done.
            HLock(h);
            int32_t count = size;
            const bool read = stream.ReadBytes(*h, &count) == 0 && count == size;
            HUnlock(h);
            if (read && IsWholePicture(h)) {
                *picture = h;
                result = 0;
            } else {
                DisposeHandle(h);
            }
        }
    }
    stream.CloseReading();
    return result;
}

class PictureFileServices final : public IPictureDataServices {
public:
    int32_t ImportPictureFile(VFile* file, Handle* picture) override {
        // The leading :: is needed: without it the name would find this method, which would call
        // itself.
        return ::ImportPictureFile(file, picture);
    }
    Handle ParsePictureFile(VFile* file) override {
        if (!file) return nullptr;
        const int16_t kind = ImageKindOfFileType(FileTypeOf(file));
        if (kind == 0) return nullptr;
        VFileStream stream(file, false);
        // Declared after the stream, so the parser, which points to it, is destroyed first.
        std::unique_ptr<VImageParser> parser(MakeImageParser(kind, &stream, true));
        if (!parser) return nullptr;
        std::unique_ptr<VPictData> image(parser->CreateImage());
        return image ? image->DetachHandle() : nullptr;
    }
};

PictureFileServices gPictureFileServices;

} // namespace

// Types are compared as whole 32-bit values, so three-letter ones need their trailing space. 0 is
// free to mean no match because no kind uses it.
int16_t ImageKindOfFileType(OSType type) {
    struct Entry {
        OSType type;
        int16_t kind;
    };
    static constexpr Entry kKinds[] = {
        {0x50494354, kImageKindPict},      // 'PICT'
        {0x454D4620, kImageKindEmf},       // 'EMF '
        {0x574D4620, kImageKindWmf},       // 'WMF '
        {0x44584620, kImageKindDxf},       // 'DXF '
        {0x45505346, kImageKindEpsf},      // 'EPSF'
        {0x424D5020, kImageKindBmp},       // 'BMP '
        {0x47494620, kImageKindGif},       // 'GIF '
        {0x50435820, kImageKindPcx},       // 'PCX '
        {0x4A504547, kImageKindJpeg},      // 'JPEG'
        {0x54494646, kImageKindTiff},      // 'TIFF'
        {0x5154494D, kImageKindQuickTime}, // 'QTIM'
    };
    for (const Entry& e : kKinds)
        if (e.type == type) return e.kind;
    return 0;
}

int32_t ImportPictureFile(VFile* file, Handle* picture) {
    // Cleared first, so the caller finds null after a failure.
    if (picture) *picture = nullptr;
    if (!file || !picture || FileTypeOf(file) != kPictureFileType) return kImageErrorNotAPicture;
    return ReadPictureFile(file, picture);
}

void InstallPictureFileServices() {
    SetPictureDataServices(&gPictureFileServices);
}

void RemovePictureFileServices() {
    // Services that someone else installed in the meantime stay in place.
    if (&PictureDataServices() == &gPictureFileServices) SetPictureDataServices(nullptr);
}

bool ArePictureFileServicesInstalled() {
    return &PictureDataServices() == &gPictureFileServices;
}
