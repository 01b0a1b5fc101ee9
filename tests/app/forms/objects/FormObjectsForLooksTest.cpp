// What the looks ask of a form object, answered by the object once the form objects' services
// are installed, and the looks' defaults before and after.
#include <gtest/gtest.h>

#include "FormObjectTestSupport.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject_Control.h"
#include "looks/core/LooksServices.h"

namespace {

using namespace formobjects;

TEST(FormObjectsForLooksTest, TheObjectAnswersItsRecordBoundsAndKindOnceInstalled) {
    RecordingContexts contexts;
    RecordHolder plain(NewActiveObjectRecord());
    SetBounds(plain.record, 10, 20, 30, 60);
    RecordHolder combo(NewActiveObjectRecord());
    SetBounds(combo.record, 40, 20, 60, 90);
    RecordAs<ActiveObjectRecord>(combo.record)->displayKind = 25;
    auto* object = new VFormObject(nullptr, plain.record, 0);
    auto* comboObject = new VFormObject_ComboBox(nullptr, combo.record, 0);

    ILooksFormObjects& looks = LooksFormObjects();
    EXPECT_EQ(nullptr, looks.GetRecord(object));
    IFormObjectDrawing* recordDrawing = &FormObjectDrawing();
    EXPECT_FALSE(looks.IsComboBox(comboObject));

    InstallFormObjectServices();
    // The static drawers reach the runtime objects too, not only the looks.
    EXPECT_NE(recordDrawing, &FormObjectDrawing());
    ILooksFormObjects& installed = LooksFormObjects();
    EXPECT_EQ(plain.record, installed.GetRecord(object));
    EXPECT_EQ(combo.record, installed.GetRecord(comboObject));
    EXPECT_EQ(nullptr, installed.GetFormContext(object));
    Rect expected{0, 0, 0, 0};
    object->GetBoundsInWindow(&expected, -1);
    Rect bounds{1, 1, 1, 1};
    installed.GetBoundsInWindow(object, &bounds);
    EXPECT_EQ(expected.top, bounds.top);
    EXPECT_EQ(expected.left, bounds.left);
    EXPECT_EQ(expected.bottom, bounds.bottom);
    EXPECT_EQ(expected.right, bounds.right);
    EXPECT_FALSE(installed.IsComboBox(object));
    EXPECT_TRUE(installed.IsComboBox(comboObject));
    EXPECT_FALSE(installed.HasFocus(object));
    // A null object keeps the defaults.
    EXPECT_EQ(nullptr, installed.GetRecord(nullptr));
    EXPECT_FALSE(installed.IsComboBox(nullptr));
    EXPECT_EQ(nullptr, installed.GetIntlMgr(nullptr));
    EXPECT_EQ(0, installed.GetValueAsLong(nullptr));
    EXPECT_EQ(nullptr, installed.GetWindow(nullptr));
    EXPECT_FALSE(installed.IsInActiveWindow(nullptr));
    Rect none{1, 1, 1, 1};
    installed.GetBoundsInWindow(nullptr, &none);
    EXPECT_EQ(0, none.bottom);
    RemoveFormObjectServices();

    EXPECT_EQ(nullptr, LooksFormObjects().GetRecord(object));
    EXPECT_EQ(recordDrawing, &FormObjectDrawing());
    delete comboObject;
    delete object;
}

} // namespace
