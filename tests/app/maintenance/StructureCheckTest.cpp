// The structure check and repair over structures built by hand in a temporary folder: a clean
// one, and one damage at a time.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "Bytes.h"
#include "PseudoTestSupport.h"
#include "StorageTestSupport.h"
#include "access/PasswordTables.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ScrambleKeys.h"
#include "dbfiles/SpecialFolders.h"
#include "dbfiles/StructureOpen.h"
#include "forms/definitions/FormsForStructureCheck.h"
#include "forms/definitions/LayoutEditor.h"
#include "language/LineTokens.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/StructureCheck.h"
#include "maintenance/StructureCompaction.h"
#include "maintenance/ToolsSettings.h"
#include "shell/globals/AppState.h"
#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include <algorithm>

namespace {

using Bytes = std::vector<uint8_t>;
using Resources = std::map<std::pair<ResType, int16_t>, Bytes>;

constexpr ResType T(const char (&c)[5]) {
    return FourCharCodeOf(c);
}

void Put16(Bytes& b, size_t at, int v) {
    if (b.size() < at + 2) b.resize(at + 2, 0);
    Store16BE(b.data() + at, uint16_t(int16_t(v)));
}
void PutName(Bytes& b, size_t at, const std::string& name) {
    if (b.size() < at + 1 + name.size()) b.resize(at + 1 + name.size(), 0);
    b[at] = uint8_t(name.size());
    std::memcpy(b.data() + at + 1, name.data(), name.size());
}

Bytes Scrambled(Bytes b) {
    ScrambleWithKey(b.data(), int32_t(b.size()), GetPasswordTableKey());
    return b;
}

// A password table: marker, users (name, stored password), groups (member ids).
Bytes PasswordTable(const std::vector<std::pair<std::string, std::string>>& users,
                    const std::vector<std::vector<int16_t>>& groups) {
    Bytes b(6, 0);
    Store16BE(b.data(), kPasswordTableMark);
    Put16(b, 2, int(users.size()));
    Put16(b, 4, int(groups.size()));
    for (const auto& [name, password] : users) {
        Bytes r(kUserRecordSize, 0);
        PutName(r, kUserNameOffset, name);
        unsigned char p[256], stored[256];
        p[0] = uint8_t(password.size());
        std::memcpy(p + 1, password.data(), password.size());
        ScramblePassword(stored, p);
        std::memcpy(r.data() + kUserPasswordOffset, stored, size_t(stored[0]) + 1);
        Put16(r, kUserReservedOffset, 7); // an access word, kept or dropped with the record
        b.insert(b.end(), r.begin(), r.end());
    }
    for (const auto& members : groups) {
        Bytes g(38, 0);
        Put16(g, 0, int(members.size()));
        PutName(g, 2, "Group");
        Put16(g, 34, int(members.size()));
        for (int16_t m : members) {
            g.push_back(uint8_t(uint16_t(m) >> 8));
            g.push_back(uint8_t(m));
        }
        b.insert(b.end(), g.begin(), g.end());
    }
    return b;
}

// A method of one plain line holding two plug-in routine calls of plug-in 12256.
Bytes PluginMethod(int routineA, int routineB) {
    Bytes line(16, 0);
    for (int routine : {routineA, routineB}) {
        Bytes t = {22, 0, 5, 2, 0, 0, 0, 0};
        Store16BE(t.data() + 4, 12256);
        Store16BE(t.data() + 6, uint16_t(routine));
        line.insert(line.end(), t.begin(), t.end());
    }
    Put16(line, 2, int(line.size() - 16));
    line.resize(line.size() + 4, 0);
    Bytes m(10, 0);
    Put16(m, 8, -1);
    Put16(m, 10, int(line.size()));
    m.insert(m.end(), line.begin(), line.end());
    return m;
}

Bytes EmptyMethod() {
    return Bytes(10, 0);
}

// The resources of a sound structure: one table "Customers" with a form "Input" and a form
// method, a project method, an empty choice list directory and the password tables.
std::map<std::pair<ResType, int16_t>, Bytes> SoundStructure() {
    std::map<std::pair<ResType, int16_t>, Bytes> r;
    Bytes prefs(78 + 14, 0);
    Put16(prefs, 0, 1);
    prefs[4] = 15;
    Put16(prefs, 10, kStructureMagic);
    Put16(prefs, 78, 1); // table 1: 'FIKz' 1
    r[{T("PRKz"), 0}] = prefs;
    Bytes names(32, 0);
    PutName(names, 0, "Customers");
    r[{T("WNKz"), 0}] = names;
    Bytes d(30 + 66, 0);
    Put16(d, 0, 1);
    Put16(d, 2, 0);
    Put16(d, 4, 1); // form list 'TFKz' 1
    Put16(d, 6, 1);
    PutName(d, 30, "Name");
    d[62] = 2;
    r[{T("FIKz"), 1}] = d;
    Bytes forms(6 + 270, 0);
    Put16(forms, 0, 1);
    Put16(forms, 2, 1);
    Put16(forms, 4, 1);
    PutName(forms, 6, "Input");
    Put16(forms, 6 + 32, 1); // 'FOKz' 1
    Put16(forms, 6 + 40, 2); // form method 'CCKz' 2
    Put16(forms, 6 + 44, 3); // an access word
    r[{T("TFKz"), 1}] = forms;
    // A chunk stream: a 'LAYO' group with one field whose object method is 'CCKz' 3.
    Bytes fild(16, 0);
    Put16(fild, 14, 3);
    Bytes form = {'F', 'O', 'R', 'M', 0,   0,   0, 0, 'L', 'A',
                  'Y', 'O', 'F', 'I', 'L', 'D', 0, 0, 0,   16};
    form.insert(form.end(), fild.begin(), fild.end());
    Store32BE(form.data() + 4, uint32_t(form.size() - 8));
    r[{T("FOKz"), 1}] = form;
    r[{T("CCKz"), 1}] = EmptyMethod();
    r[{T("CCKz"), 2}] = EmptyMethod();
    r[{T("CCKz"), 3}] = EmptyMethod();
    Bytes project(44, 0);
    PutName(project, 0, "Method1");
    Put16(project, 32, 1);
    Put16(project, 38, 5); // an access word
    r[{T("TPKz"), 0}] = project;
    Bytes lists(6, 0);
    r[{T("LEKz"), 0}] = lists;
    r[{T("PAKz"), 0}] = Scrambled(PasswordTable({{"Designer", "secret"}, {"Admin", ""}}, {{1, 2}}));
    r[{T("PAKz"), 1}] = Scrambled(PasswordTable({}, {}));
    r[{T("OTHR"), 5}] = Bytes{1, 2, 3};
    return r;
}

// The window's part: the damages registered, a stop at a chosen poll, a new password.
class TestWindow final : public IMaintenanceWindowServices {
public:
    bool RunStructureCheckDialog(StructureCheckContext& context) override {
        FillStructureCheckSteps(context);
        context.verbose = verbose;
        RunStructureCheck(context);
        return true;
    }
    bool ServeStructureCheckDialog(int32_t) override { return ++polls == stopAt; }
    void RegisterDamagedStructureObject(ResType type, int16_t id, int32_t,
                                        ConstStr255Param) override {
        damaged.insert({type, id});
    }
    bool AskNewDesignerPassword(Str255 password) override {
        if (newPassword.empty()) return false;
        password[0] = uint8_t(newPassword.size());
        std::memcpy(password + 1, newPassword.data(), newPassword.size());
        return true;
    }
    int polls = 0;
    int stopAt = -1;
    uint8_t verbose = 0;
    std::string newPassword;
    std::set<std::pair<ResType, int16_t>> damaged;
};

class TestDialogs final : public IDbFilesDialogs {
public:
    FileDialogAnswer PutFileDialog(OSType, ConstStr255Param, ConstStr255Param, ConstStr255Param,
                                   FSSpec* out) override {
        if (!chosen) return FileDialogAnswer::kCancelled;
        *out = *chosen;
        return FileDialogAnswer::kChosen;
    }
    const FSSpec* chosen = nullptr;
};

// The token walk of the language, for the renumbering.
class TestLanguage final : public IStructureCheckLanguage {
public:
    void LineTokens(const uint8_t* line, int32_t size,
                    std::vector<std::pair<int32_t, uint8_t>>* tokens) override {
        Handle h = NewHandle(size);
        std::memcpy(*h, line, size_t(size));
        HLock(h);
        int32_t position = 0;
        for (;;) {
            const int32_t start = position;
            const uint8_t* token = PeekLineToken(h, &position);
            if (token[0] == 8 || position <= start) break;
            tokens->push_back({16 + start, token[0]});
        }
        DisposeHandle(h);
    }
};

TestLanguage language;

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") out.insert(n);
        }
        closedir(d);
    }
    return out;
}

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// How the fixture writes a structure: its byte order, the resources it scrambles (with the key
// variant when asked) and the attributes of the companion's resource.
struct MakeOptions {
    bool native = true;
    std::map<std::pair<ResType, int16_t>, uint16_t> attributes;
    int16_t companionAttributes = 0;
};

class StructureCheck : public kzpseudotest::PseudoTest {
protected:
    void SetUp() override {
        PseudoTest::SetUp();
        gToolsSettings.errorLimit = 0;
        SetMaintenanceWindowServices(&window);
        SetDbFilesDialogs(&dialogs);
        newSpec = Spec("Repaired.KzB");
        dialogs.chosen = &newSpec;
    }
    void TearDown() override {
        Close();
        SetMaintenanceWindowServices(nullptr);
        SetDbFilesDialogs(nullptr);
        SetStructureCheckLanguage(nullptr);
        gToolsSettings.errorLimit = 0;
        ResetMaintenanceLog();
        PseudoTest::TearDown();
    }

