// The look manager as the application reaches it: handlers by look number, the look settings a
// structure gives, the free functions over gLookManager, the colour functions, and the making of
// the manager through drawing's looks interface, with every allocation failing in turn.
#include <gtest/gtest.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include "Bytes.h"
#include "FailEachStep.h"
#include "PseudoTestSupport.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureOpen.h"
#include "drawing/DrawingServices.h"
#include "drawing/DrawingShellServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/quickdraw/StandardColors.h"
#include "looks/core/LooksInstallation.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/ShellStructureOpen.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// Checks how a look number becomes a handler, and how a structure's settings choose the default
// and current looks. Some tests build a VI_Manager of their own; the others go through
// gLookManager, which the free functions and the drawing and shell interfaces act on. A look's
// number and the number its handler reports can differ: look 6 reports 5 and look 7 reports 1, so
// several tests compare handler pointers instead of numbers. The application's manager is deleted
// after each test, even one stopped by a failed assertion, so none is carried into the next.
class LookManagerTest : public ::testing::Test {
protected:
    void TearDown() override { DisposeLookManager(); }
};

TEST_F(LookManagerTest, HandlersByLookNumberAndTheNumbersTheyReport) {
    VI_Manager manager;
    ASSERT_TRUE(manager.IsComplete());
    // Look 6, the handler that a manager made without settings gives for numbers outside 1 to 7.
    VI_Handler* const fallback = manager.GetHandler(kDefaultThemeLook);
    struct Case {
        int16_t look;
        int16_t reported;
    } const cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 5}, {7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        VI_Handler* handler = manager.GetHandler(c.look);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(manager.ResolveHandler(handler), c.reported);
        // Only look 6 may share the fallback's object. Without this check, a valid number wrongly
        // treated as unknown could pass, since looks 5 and 6 both report 5.
        EXPECT_EQ(handler == fallback, c.look == kDefaultThemeLook);
    }
    // The two theme instances are two objects; list boxes bind the one of look 6.
    EXPECT_NE(manager.GetHandler(5), manager.GetHandler(6));
    EXPECT_EQ(manager.GetListBoxHandler(), manager.GetHandler(6));
    for (int16_t look : {0, 8, -1, -100, 200}) {
        SCOPED_TRACE(look);
        EXPECT_EQ(manager.GetHandler(look), fallback);
    }
    // Null is the current handler, -1 the default look.
    EXPECT_EQ(manager.ResolveHandler(nullptr), 5);
    // The default marker resolves to the look setting, 6, whereas passing the handler of look 6
    // itself gives the reported number, 5.
    EXPECT_EQ(manager.ResolveHandler(DefaultLookHandler()), kDefaultThemeLook);
}

