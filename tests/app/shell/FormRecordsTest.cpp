// DisposeFormRecords: every record of a form's pages, or of a chain, goes with what its kind
// owns, the form's page is reset first when asked, and the port stays as it was.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <vector>

#include "ShellTestSupport.h"
#include "shell/windows/FormRecords.h"
#include "shell/globals/ShellServices.h"

namespace {

std::vector<void*> gReleased;
int gResets = 0;

class Definitions final : public IShellFormDefinitions {
public:
    bool IsTextEntryObject(const FormObjectRecord* record) override {
        return record->handles[2] != nullptr && record->frameworkObject == &gResets;
    }
    void ResetFormCurrentPage(FormObjectRecord*) override { ++gResets; }
};

class Objects final : public IShellFormObjects {
public:
    void ReleaseFrameworkObject(void* object) override { gReleased.push_back(object); }
};

class FormRecordsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        port = CreateNewPort();
        SetPort(port);
        gReleased.clear();
        gResets = 0;
        SetShellFormDefinitions(&definitions);
        SetShellFormObjects(&objects);
    }
    void TearDown() override {
        SetShellFormDefinitions(nullptr);
        SetShellFormObjects(nullptr);
        DisposePort(port);
        ShellTest::TearDown();
    }
    CGrafPtr port = nullptr;
    // A chain with one record of every kind that owns something, and a group holding two.
    FormObjectRecord* Chain(bool textEntry) {
        FormObjectRecord* field = NewFormObjectRecord(kFieldObjectKind);
        field->handles[0] = NewHandle(10);
        field->frameworkObject = &objectA;
        FormObjectRecord* list = NewFormObjectRecord(kListObjectKind);
        list->handles[0] = NewHandle(10);
        list->handles[1] = NewHandle(10);
        list->handles[2] = textEntry ? NewHandle(10) : nullptr;
        list->frameworkObject = textEntry ? static_cast<void*>(&gResets) : nullptr;
        FormObjectRecord* picture = NewFormObjectRecord(kPictureObjectKind);
        const Rect frame{0, 0, 10, 10};
        picture->picture = OpenPicture(&frame);
        ClosePicture();
        FormObjectRecord* group = NewFormObjectRecord(kGroupObjectKind);
        group->group = NewFormObjectRecord(kOneHandleObjectKind);
        group->group->handles[0] = NewHandle(4);
        group->group->next = NewFormObjectRecord(kOtherHandleObjectKind);
        group->group->next->handles[0] = NewHandle(4);
        FormObjectRecord* plain = NewFormObjectRecord(3);
        field->next = list;
        list->next = picture;
        picture->next = group;
        group->next = plain;
        return field;
    }
    Definitions definitions;
    Objects objects;
    int objectA = 0;
};

TEST_F(FormRecordsTest, AChainGoesWithWhatEachKindOwns) {
    for (bool textEntry : {false, true}) {
        SCOPED_TRACE(textEntry);
        gReleased.clear();
        // The third list handle of a record that is no text entry object is not the list's.
        Handle notOwned = NewHandle(10);
        const size_t bytes = kzplat::ArenaBytesInUse();
        const size_t blocks = kzplat::ArenaBlocksInUse();
        FormObjectRecord* chain = Chain(textEntry);
        if (!textEntry) chain->next->handles[2] = notOwned;
        DisposeFormRecordList(&chain);
        EXPECT_EQ(nullptr, chain);
        EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
        EXPECT_EQ(blocks, kzplat::ArenaBlocksInUse());
        EXPECT_EQ(textEntry ? 2u : 1u, gReleased.size());
        EXPECT_EQ(0, gResets);
        DisposeHandle(notOwned);
    }
}

TEST_F(FormRecordsTest, AFormGoesPageByPageAfterItsPageIsReset) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        gResets = 0;
        const size_t bytes = kzplat::ArenaBytesInUse();
        FormObjectRecord* form = NewFormObjectRecord(kFormHeaderKind);
        form->lastPage = 2;
        form->pages = reinterpret_cast<FormObjectRecord**>(NewPtrClear(3 * sizeof(void*)));
        form->pages[0] = Chain(false);
        form->pages[2] = Chain(true);
        DisposeFormRecords(&form, full);
        EXPECT_EQ(nullptr, form);
        EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
        EXPECT_EQ(full ? 1 : 0, gResets);
        GrafPtr now = nullptr;
        GetPort(&now);
        EXPECT_EQ(port, now);
    }
}

} // namespace
