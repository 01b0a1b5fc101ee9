// The form object factory against the services line that lists it, row by row: the runtime
// class of every record type and display kind, and the class of the object it makes.
#include <gtest/gtest.h>

#include <kzmac/MacMemory.h>

#include <string>
#include <vector>

#include "FormContextTestSupport.h"
#include "forms/objects/VFormGrid.h"
#include "forms/objects/VFormObject_Array.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_List.h"
#include "forms/objects/VFormObject_Plugin.h"
#include "forms/objects/VFormObject_Subform.h"
#include "storage/StorageServices.h"

namespace {

// The line, as written: fields and the active kinds without a class of their own get the
// control object; kinds 10 and 11 the plug-in area; 6 the array; 17 the picture menu; 18 to 20
// the bevel button; 23 the list; 25 the combo box; 27 the picture button; type 11 the subform;
// type 22 the list box; the other record types the base.
std::string ClassOfTheLine(uint8_t type, uint8_t kind) {
    // The type is tested first and the kind counts for type 9 alone, so type 1 with kind 10 is
    // still a control object.
    if (type == 1) return "VFormObject_Control";
    if (type == 9) {
        switch (kind) {
        case 10:
        case 11:
            return "VFormObject_Plugin";
        case 6:
            return "VFormObject_Array";
        case 17:
            return "VFormObject_PictureMenu";
        case 18:
        case 19:
        case 20:
            return "VFormObject_BevelButton";
        case 23:
            return "VFormObject_List";
        case 25:
            return "VFormObject_ComboBox";
        case 27:
            return "VFormObject_PictureButton";
        // Kinds of type 9 that are not listed fall here, such as 3 or the values from 28 to 63
        // that the sweep below reaches.
        default:
            return "VFormObject_Control";
        }
    }
    if (type == 11) return "VFormObject_Subform";
    if (type == 22) return "VFormGrid";
    return "VFormObject";
}

// The rows of the line in its order: (type, kind or -1 for any, -2 for the others, class).
struct LineRow {
    // Signed and wider than the record's bytes, so that the marks -1 and -2 cannot be taken for a
    // real type or kind.
    int16_t type;
    int16_t kind;
    const char* name;
};
// The order is part of the expectation, since the test below compares index by index. A row added
// to the factory's table needs its twin at the same place here.
const LineRow kLineRows[] = {
    {1, -1, "VFormObject_Control"},
    {9, 10, "VFormObject_Plugin"},
    {9, 11, "VFormObject_Plugin"},
    {9, 6, "VFormObject_Array"},
    {9, 17, "VFormObject_PictureMenu"},
    {9, 18, "VFormObject_BevelButton"},
    {9, 19, "VFormObject_BevelButton"},
    {9, 20, "VFormObject_BevelButton"},
    {9, 23, "VFormObject_List"},
    {9, 25, "VFormObject_ComboBox"},
    {9, 27, "VFormObject_PictureButton"},
    {9, -2, "VFormObject_Control"},
    {11, -1, "VFormObject_Subform"},
    {22, -1, "VFormGrid"},
    {-1, -1, "VFormObject"},
};

TEST(FormObjectFactoryTest, TheTableIsTheServicesLineRowByRow) {
    const auto table = FormObjectFactoryTable();
    // This has to stop the test on a mismatch, because the loop runs to the table's size and would
    // read past the end of kLineRows if the table were longer.
    ASSERT_EQ(table.size(), std::size(kLineRows));
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].recordType, kLineRows[i].type);
        EXPECT_EQ(table[i].displayKind, kLineRows[i].kind);
        EXPECT_STREQ(FormObjectClassName(table[i].objectClass), kLineRows[i].name);
    }
}

TEST(FormObjectFactoryTest, EveryTypeAndKindGetsTheClassTheLineNames) {
    // The counters are int because a uint8_t would wrap from 255 to 0 and never end the loop. All
    // 256 types are tried with kinds 0 to 63, which makes 16384 pairs.
    for (int type = 0; type < 256; ++type) {
        for (int kind = 0; kind < 64; ++kind) {
            const std::string got =
                FormObjectClassName(FormObjectClassFor(uint8_t(type), uint8_t(kind)));
            // An assert stops at the first wrong pair, so one broken rule does not print thousands
            // of failures.
            ASSERT_EQ(got, ClassOfTheLine(uint8_t(type), uint8_t(kind)))
                << "type " << type << " kind " << kind;
        }
    }
}