    void Make(const std::map<std::pair<ResType, int16_t>, Bytes>& resources,
              const std::string& name = "Base.KzB", const MakeOptions& options = {}) {
        CPseudoResFile* file = CreateFile(name);
        ASSERT_NE(nullptr, file);
        if (!options.native) {
            ASSERT_TRUE(file->SetNative(false));
        }
        const int16_t ref = file->GetFileRef();
        PseudoUseResFile(ref);
        for (const auto& [key, data] : resources) {
            Handle h = NewHandle(Size(data.size()));
            if (!data.empty()) std::memcpy(*h, data.data(), data.size());
            PseudoAddResource(h, key.first, key.second);
            ASSERT_EQ(noErr, gPseudoLastError);
            const auto it = options.attributes.find(key);
            if (it != options.attributes.end() && (it->second & kPseudoAttrScrambled))
                PseudoSetResScramble(h, (it->second & kPseudoAttrKeyVariant) != 0);
        }
        ASSERT_TRUE(file->Update());
        PseudoCloseResFile(ref, true);
        const FSSpec spec = Spec(name);
        ASSERT_EQ(noErr, CreateStructureResourceFile(spec, kStructureType));
        const int16_t map = OpenStructureResourceFile(spec, fsRdWrPerm);
        ASSERT_NE(-1, map);
        UseResFile(map);
        Handle h = NewHandle(4);
        std::memcpy(*h, "comp", 4);
        AddResource(h, T("RSRa"), 1, reinterpret_cast<const unsigned char*>("\004kept"));
        if (options.companionAttributes) SetResAttrs(h, options.companionAttributes);
        UpdateResFile(map);
        CloseResFile(map);
        std::ofstream(Path("Base.KzD")) << "data";
    }
    void Open(const std::string& name = "Base.KzB") {
        Close();
        InitDatabaseOpenState(state);
        state.fHasStructure = true;
        state.fStructureSpec = Spec(name);
        std::memcpy(state.fStructureName, state.fStructureSpec.name, 32);
        state.fHasDataFile = true;
        state.fDataSpec = Spec("Base.KzD");
        state.fStructureResFile = PseudoOpenResFile(&state.fStructureSpec, true);
        ASSERT_NE(0, state.fStructureResFile);
        PseudoUseResFile(state.fStructureResFile);
        state.fStructureCompanion = OpenStructureResourceFile(state.fStructureSpec, fsRdPerm);
        opened = true;
    }
    void Close() {
        if (!opened) return;
        if (state.fStructureCompanion != -1) CloseResFile(state.fStructureCompanion);
        state.fStructureCompanion = -1;
        if (state.fStructureResFile != 0) PseudoCloseResFile(state.fStructureResFile, false);
        state.fStructureResFile = 0;
        DbFilesLanguage().DisposeModules();
        PseudoSetStructureFile(nullptr);
        DisposeDatabaseOpenState(state);
        opened = false;
    }
    int16_t Run(int32_t mode, StructureCheckOutcome* outcome = nullptr) {
        StructureCheckRequest request;
        request.mode = mode;
        StructureCheckOutcome local;
        const int16_t result = CheckStructureResources(state, request, outcome ? outcome : &local);
        return result;
    }
    // A resource of the repaired file.
    Bytes Repaired(ResType type, int16_t id) {
        const int16_t ref = PseudoOpenResFile(&newSpec, true);
        EXPECT_NE(0, ref);
        if (ref == 0) return {};
        PseudoUseResFile(ref);
        Handle h = PseudoGet1Resource(type, id);
        Bytes b;
        if (h)
            b.assign(reinterpret_cast<uint8_t*>(*h),
                     reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        PseudoCloseResFile(ref, false);
        PseudoUseResFile(state.fStructureResFile);
        return b;
    }
    // The repaired file checks clean.
    void ExpectRepairedChecksClean() {
        Close();
        Open("Repaired.KzB");
        StructureCheckOutcome outcome;
        EXPECT_EQ(0, Run(kCheckMode, &outcome)) << outcome.report;
        EXPECT_EQ(12, outcome.closingItem);
    }

    TestWindow window;
    TestDialogs dialogs;
    FSSpec newSpec = {};
    DatabaseOpenState state;
    bool opened = false;
};

TEST_F(StructureCheck, ASoundStructureChecksCleanAndChangesNothing) {
    Make(SoundStructure());
    const std::vector<char> before = FileBytes(Path("Base.KzB"));
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(0, Run(kCheckMode, &outcome)) << outcome.report;
    EXPECT_EQ(kCheckMessagesList, outcome.closingList);
    EXPECT_EQ(12, outcome.closingItem);
    EXPECT_TRUE(window.damaged.empty());
    Close();
    EXPECT_EQ(before, FileBytes(Path("Base.KzB")));
}

TEST_F(StructureCheck, ARepairOfASoundStructureCopiesEverythingAndChecksClean) {
    Make(SoundStructure());
    Open();
    StructureCheckOutcome outcome;
    ASSERT_EQ(0, Run(kRepairMode, &outcome)) << outcome.report;
    EXPECT_EQ(13, outcome.closingItem);
    for (const auto& [key, data] : SoundStructure()) {
        const Bytes got = Repaired(key.first, key.second);
        // The form lists are copied as the open keeps them in memory.
        if (key.first == T("TFKz")) {
            EXPECT_EQ(data.size(), got.size());
            continue;
        }
        size_t at = 0;
        while (at < data.size() && at < got.size() && data[at] == got[at])
            ++at;
        EXPECT_EQ(data.size(), at) << std::string(reinterpret_cast<const char*>(&key.first), 4)
                                   << key.second << " differs at " << at;
    }
    // No private folder is left beside it.
    for (const std::string& n : FilesIn(folder.Path()))
        EXPECT_NE(0u, n.rfind(".kzrepair", 0)) << n;
    ExpectRepairedChecksClean();
}

// A repair any of whose syncs fails, one at a time, fails, and the file at the chosen name
// stays as it was.
TEST_F(StructureCheck, ARepairWhoseFilesCannotBeFlushedFailsAndKeepsTheChosenName) {
    Make(SoundStructure());
    std::ofstream(Path("Repaired.KzB")) << "the old file at the chosen name";
    Open();
    const std::vector<char> old = FileBytes(Path("Base.KzB"));
    int failing = 0, lastFailing = -1, placedAt = -1;
    for (int pass = 0; pass < 64; ++pass) {
        SCOPED_TRACE(pass);
        kzplat::InjectFileFault(kzplat::FileFault::SyncFails, pass, 1);
        const int16_t result = Run(kRepairMode);
        const long failed = kzplat::SyncsFailedByFault();
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        if (failed == 0) break;
        ++failing;
        lastFailing = pass;
        EXPECT_EQ(ioErr, result);
        EXPECT_EQ(old, FileBytes(Path("Base.KzB")));
        const std::vector<char> chosen = FileBytes(Path("Repaired.KzB"));
        if (std::string(chosen.data(), 31) == "the old file at the chosen name") {
            EXPECT_EQ(-1, placedAt) << "a pass before the closing flush placed the files";
            EXPECT_NE(0, ::access(Path("Repaired.RSR").c_str(), F_OK));
            continue;
        }
        // Only the volume's closing flush comes after the new files took the chosen names:
        // they stand there whole, and the run still answers the failed flush. Those passes
        // are the last ones.
        if (placedAt == -1) placedAt = pass;
        EXPECT_EQ(0, ::access(Path("Repaired.RSR").c_str(), F_OK));
        Close();
        Open("Repaired.KzB");
        EXPECT_EQ(0, Run(kCheckMode));
        Close();
        std::ofstream(Path("Repaired.KzB"), std::ios::trunc) << "the old file at the chosen name";
        ::unlink(Path("Repaired.RSR").c_str());
        ::unlink(Path("._Repaired.RSR").c_str());
        Open();
    }
    EXPECT_GT(failing, 0);
    // The closing flush is there, and its failure is the answer.
    EXPECT_NE(-1, placedAt);
    EXPECT_LE(placedAt, lastFailing);
}

// A move to a chosen name that fails (a folder stands at the structure's or at the companion's
// name) fails the repair and leaves both chosen names as they were: the file that stood at the
// other one is back with its bytes, and nothing else is left.
TEST_F(StructureCheck, AFailedMoveLeavesBothChosenNamesAsTheyWere) {
    Make(SoundStructure());
    Open();
    const std::vector<char> old = FileBytes(Path("Base.KzB"));
    for (const char* blocked : {"Repaired.RSR", "Repaired.KzB"}) {
        SCOPED_TRACE(blocked);
        const std::string other =
            std::string(blocked) == "Repaired.RSR" ? "Repaired.KzB" : "Repaired.RSR";
        ASSERT_EQ(0, ::mkdir(Path(blocked).c_str(), 0700));
        std::ofstream(Path(other)) << "the old file at the other name";
        const std::set<std::string> before = FilesIn(folder.Path());
        EXPECT_EQ(kErrFileInUse, Run(kRepairMode));
        EXPECT_EQ(before, FilesIn(folder.Path()));
        const std::vector<char> kept = FileBytes(Path(other));
        EXPECT_EQ("the old file at the other name", std::string(kept.begin(), kept.end()));
        struct stat st {};
        EXPECT_EQ(0, ::stat(Path(blocked).c_str(), &st));
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(old, FileBytes(Path("Base.KzB")));
        ::rmdir(Path(blocked).c_str());
        ::unlink(Path(other).c_str());
    }
}

TEST_F(StructureCheck, AListDirectoryCountPastItsSizeIsDamageAndIsReplacedByAnEmptyOne) {
    auto r = SoundStructure();
    Put16(r[{T("LEKz"), 0}], 0, 3);
    Make(r);
    Open();
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode));
    EXPECT_EQ(1u, window.damaged.count({T("LEKz"), 0}));
    ASSERT_EQ(kCheckDamaged, Run(kRepairMode));
    EXPECT_EQ((Bytes(686, 0)), Repaired(T("LEKz"), 0));
    ExpectRepairedChecksClean();
}

