// Dialog placement: the centred rectangle, the request for no placement, positions saved in the
// preferences file and read back, modal dialogs placed anew, windows whose title strip is off
// the desktop, and the stored 'x001' bytes.
#include <gtest/gtest.h>
#include <kzmac/Folders.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <filesystem>

#include "Bytes.h"
#include "PascalStrings.h"
#include "PseudoTestSupport.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/SpecialFolders.h"
#include "dialogs/DialogPlacement.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

namespace fs = std::filesystem;
using kztest::PStr;

constexpr int16_t kModeless = 0;

DialogScreen Screen(int16_t toolBar) {
    DialogScreen s;
    s.main = Rect{0, 0, 768, 1024};
    s.toolBarHeight = toolBar;
    return s;
}

std::string Text(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
           "," + std::to_string(r.right);
}

class DialogPlacementTest : public kzpseudotest::PseudoTest {
protected:
    void SetUp() override {
        // The application's resources serve the folder names' conversions.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        PseudoTest::SetUp();
        fOwnIntl = gIntlManagerRoot == nullptr;
        if (fOwnIntl) CreateIntlManagerRoot(kLanguageNotSet); // folder names are texts
        ResetPreferenceResources();
        ResetSpecialFolders();
        ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
        fs::create_directories(Path("home/.local/share/Kz/Preferences"));
        kzplat::SetDomainRoot(kUserDomain, Path("home").c_str());
        fs::create_directories(Path("local"));
        kzplat::SetDomainRoot(kLocalDomain, Path("local").c_str());
    }
    void TearDown() override {
        ResetPreferenceResources();
        ResetSpecialFolders();
        if (fOwnIntl) DisposeIntlManagerRoot();
        PseudoTest::TearDown();
    }
    // Adds a named 'x001' holding these bytes to the preferences file.
    void AddPosition(const char* name, const kztest::Bytes& bytes) {
        ASSERT_TRUE(BeginPrefsResFile(fsRdWrPerm));
        const int16_t file = CurResFile();
        AddResource(kztest::NewHandleWith(bytes), kDialogPositionType,
                    Unique1ID(kDialogPositionType), PStr(name));
        ASSERT_EQ(noErr, ResError());
        UpdateResFile(file);
        EndPrefsResFile();
    }
    // The bytes of the named 'x001' of the preferences file; empty when there is none.
    kztest::Bytes StoredBytes(const char* name) {
        kztest::Bytes bytes;
        if (!BeginPrefsResFile(0)) return bytes;
        if (Handle h = Get1NamedResource(kDialogPositionType, PStr(name))) {
            LoadResource(h);
            bytes = kztest::HandleBytes(h);
        }
        EndPrefsResFile();
        return bytes;
    }
    int16_t CountPositions() {
        if (!BeginPrefsResFile(0)) return -1;
        const int16_t n = Count1Resources(kDialogPositionType);
        EndPrefsResFile();
        return n;
    }

    bool fOwnIntl = false;
};

