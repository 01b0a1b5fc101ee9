/*
 * Answers dialog, file-choice and login requests from values a test sets beforehand, and builds
 * the structure and data file that the code under test works on. A call that needs an answer takes
 * the front entry of its own queue, so a test lists its answers in the order the requests will
 * come. The fixture installs pointers to its own state, dialogs and login as the process-wide ones
 * in SetUp and withdraws them in TearDown. The data file is a separate step, laid out into the
 * state that SetUp has prepared.
 */
#include "DatabaseTestSupport.h"

#include <kzmac/Test.h>

#include <cstring>
#include <filesystem>

#include "PascalStrings.h"
#include "StorageTestSupport.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/VPrefsXMLData.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/file/SwapTemplates.h"

namespace kzdbtest {

namespace {

// The count comes from the length byte, not from a terminator: the bytes 3 'A' 'B' 'C' give "ABC".
// Null gives an empty string.
std::string Text(ConstStr255Param p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

} // namespace

// --- ScriptedSession ---

bool ScriptedSession::ModalDialog(Str255 hit, bool* cancelled) {
    ++passes;
    // Emptied first, so that each return that ends the dialog leaves a valid empty string in hit.
    hit[0] = 0;
    if (fSteps.empty()) {
        ADD_FAILURE() << "a pass of the dialog that no step answers";
        *cancelled = true;
        return true;
    }
    // The step leaves the queue before its action runs, so the action sees the session already
    // advanced, and the function object outlives its own call.
    Step step = std::move(fSteps.front());
    fSteps.pop_front();
    // Runs for an ending step too, so the last step can still change variables before the dialog
    // closes.
    if (step.act) step.act(*this);
    if (step.hit.empty()) {
        *cancelled = step.cancel;
        return true;
    }
    kztest::SetPascal(hit, step.hit);
    *cancelled = false;
    return false;
}

void ScriptedSession::SetString(const char* variable, ConstStr255Param text) {
    variables[variable].text = Text(text);
}

void ScriptedSession::GetString(const char* variable, Str255 out) {
    // The lookup creates a missing variable with its defaults, so reading one that was never set
    // gives an empty text and also adds it to the map.
    kztest::SetPascal(out, variables[variable].text);
}

void ScriptedSession::SetLong(const char* variable, int32_t value) {
    variables[variable].value = value;
}

int32_t ScriptedSession::GetLong(const char* variable) {
    return variables[variable].value;
}

void ScriptedSession::SetTextArray(const char* variable, const std::vector<std::string>& items) {
    variables[variable].texts = items;
}

void ScriptedSession::SetLongArray(const char* variable, const std::vector<int32_t>& items) {
    variables[variable].longs = items;
}

void ScriptedSession::SetEnable(const char* variable, bool on) {
    variables[variable].enabled = on;
}

void ScriptedSession::SetEnterable(const char* variable, bool on) {
    variables[variable].enterable = on;
}

int32_t ScriptedSession::ObjectWidth(const char*) {
    return objectWidth;
}

int32_t ScriptedSession::TextWidth(const char*, const std::string& text) {
    // Counts bytes: "abcd" measures 24, and a character stored in two bytes counts twice.
    return static_cast<int32_t>(text.size()) * 6;
}

// --- ScriptedDialogs ---

void ScriptedDialogs::Alert(ConstStr255Param text) {
    alerts.push_back(Text(text));
}

bool ScriptedDialogs::AskYesNo(ConstStr255Param text) {
    questions.push_back(Text(text));
    if (yesNo.empty()) {
        ADD_FAILURE() << "an unscripted question: " << Text(text);
        return false;
    }
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
}

void ScriptedDialogs::ErrorAlertStructure(int16_t item, OSErr err, ConstStr255Param name) {
    // Item 12 with error -43 and the name "Base" is recorded as "12 -43 Base".
    errorAlerts.push_back(std::to_string(item) + " " + std::to_string(err) + " " + Text(name));
    SetEngineError(err);
}

void ScriptedDialogs::ErrorAlertNamed(int16_t item, OSErr err, ConstStr255Param name) {
    errorAlerts.push_back(std::to_string(item) + " " + std::to_string(err) + " " + Text(name));
    SetEngineError(err);
}

void ScriptedDialogs::ErrorAlertMessage(int16_t item, OSErr err) {
    // The space at the end stands before an empty name, so an expected text must include it: "12
    // -43 ".
    errorAlerts.push_back(std::to_string(item) + " " + std::to_string(err) + " ");
    SetEngineError(err);
}

namespace {

std::string KindText(OSType kind) {
    std::string s(4, ' ');
    // Takes the high byte first, with shifts of 24, 16, 8 and 0, so 0x57454444 reads "WEDD" on
    // either byte order.
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(kind >> (24 - 8 * i));
    return s;
}

FileDialogAnswer Answer(std::deque<ScriptedDialogs::FileAnswer>& files, const std::string& request,
                        FSSpec* out) {
    if (files.empty()) {
        ADD_FAILURE() << "an unscripted file dialog: " << request;
        return FileDialogAnswer::kCancelled;
    }
    const ScriptedDialogs::FileAnswer a = files.front();
    files.pop_front();
    // A chosen answer has its path resolved even when that is empty; another answer only when it
    // carries a path. Otherwise out stays as the caller left it.
    if (a.answer == FileDialogAnswer::kChosen || !a.colonPath.empty()) {
        const OSErr err = MakeFSSpecFromPath(a.colonPath, out, false);
        // fnfErr is accepted because a file about to be created does not exist yet. Another error
        // fails the test, but the scripted answer is still returned.
        EXPECT_TRUE(err == noErr || err == fnfErr) << a.colonPath << ": " << err;
    }
    return a.answer;
}

} // namespace

FileDialogAnswer ScriptedDialogs::GetFileDialog(OSType kind, ConstStr255Param, ConstStr255Param,
                                                FSSpec* out) {
    const std::string request = "get " + KindText(kind);
    fileRequests.push_back(request);
    return Answer(files, request, out);
}

FileDialogAnswer ScriptedDialogs::PutFileDialog(OSType kind, ConstStr255Param,
                                                ConstStr255Param proposed, ConstStr255Param,
                                                FSSpec* out) {
    const std::string request = "put " + KindText(kind) + " " + Text(proposed);
    fileRequests.push_back(request);
    return Answer(files, request, out);
}

bool ScriptedDialogs::RunDataLinkDialog(ConstStr255Param structureStamp, ConstStr255Param dataStamp,
                                        Str255 typed) {
    linkRequests.push_back(Text(structureStamp) + "|" + Text(dataStamp));
    typed[0] = 0;
    if (links.empty()) {
        ADD_FAILURE() << "an unscripted link dialog";
        return false;
    }
    const LinkAnswer a = links.front();
    links.pop_front();
    // The typed text is handed back with a refusal as well, so a caller has to go by the result.
    kztest::SetPascal(typed, a.typed);
    return a.validated;
}

IDbFilesDialogSession* ScriptedDialogs::OpenDialog(ConstStr255Param form, int16_t) {
    openedForms.push_back(Text(form));
    if (sessions.empty()) {
        ADD_FAILURE() << "an unscripted dialog: " << Text(form);
        return nullptr;
    }
    // Ownership passes to the caller here. A test that keeps a raw pointer to the session can use
    // it only until the caller deletes it.
    ScriptedSession* session = sessions.front().release();
    sessions.pop_front();
    return session;
}

// --- ScriptedSecurity ---

void ScriptedSecurity::LogInStartupUser(DatabaseOpenState& state) {
    // Counts attempts, including those that give no token.
    ++logins;
    if (loginGivesToken) {
        token = true;
        state.fUserLoggedIn = true;
    }
}

OSErr ScriptedSecurity::LoadPasswordTables(DatabaseOpenState& state) {
    if (tablesResult != noErr) {
        state.fDefinitions.fAbort = true;
        state.fPasswordTablesDamaged = true;
    }
    return tablesResult;
}

// --- DatabaseTest ---

void DatabaseTest::SetUp() {
    kzplat::ResetForTest();
    ResetDefaultStorageLocks();
    PseudoTest::SetUp();
    // A failed assertion leaves only this function. The framework then skips the test body, but
    // when Restart makes the call, the running test goes on unless it checks for the failure.
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    InitDatabaseOpenState(state);
    const FSSpec spec = Spec("Base.KzB");
    structureRef = PseudoCreateResFile(&spec, kzpseudotest::kCreator, kzpseudotest::kStructureKind);
    ASSERT_GT(structureRef, 0);
    PseudoSetStructureFile(PseudoFindResFile(structureRef));
    PseudoUseResFile(structureRef);
    state.fHasStructure = true;
    ASSERT_EQ(MakeFSSpecFromPath(Colon("Base.KzB"), &state.fStructureSpec, false), noErr);
    kztest::SetPascal(state.fStructureName, "Base.KzB");
    state.fStructureResFile = structureRef;
    SetDbFilesDialogs(&dialogs);
    SetDbFilesSecurity(&security);
    SetOpenDatabase(&state);
}

void DatabaseTest::Restart() {
    // The old state is disposed of before its files are deleted, and the scripts are replaced
    // while they are not installed. Answers queued before this call are lost, so each row queues
    // its own afterwards.
    TearDown();
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        std::filesystem::remove_all(entry.path());
    dialogs = ScriptedDialogs();
    security = ScriptedSecurity();
    SetUp();
}

void DatabaseTest::TearDown() {
    // Disposed of while it is still installed as the open database; the process-wide pointers are
    // cleared afterwards.
    DisposeDatabaseOpenState(state);
    SetOpenDatabase(nullptr);
    SetDbFilesDialogs(nullptr);
    SetDbFilesSecurity(nullptr);
    // SetUp installs no services; this withdraws those a test may have installed itself.
    SetDbFilesServices(nullptr);
    DisposeSwapTemplates();
    PseudoTest::TearDown();
    kzplat::ResetForTest();
}

std::vector<std::string> DatabaseTest::SegmentPaths(int32_t segments) const {
    // Three segments give Base.KzD, Base2.KzS and Base3.KzS. The first path is there even for a
    // count below 1.
    std::vector<std::string> paths = {folder.Path("Base.KzD")};
    for (int32_t n = 2; n <= segments; ++n)
        paths.push_back(folder.Path("Base" + std::to_string(n) + ".KzS"));
    return paths;
}

void DatabaseTest::MakeDataFile(int32_t segments, bool native) {
    ASSERT_TRUE(kzstoragetest::LayOutNewFilesInto(state.fData, SegmentPaths(segments), native));
    // Read from the first segment, so the layout has to succeed before this line.
    state.fDataSpec = state.fData.fSegments[0].fSpec;
    state.fHasDataFile = true;
    ASSERT_TRUE(ReplacePreferences(state, kPrefsReadByAddress));
}

void DatabaseTest::SetStructureStamp(const std::string& stamp) {
    // The stamp belongs to the current structure file, so it must be set again after Restart.
    ASSERT_EQ(SetPrefPString(0x57454444 /* 'WEDD' */, -1, kztest::PStr(stamp)), noErr);
}

} // namespace kzdbtest
