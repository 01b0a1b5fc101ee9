// The form object property commands run from method lines over a data-entry form built in
// memory: static texts on every page, on the current page and on another page, two variables
// and a rectangle. Each row checks that exactly the objects the designation matches changed
// (colours, fonts, visibility, justification, state flags, disabled variables, the next focus
// object), and that without a running form nothing changes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "FormContextTestSupport.h"
#include "ShownCells.h"
#include "TestLineEvaluator.h"
#include "commands/BlobParameters.h"
#include "commands/FormObjectProperties.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/LanguageFormServices.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "forms/objects/VFormObjectRef.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/PaletteColors.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;
using formcontexts::BuildForm;

FormRecordHandle Named(FormRecordHandle record, const char* name) {
    const size_t length = std::strlen(name);
    (*record)->name[0] = uint8_t(length);
    std::memcpy((*record)->name + 1, name, length);
    return record;
}

FormRecordHandle Variable(uint8_t kind, const char* name) {
    FormRecordHandle r = formcontexts::Active(kind);
    ActiveObjectRecord* active = RecordAs<ActiveObjectRecord>(r);
    active->variableName[0] = uint8_t(std::strlen(name));
    std::memcpy(active->variableName + 1, name, active->variableName[0]);
    return Named(r, name);
}

std::string NameOf(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p) + 1, p[0]);
}

// A data-entry form whose form is built in memory.
class EntryForm final : public saisierec {
public:
    EntryForm() : VFormContext(), saisierec(nullptr, Handle(nullptr)) {}
    bool Take(FormRecordHandle form) {
        if (!BuildFormObjects(form)) return false;
        fFormHeader = form;
        fCurrentPage = 0;
        SetCurrentPage(1);
        return true;
    }
};

// What one object holds of the properties the commands set.
struct Seen {
    int32_t fore = 0;
    int32_t back = 0;
    int16_t font = 0;
    int16_t size = 0;
    uint8_t face = 0;
    int16_t justification = 0;
    bool hidden = false;
    uint8_t state = 0;
    bool operator==(const Seen&) const = default;
};

class FormObjectPropertiesTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        InstallLanguageFormServices();
        fTextA = Named(NewTextRecord(), "tA");
        fTextB = Named(NewTextRecord(), "tB");
        fTextE = Named(NewTextRecord(), "tE");
        fVarC = Variable(0, "vC");
        fVarD = Variable(1, "vD");
        fOther = Named(formcontexts::Shape(), "Other");
        FormRecordHandle form = BuildForm({{fTextA}, {fTextB, fVarC, fVarD}, {fTextE, fOther}});
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(fForm.Take(form));
        fAll = {fTextA, fTextB, fTextE, fVarC, fVarD, fOther};
        fAtStart = SeenAll();
    }
    void TearDown() override {
        if (auto* ref = static_cast<VFormObjectRef*>(fForm.pendingFocusRef)) ref->Release();
        fForm.pendingFocusRef = nullptr;
        RemoveLanguageFormServices();
        CommandLineTest::TearDown();
    }

    kztest::LineOutcome RunIn(void* form, const std::string& text, const ValueCell& preset) {
        Handle line = kztest::TokenizedLine(nullptr, text);
        MethodContext shape;
        shape.formContext = form;
        const kztest::LineOutcome out = kztest::RunCommandLine(line, preset, {}, nullptr, &shape);
        DisposeHandle(line);
        EXPECT_EQ(out.error, 0) << text;
        return out;
    }
    kztest::LineOutcome RunInForm(const std::string& text, const ValueCell& preset = {}) {
        return RunIn(static_cast<VFormContext*>(&fForm), text, preset);
    }

    static Seen SeenOf(FormRecordHandle r) {
        Seen s;
        s.hidden = ((*r)->flags & kFormRecordHiddenFlag) != 0;
        if ((*r)->type == kTextRecordType) {
            const TextRecord* t = RecordAs<TextRecord>(r);
            s = Seen{FormColorValue(t->foreColor),
                     FormColorValue(t->backColor),
                     t->fontNumber,
                     t->fontSize,
                     t->face,
                     t->justification,
                     s.hidden,
                     0};
        } else if ((*r)->type == kActiveObjectRecordType) {
            const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(r);
            s = Seen{FormColorValue(a->foreColor),
                     FormColorValue(a->backColor),
                     a->fontNumber,
                     a->fontSize,
                     a->face,
                     a->justification,
                     s.hidden,
                     a->modified};
        }
        return s;
    }
    std::vector<Seen> SeenAll() const {
        std::vector<Seen> all;
        for (FormRecordHandle r : fAll)
            all.push_back(SeenOf(r));
        return all;
    }
    // Every object but those named kept what it had at the start (the rows check the values
    // of those named).
    void ExpectOthersKept(const std::vector<FormRecordHandle>& changed, const std::string& what) {
        for (size_t i = 0; i < fAll.size(); ++i) {
            if (std::find(changed.begin(), changed.end(), fAll[i]) != changed.end()) continue;
            EXPECT_TRUE(SeenOf(fAll[i]) == fAtStart[i])
                << what << ": object " << NameOf((*fAll[i])->name);
        }
    }
    static uint8_t DisabledMark(const char* name) {
        uint8_t mark = 0;
        Str255 n;
        n[0] = uint8_t(std::strlen(name));
        std::memcpy(n + 1, name, n[0]);
        (void)GetVariable(nullptr, kVariableScopeProcess, n, nullptr, nullptr, &mark, nullptr);
        return mark;
    }

    EntryForm fForm;
    FormRecordHandle fTextA = nullptr, fTextB = nullptr, fTextE = nullptr;
    FormRecordHandle fVarC = nullptr, fVarD = nullptr, fOther = nullptr;
    std::vector<FormRecordHandle> fAll;
    std::vector<Seen> fAtStart;
};