TEST_F(StructureCheck, ADamagedFormIsReplacedByTheApplicationsOwnReplacementForm) {
    // The application's resource file holds the replacement form, compiled from its text.
    const short application = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    ASSERT_GT(application, 0);
    Handle safe =
        Get1NamedResource(T("FOKz"), reinterpret_cast<const unsigned char*>("\rToolsSafeForm"));
    ASSERT_NE(safe, nullptr);
    const Bytes expected(reinterpret_cast<uint8_t*>(*safe),
                         reinterpret_cast<uint8_t*>(*safe) + GetHandleSize(safe));
    ASSERT_EQ("FORM", std::string(expected.begin(), expected.begin() + 4));
    const int16_t savedApplication = AppState().applicationResFileRef;
    AppState().applicationResFileRef = application;
    auto r = SoundStructure();
    Bytes damaged = r[{T("FOKz"), 1}];
    damaged.resize(damaged.size() - 3); // its last chunk runs past the end
    r[{T("FOKz"), 1}] = damaged;
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckDamaged, Run(kRepairMode, &outcome)) << outcome.report;
    AppState().applicationResFileRef = savedApplication;
    EXPECT_EQ(kztest::ToHex(expected), kztest::ToHex(Repaired(T("FOKz"), 1)));
    CloseResFile(application);
    ExpectRepairedChecksClean();
}

// The texts the check, the repair, the login before maintenance and the form readers show.
TEST_F(StructureCheck, TheTextsItShowsAreInTheApplicationsResources) {
    const short application = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    ASSERT_GT(application, 0);
    std::vector<std::pair<int16_t, int16_t>> items = {{8021, 1}, {8021, 46}, {8022, 1}, {8013, 2},
                                                      {405, 2},  {8004, 6},  {133, 1},  {91, 7},
                                                      {91, 14},  {803, 70},  {8007, 1}, {400, 13}};
    for (int16_t item = 33; item <= 44; ++item)
        items.push_back({803, item});
    for (const auto& [list, item] : items) {
        Str255 text;
        GetIndString(text, list, item);
        EXPECT_GT(text[0], 0) << list << "/" << item;
    }
    CloseResFile(application);
}

TEST_F(StructureCheck, ADamagedFirstPasswordTableWithTheSecondMissingStopsWithTwo) {
    auto r = SoundStructure();
    r[{T("PAKz"), 0}].pop_back();
    r.erase({T("PAKz"), 1});
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome));
    EXPECT_EQ(8, outcome.closingItem);
}

// The reset keeps the Designer's name and password from the record by position, whatever
// the counts say; access words everywhere are cleared.
TEST_F(StructureCheck, ADamagedGroupRecordKeepsOnlyTheDesignerAndClearsEveryAccessWord) {
    for (bool badCounts : {false, true}) {
        SCOPED_TRACE(badCounts ? "negative user count" : "bad member");
        TearDown();
        SetUp();
        auto r = SoundStructure();
        Bytes table = PasswordTable({{"Designer", "secret"}, {"Admin", ""}}, {{1, 99}});
        if (badCounts) Put16(table, 2, -5);
        r[{T("PAKz"), 0}] = Scrambled(table);
        ::unlink(Path("Repaired.KzB").c_str());
        Make(r);
        Open();
        StructureCheckOutcome outcome;
        ASSERT_EQ(kCheckDamaged, Run(kRepairMode, &outcome));
        EXPECT_EQ(13, outcome.closingItem);
        Bytes fresh = Repaired(T("PAKz"), 0);
        ASSERT_EQ(118u, fresh.size());
        ScrambleWithKey(fresh.data(), int32_t(fresh.size()), GetPasswordTableKey());
        EXPECT_EQ(kPasswordTableMark, LoadU16BE(fresh.data()));
        EXPECT_EQ(1, LoadS16BE(fresh.data() + 2));
        EXPECT_EQ(0, LoadS16BE(fresh.data() + 4));
        EXPECT_EQ(Bytes(table.begin() + 6 + kUserNameOffset,
                        table.begin() + 6 + kUserPasswordOffset + kUserPasswordField),
                  Bytes(fresh.begin() + 6 + kUserNameOffset,
                        fresh.begin() + 6 + kUserPasswordOffset + kUserPasswordField));
        Bytes second = Repaired(T("PAKz"), 1);
        ScrambleWithKey(second.data(), int32_t(second.size()), GetPasswordTableKey());
        EXPECT_EQ((Bytes{0xA0, 0xA0, 0, 0, 0, 0}), second);
        const Bytes project = Repaired(T("TPKz"), 0);
        EXPECT_EQ(0, LoadU16BE(project.data() + 38));
        const Bytes forms = Repaired(T("TFKz"), 1);
        EXPECT_EQ(0, LoadU16BE(forms.data() + 6 + 44));
        ExpectRepairedChecksClean();
    }
}

// Without a readable Designer the operator gives a new password; a cancel ends with -128.
TEST_F(StructureCheck, APasswordTableWithoutADesignerAsksForANewPassword) {
    auto r = SoundStructure();
    r[{T("PAKz"), 0}] = Scrambled(Bytes{0xA0, 0xA0, 0, 1});
    Make(r);
    Open();
    EXPECT_EQ(kCheckDamaged, Run(kRepairMode)); // structureOK is cleared by the damage
    EXPECT_FALSE(FileSpecExists(newSpec));
    window.newPassword = "fresh";
    ASSERT_EQ(kCheckDamaged, Run(kRepairMode));
    Bytes fresh = Repaired(T("PAKz"), 0);
    ScrambleWithKey(fresh.data(), int32_t(fresh.size()), GetPasswordTableKey());
    unsigned char typed[] = "\005fresh", stored[256];
    ScramblePassword(stored, typed);
    EXPECT_EQ(0, std::memcmp(fresh.data() + 6 + kUserPasswordOffset, stored, 6));
}

TEST_F(StructureCheck, PluginCallsOf12256AreRenumberedAbove205) {
    SetStructureCheckLanguage(&language);
    auto r = SoundStructure();
    r[{T("CCKz"), 1}] = PluginMethod(210, 205);
    Make(r);
    Open();
    ASSERT_EQ(0, Run(kRepairMode));
    const Bytes m = Repaired(T("CCKz"), 1);
    ASSERT_EQ((r[{T("CCKz"), 1}].size()), m.size());
    EXPECT_EQ(13000, LoadU16BE(m.data() + 12 + 16 + 4));
    EXPECT_EQ(5, LoadU16BE(m.data() + 12 + 16 + 6));
    EXPECT_EQ(12256, LoadU16BE(m.data() + 12 + 24 + 4));
    EXPECT_EQ(205, LoadU16BE(m.data() + 12 + 24 + 6));
}

// The error limit ends the run with its closing text; the answer is -1 when the run found
// damage before it stopped, 3 when the counted lines were all unused resources.
TEST_F(StructureCheck, TheErrorLimitEndsTheRunAndDamageFoundIsTheAnswer) {
    auto damaged = SoundStructure();
    for (int16_t m : {1, 2, 3})
        damaged.erase({T("CCKz"), m});
    auto unused = SoundStructure();
    for (int16_t id : {20, 21, 22})
        unused[{T("PICT"), id}] = Bytes(12, 0);
    const struct {
        const char* what;
        Resources resources;
        int16_t answer;
    } cases[] = {{"missing methods", damaged, kCheckDamaged},
                 {"unused pictures", unused, kCheckErrorLimit}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Make(k.resources);
        Open();
        window.verbose = 1;
        gToolsSettings.errorLimit = 2;
        StructureCheckOutcome outcome;
        EXPECT_EQ(k.answer, Run(kCheckMode, &outcome)) << outcome.report;
        EXPECT_EQ(45, outcome.closingItem);
    }
}

TEST_F(StructureCheck, AnotherFormatIsRefusedWithItsOwnCode) {
    auto r = SoundStructure();
    r[{T("PRKz"), 0}][4] = 14;
    Make(r);
    Open();
    EXPECT_EQ(kCheckRefused, Run(kCheckMode));
    EXPECT_EQ(kCheckRefused, Run(kRepairMode));
    EXPECT_FALSE(FileSpecExists(newSpec));
}

TEST_F(StructureCheck, ASubtableCycleIsDamageAndEndsTheWalk) {
    auto r = SoundStructure();
    Bytes& d = r[{T("FIKz"), 1}];
    d[62] = 7;
    Put16(d, 78, 2); // subtable 'FIKz' 2
    Bytes sub = d;
    Put16(sub, 78, 1); // whose subtable is 'FIKz' 1 again
    Put16(sub, 4, 2);
    r[{T("FIKz"), 2}] = sub;
    r[{T("TFKz"), 2}] = Bytes(6, 0);
    Make(r);
    Open();
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode));
    EXPECT_EQ(1u, window.damaged.count({T("FIKz"), 1}));
}