TEST_F(DialogPlacementTest, ANewWindowIsCentredAThirdDownBelowTheToolBar) {
    // 1024 x 768: top = (768 - bar - height - 20) / 3 + 20 + bar, left = (1024 - width) / 2,
    // truncating towards zero.
    const struct {
        int16_t width, height, toolBar;
        Rect expected;
    } rows[] = {
        {400, 300, 0, {169, 312, 469, 712}},   // 448 / 3 = 149
        {400, 300, 30, {189, 312, 489, 712}},  // 418 / 3 = 139
        {400, 300, 50, {202, 312, 502, 712}},  // 398 / 3 = 132
        {201, 101, 22, {250, 411, 351, 612}},  // 625 / 3 = 208, 823 / 2 = 411
        {1024, 768, 0, {14, 0, 782, 1024}},    // -20 / 3 = -6
        {1100, 800, 30, {23, -38, 823, 1062}}, // -82 / 3 = -27, -76 / 2 = -38
        {1, 1, 0, {269, 511, 270, 512}},       // 747 / 3 = 249, 1023 / 2 = 511
    };
    for (const auto& row : rows) {
        DialogPlacementForm form;
        form.width = row.width;
        form.height = row.height;
        const Rect placed =
            PlaceDialogWindow(PStr("Sized"), kModeless, Rect{}, form, Screen(row.toolBar));
        EXPECT_EQ(Text(row.expected), Text(placed))
            << row.width << " x " << row.height << ", tool bar " << row.toolBar;
        EXPECT_EQ(Text(row.expected),
                  Text(CentredDialogRect(row.width, row.height, Screen(row.toolBar))));
    }
    // A size that is not positive is the form's default.
    DialogPlacementForm form;
    form.width = 0;
    form.height = -4;
    form.defaultWidth = 400;
    form.defaultHeight = 300;
    EXPECT_EQ("189,312,489,712",
              Text(PlaceDialogWindow(PStr("Sized"), kModeless, Rect{}, form, Screen(30))));
}

TEST_F(DialogPlacementTest, AGivenRectangleIsKeptAndMinusTenThousandAsksForNoPlacement) {
    DialogPlacementForm form;
    form.width = 400;
    form.height = 300;
    const Rect given{40, 60, 240, 360};
    EXPECT_EQ(Text(given), Text(PlaceDialogWindow(PStr("D"), kModeless, given, form, Screen(0))));
    const Rect none{0, 0, 0, kDialogNoPlacement};
    for (int16_t kind : {int16_t(0), kModalDialogKind, int16_t(2), int16_t(3)})
        EXPECT_EQ(Text(none), Text(PlaceDialogWindow(PStr("D"), kind, none, form, Screen(30))))
            << "kind " << kind;
    // A saved position still wins over the request.
    ASSERT_EQ(noErr, DialKzSaveWindowPosition(PStr("D"), kModeless, given, 0));
    EXPECT_EQ(Text(given), Text(PlaceDialogWindow(PStr("D"), kModeless, none, form, Screen(0))));
}

TEST_F(DialogPlacementTest, AModelessDialogReopensWhereItWasAndAModalOneIsPlacedAnew) {
    DialogPlacementForm form;
    form.width = 400;
    form.height = 300;
    const Rect centred = PlaceDialogWindow(PStr("DataWEDD"), kModeless, Rect{}, form, Screen(30));
    EXPECT_EQ("189,312,489,712", Text(centred)) << "nothing saved yet";

    const Rect moved{100, 50, 400, 450};
    Rect stored{};
    ASSERT_EQ(noErr, DialKzSaveWindowPosition(PStr("DataWEDD"), kModeless, moved, 30, &stored));
    EXPECT_EQ("70,50,370,450", Text(stored)) << "kept below the tool bar";
    EXPECT_EQ(Text(moved),
              Text(PlaceDialogWindow(PStr("DataWEDD"), kModeless, Rect{}, form, Screen(30))));
    // A taller tool bar keeps the window as far below it.
    EXPECT_EQ("120,50,420,450",
              Text(PlaceDialogWindow(PStr("DataWEDD"), kModeless, Rect{}, form, Screen(50))));
    // Saved again, the same resource is updated.
    const Rect again{200, 100, 500, 500};
    ASSERT_EQ(noErr, DialKzSaveWindowPosition(PStr("DataWEDD"), 2, again, 30));
    EXPECT_EQ(1, CountPositions());
    EXPECT_EQ(Text(again), Text(PlaceDialogWindow(PStr("DataWEDD"), 3, Rect{}, form, Screen(30))));
    // Another dialog gets a resource of its own; the first is untouched.
    ASSERT_EQ(noErr, DialKzSaveWindowPosition(PStr("selectsegs"), kModeless, moved, 30));
    EXPECT_EQ(2, CountPositions());
    EXPECT_EQ(Text(again),
              Text(PlaceDialogWindow(PStr("DataWEDD"), kModeless, Rect{}, form, Screen(30))));

    // A modal dialog saves nothing and never reads the saved position of its name.
    Rect untouched{1, 2, 3, 4};
    EXPECT_EQ(noErr,
              DialKzSaveWindowPosition(PStr("attention"), kModalDialogKind, moved, 30, &untouched));
    EXPECT_EQ("1,2,3,4", Text(untouched));
    EXPECT_TRUE(StoredBytes("attention").empty());
    EXPECT_EQ(2, CountPositions());
    EXPECT_EQ(Text(centred), Text(PlaceDialogWindow(PStr("DataWEDD"), kModalDialogKind, Rect{},
                                                    form, Screen(30))));
}

