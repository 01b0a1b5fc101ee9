// The table descriptors of a swapped structure: the hand-written little-endian twins of the
// 'FIKz' fixtures (tests/fixtures/descriptors) convert to the big-endian images by the type's
// template and back, and read alike field by field.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>

#include "Bytes.h"
#include "dbfiles/PseudoResSwap.h"
#include "storage/Tables.h"
#include "storage/internal/file/SwapTemplates.h"

namespace {

using kztest::Bytes;

// Converts little-endian 'FIKz' descriptors in place and compares the result with big-endian
// fixtures of the same descriptors. The swap calls work from templates, so each test starts by
// opening the application's resources and loading ByteSwap.txt, and ends by disposing of the
// templates. One test compares raw bytes in both directions and tries a shortened descriptor. The
// other puts converted bytes into a handle and asks the descriptor accessors the same questions of
// it and of a native handle.
class TableDescriptorSwap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
        const std::string text = kztest::ReadFileText(std::string(KZ_APP_BUNDLE) +
                                                      "/Contents/Kz Extensions/ByteSwap.txt");
        ASSERT_EQ(noErr, LoadSwapTemplatesFromText(text.data(), text.size()))
            << LastSwapTemplateFailure().fReason << " at line " << LastSwapTemplateFailure().fLine;
    }
    void TearDown() override { DisposeSwapTemplates(); }
};

constexpr ResType kFIKz = 0x46494B7A;

TEST_F(TableDescriptorSwap, EachTwinConvertsToTheMemoryImageAndBack) {
    for (const char* name : {"table", "subtable1", "subtable2"}) {
        SCOPED_TRACE(name);
        const Bytes memory =
            kztest::FixtureHex(std::string("descriptors/FIKz-") + name + "-be.hex");
        const Bytes file = kztest::FixtureHex(std::string("descriptors/FIKz-") + name + "-le.hex");
        ASSERT_EQ(memory.size(), file.size());
        // If both images were equal, a swap that did nothing would pass the comparisons below.
        ASSERT_NE(memory, file);
        Bytes converted = file;
        // The swap works in place, so it runs on a copy and leaves the twin intact for the
        // comparison after the way back.
        SwapResourceToNative(true, kFIKz, int32_t(converted.size()), converted.data());
        EXPECT_FALSE(gSwapOverrun);
        EXPECT_EQ(kztest::ToHex(memory), kztest::ToHex(converted));
        SwapResourceToFile(true, kFIKz, int32_t(converted.size()), converted.data());
        EXPECT_EQ(kztest::ToHex(file), kztest::ToHex(converted));
        // A descriptor cut short converts what it holds and says it overran.
        Bytes cut(file.begin(), file.end() - 10);
        // The flag left true here has to be false again after the next name's conversion, so the
        // loop also shows that one call's overrun does not stick to the next.
        SwapResourceToNative(true, kFIKz, int32_t(cut.size()), cut.data());
        EXPECT_TRUE(gSwapOverrun);
    }
}

TEST_F(TableDescriptorSwap, TheConvertedTableReadsLikeTheNativeOne) {
    Bytes file = kztest::FixtureHex("descriptors/FIKz-table-le.hex");
    SwapResourceToNative(true, kFIKz, int32_t(file.size()), file.data());
    Handle swapped = kztest::NewHandleWith(file);
    Handle native = kztest::NewHandleWith(kztest::FixtureHex("descriptors/FIKz-table-be.hex"));
    // A fatal check, because the loop below asks for fields 1 to 13 by number and needs them all
    // to exist.
    ASSERT_EQ(13, DescriptorFieldCount(swapped));
    EXPECT_EQ(DescriptorFixedDataSize(native), DescriptorFixedDataSize(swapped));
    EXPECT_EQ(DescriptorTableNumber(native), DescriptorTableNumber(swapped));
    for (int32_t n = 1; n <= 13; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(GetFieldType(native, n), GetFieldType(swapped, n));
        EXPECT_EQ(FieldDataOffset(native, n), FieldDataOffset(swapped, n));
        EXPECT_EQ(FieldAlphaLength(native, n), FieldAlphaLength(swapped, n));
        EXPECT_EQ(FieldRelatedTable(native, n), FieldRelatedTable(swapped, n));
        EXPECT_EQ(FieldRelatedField(native, n), FieldRelatedField(swapped, n));
        EXPECT_EQ(FieldIndexNumber(native, n), FieldIndexNumber(swapped, n));
        EXPECT_EQ(FieldAttributes(native, n), FieldAttributes(swapped, n));
        EXPECT_EQ(FieldRelationFlags(native, n), FieldRelationFlags(swapped, n));
        EXPECT_EQ(FieldHidden(native, n), FieldHidden(swapped, n));
        EXPECT_EQ(SubtableDefinitionId(native, n), SubtableDefinitionId(swapped, n));
        int16_t a[kMaxRelationPathDepth], b[kMaxRelationPathDepth];
        EXPECT_EQ(FieldRelationPath(native, n, a), FieldRelationPath(swapped, n, b));
        EXPECT_EQ(a[0], b[0]);
    }
    DisposeHandle(swapped);
    DisposeHandle(native);
}

} // namespace