// A damaged table descriptor has no replacement: the repair copies it, and its closing text
// says the new structure is still damaged instead of saying it was repaired.
TEST_F(StructureCheck, ARepairThatKeepsADamagedTableDescriptorDoesNotSayItWasRepaired) {
    const std::vector<std::pair<const char*, std::function<void(Resources&)>>> cases = {
        {"fields past the end",
         [](Resources& r) {
             Put16(r[{T("FIKz"), 1}], 0, 2);
         }},
        {"a table number out of range",
         [](Resources& r) {
             Put16(r[{T("FIKz"), 1}], 6, 9);
         }},
        {"a missing descriptor",
         [](Resources& r) {
             r.erase({T("FIKz"), 1});
         }},
        {"a missing subtable",
         [](Resources& r) {
             r[{T("FIKz"), 1}][62] = 7;
         }},
        {"a subtable cycle",
         [](Resources& r) {
             Bytes& d = r[{T("FIKz"), 1}];
             d[62] = 7;
             Put16(d, 78, 1); // its own subtable
         }},
    };
    for (const auto& [what, damage] : cases) {
        SCOPED_TRACE(what);
        TearDown();
        SetUp();
        auto r = SoundStructure();
        damage(r);
        Make(r);
        Open();
        StructureCheckOutcome outcome;
        EXPECT_EQ(kCheckDamaged, Run(kRepairMode, &outcome)) << outcome.report;
        EXPECT_EQ(kRepairIncompleteItem, outcome.closingItem) << outcome.report;
        ASSERT_TRUE(FileSpecExists(newSpec));
        Close();
        Open("Repaired.KzB");
        EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome));
        ::unlink(Path("Repaired.KzB").c_str());
    }
}

// The run loads the tables for its method checks, which sets each descriptor's table number in
// memory: the check still sees the number the file stores.
TEST_F(StructureCheck, AStoredTableNumberOutOfRangeIsDamageThoughTheTablesAreLoaded) {
    auto r = SoundStructure();
    Put16(r[{T("FIKz"), 1}], 6, 9);
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome)) << outcome.report;
    EXPECT_EQ(kCheckDamaged, Run(kRepairMode, &outcome)) << outcome.report;
    EXPECT_EQ(kRepairIncompleteItem, outcome.closingItem);
}

// A damaged form the application has no replacement for stays out of the new file: the
// repair does not say it repaired the structure.
TEST_F(StructureCheck, ARepairWithoutAReplacementFormDoesNotSayItWasRepaired) {
    auto r = SoundStructure();
    r[{T("FOKz"), 1}].resize(10);
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckDamaged, Run(kRepairMode, &outcome)) << outcome.report;
    EXPECT_EQ(kRepairIncompleteItem, outcome.closingItem) << outcome.report;
}

// Whatever one resource's damage, a repair that says it repaired the structure leaves a new
// file that checks clean.
TEST_F(StructureCheck, ARepairThatSaysItRepairedTheStructureChecksClean) {
    const auto sound = SoundStructure();
    int repaired = 0, kept = 0;
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TearDown();
        SetUp();
        auto r = sound;
        auto it = r.begin();
        std::advance(it, long(random() % r.size()));
        Bytes& b = it->second;
        if (b.empty()) continue;
        for (int k = 1 + int(random() % 4); k > 0; --k)
            b[random() % b.size()] = uint8_t(random());
        if (random() % 3 == 0) b.resize(random() % b.size());
        Make(r);
        Open();
        StructureCheckOutcome outcome;
        Run(kRepairMode, &outcome);
        if (outcome.closingItem == kRepairIncompleteItem) ++kept;
        if (outcome.closingItem != 13) continue;
        ++repaired;
        ExpectRepairedChecksClean();
        ::unlink(Path("Repaired.KzB").c_str());
    }
    EXPECT_GT(repaired, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(StructureCheck, ACountPastTheEndOfAMenuBarListIsDamageNeverRead) {
    auto r = SoundStructure();
    r[{T("LIBA"), 0}] = Bytes{0x7F, 0xFF};
    r[{T("PIC#"), 128}] = Bytes{0x7F, 0xFF};
    Make(r);
    Open();
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode));
}

TEST_F(StructureCheck, ATableListTooShortForItsCountStopsWithTwo) {
    auto r = SoundStructure();
    Put16(r[{T("PRKz"), 0}], 0, 9);
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome));
    EXPECT_EQ(8, outcome.closingItem);
}

// A file of the open database chosen as the new structure is refused; nothing is deleted.
TEST_F(StructureCheck, AChosenFileOfTheOpenDatabaseIsRefused) {
    Make(SoundStructure());
    Open();
    const std::set<std::string> before = FilesIn(folder.Path());
    const std::vector<char> data = FileBytes(Path("Base.KzD"));
    // "Base.KzS" is no file of the database, but its companion would be the open structure's.
    for (const char* name : {"Base.KzD", "Base.RSR", "Base.KzS"}) {
        SCOPED_TRACE(name);
        newSpec = Spec(name);
        EXPECT_EQ(kErrFileInUse, Run(kRepairMode));
        EXPECT_EQ(before, FilesIn(folder.Path()));
        EXPECT_EQ(data, FileBytes(Path("Base.KzD")));
    }
    newSpec = Spec("Base.KzB");
    EXPECT_EQ(kCheckStopped, Run(kRepairMode));
    EXPECT_EQ(before, FilesIn(folder.Path()));
}

// A stop at any poll leaves the old structure and the chosen name as they were.
TEST_F(StructureCheck, AStopAnywhereLeavesNothingAtTheChosenName) {
    Make(SoundStructure());
    std::ofstream(Path("Repaired.KzB")) << "the old file at the chosen name";
    Open();
    const std::set<std::string> before = FilesIn(folder.Path());
    const std::vector<char> old = FileBytes(Path("Base.KzB"));
    ASSERT_EQ(0, Run(kRepairMode));
    const int polls = window.polls;
    Close();
    std::ofstream(Path("Repaired.KzB"), std::ios::trunc) << "the old file at the chosen name";
    ::unlink(Path("Repaired.RSR").c_str());
    ::unlink(Path("._Repaired.RSR").c_str());
    Open();
    const std::set<std::string> placed = FilesIn(folder.Path());
    for (int stop = 1; stop <= polls; ++stop) {
        SCOPED_TRACE(stop);
        window.polls = 0;
        window.stopAt = stop;
        const int16_t result = Run(kRepairMode);
        // A step cut short may also have seen its items as damaged.
        EXPECT_TRUE(result == kCheckStopped || result == kCheckDamaged) << result;
        EXPECT_EQ(placed, FilesIn(folder.Path()));
        EXPECT_EQ("the old file at the chosen name",
                  std::string(FileBytes(Path("Repaired.KzB")).data(), 31));
        EXPECT_EQ(old, FileBytes(Path("Base.KzB")));
    }
    EXPECT_EQ(before.size() + 1, placed.size());
}

// Random structures through check and repair: each ends in one of the answers, and a repair's
// result checks clean.
TEST_F(StructureCheck, MutatedStructuresEndInAnAnswer) {
    std::mt19937 random(38);
    const auto sound = SoundStructure();
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        TearDown();
        SetUp();
        auto r = sound;
        auto it = r.begin();
        std::advance(it, long(random() % r.size()));
        Bytes& b = it->second;
        if (!b.empty()) {
            for (int k = 0; k < 3; ++k)
                b[random() % b.size()] = uint8_t(random());
            if (random() % 3 == 0) b.resize(random() % b.size());
        }
        Make(r);
        Open();
        const int16_t check = Run(kCheckMode);
        EXPECT_TRUE(check == 0 || check == kCheckDamaged || check == kCheckMissingRoot ||
                    check == kCheckRefused)
            << check;
        const int16_t repair = Run(kRepairMode);
        EXPECT_TRUE(repair == 0 || repair == kCheckDamaged || repair == kCheckMissingRoot ||
                    repair == kCheckRefused || repair == kCheckStopped)
            << repair;
        ::unlink(Path("Repaired.KzB").c_str());
    }
}

