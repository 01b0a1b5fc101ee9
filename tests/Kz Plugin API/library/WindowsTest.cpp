// Windows, tips, the Edit menu, the web server hooks, editors and dialogs, with the host's
// answers scripted.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "LibraryTest.h"

namespace kztest {
namespace {

using WindowsTest = LibraryTest;

std::string NameOf(const EngineBlock& b) {
    return std::string(reinterpret_cast<const char*>(b.fName + 1), b.fName[0]);
}

TEST_F(WindowsTest, APluginWindowsRectangleTravelsPackedInTwoLongs) {
    ServeConversions();
    kzfixture::Answer(67, [](EngineBlock& b) { b.fHandle = reinterpret_cast<PA_Handle>(0x77); });
    EXPECT_EQ(PA_OpenPluginWindow("area", "Title", PA_Rect{10, 20, 110, 220}), 0x77);
    EngineBlock sent = CallsOf(67).back();
    EXPECT_EQ(+sent.fParam1, 10 * 65536 + 20);
    EXPECT_EQ(+sent.fParam2, 110 * 65536 + 220);
    EXPECT_STREQ(reinterpret_cast<const char*>(sent.fString), "area");
    EXPECT_EQ(NameOf(sent), "Title");
    PA_OpenPluginWindow("area", "Title", PA_Rect{10, -1, 110, 220});
    EXPECT_EQ(+CallsOf(67).back().fParam1, 10 * 65536 - 1);
}

TEST_F(WindowsTest, TheEditMenuFlagsAddUpInTheirOrder) {
    PA_UpdateEditMenu(0, 0, 1, 0, 1, 0, 0);
    EXPECT_EQ(+CallsOf(307).back().fParam1, 4 + 16);
    PA_UpdateEditMenu(1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(+CallsOf(307).back().fParam1, 127);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(WindowsTest, GoingToAnInterprocessAreaSendsTheNameWithoutItsPrefix) {
    ServeConversions();
    PA_GotoArea("<>vShared");
    EXPECT_EQ(NameOf(CallsOf(306).back()), "vShared");
    EXPECT_EQ(+CallsOf(306).back().fParam1, 1);
    PA_GotoArea("vLocal");
    EXPECT_EQ(+CallsOf(306).back().fParam1, 0);
}

TEST_F(WindowsTest, ATipSendsItsPositionWheneverOneIsGiven) {
    ServeConversions();
    PA_CreateTip("help", 0, 30, 40, PA_Rect{1, 2, 3, 4});
    EngineBlock sent = CallsOf(305).back();
    EXPECT_EQ(+sent.fParam2, 0x57484552); // 'WHER'
    EXPECT_EQ(+sent.fParam3, 30);
    EXPECT_EQ(+sent.fParam4, 40);
    EXPECT_EQ(+sent.fLongint, 0x54495053); // 'TIPS'
    EXPECT_EQ(NameOf(sent), "help");
    PA_CreateTip("help", 0, -1, -1, PA_Rect{1, 2, 3, 4});
    sent = CallsOf(305).back();
    EXPECT_EQ(+sent.fParam2, 0);
    EXPECT_NE(+sent.fParam1, 0); // the rectangle always goes
}

TEST_F(WindowsTest, ANewWindowSetsTheNextLevelThenMakesTheWindow) {
    ServeConversions();
    kzfixture::Answer(357, [](EngineBlock&) {});
    kzfixture::Answer(379, [](EngineBlock& b) { b.fHandle = reinterpret_cast<PA_Handle>(0x99); });
    EXPECT_EQ(PA_NewWindow(PA_Rect{0, 0, 100, 100}, eWL_Palette, 4, "Tools", 1), 0x99);
    EXPECT_EQ(+CallsOf(357).back().fParam1, eWL_Palette);
    const EngineBlock made = CallsOf(379).back();
    EXPECT_EQ(+made.fParam2, 4);
    EXPECT_EQ(+made.fParam3, 1);
    EXPECT_EQ(NameOf(made), "Tools");
}

TEST_F(WindowsTest, UnservedWebAndPictureServicesAnswerTheirPresets) {
    ServeHandles();
    ServeConversions();
    char name[256] = "x";
    int32_t context = 5, sub = 5;
    PA_GetWebContext(&context, &sub, name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(context, 0);
    EXPECT_EQ(PA_GetWebTimeOut(), 0);
    EXPECT_EQ(+CallsOf(177).back().fParam1, -1);
    // The copy of the picture is freed whether a GIF came back or not.
    EXPECT_EQ(PA_PictureToGIF("PICT", 4), nullptr);
    EXPECT_EQ(+CallsOf(254).back().fParam2, 0x47494620);
    EXPECT_EQ(+CallsOf(434).back().fParam1, 2);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(WindowsTest, ARequestGivesBackTheEditedValue) {
    ServeConversions();
    kzfixture::Answer(407, [](EngineBlock& b) {
        auto* value = reinterpret_cast<uint8_t*>(b.fParam2);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(value + 1), value[0]), "old");
        value[0] = 3;
        std::memcpy(value + 1, "new", 3);
        b.fManyToOne = 1;
    });
    char value[256] = "old";
    EXPECT_EQ(PA_Request("Name?", value, "OK", "Cancel"), 1);
    EXPECT_STREQ(value, "new");
    EXPECT_NE(+CallsOf(407).back().fParam3, 0);
}

TEST_F(WindowsTest, AnAcceptedFormulaComesBackIntoTheBuffer) {
    ServeHandles();
    ServeConversions();
    kzfixture::Answer(248, [](EngineBlock& b) {
        SetHandleSize(reinterpret_cast<Handle>(b.fHandle), 5);
        std::memcpy(*b.fHandle, "[a]+1", 5);
        b.fParam1 = 1;
    });
    char text[16] = "[a]";
    int32_t len = 3;
    EXPECT_EQ(PA_FormulaEditor(2, text, &len), 1);
    EXPECT_EQ(len, 5);
    EXPECT_EQ(std::string(text, 5), "[a]+1");
    // Refused: the buffer stays.
    kzfixture::Answer(248, [](EngineBlock& b) { b.fParam1 = 0; });
    EXPECT_EQ(PA_FormulaEditor(2, text, &len), 0);
    EXPECT_EQ(std::string(text, 5), "[a]+1");
}

} // namespace
} // namespace kztest