// The class of the object the factory made, by the most derived class it is.
std::string ClassOfObject(VFormObject* o) {
    // A dynamic_cast also succeeds for the bases of an object's class, so a derived class must be
    // asked before its base. A new class that derives from one of these belongs above it.
    if (dynamic_cast<VFormObject_Plugin*>(o)) return "VFormObject_Plugin";
    if (dynamic_cast<VFormObject_Array*>(o)) return "VFormObject_Array";
    if (dynamic_cast<VFormObject_PictureMenu*>(o)) return "VFormObject_PictureMenu";
    if (dynamic_cast<VFormObject_PictureButton*>(o)) return "VFormObject_PictureButton";
    if (dynamic_cast<VFormObject_BevelButton*>(o)) return "VFormObject_BevelButton";
    if (dynamic_cast<VFormObject_List*>(o)) return "VFormObject_List";
    if (dynamic_cast<VFormObject_ComboBox*>(o)) return "VFormObject_ComboBox";
    if (dynamic_cast<VFormObject_Control*>(o)) return "VFormObject_Control";
    if (dynamic_cast<VFormObject_Subform*>(o)) return "VFormObject_Subform";
    if (dynamic_cast<VFormGrid*>(o)) return "VFormGrid";
    // Reached when no cast succeeds, which also covers a null pointer and any class not asked for
    // above. The caller therefore checks for null first.
    return "VFormObject";
}

TEST(FormObjectFactoryTest, BuildFormObjectsMakesTheClassOfEachRecordAndBindsIt) {
    struct Case {
        FormRecordHandle record;
        std::string expected;
    };
    // The position of a case matters: its parity chooses the page, and index 1 is used again after
    // the loop as a plug-in area.
    std::vector<Case> cases = {
        {NewFieldRecord(), "VFormObject_Control"},
        {formcontexts::Active(10), "VFormObject_Plugin"},
        {formcontexts::Active(11), "VFormObject_Plugin"},
        {formcontexts::Active(6), "VFormObject_Array"},
        {formcontexts::Active(17), "VFormObject_PictureMenu"},
        {formcontexts::Active(19), "VFormObject_BevelButton"},
        {formcontexts::Active(23), "VFormObject_List"},
        {formcontexts::Active(25), "VFormObject_ComboBox"},
        {formcontexts::Active(27), "VFormObject_PictureButton"},
        {formcontexts::Active(3), "VFormObject_Control"},
        {NewSubformRecord(), "VFormObject_Subform"},
        {NewRectRecord(), "VFormObject"},
        {NewTextRecord(), "VFormObject"},
    };
    // The handle's block starts zeroed, so the type is the one field set by hand.
    auto grid = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
    (*grid)->type = kListBoxRecordType;
    cases.push_back({grid, "VFormGrid"});
    std::vector<FormRecordHandle> page0, page1;
    // Even cases go to page 0 and odd ones to page 1. The list box, at index 13, lands on page 1.
    for (size_t i = 0; i < cases.size(); ++i)
        (i % 2 ? page1 : page0).push_back(cases[i].record);
    FormRecordHandle form = formcontexts::BuildForm({page0, page1});
    ASSERT_NE(form, nullptr);
    VFormContext context(GetOpenDataFile(), nullptr, false);
    ASSERT_TRUE(context.BuildFormObjects(form));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].expected);
        // Each record refers to the object made for it; the assert below stops before a missing
        // one is used.
        auto* object = FromRef32As<VFormObject>((*cases[i].record)->runtimeObject);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(ClassOfObject(object), cases[i].expected);
        EXPECT_EQ(object->GetRecord(), cases[i].record);
        EXPECT_EQ(object->GetFormContext(), &context);
        // The same parity that placed the record gives the page its object must report.
        EXPECT_EQ(object->GetPage(), int32_t(i % 2));
        EXPECT_EQ(object->GetValueCache().GetBase(), -1);
    }
    EXPECT_TRUE(IsPluginAreaObject(cases[1].record));
    // This context was never given the form, so the test disposes of it, while the context its
    // objects point to still exists.
    DisposeFormAndObjects(&form);
}

TEST(FormObjectFactoryTest, PluginAreasOfEveryPageOpenAndClose) {
    FormRecordHandle a = formcontexts::Active(10);
    FormRecordHandle b = formcontexts::Active(11);
    // The areas sit on the first and third pages with an empty page between them, so a walk that
    // ended at an empty page would miss the second area.
    FormRecordHandle form = formcontexts::BuildForm({{a, formcontexts::Shape()}, {}, {b}});
    formcontexts::TestContext context;
    ASSERT_TRUE(context.BuildFormObjects(form));
    // From here the context owns the form, so the test does not dispose of it.
    context.TakeForm(form);
    context.OpenPluginAreas(1);
    context.ClosePluginAreas(1);
    context.ClosePluginAreas(1);
    for (FormRecordHandle r : {a, b}) {
        auto* area = FromRef32As<VFormObject_Plugin>((*r)->runtimeObject);
        ASSERT_NE(area, nullptr);
        // One open and two closes were asked for, and the repeated close is expected to reach each
        // area again.
        EXPECT_EQ(area->GetOpenCount(), 1);
        EXPECT_EQ(area->GetCloseCount(), 2);
    }
}

} // namespace
