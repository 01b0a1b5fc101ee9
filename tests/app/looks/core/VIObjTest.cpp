// The interface-object descriptor filled from real runtime form records through a small form
// object of the tests (the looks' form-object services over it): the kind and type of every
// record type and display type, the fill's edge cases, the references to international
// managers across many fills, and the title helpers.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/quickdraw/ScreenMetrics.h"
#include "forms/definitions/RuntimeRecords.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
#include "looks/descriptions/VI_TabInfoBlock.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// A form object of the tests: its record, rectangle and answers.
struct FakeObject : VObject {
    // The fixture owns this handle: Record() disposes of the one it replaces and TearDown disposes
    // of the last, so a test must not dispose of it itself.
    FormRecordHandle record = nullptr;
    // Rect order is top, left, bottom, right, so this is 100 wide (120 - 20) and 30 high (40 -
    // 10). The width and height checks below rest on these numbers.
    Rect bounds{10, 20, 40, 120};
    bool focus = false;
    bool designated = false;
    bool disabled = false;
    int32_t value = 0;
    bool booleanValue = false;
    // Takes precedence in GetValue: when set, the cell is the real number even if elements or
    // value are filled in as well.
    bool realCell = false;
    double real = 0;
    int16_t fieldType = -1;
    // TearDown disposes of this when it is not null, so a test that disposes of it earlier has to
    // set it back to null.
    Handle extended = nullptr;
    VIntlMgr* intl = nullptr; // the object's own manager (one reference given per ask)
    std::vector<std::string> elements;
    int16_t currentElement = 0;
    int32_t elementAsked = -1;
};

// Undoes AsForm. The pointer handed through the services is a FakeObject under another type, so
// these casts hold only for pointers that came from AsForm or from a record's runtimeObject as
// Record() stores it.
FakeObject* Of(VFormObject* object) {
    return reinterpret_cast<FakeObject*>(object);
}
VFormObject* AsForm(FakeObject* object) {
    return reinterpret_cast<VFormObject*>(object);
}

class FakeFormObjects final : public ILooksFormObjects {
public:
    void GetBoundsInWindow(VFormObject* object, Rect* bounds) override {
        *bounds = Of(object)->bounds;
    }
    FormRecordHandle GetRecord(VFormObject* object) override { return Of(object)->record; }
    VFormContext* GetFormContext(VFormObject* object) override {
        // The object's own address serves as a context that is not null. No answer of this class
        // reads through it.
        return reinterpret_cast<VFormContext*>(object);
    }
    VIntlMgr* GetIntlMgr(VFormObject* object) override {
        // Retains before answering, so whoever asks owns one reference and has to release it. The
        // test of a thousand fills compares counts and would see a reference that was kept or
        // given back twice.
        if (Of(object)->intl) Of(object)->intl->Retain();
        return Of(object)->intl;
    }
    // The disabled flag is answered as an existing data source. Without extended properties, that
    // is what makes a fill leave out kVIFlagEnabled.
    bool DataSourceExists(VFormObject* object) override { return Of(object)->disabled; }
    bool HasFocus(VFormObject* object) override { return Of(object)->focus; }
    bool IsDesignatedObject(VFormObject* object) override { return Of(object)->designated; }
    int32_t GetValueAsLong(VFormObject* object) override { return Of(object)->value; }
    bool GetValueAsBoolean(VFormObject* object) override { return Of(object)->booleanValue; }
    bool GetValue(VFormObject* object, ValueCell* cell) override {
        // Cleared first, so the parts of the cell that the chosen branch does not set read as
        // zero.
        std::memset(cell, 0, sizeof *cell);
        FakeObject* o = Of(object);
        if (o->realCell) {
            cell->fType = ValueKind::kReal;
            cell->uValue.fReal = o->real;
        } else if (!o->elements.empty()) {
            cell->fType = ValueKind::kArrayText;
            // Element 0 is not counted: the three strings "entered", "first" and "second" give a
            // count of 2, and a current element of 2 means "second".
            cell->uValue.fArray.fNbElements = int32_t(o->elements.size()) - 1;
            cell->uValue.fArray.fCurrent = o->currentElement;
        } else {
            cell->fType = ValueKind::kLongint;
            cell->uValue.fLongint = o->value;
        }
        return true;
    }
    Handle GetExtendedProperties(VFormObject* object) override { return Of(object)->extended; }
    int16_t GetFieldType(VFormObject* object) override { return Of(object)->fieldType; }
    bool GetObjectArrayElement(FormRecordHandle record, int32_t element, ValueCell*,
                               ValueKind* type, const uint8_t** text, int32_t* length,
                               int32_t* icon) override {
        // The service is handed a record and not an object, so the way back goes through the
        // reference Record() stored in runtimeObject. A record made in another manner has to set
        // that field before a pop-up fill can use it.
        FakeObject* o = Of(reinterpret_cast<VFormObject*>(FromRef32((*record)->runtimeObject)));
        // Noted before the range check, so a refused request leaves its trace too. A value still
        // at -1 means that no element was asked for.
        o->elementAsked = element;
        *icon = 0;
        if (element < 0 || element >= int32_t(o->elements.size())) return false;
        *type = ValueKind::kText;
        *text = reinterpret_cast<const uint8_t*>(o->elements[size_t(element)].data());
        *length = int32_t(o->elements[size_t(element)].size());
        // The text handed out points into the string held in elements, without a copy, so it stays
        // good only while that vector and its strings are left unchanged.
        return true;
    }
};

