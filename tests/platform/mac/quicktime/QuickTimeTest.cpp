/*
 * Checks how the QuickTime calls answer when QuickTime is absent: the version query, the component
 * searches and the codec calls each report their own error or null.
 */
#include <kzmac/Gestalt.h>
#include <kzmac/QuickTime.h>

#include <gtest/gtest.h>

namespace {

TEST(QuickTime, IsNotInstalled) {
    // The outputs in these tests start at a value other than the expected one, so a zero or null
    // afterwards shows that the failing call cleared them.
    int32_t version = 1;
    EXPECT_EQ(Gestalt(0x7174696D /* 'qtim' */, &version), gestaltUndefSelectorErr);
    EXPECT_EQ(version, 0);

    const OSType kinds[][2] = {
        {StandardCompressionType, StandardCompressionSubType},
        {GraphicsImporterComponentType, 0},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(OpenDefaultComponent(k[0], k[1]), nullptr);
        ComponentDescription cd{k[0], k[1], 0, 0, 0};
        EXPECT_EQ(FindNextComponent(nullptr, &cd), nullptr);
    }
}

TEST(QuickTime, CompressionAndImportAnswerNoCodec) {
    EXPECT_EQ(CompressPicture(nullptr, nullptr, 512, 0x6A706567 /* 'jpeg' */), noCodecErr);
    FSSpec spec{};
    auto gi = reinterpret_cast<GraphicsImportComponent>(1);
    EXPECT_EQ(GetGraphicsImporterForFile(&spec, &gi), noCodecErr);
    EXPECT_EQ(gi, nullptr);
    auto pic = reinterpret_cast<PicHandle>(1);
    EXPECT_EQ(GraphicsImportGetAsPicture(nullptr, &pic), badComponentInstance);
    EXPECT_EQ(pic, nullptr);
    SCSpatialSettings settings{};
    EXPECT_EQ(SCGetInfo(nullptr, scSpatialSettingsType, &settings), badComponentInstance);
    EXPECT_EQ(SCRequestImageSettings(nullptr), badComponentInstance);
}

} // namespace