TEST(DecodeColorNumber, StandardColoursSwapZeroAndOneAndThePaletteTakesTheRest) {
    struct Row {
        int32_t number;
        int32_t fore;
        int32_t back;
    } rows[] = {
        {9, int32_t(StandardColor(0)), int32_t(StandardColor(0))},
        {8, int32_t(StandardColor(1)), int32_t(StandardColor(0))},
        {1, int32_t(StandardColor(0)), int32_t(StandardColor(1))},
        {18, int32_t(StandardColor(2)), int32_t(StandardColor(2))},
        {200, int32_t(StandardColor(7)), int32_t(StandardColor(7))},
        {63, int32_t(StandardColor(7)), int32_t(StandardColor(7))},
        // Read as 16 bits: 0x10009 is 9, 0x8009 is negative and counts as 0.
        {0x10009, int32_t(StandardColor(0)), int32_t(StandardColor(0))},
        {0x8009, int32_t(StandardColor(1)), int32_t(StandardColor(1))},
    };
    for (const Row& row : rows) {
        int32_t fore = -5, back = -5;
        DecodeColorNumber(row.number, &fore, &back);
        EXPECT_EQ(fore, row.fore) << row.number;
        EXPECT_EQ(back, row.back) << row.number;
    }
    struct PaletteRow {
        int32_t number;
        int32_t foreIndex;
        int32_t backIndex;
    } palette[] = {
        {0, kFirstPaletteIndex, kFirstPaletteIndex},
        {-3, kFirstPaletteIndex + 3, kFirstPaletteIndex},
        {-(5 * 256 + 7), kFirstPaletteIndex + 7, kFirstPaletteIndex + 5},
        {INT32_MIN, kFirstPaletteIndex, kFirstPaletteIndex + (1 << 23)},
    };
    for (const PaletteRow& row : palette) {
        int32_t fore = -5, back = -5, wantFore = 0, wantBack = 0;
        DecodeColorNumber(row.number, &fore, &back);
        GetPaletteColorPair(row.foreIndex, row.backIndex, &wantFore, &wantBack);
        EXPECT_EQ(fore, wantFore) << row.number;
        EXPECT_EQ(back, wantBack) << row.number;
    }
}