// One live hierarchical list, 42, of three items, the second current.
class FakeLists final : public ILooksResources {
public:
    bool HListIsValid(int32_t list) override { return list == kList; }
    bool HListGetInfo(int32_t list, int32_t* count, int32_t* current) override {
        if (list != kList) return false;
        *count = 3;
        *current = current_;
        return true;
    }
    bool HListGetItem(int32_t list, int32_t item, LooksHListItem* out) override {
        // Items are numbered from 1, unlike the array elements above, which start at 0.
        if (list != kList || item < 1 || item > 3) return false;
        const std::string text = "item " + std::to_string(item);
        // A Pascal string: the length byte comes first and the characters follow, with no
        // terminator. "item 2" is stored as 6 and then six bytes.
        out->text[0] = uint8_t(text.size());
        std::memcpy(out->text + 1, text.data(), text.size());
        out->enabled = true;
        out->icon = 0;
        return true;
    }
    static constexpr int32_t kList = 42;
    int32_t current_ = 2;
};

// A null title and an empty one both come back as "", so a test that must tell them apart has to
// look at fTitle itself.
std::string Title(const VIObj& d) {
    if (!d.fTitle) return "";
    return std::string(reinterpret_cast<const char*>(d.fTitle + 1), d.fTitle[0]);
}

// For field and active object records only: any type other than a field is given the active
// object's fixed size. The text must be at most 255 characters, since its length goes into one
// byte and a length of 300 would be stored as 44.
void SetFormat(FormRecordHandle record, const char* text) {
    Str255 format{};
    format[0] = uint8_t(std::strlen(text));
    std::memcpy(format + 1, text, format[0]);
    const int32_t fixed =
        (*record)->type == kFieldRecordType ? kFieldRecordFixedSize : kActiveObjectRecordFixedSize;
    // A failed assertion returns from this helper but not from the test that called it, which
    // carries on with the record as it is.
    ASSERT_TRUE(StoreRecordDisplayFormat(record, fixed, format, false));
}

// Gives a plain pointer into the handle's block, which is good only until the block moves or is
// resized. Take it again after storing a format or calling anything else that may reallocate the
// record.
template <typename Record> Record* As(FormRecordHandle record) {
    return reinterpret_cast<Record*>(*record);
}

class VIObjTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The services are installed before the first fill, and the resource file is opened before
        // the separator strings are loaded and the look manager is created. An assertion that
        // fails here ends SetUp, and the test body does not run.
        SetLooksFormObjects(&objects);
        SetLooksResources(&lists);
        appFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GT(appFile, 0);
        LoadSeparatorStrings();
        CreateLookManager();
        ASSERT_NE(gLookManager, nullptr);
        object = new FakeObject;
        ASSERT_NE(object, nullptr);
    }
    void TearDown() override {
        if (object->record) DisposeHandle(reinterpret_cast<Handle>(object->record));
        if (object->extended) DisposeHandle(object->extended);
        delete object;
        // The reverse of SetUp: the look manager goes while the resource file is still open and
        // the services are still installed.
        DisposeLookManager();
        if (appFile > 0) CloseResFile(appFile);
        SetLooksFormObjects(nullptr);
        SetLooksResources(nullptr);
    }
    // A record of the type (an active object of the display type) bound to the test's object.
    FormRecordHandle Record(uint8_t type, uint8_t displayType = 0) {
        FormRecordHandle r = nullptr;
        switch (type) {
        case kFieldRecordType:
            r = NewFieldRecord();
            break;
        case kRectRecordType:
            r = NewRectRecord();
            break;
        case kRoundRectRecordType:
            r = NewRoundRectRecord();
            break;
        case kOvalRecordType:
            r = NewOvalRecord();
            break;
        case kLineRecordType:
            r = NewLineRecord();
            break;
        case kTextRecordType:
        // Group boxes are built on the text record. The type written after the switch is what
        // tells the two apart.
        case kGroupBoxRecordType:
            r = NewTextRecord();
            break;
        case kActiveObjectRecordType:
            r = NewActiveObjectRecord();
            break;
        case kPictureRecordType:
            r = NewPictureRecord();
            break;
        case kSubformRecordType:
            r = NewSubformRecord();
            break;
        case kGroupRecordType:
            r = NewGroupRecord();
            break;
        case kMatrixRecordType:
            r = NewMatrixRecord();
            break;
        case kListBoxRecordType:
            // A zeroed block of the record's size stands for a new list box record. Fields a test
            // does not set are therefore 0.
            r = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
            break;
        // An unlisted type leaves the handle null, which is reported below and answered as null,
        // so callers check before they use it.
        default:
            break;
        }
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        (*r)->type = type;
        // The display type counts for active objects only; for other record types the argument is
        // ignored.
        if (type == kActiveObjectRecordType) As<ActiveObjectRecord>(r)->displayKind = displayType;
        (*r)->runtimeObject = ToRef32(object);
        // The object has one record at a time. A handle from an earlier call is invalid after this
        // line, as are pointers taken from it with As.
        if (object->record) DisposeHandle(reinterpret_cast<Handle>(object->record));
        object->record = r;
        return r;
    }
    FakeFormObjects objects;
    FakeLists lists;
    FakeObject* object = nullptr;
    short appFile = -1;
};

