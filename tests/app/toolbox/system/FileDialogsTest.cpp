#include <gtest/gtest.h>
#include <kzmac/Navigation.h>
#include <kzmac/Test.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "SystemTestSupport.h"
#include "TempFolder.h"
#include "ToolboxFiles.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/system/DialogEngineServices.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/NavDialogs.h"
#include "toolbox/system/PackageInfo.h"
#include "toolbox/system/VFileDialogFilter.h"
#include "toolbox/system/VFileFilter.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VNavTranslator.h"
#include "toolbox/system/VSystem.h"

namespace {

using kztest::Ascii;
using kztest::FileTestFolder;
using kztest::Text;

namespace fs = std::filesystem;
using kzsystest::Bytes;

constexpr OSType kText = 0x54455854;    // 'TEXT'
constexpr OSType kTxtExt = 0x54585400;  // "TXT"
constexpr OSType kNote = 0x4E6F7465;    // 'Note': Mac type 'TEXT', extension "NOT"
constexpr OSType kNotExt = 0x4E4F5400;  // "NOT"
constexpr OSType kData = 0x4B7A4454;    // 'KzDT': its own type, extension "DAT"
constexpr OSType kDatExt = 0x44415400;  // "DAT"
constexpr OSType kBare = 0x42617265;    // 'Bare': its own type, no extension
constexpr OSType kUnknown = 0x5A5A5A5A; // 'ZZZZ': no mapping
constexpr OSType kAny = 0x3F3F3F3F;

uint8_t* P(const char* text, uint8_t* buffer) {
    buffer[0] = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(buffer + 1, text, buffer[0]);
    return buffer;
}

void PutWord(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void PutLong(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}
void PutText(Bytes& b, const char* text) { // the 32-byte field
    Bytes field(32, 0);
    field[0] = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(field.data() + 1, text, field[0]);
    b.insert(b.end(), field.begin(), field.end());
}

// The engine as the dialogs see it: what they asked for, and how much stack is left.
struct FakeEngine : IDialogEngineServices {
    int32_t stack = 1 << 20;
    std::vector<std::string> calls;
    int32_t CheckFreeStack(int32_t required) override {
        calls.push_back("stack " + std::to_string(required));
        return stack;
    }
    void BeginSystemDialog() override { calls.push_back("begin"); }
    void EndSystemDialog() override { calls.push_back("end"); }
    void SleepProcess(int32_t ticks) override { calls.push_back("sleep " + std::to_string(ticks)); }
    void Yield(int32_t count) override { calls.push_back("yield " + std::to_string(count)); }
};

// The dialogs with the application's Mac tables, a file-type map and a recording engine.
class FileDialogs : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
        gSystem = new VSystem;
        gSystem->AddTypeMapping(kText, kTxtExt, kText);
        gSystem->AddTypeMapping(kNote, kNotExt, kText);
        gSystem->AddTypeMapping(kData, kDatExt, kData);
        gSystem->AddTypeMapping(kBare, 0, kBare);
        gSystem->AddTypeMapping(kAny, kAny, kAny);
        fPrevious = GetDialogEngineServices();
        SetDialogEngineServices(&fEngine);
        kzplat::SetUnscriptedRequestHandler([](const char*) {});
    }
    void TearDown() override {
        kzplat::SetUnscriptedRequestHandler(nullptr);
        SetDialogEngineServices(fPrevious);
        delete gSystem;
        gSystem = nullptr;
        SetStringServices(nullptr);
        CharsetTest::TearDown();
    }
    std::string Posix(const std::string& name) const { return fDir + "/" + name; }
    VText Colon(const std::string& name) const { return Text(fTemp.Colon(name)); }
    void WriteBytes(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(kztest::WriteFileText(Posix(name), bytes));
    }
    void Script(kzplat::NavScript::Action action, const std::vector<std::string>& paths = {},
                const std::string& name = "", int extraButton = 0) {
        kzplat::NavScript s;
        s.action = action;
        s.paths = paths;
        s.name = name;
        s.extraButton = extraButton;
        kzplat::ScriptNavReply(s);
    }
    VFileDialogFilter* TwoFilters(VFileDialogFilter* settings) {
        settings->AddFilter(new VFileFilter("Texts", kText, 0x4B7A3034));
        settings->AddFilter(new VFileFilter("Data", kData, 0x4B7A3035));
        return settings;
    }