TEST_F(FormObjectPropertiesTest, ColourNumbersReachExactlyTheMatchingObjects) {
    struct Row {
        const char* line;
        int32_t fore;
        int32_t back;
    } rows[] = {
        {"Set Object Colour(*;\"tB\";9)", int32_t(StandardColor(0)), int32_t(StandardColor(0))},
        {"Set Object Colour(*;\"tB\";8)", int32_t(StandardColor(1)), int32_t(StandardColor(0))},
        {"Set Object Colour(*;\"tB\";200)", int32_t(StandardColor(7)), int32_t(StandardColor(7))},
        {"Set Object Colour(*;\"tB\";18;9)", int32_t(StandardColor(2)), int32_t(StandardColor(2))},
        {"Set Object RGB Colours(*;\"tB\";1193046;6636321;5)", 0x123456, 0x654321},
    };
    for (const Row& row : rows) {
        RunInForm(row.line);
        EXPECT_EQ(SeenOf(fTextB).fore, row.fore) << row.line;
        EXPECT_EQ(SeenOf(fTextB).back, row.back) << row.line;
        ExpectOthersKept({fTextB}, row.line);
    }
    RunInForm("Set Object Colour(*;\"t@\";0)");
    int32_t fore = 0, back = 0;
    GetPaletteColorPair(kFirstPaletteIndex, kFirstPaletteIndex, &fore, &back);
    for (FormRecordHandle r : {fTextA, fTextB, fTextE}) {
        EXPECT_EQ(SeenOf(r).fore, fore);
        EXPECT_EQ(SeenOf(r).back, back);
    }
    ExpectOthersKept({fTextA, fTextB, fTextE}, "colour 0 on t@");
}

TEST_F(FormObjectPropertiesTest, FontsSizesAndStylesTakeNumbersOrAFontName) {
    RunInForm("Set Object Font(*;\"t@\";\"Geneva\")");
    for (FormRecordHandle r : {fTextA, fTextB, fTextE})
        EXPECT_EQ(SeenOf(r).font, 3);
    ExpectOthersKept({fTextA, fTextB, fTextE}, "font by name");
    RunInForm("Set Object Font(*;\"tA\";\"No Such Font\")");
    EXPECT_EQ(SeenOf(fTextA).font, 0);
    RunInForm("Set Object Font(*;\"tE\";22)");
    EXPECT_EQ(SeenOf(fTextE).font, 22);
    RunInForm("Set Object Font Size(*;\"tB\";-4)");
    EXPECT_EQ(SeenOf(fTextB).size, 0);
    RunInForm("Set Object Font Size(*;\"tB\";14)");
    EXPECT_EQ(SeenOf(fTextB).size, 14);
    RunInForm("Set Object Style(*;\"tB\";258)");
    EXPECT_EQ(SeenOf(fTextB).face, 2);
}

TEST_F(FormObjectPropertiesTest, VisibilityAndJustificationFollowTheDesignation) {
    RunInForm("Set Object Visible(*;\"v@\";False)");
    EXPECT_TRUE(SeenOf(fVarC).hidden);
    EXPECT_TRUE(SeenOf(fVarD).hidden);
    ExpectOthersKept({fVarC, fVarD}, "hidden v@");
    RunInForm("Set Object Visible(*;\"vD\";True)");
    EXPECT_FALSE(SeenOf(fVarD).hidden);

    RunInForm("Set Object Justification(*;\"tB\";3)");
    EXPECT_EQ(SeenOf(fTextB).justification, 11);
    RunInForm("Set Object Justification(*;\"tB\";5)");
    EXPECT_EQ(SeenOf(fTextB).justification, 11);

    struct Row {
        const char* line;
        int32_t answer;
        int16_t ok;
    } rows[] = {
        {"Object Justification(*;\"tB\")", 3, 1},
        {"Object Justification(*;\"tA\")", 1, 1},
        {"Object Justification(*;\"nothing@here\")", 0, 0},
    };
    for (const Row& row : rows) {
        SetCommandOK(7);
        const kztest::LineOutcome out = RunInForm(row.line, kztest::LongCell(-9));
        EXPECT_EQ(out.result.fType, K::kLongint) << row.line;
        const int32_t answer = out.result.uValue.fLongint; // the cell is packed
        EXPECT_EQ(answer, row.answer) << row.line;
        EXPECT_EQ(CommandOK(), row.ok) << row.line;
    }
}