TEST_F(VIObjTest, AClearedDescriptor) {
    VIObj d;
    EXPECT_EQ(d.fObjectType, kVITypeNone);
    EXPECT_EQ(d.fKind, 0);
    EXPECT_EQ(d.fHandler, nullptr);
    EXPECT_EQ(d.fState, 0);
    EXPECT_EQ(d.fBounds.top, 0);
    EXPECT_EQ(d.fBounds.right, 0);
    EXPECT_EQ(d.fTitle, nullptr);
    EXPECT_FALSE(d.fOwnsData);
    // The default international manager is held.
    VIntlMgr* expected = GetIntlMgrForLanguage(0);
    ASSERT_NE(expected, nullptr);
    // The descriptor holds its own reference to this manager. The one GetIntlMgrForLanguage gave
    // to the test is released separately on the next line.
    EXPECT_EQ(d.fIntlMgr, expected);
    expected->Release();
    // A null record clears as well.
    d.fKind = 7;
    d.FillFromObjectRecord(nullptr);
    EXPECT_EQ(d.fKind, 0);
    EXPECT_EQ(d.fObjectType, kVITypeNone);
}

TEST_F(VIObjTest, ObjectTypesDeriveTheirKinds) {
    struct Case {
        int16_t type, kind;
    } const cases[] = {
        {2, 4},   {28, 4},  {3, 5},   {4, 6},   {12, 11}, {13, 12}, {14, 13}, {16, 18}, {18, 15},
        {19, 15}, {20, 15}, {22, 16}, {24, 14}, {26, 14}, {25, 19}, {29, 17}, {0, 8},   {1, 8},
        {5, 8},   {6, 8},   {21, 8},  {23, 8},  {27, 8},  {-1, 8},  {255, 8}, {30, 8},  {-5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        VIStruct s;
        // 99 is no kind in the table, so it shows whether SetObjectType wrote the kind. With false
        // the marker has to survive; with true it is replaced by the derived kind.
        s.fKind = 99;
        s.SetObjectType(c.type, false);
        EXPECT_EQ(s.fKind, 99);
        s.SetObjectType(c.type, true);
        EXPECT_EQ(s.fKind, c.kind);
        // The type is kept in one byte: -1 is stored as 255 and -5 as 251. Both still derive kind
        // 8, the answer for types without a kind of their own.
        EXPECT_EQ(s.fObjectType, uint8_t(c.type));
    }
}

TEST_F(VIObjTest, TheFillByRecordTypeAndDisplayType) {
    struct Case {
        const char* name;
        uint8_t recordType;
        uint8_t displayType;
        int16_t kind;
        uint8_t objectType;
        // 0x40 is kVIFlagEnabled and 0x48 adds kVIFlagRealValue. The thermometer, ruler and dial
        // show 0x40 because the test's object answers a long integer cell here; with a real cell
        // they gain the other flag, as the test of range objects shows.
        uint8_t flags; // enabled objects, no focus
    } const cases[] = {
        {"field", 1, 0, 8, 0, 0x48},
        {"rectangle", 2, 0, 2, 2, 0},
        {"rounded rectangle", 3, 0, 10, 3, 0},
        {"oval", 4, 0, 9, 4, 0},
        {"static text", 5, 0, 8, 5, 0},
        {"line", 6, 0, 1, 6, 0},
        {"picture fills nothing more", 10, 0, 0, 255, 0},
        {"subform", 11, 0, 8, 23, 0},
        {"group", 18, 0, 8, 255, 0},
        {"matrix", 19, 0, 2, 19, 0},
        {"group box", 20, 0, 3, 20, 0},
        {"list box", 22, 0, 8, 22, 0x48},
        {"active 0", 9, 0, 8, 0, 0x48},
        {"active 1 variable", 9, 1, 8, 1, 0},
        {"push button", 9, 2, 4, 2, 0x48},
        {"push button 28", 9, 28, 4, 28, 0x48},
        {"radio button", 9, 3, 5, 3, 0x48},
        {"check box", 9, 4, 6, 4, 0x48},
        {"active 5", 9, 5, 8, 5, 0x48},
        {"scrollable array list", 9, 6, 8, 6, 0x48},
        {"button type 7", 9, 7, 8, 7, 0x48},
        {"hierarchical list 10", 9, 10, 8, 10, 0x48},
        {"thermometer", 9, 12, 11, 12, 0x40},
        {"ruler", 9, 13, 12, 13, 0x40},
        {"dial", 9, 14, 13, 14, 0x40},
        {"picture pop-up", 9, 17, 8, 17, 0x48},
        {"bevel 18", 9, 18, 15, 18, 0x48},
        {"bevel 19", 9, 19, 15, 19, 0x48},
        {"bevel 20", 9, 20, 15, 20, 0x48},
        {"enterable pop-up", 9, 21, 14, 21, 0x48},
        {"button grid", 9, 22, 16, 22, 0x48},
        {"hierarchical list object", 9, 23, 8, 23, 0x48},
        {"list pop-up", 9, 24, 14, 24, 0x48},
        {"combo box", 9, 25, 19, 25, 0x48},
        {"array pop-up", 9, 26, 14, 26, 0x48},
        {"picture button", 9, 27, 8, 27, 0x48},
        {"separator", 9, 29, 17, 29, 0x48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRecordHandle r = Record(c.recordType, c.displayType);
        ASSERT_NE(r, nullptr);
        VIObj d = VIObj::VIObjFromLayoutObject(r);
        EXPECT_EQ(d.fKind, c.kind);
        EXPECT_EQ(d.fObjectType, c.objectType);
        EXPECT_EQ(d.fFlags, c.flags);
        EXPECT_EQ(d.fFormObject, AsForm(object));
        // 120 - 20 across and 40 - 10 down, from the object's default rectangle. The subform keeps
        // that size here too, as it has no scroll bar flags set.
        EXPECT_EQ(d.fWidth, 100);
        EXPECT_EQ(d.fHeight, c.recordType == kSubformRecordType ? 30 : 30);
        EXPECT_EQ(d.fState, 0);
        // The form object gives the same fill as its record.
        VIObj e = VIObj::VIObjFromFormObject(AsForm(object));
        EXPECT_EQ(e.fKind, d.fKind);
        EXPECT_EQ(e.fObjectType, d.fObjectType);
    }
}

TEST_F(VIObjTest, FieldsAndActiveObjectsTakeTheirRecordsFields) {
    FormRecordHandle r = Record(kActiveObjectRecordType, kVITypePushButton);
    ActiveObjectRecord* a = As<ActiveObjectRecord>(r);
    a->themeVariant = 3;
    a->foreColor = MakeFormColor(0x112233);
    a->backColor = FormColor::kAutomaticBack;
    a->justification = 11;
    a->fontNumber = 4;
    a->face = 1;
    a->fontSize = 12;
    a->entryByte = 1;
    a->autoFlag = 1;
    // Handlers are kept in the record as 32-bit references and not as pointers, hence the
    // conversion. The fill turns the reference back into the handler checked below.
    a->lookHandler = ToRef32(gLookManager->GetHandler(3));
    // The pointer taken from the record is not used after this call, since storing the format may
    // move the block.
    SetFormat(r, "Press");
    object->value = 7;
    object->focus = true;
    VIObj d = VIObj::VIObjFromLayoutObject(r);
    EXPECT_EQ(d.fStyle, 3);
    EXPECT_EQ(FormColorValue(d.fForeColor), 0x112233);
    EXPECT_EQ(d.fBackColor, FormColor::kAutomaticBack);
    EXPECT_EQ(Title(d), "Press");
    EXPECT_EQ(d.fJustification, 11);
    EXPECT_EQ(d.fFont, 4);
    EXPECT_EQ(d.fFace, 1);
    EXPECT_EQ(d.fSize, 12);
    EXPECT_TRUE(d.fFontSet);
    EXPECT_EQ(d.fRecordFlag, 1);
    EXPECT_EQ(d.fTransparentPicture, 1);
    EXPECT_EQ(d.fValue, 7);
    EXPECT_EQ(d.fFlags, kVIFlagEnabled | kVIFlagRealValue | kVIFlagFocus);
    EXPECT_EQ(d.fHandler, gLookManager->GetHandler(3));
    // A handler already bound by the fill is answered even when the argument is null.
    EXPECT_EQ(d.GetHandler(nullptr), gLookManager->GetHandler(3));

    // A field: boolean table fields are kind 7; the extended properties' enterable bit wins
    // over the data source.
    r = Record(kFieldRecordType);
    SetFormat(r, "Yes;No");
    // With field type 6 the fill answers the boolean field kind. The default of -1 gives a field
    // the ordinary kind 8, as in the table of record types.
    object->fieldType = 6;
    object->disabled = true;
    // The block is cleared, so byte 34, written next, is the only one that is not zero. The data
    // source says disabled at the same time, which makes the two sources disagree and shows which
    // one wins.
    object->extended = NewHandleClear(71);
    (*object->extended)[34] = 1;
    d.FillFromObjectRecord(r);
    EXPECT_EQ(d.fKind, kVIKindBooleanField);
    // The descriptor held push button type 2 from the fill before. Type 0 here shows that a refill
    // replaces what the earlier record left behind.
    EXPECT_EQ(d.fObjectType, 0);
    EXPECT_EQ(Title(d), "Yes;No");
    EXPECT_EQ(d.fFlags, kVIFlagEnabled | kVIFlagRealValue | kVIFlagFocus);
    (*object->extended)[34] = 0;
    d.FillFromObjectRecord(r);
    // Turning the byte off takes away the enabled flag and the real value flag together. Focus
    // stays, since it is asked from the object separately.
    EXPECT_EQ(d.fFlags, kVIFlagFocus);
    DisposeHandle(object->extended);
    // Set to null so that TearDown does not dispose of the handle a second time, and so that the
    // next fill has to go by the data source.
    object->extended = nullptr;
    d.FillFromObjectRecord(r);
    EXPECT_EQ(d.fFlags, kVIFlagFocus); // disabled data source
}

TEST_F(VIObjTest, ThreeStateValuesAreClamped) {
    struct Case {
        uint8_t type;
        bool threeState;
        // A three-state value is limited to 0 through 2, so 5 becomes 2 and -3 becomes 0. A
        // two-state value becomes 1 for anything but 0, so -3 gives 1. The cut to 16 bits comes
        // first: 0x10002 is read as 2 and 0x10000 as 0, which is why the last case is off and not
        // on.
        int32_t value, filled;
    } const cases[] = {
        {3, true, 5, 2},        {3, true, -3, 0},  {3, true, 1, 1},  {4, true, 2, 2},
        {3, false, 5, 1},       {4, false, -3, 1}, {4, false, 0, 0}, {4, true, 0x10002, 2},
        {4, false, 0x10000, 0}, // the value is taken as a 16-bit integer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.threeState << " " << c.value);
        FormRecordHandle r = Record(kActiveObjectRecordType, c.type);
        As<ActiveObjectRecord>(r)->varByteD = c.threeState;
        object->value = c.value;
        VIObj d = VIObj::VIObjFromLayoutObject(r);
        EXPECT_EQ(d.fValue, c.filled);
        EXPECT_EQ((d.fFlags & kVIFlagThreeState) != 0, c.threeState);
    }
}

TEST_F(VIObjTest, RangeObjectsReadARealValue) {
    FormRecordHandle r = Record(kActiveObjectRecordType, kVITypeRuler);
    object->realCell = true;
    object->real = 12.5;
    VIObj d = VIObj::VIObjFromLayoutObject(r);
    EXPECT_EQ(d.fRealValue, 12.5);
    EXPECT_TRUE(d.fFlags & kVIFlagRealValue);
    // The same ruler now answers a long integer. The refill has to drop the real value flag; if it
    // stayed, the descriptor would still claim a real value that this fill did not read.
    object->realCell = false;
    object->value = 3;
    d.FillFromObjectRecord(r);
    EXPECT_FALSE(d.fFlags & kVIFlagRealValue);
}

TEST_F(VIObjTest, PopUpTitles) {
    // Element 0 is the entered text and the choices start at 1. With 2 as the current element the
    // pop-ups show "second", while the combo box asks for element 0 and shows "entered".
    object->elements = {"entered", "first", "second"};
    object->currentElement = 2;
    struct Case {
        const char* name;
        uint8_t type;
        const char* format;
        std::string title;
        int32_t elementAsked; // -1 none
        int16_t kind;
    } const cases[] = {
        {"array pop-up shows its current element", 26, "", "second", 2, 14},
        {"a bang pop-up keeps its title", 26, "!", "!", -1, 14},
        {"the enterable pop-up likewise", 21, "!", "!", -1, 14},
        {"a combo box reads element 0 even titled !", 25, "!", "entered", 0, 19},
        {"enterable pop-up", 21, "x", "second", 2, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRecordHandle r = Record(kActiveObjectRecordType, c.type);
        SetFormat(r, c.format);
        // The object is shared by all the cases, so the element asked for in the case before has
        // to be wiped. Otherwise the "!" cases, which expect -1, would still see the 2.
        object->elementAsked = -1;
        VIObj d = VIObj::VIObjFromLayoutObject(r);
        EXPECT_EQ(Title(d), c.title);
        // The title lies in the descriptor's own buffer, so it does not hang on the record's
        // format or on the text the service pointed to.
        EXPECT_EQ(d.fTitle, d.fTitleBuffer);
        EXPECT_EQ(object->elementAsked, c.elementAsked);
        EXPECT_EQ(d.fKind, c.kind);
    }
}

TEST_F(VIObjTest, HierarchicalListPopUpsShowTheCurrentItem) {
    struct Case {
        const char* name;
        int32_t value, current;
        std::string title;
    } const cases[] = {
        {"a live list's current item", FakeLists::kList, 2, "item 2"},
        {"the last item", FakeLists::kList, 3, "item 3"},
        {"current item 0", FakeLists::kList, 0, ""},
        {"above the count", FakeLists::kList, 4, ""},
        {"no live list", 7, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRecordHandle r = Record(kActiveObjectRecordType, kVITypeHListPopUp);
        // The record has a title of its own, so the empty titles expected for a dead list or an
        // item out of range show that this format is not used as a fallback.
        SetFormat(r, "format");
        object->value = c.value;
        lists.current_ = c.current;
        VIObj d = VIObj::VIObjFromLayoutObject(r);
        EXPECT_EQ(Title(d), c.title);
        EXPECT_EQ(d.fKind, kVIKindPopUpMenu);
    }
}

TEST_F(VIObjTest, SubformsGrowByTheirScrollBars) {
    // The width is asked for and not written as a number, so the expected edges follow the metrics
    // in use. With a bar of 15, flag 0x02 moves the right edge from 120 to 135 and the width from
    // 100 to 115.
    const int16_t bar = GetScrollBarWidth();
    ASSERT_GT(bar, 0);
    struct Case {
        uint16_t flags;
        int16_t right, bottom;
    } const cases[] = {{0, 120, 40},
                       {0x02, int16_t(120 + bar), 40},
                       {0x04, 120, int16_t(40 + bar)},
                       {0x06, int16_t(120 + bar), int16_t(40 + bar)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        FormRecordHandle r = Record(kSubformRecordType);
        As<SubformRecord>(r)->subformFlags = c.flags;
        VIObj d = VIObj::VIObjFromLayoutObject(r);
        EXPECT_EQ(d.fBounds.right, c.right);
        EXPECT_EQ(d.fBounds.bottom, c.bottom);
        EXPECT_EQ(d.fWidth, c.right - 20);
        EXPECT_EQ(d.fHeight, c.bottom - 10);
        EXPECT_EQ(FormColorValue(d.fForeColor), 1000);
        EXPECT_EQ(FormColorValue(d.fBackColor), 1001);
    }
}

TEST_F(VIObjTest, ListBoxesBindTheThemeHandlerAndGroupBoxesTheirText) {
    FormRecordHandle r = Record(kListBoxRecordType);
    As<ListBoxRecord>(r)->themeVariant = 2;
    object->focus = true;
    VIObj d = VIObj::VIObjFromLayoutObject(r);
    // The list box's handler comes from the look manager and not from its record, in which this
    // test sets only the theme variant.
    EXPECT_EQ(d.fHandler, gLookManager->GetListBoxHandler());
    EXPECT_EQ(d.fStyle, 2);
    EXPECT_EQ(d.fFlags, kVIFlagEnabled | kVIFlagRealValue | kVIFlagFocus);

    r = Record(kGroupBoxRecordType);
    // A handle made by the test and lent to the record. The descriptor takes the same handle
    // without copying it, as the comparison with fData shows.
    Handle text = NewHandleClear(4);
    As<TextRecord>(r)->text = ToRef32(text);
    As<TextRecord>(r)->justification = 9;
    d.FillFromObjectRecord(r);
    EXPECT_EQ(d.fData, static_cast<void*>(text));
    EXPECT_EQ(d.fJustification, 9);
    EXPECT_TRUE(d.fFontSet);
    // Cleared before the text is disposed of, so the descriptor does not go on holding a handle
    // that is no longer valid.
    d.Clear();
    DisposeHandle(text); // the record's, not the descriptor's
}

TEST_F(VIObjTest, TheDesignatedObjectIsClickedWhenEnabled) {
    struct Case {
        bool designated, disabled;
        // 3 is the clicked state, with which the designated object is drawn. It needs both
        // conditions: designated but disabled stays at 0.
        int32_t state;
    } const cases[] = {{true, false, 3}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.designated << c.disabled);
        FormRecordHandle r = Record(kActiveObjectRecordType, kVITypePushButton);
        object->designated = c.designated;
        object->disabled = c.disabled;
        VIObj d = VIObj::VIObjFromLayoutObject(r);
        EXPECT_EQ(d.fState, c.state);
    }
}

// Every fill takes the form object's manager and gives back the one it replaces, so refilling
// one descriptor and filling new ones leaves every manager's count as it was.
TEST_F(VIObjTest, AThousandFillsLeaveEveryManagersCountAsItWas) {
    VIntlMgr* standard = GetIntlMgrForLanguage(0);
    ASSERT_NE(standard, nullptr);
    object->intl = new VIntlMgr;
    ASSERT_NE(object->intl, nullptr);
    FormRecordHandle r = Record(kActiveObjectRecordType, kVITypeCheckBox);
    // Both counts are taken after the test has its own references, which are therefore part of the
    // baseline and are released at the end.
    const int32_t standardCount = standard->GetRefCount();
    const int32_t ownCount = object->intl->GetRefCount();
    {
        // The block ends the life of the kept descriptor before the last counts are read, so they
        // also cover the reference its destructor gives back.
        VIObj kept;
        for (int i = 0; i < 1000; ++i) {
            kept.FillFromObjectRecord(r);
            EXPECT_EQ(kept.fIntlMgr, object->intl);
            VIObj fresh = VIObj::VIObjFromFormObject(AsForm(object));
            // Clearing swaps the object's manager for the default one, so each round passes
            // through both managers in both directions. A single missed release per round would
            // leave a count 1000 too high.
            kept.Clear();
            EXPECT_EQ(kept.fIntlMgr, standard);
            kept.FillFromFormObject(AsForm(object));
        }
        EXPECT_EQ(standard->GetRefCount(), standardCount);
        // The last step of the loop is a fill, so the kept descriptor holds the object's manager
        // here and not the default one, whose count is back at its baseline.
        EXPECT_EQ(object->intl->GetRefCount(), ownCount + 1); // the one kept holds
    }
    EXPECT_EQ(standard->GetRefCount(), standardCount);
    EXPECT_EQ(object->intl->GetRefCount(), ownCount);
    // TearDown does not release the object's manager, so the test gives back its own reference
    // here.
    object->intl->Release();
    object->intl = nullptr;
    standard->Release();
}

TEST_F(VIObjTest, BooleanLabels) {
    struct Case {
        const char* title; // null: no title
        bool two;
        // No title and an empty title both fall back to "True" and "False". The cut is made at the
        // first ";" only, so "a;b;c" gives "a" and "b;c", and ";" alone counts as two labels that
        // are both empty. A title without ";" gives one label and the answer false.
        std::string first, second;
    } const cases[] = {
        {nullptr, true, "True", "False"},
        {"", true, "True", "False"},
        {"On;Off", true, "On", "Off"},
        {"On", false, "On", ""},
        {";", true, "", ""},
        {"a;b;c", true, "a", "b;c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title ? c.title : "(none)");
        VIObj d;
        Str255 title{};
        if (c.title) {
            title[0] = uint8_t(std::strlen(c.title));
            std::memcpy(title + 1, c.title, title[0]);
            d.fTitle = title;
        }
        Str255 first{}, second{};
        EXPECT_EQ(d.SplitBooleanLabels(first, second), c.two);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(first + 1), first[0]), c.first);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(second + 1), second[0]), c.second);
    }
    // A 100-character title is cut to 63 before it is split: the ";" at 70 is not seen.
    Str255 title{};
    title[0] = 100;
    std::memset(title + 1, 'x', 100);
    title[70] = ';';
    VIObj d;
    d.fTitle = title;
    Str255 first{}, second{};
    EXPECT_FALSE(d.SplitBooleanLabels(first, second));
    EXPECT_EQ(first[0], 63);
    // Index 0 is the length byte, so this is the 40th character. Of the 63 that are kept, 39 lie
    // before the separator and 63 - 40 = 23 after it.
    title[40] = ';';
    EXPECT_TRUE(d.SplitBooleanLabels(first, second));
    EXPECT_EQ(first[0], 39);
    EXPECT_EQ(second[0], 63 - 40);
}

TEST_F(VIObjTest, GridSizesFromTheTitle) {
    // The cases are written with ";", which is the separator only if the loaded strings say so.
    // Checking it first keeps a wrong resource from looking like a parsing error.
    ASSERT_EQ(gSeparatorStrings[0][0], 1);
    ASSERT_EQ(gSeparatorStrings[0][1], ';');
    struct Case {
        const char* title;
        // Fractions are cut off, so "2.9;1.5" is 2 by 1, and a missing or unreadable part or one
        // as large as 1e300 gives 0. Negative numbers come through as they are, as -4 does, so a
        // caller that divides by these sizes or loops over them has to check for zero and below.
        int32_t columns, rows;
    } const cases[] = {
        {"3;2", 3, 2},   {"3", 3, 0},       {";4", 0, 4},  {"", 0, 0},    {"2.9;1.5", 2, 1},
        {"-4;3", -4, 3}, {"1e300;2", 0, 2}, {"x;y", 0, 0}, {"0;0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Str255 title{};
        title[0] = uint8_t(std::strlen(c.title));
        std::memcpy(title + 1, c.title, title[0]);
        VIObj d;
        d.fTitle = title;
        // Neither output starts at an expected value, so a size that is left unwritten is seen.
        int32_t columns = -9, rows = -9;
        d.GetGridSize(&columns, &rows);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
    }
    VIObj untitled;
    int32_t columns = -9, rows = -9;
    untitled.GetGridSize(&columns, &rows);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(rows, 0);
}

TEST_F(VIObjTest, TheTitleAsACFString) {
    Str255 title{5, 'H', 'e', 'l', 'l', 'o'};
    VIObj d;
    d.fTitle = title;
    CFStringRef s = d.CopyTitleCFString();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetLength(s), 5);
    CFRelease(s);
    // A null title still gives a string, of length 0 and not null, and the caller has to release
    // it like any other.
    d.fTitle = nullptr;
    s = d.CopyTitleCFString();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetLength(s), 0);
    CFRelease(s);
}