    VIntlStringServices fServices{nullptr};
    kztest::TempFolder fTemp{"kzdialogs"};
    std::string fDir = fTemp.Path();
    FakeEngine fEngine;
    IDialogEngineServices* fPrevious = nullptr;
    kzsystest::ResourceFolder fResources;
};

TEST_F(FileDialogs, AScriptedOpenAnswersTheChosenFileAndCancelAnswersNull) {
    WriteBytes("notes.txt", "hello");
    VFileDialogFilter settings;
    settings.AddFilter(new VFileFilter("Texts", kText, 0));
    Script(kzplat::NavScript::Action::Choose, {Posix("notes.txt")});
    VFile* file = gSystem->AskFileToOpen(&settings, nullptr);
    ASSERT_NE(file, nullptr);
    VText path;
    file->GetFullPath(path);
    EXPECT_EQ(Ascii(path), Ascii(Colon("notes.txt")));
    EXPECT_TRUE(file->Exists());
    delete file;
    const std::vector<std::string> calls = {"stack 12000", "begin", "end"};
    EXPECT_EQ(fEngine.calls, calls);

    Script(kzplat::NavScript::Action::Cancel);
    EXPECT_EQ(gSystem->AskFileToOpen(&settings, nullptr), nullptr);
    Script(kzplat::NavScript::Action::Cancel);
    NavDialogState state;
    state.settings = &settings;
    EXPECT_EQ(NavRunGetFileDialog(state), userCanceledErr);
    NavDialogState none;
    EXPECT_EQ(NavRunGetFileDialog(none), paramErr);
}

TEST_F(FileDialogs, SeveralChosenFilesGoToTheList) {
    WriteBytes("a.txt", "a");
    WriteBytes("b.txt", "b");
    VFileDialogFilter settings;
    settings.fMultipleFiles = true;
    Script(kzplat::NavScript::Action::Choose, {Posix("a.txt"), Posix("b.txt")});
    VArrayListOf<VFile*> list;
    VFile* first = gSystem->AskFileToOpen(&settings, &list);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(list.GetCount(), 2);
    VText path;
    list.GetItem(2)->GetFullPath(path);
    EXPECT_EQ(Ascii(path), Ascii(Colon("b.txt")));
    EXPECT_NE(kzplat::LastNavDialog().optionFlags & kNavAllowMultipleFiles, 0u);
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        delete list.GetItem(i);
    delete first;
}

TEST_F(FileDialogs, TooLittleStackOpensNoDialog) {
    fEngine.stack = kDialogStackBytes - 1;
    VFileDialogFilter settings;
    TwoFilters(&settings);
    Script(kzplat::NavScript::Action::Cancel);
    EXPECT_EQ(gSystem->AskFileToOpen(&settings, nullptr), nullptr);
    EXPECT_EQ(gSystem->AskFileToSave(Text("x"), &settings), nullptr);
    EXPECT_EQ(fEngine.calls, (std::vector<std::string>{"stack 12000", "stack 12000"}));
    SetDialogEngineServices(nullptr); // no bridge: the stack counts as enough
    EXPECT_EQ(gSystem->AskFileToOpen(&settings, nullptr), nullptr);
    EXPECT_TRUE(kzplat::LastNavDialog().popupCount == 2); // the dialog ran this time
}