TEST_F(FormObjectPropertiesTest, FormatsTitlesAndTheirReading) {
    RunInForm("Set Display Format(*;\"vC\";\"###,##0\")");
    kztest::LineOutcome out = RunInForm("Object Display Format(*;\"vC\")");
    ASSERT_EQ(out.result.fType, K::kText);
    EXPECT_EQ(kztest::TextOf(out.result), "###,##0");
    DisposeValue(out.result);
    RunInForm("Set Object Title(*;\"vD\";\"Title\")");
    out = RunInForm("Object Display Format(*;\"vD\")");
    EXPECT_EQ(kztest::TextOf(out.result), "Title");
    DisposeValue(out.result);
    out = RunInForm("Object Display Format(*;\"tA\")");
    EXPECT_EQ(kztest::TextOf(out.result), "");
    DisposeValue(out.result);
}

TEST_F(FormObjectPropertiesTest, StateFlagsFlipOnActiveVariablesOnly) {
    RunInForm("Toggle Object State(*;\"@\")");
    EXPECT_EQ(SeenOf(fVarC).state, 1);
    EXPECT_EQ(SeenOf(fVarD).state, 1);
    ExpectOthersKept({fVarC, fVarD}, "toggle");
    RunInForm("Toggle Object State(*;\"vC\")");
    EXPECT_EQ(SeenOf(fVarC).state, 0);
}

TEST_F(FormObjectPropertiesTest, DisablingSetsTheMarkOfTheVariableShownOrNamed) {
    RunInForm("Disable Object(vNew)");
    EXPECT_EQ(DisabledMark("vNew"), 1);
    RunInForm("Enable Object(vNew)");
    EXPECT_EQ(DisabledMark("vNew"), 0);
    RunInForm("Disable Object(*;\"vC\")");
    EXPECT_EQ(DisabledMark("vC"), 1);
    EXPECT_EQ(DisabledMark("vD"), 0);
}

TEST_F(FormObjectPropertiesTest, TheLastMatchingFocusableObjectBecomesTheNextFocus) {
    RunInForm("Focus Next Object(*;\"@\")");
    auto* ref = static_cast<VFormObjectRef*>(fForm.pendingFocusRef);
    ASSERT_NE(ref, nullptr);
    uint8_t name[kFormRecordNameSize];
    ref->GetName(name);
    EXPECT_EQ(NameOf(name), "vD");
}

TEST_F(FormObjectPropertiesTest, WithoutARunningFormNothingChanges) {
    for (const char* line : {"Set Object Colour(*;\"@\";9)", "Set Object Visible(*;\"@\";False)",
                             "Toggle Object State(*;\"@\")", "Set Object Font Size(*;\"@\";30)",
                             "Focus Next Object(*;\"@\")"})
        RunIn(nullptr, line, {});
    ExpectOthersKept({}, "no form");
    EXPECT_EQ(fForm.pendingFocusRef, nullptr);
    SetCommandOK(1);
    const kztest::LineOutcome out =
        RunIn(nullptr, "Object Justification(*;\"tA\")", kztest::LongCell(5));
    const int32_t answer = out.result.uValue.fLongint;
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(CommandOK(), 0);
}

