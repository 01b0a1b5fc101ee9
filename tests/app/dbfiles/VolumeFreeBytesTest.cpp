/*
 * Compares a volume's free byte count with an independent statvfs reading, then checks the answer
 * for an unknown volume and the same query made through the storage engine's services. The last
 * test first clears those services, then installs the folder ones and removes them again at the
 * end.
 */
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>
#include <sys/statvfs.h>

#include <cstdint>

#include "dbfiles/PreferenceResources.h"
#include "dbfiles/SpecialFolders.h"
#include "storage/StorageServices.h"
#include "storage/internal/tables/SpaceAllocation.h"

namespace {

constexpr int16_t kStartupVolume = -100;
constexpr int64_t kVolumeFreeBytesLimit = 0x7FFFFFFE;

int64_t StatvfsFreeBytes(const char* path) {
    struct statvfs s;
    // -1 tells a failed call apart from a full disk, which gives 0.
    if (statvfs(path, &s) != 0) return -1;
    return int64_t(s.f_bavail) * int64_t(s.f_frsize);
}

TEST(VolumeFreeBytes, TheStartupVolumesFreeSpaceClampedTo31Bits) {
    kzplat::ResetForTest();
    int32_t bytes = -1;
    ASSERT_EQ(GetVolumeFreeBytes(kStartupVolume, &bytes), noErr);
    const int64_t model = StatvfsFreeBytes("/");
    ASSERT_GE(model, 0);
    // With 500 GB free the model becomes the limit, 2147483646, before it is compared.
    const int64_t clamped = model > kVolumeFreeBytesLimit ? kVolumeFreeBytesLimit : model;
    EXPECT_GE(bytes, 0);
    EXPECT_LE(bytes, kVolumeFreeBytesLimit);
    // Other processes write meanwhile: the two readings agree within 64 MB.
    EXPECT_LT(std::llabs(clamped - bytes), 64ll * 1024 * 1024);
}

TEST(VolumeFreeBytes, AnUnknownVolumeAnswersItsError) {
    kzplat::ResetForTest();
    // A nonzero start shows that the call itself stores 0 on failure.
    int32_t bytes = 12345;
    EXPECT_NE(GetVolumeFreeBytes(-32000, &bytes), noErr);
    EXPECT_EQ(bytes, 0);
}

TEST(VolumeFreeBytes, TheStorageEngineAsksThroughTheInstalledServices) {
    kzplat::ResetForTest();
    int32_t bytes = 0;
    SetStorageFileServices(nullptr);
    EXPECT_EQ(StorageFileServices().GetVolumeFreeBytes(kStartupVolume, &bytes), nsvErr);
    InstallFolderServices();
    EXPECT_EQ(StorageFileServices().GetVolumeFreeBytes(kStartupVolume, &bytes), noErr);
    EXPECT_GT(bytes, 0);
    // Without an open structure a structure preference reads as its default.
    EXPECT_EQ(StorageFileServices().GetPrefByte(kPrefSegmentGrow, -1, 7), 7);
    // Another default, 0, shows that the answer follows the argument.
    EXPECT_EQ(GetPrefByte(kPrefSegmentGrow, -1, 0), 0);
    RemoveFolderServices();
}

} // namespace