TEST_F(FileDialogs, AHandBuiltGetResourceGivesKindExtensionAndTypeFilters) {
    Bytes r;
    r.push_back(kFgetMatchExtensions | kFgetMultipleFiles);
    r.push_back(0);
    PutWord(r, 40);
    PutWord(r, 60);
    PutText(r, "Choose a file");
    PutWord(r, 7); // default index past the count
    PutWord(r, 3);
    PutText(r, "Texts"); // by kind
    PutLong(r, kText);
    PutWord(r, 0);
    PutText(r, "Data"); // an unknown main kind, its types: a known kind and a mapped Mac type
    PutLong(r, kUnknown);
    PutWord(r, 2);
    PutLong(r, kNote);
    PutLong(r, kData);
    PutText(r, "Other"); // a Mac type nobody maps: a temporary kind
    PutLong(r, 0);
    PutWord(r, 1);
    PutLong(r, 0x51515151);
    ASSERT_EQ(r.size(), 42u + 38 + 46 + 42);
    fResources.UseAsApplicationFile({{kResTypeGetFileDialog, 300, r}});
    const int32_t before = gSystem->CountTypeMappings();
    {
        VGetFileDialogFilter settings(GetApplicationResFile(), 300);
        int16_t h = 0, v = 0;
        settings.GetPosition(h, v);
        EXPECT_EQ(h, 40);
        EXPECT_EQ(v, 60);
        EXPECT_EQ(Ascii(settings.GetMessage()), "Choose a file");
        EXPECT_TRUE(settings.fMatchExtensions);
        EXPECT_TRUE(settings.fMultipleFiles);
        EXPECT_FALSE(settings.fTranslate);
        EXPECT_EQ(settings.GetDefaultFilter(), 1);
        ASSERT_EQ(settings.CountFilters(), 3);
        VFileFilter* texts = settings.GetFilter(1);
        VFileFilter* data = settings.GetFilter(2);
        VFileFilter* other = settings.GetFilter(3);
        EXPECT_EQ(Ascii(data->GetName()), "Data");
        EXPECT_EQ(data->GetMainKind(), kUnknown);
        ASSERT_EQ(data->CountKinds(), 2);
        EXPECT_EQ(data->GetKindAt(1), kNote);
        EXPECT_EQ(data->GetKindAt(2), kData);
        ASSERT_EQ(other->CountKinds(), 1);
        const OSType temporary = other->GetKindAt(1);
        EXPECT_EQ(gSystem->GetMacTypeOfType(temporary), 0x51515151u);
        EXPECT_EQ(gSystem->CountTypeMappings(), before + 1);

        uint8_t name[64];
        EXPECT_TRUE(texts->AcceptsFile(P("a.txt", name), kText, &settings));
        EXPECT_TRUE(texts->AcceptsFile(P("a.txt", name), kData, &settings)); // by extension
        EXPECT_FALSE(texts->AcceptsFile(P("a.dat", name), kData, &settings));
        EXPECT_TRUE(data->AcceptsFile(P("b.not", name), 0, &settings));
        EXPECT_TRUE(data->AcceptsFile(P("b", name), kData, &settings));
        EXPECT_FALSE(data->AcceptsFile(P("b.txt", name), kText, &settings)); // 'TEXT' for Note
        EXPECT_TRUE(other->AcceptsFile(P("c", name), 0x51515151, &settings));
    }
    EXPECT_EQ(gSystem->CountTypeMappings(), before); // the temporary kind went with them
}

TEST_F(FileDialogs, ShortOrMissingGetResourcesLeaveTheDefaults) {
    Bytes r;
    r.push_back(0);
    r.push_back(0);
    PutWord(r, 1);
    PutWord(r, 1);
    PutText(r, "m");
    PutWord(r, 2);
    PutWord(r, 2);
    PutText(r, "One");
    PutLong(r, kText);
    PutWord(r, 3); // claims three types, holds one
    PutLong(r, kText);
    fResources.UseAsApplicationFile(
        {{kResTypeGetFileDialog, 301, r}, {kResTypeGetFileDialog, 302, Bytes(10, 0xFF)}});
    VGetFileDialogFilter cut(GetApplicationResFile(), 301);
    EXPECT_EQ(cut.CountFilters(), 0);
    EXPECT_EQ(cut.GetDefaultFilter(), 2);
    VGetFileDialogFilter tiny(GetApplicationResFile(), 302);
    VGetFileDialogFilter missing(GetApplicationResFile(), 999);
    VGetFileDialogFilter noFile(nullptr, 1);
    for (VGetFileDialogFilter* s : {&tiny, &missing, &noFile}) {
        int16_t h = 0, v = 0;
        s->GetPosition(h, v);
        EXPECT_EQ(h, -1);
        EXPECT_EQ(v, -1);
        EXPECT_EQ(s->CountFilters(), 0);
        EXPECT_EQ(s->GetDefaultFilter(), 1);
        EXPECT_TRUE(s->fNoPopupForOneFilter);
    }
}

