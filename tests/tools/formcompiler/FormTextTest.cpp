// The form compiler: the built-in replacement form found by name in the application's resources
// and loaded into its records, texts that come back from their streams unchanged, a small form
// against a golden written by hand, and bad texts refused with their file, line and cause by
// the program, which then writes nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "FormText.h"
#include "PascalStrings.h"
#include "ProgramRun.h"
#include "TempFolder.h"
#include "forms/definitions/FormLoading.h"
#include "forms/definitions/FormStream.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/FormRecords.h"

namespace {

using kztest::Bytes;

// Binary mode keeps the bytes as they are, which matters because the program's output stream is
// read through here as well as form texts. A path that can't be opened gives an empty string and
// no failure, so a caller that depends on the file has to check for that.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The text without its comment lines, as the decompiler writes it.
std::string WithoutComments(const std::string& text) {
    // Copies the text line by line, dropping blank lines and lines whose first character is '#'. A
    // '#' further along a line is kept. Each copied line gets a newline, even a last line that had
    // none.
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // With no newline left the line runs to the end of the text. `at` then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] != '#') out += line + "\n";
        at = end + 1;
    }
    return out;
}

// EXPECT is used because a fatal ASSERT can't stand in a function that returns a value. After a
// failed compile the test goes on with whatever the stream holds. The name "test.form" matters
// just for the error message.
Bytes Compile(const std::string& text) {
    Bytes stream;
    std::string error;
    EXPECT_TRUE(kzformtext::CompileFormText(text, "test.form", &stream, &error)) << error;
    return stream;
}

// The counterpart of Compile, with the same non-fatal check: a refused stream marks the test
// failed and the caller still gets the text back.
std::string Decompile(const Bytes& stream) {
    std::string text, error;
    EXPECT_TRUE(kzformtext::DecompileFormStream(stream, &text, &error)) << error;
    return text;
}

// The record is reached through a handle, so it is dereferenced twice. The handle must not be
// null; the list walks below stop before that can happen.
std::string NameOf(FormRecordHandle r) {
    return kztest::PascalText((*r)->name);
}

// The application's form of that name holds what its text compiles to today and loads from
// the resources as a form of one page; *loaded: the loaded form (null on a failure).
void LoadInstalledForm(const std::string& formName, int16_t resources, FormRecordHandle* loaded) {
    *loaded = nullptr;
    // Get1NamedResource searches just the current resource file, so the caller must have its
    // ApplicationResourcesInChain in place first.
    Handle form = Get1NamedResource(kFormResourceType, kztest::PStr(formName));
    ASSERT_NE(form, nullptr);
    int16_t id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(form, &id, &type, name);
    // Both sides are compared as hex so that a mismatch prints readable bytes. The source text is
    // found by the resource's own name, so resource and .form file must be named alike. An edited
    // text fails here until the resources are built again.
    EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(form)),
              kztest::ToHex(
                  Compile(FileText(std::string(KZ_FORMS_SOURCE_DIR "/") + formName + ".form"))));
    // The load returns the reference number of the resource file the form came from, and the form
    // itself is fetched separately through GetLastLoadedForm. The ASSERTs in this helper leave the
    // helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(LoadFormResource(nullptr, id, nullptr, true), resources);
    FormRecordHandle h = GetLastLoadedForm();
    ASSERT_NE(h, nullptr);
    *loaded = h;
    // The count leaves out page 0, the shared page: a form of one page has pages[0] and pages[1].
    // The callers rely on this when they read pages[1].
    ASSERT_EQ(int(RecordAs<FormHeaderRecord>(h)->pageCount), 1);
}

// Gives each test fresh shell globals and its own look manager, so that nothing a test loads or
// names carries over to the next one.
class FormCompiler : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        ResetLayoutObjectNames();
        gLookManager = new VI_Manager;
    }
    void TearDown() override {
        // Tests point this global at a taskuser on their own stack, which is gone by the time
        // TearDown runs. It is cleared before the other cleanup so that nothing there can follow
        // it.
        gCurrentProcessRecord = nullptr;
        delete gLookManager;
        gLookManager = nullptr;
        ResetShellState();
    }
};