TEST_F(DialogPlacementTest, TheSavedBytesAreTheHandWrittenLayout) {
    // top 100, left 50, bottom 400, right 450 less a tool bar of 20, and a negative left.
    ASSERT_EQ(noErr,
              DialKzSaveWindowPosition(PStr("DataWEDD"), kModeless, Rect{120, 50, 420, 450}, 20));
    EXPECT_EQ("00 64 00 32 01 90 01 C2", kztest::ToHex(StoredBytes("DataWEDD")));
    ASSERT_EQ(noErr,
              DialKzSaveWindowPosition(PStr("StopIndexing"), 0, Rect{30, -200, 130, 100}, 0));
    EXPECT_EQ("00 1E FF 38 00 82 00 64", kztest::ToHex(StoredBytes("StopIndexing")));

    // And a position written by hand is read as those four words.
    AddPosition("PassBootList", kztest::Hex("00 50 00 28 01 2C 01 F4"));
    DialogPlacementForm form;
    form.width = 100;
    form.height = 100;
    EXPECT_EQ("80,40,300,500",
              Text(PlaceDialogWindow(PStr("PassBootList"), kModeless, Rect{}, form, Screen(0))));
    EXPECT_EQ("90,40,310,500",
              Text(PlaceDialogWindow(PStr("PassBootList"), kModeless, Rect{}, form, Screen(10))));
    // The form's automatic width and height size the saved rectangle.
    form.automaticWidth = true;
    EXPECT_EQ("80,40,300,140",
              Text(PlaceDialogWindow(PStr("PassBootList"), kModeless, Rect{}, form, Screen(0))));
    form.automaticHeight = true;
    EXPECT_EQ("80,40,180,140",
              Text(PlaceDialogWindow(PStr("PassBootList"), kModeless, Rect{}, form, Screen(0))));

    uint8_t bytes[kDialogPositionSize];
    EncodeDialogPosition(Rect{-1, 2, 32767, -32768}, bytes);
    EXPECT_EQ("FF FF 00 02 7F FF 80 00", kztest::ToHex(bytes, sizeof bytes));
}

TEST_F(DialogPlacementTest, APositionShorterThanEightBytesIsNone) {
    DialogPlacementForm form;
    form.width = 400;
    form.height = 300;
    for (const char* hex : {"00 64 00 32 01 90", "", "00 64 00 32 01 90 01"}) {
        const std::string name = std::string("Short ") + std::to_string(std::strlen(hex));
        AddPosition(name.c_str(), kztest::Hex(hex));
        Rect r{7, 7, 7, 7};
        EXPECT_FALSE(ReadDialogPosition(PStr(name), 0, &r)) << hex;
        EXPECT_EQ("7,7,7,7", Text(r));
        EXPECT_EQ("189,312,489,712",
                  Text(PlaceDialogWindow(PStr(name), kModeless, Rect{}, form, Screen(30))))
            << hex;
        uint8_t six[6] = {};
        EXPECT_FALSE(DecodeDialogPosition(six, sizeof six, &r));
    }
    // Saving over the short one makes it whole.
    ASSERT_EQ(noErr,
              DialKzSaveWindowPosition(PStr("Short 17"), kModeless, Rect{100, 50, 400, 450}, 0));
    EXPECT_EQ("00 64 00 32 01 90 01 C2", kztest::ToHex(StoredBytes("Short 17")));
    EXPECT_EQ("100,50,400,450",
              Text(PlaceDialogWindow(PStr("Short 17"), kModeless, Rect{}, form, Screen(0))));
    // An empty name is no dialog's.
    EXPECT_EQ(paramErr, DialKzSaveWindowPosition(PStr(""), kModeless, Rect{1, 1, 9, 9}, 0));
}