TEST_F(FileDialogs, TextKindsAndExtensionsFollowTheirRules) {
    VFileFilter text("Text", kText, 0);
    VFileFilter note("Notes", kNote, 0);
    VFileDialogFilter plain;
    VFileDialogFilter matching;
    matching.fMatchExtensions = true;
    struct Case {
        const VFileFilter* filter;
        const VFileDialogFilter* settings;
        const char* name;
        OSType type;
        bool passes;
    };
    const Case cases[] = {
        {&text, &plain, "x", kText, true}, // its own type
        {&text, &plain, "x.txt", 0, true}, // no type: the extension decides
        {&text, &plain, "x.dat", 0, false},
        {&text, &plain, "x.txt", kData, false},   // another type: no extension matching
        {&text, &matching, "x.txt", kData, true}, // unless the settings match extensions
        {&text, nullptr, "x.txt", 0, true},
        {&note, &plain, "x", kText, true},     // without extension matching the type decides
        {&note, &matching, "x", kText, false}, // with it 'TEXT' passes Note by extension only
        {&note, &matching, "x.not", kText, true},
        {&note, &plain, "x.not", 0, true},
    };
    uint8_t name[64];
    for (const Case& c : cases)
        EXPECT_EQ(c.filter->AcceptsFile(P(c.name, name), c.type, c.settings), c.passes)
            << Ascii(c.filter->GetName()) << " " << c.name;

    VFileFilter any("All", kAny, 0);
    VFileFilter none("None", 0, 0);
    for (OSType type : {kText, kData, OSType(0), kUnknown}) {
        EXPECT_TRUE(any.AcceptsFile(P("whatever", name), type, &plain));
        EXPECT_TRUE(none.AcceptsFile(P("whatever", name), type, &plain));
    }
}

TEST_F(FileDialogs, AFileWithoutExtensionOrTypeDoesNotPassAKindWithout) {
    VFileFilter bare("Bare", kBare, 0);
    VFileDialogFilter matching;
    matching.fMatchExtensions = true;
    uint8_t name[64];
    EXPECT_FALSE(bare.AcceptsFile(P("README", name), 0, &matching));
    EXPECT_FALSE(bare.AcceptsFile(P("README", name), kText, &matching));
    EXPECT_TRUE(bare.AcceptsFile(P("README", name), kBare, &matching));
}

TEST_F(FileDialogs, OnlyKnownKindsAreAdded) {
    VFileFilter filter("Mixed", kUnknown, 0);
    EXPECT_EQ(filter.GetMainKind(), kUnknown);
    EXPECT_EQ(filter.CountKinds(), 0);
    EXPECT_EQ(filter.AddKind(kData, 5), 0);
    EXPECT_EQ(filter.CountKinds(), 1);
    EXPECT_EQ(filter.GetMainKind(), kUnknown);
    VFileFilter empty;
    empty.AddKind(kNote, 0);
    EXPECT_EQ(empty.GetMainKind(), kNote);
    EXPECT_EQ(empty.AddTypeIdentifier(Text("public.plain-text")), 0);
    EXPECT_EQ(empty.CountTypeIdentifiers(), 1);
    EXPECT_EQ(Ascii(*empty.GetTypeIdentifier(1)), "public.plain-text");
    EXPECT_EQ(empty.GetTypeIdentifier(2), nullptr);
    EXPECT_FALSE(LoadTypeIdentifierFunctions()); // the system has none here
}

TEST_F(FileDialogs, TheItemFilterRunsOnlyWhenThePopUpOrIdentifiersNeedIt) {
    WriteBytes("a.txt", "a");
    WriteBytes("b.dat", "b");
    struct Case {
        int filters;
        bool identifiers;
        bool hasFilter;
        uint32_t noPopup;
    };
    const Case cases[] = {
        {1, false, false, kNavNoTypePopup}, {1, true, true, kNavNoTypePopup}, {2, false, true, 0}};
    for (const Case& c : cases) {
        VFileDialogFilter settings;
        auto* texts = new VFileFilter("Texts", kText, 0);
        if (c.identifiers) texts->AddTypeIdentifier(Text("public.text"));
        settings.AddFilter(texts);
        if (c.filters == 2) settings.AddFilter(new VFileFilter("Data", kData, 0));
        Script(kzplat::NavScript::Action::Cancel, {Posix("a.txt")});
        EXPECT_EQ(gSystem->AskFileToOpen(&settings, nullptr), nullptr);
        const kzplat::NavDialogRecord& r = kzplat::LastNavDialog();
        EXPECT_EQ(r.hasObjectFilter, c.hasFilter) << c.filters << c.identifiers;
        EXPECT_EQ(r.optionFlags & kNavNoTypePopup, c.noPopup);
        EXPECT_EQ(r.popupCount, c.filters > 1 ? 2 : 0);
    }
}

