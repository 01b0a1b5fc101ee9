// DisposeFormRecords: every record of a form's pages, or of a chain, goes with what its type
// owns, the form's page is reset first when asked, and the port stays as it was.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <vector>

#include "ShellTestSupport.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/VObject.h"

namespace {

std::vector<void*> gReleased;
int gResets = 0;
int gDeleted = 0;

// Stands for a drag-and-drop object: any root-class object the record owns.
class Owned final : public VObject {
public:
    // Deletions are counted because a drag-and-drop object must be destroyed, not merely dropped
    // from its record.
    ~Owned() override { ++gDeleted; }
};

// A text entry object is marked here by the option byte 7.
class Definitions final : public IShellFormDefinitions {
public:
    bool IsTextEntryObject(FormRecordHandle record) override { return (*record)->optionByte == 7; }
    void ResetFormCurrentPage(FormRecordHandle) override { ++gResets; }
};

// Only notes the object and does not free it. The fixture keeps ownership, so one runtime object
// can serve several chains.
class Objects final : public IShellFormObjects {
public:
    void ReleaseFrameworkObject(void* object) override { gReleased.push_back(object); }
};

// The handle is cleared, so next and every reference start at zero and a record owns only what a
// test puts into it. The size must cover the record structure of the given type.
FormRecordHandle Record(uint8_t type, int32_t size) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(size));
    (*record)->type = type;
    return record;
}

uint32_t NewRef(int32_t size) {
    return ToRef32(NewHandle(size));
}

// The last record's next is left alone and stays zero from its creation, which ends the chain. An
// empty list or a single record changes nothing.
void Link(std::initializer_list<FormRecordHandle> chain) {
    FormRecordHandle previous = nullptr;
    for (FormRecordHandle record : chain) {
        if (previous) (*previous)->next = FormRecordRef(record);
        previous = record;
    }
}

class FormRecordsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        port = CreateNewPort();
        SetPort(port);
        gReleased.clear();
        gResets = 0;
        gDeleted = 0;
        SetShellFormDefinitions(&definitions);
        SetShellFormObjects(&objects);
    }
    void TearDown() override {
        // The shell was given pointers to members of this fixture, so they are withdrawn before
        // the fixture goes.
        SetShellFormDefinitions(nullptr);
        SetShellFormObjects(nullptr);
        // Deleted here because releasing it through Objects only records the pointer.
        delete objectA;
        DisposePort(port);
        ShellTest::TearDown();
    }
    // One record of every type that owns something, and a group whose member chain holds two.
    // Answers the first and (through last) the last record of the chain.
    FormRecordHandle Chain(bool textEntry, FormRecordHandle* last = nullptr) {
        // The field record owns a handle and a drag-and-drop object, which is deleted, and refers
        // to a runtime object, which is released through Objects instead.
        FormRecordHandle field = Record(kFieldRecordType, kFieldRecordFixedSize + 4);
        RecordAs<FieldRecord>(field)->extendedProperties = NewRef(71);
        RecordAs<FieldRecord>(field)->dragDrop = ToRef32(static_cast<VObject*>(new Owned));
        (*field)->runtimeObject = ToRef32(static_cast<VObject*>(objectA));
        FormRecordHandle active = Record(kActiveObjectRecordType, kActiveObjectRecordFixedSize);
        (*active)->optionByte = textEntry ? 7 : 0;
        RecordAs<ActiveObjectRecord>(active)->extendedProperties = NewRef(71);
        RecordAs<ActiveObjectRecord>(active)->valueList = NewRef(10);
        // For a text entry object the link is a fresh handle that must go with the record.
        // Otherwise it is the test's own handle, so notOwned has to be set before a chain is
        // built.
        RecordAs<ActiveObjectRecord>(active)->groupLink =
            textEntry ? NewRef(10) : ToRef32(notOwned);
        FormRecordHandle picture = Record(kPictureRecordType, sizeof(PictureRecord));
        const Rect frame{0, 0, 10, 10};
        // Recording needs a current port, which SetUp provides. Nothing is drawn, as only the
        // ownership of the picture handle matters.
        PicHandle pict = OpenPicture(&frame);
        ClosePicture();
        RecordAs<PictureRecord>(picture)->picture = ToRef32(pict);
        FormRecordHandle group = Record(kGroupRecordType, sizeof(GroupRecord));
        FormRecordHandle text = Record(kTextRecordType, sizeof(TextRecord));
        RecordAs<TextRecord>(text)->text = NewRef(4);
        FormRecordHandle box = Record(kGroupBoxRecordType, sizeof(TextRecord));
        RecordAs<TextRecord>(box)->text = NewRef(4);
        Link({text, box});
        // The two members hang only from the group and are not in the outer chain, so a disposal
        // that ignored firstMember would show up as leaked blocks.
        RecordAs<GroupRecord>(group)->firstMember = FormRecordRef(text);
        FormRecordHandle list = Record(kListBoxRecordType, kListBoxRecordSize);
        RecordAs<ListBoxRecord>(list)->storedState = NewRef(20);
        RecordAs<ListBoxRecord>(list)->dragDrop = ToRef32(static_cast<VObject*>(new Owned));
        FormRecordHandle plain = Record(kOvalRecordType, sizeof(ShapeRecord));
        Link({field, active, picture, group, list, plain});
        if (last) *last = plain;
        return field;
    }
    CGrafPtr port = nullptr;
    Definitions definitions;
    Objects objects;
    Owned* objectA = new Owned; // an arena object, as runtime objects are
    Handle notOwned = nullptr;
};

