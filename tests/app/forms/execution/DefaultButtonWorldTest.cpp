// The offscreen world the theme default button's draw handler keeps in its 'KzV6'/'SREC' block:
// a world slot naming anything but a live offscreen world (a window's port, a number, a block
// of the arena) is replaced without disposing of what it names, and the kept world is used
// again while the button keeps its size, made again when it was resized.
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstring>
#include <vector>

#include "drawing/quickdraw/StandardColors.h"
#include "forms/definitions/DefaultButtonRedraw.h"
#include "forms/execution/DefaultButtonDrawing.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject.h"
#include "looks/core/VI_Manager.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/PortHelpers.h"

namespace {

constexpr uint32_t kErased = 0xFFFFFFu;
constexpr int16_t kThemeLook = 5;

FormRecordHandle NewActiveObject(uint8_t kind, const Rect& bounds) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(kActiveObjectRecordFixedSize));
    (*record)->type = kActiveObjectRecordType;
    (*record)->bounds = bounds;
    RecordAs<ActiveObjectRecord>(record)->displayKind = kind;
    return record;
}

uint32_t WorldSlot(Handle block) {
    uint32_t ref = 0;
    std::memcpy(&ref, *block + kRedrawBlockWorld, sizeof ref);
    return ref;
}

class DefaultButtonWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFormObjectServices();
        InstallFormObjectContexts();
        FillStandardColors();
        InitStandardPatterns();
        ASSERT_TRUE(InitWindowTable());
        gLookManager = new VI_Manager;
        const Rect content{50, 50, 250, 350};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &content, &fWindow),
                  noErr);
        // The window is the application's active one.
        WindowRecord* entry = nullptr;
        FindWindowRecord(fWindow, &entry, true);
        ASSERT_NE(entry, nullptr);
        entry->active = 1;
        GetPort(&fSavedPort);
        SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(fWindow)));
        const Rect box{10, 10, 30, 80};
        fControl = NewControl(fWindow, &box, reinterpret_cast<ConstStr255Param>("\x02OK"), true, 0,
                              0, 1, kControlPushButtonProc, 0);
        ASSERT_NE(fControl, nullptr);
        fButton = NewActiveObject(28, box);
        ASSERT_NE(fButton, nullptr);
        RecordAs<ActiveObjectRecord>(fButton)->lookHandler =
            ToRef32(gLookManager->GetHandler(kThemeLook));
        // The button's runtime object, as the form's loading makes it.
        fObject = new VFormObject(nullptr, fButton, 1);
        (*fButton)->runtimeObject = ToRef32(fObject);
        Link(fButton, fControl);
    }
    void TearDown() override {
        if (fControl) ReleaseBlock(fControl);
        if (fButton) (*fButton)->runtimeObject = 0;
        delete fObject;
        if (fButton) DisposeHandle(reinterpret_cast<Handle>(fButton));
        SetPort(fSavedPort);
        if (fWindow) DisposeWindow(fWindow);
        delete gLookManager;
        gLookManager = nullptr;
        DisposeWindowTable();
        RemoveFormObjectContexts();
        RemoveFormObjectServices();
    }
    static void Link(FormRecordHandle record, ControlRef control) {
        RecordAs<ActiveObjectRecord>(record)->controlRef = ToRef32(control);
        SetControlReference(control, long(ToRef32(record)));
    }
    // What the detach does: the handler's own block and its world go with the property.
    static void ReleaseBlock(ControlRef control) {
        if (Handle block = RedrawBlockOf(control)) {
            auto* world = static_cast<GWorldPtr>(FromRef32(WorldSlot(block)));
            if (world && GetGWorldPixMap(world)) DisposeGWorld(world);
            DisposeHandle(block);
        }
        RemoveControlProperty(control, kRedrawRequestCreator, kRedrawRequestTag);
    }
    void Erase() {
        const Rect all{0, 0, 200, 300};
        EraseRect(&all);
    }
    uint32_t Pixel(int16_t h, int16_t v) { return kzplat::PortPixel(GetWindowPort(fWindow), h, v); }

    WindowRef fWindow = nullptr;
    GrafPtr fSavedPort = nullptr;
    ControlRef fControl = nullptr;
    FormRecordHandle fButton = nullptr;
    VFormObject* fObject = nullptr;
};

TEST_F(DefaultButtonWorldTest, AWorldSlotNamingNoLiveWorldIsReplacedNotDisposed) {
    CGrafPtr windowPort = GetWindowPort(fWindow);
    int notAWorld = 0;
    for (uint32_t forged : {ToRef32(windowPort), 0x12345678u, ToRef32(&notAWorld)}) {
        SCOPED_TRACE(forged);
        Erase();
        Handle block = NewHandleClear(kRedrawBlockSize);
        ASSERT_NE(block, nullptr);
        std::memcpy(*block + kRedrawBlockWorld, &forged, sizeof forged);
        const int32_t asked = 1;
        std::memcpy(*block + kRedrawBlockRequest, &asked, sizeof asked);
        const uint32_t ref = ToRef32(block);
        ASSERT_EQ(SetControlProperty(fControl, kRedrawRequestCreator, kRedrawRequestTag, sizeof ref,
                                     &ref),
                  noErr);
        EXPECT_TRUE(DrawDefaultButtonControl(fControl));
        // The window's port lives on and was drawn into.
        EXPECT_TRUE(IsValidPort(windowPort));
        EXPECT_NE(Pixel(10, 20), kErased);
        // The same block, now naming a world of its own, the request served.
        EXPECT_EQ(RedrawBlockOf(fControl), block);
        const uint32_t world = WorldSlot(block);
        EXPECT_NE(world, forged);
        EXPECT_NE(GetGWorldPixMap(static_cast<GWorldPtr>(FromRef32(world))), nullptr);
        int32_t request = -1;
        std::memcpy(&request, *block + kRedrawBlockRequest, sizeof request);
        EXPECT_EQ(request, 0);
        ReleaseBlock(fControl);
    }
}

// A world kept from an earlier drawing is used again while the button keeps its size, and
// made again (the old one disposed) when the button was resized.
TEST_F(DefaultButtonWorldTest, TheKeptWorldFollowsTheButtonsSize) {
    Erase();
    ASSERT_TRUE(DrawDefaultButtonControl(fControl));
    Handle block = RedrawBlockOf(fControl);
    ASSERT_NE(block, nullptr);
    const uint32_t first = WorldSlot(block);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(DrawDefaultButtonControl(fControl));
    EXPECT_EQ(WorldSlot(block), first);
    EXPECT_EQ(Pixel(119, 20), kErased);
    const Rect wider{10, 10, 30, 120};
    SetControlBounds(fControl, &wider);
    (*fButton)->bounds = wider;
    Erase();
    ASSERT_TRUE(DrawDefaultButtonControl(fControl));
    const uint32_t second = WorldSlot(block);
    ASSERT_NE(second, 0u);
    Rect bounds{0, 0, 0, 0};
    GetPortBounds(static_cast<GWorldPtr>(FromRef32(second)), &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 110 + 10); // the ring's room on both sides
    EXPECT_NE(Pixel(119, 20), kErased);
}

} // namespace