TEST_F(FileDialogs, TheObjectFilterShowsWhatTheChosenOrAnyFilterPasses) {
    WriteBytes("a.txt", "a");
    WriteBytes("b.dat", "b");
    VFileDialogFilter settings;
    TwoFilters(&settings);
    NavDialogState state;
    state.settings = &settings;
    auto shows = [&](const std::string& name) {
        FSRef ref;
        EXPECT_EQ(
            FSPathMakeRef(reinterpret_cast<const uint8_t*>(Posix(name).c_str()), &ref, nullptr),
            noErr);
        AEDesc item;
        AECreateDesc(typeFSRef, &ref, sizeof ref, &item);
        const bool shown = NavDialogObjectFilter(&item, nullptr, &state, 0);
        AEDisposeDesc(&item);
        return shown;
    };
    WriteBytes("c.bin", "c");
    EXPECT_TRUE(shows("a.txt"));
    EXPECT_TRUE(shows("b.dat"));
    EXPECT_FALSE(shows("c.bin"));
    settings.SetChosenFilter(2);
    EXPECT_FALSE(shows("a.txt"));
    EXPECT_TRUE(shows("b.dat"));
    AEDesc other;
    AECreateDesc(typeNull, nullptr, 0, &other);
    EXPECT_TRUE(NavDialogObjectFilter(&other, nullptr, &state, 0));
    EXPECT_TRUE(NavDialogObjectFilter(nullptr, nullptr, nullptr, 0));
}

TEST_F(FileDialogs, ExtraButtonTwoEndsTheDialogWithNullAndIsTheChosenIndex) {
    VFileDialogFilter settings;
    TwoFilters(&settings);
    settings.SetCustomButtons(Text("New"), Text("Other data file"));
    VText title;
    EXPECT_TRUE(settings.GetCustomButtonTitle(2, title));
    EXPECT_EQ(Ascii(title), "Other data file");
    Script(kzplat::NavScript::Action::ExtraButton, {}, "", 2);
    EXPECT_EQ(gSystem->AskFileToOpen(&settings, nullptr), nullptr);
    EXPECT_EQ(settings.GetChosenFilterIndex(), 2);

    VFileDialogFilter one;
    one.SetCustomButtons(Text(""), Text("Only"));
    EXPECT_FALSE(one.GetCustomButtonTitle(1, title));
    Script(kzplat::NavScript::Action::ExtraButton, {}, "", 2);
    EXPECT_EQ(gSystem->AskFileToOpen(&one, nullptr), nullptr);
    EXPECT_EQ(one.GetChosenFilterIndex(), 2);
}

TEST_F(FileDialogs, AnEarlierButtonClickIsNotReportedByTheNextRun) {
    WriteBytes("a.txt", "a");
    struct Case {
        bool save;
        kzplat::NavScript::Action action;
        bool gives;
    };
    const Case cases[] = {
        {false, kzplat::NavScript::Action::Cancel, false},
        {false, kzplat::NavScript::Action::Choose, true},
        {true, kzplat::NavScript::Action::Cancel, false},
        {true, kzplat::NavScript::Action::Choose, true},
    };
    for (const Case& c : cases) {
        VFileDialogFilter settings;
        TwoFilters(&settings);
        settings.SetCustomButtons(Text("New"), Text("Other"));
        Script(kzplat::NavScript::Action::ExtraButton, {}, "", 2);
        EXPECT_EQ(c.save ? gSystem->AskFileToSave(Text("x"), &settings)
                         : gSystem->AskFileToOpen(&settings, nullptr),
                  nullptr);
        ASSERT_EQ(settings.GetChosenFilterIndex(), 2);
        if (c.action == kzplat::NavScript::Action::Choose)
            Script(c.action, {c.save ? fDir : Posix("a.txt")}, c.save ? "b.txt" : "");
        else
            Script(c.action);
        VFile* file = c.save ? gSystem->AskFileToSave(Text("x"), &settings)
                             : gSystem->AskFileToOpen(&settings, nullptr);
        EXPECT_EQ(file != nullptr, c.gives) << c.save;
        delete file;
        EXPECT_EQ(settings.GetChosenFilterIndex(), 0) << c.save << int(c.action);
    }
}

