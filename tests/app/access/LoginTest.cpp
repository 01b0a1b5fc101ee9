// The login: the external password module loaded from the application's folder and bound to
// the structure through 'PWxx' 0, its answers to the login and the group questions, the
// refusals (another id, no module, a short binding, no user, a copy beside the structure
// only), and the login dialog and the structure open's login against the password tables.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AccessTestSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "access/Login.h"
#include "access/PasswordModule.h"
#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityProvider.h"
#include "access/VSecurityToken.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/SpecialFolders.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using namespace kzaccesstest;
using kztest::Hex;
using kztest::PascalText;
using kztest::PStr;

constexpr ResType kBinding = kzpseudotest::Code("PWxx");

Bytes Users(const std::string& designerPassword) {
    return Table({{"Designer", designerPassword, ""}, {"Admin", "adm", ""}, {"Member", "mem", ""}},
                 {{"Writers", {3}}});
}

// The login dialog as a script: each pass selects a user (list form) or types a name (entry
// form), types a password and hits an object; when the script runs out the dialog is
// cancelled. What the code asked of the dialog is recorded.
class ScriptedDialogs : public RecordingDialogs {
public:
    struct Pass {
        Pass(int32_t select, std::string name, std::string password, std::string hit = "",
             bool validated = true, bool cancelled = false)
            : select(select), name(std::move(name)), password(std::move(password)),
              hit(std::move(hit)), validated(validated), cancelled(cancelled) {}
        int32_t select;       // list form: the reference to select, 0 for none
        std::string name;     // entry form: the name typed
        std::string password; // typed
        std::string hit;
        bool validated;
        bool cancelled;
    };

    void* NewDialog() override {
        ++made;
        open = true;
        return this;
    }
    bool OpenDialog(void* dialog, const unsigned char* form) override {
        EXPECT_EQ(this, dialog);
        forms.push_back(PascalText(form));
        return true;
    }
    void ModalDialog(void*, AccessDialogPass* pass) override {
        if (next >= script.size()) {
            pass->cancelled = true;
            return;
        }
        const Pass& p = script[next++];
        selected = p.select;
        if (!p.name.empty()) strings["username"] = p.name;
        strings["password"] = p.password;
        kztest::SetPascal(pass->hit, p.hit);
        pass->validated = p.validated;
        pass->cancelled = p.cancelled;
    }
    void ClearValidated(void*) override { ++clearedValidations; }
    void SetString(void*, const unsigned char* variable, const unsigned char* text) override {
        strings[PascalText(variable)] = PascalText(text);
        sets.push_back(PascalText(variable) + "=" + PascalText(text));
    }
    void GetString(void*, const unsigned char* variable, unsigned char* out) override {
        kztest::SetPascal(out, strings[PascalText(variable)]);
    }
    void SetEnterable(void*, const unsigned char* variable, bool enterable) override {
        this->enterable[PascalText(variable)] = enterable;
    }
    void ShowHideVariable(void*, const unsigned char* variable, bool show) override {
        shown[PascalText(variable)] = show;
    }
    void GotoVariable(void*, const unsigned char* variable) override {
        focus = PascalText(variable);
    }
    bool GetListSelection(void*, const unsigned char* variable, unsigned char* text,
                          int32_t* reference) override {
        EXPECT_EQ("listpass", PascalText(variable));
        for (const std::string& item : items) {
            const size_t eq = item.find('=');
            if (std::stoi(item.substr(eq + 1)) != selected) continue;
            kztest::SetPascal(text, item.substr(0, eq));
            *reference = selected;
            return true;
        }
        text[0] = 0;
        return false;
    }
    void CloseDialog(void* dialog) override {
        EXPECT_EQ(this, dialog);
        EXPECT_TRUE(open);
        open = false;
        // The manager forgets the dialog before it closes.
        EXPECT_EQ(nullptr, gSecurityManager->GetLoginDialog());
    }
    void Beep(int16_t duration) override { beeps.push_back(duration); }

    std::vector<Pass> script;
    size_t next = 0;
    int made = 0;
    bool open = false;
    int32_t selected = 0;
    std::vector<std::string> forms;
    std::map<std::string, std::string> strings;
    std::vector<std::string> sets;
    std::map<std::string, bool> enterable, shown;
    std::string focus;
    std::vector<int16_t> beeps;
    int clearedValidations = 0;
};

// The open structure is "Base" in the fixture's folder.
class BaseFiles : public IOpenDatabaseFiles {
public:
    bool GetStructureFileSpec(FSSpec* spec) override {
        *spec = structure;
        return true;
    }
    bool GetDataFileSpec(FSSpec*) override { return false; }
    FSSpec structure{};
};