// A structure of the other byte order whose resources include scrambled ones (some with the key
// variant: a method, a form, a table descriptor, a list directory, a password table and a
// resource no step reads) and a locked, protected companion resource: the repair writes the new
// structure in the same order, and every resource reads back as it was, with its attributes.
TEST_F(StructureCheck, AScrambledLockedStructureOfTheOtherOrderSurvivesARepairByteForByte) {
    constexpr uint16_t kScrambled = kPseudoAttrScrambled;
    constexpr uint16_t kVariant = kPseudoAttrScrambled | kPseudoAttrKeyVariant;
    MakeOptions options;
    options.native = false;
    options.attributes = {{{T("CCKz"), 1}, kVariant},   {{T("FOKz"), 1}, kScrambled},
                          {{T("FIKz"), 1}, kScrambled}, {{T("LEKz"), 0}, kVariant},
                          {{T("PAKz"), 1}, kScrambled}, {{T("OTHR"), 5}, kScrambled}};
    options.companionAttributes = resLocked | resProtected;
    // The other order's conversions of password tables and table descriptors read the
    // application's byte-swap templates, as a run of the application does.
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    struct Templates {
        ~Templates() { DisposeSwapTemplates(); }
    } templates;
    const auto sound = SoundStructure();
    Make(sound, "Base.KzB", options);
    Open();
    StructureCheckOutcome outcome;
    ASSERT_EQ(0, Run(kRepairMode, &outcome)) << outcome.report;
    EXPECT_EQ(13, outcome.closingItem);

    const int16_t ref = PseudoOpenResFile(&newSpec, true);
    ASSERT_NE(0, ref);
    CPseudoResFile* fresh = PseudoFindResFile(ref);
    EXPECT_FALSE(fresh->IsNative());
    for (const auto& [key, data] : sound) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&key.first), 4) +
                     std::to_string(key.second));
        int16_t typeIndex = 0, entryIndex = 0;
        PseudoResMapEntry entry;
        ASSERT_TRUE(fresh->FindEntry(key.first, key.second, &typeIndex, &entryIndex, true));
        ASSERT_TRUE(fresh->GetEntry(typeIndex, entryIndex, &entry, nullptr));
        const auto it = options.attributes.find(key);
        EXPECT_EQ(it == options.attributes.end() ? 0 : it->second,
                  entry.attributes & (kPseudoAttrScrambled | kPseudoAttrKeyVariant));
        Handle h = fresh->Get1Resource(key.first, key.second, true);
        ASSERT_NE(nullptr, h);
        const Bytes got(reinterpret_cast<uint8_t*>(*h),
                        reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        // The form lists are copied as the open keeps them in memory.
        if (key.first == T("TFKz"))
            EXPECT_EQ(data.size(), got.size());
        else
            EXPECT_EQ(kztest::ToHex(data), kztest::ToHex(got));
    }
    PseudoCloseResFile(ref, false);
    PseudoUseResFile(state.fStructureResFile);

    FSSpec companion;
    BuildCompanionFileSpec(newSpec, kStructureCompanionExtension, &companion);
    const int16_t map = OpenStructureResourceFile(companion, fsRdPerm);
    ASSERT_NE(-1, map);
    UseResFile(map);
    Handle kept = Get1Resource(T("RSRa"), 1);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ("comp", std::string(*kept, 4));
    EXPECT_EQ(resLocked | resProtected, GetResAttrs(kept) & (resLocked | resProtected));
    CloseResFile(map);
    ExpectRepairedChecksClean();
}

// A structure that the open refused (the older format, in either byte order) or whose 'PRKz' 0
// has another format is not checked: nothing is made and the structure's volume is flushed.
TEST_F(StructureCheck, ARefusedStructureIsNotCheckedAndItsVolumeIsFlushed) {
    const struct {
        const char* what;
        bool older, swapped;
        uint8_t format;
    } cases[] = {{"the older format, native", true, false, 15},
                 {"the older format, swapped", false, true, 15},
                 {"another format byte", false, false, 14}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        auto r = SoundStructure();
        r[{T("PRKz"), 0}][4] = k.format;
        Make(r);
        Open();
        state.fOlderStructureRefused = k.older;
        state.fOlderStructureSwapped = k.swapped;
        // Only read: no log is written, so the flush is the run's one sync.
        state.fReadOnly = true;
        const std::set<std::string> before = FilesIn(folder.Path());
        // Something written and not yet on the disk, for the flush to sync.
        std::ofstream(Path("pending")) << "pending";
        FSSpec pending = Spec("pending");
        int16_t fork = 0;
        ASSERT_EQ(noErr, FSpOpenDF(&pending, fsRdWrPerm, &fork));
        int32_t count = 4;
        ASSERT_EQ(noErr, FSWrite(fork, &count, "more"));
        ASSERT_EQ(noErr, FSClose(fork));
        kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
        const int16_t result = Run(kRepairMode);
        const long failed = kzplat::SyncsFailedByFault();
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        EXPECT_EQ(kCheckRefused, result);
        EXPECT_GT(failed, 0);
        ::unlink(Path("pending").c_str());
        EXPECT_EQ(before, FilesIn(folder.Path()));
    }
}

// Cancelling the new file's dialog stops the repair quietly: -128, its closing text, no beep.
TEST_F(StructureCheck, ACancelledNewFileDialogStopsWithoutABeep) {
    Make(SoundStructure());
    Open();
    dialogs.chosen = nullptr;
    const int beeps = kzplat::Beeps();
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckStopped, Run(kRepairMode, &outcome));
    EXPECT_EQ(10, outcome.closingItem);
    EXPECT_EQ(0, kzplat::Beeps() - beeps);
    EXPECT_FALSE(FileSpecExists(newSpec));
}

// A sound structure with pictures nothing uses closes the check with 8021/14; without them
// with 8021/12.
TEST_F(StructureCheck, UnusedPicturesCloseACleanCheckWithTheirOwnText) {
    for (bool unused : {false, true}) {
        SCOPED_TRACE(unused);
        TearDown();
        SetUp();
        auto r = SoundStructure();
        if (unused) r[{T("PICT"), 9}] = Bytes(12, 0);
        Make(r);
        Open();
        StructureCheckOutcome outcome;
        EXPECT_EQ(0, Run(kCheckMode, &outcome)) << outcome.report;
        EXPECT_EQ(unused ? 14 : 12, outcome.closingItem);
    }
}

// The name under which a reference knows a resource keeps its first 63 characters, each
// control character as '?': a form named after a long table name and a long form name.
TEST_F(StructureCheck, NamesAreCutAt63CharactersWithControlCharactersShownAsQuestionMarks) {
    auto r = SoundStructure();
    const std::string table = "T" + std::string(1, '\x01') + std::string(29, 'a'); // 31
    const std::string form = std::string(30, 'b') + "c";                           // 31
    PutName(r[{T("WNKz"), 0}], 0, table);
    PutName(r[{T("TFKz"), 1}], 6, form);
    r.erase({T("FOKz"), 1});
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome));
    // "[" + table + "]" + "." + form is 65 characters: the entry keeps 63.
    const std::string full = "[" + table + "]." + form;
    std::string kept = full.substr(0, 63);
    kept[2] = '?';
    EXPECT_NE(std::string::npos, outcome.report.find(kept + " (FOKz 1)")) << outcome.report;
}

// Nested subtables put their lines at their level: the on-screen report indents each line by
// one tab per level, at most 15, and the maintenance log writes the lines without indentation.
TEST_F(StructureCheck, TheReportIndentsByLevelUpTo15TabsAndTheLogNotAtAll) {
    auto r = SoundStructure();
    constexpr int16_t kDepth = 18;
    for (int16_t k = 1; k <= kDepth; ++k) {
        Bytes d = r[{T("FIKz"), 1}];
        Put16(d, 4, k == kDepth ? 99 : 1); // the deepest names a missing form list
        Put16(d, 6, k == 1 ? 1 : 0);
        if (k < kDepth) {
            d[62] = 7;
            Put16(d, 78, k + 1);
        }
        r[{T("FIKz"), k}] = d;
    }
    Make(r);
    Open();
    // The log goes beside the open structure.
    class OpenStructure final : public IOpenDatabaseFiles {
    public:
        FSSpec spec{};
        bool GetStructureFileSpec(FSSpec* out) override {
            *out = spec;
            return true;
        }
        bool GetDataFileSpec(FSSpec*) override { return false; }
    } files;
    files.spec = state.fStructureSpec;
    SetOpenDatabaseFiles(&files);
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome));
    SetOpenDatabaseFiles(nullptr);
    const std::string fifteen(15, '\t');
    const size_t at = outcome.report.find(fifteen + "\t");
    EXPECT_EQ(std::string::npos, at) << "a line with more than 15 tabs";
    const size_t deep = outcome.report.find("\r" + fifteen);
    ASSERT_NE(std::string::npos, deep) << outcome.report;
    EXPECT_NE(std::string::npos, outcome.report.find("(TFKz 99)", deep));
    const std::vector<char> log = FileBytes(Path("Maintenance Log.txt"));
    ASSERT_FALSE(log.empty());
    const std::string text(log.begin(), log.end());
    EXPECT_NE(std::string::npos, text.find("(TFKz 99)"));
    EXPECT_EQ(std::string::npos, text.find('\t')) << text;
}

} // namespace

