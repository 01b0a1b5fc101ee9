// The empty picture and picture compression over a system without QuickTime.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>

#include <cstring>
#include <vector>

#include "Bytes.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/system/PictureCompression.h"

namespace {

using kztest::Bytes;

// Size 42, zero frame, version 2, extended header at 72 dpi with a zero frame, end.
const Bytes kEmptyPicture{0x00, 0x2A, 0,    0,    0,    0,    0,    0,    0,    0,    0x00,
                          0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x48,
                          0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0,    0,    0,    0,    0,
                          0,    0,    0,    0,    0,    0,    0,    0x00, 0xFF};

TEST(PictureServices, EmptyPictureIsRecordedInTheCurrentPort) {
    // The first pass leaves the current port as it is; the second records into a newly made one.
    for (bool ownPort : {false, true}) {
        SCOPED_TRACE(ownPort);
        if (ownPort) SetPort(CreateNewPort()); // else the screen's port
        GrafPtr port = nullptr;
        GetPort(&port);
        PicHandle picture = NewEmptyPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(kztest::HandleBytes(reinterpret_cast<Handle>(picture)), kEmptyPicture);
        // The recording must be finished by the time the handle comes back, or later drawing in
        // this port would still go into the picture.
        EXPECT_FALSE(IsPortPictureBeingDefined(port));
        KillPicture(picture);
    }
}

TEST(PictureServices, EmptyPictureLeavesAPictureBeingRecordedAlone) {
    const Rect frame{0, 0, 10, 10};
    PicHandle open = OpenPicture(&frame);
    ASSERT_NE(open, nullptr);
    // A port can record one picture at a time, so the call has to refuse. Closing the open picture
    // instead would cut off the caller's recording, which the port check below would show.
    EXPECT_EQ(NewEmptyPicture(), nullptr);
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_TRUE(IsPortPictureBeingDefined(port));
    ClosePicture();
    KillPicture(open);
}

TEST(PictureServices, CompressionWithoutQuickTimeAnswersItsErrorAndKeepsBothPictures) {
    Handle sourceHandle = NewHandle(4);
    Handle destinationHandle = NewHandle(4);
    std::memcpy(*sourceHandle, "SRCE", 4);
    std::memcpy(*destinationHandle, "DEST", 4);
    VPictData source(sourceHandle), destination(destinationHandle), empty;
    const SCSpatialSettings settings{0x6A706567 /* 'jpeg' */, nullptr, 24, 512};

    // All three arguments are valid here, so the answer comes from the absent codec. The handles
    // and their bytes are compared afterwards because a failed compression may neither swap nor
    // overwrite either picture.
    EXPECT_EQ(CompressPictureWithQuickTime(&source, &destination, &settings), noCodecErr);
    EXPECT_EQ(source.GetHandle(), sourceHandle);
    EXPECT_EQ(destination.GetHandle(), destinationHandle);
    EXPECT_EQ(kztest::HandleBytes(destinationHandle), (Bytes{'D', 'E', 'S', 'T'}));
    EXPECT_EQ(kztest::HandleBytes(sourceHandle), (Bytes{'S', 'R', 'C', 'E'}));

    // Bad arguments answer paramErr rather than noCodecErr, so they are refused before the codec
    // matters. A VPictData without a handle counts as a bad argument, just as a null pointer does.
    EXPECT_EQ(CompressPictureWithQuickTime(nullptr, &destination, &settings), paramErr);
    EXPECT_EQ(CompressPictureWithQuickTime(&source, nullptr, &settings), paramErr);
    EXPECT_EQ(CompressPictureWithQuickTime(&source, &destination, nullptr), paramErr);
    EXPECT_EQ(CompressPictureWithQuickTime(&empty, &destination, &settings), paramErr);
    EXPECT_EQ(CompressPictureWithQuickTime(&source, &empty, &settings), paramErr);
}

} // namespace