TEST_F(VIObjTest, SeparatorStringsAreItemsOneToThirtyOne) {
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(SeparatorString(15) + 1), SeparatorString(15)[0]),
        ":=");
    // Items just outside 1 through 31 answer an empty string, so the length byte can be read
    // without checking the item first.
    EXPECT_EQ(SeparatorString(0)[0], 0);
    EXPECT_EQ(SeparatorString(32)[0], 0);
    for (int32_t item = 1; item <= kSeparatorStringCount; ++item)
        EXPECT_LE(SeparatorString(item)[0], kSeparatorStringMax) << item;
}

// A tab control's description is made by the fill and given back by the refill and by the
// destruction; one the descriptor did not make is left alone.
TEST_F(VIObjTest, ATabControlOwnsOnlyTheDescriptionItMade) {
    FormRecordHandle r = Record(kActiveObjectRecordType, kVITypeTabControl);
    {
        VIObj warm = VIObj::VIObjFromLayoutObject(r); // what a first use keeps is no leak
    }
    // Counted after the first use, so the baseline includes blocks that stay allocated for good.
    // The refills and the destruction below must come back to exactly this number.
    const size_t before = kzplat::ArenaBlocksInUse();
    {
        VIObj d = VIObj::VIObjFromLayoutObject(r);
        EXPECT_EQ(d.fKind, kVIKindTabControl);
        ASSERT_NE(d.fData, nullptr);
        EXPECT_TRUE(d.fOwnsData);
        for (int i = 0; i < 10; ++i)
            d.FillFromObjectRecord(r);
        EXPECT_TRUE(d.fOwnsData);
    }
    EXPECT_EQ(kzplat::ArenaBlocksInUse(), before);
    auto* description = new VI_TabInfoBlock;
    ASSERT_NE(description, nullptr);
    description->fCurrentTab = 4;
    {
        VIObj d;
        // The kind says tab control and the data is a description, so fOwnsData is all that keeps
        // the destructor from deleting it.
        d.fKind = kVIKindTabControl;
        d.fData = description;
        d.fOwnsData = false;
    }
    EXPECT_EQ(description->fCurrentTab, 4);
    // Still the test's to delete, since the descriptor did not own it.
    delete description;
}