namespace {

Bytes Chunk(const char (&id)[5], const Bytes& data) {
    Bytes b = {uint8_t(id[0]), uint8_t(id[1]), uint8_t(id[2]), uint8_t(id[3]), 0, 0, 0, 0};
    Store32BE(b.data() + 4, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

Bytes Group(const char (&kind)[5], const Bytes& contents) {
    Bytes data = {uint8_t(kind[0]), uint8_t(kind[1]), uint8_t(kind[2]), uint8_t(kind[3])};
    data.insert(data.end(), contents.begin(), contents.end());
    return Chunk("FORM", data);
}

Bytes Field(int16_t method) {
    Bytes f(16, 0);
    Put16(f, 14, method);
    return Chunk("FILD", f);
}

struct FormCase {
    const char* what;
    Bytes form;
    int16_t check;
};

// Forms through the check: chunk streams of the accepted group kinds, an unknown kind, a
// list box (unreadable without the form definitions), chunks past the end, deep nesting, a
// missing object method, and older streams.
TEST_F(StructureCheck, FormsAreReadAsTheirFormatSays) {
    Bytes deep = Field(3);
    for (int i = 0; i <= kFormGroupNestingLimit + 1; ++i)
        deep = Group("OBJG", deep);
    Bytes cut = Group("LAYO", Field(3));
    Store32BE(cut.data() + 4, 4000);
    const FormCase cases[] = {
        {"a field in a page group", Group("LAYO", Group("OBJG", Field(3))), 0},
        {"a variable of the other byte order",
         [] {
             Bytes v(16, 0);
             Store16LE(v.data() + 14, 3);
             Bytes c = {'R', 'A', 'V', ' ', 16, 0, 0, 0};
             c.insert(c.end(), v.begin(), v.end());
             Bytes g = {'O', 'Y', 'A', 'L'};
             g.insert(g.end(), c.begin(), c.end());
             Bytes f = {'M', 'R', 'O', 'F', 0, 0, 0, 0};
             Store32LE(f.data() + 4, uint32_t(g.size()));
             f.insert(f.end(), g.begin(), g.end());
             return f;
         }(),
         0},
        {"an unknown group kind", Group("LAYO", Group("XXXX", Field(3))), kCheckDamaged},
        {"a list box", Group("LAYO", Chunk("GDTL", Bytes(40, 0))), kCheckDamaged},
        {"a chunk past the end", cut, kCheckDamaged},
        {"groups nested past the limit", Group("LAYO", deep), kCheckDamaged},
        {"a missing object method", Group("LAYO", Field(77)), kCheckDamaged},
        {"an older stream", Bytes{13, 0, 0, 1, 0, 0}, 0},
        {"an older stream with spare bytes", Bytes{13, 0, 0, 1, 0, 0, 0, 0}, kCheckDamaged},
    };
    for (const FormCase& f : cases) {
        SCOPED_TRACE(f.what);
        TearDown();
        SetUp();
        auto r = SoundStructure();
        r[{T("FOKz"), 1}] = f.form;
        Make(r);
        Open();
        StructureCheckOutcome outcome;
        EXPECT_EQ(f.check, Run(kCheckMode, &outcome)) << outcome.report;
    }
}

} // namespace

namespace {

// --- forms read through the form definitions ---

void PutLong(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    Store32BE(b.data() + b.size() - 4, v);
}
void PutWord(Bytes& b, int v) {
    b.resize(b.size() + 2);
    Store16BE(b.data() + b.size() - 2, uint16_t(int16_t(v)));
}

// A list box whose own object method is 'CCKz' own, with a column per entry of columns.
Bytes ListBox(int16_t own, const std::vector<int16_t>& columns) {
    Bytes g;
    for (int v : {10, 20, 110, 220})
        PutWord(g, v);
    g.insert(g.end(), {4, 'L', 'i', 's', 't'});
    PutWord(g, 0); // look
    PutWord(g, 0); // variant
    g.push_back(0);
    g.push_back(0);
    PutLong(g, 0); // no variable name
    g.insert(g.end(), {1, 0, 0, 0});
    PutLong(g, 8);
    PutLong(g, 0);
    PutLong(g, 0);
    PutWord(g, own);
    Bytes grid;
    PutLong(grid, uint32_t(columns.size()));
    grid.resize(grid.size() + 21, 0);
    Bytes out = Chunk("GDTL", g);
    const Bytes view = Chunk("GRID", grid);
    out.insert(out.end(), view.begin(), view.end());
    for (int16_t method : columns) {
        Bytes c;
        PutLong(c, 0); // name
        c.push_back(1);
        for (int v : {80, 10, 300})
            PutWord(c, v);
        c.insert(c.end(), {1, 1});
        PutLong(c, 0); // entry filter
        for (int i = 0; i < 3; ++i)
            PutWord(c, 0);
        PutLong(c, 8);
        PutLong(c, 0);
        PutLong(c, 0);
        PutWord(c, method);
        c.push_back(0);
        const Bytes header = Chunk("GHDR", Bytes(4, 0)), column = Chunk("GCLM", c);
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), column.begin(), column.end());
    }
    return out;
}

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A form of the older layout: one page holding a rectangle and a static text.
Bytes OlderForm() {
    Bytes b = {13, 0, 0, 1};
    b.insert(b.end(), {2, 0});
    for (int v : {10, 10, 40, 90})
        PutWord(b, v);
    PutWord(b, 1);
    PutWord(b, 1);
    b.insert(b.end(), {1, 0});
    b.resize(b.size() + 16, 0xFF);
    PutWord(b, 0);
    PutWord(b, 1);
    b.insert(b.end(), {5, 0});
    for (int v : {50, 10, 70, 200})
        PutWord(b, v);
    b.resize(b.size() + 8, 0);
    b.insert(b.end(), {0, 0});
    PutWord(b, 3);  // font
    PutWord(b, 12); // size
    PutWord(b, 0);  // justification
    PutWord(b, 0);
    PutWord(b, 1);
    PutWord(b, 5);
    b.insert(b.end(), {'H', 'e', 'l', 'l', 'o', 0});
    b.insert(b.end(), {0, 0});
    return b;
}

// An older form holding one field of the given table and field numbers.
Bytes OlderFormWithField(uint8_t table, int16_t field, int16_t method = 0) {
    Bytes b = {13, 0, 0, 1, 1, 0};
    for (int v : {10, 10, 30, 120})
        PutWord(b, v);
    b.insert(b.end(), {0, 0});
    PutWord(b, 3);
    PutWord(b, 12);
    PutWord(b, field);
    b.push_back(1);
    b.push_back(table);
    b.insert(b.end(), {0, 0, 0, 0});
    PutWord(b, 0);
    PutWord(b, 1);
    PutWord(b, method);
    PutWord(b, 0); // no display format
    PutWord(b, 0); // no extended properties
    b.insert(b.end(), {0, 0});
    return b;
}

// The dialog with its "update old forms" option ticked.
class UpdatingWindow final : public IMaintenanceWindowServices {
public:
    bool RunStructureCheckDialog(StructureCheckContext& context) override {
        context.updateOldForms = update;
        FillStructureCheckSteps(context);
        RunStructureCheck(context);
        return true;
    }
    bool update = true;
};

class StructureCheckReaders : public StructureCheck {
protected:
    void SetUp() override {
        StructureCheck::SetUp();
        ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
        InstallStructureCheckForms();
    }
    void TearDown() override {
        RemoveStructureCheckForms();
        DisposeIntlManagerRoot();
        StructureCheck::TearDown();
    }
    // A new test in an emptied folder.
    void Restart() {
        TearDown();
        for (const std::string& n : FilesIn(folder.Path()))
            ::unlink(Path(n).c_str());
        SetUp();
    }
    // The form as the form holder loads it from file: its objects' kinds and bounds per page.
    std::string Loaded(const std::string& file, int16_t id) {
        const FSSpec spec = Spec(file);
        const int16_t ref = PseudoOpenResFile(&spec, true);
        EXPECT_NE(0, ref);
        std::string out;
        {
            LayoutEditor editor(id, id, PseudoFindResFile(ref));
            editor.Load();
            out = "result " + std::to_string(editor.LastResult());
            const DesignPages pages = editor.Pages();
            for (int32_t p = 1; p <= pages.count; ++p) {
                out += " |";
                for (LayoutObject* o = pages.pages[p].first; o; o = o->next)
                    out += " " + std::to_string(o->GetDesignKind()) + "@" +
                           std::to_string(o->bounds.top) + "," + std::to_string(o->bounds.left);
            }
        }
        PseudoCloseResFile(ref, false);
        if (opened) PseudoUseResFile(state.fStructureResFile);
        return out;
    }
};

TEST_F(StructureCheckReaders, TheMethodsOfAListBoxAndItsColumnsAreChecked) {
    auto r = SoundStructure();
    r[{T("FOKz"), 1}] = Group("LAYO", Concat({Field(3), ListBox(4, {5, 0, 6})}));
    r[{T("CCKz"), 4}] = EmptyMethod();
    r[{T("CCKz"), 5}] = EmptyMethod();
    r[{T("CCKz"), 6}] = EmptyMethod();
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(0, Run(kCheckMode, &outcome)) << outcome.report;
    EXPECT_EQ(12, outcome.closingItem);
    Close();
    // Each method is one of the form's: a missing column method damages the form's methods.
    for (int16_t missing : {5, 4, 6}) {
        SCOPED_TRACE(missing);
        Restart();
        auto damaged = r;
        damaged.erase({T("CCKz"), missing});
        Make(damaged);
        Open();
        EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome)) << outcome.report;
        EXPECT_EQ(15, outcome.closingItem);
        ASSERT_EQ(kCheckDamaged, Run(kRepairMode, &outcome)) << outcome.report;
        EXPECT_EQ((r[{T("FOKz"), 1}]), Repaired(T("FOKz"), 1));
        EXPECT_EQ(EmptyMethod(), Repaired(T("CCKz"), missing));
        ExpectRepairedChecksClean();
    }
}

TEST_F(StructureCheckReaders, AListBoxThatCannotBeReadDamagesItsForm) {
    const Bytes whole = ListBox(4, {5});
    struct Case {
        const char* what;
        Bytes chunks;
    };
    const Case cases[] = {
        {"no view after it", Bytes(whole.begin(), whole.begin() + 8 + LoadU32BE(whole.data() + 4))},
        {"a 'GDTL' cut short", Chunk("GDTL", Bytes(10, 0))},
        {"a view whose column runs past its chunk",
         [&] {
             Bytes b = whole;
             Store32BE(b.data() + b.size() - 42, 0x7FFF); // the last 'GCLM''s size
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        auto r = SoundStructure();
        r[{T("FOKz"), 1}] = Group("LAYO", c.chunks);
        r[{T("CCKz"), 4}] = EmptyMethod();
        r[{T("CCKz"), 5}] = EmptyMethod();
        Make(r);
        Open();
        StructureCheckOutcome outcome;
        EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome)) << outcome.report;
        EXPECT_EQ(1u, window.damaged.count({T("FOKz"), 1}));
    }
}