// Runs once for each meaning of the group link. Comparing bytes and blocks in use before and after
// catches both a leak and the disposal of something that belongs to others.
TEST_F(FormRecordsTest, AChainGoesWithWhatEachTypeOwns) {
    for (bool textEntry : {false, true}) {
        SCOPED_TRACE(textEntry);
        gReleased.clear();
        gDeleted = 0;
        // The group link of an object that is no text entry object is not the record's.
        notOwned = NewHandle(10);
        // The baseline is taken after notOwned is allocated, so that handle counts as memory that
        // must remain.
        const size_t bytes = kzplat::ArenaBytesInUse();
        const size_t blocks = kzplat::ArenaBlocksInUse();
        FormRecordHandle chain = Chain(textEntry);
        DisposeFormRecordList(&chain);
        // The caller's variable is cleared through the pointer, so no stale head is left behind.
        EXPECT_EQ(nullptr, chain);
        EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
        EXPECT_EQ(blocks, kzplat::ArenaBlocksInUse());
        // Exactly one entry: the runtime object is released, and released once.
        EXPECT_EQ(std::vector<void*>{objectA}, gReleased);
        // One drag-and-drop object comes from the field and one from the list box. The runtime
        // object is not among them.
        EXPECT_EQ(2, gDeleted);
        EXPECT_EQ(0, gResets);
        EXPECT_EQ(noErr, gLastError);
        // The handle still answers its size of 10, so the disposal did not take it along.
        EXPECT_EQ(10, GetHandleSize(notOwned));
        DisposeHandle(notOwned);
    }
}

