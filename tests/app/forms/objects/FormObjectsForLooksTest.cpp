// What the looks ask of a form object, answered by the object once the form objects' services
// are installed, and the looks' defaults before and after.
#include <gtest/gtest.h>

#include "FormObjectTestSupport.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_Plugin.h"
#include "language/ValueCells.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "pluginhost/PluginAreaCalls.h"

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

// A plug-in area's rectangles, as the area call asks for them, are its runtime object's once the
// form objects' services are installed; before, and without an object, the record's bounds.
TEST(FormObjectsForLooksTest, APluginAreasRectanglesAreItsObjectsOnceInstalled) {
    OffsetContexts contexts;
    RecordHolder area(NewActiveObjectRecord());
    SetBounds(area.record, 10, 20, 30, 60);
    RecordAs<ActiveObjectRecord>(area.record)->displayKind = 11;
    auto* object = new VFormObject_Plugin(nullptr, area.record, 0);
    (*area.record)->runtimeObject = ToRef32(object);
    Rect inWindow{0, 0, 0, 0};
    object->GetBoundsInWindow(&inWindow, -1);
    Rect visible{0, 0, 0, 0};
    object->GetVisibleBounds(&visible);

    Rect bounds{1, 1, 1, 1};
    PluginAreaForms().GetBoundsInWindow(area.record, &bounds);
    EXPECT_EQ(10, bounds.top) << "the default: the record's bounds";
    EXPECT_EQ(20, bounds.left);

    InstallFormObjectServices();
    PluginAreaForms().GetBoundsInWindow(area.record, &bounds);
    EXPECT_EQ(inWindow.top, bounds.top);
    EXPECT_EQ(inWindow.left, bounds.left);
    EXPECT_EQ(inWindow.bottom, bounds.bottom);
    EXPECT_EQ(inWindow.right, bounds.right);
    EXPECT_NE(10, bounds.top) << "mapped into the window";
    Rect shown{1, 1, 1, 1};
    PluginAreaForms().GetVisibleBounds(area.record, &shown);
    EXPECT_EQ(visible.top, shown.top);
    EXPECT_EQ(visible.right, shown.right);
    // A port that is not the offscreen world stands for no window.
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(nullptr, PluginAreaForms().WindowPortOfOffscreen(port));
    EXPECT_EQ(nullptr, PluginAreaForms().WindowPortOfOffscreen(nullptr));
    // Without a runtime object, the record's bounds.
    (*area.record)->runtimeObject = 0;
    PluginAreaForms().GetBoundsInWindow(area.record, &bounds);
    EXPECT_EQ(10, bounds.top);
    RemoveFormObjectServices();

    (*area.record)->runtimeObject = ToRef32(object);
    PluginAreaForms().GetBoundsInWindow(area.record, &bounds);
    EXPECT_EQ(10, bounds.top) << "removed: the default again";
    (*area.record)->runtimeObject = 0;
    delete object;
}

class VariableContexts : public RecordingContexts {
public:
    IVariableContext* GetVariableContext(VFormContext*) override { return &variables; }
    OwnVariables variables;
};

FormRecordHandle NewVariableObject(const std::string& name, uint8_t kind) {
    FormRecordHandle r = NewActiveObjectRecord();
    ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(r);
    std::memset(a->variableName, 0, sizeof a->variableName);
    a->variableName[0] = uint8_t(name.size());
    std::memcpy(a->variableName + 1, name.data(), name.size());
    a->displayKind = kind;
    return r;
}

bool Store(VariableContexts& contexts, const std::string& name, const ValueCell& cell) {
    Str255 pname;
    pname[0] = uint8_t(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    return SetVariable(&contexts.variables, kVariableScopeProcess, pname, &cell);
}

// The looks get a copy of the value with handles of its own, which they dispose of; the
// object's value stays whole.
TEST(FormObjectsForLooksTest, TheLooksGetACopyOfTheValueThatTheyDisposeOf) {
    VariableContexts contexts;
    ValueCell text{};
    text.fType = ValueKind::kText;
    Handle h = NewHandle(3);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abc", 3);
    text.uValue.fText.fSize = 3;
    text.uValue.fText.fHandle = h;
    ASSERT_TRUE(Store(contexts, "vNote", text)); // the variable takes the handle over
    RecordHolder record(NewVariableObject("vNote", 1));
    auto* object = new VFormObject(nullptr, record.record, 0);
    InstallFormObjectServices();
    ILooksFormObjects& looks = LooksFormObjects();

    for (int round = 0; round < 2; ++round) {
        ValueCell own{};
        ASSERT_TRUE(object->GetValue(&own, nullptr, true));
        ASSERT_EQ(own.fType, ValueKind::kText);
        ValueCell copy{};
        ASSERT_TRUE(looks.GetValue(object, &copy));
        ASSERT_EQ(copy.fType, ValueKind::kText);
        ASSERT_EQ(copy.uValue.fText.fSize, 3);
        EXPECT_NE(copy.uValue.fText.fHandle.get(), own.uValue.fText.fHandle.get()) << round;
        EXPECT_EQ(std::memcmp(*copy.uValue.fText.fHandle.get(), "abc", 3), 0);
        looks.DisposeValueCell(&copy);
        EXPECT_EQ(copy.fType, ValueKind::kUndefined);
        // The object's own text is still there to read.
        ValueCell again{};
        ASSERT_TRUE(object->GetValue(&again, nullptr, true));
        ASSERT_EQ(again.fType, ValueKind::kText);
        ASSERT_NE(again.uValue.fText.fHandle.get(), nullptr);
        EXPECT_EQ(std::memcmp(*again.uValue.fText.fHandle.get(), "abc", 3), 0) << round;
    }
    // An object without a value answers false and an undefined cell.
    RecordHolder missing(NewVariableObject("vMissing", 1));
    auto* none = new VFormObject(nullptr, missing.record, 0);
    ValueCell cell{};
    cell.fType = ValueKind::kLongint;
    EXPECT_FALSE(looks.GetValue(none, &cell));
    EXPECT_EQ(cell.fType, ValueKind::kUndefined);
    RemoveFormObjectServices();
    delete none;
    delete object;
}

// A thermometer over a real variable shows the real value, not its rounded long.
TEST(FormObjectsForLooksTest, AThermometerOverARealShowsTheRealValue) {
    VariableContexts contexts;
    ValueCell real{};
    real.fType = ValueKind::kReal;
    real.uValue.fReal = 40.25;
    ASSERT_TRUE(Store(contexts, "vLevel", real));
    RecordHolder record(NewVariableObject("vLevel", 12));
    SetBounds(record.record, 10, 10, 26, 110);
    auto* object = new VFormObject_Control(nullptr, record.record, 0);
    InstallFormObjectServices();
    const VIObj descriptor = VIObj::VIObjFromFormObject(object);
    EXPECT_EQ(descriptor.fValue, 40);
    EXPECT_DOUBLE_EQ(descriptor.fRealValue, 40.25);
    EXPECT_NE(descriptor.fFlags & kVIFlagRealValue, 0);
    RemoveFormObjectServices();
    delete object;
}

} // namespace
