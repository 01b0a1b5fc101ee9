/*
 * Checks that palettes built from resources keep their entries, that malformed ones are refused,
 * and that palettes supply colours to the current port. The fixture puts resource 200 into a
 * temporary resource file, and tests add further ones under their own ids before asking
 * GetNewPalette for them. Colours are read either straight from a palette with GetEntryColor or
 * through PmForeColor and PmBackColor, which look at the window's palette, then the application
 * default, then the system palette.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Palettes.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include "Bytes.h"
#include "TempFolder.h"

namespace {

const unsigned char kNoName[1] = {0};

// Three entries, big-endian: red, green, blue, usage, tolerance, 6 bytes not used.
const char* const kThreeColours = R"(
    0003  0000 0000 0000 0000 0000 0000 0000
    FFFF 0000 0000  0002 0100  000000000000
    0000 8000 0000  0000 0000  000000000000
    1234 5678 9ABC  0008 0000  000000000000
)";

class Palettes : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = fFolder.Path("palettes.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        // AddResource writes to the current resource file, so the new file has to be open before
        // the first Add.
        fFile = kzplat::OpenResFileAtPath(path.c_str(), 0);
        ASSERT_GT(fFile, 0);
        Add(200, kThreeColours);
    }
    void TearDown() override { CloseResFile(fFile); }
    void Add(int16_t id, const char* hex) {
        Handle h = kztest::NewHandleWith(kztest::Hex(hex));
        ASSERT_NE(h, nullptr);
        // From here the Resource Manager owns the handle, so it is not disposed of; closing the
        // file releases it.
        AddResource(h, kPaletteResourceType, id, kNoName);
        ASSERT_EQ(ResError(), noErr);
    }
    kztest::TempFolder fFolder{"kzpal"};
    short fFile = 0;
};

bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(Palettes, APaletteHoldsTheResourcesEntriesInHostOrder) {
    PaletteHandle pal = GetNewPalette(200);
    ASSERT_NE(pal, nullptr);
    EXPECT_TRUE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(pal)));
    EXPECT_EQ((*pal)->pmEntries, 3);
    // The entries follow a 16-byte header, the same length as the eight words that open the
    // resource text.
    const ColorInfo* info = reinterpret_cast<const ColorInfo*>(reinterpret_cast<char*>(*pal) + 16);
    EXPECT_EQ(info[0].ciUsage, pmTolerant);
    EXPECT_EQ(info[0].ciTolerance, 0x0100);
    EXPECT_EQ(info[2].ciUsage, pmExplicit);
    const RGBColor expected[] = {{0xFFFF, 0, 0}, {0, 0x8000, 0}, {0x1234, 0x5678, 0x9ABC}};
    for (int16_t i = 0; i < 3; ++i) {
        RGBColor c{};
        GetEntryColor(pal, i, &c);
        EXPECT_TRUE(Same(c, expected[i])) << i;
    }
    // Entries outside the palette leave the colour alone.
    for (int16_t i : {-1, 3, 255}) {
        // The colour starts as 7, 7, 7, which no palette here contains, so a write of any entry
        // would show.
        RGBColor c{7, 7, 7};
        GetEntryColor(pal, i, &c);
        EXPECT_TRUE(Same(c, {7, 7, 7})) << i;
    }
    DisposePalette(pal);
    EXPECT_FALSE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(pal)));
    RGBColor c{7, 7, 7};
    GetEntryColor(pal, 0, &c); // disposed
    EXPECT_TRUE(Same(c, {7, 7, 7}));
    DisposePalette(pal); // ignored
}

TEST_F(Palettes, BrokenOrMissingPalettesGiveNone) {
    // The count says 4, which needs 16 + 4 × 16 = 80 bytes, but one entry follows, making 32.
    Add(201, "0004 0000 0000 0000 0000 0000 0000 0000  FFFF 0000 0000 0000 0000 000000000000");
    Add(202, "FFFF 0000 0000 0000 0000 0000 0000 0000");
    Add(203, "0000 0000");
    Add(204, "0000 0000 0000 0000 0000 0000 0000 0000"); // empty: no entries
    EXPECT_EQ(GetNewPalette(201), nullptr);              // shorter than its count
    EXPECT_EQ(GetNewPalette(202), nullptr);              // a negative count
    EXPECT_EQ(GetNewPalette(203), nullptr);              // no header
    EXPECT_EQ(GetNewPalette(999), nullptr);
    PaletteHandle empty = GetNewPalette(204);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ((*empty)->pmEntries, 0);
    RGBColor c{7, 7, 7};
    GetEntryColor(empty, 0, &c);
    EXPECT_TRUE(Same(c, {7, 7, 7}));
    DisposePalette(empty);
    // A handle that is no palette is refused.
    Handle other = NewHandleClear(64);
    GetEntryColor(reinterpret_cast<PaletteHandle>(other), 0, &c);
    EXPECT_TRUE(Same(c, {7, 7, 7}));
    DisposePalette(reinterpret_cast<PaletteHandle>(other));
    // The refused handle must survive DisposePalette, since it still belongs to the test, which
    // disposes of it next.
    EXPECT_TRUE(kzplat::IsLiveHandle(other));
    DisposeHandle(other);
}

TEST_F(Palettes, PortColoursComeFromTheWindowsPaletteThenTheDefault) {
    PaletteHandle pal = GetNewPalette(200);
    ASSERT_NE(pal, nullptr);
    WindowRef w = kzplat::NewTestWindow(Rect{100, 100, 200, 200});
    // PmForeColor and PmBackColor act on the current port, so the window's port must be set before
    // them.
    SetPort(GetWindowPort(w));
    RGBColor fore{}, back{};
    // Without any palette: the system palette's white and black.
    PmForeColor(0);
    PmBackColor(1);
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_TRUE(Same(fore, {0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_TRUE(Same(back, {0, 0, 0}));
    // The application's default palette.
    SetPalette(kPaletteAppDefaultWindow, pal, false);
    EXPECT_EQ(GetPalette(kPaletteAppDefaultWindow), pal);
    // The default palette serves as a fallback for colours but is not reported as the window's
    // own.
    EXPECT_EQ(GetPalette(w), nullptr);
    PmForeColor(2);
    GetForeColor(&fore);
    EXPECT_TRUE(Same(fore, {0x1234, 0x5678, 0x9ABC}));
    PmForeColor(3); // outside: unchanged
    GetForeColor(&fore);
    EXPECT_TRUE(Same(fore, {0x1234, 0x5678, 0x9ABC}));
    // The window's own palette comes first.
    Add(205, "0001 0000 0000 0000 0000 0000 0000 0000  0101 0202 0303 0000 0000 000000000000");
    PaletteHandle own = GetNewPalette(205);
    SetPalette(w, own, true);
    EXPECT_EQ(GetPalette(w), own);
    PmBackColor(0);
    GetBackColor(&back);
    EXPECT_TRUE(Same(back, {0x0101, 0x0202, 0x0303}));
    // Disposing of a palette detaches it everywhere.
    DisposePalette(own);
    EXPECT_EQ(GetPalette(w), nullptr);
    // With its own palette gone the window falls back to the application default, whose entry 0 is
    // pure red.
    PmBackColor(0);
    GetBackColor(&back);
    EXPECT_TRUE(Same(back, {0xFFFF, 0, 0}));
    DisposePalette(pal);
    EXPECT_EQ(GetPalette(kPaletteAppDefaultWindow), nullptr);
    kzplat::DisposeTestWindow(w);
}

} // namespace
