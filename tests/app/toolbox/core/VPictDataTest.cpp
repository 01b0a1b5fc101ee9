// Picture values: their stream format (with and without the 'VVAL' header), their hex text,
// ownership of the handle, sizes, refused counts and memory failures.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <string>

#include "Bytes.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VStream.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// A picture of frame (1, 2, 11, 32): 30 wide, 10 high, then the end opcode.
const Bytes kPicture = Hex("000E 0001 0002 000B 0020 00FF");

// Returns what the value writes as plain bytes. With kStreamTagValue the value puts 8 header bytes
// in front; with 0 it starts at the count. The handle is filled by the stream, read after closing
// and then disposed of here, so callers have nothing to free.
Bytes Saved(VObject& value, uint32_t tag) {
    Handle out = nullptr;
    VHandleStream stream(&out);
    EXPECT_EQ(stream.OpenWriting(), 0);
    EXPECT_EQ(value.SaveToStream(&stream, tag), 0);
    EXPECT_EQ(stream.CloseWriting(true), 0);
    Bytes bytes = kztest::HandleBytes(out);
    DisposeHandle(out);
    return bytes;
}

// Loads from a stream over the bytes, the load's nth allocation failing (0: none); answers the
// result, where the stream stood and how many allocations the load asked for.
int32_t Loaded(VObject& value, const Bytes& bytes, int32_t* position = nullptr, long failAt = 0,
               long* allocations = nullptr) {
    VPtrStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(stream.OpenReading(), 0);
    // Armed after the stream is open, so allocations made by OpenReading neither fail nor count.
    // It is switched off again below, so the rest of the test allocates normally.
    kzplat::FailStep(kzplat::StepKind::Allocation, failAt);
    const int32_t result = value.LoadFromStream(&stream, 0);
    if (allocations) *allocations = kzplat::StepsCounted(kzplat::StepKind::Allocation);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    if (position) *position = stream.GetPos();
    return result;
}

TEST(VPictData, TheStreamFormatIsWrittenAsLaidOut) {
    VPictData picture(kPicture.data(), static_cast<int32_t>(kPicture.size()));
    // The two header longs come first, then the count 0x0C for the 12 bytes of kPicture, then the
    // bytes themselves.
    EXPECT_EQ(Saved(picture, kStreamTagValue),
              Hex("0000000A 00000001 0000000C 000E 0001 0002 000B 0020 00FF"));
    EXPECT_EQ(Saved(picture, 0), Hex("0000000C 000E 0001 0002 000B 0020 00FF"));
    VPictData empty;
    // An empty picture is still written as a count of 0, so a reader finds a complete value.
    EXPECT_EQ(Saved(empty, kStreamTagValue), Hex("0000000A 00000001 00000000"));
    EXPECT_EQ(Saved(empty, 0), Hex("00000000"));
}