// Checks the replacement form in three stages: the resource is found by name, its bytes match its
// text, and the loaded records have the expected pages, objects and button actions.
TEST_F(FormCompiler, TheReplacementFormLoadsByNameFromTheApplicationsResources) {
    kztest::ApplicationResourcesInChain resources;
    ASSERT_GT(resources.RefNum(), 0);
    Handle form = Get1NamedResource(kFormResourceType, kztest::PStr("ToolsSafeForm"));
    ASSERT_NE(form, nullptr);
    int16_t id = 0;
    ResType type = 0;
    Str255 name;
    // The load below takes an id, while the form is known here by name, so the id is read back
    // from the resource that was found.
    GetResInfo(form, &id, &type, name);
    EXPECT_EQ(kztest::PascalText(name), "ToolsSafeForm");
    // The resource holds what its text compiles to today.
    const Bytes stored = kztest::HandleBytes(form);
    // Comparing with a fresh compile ties the resource to the source text, so neither can change
    // without the other.
    EXPECT_EQ(kztest::ToHex(stored),
              kztest::ToHex(Compile(FileText(KZ_FORMS_SOURCE_DIR "/ToolsSafeForm.form"))));

    taskuser process;
    process.applicationResourcesMode = 1;
    gCurrentProcessRecord = &process;
    const int16_t home = LoadFormResource(nullptr, id, nullptr, true);
    // The returned file reference shows that the form came out of the application's resources and
    // not out of another open file.
    EXPECT_EQ(home, resources.RefNum());
    FormRecordHandle h = GetLastLoadedForm();
    ASSERT_NE(h, nullptr);
    auto* header = RecordAs<FormHeaderRecord>(h);
    EXPECT_EQ(int(header->pageCount), 1);
    EXPECT_EQ(int(header->minimumWidth), 400);
    // EXPECT_EQ takes its arguments by reference, and a packed field can't be bound to one, hence
    // the local copy. The int(...) conversions around it make copies too.
    const uint32_t sharedPage = header->pages[0].first; // a packed field, read by value
    // A first reference of 0 means an empty list: this form has nothing on its shared page, and
    // its objects are all on page 1.
    EXPECT_EQ(sharedPage, 0u);
    std::vector<std::string> names;
    std::vector<int> types;
    // Records are linked by references, not pointers. Each one is turned into a handle with
    // FormRecordFromRef, and the walk ends when that gives null.
    for (FormRecordHandle r = FormRecordFromRef(header->pages[1].first); r;
         r = FormRecordFromRef((*r)->next)) {
        names.push_back(NameOf(r));
        types.push_back((*r)->type);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"tMessage", "bCancel", "bAccept"}));
    // The message is a static text, type 5. The two buttons are active objects, type 9, and that
    // is the type whose records may be read as ActiveObjectRecord.
    EXPECT_EQ(types, (std::vector<int>{5, 9, 9}));
    // Two steps along the list, from tMessage to bCancel and then to bAccept, in the order checked
    // above.
    FormRecordHandle accept = FormRecordFromRef((*FormRecordFromRef(header->pages[1].first))->next);
    accept = FormRecordFromRef((*accept)->next);
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(accept)->displayKind, 2);
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(accept)->displayOption, 2); // accept the entry
    DisposeFormRecordList(&h);
}