// The entry filter and the choice list go into the extended properties of the objects backed
// by a system control; a static text has none.
TEST_F(FormObjectPropertiesTest, EntryFiltersAndChoiceListsReachControlObjectsOnly) {
    RunInForm("Set Entry Filter(*;\"@\";\"&9\")");
    auto* object = FromRef32As<VFormObject>((*fVarC)->runtimeObject);
    Handle extras = object->GetExtendedProperties(false);
    ASSERT_NE(extras, nullptr);
    const uint8_t* filter = reinterpret_cast<uint8_t*>(*extras) + controlsupport::kExtrasText;
    EXPECT_EQ(NameOf(filter), "&9");
    EXPECT_EQ(FromRef32As<VFormObject>((*fTextA)->runtimeObject)->GetExtendedProperties(false),
              nullptr);
    // Without a structure no list has the name: -1, kept as "no list".
    RunInForm("Set Choice List(*;\"vC\";\"Colours\")");
    extras = object->GetExtendedProperties(false);
    const auto* bytes = reinterpret_cast<uint8_t*>(*extras);
    EXPECT_EQ(bytes[controlsupport::kExtrasLong], 0xFF);
    EXPECT_EQ(bytes[controlsupport::kExtrasLong + 1], 0xFF);
    EXPECT_EQ(bytes[controlsupport::kExtrasLongSet], 0);
    RunInForm("Set Object Enterable(*;\"vD\";True)");
    EXPECT_TRUE(FromRef32As<VFormObject>((*fVarD)->runtimeObject)->IsEnterable());
}

// The state flag and the next focus object belong to data entry: a form context that enters
// no records takes neither.
TEST_F(FormObjectPropertiesTest, StateAndFocusNeedTheDataEntryContext) {
    formcontexts::TestContext plain;
    FormRecordHandle variable = Variable(0, "vP");
    FormRecordHandle form = BuildForm({{}, {variable}});
    ASSERT_TRUE(plain.BuildFormObjects(form));
    plain.TakeForm(form);
    RunIn(static_cast<VFormContext*>(&plain), "Toggle Object State(*;\"vP\")", {});
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(variable)->modified, 0);
    RunIn(static_cast<VFormContext*>(&plain), "Set Object Visible(*;\"vP\";False)", {});
    EXPECT_NE((*variable)->flags & kFormRecordHiddenFlag, 0);
}

// With the object itself, the reference becomes the next focus object as it is.
TEST_F(FormObjectPropertiesTest, AReferenceItselfBecomesTheNextFocus) {
    RunInForm("Focus Next Object(vC)");
    auto* ref = static_cast<VFormObjectRef*>(fForm.pendingFocusRef);
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->IsVariablePointer());
    EXPECT_TRUE(ref->GetPointer() != nullptr);
    EXPECT_TRUE(FromRef32As<VFormObject>((*fVarC)->runtimeObject)->MatchesRef(ref));
    EXPECT_FALSE(FromRef32As<VFormObject>((*fVarD)->runtimeObject)->MatchesRef(ref));
}

// The list form's own field takes the enterable flag into the list; any other field reaches
// the objects.
TEST_F(FormObjectPropertiesTest, EnterableOnAListFormsOwnFieldSetsTheListsFlagOnly) {
    VFormListContext list(nullptr, nullptr);
    list.ownTable = 2;
    list.ownField = 5;
    struct Row {
        int16_t table;
        int16_t field;
        uint8_t listFlag;
    } rows[] = {{2, 5, 1}, {2, 6, 0}, {3, 5, 0}};
    for (const Row& row : rows) {
        list.enterableInPlace = 0;
        ParsedParameter p;
        p.kind = kParameterField;
        p.field.fTable = row.table;
        p.field.fField = row.field;
        uint8_t record[kParameterRecordSize] = {0};
        MakeParameterRecord(p, record);
        ValueCell flag{};
        flag.fType = K::kBoolean;
        flag.uValue.fBoolean = 1;
        void* parameters[2] = {record, &flag};
        MethodContext context;
        context.formContext = static_cast<VFormContext*>(&list);
        MethodContext* kept = SetCurrentMethodContext(&context);
        CommandCall call{238, nullptr, 0, 0, 0, &context, parameters, 2};
        ObjectPropertyCommand(&call);
        SetCurrentMethodContext(kept);
        EXPECT_EQ(list.enterableInPlace, row.listFlag) << row.table << " " << row.field;
    }
}

} // namespace
