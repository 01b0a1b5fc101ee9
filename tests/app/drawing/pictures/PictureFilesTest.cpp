// Picture files through the picture values: 'PICT' files load past their 512-byte header,
// other types and damaged pictures give no picture and error 600.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>

#include <string>

#include "../PictFixtures.h"
#include "ToolboxFiles.h"
#include "drawing/pictures/PictureFiles.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/system/VFile.h"

namespace {

using namespace kzpict;

// The tests write a small picture to a file in a test folder, stamp the file with a type and load
// it through VPictData, then compare the handle, the error and the bytes left on disk. Picture
// files have 512 bytes in front of the picture, so the helpers build the picture and the file
// around it separately. SetUp installs the picture file services before each fixture test, and
// TearDown removes them while the folder still exists. The last test needs no file and checks only
// the table from file type to image kind.
constexpr OSType kGifType = 0x47494620; // 'GIF '

class PictureFilesTest : public kztest::FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        InstallPictureFileServices();
    }
    void TearDown() override {
        RemovePictureFileServices();
        FileTestFolder::TearDown();
    }
    // A file of the bytes, of the type.
    void Write(const std::string& name, const Bytes& bytes, OSType type) {
        // The bytes come first because the type can be set only on a file that exists. Reading the
        // FInfo before changing fdType keeps its other fields. A failed ASSERT here leaves only
        // this helper, not the calling test.
        WriteBytes(name, std::string(bytes.begin(), bytes.end()));
        VFile file(Colon(name), 0, 0, 0);
        FSSpec spec{};
        file.GetFSSpec(&spec);
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        info.fdType = type;
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    }
    static Bytes Picture() {
        Bytes b = Header(10, 30);
        Clip(b, 10, 30);
        End(b);
        return b;
    }
    static Bytes InAFile(const Bytes& picture) {
        // The filler is 0x11 rather than 0, so a loader that started at byte 0 would give bytes
        // different from Picture().
        Bytes file(kPictFileHeaderSizeForTest, 0x11);
        file.insert(file.end(), picture.begin(), picture.end());
        return file;
    }
    static constexpr size_t kPictFileHeaderSizeForTest = 512;
};

TEST_F(PictureFilesTest, APictFileLoadsPastItsHeader) {
    Write("picture", InAFile(Picture()), kPictureFileType);
    VFile file(Colon("picture"), 0, 0, 0);
    VPictData picture;
    EXPECT_EQ(picture.LoadFromFile(&file), 0);
    EXPECT_EQ(kztest::HandleBytes(picture.GetHandle()), Picture());
    EXPECT_TRUE(picture.OwnsHandle());
    EXPECT_EQ(picture.GetWidth(), 30);
    EXPECT_EQ(picture.GetFirstError(), 0);
    const std::string before = ReadBytes("picture");
    EXPECT_EQ(before.size(), 512 + Picture().size()); // read only
}

TEST_F(PictureFilesTest, OtherFilesAndDamagedPicturesGiveNoPictureAndSixHundred) {
    Bytes cut = Picture();
    cut.resize(cut.size() - 4); // the end opcode out of reach
    Bytes unknown = Header(10, 30);
    Clip(unknown, 10, 30);
    Word(unknown, 0x0065); // an opcode the walk cannot skip, before the end
    End(unknown);
    struct Case {
        const char* name;
        Bytes bytes;
        OSType type;
    } cases[] = {
        {"gif", InAFile(Picture()), kGifType},
        {"cut", InAFile(cut), kPictureFileType},
        {"unknown", InAFile(unknown), kPictureFileType},
        {"header only", Bytes(512, 0), kPictureFileType},
        {"empty", Bytes(), kPictureFileType},
    };
    for (const Case& c : cases) {
        Write(c.name, c.bytes, c.type);
        VFile file(Colon(c.name), 0, 0, 0);
        // The value starts with an owned three-byte handle, so HasPicture() being false afterwards
        // shows that a failed load also drops the earlier picture.
        VPictData picture(kztest::NewHandleWith({1, 2, 3}), true);
        EXPECT_EQ(picture.LoadFromFile(&file), kImageErrorNotAPicture) << c.name;
        EXPECT_FALSE(picture.HasPicture()) << c.name;
        EXPECT_EQ(picture.GetFirstError(), kImageErrorNotAPicture) << c.name;
        EXPECT_EQ(ReadBytes(c.name), std::string(c.bytes.begin(), c.bytes.end())) << c.name;
    }
}

// A file that cannot be found gives the same error as a damaged one, so callers cannot tell the
// two apart by the code.
TEST_F(PictureFilesTest, AMissingFileIsNoPicture) {
    VFile file(Colon("missing"), 0, 0, 0);
    VPictData picture;
    EXPECT_EQ(picture.LoadFromFile(&file), kImageErrorNotAPicture);
    EXPECT_FALSE(picture.HasPicture());
}

TEST(ImageKindOfFileType, TheTypesOfTheParsers) {
    const struct {
        const char* type;
        int16_t kind;
    } cases[] = {{"PICT", 1},   {"EMF ", 2},   {"WMF ", 3},   {"DXF ", 4},
                 {"EPSF", 5},   {"BMP ", 100}, {"GIF ", 101}, {"PCX ", 102},
                 {"JPEG", 103}, {"TIFF", 104}, {"QTIM", 105}, {"TEXT", 0}};
    for (const auto& c : cases) {
        // The first character goes into the highest byte: "PICT" becomes 0x50494354. The trailing
        // space in names such as "EMF " is part of the type.
        const OSType type = static_cast<OSType>(c.type[0]) << 24 |
                            static_cast<OSType>(c.type[1]) << 16 |
                            static_cast<OSType>(c.type[2]) << 8 | static_cast<OSType>(c.type[3]);
        EXPECT_EQ(ImageKindOfFileType(type), c.kind) << c.type;
    }
}

} // namespace