TEST(VPictData, TheStreamFormatRoundTrips) {
    VPictData picture;
    int32_t position = 0;
    EXPECT_EQ(Loaded(picture, Hex("0000000C 000E 0001 0002 000B 0020 00FF 7777"), &position), 0);
    // 4 bytes of count and 12 of data are used; the trailing 7777 stays unread for whatever
    // follows in the stream.
    EXPECT_EQ(position, 16);
    EXPECT_EQ(kztest::HandleBytes(picture.GetHandle()), kPicture);
    EXPECT_TRUE(picture.OwnsHandle());
    // The frame's words are top 1, left 2, bottom 11 and right 32, so the width is 32 - 2 and the
    // height 11 - 1.
    EXPECT_EQ(picture.GetWidth(), 30);
    EXPECT_EQ(picture.GetHeight(), 10);
    int32_t w = 0, h = 0;
    picture.GetSize(&w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(Saved(picture, 0), Hex("0000000C 000E 0001 0002 000B 0020 00FF"));
    // Loading again resizes the owned handle.
    EXPECT_EQ(Loaded(picture, Hex("00000002 ABCD")), 0);
    EXPECT_EQ(kztest::HandleBytes(picture.GetHandle()), Hex("ABCD"));
    EXPECT_EQ(picture.GetWidth(), 0); // shorter than a frame
    // A count of 0 is valid and removes the picture held before, unlike the refused counts in the
    // next test.
    EXPECT_EQ(Loaded(picture, Hex("00000000")), 0);
    EXPECT_FALSE(picture.HasPicture());
}

TEST(VPictData, CountsPastTheStreamsEndOrNegativeAreRefusedAndChangeNothing) {
    // The first count claims 13 bytes where 12 follow, the second is -1, and the third is the
    // largest positive count with no data at all.
    for (const char* bytes :
         {"0000000D 000E 0001 0002 000B 0020 00FF", "FFFFFFFF 00", "7FFFFFFF"}) {
        VPictData picture(kPicture.data(), static_cast<int32_t>(kPicture.size()));
        Handle before = picture.GetHandle();
        // Starts at -1 so that a 0 must come from Loaded. It shows that the count is refused
        // before memory is asked for.
        long allocations = -1;
        EXPECT_EQ(Loaded(picture, Hex(bytes), nullptr, 0, &allocations), kImageErrorCount) << bytes;
        EXPECT_EQ(allocations, 0) << bytes;
        EXPECT_EQ(picture.GetHandle(), before) << bytes;
        EXPECT_EQ(kztest::HandleBytes(picture.GetHandle()), kPicture) << bytes;
    }
}

// The image base's reading, through a value that keeps its data in a byte string.
class BytesImage final : public VImageData {
public:
    VValue* Clone() const override { return nullptr; }
    bool IsComparable() const override { return false; }
    VValueKind GetValueKind() const override { return VValueKind::Picture; }
    int32_t CompareTo(const VValue*, bool, int32_t) const override { return 0; }
    // Gives a kind other than a picture's own, which the copy test below relies on to reach the
    // conversion path.
    int16_t GetImageKind() const override { return kImageKindConverted; }
    bool HasPicture() const override { return !data.empty(); }
    int32_t GetWidth() const override { return 0; }
    int32_t GetHeight() const override { return 0; }
    void GetSize(int32_t*, int32_t*) const override {}
    Handle GetHandle() const override { return nullptr; }
    Handle DetachHandle() override { return nullptr; }
    void SetHandle(Handle, bool) override {}
    // Replaces the old bytes with a copy of the new ones. This is where the data read by the base
    // class arrives, so data shows whether a load got that far.
    void SetData(const void* bytes, int32_t count) override {
        const auto* p = static_cast<const uint8_t*>(bytes);
        data.assign(p, p + count);
    }
    void CopyFromImage(const VImageData*) override {}
    int32_t LoadFromFile(VFile*) override { return 0; }
    int32_t WriteHexData(VStream*) const override { return 0; }
    int32_t ReadHexData(VStream*, uint8_t) override { return 0; }
    int32_t GetDataSize() const override { return static_cast<int32_t>(data.size()); }
    Bytes data;
};

TEST(VImageData, ABlockThatCannotBeHadAnswersOneHundredAndKeepsTheStreamInStep) {
    BytesImage image;
    image.data = Hex("01");
    int32_t position = 0;
    EXPECT_EQ(Loaded(image, Hex("00000003 AABBCC 99"), &position, 1), kImageErrorMemory);
    // The count's 4 bytes and the 3 data bytes are passed over even though no block could be had,
    // so a reader could go on at 99.
    EXPECT_EQ(position, 7);
    EXPECT_EQ(image.data, Hex("01"));
    EXPECT_EQ(Loaded(image, Hex("00000003 AABBCC")), 0);
    EXPECT_EQ(image.data, Hex("AABBCC"));
    // Claims 4 bytes where 3 follow; the next count is negative as a signed 32-bit number. Both
    // are refused and leave the data of the last good load.
    EXPECT_EQ(Loaded(image, Hex("00000004 AABBCC")), kImageErrorCount);
    EXPECT_EQ(Loaded(image, Hex("80000000")), kImageErrorCount);
    EXPECT_EQ(image.data, Hex("AABBCC"));
}

TEST(VPictData, AHandleThatCannotBeMadeAnswersOneHundred) {
    VPictData picture;
    // The first allocation of the load fails, and the value stays empty instead of holding a
    // handle without data.
    EXPECT_EQ(Loaded(picture, Hex("00000002 ABCD"), nullptr, 1), kImageErrorMemory);
    EXPECT_FALSE(picture.HasPicture());
}

TEST(VPictData, AHandleNotOwnedIsForgottenAndADetachedOneOutlivesTheValue) {
    Handle borrowed = kztest::NewHandleWith(kPicture);
    {
        VPictData picture(borrowed, false);
        EXPECT_EQ(Loaded(picture, Hex("00000002 ABCD")), 0);
        // Resizing the borrowed handle would change memory that belongs to someone else, so the
        // load makes a new handle and the value owns that one.
        EXPECT_NE(picture.GetHandle(), borrowed);
        EXPECT_TRUE(picture.OwnsHandle());
    }
    EXPECT_EQ(kztest::HandleBytes(borrowed), kPicture); // still alive, unchanged
    Handle detached = nullptr;
    {
        // This time the value owns the handle. Detaching passes it back, and the value's
        // destructor at the closing brace must then leave it alone.
        VPictData picture(borrowed, true);
        detached = picture.DetachHandle();
        EXPECT_FALSE(picture.HasPicture());
        EXPECT_FALSE(picture.OwnsHandle());
    }
    EXPECT_EQ(detached, borrowed);
    EXPECT_EQ(kztest::HandleBytes(detached), kPicture);
    // After DetachHandle the test is the owner, so it frees the handle, once.
    DisposeHandle(detached);
}

TEST(VPictData, HexTextRoundTrips) {
    VPictData picture(kPicture.data(), static_cast<int32_t>(kPicture.size()));
    Handle out = nullptr;
    VHandleStream stream(&out);
    ASSERT_EQ(stream.OpenWriting(), 0);
    EXPECT_EQ(picture.WriteHexData(&stream), 0);
    stream.CloseWriting(true);
    const Bytes hex = kztest::HandleBytes(out);
    DisposeHandle(out);
    // The writer gives upper case digits with no spaces, line ends or terminator.
    EXPECT_EQ(std::string(hex.begin(), hex.end()), "000E00010002000B002000FF");

    // Lower case, line ends anywhere (also between two digits), then the terminator.
    const std::string written = "00\r0e0001\n0002000B00\r\n2000F\nF;7788";
    const Bytes input(written.begin(), written.end());
    VPictData read;
    VPtrStream in(input.data(), static_cast<int32_t>(input.size()));
    ASSERT_EQ(in.OpenReading(), 0);
    EXPECT_EQ(read.ReadHexData(&in, ';'), 0);
    EXPECT_EQ(kztest::HandleBytes(read.GetHandle()), kPicture);
    // Reading stops just past the terminator and leaves 7788 in the stream.
    EXPECT_EQ(in.GetPos(), static_cast<int32_t>(written.find(';') + 1));
    EXPECT_TRUE(read.OwnsHandle());
}

TEST(VPictData, CopiesFromImagesByTheirKind) {
    VPictData source(kPicture.data(), static_cast<int32_t>(kPicture.size()));
    VPictData copy(&source);
    // The copy has a handle of its own, so both values can dispose of theirs without freeing the
    // same one twice.
    EXPECT_NE(copy.GetHandle(), source.GetHandle());
    EXPECT_EQ(kztest::HandleBytes(copy.GetHandle()), kPicture);
    EXPECT_TRUE(copy.OwnsHandle());
    // Without an engine an image of another kind converts to nothing.
    BytesImage other;
    // The source holds a byte, so the empty result comes from the conversion and not from an empty
    // source.
    other.data = Hex("01");
    VPictData converted(&other);
    EXPECT_FALSE(converted.HasPicture());
    VPicture shape(new VPictData(kPicture.data(), static_cast<int32_t>(kPicture.size())));
    EXPECT_EQ(shape.GetWidth(), 30);
    EXPECT_EQ(shape.GetHeight(), 10);
}

TEST(VPictData, ErrorsKeepTheFirstAndTheLast) {
    VPictData picture;
    picture.SetError(0);
    EXPECT_EQ(picture.GetFirstError(), 0);
    picture.SetError(600);
    // A success between two failures does not clear the first error, and the leading 0 above was
    // not taken as one either.
    picture.SetError(0);
    picture.SetError(100);
    EXPECT_EQ(picture.GetFirstError(), 600);
    EXPECT_EQ(picture.GetLastError(), 100);
    // Without an importer a file gives no picture and 600.
    VPictData loaded;
    EXPECT_EQ(loaded.LoadFromFile(nullptr), kImageErrorNotAPicture);
}

} // namespace
