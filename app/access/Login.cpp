/*
 * Turns a successful login into a token installed in the running process. LogInStartupUser chooses
 * the way: the password module, a password from the startup provider, the dialog, or the designer
 * without a dialog. Each way gets its token through gSecurityManager and ends in
 * InstallAndRelease, which gives up the caller's reference whether or not the installation worked.
 * LoginDialog only obtains a token and hands it, still retained, to its caller.
 */
#include "access/Login.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/AccessServices.h"
#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"

namespace {

// A length-byte copy of a name constant.
struct PName {
    // The text may have at most 31 characters, because the length byte takes the first of the 32
    // bytes; "PassBootNoList" uses 15 of them.
    explicit PName(const char* text) {
        const size_t n = std::strlen(text);
        bytes[0] = static_cast<unsigned char>(n);
        std::memcpy(bytes + 1, text, n);
    }
    operator const unsigned char*() const { return bytes; }
    unsigned char bytes[32];
};

// Compares the length bytes, then the characters with ASCII capitals folded, so "bSave" equals
// "BSAVE". Bytes outside A to Z must match exactly.
bool SameName(const unsigned char* a, const unsigned char* b) {
    if (a[0] != b[0]) return false;
    for (int i = 1; i <= a[0]; ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A byte of the structure preferences record ('PRKz' 0), 0 when the record is missing or
// shorter.
uint8_t StructurePrefsByte(int32_t offset) {
    CPseudoResFile* file = GetPseudoStructureFile();
    Handle prefs = file ? file->Get1Resource(kStructurePrefsType, 0, true) : nullptr;
    // A record of 7 bytes has offsets 0 to 6, so asking for offset 7 answers 0, which makes Login
    // choose the list form.
    if (!prefs || !*prefs || GetHandleSize(prefs) <= offset) return 0;
    return static_cast<uint8_t>((*prefs)[offset]);
}

// Installs the token in the running process and the processes it propagates to, and releases
// the caller's reference. False when it could not be installed.
bool InstallAndRelease(VSecurityToken* token) {
    const bool installed = gSecurityManager && gSecurityManager->SetProcessToken(token, true);
    // Released even when the installation failed. The token must not be null, and the caller must
    // not use it after this call.
    token->Release();
    return installed;
}

void Forget(unsigned char* text) {
    std::memset(text, 0, 256);
}

} // namespace

int16_t LoginThroughModule() {
    VSecurityManager* manager = gSecurityManager;
    IExternalPasswordModule* module = ActivePasswordModule();
    if (!manager || !module) return kLoginCancelled;
    // Starts at -1 so that a module which answers 0 without naming a user is recognised below.
    int16_t userId = -1;
    const int16_t result = module->Login(&userId);
    if (result != 0) return result;
    if (userId == -1) return kLoginCancelled;
    VSecurityToken* token = manager->GetAcceptedUserToken(userId);
    if (!token) return kLoginCancelled;
    return InstallAndRelease(token) ? int16_t{0} : kLoginCancelled;
}

int16_t Login() {
    if (ActivePasswordModule()) return LoginThroughModule();
    static const unsigned char kNoName[] = {0};
    const bool withList = StructurePrefsByte(kStructurePrefsLoginFormOffset) == 0;
    VSecurityToken* token = LoginDialog(kNoName, true, withList);
    if (!token) return kLoginCancelled;
    return InstallAndRelease(token) ? int16_t{0} : kLoginCancelled;
}

VSecurityToken* LoginDialog(const unsigned char* name, bool enterable, bool withList) {
    VSecurityManager* manager = gSecurityManager;
    PasswordTables* tables = manager ? manager->GetTables() : nullptr;
    if (!tables) return nullptr;
    IAccessDialogServices& dialogs = AccessDialogServices();
    void* dialog = dialogs.NewDialog();
    if (!dialog) return nullptr;

    static const unsigned char kEmpty[] = {0};
    const PName password(kLoginPasswordVariable), userName(kLoginUserNameVariable);
    const PName userList(kLoginUserListVariable), save(kLoginSaveButton);
    dialogs.SetString(dialog, password, kEmpty);
    HListRef list = nullptr;
    bool opened;
    if (withList) {
        // Without a list the dialog opens with none
        (void)BuildUserNameList(*tables, ActivePasswordModule(), dialog, &list);
        opened = dialogs.OpenDialog(dialog, PName(kLoginListForm));
    } else {
        dialogs.SetString(dialog, userName, name ? name : kEmpty);
        opened = dialogs.OpenDialog(dialog, PName(kLoginEntryForm));
        if (opened) {
            dialogs.SetEnterable(dialog, userName, enterable);
            // With a name already filled in, the user only has the password left to type.
            if (name && name[0] > 0) dialogs.GotoVariable(dialog, password);
        }
    }
    VSecurityToken* token = nullptr;
    if (opened) {
        const bool showChange =
            (StructurePrefsByte(kStructurePrefsLoginFlagsOffset) & kShowChangePasswordBit) != 0;
        dialogs.ShowHideVariable(dialog, PName(kLoginChangeButton), showChange);
        // The manager knows the dialog only while the loop runs; the pointer is reset to null
        // before CloseDialog, so it never outlives the dialog.
        manager->SetLoginDialog(dialog);

        AccessDialogPass pass;
        unsigned char typedName[256], typedPassword[256];
        for (;;) {
            // The pass is reset on every turn, so that a button hit or a validation of the
            // previous turn is not acted on again.
            pass.hit[0] = 0;
            pass.validated = false;
            pass.cancelled = false;
            dialogs.ModalDialog(dialog, &pass);
            // Emptied first, so that a call which writes nothing does not leave the name of the
            // previous turn.
            typedName[0] = 0;
            if (withList) {
                int32_t reference = 0;
                dialogs.GetListSelection(dialog, userList, typedName, &reference);
            } else {
                dialogs.GetString(dialog, userName, typedName);
            }
            dialogs.GetString(dialog, password, typedPassword);
            // Cancelling wins when both flags are set.
            const bool validated = pass.validated && !pass.cancelled;
            // The save button checks the login but keeps the dialog open, and its token waits for
            // a later turn. A validation checks the name and password again and closes the dialog
            // if they are accepted.
            if (SameName(pass.hit, save) || validated) {
                // The token of an earlier save goes before the new attempt, so a save that
                // succeeded does not cover for a later login that fails.
                if (token) token->Release();
                token = manager->LoginByName(typedName, typedPassword, false);
            }
            // Stands before the exits below, so it runs on every turn, whatever the outcome.
            Forget(typedPassword);
            if (pass.cancelled) break;
            if (!validated) continue;
            if (token) break;
            dialogs.Beep(kLoginRefusedBeep);
            dialogs.ClearValidated(dialog);
        }
        // Cancelling also drops a login that the save button had already obtained.
        if (pass.cancelled && token) {
            token->Release();
            token = nullptr;
        }
        manager->SetLoginDialog(nullptr);
    }
    // Reached also when the dialog did not open, because the list may have been built by then.
    if (list) dialogs.DisposeList(list);
    dialogs.CloseDialog(dialog);
    return token;
}

namespace {
StartupPasswordProvider gStartupPasswordProvider = nullptr;
} // namespace

void SetStartupPasswordProvider(StartupPasswordProvider provider) {
    gStartupPasswordProvider = provider;
}

StartupPasswordProvider GetStartupPasswordProvider() {
    return gStartupPasswordProvider;
}

bool LogInStartupUser(bool commandLineCompaction) {
    VSecurityManager* manager = gSecurityManager;
    if (!manager) return false;
    // The module is asked before the password tables are looked at, so damaged tables do not stop
    // its login.
    if (ActivePasswordModule()) return LoginThroughModule() == 0;
    PasswordTables* tables = manager->GetTables();
    if (!tables || tables->damaged) return false;
    Handle designer = GetUserRecordById(*tables, kDesignerId);
    // A zero byte at kUserPasswordOffset means that no password is set.
    const bool designerHasPassword = designer && *designer && (*designer)[kUserPasswordOffset] != 0;
    if (designerHasPassword && commandLineCompaction) {
        // No dialog: the designer's password comes from the provider and is checked.
        std::string typed;
        // The length must fit in one byte: 255 characters and the length byte fill the 256-byte
        // buffer below exactly.
        if (!gStartupPasswordProvider || !gStartupPasswordProvider(&typed) || typed.size() > 255) {
            std::fill(typed.begin(), typed.end(), '\0');
            return false;
        }
        unsigned char password[256];
        password[0] = static_cast<unsigned char>(typed.size());
        std::memcpy(password + 1, typed.data(), typed.size());
        std::fill(typed.begin(), typed.end(), '\0');
        VSecurityToken* token = manager->GetUserToken(kDesignerId, password, false);
        Forget(password);
        return token && InstallAndRelease(token);
    }
    // The module case has returned above, so Login goes to the dialog here.
    if (designerHasPassword) return Login() == 0;
    if (tables->userCounts[0] == 0) {
        // A structure made without users: access is not restricted, the designer is logged in.
        VSecurityToken* token = manager->GetUnrestrictedDesignerToken();
        return token && InstallAndRelease(token);
    }
    static const unsigned char kNoPassword[] = {0};
    VSecurityToken* token = manager->GetUserToken(kDesignerId, kNoPassword, false);
    // The null test must come first, because InstallAndRelease calls Release on the token without
    // checking it.
    return token && InstallAndRelease(token);
}
