/*
 * Pins what the QuickTime wrappers answer on a system that lacks QuickTime: a zero version,
 * declined settings and a failed import. The import test writes a file into a temporary folder,
 * then turns its path into an FSRef and that into the FSSpec from which a VFile is built. Output
 * arguments start with known values, so both a write and a missing write show.
 */
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Gestalt.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/PictureCompression.h"
#include "toolbox/system/VFile.h"

namespace {

namespace fs = std::filesystem;

TEST(PictureCompression, QuickTimeIsMissingSoItsVersionIsZero) {
    EXPECT_EQ(ReadQuickTimeVersion(), gestaltUndefSelectorErr);
    EXPECT_EQ(GetQuickTimeVersion(), 0);
}

TEST(PictureCompression, WithoutQuickTimeNoSettingsAreAskedAndTheRecordStays) {
    ReadQuickTimeVersion();
    SCSpatialSettings settings{0x6A706567 /* 'jpeg' */, nullptr, 24, 512};
    EXPECT_FALSE(RequestCompressionSettings(&settings));
    EXPECT_EQ(settings.codecType, 0x6A706567u);
    EXPECT_EQ(settings.codec, nullptr);
    EXPECT_EQ(settings.depth, 24);
    EXPECT_EQ(settings.spatialQuality, 512u);
    EXPECT_FALSE(RequestCompressionSettings(nullptr));
}

TEST(PictureCompression, ImportWithoutImportersGivesNoPicture) {
    kztest::TempFolder temp("kzpict");
    const fs::path dir = temp.Path();
    std::ofstream(dir / "Picture.png") << "\x89PNG\r\n\x1a\n";
    FSRef ref;
    FSSpec spec{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>((dir / "Picture.png").c_str()), &ref,
                            nullptr),
              noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);

    // The second, zero-filled specification names no file, yet must give the same error as the
    // file just written.
    const FSSpec specs[] = {spec, FSSpec{}};
    for (const FSSpec& s : specs) {
        VFile file(s, 0, 0);
        int32_t error = 0;
        EXPECT_EQ(ImportPictureFile(file, &error), nullptr);
        EXPECT_EQ(error, kErrPictureImport);
        EXPECT_EQ(ImportPictureFile(file, nullptr), nullptr);
    }
}

} // namespace