// Every built-in dialog form is found by its name, holds what its text compiles to and ends
// with a Cancel and an OK button; a form naming a variable has it on its page.
TEST_F(FormCompiler, TheBuiltInDialogFormsLoadByNameWithTheirButtons) {
    // One row for each form: the name serves both as resource name and as file name, and the
    // objects are those of page 1 in list order, which the comparison below depends on.
    struct Row {
        const char* name;
        std::vector<std::string> objects;
    } rows[] = {
        {"ToolsSafeForm", {"tMessage", "bCancel", "bAccept"}},
        {"CreateLinkedRecord", {"tMessage", "mess0", "tQuestion", "bCancel", "bAccept"}},
        {"areyousur", {"tMessage", "bCancel", "bAccept"}},
    };
    kztest::ApplicationResourcesInChain resources;
    ASSERT_GT(resources.RefNum(), 0);
    taskuser process;
    process.applicationResourcesMode = 1;
    gCurrentProcessRecord = &process;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FormRecordHandle h = nullptr;
        // Without this wrapper a fatal failure in the helper would return here with h still null,
        // and the next line would read through it.
        ASSERT_NO_FATAL_FAILURE(LoadInstalledForm(row.name, resources.RefNum(), &h));
        auto* header = RecordAs<FormHeaderRecord>(h);
        std::vector<std::string> names;
        std::vector<int> actions;
        for (FormRecordHandle r = FormRecordFromRef(header->pages[1].first); r;
             r = FormRecordFromRef((*r)->next)) {
            names.push_back(NameOf(r));
            // The type is tested first because displayKind belongs to active objects; reading it
            // from a text or rectangle record would pick up unrelated bytes. Kind 2 is the button.
            if ((*r)->type == 9 && RecordAs<ActiveObjectRecord>(r)->displayKind == 2)
                actions.push_back(RecordAs<ActiveObjectRecord>(r)->displayOption);
        }
        EXPECT_EQ(names, row.objects);
        EXPECT_EQ(actions, (std::vector<int>{1, 2})); // cancel, then accept the entry
        DisposeFormRecordList(&h);
    }
}

// The dialogs' own forms are found by name and hold what their texts compile to: the objects
// their callers set and read, each variable-bound object bound to the variable of its name, and
// the buttons' standard actions in entry order (1 cancels, 2 accepts, 0 leaves the dialog open
// and reports the hit).
TEST_F(FormCompiler, TheDialogFormsHoldTheVariablesAndButtonsTheirCallersUse) {
    // The variables are the active objects of page 1 in entry order, buttons included, and the
    // actions are those of the buttons alone. For s_mess that gives five variables but three
    // actions: mess0 and mess1 are no buttons, and bTrace, bEdit and bContinue give 2, 1, 2.
    struct Row {
        const char* name;
        std::vector<std::string> variables;
        std::vector<int> actions;
    } rows[] = {
        {"attention", {"mess0", "bAccept"}, {2}},
        {"daccord", {"mess0", "bCancel", "bAccept"}, {1, 2}},
        {"messdejaoccupe2", {"mess0", "mess3", "bAccept"}, {2}},
        {"s_mess", {"mess0", "mess1", "bTrace", "bEdit", "bContinue"}, {2, 1, 2}},
        {"StopIndexing", {"bContinue", "bStop", "bStopAll"}, {1, 2, 2}},
        {"DataWEDD", {"vWEDDStruct", "vWEDDData", "bCancel", "bAccept"}, {1, 2}},
        {"selectsegs",
         {"listbase", "listbasex", "rb_Seg_Size1", "rb_Seg_Size2", "blocksize", "bset", "badd",
          "bdelete", "bCancel", "bAccept"},
         {0, 0, 0, 1, 2}},
        {"PassBootList", {"listpass", "password", "bChange", "bCancel", "bSave"}, {0, 1, 2}},
        {"PassBootNoList", {"username", "password", "bChange", "bCancel", "bSave"}, {0, 1, 2}},
        {"RIndex", {"bCancel", "Re-index"}, {1, 2}},
        {"ConvertConfirm", {"vmsg", "bCancel", "bAccept"}, {1, 2}},
        {"ConvertDatafile", {"bCancel", "bAccept"}, {1, 2}},
        {"ToolsSortTable", {"vTables", "bCancel", "vOK"}, {1, 2}},
    };
    kztest::ApplicationResourcesInChain resources;
    ASSERT_GT(resources.RefNum(), 0);
    taskuser process;
    process.applicationResourcesMode = 1;
    gCurrentProcessRecord = &process;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FormRecordHandle h = nullptr;
        ASSERT_NO_FATAL_FAILURE(LoadInstalledForm(row.name, resources.RefNum(), &h));
        auto* header = RecordAs<FormHeaderRecord>(h);
        std::vector<std::string> variables;
        std::vector<int> actions;
        for (FormRecordHandle r = FormRecordFromRef(header->pages[1].first); r;
             r = FormRecordFromRef((*r)->next)) {
            // Static texts and drawn shapes have no variable, so they are passed over and a form
            // can gain or lose them without a change to its row.
            if ((*r)->type != 9) continue;
            const auto* active = RecordAs<ActiveObjectRecord>(r);
            variables.push_back(NameOf(r));
            // Callers reach an object's value through its variable, so a renamed object whose
            // variable kept the old name fails here.
            EXPECT_EQ(kztest::PascalText(active->variableName), NameOf(r));
            if (active->displayKind == 2) actions.push_back(active->displayOption);
        }
        EXPECT_EQ(variables, row.variables);
        EXPECT_EQ(actions, row.actions);
        DisposeFormRecordList(&h);
    }
}

