// Named selections over a real data file: the edge cases of copying, cutting, using and clearing
// (one row each, on a fresh database); parked spill files take generated names whatever the
// selection's name, and two processes park paged selections of one name without a clash; a cut
// whose page write-back fails keeps the selection; pushed selections come back in every form.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>

#include "ByValue.h"
#include "RecordTestSupport.h"
#include "SelectionFixture.h"
#include "access/AccessProcessState.h"
#include "access/NamedSelections.h"
#include "access/Selections.h"
#include "access/VSecurityManager.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/cache/CacheMemory.h"
#include "toolbox/core/Ref32.h"

namespace {

using namespace kzaccesstest;

// A length-byte string of the text.
struct PName {
    explicit PName(const std::string& text) {
        bytes[0] = static_cast<uint8_t>(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    operator const uint8_t*() const { return bytes; }
    uint8_t bytes[256] = {};
};

const NamedSelection* EntryOf(const std::string& name) {
    Handle h = FindNamedSelection(PName(name));
    return h ? reinterpret_cast<const NamedSelection*>(*h) : nullptr;
}

// Whether a file of that name lies in the temporary folder.
bool TempFileExists(const uint8_t* name) {
    int32_t folder = 0;
    const int16_t volume = FindTempVolume(&folder);
    FSSpec spec;
    if (FSMakeFSSpec(volume, folder, name, &spec) != noErr) return false;
    FInfo info;
    return FSpGetFInfo(&spec, &info) == noErr;
}

class NamedSelections : public SelectionFixture {
public:
    // The rows below work on the fixture.
    using SelectionFixture::ExpectPositions;
    using SelectionFixture::Make;
    using SelectionFixture::open;
    using SelectionFixture::processes;
    using SelectionFixture::State;
    // A security manager without a provider lets the current records load.
    void SetUp() override {
        SelectionFixture::SetUp();
        MakeSecurityManager();
    }
    void TearDown() override {
        DestroySecurityManager();
        SelectionFixture::TearDown();
    }
    int32_t Position(int16_t t = 1) { return kztest::ByValue(State(t)->fRecord.fPosition); }
    int32_t Size(int16_t t = 1) { return kztest::ByValue(State(t)->fRecord.fSelectionSize); }
    int32_t Current(int16_t t = 1) { return kztest::ByValue(State(t)->fRecord.fCurrentRecord); }
    void SetPosition(int32_t p, int16_t t = 1) { State(t)->fRecord.fPosition = p; }
    // The alerts of the given context.
    int32_t AlertsOf(int16_t context, OSErr err) {
        int32_t n = 0;
        for (const auto& a : alerts.seen)
            if (a.context == context && a.err == err) ++n;
        return n;
    }
    kzstoragetest::RecordingAlerts alerts;
};

// --- the edge cases, one row each ---

struct EdgeRow {
    const char* label;
    std::function<void(NamedSelections&)> run;
};

class NamedSelectionEdgeCases : public NamedSelections,
                                public ::testing::WithParamInterface<EdgeRow> {};

TEST_P(NamedSelectionEdgeCases, Row) {
    GetParam().run(*this);
}

const EdgeRow kEdgeRows[] = {
    {"CopyingAPagedSelectionFailsAndLeavesItUnchanged",
     [](NamedSelections& f) {
         f.Make(Form::kPaged, 2000);
         EXPECT_EQ(CopyNamedSelection(PName("p"), 1), memFullErr);
         EXPECT_EQ(f.AlertsOf(kAlertContextNamedSelectionMake, memFullErr), 1);
         EXPECT_EQ(EntryOf("p"), nullptr);
         EXPECT_EQ(f.State()->fPaged, 1);
         f.ExpectPositions(2000, "paged after the refused copy");
     }},
    {"ACutPagedSelectionComesBackWithoutRewritingItsPages",
     [](NamedSelections& f) {
         f.Make(Form::kPaged, 3000);
         f.SetPosition(2500);
         // Its pages are all on disk: the cut writes none of them, so a write fault anywhere in
         // the file does not stop it.
         kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 100, kzplat::kFileFaultUntilReset);
         EXPECT_EQ(CutNamedSelection(PName("p"), 1), noErr);
         kzplat::InjectFileFault(kzplat::FileFault::None, 0);
         EXPECT_EQ(f.Size(), 0);
         EXPECT_EQ(f.State()->fPaged, 0);
         EXPECT_FALSE(SpillFileExists(1, 1)) << "the file was renamed";
         EXPECT_EQ(UseNamedSelection(f.open.db, PName("p")), 1);
         EXPECT_EQ(f.State()->fPaged, 1);
         EXPECT_EQ(f.Position(), 2500);
         EXPECT_EQ(f.Current(), RecordAt(2500));
         f.ExpectPositions(3000, "paged after the use");
         EXPECT_TRUE(SpillFileExists(1, 1));
         EXPECT_EQ(EntryOf("p"), nullptr);
     }},
    {"UsingACutSelectionTwiceReportsMissingTheSecondTime",
     [](NamedSelections& f) {
         f.Make(Form::kFlat, 300);
         ASSERT_EQ(CutNamedSelection(PName("c"), 1), noErr);
         EXPECT_EQ(UseNamedSelection(f.open.db, PName("c")), 1);
         f.ExpectPositions(300, "after the first use");
         EXPECT_EQ(f.AlertsOf(kAlertContextNamedSelectionUse, kErrNamedSelectionMissing), 0);
         EXPECT_EQ(UseNamedSelection(f.open.db, PName("c")), -1);
         EXPECT_EQ(f.AlertsOf(kAlertContextNamedSelectionUse, kErrNamedSelectionMissing), 1);
         f.ExpectPositions(300, "the second use changes nothing");
     }},
    {"UsingACopiedSelectionTwiceGivesItTwice",
     [](NamedSelections& f) {
         for (Form form : {Form::kFlat, Form::kBitmap}) {
             f.Make(form, 500);
             f.SetPosition(7);
             ASSERT_EQ(CopyNamedSelection(PName("c"), 1), noErr) << NameOf(form);
             f.ExpectPositions(500, "the copy keeps the selection");
             for (int use = 0; use < 2; ++use) {
                 f.Make(Form::kFlat, 3);
                 EXPECT_EQ(UseNamedSelection(f.open.db, PName("c")), 1);
                 EXPECT_EQ(f.State()->fBitmap, form == Form::kBitmap ? 1 : 0);
                 EXPECT_EQ(f.Position(), 7);
                 EXPECT_EQ(f.Current(), RecordAt(7));
                 f.ExpectPositions(500, std::string(NameOf(form)) + " use " + std::to_string(use));
             }
             if (form == Form::kBitmap) {
                 EXPECT_EQ(kztest::ByValue(f.State()->fLeadingRun), 64);
             }
             EXPECT_NE(EntryOf("c"), nullptr);
         }
     }},
    {"APositionBeyondTheEndComesBackWithoutACurrentRecord",
     [](NamedSelections& f) {
         for (Form form : {Form::kFlat, Form::kBitmap, Form::kPaged}) {
             f.Make(form, 1500);
             f.SetPosition(1500);
             ASSERT_EQ(CutNamedSelection(PName("b"), 1), noErr) << NameOf(form);
             SelectSingleRecord(f.open.db, 1, 3);
             LoadCurrentRecord(f.open.db, 3, 1, true, false);
             ASSERT_EQ(f.Current(), 3);
             EXPECT_EQ(UseNamedSelection(f.open.db, PName("b")), 1);
             EXPECT_EQ(f.Current(), -1) << NameOf(form);
             EXPECT_EQ(f.Position(), 1500);
             f.ExpectPositions(1500, NameOf(form));
         }
     }},
    {"ClearingAMissingNameSetsTheCommandErrorAndChangesNothing",
     [](NamedSelections& f) {
         f.Make(Form::kFlat, 10);
         ASSERT_EQ(CopyNamedSelection(PName("kept"), 1), noErr);
         ClearNamedSelection(PName("missing"));
         EXPECT_EQ(f.processes.commandErrors[0], kErrNamedSelectionToClearMissing);
         EXPECT_NE(EntryOf("kept"), nullptr);
         f.ExpectPositions(10, "the selection");
         f.processes.commandErrors[0] = 0;
         ClearNamedSelection(PName("kept"));
         EXPECT_EQ(f.processes.commandErrors[0], 0);
         EXPECT_EQ(EntryOf("kept"), nullptr);
     }},
};

INSTANTIATE_TEST_SUITE_P(Edges, NamedSelectionEdgeCases, ::testing::ValuesIn(kEdgeRows),
                         [](const ::testing::TestParamInfo<EdgeRow>& info) {
                             return std::string(info.param.label);
                         });

// --- parked spill files ---

TEST_F(NamedSelections, AParkedFileTakesAGeneratedNameWhateverTheSelectionsName) {
    const std::string names[] = {
        "../../escaped",
        "a:b/c",
        std::string(80, 'x'),
        "2$1.sel",
    };
    // Table 2 has a paged selection of its own, whose file no parked name may touch.
    processes.Use(1);
    ResizeTableSelection(open.db, 2, 1500);
    for (int32_t i = 0; i < 1500; ++i)
        ASSERT_EQ(SetSelectedRecordNumber(i, 2, 6000 - i), 1);
    ASSERT_EQ(SpillSelectionToFile(2, -1), noErr);
    for (const std::string& name : names) {
        Make(Form::kPaged, 2000);
        ASSERT_EQ(CutNamedSelection(PName(name), 1), noErr) << name;
        const NamedSelection* e = EntryOf(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->fPaged, 1);
        const std::string parked(reinterpret_cast<const char*>(e->fParkedName + 1),
                                 e->fParkedName[0]);
        EXPECT_EQ(parked.find(name.substr(0, 8)), std::string::npos) << parked;
        EXPECT_TRUE(TempFileExists(e->fParkedName)) << parked;
        for (int32_t p : {0, 1024, 1499})
            EXPECT_EQ(GetSelectedRecordNumber(p, 2), 6000 - p) << name;
        EXPECT_EQ(UseNamedSelection(open.db, PName(name)), 1) << name;
        ExpectPositions(2000, name);
        EXPECT_EQ(EntryOf(name), nullptr);
    }
    // A cleared paged entry takes its parked file with it.
    Make(Form::kPaged, 2000);
    ASSERT_EQ(CutNamedSelection(PName("gone"), 1), noErr);
    uint8_t parked[64];
    std::memcpy(parked, EntryOf("gone")->fParkedName, sizeof parked);
    ASSERT_TRUE(TempFileExists(parked));
    ClearNamedSelection(PName("gone"));
    EXPECT_FALSE(TempFileExists(parked));
}

TEST_F(NamedSelections, TwoProcessesParkPagedSelectionsOfOneNameWithoutAClash) {
    Make(Form::kPaged, 2000);
    SetPosition(10);
    processes.Use(2);
    ResizeTableSelection(open.db, 1, 2500);
    for (int32_t i = 0; i < 2500; ++i)
        ASSERT_EQ(SetSelectedRecordNumber(i, 1, 7000 - i), 1);
    ASSERT_EQ(SpillSelectionToFile(1, -1), noErr);
    SetPosition(20);
    ASSERT_EQ(CutNamedSelection(PName("Big"), 1), noErr);
    processes.Use(1);
    ASSERT_EQ(CutNamedSelection(PName("Big"), 1), noErr);
    const NamedSelection* first = EntryOf("Big");
    processes.Use(2);
    const NamedSelection* second = EntryOf("Big");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_NE(std::memcmp(first->fParkedName, second->fParkedName, 64), 0);
    EXPECT_TRUE(TempFileExists(first->fParkedName));
    EXPECT_TRUE(TempFileExists(second->fParkedName));
    EXPECT_EQ(UseNamedSelection(open.db, PName("Big")), 1);
    EXPECT_EQ(Size(), 2500);
    EXPECT_EQ(Position(), 20);
    for (int32_t p : {0, 1023, 1024, 2499})
        EXPECT_EQ(GetSelectedRecordNumber(p, 1), 7000 - p) << p;
    processes.Use(1);
    EXPECT_EQ(UseNamedSelection(open.db, PName("Big")), 1);
    EXPECT_EQ(Position(), 10);
    ExpectPositions(2000, "process 1");
    processes.Use(2);
    EXPECT_EQ(GetSelectedRecordNumber(2499, 1), 7000 - 2499);
}

TEST_F(NamedSelections, ACutWhosePageWriteBackFailsKeepsTheSelection) {
    Make(Form::kFlat, 5);
    ASSERT_EQ(CutNamedSelection(PName("p"), 1), noErr);
    Make(Form::kPaged, 3000);
    SetPosition(1500);
    ASSERT_EQ(SetSelectedRecordNumber(1500, 1, 4242), 1);
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 4096 + 100, kzplat::kFileFaultUntilReset);
    EXPECT_EQ(CutNamedSelection(PName("p"), 1), ioErr);
    EXPECT_EQ(AlertsOf(kAlertContextNamedSelectionMake, ioErr), 1);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    // The selection, its changed page and the entry of that name are as they were.
    EXPECT_EQ(State()->fPaged, 1);
    EXPECT_EQ(Size(), 3000);
    EXPECT_EQ(Position(), 1500);
    EXPECT_TRUE(SpillFileExists(1, 1));
    EXPECT_EQ(GetSelectedRecordNumber(1500, 1), 4242);
    ASSERT_NE(EntryOf("p"), nullptr);
    EXPECT_EQ(kztest::ByValue(EntryOf("p")->fSize), 5);
    // Once the write goes through, the change reaches the file and comes back.
    ASSERT_EQ(CutNamedSelection(PName("p"), 1), noErr);
    EXPECT_EQ(UseNamedSelection(open.db, PName("p")), 1);
    EXPECT_EQ(GetSelectedRecordNumber(1500, 1), 4242);
    EXPECT_EQ(GetSelectedRecordNumber(1499, 1), RecordAt(1499));
    EXPECT_EQ(EntryOf("p"), nullptr);
}

TEST_F(NamedSelections, InterprocessNamesAreSharedAndSelectionsComeFromArrays) {
    const int32_t numbers[] = {9, 4, 7000};
    SelectionFromArray(open.db, 1, PName("<>shared"), 1, 3, numbers);
    bool interprocess = false;
    ASSERT_NE(FindNamedSelection(PName("<>shared"), &interprocess), nullptr);
    EXPECT_TRUE(interprocess);
    processes.Use(2);
    EXPECT_EQ(UseNamedSelection(open.db, PName("<>shared")), 1);
    EXPECT_EQ(Size(), 3);
    EXPECT_EQ(GetSelectedRecordNumber(2, 1), 7000);
    EXPECT_EQ(Current(), 9);
    processes.Use(1);
    SelectionFromArray(open.db, 1, PName("x"), 0, 3, numbers);
    EXPECT_EQ(Size(), 3);
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(Current(), -1);
    EXPECT_EQ(GetSelectedRecordNumber(1, 1), 4);
    SelectionFromArray(open.db, 1, PName(""), 1, 3, numbers);
    SelectionFromArray(open.db, 1, PName("none"), 7, 3, numbers);
    EXPECT_EQ(EntryOf("none"), nullptr);
}

// --- pushed selections ---

TEST_F(NamedSelections, PushedSelectionsNestedComeBackInEveryForm) {
    struct Pushed {
        Form form;
        int32_t n, position, number;
    } pushed[] = {
        {Form::kFlat, 300, 5, 0}, {Form::kBitmap, 1500, 1200, 0}, {Form::kPaged, 2100, 2099, 0}};
    for (Pushed& p : pushed) {
        Make(p.form, p.n);
        SetPosition(p.position);
        p.number = PushSelection(1);
        EXPECT_EQ(Size(), 0) << NameOf(p.form);
        EXPECT_EQ(State()->fPaged, 0);
        EXPECT_EQ(State()->fBitmap, 0);
    }
    EXPECT_EQ(pushed[1].number, pushed[0].number + 1);
    EXPECT_EQ(pushed[2].number, pushed[1].number + 1);
    for (int i = 2; i >= 0; --i) {
        const Pushed& p = pushed[i];
        PopSelection(open.db, p.number);
        EXPECT_EQ(Size(), p.n) << NameOf(p.form);
        EXPECT_EQ(Position(), p.position) << NameOf(p.form);
        EXPECT_EQ(Current(), RecordAt(p.position)) << NameOf(p.form);
        EXPECT_EQ(State()->fPaged, p.form == Form::kPaged ? 1 : 0);
        EXPECT_EQ(State()->fBitmap, p.form == Form::kBitmap ? 1 : 0);
        ExpectPositions(p.n, NameOf(p.form));
    }
    for (const Pushed& p : pushed)
        EXPECT_EQ(EntryOf(std::to_string(p.number) + "zzsel"), nullptr);
    EXPECT_EQ(processes.selectionChains[0], 0u) << "no entry left";
}

} // namespace
