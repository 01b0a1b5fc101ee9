// A static object drawn through its form object: the form definitions' drawer draws the record
// at the object's bounds in the window once the objects' answers are installed.
#include <gtest/gtest.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FormObjectTestSupport.h"
#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "forms/objects/FormObjectDrawing.h"
#include "forms/objects/VFormObject.h"
#include "toolbox/system/PortHelpers.h"

namespace {

using namespace formobjects;

TEST(FormObjectDrawingTest, AStaticObjectIsDrawnAtItsObjectsBoundsInTheWindow) {
    CGrafPtr oldPort = nullptr;
    GDHandle oldDevice = nullptr;
    GetGWorld(&oldPort, &oldDevice);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 100, 100};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    InitStandardPatterns();
    // Shifts drawing away from the record's own coordinates, so the test can tell window positions
    // from plain record bounds.
    OffsetContexts contexts;
    RecordHolder rect(NewRectRecord());
    SetBounds(rect.record, 10, 10, 30, 40);
    ShapeRecord* shape = RecordAs<ShapeRecord>(rect.record);
    shape->penWidth = 1;
    shape->penHeight = 1;
    // Every bit of the 8 by 8 pattern is set, so the frame is drawn solid.
    std::memset(shape->framePattern, 0xFF, 8);
    shape->themeVariant = 0;
    {
        // In the arena, as objects are, so that the record can refer to it.
        auto* object = new VFormObject(nullptr, rect.record, 0);
        (*rect.record)->runtimeObject = ToRef32(object);
        // A reference of 0 would mean that the record has no object to be drawn through.
        ASSERT_NE((*rect.record)->runtimeObject, 0u);
        InstallFormObjectDrawing();
        kzplat::RecordPort(world, true);
        object->Draw(nullptr, true);
        const std::vector<std::string> log = kzplat::PortLog(world);
        RemoveFormObjectDrawing();
        EXPECT_NE(std::find_if(log.begin(), log.end(),
                               [](const std::string& line) {
                                   // The bounds are given as top 10, left 10, bottom 30, right 40,
                                   // and the log starts with left. The contexts add 7 across and 5
                                   // down: 10 and 40 become 17 and 47, 10 and 30 become 15 and 35.
                                   return line.rfind("FrameRect 17,15,47,35 ", 0) == 0;
                               }),
                  log.end())
            << ::testing::PrintToString(log);
        (*rect.record)->runtimeObject = 0;
        // The record's reference is cleared first, so it never refers to a deleted object.
        delete object;
    }
    kzplat::RecordPort(world, false);
    SetGWorld(oldPort, oldDevice);
    DisposeGWorld(world);
}

// A plug-in area that counts its drawings.
class CountingArea : public VFormObject {
public:
    using VFormObject::VFormObject;
    // Only counts and paints nothing, so the test sees whether the drawer reached the object,
    // whatever the port holds.
    void DrawWithFlag(VPainter*) override { ++draws; }
    int draws = 0;
};

TEST(FormObjectDrawingTest, APluginAreaDrawsItselfWhenShown) {
    OffsetContexts contexts;
    RecordHolder area(NewActiveObjectRecord());
    SetBounds(area.record, 10, 10, 30, 40);
    RecordAs<ActiveObjectRecord>(area.record)->displayKind = 10;
    auto* object = new CountingArea(nullptr, area.record, 0);
    (*area.record)->runtimeObject = ToRef32(object);
    InstallFormObjectDrawing();
    // The drawer gets only the record; it finds the object through runtimeObject and calls its
    // virtual DrawWithFlag.
    DrawControlFormObject(area.record, nullptr);
    EXPECT_EQ(object->draws, 1);
    (*area.record)->flags |= kFormRecordHiddenFlag;
    DrawControlFormObject(area.record, nullptr);
    // The count stays at 1 because the hidden flag stops the drawer before it calls the object.
    EXPECT_EQ(object->draws, 1);
    RemoveFormObjectDrawing();
    (*area.record)->runtimeObject = 0;
    delete object;
}

} // namespace
