// The login of the first process once a structure is open: through the external password
// module when it is in use, else through the login dialog against the password tables.
//
// A process gets a token only for a user whose login succeeded: a name and password that
// match (the dialog, or the designer's empty password when no password is set), or a user the
// module has accepted. Nothing here accepts a login without a token.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

class VSecurityToken;

// Login's answer when nobody was logged in: the dialog was cancelled, or the module's login
// gave no user.
constexpr int16_t kLoginCancelled = 128;

// The login dialog's forms and variables.
constexpr char kLoginListForm[] = "PassBootList";
constexpr char kLoginEntryForm[] = "PassBootNoList";
constexpr char kLoginUserListVariable[] = "listpass";
constexpr char kLoginUserNameVariable[] = "username";
constexpr char kLoginPasswordVariable[] = "password";
constexpr char kLoginChangeButton[] = "bChange";
constexpr char kLoginSaveButton[] = "bSave";
// The beep of a refused login.
constexpr int16_t kLoginRefusedBeep = 8;
// 'PRKz' 0: byte 3 bit 1 shows the change-password button; byte 7 = 0 chooses the list form.
constexpr int32_t kStructurePrefsLoginFlagsOffset = 3;
constexpr uint8_t kShowChangePasswordBit = 0x02;
constexpr int32_t kStructurePrefsLoginFormOffset = 7;

// Logs the running process in (its token, propagated to the processes of the propagated
// kinds): 0, kLoginCancelled, or the result of the module's login when it is not 0.
[[nodiscard]] int16_t Login();
// Selector 3 of the module; a user it accepted gets the module's token, installed with
// propagation. The module's result when it is not 0; kLoginCancelled when it answered 0
// without a user (-1) or the user's token could not be installed (and when no module is in
// use); 0 once the process acts for the user.
[[nodiscard]] int16_t LoginThroughModule();
// Runs the login dialog ("PassBootList" with the users' names when withList, else
// "PassBootNoList" with the name given, enterable or not) until a login succeeds or the
// dialog is cancelled: the user's token (retained for the caller), or null. A validation whose
// login fails beeps and keeps the dialog open.
VSecurityToken* LoginDialog(const unsigned char* name, bool enterable, bool withList);
// The login of a structure's open: with the module, LoginThroughModule; with damaged password
// tables, nothing; when the designer has a password, Login, or, for a compaction run from the
// command line, the designer with the password the startup password provider gives, checked
// (none or a wrong one: nobody is logged in); otherwise the designer, whose empty password is
// checked, without a dialog. True when the process now acts for a user.
[[nodiscard]] bool LogInStartupUser(bool commandLineCompaction = false);

// Where a compaction run from the command line takes the designer's password from (the shell
// sets it; null: nowhere). It answers false when there is none.
using StartupPasswordProvider = bool (*)(std::string* out);
void SetStartupPasswordProvider(StartupPasswordProvider provider);
StartupPasswordProvider GetStartupPasswordProvider();