// The form has pages 0 and 2 filled and page 1 left empty by the cleared handle, so the disposal
// must pass over a gap.
TEST_F(FormRecordsTest, AFormGoesPageByPageAfterItsPageIsReset) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        gResets = 0;
        notOwned = NewHandle(10);
        const size_t bytes = kzplat::ArenaBytesInUse();
        const size_t blocks = kzplat::ArenaBlocksInUse();
        // A page count of 2 goes with slots 0 to 2, because page 0 comes in addition to the
        // counted pages.
        FormRecordHandle form = Record(kFormHeaderRecordType, FormHeaderSize(2));
        RecordAs<FormHeaderRecord>(form)->pageCount = 2;
        FormRecordHandle last0 = nullptr;
        FormRecordHandle first0 = Chain(false, &last0);
        FormRecordHandle first2 = Chain(true);
        RecordAs<FormHeaderRecord>(form)->pages[0] = {FormRecordRef(first0), FormRecordRef(last0)};
        // The last record is left at 0 here, so this page's end must be found by following next.
        RecordAs<FormHeaderRecord>(form)->pages[2] = {FormRecordRef(first2), 0};
        (*form)->next = FormRecordRef(first2);
        // Page 0 still shown as one list with page 2: its records go once.
        (*last0)->next = FormRecordRef(first2);
        DisposeFormRecords(&form, full);
        EXPECT_EQ(nullptr, form);
        EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
        EXPECT_EQ(blocks, kzplat::ArenaBlocksInUse());
        // The page is reset once, and only when the caller asks for it with full.
        EXPECT_EQ(full ? 1 : 0, gResets);
        GrafPtr now = nullptr;
        GetPort(&now);
        EXPECT_EQ(port, now);
        DisposeHandle(notOwned);
    }
}

// The slot count follows from the page count but is limited by the handle's size. A count of 5 in
// a handle sized for page 0 alone gives 1, and a negative count gives 0.
TEST_F(FormRecordsTest, AHeaderReadsOnlyThePagesItsHandleHolds) {
    FormRecordHandle form = Record(kFormHeaderRecordType, FormHeaderSize(0));
    RecordAs<FormHeaderRecord>(form)->pageCount = 5;
    EXPECT_EQ(1, FormHeaderPageSlots(form));
    RecordAs<FormHeaderRecord>(form)->pageCount = -3;
    EXPECT_EQ(0, FormHeaderPageSlots(form));
    DisposeFormRecordList(&form);
}

TEST_F(FormRecordsTest, AnActiveObjectRecordIsReadOnlyWhenTheHandleHoldsAWholeOne) {
    FormRecordHandle active = Record(kActiveObjectRecordType, kActiveObjectRecordFixedSize);
    // A record of exactly the fixed size is enough, and the answer is the record itself.
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(active), ActiveObjectRecordOf(active));
    // Cut short of its display format's length byte.
    FormRecordHandle shortRecord =
        Record(kActiveObjectRecordType, kActiveObjectRecordFixedSize - 1);
    EXPECT_EQ(nullptr, ActiveObjectRecordOf(shortRecord));
    // Large enough but of another type, so the size alone must not be accepted.
    FormRecordHandle field = Record(kFieldRecordType, kActiveObjectRecordFixedSize);
    EXPECT_EQ(nullptr, ActiveObjectRecordOf(field));
    // A null handle is allowed and gives null.
    EXPECT_EQ(nullptr, ActiveObjectRecordOf(nullptr));
    for (FormRecordHandle r : {active, shortRecord, field})
        DisposeHandle(reinterpret_cast<Handle>(r));
}

// A number a record's field held is a handle only when the memory manager knows it.
TEST_F(FormRecordsTest, OnlyAHandleTheMemoryManagerKnowsIsLive) {
    Handle live = NewHandle(8);
    Handle gone = NewHandle(8);
    // The variable keeps its old value after the disposal, which makes it a stale handle for the
    // check below.
    DisposeHandle(gone);
    uint32_t stackWord = 0;
    EXPECT_TRUE(IsLiveHandle(live));
    EXPECT_FALSE(IsLiveHandle(nullptr));
    EXPECT_FALSE(IsLiveHandle(gone));
    // This address is readable memory, so being readable is not enough to count as a handle.
    EXPECT_FALSE(IsLiveHandle(reinterpret_cast<Handle>(&stackWord)));
    // An arbitrary number must be answered with false, without a crash.
    EXPECT_FALSE(IsLiveHandle(HandleFromRef(0x12345678)));
    DisposeHandle(live);
}

} // namespace
