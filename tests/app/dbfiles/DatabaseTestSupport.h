// What the tests of an open database share: a structure file made the structure, the open
// database's state with a data file laid out in the test's folder, and scripted dialogs and
// login that record every request and answer it from their scripts (a request no script
// answers fails the test and is cancelled).
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Files.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PseudoTestSupport.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"

namespace kzdbtest {

// One scripted built-in dialog: its variables as the code set them, and the passes a test
// plays: before each pass, the step may change variables (as a user would) and name the object
// hit; an empty hit ends the dialog (validated unless cancel is set).
class ScriptedSession final : public IDbFilesDialogSession {
public:
    struct Step {
        std::function<void(ScriptedSession&)> act; // may be empty
        std::string hit;                           // empty: the dialog ends
        bool cancel = false;
    };
    explicit ScriptedSession(std::deque<Step> steps) : fSteps(std::move(steps)) {}
    bool ModalDialog(Str255 hit, bool* cancelled) override;
    void SetString(const char* variable, ConstStr255Param text) override;
    void GetString(const char* variable, Str255 out) override;
    void SetLong(const char* variable, int32_t value) override;
    int32_t GetLong(const char* variable) override;
    void SetTextArray(const char* variable, const std::vector<std::string>& items) override;
    void SetLongArray(const char* variable, const std::vector<int32_t>& items) override;
    void SetEnable(const char* variable, bool on) override;
    void SetEnterable(const char* variable, bool on) override;
    int32_t ObjectWidth(const char* variable) override;
    int32_t TextWidth(const char* variable, const std::string& text) override;

    struct Variable {
        std::string text;
        int32_t value = 0;
        std::vector<std::string> texts;
        std::vector<int32_t> longs;
        bool enabled = true;
        bool enterable = true;
    };
    std::map<std::string, Variable> variables;
    int passes = 0;
    // Widths: every object is this wide, every character 6 pixels.
    int32_t objectWidth = 400;

private:
    std::deque<Step> fSteps;
};

class ScriptedDialogs final : public IDbFilesDialogs {
public:
    void Alert(ConstStr255Param text) override;
    bool AskYesNo(ConstStr255Param text) override;
    void ErrorAlertStructure(int16_t item, OSErr err, ConstStr255Param name) override;
    void ErrorAlertNamed(int16_t item, OSErr err, ConstStr255Param name) override;
    void ErrorAlertMessage(int16_t item, OSErr err) override;
    FileDialogAnswer GetFileDialog(OSType kind, ConstStr255Param prompt,
                                   ConstStr255Param leaveOutLabel, FSSpec* out) override;
    FileDialogAnswer PutFileDialog(OSType kind, ConstStr255Param prompt, ConstStr255Param proposed,
                                   ConstStr255Param optionLabel, FSSpec* out) override;
    bool RunDataLinkDialog(ConstStr255Param structureStamp, ConstStr255Param dataStamp,
                           Str255 typed) override;
    IDbFilesDialogSession* OpenDialog(ConstStr255Param form, int16_t layerKind) override;

    // Recorded requests.
    std::vector<std::string> alerts;
    std::vector<std::string> questions;
    std::vector<std::string> errorAlerts;  // "item err name"
    std::vector<std::string> fileRequests; // "get kind" or "put kind proposed"
    std::vector<std::string> linkRequests; // "structure|data"
    std::vector<std::string> openedForms;
    // Scripts.
    std::deque<bool> yesNo;
    struct FileAnswer {
        FileDialogAnswer answer;
        std::string colonPath; // the file chosen
    };
    std::deque<FileAnswer> files;
    struct LinkAnswer {
        bool validated;
        std::string typed;
    };
    std::deque<LinkAnswer> links;
    std::deque<std::unique_ptr<ScriptedSession>> sessions;
};

class ScriptedSecurity final : public IDbFilesSecurity {
public:
    void LogInStartupUser(DatabaseOpenState& state) override;
    bool ProcessHasUserToken() override { return token; }
    bool CurrentUserIsDesignerOrAdmin() override { return designer; }
    OSErr OpenSecurityProvider() override {
        ++providerOpens;
        providerOpen = providerResult == noErr;
        return providerResult;
    }
    OSErr LoadPasswordTables(DatabaseOpenState& state) override;
    void ReleaseProcessToken() override { token = false; }
    void CloseSecurity() override { providerOpen = false; }

    // The login gives a token when loginGivesToken is set.
    bool loginGivesToken = true;
    bool token = false;
    bool designer = false;
    int logins = 0;
    // The provider: its answer, whether it is open, how often it was opened; the password
    // tables: their loader's answer (an error raises the abort and damaged flags).
    OSErr providerResult = noErr;
    bool providerOpen = false;
    int providerOpens = 0;
    OSErr tablesResult = noErr;
};

// A structure file ("Base.KzB", made the structure) and the open database's state for it,
// installed as the open database, with the scripted dialogs and login installed.
class DatabaseTest : public kzpseudotest::PseudoTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lays out a new data file of count segments beside the structure ("Base.KzD", "Base2.KzS",
    // …) in the state, with its preference object.
    void MakeDataFile(int32_t segments, bool native = true);
    std::vector<std::string> SegmentPaths(int32_t segments) const;
    // The structure's link stamp preference.
    void SetStructureStamp(const std::string& stamp);
    std::string Colon(const std::string& name) const { return folder.Colon(name); }
    // The names of the folder's files, without the "._" companions in which the platform keeps
    // each file's kind and creator.
    std::vector<std::string> FileNames() const { return folder.FileNames(); }
    // A fresh structure in an emptied folder, with fresh dialog and login scripts (for the rows
    // of a table).
    void Restart();

    DatabaseOpenState state;
    ScriptedDialogs dialogs;
    ScriptedSecurity security;
    int16_t structureRef = 0;
};

} // namespace kzdbtest