TEST_F(FileDialogs, TheDefaultFilterIsSelectedAtStartAndThePopUpChoiceIsKept) {
    VFileDialogFilter settings;
    TwoFilters(&settings);
    settings.SetDefaultFilter(2);
    kzplat::NavScript s;
    s.action = kzplat::NavScript::Action::Cancel;
    s.popupIndex = 1;
    kzplat::ScriptNavReply(s);
    EXPECT_EQ(gSystem->AskFileToOpen(&settings, nullptr), nullptr);
    EXPECT_EQ(kzplat::LastNavDialog().customTypeIndex, 1);
    EXPECT_EQ(kzplat::LastNavDialog().customTypeName, "Data");
    EXPECT_EQ(settings.GetChosenFilter(), 1);
    EXPECT_EQ(settings.GetChosenFilterIndex(), 0);
}

TEST_F(FileDialogs, SavingWithTwoFiltersAsksForAnyCreatorAndGivesAFileToMake) {
    VFileDialogFilter settings;
    TwoFilters(&settings);
    settings.SetWindowTitle(Text("Save the report"));
    Script(kzplat::NavScript::Action::Choose, {fDir}, "report.txt");
    VFile* file = gSystem->AskFileToSave(Text("Untitled"), &settings);
    ASSERT_NE(file, nullptr);
    const kzplat::NavDialogRecord& r = kzplat::LastNavDialog();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.creator, kAnyCreator);
    EXPECT_EQ(r.fileType, kText);
    EXPECT_EQ(r.saveFileName, "Untitled");
    EXPECT_EQ(r.windowTitle, "Save the report");
    EXPECT_NE(r.optionFlags & kNavPreserveSaveFileExtension, 0u);
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(file->GetKind(), kText);
    EXPECT_EQ(file->GetCreator(), 0x4B7A3034u);
    EXPECT_EQ(file->GetNavTranslator(), nullptr);
    VText path;
    file->GetFullPath(path);
    EXPECT_EQ(Ascii(path), Ascii(Colon("report.txt")));
    delete file;

    VFileDialogFilter single;
    single.AddFilter(new VFileFilter("Texts", kText, 0x4B7A3034));
    Script(kzplat::NavScript::Action::Choose, {fDir}, "one.txt");
    delete gSystem->AskFileToSave(Text("x"), &single);
    EXPECT_EQ(kzplat::LastNavDialog().creator, 0x4B7A3034u);

    VFileDialogFilter empty; // no default filter: nothing runs
    EXPECT_EQ(gSystem->AskFileToSave(Text("x"), &empty), nullptr);
    EXPECT_EQ(gSystem->AskFileToSave(Text("x"), nullptr), nullptr);
}

TEST_F(FileDialogs, ASavedFileWhoseReplyAsksForTranslationCompletesAtClose) {
    VFileDialogFilter settings;
    settings.AddFilter(new VFileFilter("Texts", kText, 0));
    for (OSErr completion : {OSErr(noErr), OSErr(-36)}) {
        kzplat::SetNavCompleteSaveResult(completion);
        kzplat::NavScript s;
        s.paths = {fDir};
        s.name = completion ? "refused.txt" : "saved.txt";
        s.translationNeeded = true;
        kzplat::ScriptNavReply(s);
        const int before = kzplat::NavSavesCompleted();
        VFile* file = gSystem->AskFileToSave(Text("x"), &settings);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(file->GetNavTranslator(), nullptr);
        EXPECT_EQ(file->GetNavTranslator()->GetKind(), kNavTranslatorKind);
        ASSERT_EQ(file->Create(false), 0);
        ASSERT_EQ(file->Write("abc", 3), 0);
        EXPECT_EQ(kzplat::NavSavesCompleted(), before);
        EXPECT_EQ(file->Close(true), completion ? kErrSaveRefused : 0);
        EXPECT_EQ(kzplat::NavSavesCompleted(), before + 1);
        ASSERT_EQ(file->Open(1, false), 0); // read only: no completion
        EXPECT_EQ(file->Close(true), 0);
        EXPECT_EQ(kzplat::NavSavesCompleted(), before + 1);
        delete file;
    }
}