// A world of the tests, current while it lives, the world before put back after.
struct TestWorld {
    // Saves the current port but does not make the new world current; a test does that itself with
    // SetGWorld.
    explicit TestWorld(const Rect& bounds) {
        GetGWorld(&savedPort, &savedDevice);
        EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    }
    ~TestWorld() {
        // The saved port is made current before the world goes, so that the current port is not
        // one that has been disposed of.
        SetGWorld(savedPort, savedDevice);
        if (world) DisposeGWorld(world);
    }
    GWorldPtr world = nullptr;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
};

TEST_F(VIObjTest, TheDrawingContextPutsThePortsStateBack) {
    const Rect bounds{0, 0, 50, 100};
    TestWorld before(bounds), target(bounds);
    ASSERT_NE(target.world, nullptr);
    SetGWorld(before.world, nullptr);
    SetGWorld(target.world, nullptr);
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    // The colour, font and size are set in the target while it is current. They are the state each
    // case has to find again after its drawing.
    RGBForeColor(&red);
    TextFont(3);
    TextSize(9);
    // The other world is made current again, so the case can show that BeginDrawing switches to
    // the target and that EndContext switches back.
    SetGWorld(before.world, nullptr);

    struct Case {
        const char* name;
        // Wins over the mode: the first case asks for inactive drawing and still gets an active
        // context.
        bool forceActive;
        int16_t mode;
        bool active;
    } const cases[] = {
        {"forced active", true, kVIModeInactive, true},
        {"inactive", false, kVIModeInactive, false},
        {"active", false, kVIModeActive, true},
        {"no window: active", false, kVIModeFromWindow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VIObj d;
        d.fForceActive = c.forceActive;
        d.BeginDrawing(target.world, c.mode);
        EXPECT_TRUE(d.fContext.fBegun);
        EXPECT_EQ(bool(d.fContext.fActive), c.active);
        EXPECT_FALSE(d.fContext.fDrawsIntoCurrentPort);
        EXPECT_EQ(d.fContext.fDepth, 32);
        CGrafPtr current = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&current, &device);
        EXPECT_EQ(current, target.world);
        // Everything from here to the pen size is changed on purpose, so that each value put back
        // by EndContext differs from the one the drawing left.
        RGBForeColor(&blue);
        TextFont(4);
        TextSize(14);
        PenSize(3, 3);
        d.fContext.EndContext(true);
        GetGWorld(&current, &device);
        EXPECT_EQ(current, before.world);
        // The colour and the pen are read from the current port, so the target has to be current
        // for the checks that follow.
        SetGWorld(target.world, nullptr);
        RGBColor fore{};
        GetForeColor(&fore);
        EXPECT_EQ(fore.red, 0xFFFF);
        EXPECT_EQ(fore.blue, 0);
        EXPECT_EQ(GetPortTextFont(target.world), 3);
        EXPECT_EQ(GetPortTextSize(target.world), 9);
        PenState pen{};
        GetPenState(&pen);
        EXPECT_EQ(pen.pnSize.h, 1);
        // The next case expects this world to be current when its drawing ends, so it is put back
        // before the round closes.
        SetGWorld(before.world, nullptr);
        // Ended, the context is cleared, and a second end does nothing.
        EXPECT_FALSE(d.fContext.fBegun);
        EXPECT_EQ(d.fContext.fSavedWorld, nullptr);
        EXPECT_EQ(d.fContext.fWindow, nullptr);
        d.fContext.EndContext(true);
    }
    // A form object in an inactive window draws inactive.
    VIObj d;
    d.fFormObject = AsForm(object);
    d.fFormContext = reinterpret_cast<VFormContext*>(object);
    d.BeginDrawing(target.world, kVIModeFromWindow);
    EXPECT_FALSE(d.fContext.fActive);
    d.fContext.EndContext(false);
}