TEST_F(LookManagerTest, TheStructuresLookSettings) {
    struct Case {
        const char* name;
        StructureLookSettings settings;
        int16_t structureLook, defaultLook, current;
    };
    // Settings of an open structure. A look value counts only when its has-flag is true, and the
    // header flag decides only when the default look is missing: 0 then gives look 1, and 1 gives
    // look 6.
    auto open = [](bool has2, int8_t look2, bool has3, int8_t look3, uint8_t flag) {
        StructureLookSettings s;
        s.structureOpen = true;
        s.hasStructureLook = has2;
        s.structureLook = look2;
        s.hasDefaultLook = has3;
        s.defaultLook = look3;
        s.headerFlag = flag;
        return s;
    };
    // Takes the settings by value and adds the current-look byte, so a case can show whether that
    // byte overrides the stored looks 4 and 3 (as 2 does) or leaves them in force (as -1 does).
    auto withCurrent = [](StructureLookSettings s, int8_t current) {
        s.hasCurrentLook = true;
        s.currentLook = current;
        return s;
    };
    const Case cases[] = {
        {"no structure", StructureLookSettings{}, 6, 6, 5},
        {"Look 3 missing, header flag 0", open(true, 2, false, 0, 0), 2, 1, 1},
        {"Look 3 missing, header flag set", open(true, 2, false, 0, 1), 2, 6, 5},
        {"Look 3 of -1", open(true, 2, true, -1, 0), 2, 6, 5},
        {"Look 3 of 4", open(true, 2, true, 4, 0), 2, 4, 4},
        {"Look 2 of -1", open(true, -1, true, 3, 0), 6, 3, 3},
        {"Look 2 missing", open(false, 0, true, 3, 0), 6, 3, 3},
        // The current-look byte is the look number itself and becomes both settings.
        {"current look 2", withCurrent(open(true, 4, true, 3, 0), 2), 2, 2, 2},
        {"current look -1", withCurrent(open(true, 4, true, 3, 0), -1), 4, 3, 3},
        // A crafted byte that names no look counts as not set.
        {"Look 2 of 8", open(true, 8, true, 3, 0), 6, 3, 3},
        {"Look 2 of 0", open(true, 0, true, 3, 0), 6, 3, 3},
        {"Look 3 of 9", open(true, 2, true, 9, 0), 2, 6, 5},
        {"Look 3 of -2", open(true, 2, true, -2, 0), 2, 6, 5},
        {"Look 3 of 127", open(true, 2, true, 127, 0), 2, 6, 5},
        {"current look 8", withCurrent(open(true, 4, true, 3, 0), 8), 4, 3, 3},
        {"current look -128", withCurrent(open(true, 4, true, 3, 0), -128), 4, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings enter through the constructor, so each case needs a new manager.
        VI_Manager manager(c.settings);
        // Selector 3 reads the structure look, and 4 and -1 the default look. Selector 0 answers 5
        // in every case here, whatever the looks are.
        EXPECT_EQ(manager.GetLookSetting(3), c.structureLook);
        EXPECT_EQ(manager.GetLookSetting(4), c.defaultLook);
        EXPECT_EQ(manager.GetLookSetting(-1), c.defaultLook);
        EXPECT_EQ(manager.GetLookSetting(0), 5);
        // The current look starts as the default look but is given as its handler's reported
        // number, so a default of 6 appears here as 5.
        EXPECT_EQ(manager.ResolveHandler(nullptr), c.current);
        EXPECT_EQ(manager.ResolveHandler(DefaultLookHandler()), c.defaultLook);
        EXPECT_EQ(manager.GetHandler(0), manager.GetHandler(c.defaultLook));
        // Unknown numbers fall back to the default from the settings, not to a fixed look: with
        // Look 3 of 4, number 8 gives the handler of look 4.
        EXPECT_EQ(manager.GetHandler(8), manager.GetHandler(c.defaultLook));
        // Every look the settings name has a handler.
        EXPECT_NE(manager.GetCurrent(), nullptr);
        EXPECT_NE(manager.GetHandler(0), nullptr);
    }
}

TEST_F(LookManagerTest, TheFreeFunctionsWorkOnTheApplicationsManager) {
    CreateLookManager();
    ASSERT_NE(gLookManager, nullptr);
    // Kept to show that a second creation leaves the first manager in place; replacing it would
    // leave handler pointers taken earlier dangling.
    VI_Manager* const made = gLookManager;
    CreateLookManager(); // one manager per application
    EXPECT_EQ(gLookManager, made);
    EXPECT_EQ(GetLookNumber(gLookManager->GetHandler(6)), 5);
    EXPECT_EQ(GetLookNumber(gLookManager->GetHandler(7)), 1);
    struct Case {
        int16_t set;
        // These handlers belong to the manager, so the table may be used only until
        // DisposeLookManager below.
        VI_Handler* current;
    } const cases[] = {
        {3, gLookManager->GetHandler(3)}, {-1, gLookManager->GetHandler(6)},
        {1, gLookManager->GetHandler(1)}, {9, gLookManager->GetHandler(6)},
        {7, gLookManager->GetHandler(7)}, {0, gLookManager->GetHandler(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        SetCurrentLook(c.set);
        // The pointer tells apart looks that report the same number, such as 1 and 7; the number
        // alone would not.
        EXPECT_EQ(gLookManager->GetCurrent(), c.current);
        EXPECT_EQ(GetLookNumber(nullptr), c.current->LookNumber());
    }
    // The last case left the handler of look 6 current, which reports 5, yet the default marker
    // still answers with the setting, 6.
    EXPECT_EQ(GetLookNumber(DefaultLookHandler()), 6);
    DisposeLookManager();
    EXPECT_EQ(gLookManager, nullptr);
    DisposeLookManager(); // nothing left to delete
    SetCurrentLook(3);    // without a manager: nothing
}

// Each component is the halved sum with the remainder dropped: 3 + 0 gives 1, and 0x8000 + 0x8001
// gives 0x8000. Two components of 0xFFFF add up to 0x1FFFE, so the sum needs more than 16 bits to
// come back as 0xFFFF.
TEST_F(LookManagerTest, AveragesRoundDown) {
    struct Case {
        RGBColor a, b, expected;
    } const cases[] = {
        {{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}, {0x7FFF, 0x7FFF, 0x7FFF}},
        {{0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}},
        {{1, 2, 3}, {0, 0, 0}, {0, 1, 1}},
        {{0x1000, 0x8000, 0xFFFF}, {0x3000, 0x8001, 0xFFFE}, {0x2000, 0x8000, 0xFFFE}},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a component left unwritten shows up.
        RGBColor out{9, 9, 9};
        AverageRGB(c.a, c.b, &out);
        EXPECT_EQ(out.red, c.expected.red);
        EXPECT_EQ(out.green, c.expected.green);
        EXPECT_EQ(out.blue, c.expected.blue);
    }
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 4, 4};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // SetForeColorToAverage changes the current port, so the test's world is made current for it.
    // The earlier port returns before the world is disposed of, or the current port would point to
    // freed memory.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    SetForeColorToAverage(RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, RGBColor{0, 0, 0});
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0x7FFF);
    EXPECT_EQ(fore.blue, 0x7FFF);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
}

// Colour code 17 differs between the classic framework look (1) and the theme's (5 and 6).
TEST_F(LookManagerTest, TheColourForALookComesFromItsFrameworkLook) {
    CreateLookManager();
    ASSERT_NE(gLookManager, nullptr);
    VLookHandler* classic = GetPainterLookHandler(FrameworkLook::kClassicMac);
    VLookHandler* theme = GetPainterLookHandler(FrameworkLook::kTheme);
    ASSERT_NE(classic, nullptr);
    ASSERT_NE(theme, nullptr);
    // The -1 means not found yet; it also ends the search at the first match.
    int32_t code = -1;
    // Looks for a code that both framework looks define with different colours. With equal colours
    // the cases below could not tell which framework look had answered.
    for (int32_t c = 0; c < 70 && code < 0; ++c)
        if (classic->GetColor(c) != theme->GetColor(c) &&
            classic->GetColor(c) != PackedColor::kNone && theme->GetColor(c) != PackedColor::kNone)
            code = c;
    ASSERT_GE(code, 0) << "the classic and theme framework looks share every colour";

    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 4, 4};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    // Pairs each handler with the framework look whose colour it must give. The null handler means
    // the current look, which this test leaves as the new manager set it.
    struct Case {
        const char* name;
        const VI_Handler* handler;
        VLookHandler* framework;
    } const cases[] = {
        {"printing handler", gLookManager->GetHandler(kPrintingLook), classic},
        {"classic handler", gLookManager->GetHandler(kClassicLook), classic},
        {"default theme handler", gLookManager->GetHandler(kDefaultThemeLook), theme},
        {"the current look", nullptr, theme},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RGBColor expected{}, got{};
        // The packed colour is converted first, because the port gives its colours back as
        // RGBColor.
        ColorLongToRGB(c.framework->GetColor(code), &expected);
        SetForeColorForLook(code, c.handler);
        GetForeColor(&got);
        EXPECT_EQ(got.red, expected.red);
        EXPECT_EQ(got.green, expected.green);
        EXPECT_EQ(got.blue, expected.blue);
        SetBackColorForLook(code, c.handler);
        GetBackColor(&got);
        EXPECT_EQ(got.red, expected.red);
        EXPECT_EQ(got.blue, expected.blue);
    }
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
}