TEST_F(StructureCheckReaders, AListBoxOfTheOtherByteOrderIsRead) {
    // The same form with every header and number swapped is read the same way.
    auto r = SoundStructure();
    Bytes gdtl = ListBox(4, {});
    // A little-endian stream: only the list box, with its own method 4 and no columns.
    Bytes swapped = gdtl;
    auto swapAt = [&](size_t at, int width) {
        std::reverse(swapped.begin() + long(at), swapped.begin() + long(at) + width);
    };
    const uint32_t gdtlSize = LoadU32BE(gdtl.data() + 4);
    for (size_t at : {size_t(0), size_t(4)})
        swapAt(at, 4);
    for (size_t at = 8; at < 16; at += 2)
        swapAt(at, 2); // bounds
    swapAt(8 + 13, 2);
    swapAt(8 + 15, 2);
    swapAt(8 + 19, 4); // variable name length
    swapAt(8 + 27, 4); // mask length
    swapAt(8 + 31, 4);
    swapAt(8 + 35, 4);
    swapAt(8 + 39, 2); // method
    const size_t grid = 8 + gdtlSize + (gdtlSize & 1);
    swapAt(grid, 4);
    swapAt(grid + 4, 4);
    swapAt(grid + 8, 4);
    Bytes g = {'O', 'Y', 'A', 'L'};
    g.insert(g.end(), swapped.begin(), swapped.end());
    Bytes f = {'M', 'R', 'O', 'F', 0, 0, 0, 0};
    Store32LE(f.data() + 4, uint32_t(g.size()));
    f.insert(f.end(), g.begin(), g.end());
    r[{T("FOKz"), 1}] = f;
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome)) << outcome.report; // 'CCKz' 4 missing
    EXPECT_NE(std::string::npos, outcome.report.find("CCKz")) << outcome.report;
    Close();
    r[{T("CCKz"), 4}] = EmptyMethod();
    Restart();
    Make(r);
    Open();
    EXPECT_EQ(0, Run(kCheckMode, &outcome)) << outcome.report;
}

TEST_F(StructureCheckReaders, ARepairConvertsOlderFormsWhenAskedAndTheResultChecksClean) {
    UpdatingWindow updating;
    SetMaintenanceWindowServices(&updating);
    auto r = SoundStructure();
    r[{T("FOKz"), 1}] = OlderForm();
    Make(r);
    const std::string before = Loaded("Base.KzB", 1);
    EXPECT_EQ("result 0 | 1@10,10 7@50,10", before);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(0, Run(kCheckMode, &outcome)) << outcome.report;
    for (bool update : {false, true}) {
        SCOPED_TRACE(update);
        updating.update = update;
        ::unlink(Path("Repaired.KzB").c_str());
        ASSERT_EQ(0, Run(kRepairMode, &outcome)) << outcome.report;
        const Bytes form = Repaired(T("FOKz"), 1);
        if (!update) {
            EXPECT_EQ(OlderForm(), form);
            continue;
        }
        ASSERT_GE(form.size(), 12u);
        EXPECT_EQ("FORM", std::string(form.begin(), form.begin() + 4));
        EXPECT_EQ("LAYO", std::string(form.begin() + 8, form.begin() + 12));
        EXPECT_EQ(before, Loaded("Repaired.KzB", 1));
        ExpectRepairedChecksClean();
        SetMaintenanceWindowServices(&updating);
    }
    SetMaintenanceWindowServices(&window);
}

// A conversion that would drop an object of the form (a field outside the database) is not
// made: the form is copied as it was.
TEST_F(StructureCheckReaders, AnOlderFormIsNotConvertedWhenTheConversionWouldDropAnObject) {
    UpdatingWindow updating;
    struct Case {
        const char* what;
        Bytes form;
        bool converted;
    };
    const Case cases[] = {
        {"a field of the database", OlderFormWithField(1, 1), true},
        {"a field of a table the database lacks", OlderFormWithField(9, 1), false},
        {"a field number past the table's fields", OlderFormWithField(1, 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        SetMaintenanceWindowServices(&updating);
        auto r = SoundStructure();
        r[{T("FOKz"), 1}] = c.form;
        Make(r);
        Open();
        StructureCheckOutcome outcome;
        ASSERT_EQ(0, Run(kRepairMode, &outcome)) << outcome.report;
        const Bytes form = Repaired(T("FOKz"), 1);
        if (c.converted) {
            EXPECT_EQ("FORM", std::string(form.begin(), form.begin() + 4));
            EXPECT_EQ("result 0 | 12@10,10", Loaded("Repaired.KzB", 1));
            EXPECT_EQ(Loaded("Base.KzB", 1), Loaded("Repaired.KzB", 1));
        } else {
            EXPECT_EQ(c.form, form);
        }
        SetMaintenanceWindowServices(&window);
    }
}

// The dialog's part as the engine sees it: the step table filled for the mode, a switch made
// before the run, the run once, each step's end and the closing statistics reported.
class StepsWindow final : public IMaintenanceWindowServices {
public:
    bool RunStructureCheckDialog(StructureCheckContext& context) override {
        FillStructureCheckSteps(context);
        stepStates.clear();
        for (const CheckStep& step : context.steps)
            stepStates.push_back(step.state);
        if (keepUnused && !(context.steps[9].state & 8)) context.steps[9].state = kStepOn;
        AdjustStructureCheckSteps(context);
        context.updateOldForms = 1;
        if (cancel) return false;
        statuses.clear();
        RunStructureCheck(context);
        keepUnreferenced = context.keepUnreferenced;
        retokenise = context.retokenise;
        return true;
    }
    void SetCheckStepStatus(StructureCheckContext&, int32_t kind, int32_t status) override {
        statuses.push_back({kind, status});
    }
    void FinishStructureCheckReport(StructureCheckContext& context, int32_t errors,
                                    bool toLog) override {
        finished.push_back(errors);
        finishedToLog = toLog;
        finishedResult = context.result;
    }
    bool keepUnused = false;
    bool cancel = false;
    std::vector<int32_t> stepStates;
    std::vector<std::pair<int32_t, int32_t>> statuses;
    std::vector<int32_t> finished;
    bool finishedToLog = true;
    int32_t finishedResult = -1;
    uint8_t keepUnreferenced = 0, retokenise = 0;
};

TEST_F(StructureCheckReaders, TheRunReportsEachStepsEndAndItsCloseOnce) {
    StepsWindow dialog;
    SetMaintenanceWindowServices(&dialog);
    auto r = SoundStructure();
    r[{T("CCKz"), 9}] = EmptyMethod(); // referred to by nothing
    r[{T("FOKz"), 1}] = OlderForm();
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(0, Run(kCheckMode, &outcome)) << outcome.report;
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 8, 8}), dialog.stepStates);
    // The check kinds 0 to 8 ran and ended sound; the unused methods are an option, off.
    std::vector<std::pair<int32_t, int32_t>> done;
    for (int32_t kind = 0; kind <= 8; ++kind)
        done.push_back({kind, kStepStatusDone});
    EXPECT_EQ(done, dialog.statuses);
    EXPECT_EQ((std::vector<int32_t>{0}), dialog.finished);
    EXPECT_FALSE(dialog.finishedToLog);
    EXPECT_EQ(0, dialog.finishedResult);

    // A repair that keeps the unused methods, with the older form converted.
    dialog.keepUnused = true;
    dialog.finished.clear();
    ASSERT_EQ(0, Run(kRepairMode, &outcome)) << outcome.report;
    EXPECT_EQ(kStepOnLocked, dialog.stepStates[0]);
    EXPECT_EQ(kStepOnLocked, dialog.stepStates[10]);
    EXPECT_EQ(kStepOnLocked, dialog.stepStates[11]);
    EXPECT_EQ(1, dialog.keepUnreferenced);
    EXPECT_EQ(1, dialog.retokenise);
    ASSERT_FALSE(dialog.statuses.empty());
    EXPECT_EQ((std::pair<int32_t, int32_t>{9, kStepStatusDone}), dialog.statuses[9]);
    EXPECT_EQ((std::pair<int32_t, int32_t>{11, kStepStatusDone}), dialog.statuses.back());
    EXPECT_EQ(1u, dialog.finished.size());
    EXPECT_EQ(EmptyMethod(), Repaired(T("CCKz"), 9));
    const Bytes form = Repaired(T("FOKz"), 1);
    ASSERT_GE(form.size(), 4u);
    EXPECT_EQ("FORM", std::string(form.begin(), form.begin() + 4));

    // A dialog that ended before the run runs nothing and ends with -128.
    dialog.cancel = true;
    dialog.statuses.clear();
    dialog.finished.clear();
    EXPECT_EQ(kCheckStopped, Run(kCheckMode, &outcome));
    EXPECT_TRUE(dialog.statuses.empty());
    EXPECT_TRUE(dialog.finished.empty());
    SetMaintenanceWindowServices(&window);
}