// A form of another resource file that inherits the replacement form by name takes its objects
// into page 0, each marked with the replacement form's id.
TEST_F(FormCompiler, AFormInheritingTheReplacementFormByNameMergesIt) {
    // The inherited form lies in the application's file and the inheriting one in a second file,
    // so the lookup by name has to reach beyond the file that holds the form being loaded.
    kztest::ApplicationResourcesInChain resources;
    ASSERT_GT(resources.RefNum(), 0);
    Handle safe = Get1NamedResource(kFormResourceType, kztest::PStr("ToolsSafeForm"));
    ASSERT_NE(safe, nullptr);
    int16_t safeId = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(safe, &safeId, &type, name);
    kztest::TempFolder folder("kzforms");
    const std::string path = folder.Path("own.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    // AddResource puts a resource in the current resource file, so the new file has to be opened
    // before the form is added.
    const short own = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(own, 0);
    // The first page record opens page 0, left empty here, and the second opens page 1, which
    // takes the rectangle. Objects found on page 0 after the load can therefore come from the
    // inherited form alone.
    const Bytes stream = Compile("form inheritedFormName=\"ToolsSafeForm\"\npage\npage\n"
                                 "rect bounds=0,0,10,10 name=\"own\"\n");
    // AddResource makes the handle a resource of the open file, which owns it from then on, so the
    // test doesn't dispose of it.
    AddResource(kztest::NewHandleWith(stream), kFormResourceType, 900, kztest::PStr("Own"));
    // AddResource returns nothing; ResError is how its failure shows.
    ASSERT_EQ(ResError(), noErr);

    taskuser process;
    process.applicationResourcesMode = 1;
    gCurrentProcessRecord = &process;
    LoadFormResource(nullptr, 900, nullptr, true);
    FormRecordHandle h = GetLastLoadedForm();
    ASSERT_NE(h, nullptr);
    auto* header = RecordAs<FormHeaderRecord>(h);
    std::vector<std::string> shared;
    for (FormRecordHandle r = FormRecordFromRef(header->pages[0].first); r;
         r = FormRecordFromRef((*r)->next)) {
        shared.push_back(NameOf(r));
        // The mark tells inherited objects from the form's own. It holds the inherited form's
        // resource id, which is why safeId was read at the start.
        EXPECT_EQ(int((*r)->inheritedForm), safeId) << NameOf(r);
    }
    // These objects lie on page 1 of the replacement form but arrive on page 0 here, in the same
    // order.
    EXPECT_EQ(shared, (std::vector<std::string>{"tMessage", "bCancel", "bAccept"}));
    FormRecordHandle first = FormRecordFromRef(header->pages[1].first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NameOf(first), "own");
    DisposeFormRecordList(&h);
    CloseResFile(own);
}

TEST_F(FormCompiler, TheReplacementFormsTextComesBackFromItsStream) {
    const std::string text = WithoutComments(FileText(KZ_FORMS_SOURCE_DIR "/ToolsSafeForm.form"));
    // A missing file reads as an empty string; this stops the test with a plain cause.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Decompile(Compile(text)), text);
}

// Small forms in canonical text: every record the text has, with fields off their defaults.
TEST_F(FormCompiler, EveryRecordComesBackFromItsStreamUnchanged) {
    const char* const forms[] = {
        "form\npage\n",
        "form\npage\nvariable\nfield\ntext\nrect\n",
        "form formObjectName=\"All\" minimumWidth=10 maximumWidth=500 minimumHeight=20 "
        "maximumHeight=400 horizontalSize=-5 verticalSize=30 automaticSize=1 sizeOption=1 "
        "fixedWidth=0 sizeReferenceName=\"ref\" customEntryOrder=1 "
        "eventMask=0x00000102,0x80000000 look=3 formStamp=-7 inheritedTable=2 "
        "inheritedFormName=\"Base\" currentLayer=4 optionByte=9\npage\npage\npage\n",
        "form\npage\nrect bounds=1,2,3,4 name=\"r\" foreColor=0xFF0000 backColor=0x00FF00 "
        "themeLook=2 themeVariant=1 optionByte=5 layer=1 rowDisplayMode=1 hidden=1 "
        "fillPattern=1122334455667788 framePattern=AA55AA55AA55AA55 penWidth=2 penHeight=3 "
        "hasFrame=1 filled=1 fineLine=1\n",
        "form\npage\npage\nroundRect bounds=5,6,70,80 backColor=-2 penWidth=1 penHeight=1 "
        "hasFrame=1\noval bounds=9,10,11,12 name=\"o\" themeLook=-1\n"
        "line bounds=0,0,10,100 foreColor=0x0000FF penWidth=1 penHeight=1\n",
        "form\npage\nmatrix bounds=20,20,60,60 name=\"m\" rowCount=3 columnCount=4\n"
        "matrix bounds=20,20,60,60\n",
        "form\npage\ntext bounds=30,30,54,130 name=\"t\" foreColor=0x000080 "
        "text=\"Caf\xC3\xA9 \\\"quoted\\\"\\rsecond line\\\\ \\x01\" fontNumber=4 fontSize=12 "
        "face=1 justification=2 opaque=1 backgroundPattern=AAAAAAAAAAAAAAAA\n"
        "groupBox bounds=60,0,100,200 backColor=0x000000 text=\"Box\" fontSize=10 face=2\n"
        "text bounds=0,0,10,10\n",
        "form\npage\nfield bounds=70,10,90,110 name=\"f\" foreColor=0x0000FF backColor=0xFFFF00 "
        "fontNumber=4 fontSize=10 face=1 justification=1 formatText=\"###\" methodId=12 "
        "helpTipA=3 entryByte=2 focusable=0 keyboardFocusable=0 draggable=1 "
        "droppable=1 verticalScrollBar=1 horizontalScrollBar=1 eventMask=0x009801FA,0x00000001 "
        "tableNumber=1 fieldNumber=3\n",
        "form\npage\nvariable bounds=100,10,120,200 name=\"v\" fontSize=12 formatText=\"OK\" "
        "transparent=1 eventMask=0x009801F0,0x00000000 variableName=\"vName\" interprocess=1 "
        "displayKind=2 displayOption=2\n"
        "variable bounds=0,0,20,20 formatText=\"a;b;c;d;e;f;g;h;i;j;k;l\" entryOption=0 "
        "variableName=\"w\" displayKind=19\n",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        EXPECT_EQ(Decompile(Compile(form)), form);
    }
}

// Round trips alone would miss an error made alike in both directions. A golden that neither
// direction produced fixes the layout itself, and both are checked against it.
TEST_F(FormCompiler, ASmallFormIsWrittenAsTheHandWrittenGolden) {
    const Bytes golden = kztest::FixtureHex("forms/SmallForm.hex");
    const Bytes written =
        Compile("form formObjectName=\"G\"\npage\nrect bounds=1,2,3,4 name=\"r\"\n");
    EXPECT_EQ(kztest::ToHex(written), kztest::ToHex(golden));
    EXPECT_EQ(Decompile(golden),
              "form formObjectName=\"G\"\npage\nrect bounds=1,2,3,4 name=\"r\"\n");
}

TEST_F(FormCompiler, StreamsTheTextCannotHoldAreRefused) {
    // The cases damage a copy of the golden at offsets counted from its end. The last chunks are
    // 'PAG#' (10 bytes), 'DRAW' (40), 'RECT' (30) and the closing 'PAGE' (10), so 'RECT' starts 40
    // bytes before the end, 'DRAW' 80 and 'PAG#' 90. A change to SmallForm.hex moves these.
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"no stream", kztest::Hex("0D 00 00 01")},
        {"a stream cut short",
         [] {
             Bytes b = kztest::FixtureHex("forms/SmallForm.hex");
             // Twenty bytes take away the 10-byte closing chunk and the last 10 bytes of the
             // rectangle's chunk, so the cut falls inside a chunk.
             b.resize(b.size() - 20);
             return b;
         }()},
        {"a group",
         [] {
             Bytes b = kztest::FixtureHex("forms/SmallForm.hex");
             // The rectangle's chunk becomes a group's, which has the same layout.
             const size_t at = b.size() - 10 - 30;
             // Checks that the offset really lands on the chunk before it is overwritten;
             // otherwise a changed golden could be refused for some other reason and the case
             // would still pass.
             EXPECT_EQ(std::string(b.begin() + long(at), b.begin() + long(at) + 4), "RECT");
             std::memcpy(b.data() + at, "GRUP", 4);
             return b;
         }()},
        {"a colour of no kind",
         [] {
             Bytes b = kztest::FixtureHex("forms/SmallForm.hex");
             // The rectangle's back colour, in its 'DRAW' chunk before the 'RECT'.
             const size_t at = b.size() - 10 - 30 - 40;
             EXPECT_EQ(std::string(b.begin() + long(at), b.begin() + long(at) + 4), "DRAW");
             // The 8 skips the chunk's tag and length, and 24 is the colour's place in the data
             // after them.
             b[at + 8 + 24] = 0x7F;
             return b;
         }()},
        {"a second page count, which would leave the rectangle out",
         [] {
             Bytes b = kztest::FixtureHex("forms/SmallForm.hex");
             // The 'PAG#' chunk again after the 'PAGE' that ends page 0; the FORM grows by it.
             const size_t at = b.size() - 10 - 30 - 40 - 10;
             EXPECT_EQ(std::string(b.begin() + long(at), b.begin() + long(at) + 4), "PAG#");
             const Bytes pageCount(b.begin() + long(at), b.begin() + long(at) + 10);
             // The copy goes in at the very end, behind the closing 'PAGE' chunk.
             b.insert(b.end(), pageCount.begin(), pageCount.end());
             // Byte 7 is the lowest byte of the FORM's length, raised by the 10 bytes added so
             // that the length stays right and the second count is the sole cause for refusal. The
             // other length bytes are left alone, so the sum must fit in this one.
             b[7] = uint8_t(b[7] + 10);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The text starts filled so that the check below proves a refusal clears it, rather than
        // finding it empty from the start.
        std::string text = "unchanged", error;
        EXPECT_FALSE(kzformtext::DecompileFormStream(c.stream, &text, &error));
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(error.empty());
    }
}

// Bad texts: the error names the file, the line and the cause.
TEST_F(FormCompiler, BadTextsAreRefusedWithTheirLineAndCause) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"form\npage\nrect bounds=1,2,3,4 colour=3\n",
         "bad.form:3: unknown field \"colour\" in record \"rect\""},
        {"form\npage\ntext fontSize=12x\n",
         "bad.form:3: bad number \"12x\" for field \"fontSize\""},
        {"form\npage\ntext fontSize=99999\n",
         "bad.form:3: bad number 99999 for field \"fontSize\": it lies outside -32768..32767"},
        {"form\npage\nvariable displayKind=31\n",
         "bad.form:3: bad number 31 for field \"displayKind\": it lies outside 0..30"},
        {"form\npage\nrect bounds=1,2,3\n",
         "bad.form:3: truncated record: field \"bounds\" needs 4 numbers, it has 3"},
        {"form\npage\ntext text=\"no end\n",
         "bad.form:3: truncated record: the text of field \"text\" has no closing quote"},
        {"form\n\n# a comment\npage\nrect bounds= # no value\n",
         "bad.form:5: truncated record: field \"bounds\" has no value"},
        {"form\npage\nrect bounds\n",
         "bad.form:3: truncated record: field \"bounds\" has no value"},
        {"form\npage\nrect fillPattern=11223344\n",
         "bad.form:3: truncated record: field \"fillPattern\" needs 16 hex digits, it has 8"},
        {"form\npage\nbutton\n", "bad.form:3: unknown record \"button\""},
        {"form\nrect\n", "bad.form:2: record \"rect\" before the first page"},
        {"page\n", "bad.form:1: the form record must come first"},
        {"form\nform\n", "bad.form:2: a second form record"},
        {"form\n", "bad.form:1: no page record"},
        {"", "bad.form:1: no form record"},
        {"form\npage\nrect name=\"r\" name=\"s\"\n", "bad.form:3: field \"name\" given twice"},
        {"form\npage\nrect name=r\n", "bad.form:3: field \"name\" takes a quoted text"},
        {"form\npage\nrect penWidth=\"2\"\n",
         "bad.form:3: field \"penWidth\" takes a number, not a quoted text"},
        {"form\npage\nrect name=\"a name of thirty-two characters long\"\n",
         "bad.form:3: the text of field \"name\" has 36 characters, at most 31 fit"},
        {"form\npage\ntext text=\"\xE2\x82\xAC\xE2\x84\xA2\xE2\x98\x83\"\n",
         "bad.form:3: the text of field \"text\" has a character Mac Roman lacks"},
        {"form\npage\ntext text=\"\xE2\x98\x83\\r\"\n",
         "bad.form:3: the text of field \"text\" has a character Mac Roman lacks"},
        {"form\npage\ntext text=\"\\q\"\n",
         "bad.form:3: unknown escape \\q in the text of field \"text\""},
        {"form fixedWidth=0\npage\n",
         "bad.form:1: sizeOption, and fixedWidth or fixedHeight 0, need automaticSize=1"},
        {"form\npage\nvariable verticalScrollBar=1 transparent=1\n",
         "bad.form:3: transparent cannot go with a scroll bar"},
        {"form\npage\nvariable displayKind=15\n",
         "bad.form:3: display kind 15 is obsolete (it reads as 0)"},
        {"form\npage\nvariable displayKind=18 formatText=\"a;b\"\n",
         "bad.form:3: display kinds 18 to 20 need a formatText of 12 items"},
        {"form\npage\npage number=2\n", "bad.form:3: unknown field \"number\" in record \"page\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled beforehand so that the last check shows a failed compile empties the stream and
        // leaves no partial result.
        Bytes stream = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(kzformtext::CompileFormText(c.text, "bad.form", &stream, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(stream.empty());
    }
}

// Texts and streams changed at random (fixed seed and count) end in a form or an error, never
// in a crash; what compiles decompiles, and what decompiles compiles again.
TEST_F(FormCompiler, MutatedTextsAndStreamsEndInAFormOrAnError) {
    const std::string text = FileText(KZ_FORMS_SOURCE_DIR "/ToolsSafeForm.form");
    const Bytes stream = Compile(text);
    // The standard fixes the sequence mt19937 gives for a seed, so a failing run comes out the
    // same every time. Adding or removing a call to random() changes all the mutations after it.
    std::mt19937 random(38);
    // Characters that mean something to the text's syntax, such as quotes, separators, the escape
    // sign and the comment sign, are mixed with a few plain ones, so that changes often hit the
    // parser's special cases.
    const char alphabet[] = "=\",\\# x0-9\rpage";
    for (int run = 0; run < 400; ++run) {
        std::string t = text;
        for (int k = 0; k < 3; ++k) {
            // The text must not become empty, as the remainder by its size would then divide by
            // zero. Three erasures take at most 24 characters, so the form's text has to be longer
            // than that.
            const size_t at = random() % t.size();
            switch (random() % 3) {
            case 0:
                // The size is reduced by one to leave out the string's closing null.
                t[at] = alphabet[random() % (sizeof alphabet - 1)];
                break;
            case 1:
                // Removes 1 to 8 characters; near the end, erase stops at the end of the string.
                t.erase(at, 1 + random() % 8);
                break;
            default:
                t.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
                break;
            }
        }
        Bytes compiled;
        std::string error, back;
        if (kzformtext::CompileFormText(t, "m.form", &compiled, &error)) {
            EXPECT_TRUE(kzformtext::DecompileFormStream(compiled, &back, &error)) << error;
        } else {
            // rfind with position 0 tests for a prefix: even an error from a damaged text must
            // begin with the file's name.
            EXPECT_EQ(error.rfind("m.form:", 0), 0u) << error;
        }

        Bytes b = stream;
        for (int k = 0; k < 3; ++k)
            b[random() % b.size()] = uint8_t(random());
        // About one run in four also cuts the stream, to any length from 0 to one byte short of
        // the whole, so an empty stream can occur too.
        if (random() % 4 == 0) b.resize(random() % b.size());
        if (kzformtext::DecompileFormStream(b, &back, &error)) {
            Bytes again;
            EXPECT_TRUE(kzformtext::CompileFormText(back, "d.form", &again, &error)) << error;
        }
    }
}

// The program: a bad text exits non-zero with the error and leaves the output as it was; a good
// one replaces it, and --decompile gives the text back.
TEST_F(FormCompiler, TheProgramWritesNothingForABadText) {
    kztest::TempFolder folder("kzforms");
    const std::string bad = folder.Path("Bad.form");
    const std::string good = folder.Path("Good.form");
    const std::string output = folder.Path("out.fokz");
    // Each ofstream here is a temporary that closes at the end of its statement, so the files are
    // fully written before the program runs.
    std::ofstream(bad) << "form\npage\ntext bounds=1,2,3,4\nrect colour=1\n";
    std::ofstream(good) << "form\npage\ntext bounds=1,2,3,4\n";
    // Known content in the output file lets the test tell an untouched file from one that was
    // emptied or rewritten.
    std::ofstream(output) << "old";
    kztest::ProgramRun run;
    run.program = KZ_FORM_COMPILER;
    run.args = {"-o", output, bad};
    kztest::ProgramResult r = kztest::RunProgram(run);
    // The exit status means something just when the program ended by itself, so this comes before
    // the check of the status.
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "kz-form-compiler: " + bad + ":4: unknown field \"colour\" in record \"rect\"\n");
    EXPECT_EQ(FileText(output), "old");
    EXPECT_EQ(folder.Path("out.fokz"), output);

    // The output still holds "old", so this run also shows that an existing file is replaced and
    // not appended to.
    run.args = {"-o", output, good};
    r = kztest::RunProgram(run);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string stream = FileText(output);
    // The program must write the same bytes as the library call the other tests use.
    EXPECT_EQ(kztest::ToHex(Bytes(stream.begin(), stream.end())),
              kztest::ToHex(Compile("form\npage\ntext bounds=1,2,3,4\n")));

    // The file just written is the input here, and the text comes back on standard output rather
    // than in a file.
    run.args = {"--decompile", output};
    r = kztest::RunProgram(run);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "form\npage\ntext bounds=1,2,3,4\n");
}

} // namespace