// The manager and its seven handlers are made through drawing's looks interface; when any one
// allocation fails, no manager is kept, nothing leaks, and the interface answers false (the
// start-up then ends with the memory error).
TEST_F(LookManagerTest, MakingTheManagerFailingEachAllocationKeepsNothing) {
    ASSERT_EQ(gLookManager, nullptr);
    kztest::FailEachStepSpec spec;
    // Declared outside the operation so that verify can see the answer of the run just finished.
    bool answered = false;
    spec.operation = [&] {
        answered = DrawingLooks().MakeLookManager();
        const bool made = gLookManager != nullptr;
        EXPECT_EQ(answered, made);
        if (made) {
            EXPECT_TRUE(gLookManager->IsComplete());
        }
        // Deletes after failed runs too, so this also covers the call with no manager. Each run
        // thus starts without one; a manager left over would be kept by the next creation and hide
        // its failure.
        DrawingLooks().DeleteLookManager();
        EXPECT_EQ(gLookManager, nullptr);
        return made;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        // Reached means that the chosen allocation was really made to fail; a run that ends before
        // that step may answer true.
        if (run.reached) {
            EXPECT_FALSE(answered) << "step " << run.failingStep;
        }
    };
    const long steps = kztest::FailEachStep(spec);
    // The manager and its seven handlers at least.
    EXPECT_GE(steps, 8);
}