// A run the dialog showed has had its beeps there; without a dialog the engine beeps.
TEST_F(StructureCheckReaders, AFailedRunBeepsOnceOver) {
    class ShowingWindow final : public IMaintenanceWindowServices {
    public:
        bool RunStructureCheckDialog(StructureCheckContext& context) override {
            FillStructureCheckSteps(context);
            context.checkStarted = 1;
            RunStructureCheck(context);
            return true;
        }
    };
    auto r = SoundStructure();
    for (int16_t m : {1, 2, 3})
        r.erase({T("CCKz"), m});
    Make(r);
    Open();
    gToolsSettings.errorLimit = 2;
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        ShowingWindow showing;
        if (shown) SetMaintenanceWindowServices(&showing);
        const int beeps = kzplat::Beeps();
        EXPECT_EQ(kCheckDamaged, Run(kCheckMode));
        EXPECT_EQ(shown ? 0 : 2, kzplat::Beeps() - beeps);
        SetMaintenanceWindowServices(&window);
    }
}

// The step that finds damage ends failed, the others done; the problem is counted.
TEST_F(StructureCheckReaders, ADamagedStepEndsFailedAndTheProblemIsCounted) {
    StepsWindow dialog;
    SetMaintenanceWindowServices(&dialog);
    auto r = SoundStructure();
    Put16(r[{T("LEKz"), 0}], 0, 3); // the choice list directory's count runs past its size
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(kCheckDamaged, Run(kCheckMode, &outcome)) << outcome.report;
    ASSERT_EQ(9u, dialog.statuses.size());
    for (int32_t kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(
            (std::pair<int32_t, int32_t>{kind, kind == 2 ? kStepStatusFailed : kStepStatusDone}),
            dialog.statuses[size_t(kind)]);
    ASSERT_EQ(1u, dialog.finished.size());
    EXPECT_GE(dialog.finished[0], 1);
    SetMaintenanceWindowServices(&window);
}

// A disk that fills at a random offset of the new files (fixed seeds): the repair fails, the
// old structure is as it was and the chosen name keeps what it held; nothing new is left.
TEST_F(StructureCheckReaders, ADiskFullAtAnyOffsetLeavesTheOldFilesAndTheChosenName) {
    auto r = SoundStructure();
    r[{T("FOKz"), 1}] = Group("LAYO", Concat({Field(3), ListBox(4, {5})}));
    r[{T("CCKz"), 4}] = EmptyMethod();
    r[{T("CCKz"), 5}] = EmptyMethod();
    r[{T("FOKz"), 2}] = OlderForm();
    Make(r);
    Open();
    ASSERT_EQ(0, Run(kRepairMode));
    const long size = long(FileBytes(Path("Repaired.KzB")).size());
    ASSERT_GT(size, 0);
    Close();
    for (const char* n : {"Repaired.KzB", "Repaired.RSR", "._Repaired.RSR"})
        ::unlink(Path(n).c_str());
    std::ofstream(Path("Repaired.KzB")) << "the old file at the chosen name";
    Open();
    const std::vector<char> old = FileBytes(Path("Base.KzB"));
    const std::set<std::string> before = FilesIn(folder.Path());
    int failed = 0;
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        for (int run = 0; run < 12; ++run) {
            const long offset = long(random() % uint32_t(size));
            SCOPED_TRACE(std::to_string(seed) + " at " + std::to_string(offset));
            kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, offset);
            const int16_t result = Run(kRepairMode);
            kzplat::InjectFileFault(kzplat::FileFault::None, 0);
            EXPECT_NE(0, result);
            if (result != 0) ++failed;
            EXPECT_EQ(old, FileBytes(Path("Base.KzB")));
            EXPECT_EQ("the old file at the chosen name",
                      std::string(FileBytes(Path("Repaired.KzB")).data(), 31));
            EXPECT_EQ(before, FilesIn(folder.Path()));
        }
    }
    EXPECT_GT(failed, 0);
}

// Structures whose forms hold list boxes and older forms, mutated at random (fixed seeds and
// count), through check and repair with the form readers installed: each run ends in one of
// the answers, and each file a repair made checks clean.
TEST_F(StructureCheckReaders, MutatedStructuresWithFormsEndInAnAnswer) {
    UpdatingWindow updating;
    // The application's replacement form, in a resource file of its own.
    const FSSpec appSpec = Spec("App.rsrc");
    FSpCreateResFile(&appSpec, 0, 0, 0);
    const int16_t app = FSpOpenResFile(&appSpec, fsRdWrPerm);
    ASSERT_GT(app, 0);
    {
        const Bytes safe = Group("LAYO", {});
        Handle h = NewHandle(Size(safe.size()));
        std::memcpy(*h, safe.data(), safe.size());
        UseResFile(app);
        AddResource(h, T("FOKz"), 128, reinterpret_cast<const unsigned char*>("\rToolsSafeForm"));
        ASSERT_EQ(noErr, ResError());
        UpdateResFile(app);
    }
    const int16_t savedApp = AppState().applicationResFileRef;
    AppState().applicationResFileRef = app;
    auto sound = SoundStructure();
    sound[{T("FOKz"), 1}] = Group("LAYO", Concat({Field(3), ListBox(4, {5, 6})}));
    sound[{T("FOKz"), 2}] = OlderForm();
    sound[{T("FOKz"), 3}] = OlderFormWithField(1, 1);
    Bytes& forms = sound[{T("TFKz"), 1}];
    forms.resize(6 + 3 * 270, 0);
    Put16(forms, 0, 3);
    for (int f = 1; f < 3; ++f) {
        PutName(forms, 6 + 270 * size_t(f), "Form" + std::to_string(f + 1));
        Put16(forms, 6 + 270 * size_t(f) + 32, f + 1);
    }
    for (int16_t m : {4, 5, 6})
        sound[{T("CCKz"), m}] = EmptyMethod();
    const std::vector<std::pair<ResType, int16_t>> targets = {
        {T("FOKz"), 1}, {T("FOKz"), 2}, {T("FOKz"), 3}, {T("TFKz"), 1}, {T("CCKz"), 5}};
    Make(sound);
    Open();
    StructureCheckOutcome outcome;
    ASSERT_EQ(0, Run(kCheckMode, &outcome)) << outcome.report;
    for (uint32_t seed : {7u, 8u}) {
        std::mt19937 random(seed);
        for (int run = 0; run < 20; ++run) {
            SCOPED_TRACE(std::to_string(seed) + "/" + std::to_string(run));
            Close();
            for (const std::string& n : FilesIn(folder.Path()))
                if (n.find("App.rsrc") == std::string::npos) ::unlink(Path(n).c_str());
            SetMaintenanceWindowServices(&updating);
            auto r = sound;
            Bytes& b = r[targets[random() % targets.size()]];
            for (int k = 1 + int(random() % 4); k > 0; --k)
                b[random() % b.size()] = uint8_t(random());
            if (random() % 3 == 0) b.resize(random() % b.size());
            Make(r);
            Open();
            const int16_t check = Run(kCheckMode, &outcome);
            EXPECT_TRUE(check == 0 || check == kCheckDamaged || check == kCheckMissingRoot)
                << check << outcome.report;
            const int16_t repair = Run(kRepairMode, &outcome);
            EXPECT_TRUE(repair == 0 || repair == kCheckDamaged || repair == kCheckMissingRoot)
                << repair << outcome.report;
            if ((repair == 0 || repair == kCheckDamaged) && FileSpecExists(newSpec))
                ExpectRepairedChecksClean();
        }
    }
    SetMaintenanceWindowServices(&window);
    AppState().applicationResFileRef = savedApp;
    CloseResFile(app);
}

// The object methods of an older form are checked as those of a stream are: a missing one is
// damage, replaced in a repair, and the repaired file checks clean.
TEST_F(StructureCheckReaders, TheObjectMethodsOfAnOlderFormAreChecked) {
    for (int16_t method : {3, 77}) {
        SCOPED_TRACE(method);
        Restart();
        auto r = SoundStructure();
        r[{T("FOKz"), 1}] = OlderFormWithField(1, 1, method);
        Make(r);
        Open();
        StructureCheckOutcome outcome;
        const int16_t expected = method == 3 ? 0 : kCheckDamaged;
        EXPECT_EQ(expected, Run(kCheckMode, &outcome)) << outcome.report;
        EXPECT_NE(std::string::npos, outcome.report.find("Object methods: 1 checked"))
            << outcome.report;
        ASSERT_EQ(expected, Run(kRepairMode, &outcome)) << outcome.report;
        EXPECT_FALSE(Repaired(T("CCKz"), method).empty());
        ExpectRepairedChecksClean();
    }
}

// A structure of compiled code only (a 'VART' 0 and no method resources): the method steps
// and the unreferenced methods are off and locked, and the run checks nothing of methods.
TEST_F(StructureCheckReaders, CompiledCodeWithoutMethodsLocksTheMethodSteps) {
    StepsWindow dialog;
    SetMaintenanceWindowServices(&dialog);
    auto r = SoundStructure();
    for (int16_t m : {1, 2, 3})
        r.erase({T("CCKz"), m});
    r[{T("VART"), 0}] = Bytes(8, 0);
    Make(r);
    Open();
    StructureCheckOutcome outcome;
    EXPECT_EQ(0, Run(kCheckMode, &outcome)) << outcome.report;
    ASSERT_EQ(12u, dialog.stepStates.size());
    for (int step : {4, 5, 9})
        EXPECT_EQ(kStepOffLocked, dialog.stepStates[size_t(step)]) << step;
    EXPECT_EQ(kStepOn, dialog.stepStates[8]);
    for (const auto& [kind, status] : dialog.statuses)
        EXPECT_NE(4, kind) << "a locked step does not run";
    EXPECT_EQ((std::pair<int32_t, int32_t>{8, kStepStatusDone}), dialog.statuses.back());
    SetMaintenanceWindowServices(&window);
}

} // namespace