TEST_F(VIObjTest, AnOffscreenStartsWithWhatLiesUnderIt) {
    const Rect bounds{0, 0, 50, 100};
    TestWorld target(bounds);
    ASSERT_NE(target.world, nullptr);
    SetGWorld(target.world, nullptr);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    // One pixel wide and high: a rectangle leaves out its right and bottom edges, so only the
    // pixel at (5, 5) is painted and (7, 7) keeps the background.
    const Rect dot{5, 5, 6, 6};
    PaintRect(&dot);
    const uint32_t blackPixel = kzplat::PortPixel(target.world, 5, 5);
    const uint32_t whitePixel = kzplat::PortPixel(target.world, 7, 7);
    ASSERT_NE(blackPixel, whitePixel);

    VIObj d;
    // With a null port the drawing goes into the port that is current, here the target, and the
    // context notes that.
    d.BeginDrawing(nullptr, kVIModeActive);
    EXPECT_TRUE(d.fContext.fDrawsIntoCurrentPort);
    const Rect area{0, 0, 10, 10};
    d.fContext.BeginOffscreen(area, nullptr);
    ASSERT_NE(d.fContext.fOffscreen, nullptr);
    EXPECT_EQ(kzplat::PortPixel(d.fContext.fOffscreen, 5, 5), blackPixel);
    // The offscreen is current now, so the colour and the rectangle below go to it and not to the
    // target.
    RGBForeColor(&black);
    const Rect second{7, 7, 8, 8};
    PaintRect(&second);
    EXPECT_EQ(kzplat::PortPixel(target.world, 7, 7), whitePixel); // not yet
    // This is the step that brings the drawing to the target: the pixel at (7, 7) is white just
    // before it and black after.
    d.fContext.EndOffscreen();
    EXPECT_EQ(d.fContext.fOffscreen, nullptr);
    EXPECT_EQ(kzplat::PortPixel(target.world, 7, 7), blackPixel);
    d.fContext.EndContext(true);
    CGrafPtr current = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&current, &device);
    EXPECT_EQ(current, target.world);

    // No memory for the offscreen: the drawing stays direct.
    d.BeginDrawing(nullptr, kVIModeActive);
    // Armed just before BeginOffscreen and turned off right after it, so the failure falls on the
    // offscreen's allocation and does not touch later ones.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    d.fContext.BeginOffscreen(area, nullptr);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(d.fContext.fOffscreen, nullptr);
    GetGWorld(&current, &device);
    EXPECT_EQ(current, target.world);
    // Ending an offscreen that was not made has to be harmless, since drawing code calls begin and
    // end in pairs without knowing whether the memory was there.
    d.fContext.EndOffscreen();
    d.fContext.EndContext(true);
}

} // namespace