const char* const kSettings[] = {"KZ_PASSCODE_OPEN", "KZ_PASSCODE_USER", "KZ_PASSCODE_LOGIN",
                                 "KZ_PASSCODE_LOG"};

class LoginTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenResourcesWithIntlManager(&resources));
        SetAccessDialogServices(&script);
        // The application is "KzMender" in a folder of its own.
        std::ofstream(app.Path("KzMender")) << "app";
        kzplat::SetApplicationFile(app.Path("KzMender").c_str());
        files.structure = Spec("Base");
        SetOpenDatabaseFiles(&files);
        for (const char* name : kSettings)
            unsetenv(name);
        setenv("KZ_PASSCODE_LOG", log.Path("calls").c_str(), 1);
        PutTables(Users("des"), Table({}, {}));
    }
    void TearDown() override {
        DestroySecurityManager();
        DisposeIntlManagerRoot();
        if (resources >= 0) CloseResFile(resources);
        for (const char* name : kSettings)
            unsetenv(name);
        SetOpenDatabaseFiles(nullptr);
        kzplat::SetApplicationFile(nullptr);
        AccessTest::TearDown();
    }

    // Copies a built test module to the folder under the module's name.
    static void PlaceModule(const char* built, const std::string& folderPath) {
        std::filesystem::copy_file(built, folderPath + "/PassCode.ppc",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void SetUser(int user, int result = 0) {
        setenv("KZ_PASSCODE_USER", std::to_string(user).c_str(), 1);
        setenv("KZ_PASSCODE_LOGIN", std::to_string(result).c_str(), 1);
    }
    // The module's calls so far, "selector:argument" separated by spaces.
    std::string Calls() {
        std::ifstream in(log.Path("calls"));
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    int16_t ProcessUser() {
        return processes.current ? processes.current->GetUserId() : int16_t{0};
    }
    void OpenStructurePrefs(uint8_t byte3, uint8_t byte7) {
        Bytes prefs(78, 0);
        prefs[4] = 15;
        prefs[3] = byte3;
        prefs[7] = byte7;
        Put(kzpseudotest::Code("PRKz"), 0, prefs);
    }

    int16_t resources = -1;
    kztest::TempFolder app{"app"};
    kztest::TempFolder log{"log"};
    ScriptedDialogs script;
    BaseFiles files;
};

// --- loading and binding ---

enum class Place { kNone, kApp42, kApp7, kStructure42, kAppGarbage };

struct BindingRow {
    const char* what;
    const char* binding; // hex of 'PWxx' 0, null: none
    Place place;
    const char* openResult; // KZ_PASSCODE_OPEN, null: unset
    OSErr result;
    bool inUse;
    const char* bindingAfter; // null: none
    const char* calls;
};

const BindingRow kBindingRows[] = {
    {"unbound, no module", nullptr, Place::kNone, nullptr, noErr, false, nullptr, ""},
    {"unbound, a module: bound to it", nullptr, Place::kApp42, nullptr, noErr, true, "002A",
     "1:0 "},
    {"bound to 0, a module: bound to it", "0000", Place::kApp42, nullptr, noErr, true, "002A",
     "1:0 "},
    {"bound, its module", "002A", Place::kApp42, nullptr, noErr, true, "002A", "1:0 "},
    {"bound, a module of another id", "002A", Place::kApp7, nullptr, kErrPasswordModuleMissing,
     false, "002A", "1:0 2:0 "},
    {"bound, no module", "002A", Place::kNone, nullptr, kErrPasswordModuleMissing, false, "002A",
     ""},
    {"a binding of one byte", "2A", Place::kApp42, nullptr, kErrPasswordModuleMissing, false, "2A",
     ""},
    {"an empty binding", "", Place::kNone, nullptr, kErrPasswordModuleMissing, false, "", ""},
    {"bound, a copy beside the structure only", "002A", Place::kStructure42, nullptr,
     kErrPasswordModuleMissing, false, "002A", ""},
    {"unbound, a copy beside the structure only", nullptr, Place::kStructure42, nullptr, noErr,
     false, nullptr, ""},
    {"unbound, a file that is no module", nullptr, Place::kAppGarbage, nullptr, noErr, false,
     nullptr, ""},
    {"bound, a file that is no module", "002A", Place::kAppGarbage, nullptr,
     kErrPasswordModuleMissing, false, "002A", ""},
    {"unbound, the module does not open", nullptr, Place::kApp42, "-5", -5, false, nullptr, "1:0 "},
};

TEST_F(LoginTest, TheModuleIsLoadedFromTheApplicationsFolderAndBound) {
    for (const BindingRow& row : kBindingRows) {
        SCOPED_TRACE(row.what);
        Remove(kBinding, 0);
        if (row.binding) Put(kBinding, 0, Hex(row.binding));
        std::filesystem::remove(app.Path("PassCode.ppc"));
        std::filesystem::remove(Path("PassCode.ppc"));
        std::filesystem::remove(log.Path("calls"));
        switch (row.place) {
        case Place::kNone:
            break;
        case Place::kApp42:
            PlaceModule(KZ_TEST_PASSCODE_42, app.Path());
            break;
        case Place::kApp7:
            PlaceModule(KZ_TEST_PASSCODE_7, app.Path());
            break;
        case Place::kStructure42:
            PlaceModule(KZ_TEST_PASSCODE_42, folder.Path());
            break;
        case Place::kAppGarbage:
            std::ofstream(app.Path("PassCode.ppc")) << "no code here";
            break;
        }
        if (row.openResult) {
            setenv("KZ_PASSCODE_OPEN", row.openResult, 1);
        } else {
            unsetenv("KZ_PASSCODE_OPEN");
        }

        EXPECT_EQ(row.result, gSecurityManager->OpenProvider());
        EXPECT_EQ(row.inUse, ActivePasswordModule() != nullptr);
        EXPECT_EQ(row.result == noErr, gSecurityManager->GetProvider() != nullptr);
        const bool hasBinding = structure->GetResourceSize(kBinding, 0) >= 0;
        EXPECT_EQ(row.bindingAfter != nullptr, hasBinding);
        if (row.bindingAfter && hasBinding) {
            EXPECT_EQ(Hex(row.bindingAfter), Stored(kBinding, 0));
        }
        EXPECT_EQ(row.calls, Calls());
        gSecurityManager->Close();
        EXPECT_EQ(nullptr, ActivePasswordModule());
        if (row.inUse) {
            EXPECT_EQ(std::string(row.calls) + "2:0 ", Calls()) << "closed once";
        }
    }
}

TEST_F(LoginTest, ABoundStructureKeepsNeedingItsModule) {
    PlaceModule(KZ_TEST_PASSCODE_42, app.Path());
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    ASSERT_NE(nullptr, ActivePasswordModule());
    gSecurityManager->Close();
    EXPECT_EQ(Hex("002A"), Stored(kBinding, 0));

    std::filesystem::remove(app.Path("PassCode.ppc"));
    EXPECT_EQ(kErrPasswordModuleMissing, gSecurityManager->OpenProvider());
    PlaceModule(KZ_TEST_PASSCODE_7, app.Path());
    EXPECT_EQ(kErrPasswordModuleMissing, gSecurityManager->OpenProvider());
    PlaceModule(KZ_TEST_PASSCODE_42, app.Path());
    EXPECT_EQ(noErr, gSecurityManager->OpenProvider());
    EXPECT_NE(nullptr, ActivePasswordModule());
}

// --- the module's answers ---

TEST_F(LoginTest, TheModuleAcceptsAndRefusesUsers) {
    PlaceModule(KZ_TEST_PASSCODE_42, app.Path());
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    FakeProcesses::Other other{2, nullptr};
    processes.others.push_back(other);

    // Selector 3 accepts user 100, who has every right (selector 7).
    SetUser(100);
    EXPECT_EQ(0, Login());
    EXPECT_EQ(100, ProcessUser());
    ASSERT_NE(nullptr, processes.others[0].token) << "propagated";
    EXPECT_EQ(100, processes.others[0].token->GetUserId());
    EXPECT_TRUE(gSecurityManager->CurrentUserIsDesignerOrAdmin());
    EXPECT_TRUE(CurrentUserInGroup(12));

    // User 200 belongs to group 7 only (selector 4).
    SetUser(200);
    EXPECT_EQ(0, LoginThroughModule());
    EXPECT_EQ(200, ProcessUser());
    EXPECT_FALSE(gSecurityManager->CurrentUserIsDesigner());
    EXPECT_TRUE(CurrentUserInGroup(7));
    EXPECT_FALSE(CurrentUserInGroup(8));

    // Selector 6: menu item 2 is position 1.
    EXPECT_EQ(9, GroupNumberOfMenuItem(*gSecurityManager->GetTables(), ActivePasswordModule(), 2));
    EXPECT_EQ(10, GroupNumberOfMenuItem(*gSecurityManager->GetTables(), ActivePasswordModule(), 3));
    EXPECT_EQ(0, GroupNumberOfMenuItem(*gSecurityManager->GetTables(), ActivePasswordModule(), 4));
    unsigned char name[kModuleGroupNameBuffer];
    int16_t group = 0;
    ASSERT_EQ(0, ActivePasswordModule()->GroupOfMenuPosition(1, name, &group));
    EXPECT_EQ("Editors", PascalText(name));
    ASSERT_EQ(0, ActivePasswordModule()->GroupOfMenuPosition(2, name, &group));
    EXPECT_EQ(10, group);
    EXPECT_EQ(87, name[0]) << "a name longer than its buffer is cut";

    // Refusals leave the process as it was.
    processes.Clear();
    SetUser(-1);
    EXPECT_EQ(kLoginCancelled, Login()) << "a success without a user is no login";
    EXPECT_EQ(nullptr, processes.current);
    SetUser(300, 4);
    EXPECT_EQ(4, Login());
    EXPECT_EQ(nullptr, processes.current);
    SetUser(-1);
    EXPECT_FALSE(LogInStartupUser());
    EXPECT_EQ(nullptr, processes.current);
    SetUser(200);
    EXPECT_TRUE(LogInStartupUser());
    EXPECT_EQ(200, ProcessUser());
    EXPECT_EQ(0, script.made) << "the module's login opens no dialog of ours";
    for (const char* call : {"1:0 ", "3:-1 ", "4:200 ", "6:1 ", "6:2 ", "7:100 ", "7:200 "})
        EXPECT_NE(std::string::npos, Calls().find(call)) << call;
}

// --- the login dialog ---

TEST_F(LoginTest, TheListDialogRetriesAWrongPasswordAndLogsIn) {
    OpenStructurePrefs(0, 0);
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    FakeProcesses::Other other{-1, nullptr};
    processes.others.push_back(other);
    script.script = {{1, "", "wrong", "bSave"}, {2, "", "adm", "", false}, {1, "", "des", "bSave"}};
    EXPECT_EQ(0, Login());
    EXPECT_EQ(std::vector<std::string>{"PassBootList"}, script.forms);
    EXPECT_EQ("listpass", script.storedIn);
    EXPECT_EQ((std::vector<std::string>{"Designer=1", "Admin=2", "Member=3"}), script.items);
    EXPECT_EQ(std::vector<int16_t>{8}, script.beeps);
    EXPECT_EQ(1, script.clearedValidations);
    EXPECT_EQ(size_t{3}, script.next);
    EXPECT_EQ(1, ProcessUser());
    ASSERT_NE(nullptr, processes.others[0].token);
    EXPECT_EQ(1, processes.others[0].token->GetUserId());
    EXPECT_FALSE(script.shown["bChange"]);
    EXPECT_FALSE(script.open);
    EXPECT_EQ(1, script.listsDisposed);
    EXPECT_EQ("password=", script.sets.at(0)) << "the password starts empty";
}

TEST_F(LoginTest, CancellingTheDialogLogsNobodyIn) {
    script.script = {{3, "", "mem", "bSave", false}, {0, "", "", "", false, true}};
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    EXPECT_EQ(kLoginCancelled, Login()) << "a login made before the cancel is given up";
    EXPECT_EQ(nullptr, processes.current);
    script.script.clear();
    script.next = 0;
    EXPECT_EQ(kLoginCancelled, Login());
    SetAccessDialogServices(nullptr);
    EXPECT_EQ(kLoginCancelled, Login()) << "no dialog can be shown";
    SetAccessDialogServices(&script);
    EXPECT_EQ(nullptr, processes.current);
    EXPECT_FALSE(script.open);
}

TEST_F(LoginTest, TheEntryDialogTakesTheTypedName) {
    OpenStructurePrefs(kShowChangePasswordBit, 1);
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    script.script = {{0, "Admin", "des"}, {0, "Nobody", "adm"}, {0, "Admin", "adm"}};
    EXPECT_EQ(0, Login());
    EXPECT_EQ(std::vector<std::string>{"PassBootNoList"}, script.forms);
    EXPECT_EQ(2, ProcessUser());
    EXPECT_EQ(size_t{2}, script.beeps.size());
    EXPECT_TRUE(script.shown["bChange"]);
    EXPECT_TRUE(script.enterable["username"]);
    EXPECT_EQ("", script.focus);
    EXPECT_EQ("password=", script.sets.at(0));

    // A name given and fixed: the focus goes to the password.
    script = ScriptedDialogs{};
    script.script = {{0, "", "mem"}};
    VSecurityToken* token = LoginDialog(PStr("Member"), false, false);
    ASSERT_NE(nullptr, token);
    EXPECT_EQ(3, token->GetUserId());
    token->Release();
    EXPECT_FALSE(script.enterable["username"]);
    EXPECT_EQ("password", script.focus);
}

// --- the structure open's login ---

namespace {
std::string gProvidedPassword;
bool gHasPassword = false;
int gProvided = 0;
bool ProvidePassword(std::string* out) {
    ++gProvided;
    if (!gHasPassword) return false;
    *out = gProvidedPassword;
    return true;
}
} // namespace

TEST_F(LoginTest, ACommandLineCompactionChecksTheProvidedDesignerPassword) {
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    struct Case {
        const char* what;
        bool provider;
        bool has;
        std::string password;
        bool loggedIn;
    } cases[] = {
        {"the designer's password", true, true, "des", true},
        {"a wrong password", true, true, "wrong", false},
        {"an empty password", true, true, "", false},
        {"no password given", true, false, "", false},
        {"no provider", false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        processes.Clear();
        script = ScriptedDialogs{};
        gProvidedPassword = c.password;
        gHasPassword = c.has;
        gProvided = 0;
        SetStartupPasswordProvider(c.provider ? ProvidePassword : nullptr);
        EXPECT_EQ(c.loggedIn, LogInStartupUser(true));
        if (c.loggedIn) {
            EXPECT_EQ(1, ProcessUser());
        } else {
            EXPECT_EQ(nullptr, processes.current);
        }
        // Never a dialog.
        EXPECT_EQ(0, script.made);
        EXPECT_EQ(c.provider ? 1 : 0, gProvided);
    }
    SetStartupPasswordProvider(nullptr);
}

TEST_F(LoginTest, TheStartupLoginAsksOnlyWhenTheDesignerHasAPassword) {
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    script.script = {{1, "", "des", "bSave"}};
    EXPECT_TRUE(LogInStartupUser());
    EXPECT_EQ(1, ProcessUser());
    EXPECT_EQ(1, script.made);

    processes.Clear();
    script = ScriptedDialogs{};
    EXPECT_FALSE(LogInStartupUser()) << "cancelled";
    EXPECT_EQ(nullptr, processes.current);

    // No password: the designer, without a dialog.
    PutTables(Users(""), Table({}, {}));
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    script = ScriptedDialogs{};
    EXPECT_TRUE(LogInStartupUser());
    EXPECT_EQ(1, ProcessUser());
    EXPECT_EQ(0, script.made);

    // A deleted designer is nobody, even without a password.
    processes.Clear();
    PutTables(Table({{"Designer", "", "", true}, {"Admin", "adm", ""}}, {}), Table({}, {}));
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    EXPECT_FALSE(LogInStartupUser());
    EXPECT_EQ(nullptr, processes.current);
    EXPECT_EQ(0, script.made);

    // Damaged tables: nothing happens.
    Put(kzpseudotest::Code("PAKz"), 0, Hex("A0"));
    gSecurityManager->Close();
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    ASSERT_TRUE(gSecurityManager->GetTables()->damaged);
    EXPECT_FALSE(LogInStartupUser());
    EXPECT_EQ(nullptr, processes.current);
    EXPECT_EQ(0, script.made);
}

// A structure made with the new-structure defaults has empty password tables (no user at
// all): access is not restricted, and the start-up login logs the designer in without a
// password or a dialog. A password check still finds no designer to match.
TEST_F(LoginTest, AStructureWithoutUsersLogsTheDesignerIn) {
    PutTables(Hex("00000000"), Hex("00000000"));
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    ASSERT_FALSE(gSecurityManager->GetTables()->damaged);
    ASSERT_EQ(0, gSecurityManager->GetTables()->userCounts[0]);
    script = ScriptedDialogs{};
    EXPECT_TRUE(LogInStartupUser());
    EXPECT_EQ(1, ProcessUser());
    EXPECT_EQ(0, script.made);
    EXPECT_TRUE(gSecurityManager->CurrentUserIsDesigner());
    EXPECT_TRUE(gSecurityManager->CurrentUserIsDesignerOrAdmin());
    const unsigned char empty[] = {0};
    EXPECT_EQ(nullptr, gSecurityManager->GetUserToken(kDesignerId, empty, false));
    EXPECT_EQ(nullptr, gSecurityManager->GetUserToken(2, empty, false));

    // With users the designer's token comes only through the password check.
    processes.Clear();
    PutTables(Table({{"Admin", "", ""}}, {}), Table({}, {}));
    ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    ASSERT_EQ(1, gSecurityManager->GetTables()->userCounts[0]);
    EXPECT_EQ(nullptr, gSecurityManager->GetUnrestrictedDesignerToken());
}

} // namespace