TEST_F(DialogPlacementTest, AWindowWhoseTitleStripIsOffTheDesktopIsBroughtBack) {
    DialogPlacementForm form;
    const struct {
        const char* name;
        Rect saved;
        int16_t toolBar;
        const char* expected;
    } rows[] = {
        // The strip 15 to 5 pixels above the top would be at -10..0: off the screen; centred on
        // the usable screen (1024 x 738 below a tool bar of 30).
        {"Above", {5, 100, 305, 500}, 0, "234,312,534,712"},
        {"Above bar", {5, 100, 305, 500}, 30, "249,312,549,712"},
        // Wholly to the right of the screen.
        {"Right", {100, 2000, 400, 2400}, 0, "234,312,534,712"},
        // Only 10 pixels of the window on the screen: the strip starts 10 in and misses it.
        {"Edge", {100, -390, 400, 10}, 0, "234,312,534,712"},
        // Too big to be centred: 10 pixels in from the top-left corner below the tool bar.
        {"Big", {-50, 0, 850, 1100}, 30, "40,10,940,1110"},
        // The strip just reaches the screen: kept.
        {"Low", {6, 100, 306, 500}, 0, "6,100,306,500"},
        {"Far left", {100, -380, 400, 20}, 0, "100,-380,400,20"},
    };
    for (const auto& row : rows) {
        Rect stored = row.saved;
        stored.top = int16_t(stored.top - row.toolBar);
        stored.bottom = int16_t(stored.bottom - row.toolBar);
        uint8_t bytes[kDialogPositionSize];
        EncodeDialogPosition(stored, bytes);
        AddPosition(row.name, kztest::Bytes(bytes, bytes + sizeof bytes));
        EXPECT_EQ(row.expected, Text(PlaceDialogWindow(PStr(row.name), kModeless, Rect{}, form,
                                                       Screen(row.toolBar))))
            << row.name;
    }
    // A desktop of two screens side by side keeps a window on the second one.
    RgnHandle desktop = NewRgn();
    RgnHandle second = NewRgn();
    SetRectRgn(desktop, 0, 22, 1024, 768);
    SetRectRgn(second, 1024, 0, 2048, 768);
    UnionRgn(desktop, second, desktop);
    DialogScreen screen = Screen(0);
    screen.desktop = desktop;
    EXPECT_EQ("100,2000,400,2400",
              Text(PlaceDialogWindow(PStr("Right"), kModeless, Rect{}, form, screen)));
    // The menu bar is not desktop: a strip under it is off.
    EXPECT_FALSE(TitleStripOnDesktop(Rect{20, 100, 300, 500}, screen));
    EXPECT_TRUE(TitleStripOnDesktop(Rect{28, 100, 300, 500}, screen));
    DisposeRgn(second);
    DisposeRgn(desktop);
}

TEST_F(DialogPlacementTest, TheCurrentScreenIsTheMainDevice) {
    const DialogScreen screen = CurrentDialogScreen();
    EXPECT_EQ("0,0,768,1024", Text(screen.main));
    EXPECT_EQ(0, screen.toolBarHeight) << "no tool bar in this test";
    ASSERT_NE(nullptr, screen.desktop);
    EXPECT_TRUE(TitleStripOnDesktop(Rect{100, 100, 300, 500}, screen));
}

} // namespace