TEST_F(FileDialogs, PutSettingsTakeTheirKindsAndRemoveTheTemporaryOnes) {
    VArrayLong types;
    VArrayString names;
    const OSType unmapped = 0x58595A31; // 'XYZ1'
    for (OSType t : {kText, unmapped})
        types.AppendLong(static_cast<int32_t>(t), false);
    for (const char* n : {"Text", "New kind"}) {
        VText name = Text(n);
        names.AppendString(&name, false);
    }
    ASSERT_EQ(types.GetCount(), 2);
    ASSERT_EQ(names.GetCount(), 2);
    const int32_t before = gSystem->CountTypeMappings();
    OSType temporary = 0;
    {
        VPutFileDialogFilter put(types, names, kTypeModeMacType, 0x4B7A3039);
        ASSERT_EQ(put.CountFilters(), 2);
        EXPECT_EQ(put.GetFilter(1)->GetKindAt(1), kText);
        EXPECT_EQ(put.GetFilter(1)->GetCreatorAt(1), 0x4B7A3039u);
        temporary = put.GetFilter(2)->GetMainKind();
        EXPECT_TRUE(gSystem->IsKnownType(temporary));
        EXPECT_EQ(gSystem->GetMacTypeOfType(temporary), unmapped);
        EXPECT_EQ(gSystem->CountTypeMappings(), before + 1);
    }
    EXPECT_FALSE(gSystem->IsKnownType(temporary));
    EXPECT_EQ(gSystem->CountTypeMappings(), before);

    VArrayLong modes;
    for (OSType t : {kDatExt, kData, kAny})
        modes.AppendLong(static_cast<int32_t>(t), false);
    VArrayString three;
    for (const char* n : {"By extension", "By kind", "Any"}) {
        VText name = Text(n);
        three.AppendString(&name, false);
    }
    VGetFileDialogFilter byExtension(modes, three, kTypeModeExtension);
    EXPECT_EQ(byExtension.GetFilter(1)->GetKindAt(1), kData);
    EXPECT_EQ(byExtension.GetFilter(3)->GetMainKind(), kAny); // '????' opens anything
    EXPECT_EQ(byExtension.GetFilter(3)->GetKindAt(1), kAny);
    VGetFileDialogFilter byKind(modes, three, kTypeModeKind);
    EXPECT_EQ(byKind.GetFilter(2)->GetKindAt(1), kData);
    EXPECT_EQ(byKind.GetFilter(2)->GetCreatorAt(1), 0u);
    VGetFileDialogFilter ignored(modes, three, 9);
    EXPECT_EQ(ignored.GetFilter(1)->CountKinds(), 0);
    EXPECT_EQ(ignored.GetFilter(1)->GetMainKind(), 0u);
}

TEST_F(FileDialogs, PackagesAnswerTheirTypeAndCreator) {
    fs::create_directories(Posix("Tool.app/Contents"));
    std::ofstream(Posix("Tool.app/Contents/Info.plist"))
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>CFBundlePackageType</key><string>APPL</string>"
           "<key>CFBundleSignature</key><string>KzTl</string></dict></plist>";
    FSRef ref;
    ASSERT_EQ(
        FSPathMakeRef(reinterpret_cast<const uint8_t*>(Posix("Tool.app").c_str()), &ref, nullptr),
        noErr);
    OSType type = 1, creator = 1;
    EXPECT_TRUE(GetPackageInfoOfRef(&ref, &type, &creator));
    EXPECT_EQ(type, 0x4150504Cu);
    EXPECT_EQ(creator, 0x4B7A546Cu);
    VFolder folder(ref);
    FSSpec spec;
    folder.GetFSSpec(&spec);
    type = creator = 1;
    EXPECT_TRUE(GetPackageInfoOfSpec(&spec, &type, &creator));
    EXPECT_EQ(type, 0x4150504Cu);
    type = creator = 1;
    EXPECT_FALSE(GetPackageInfoOfRef(nullptr, &type, &creator));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(creator, 0u);
    FSRef forged{};
    EXPECT_FALSE(GetPackageInfoOfRef(&forged, &type, &creator));
    EXPECT_FALSE(GetPackageInfoOfSpec(nullptr, &type, &creator));
}

} // namespace