TEST_F(LookManagerTest, TheLooksEntryInstallsTheLooksAndItsResetDeletesAManager) {
    // The looks' entry of the process-wide table is made: drawing reaches the looks.
    ASSERT_TRUE(DrawingLooks().MakeLookManager());
    ASSERT_NE(gLookManager, nullptr);
    DrawingLooks().SetCurrentLook(kWindows2000Look);
    EXPECT_EQ(GetLookNumber(nullptr), kWindows2000Look);
    DrawingLooks().SetCurrentLook(-1);
    // Look -1 selects the default, look 6, whose handler reports 5.
    EXPECT_EQ(GetLookNumber(nullptr), 5);
    ResetProcessWideStateForTest();
    EXPECT_EQ(gLookManager, nullptr);
    // The reset has already deleted the manager, so this call finds none.
    DrawingLooks().DeleteLookManager();
}

// The structure open hands its look byte as stored to the shell, which passes it through drawing
// to the looks: the byte is the look number, 0xFF the default look.
TEST_F(LookManagerTest, TheStructureOpensLookByteReachesTheCurrentLook) {
    // Both links are needed before the first call: the structure open reaches the shell through
    // one, and the shell reaches drawing through the other.
    InstallDrawingShellServices();
    InstallShellStructureOpen();
    ASSERT_TRUE(ShellDrawing().MakeLookManager());
    ASSERT_NE(gLookManager, nullptr);
    struct Case {
        uint8_t byte;
        int16_t current;
    } const cases[] = {{3, 3}, {0xFF, 6}, {1, 1}, {7, 7}, {0, 6}, {9, 6}, {4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        StructureOpenShell().SetCurrentLook(c.byte);
        // Compared as pointers, because looks 6 and 7 would be reported as 5 and 1.
        EXPECT_EQ(gLookManager->GetCurrent(), gLookManager->GetHandler(c.current));
    }
    ShellDrawing().DeleteLookManager(); // the final quit's call
    EXPECT_EQ(gLookManager, nullptr);
    // The installed services outlive the test's own objects, so they are removed here in the
    // reverse order of their installation.
    RemoveShellStructureOpen();
    RemoveDrawingShellServices();
}

// The look settings read from an open structure's 'Look' 2 and 3, one signed byte each.
class StructureLookSettingsTest : public kzpseudotest::PseudoTest {};

// Follows the bytes from the resource file through ReadStructureLookSettings into a manager. Look
// 2 gives the structure look and Look 3 the default: 0xFF is read as -1 and gives 6. An empty Look
// 3 exists but has no byte to read, so the header flag decides, and 1 gives look 6.
TEST_F(StructureLookSettingsTest, TheStructuresLookResources) {
    using kzpseudotest::Code;
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, kztest::Bytes>> resources;
        uint8_t headerFlag;
        int16_t structureLook, defaultLook;
    } const cases[] = {
        {"both given", {{2, {0x03}}, {3, {0x02}}}, 0, 3, 2},
        {"Look 2 of -1, Look 3 missing, flag 0", {{2, {0xFF}}}, 0, 6, 1},
        {"Look 3 missing, flag set", {{2, {0x04}}}, 1, 4, 6},
        {"nothing, flag 0", {}, 0, 6, 1},
        {"Look 3 of -1", {{3, {0xFF}}}, 0, 6, 6},
        {"an empty Look 3 counts as missing", {{3, {}}}, 1, 6, 6},
    };
    // Gives each case a file of its own name, so resources added for one case are not found in the
    // next.
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPseudoResFile* file = CreateFile("Structure" + std::to_string(++serial));
        ASSERT_NE(file, nullptr);
        for (const auto& [id, bytes] : c.resources)
            ASSERT_TRUE(file->AddResource(kztest::NewHandleWith(bytes), Code("Look"), id, true));
        // Must come before the settings are read, since ReadStructureLookSettings is given no
        // file.
        PseudoSetStructureFile(file);
        const StructureLookSettings settings = ReadStructureLookSettings(c.headerFlag, false, 0);
        VI_Manager manager(settings);
        EXPECT_EQ(manager.GetLookSetting(3), c.structureLook);
        EXPECT_EQ(manager.GetLookSetting(4), c.defaultLook);
        // Nothing sets a current look here, so it follows the default. The expected number is
        // asked of the handler, because a default of 6 is reported as 5.
        EXPECT_EQ(manager.ResolveHandler(nullptr), manager.GetHandler(c.defaultLook)->LookNumber());
    }
}

} // namespace
