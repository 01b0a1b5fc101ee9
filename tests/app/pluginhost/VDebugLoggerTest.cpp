/*
 * Drives the plug-in debug log through its own functions, through plug-in calls and through the
 * callback dispatcher, then compares the log file byte for byte. The fixture gives each test a
 * temporary folder holding a structure file, one process record made current and an empty plug-in
 * table. A test sets a level, makes its calls, calls ResetDebugLogger and only then reads the
 * file. Lines carry a time in brackets and the process number in parentheses, so the platform's
 * clock and the current process record are state that the tests share with the logger.
 */
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Bytes.h"
#include "TempFolder.h"
#include "dbfiles/SpecialFolders.h"
#include "language/MethodLookup.h"
#include "language/MethodRuns.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/VDebugLogger.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

// The open structure: a file in the test's folder.
class StructureHere final : public IOpenDatabaseFiles {
public:
    explicit StructureHere(const FSSpec& spec) : fSpec(spec) {}
    // Answers with the stored spec on each call, which lets the tests predict the log's folder:
    // the log is read back from the folder of this structure file.
    bool GetStructureFileSpec(FSSpec* spec) override {
        *spec = fSpec;
        return true;
    }
    bool GetDataFileSpec(FSSpec*) override { return false; }

private:
    FSSpec fSpec;
};

// Goes from the path to a volume and folder id, then builds the spec from those and the name. The
// result of FSMakeFSSpec is not checked because the file may not exist yet: AddLoggedPlugin asks
// for the spec of Sampler.rsrc before creating it.
FSSpec SpecOf(const std::string& folder, const std::string& name) {
    FSRef dir{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(folder.c_str()), &dir, nullptr),
              noErr);
    FSCatalogInfo ci{};
    EXPECT_EQ(
        FSGetCatalogInfo(&dir, kFSCatInfoVolume | kFSCatInfoNodeID, &ci, nullptr, nullptr, nullptr),
        noErr);
    // A Pascal string: "Base.kzs" becomes a length byte of 8 and eight characters. The buffer
    // leaves room for names of up to 63 bytes.
    uint8_t pname[64];
    pname[0] = static_cast<uint8_t>(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    FSSpec spec{};
    FSMakeFSSpec(ci.volume, static_cast<int32_t>(ci.nodeID), pname, &spec);
    return spec;
}

// Binary mode keeps each "\r\n" as written, since the tests compare line ends too. A missing file
// reads as an empty string, so tests for its absence call access instead.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The test plug-in: routine 2 calls the host back twice through the dispatcher, which logs
// each callback on entry and ends its line on exit.
void LoggedEntry(int32_t selector, void*, intptr_t*, intptr_t*) {
    // Pack messages and routine 1 return here, so their log lines never have callbacks nested in
    // them.
    if (selector != 2) return;
    for (int32_t callback : {-91, -434}) {
        // Six ticks of a sixtieth of a second are 100 ms, which moves the golden log's times from
        // 1000 to 1100 and 1200.
        kzplat::AdvanceTicks(6);
        EngineBlock block{};
        DispatchExternCall(callback, &block);
    }
}

constexpr int16_t kRoutineList = 15001;

class DebugLog : public kztest::TempFolderTest {
protected:
    void SetUp() override {
        // The application's resources name the form events.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        // One byte is enough: the file only has to exist in the folder.
        std::ofstream(Path("Base.kzs")).put('x');
        fStructure = std::make_unique<StructureHere>(SpecOf(fFolder.Path(), "Base.kzs"));
        // Registers a raw pointer to an object that the fixture owns, so TearDown must unregister
        // it before fStructure is destroyed.
        SetOpenDatabaseFiles(fStructure.get());
        // Without an open database nothing is logged, whatever the level.
        AppState().databaseOpen = true;
        // Pins the time zone so that the header's time is the same on every machine.
        setenv("TZ", "UTC", 1);
        tzset();
        // This number is the "(1)" in the expected lines.
        fProcess.processNumber = 1;
        fProcess.free = 0;
        gCurrentProcessRecord = &fProcess;
        ClearPluginTables();
    }
    void TearDown() override {
        // The record is a member of the fixture, so the global pointer must be dropped before the
        // fixture goes away.
        gCurrentProcessRecord = nullptr;
        ClearPluginTables();
        ResetDebugLogger();
        SetDebugLogLevel(0);
        AppState().databaseOpen = false;
        SetOpenDatabaseFiles(nullptr);
        // Still -1 in tests that add no plug-in, which have nothing to close.
        if (fResFile > 0) CloseResFile(fResFile);
        ::unsetenv("KZ_APP_RSRC");
        kzplat::ResetForTest();
    }
    // A plug-in whose resource file holds its routine list.
    int16_t AddLoggedPlugin() {
        const FSSpec spec = SpecOf(fFolder.Path(), "Sampler.rsrc");
        EXPECT_EQ(CreateResourceFileOfSpec(&spec, 0x4B7A4D64, 0x72737263, 0, true), noErr);
        fResFile = OpenResourceFileOfSpec(&spec, fsRdWrPerm);
        EXPECT_NE(fResFile, -1);
        // Laid out as a 'STR#' resource: a two-byte count of 2, then "Hello(L;T)" with length 10
        // and "Call" with length 4. The count needs an explicit length because its first byte is
        // zero. The last length byte is a separate literal, as "\x04Ca" would be read as one
        // longer hex escape. The log shows only "Hello", without the parenthesised part.
        const std::string list = std::string("\x00\x02", 2) + "\x0aHello(L;T)" +
                                 "\x04"
                                 "Call";
        Handle h = NewHandle(static_cast<Size>(list.size()));
        std::memcpy(*h, list.data(), list.size());
        // AddResource writes to the current resource file, so the plug-in's file is made current
        // for that step and the earlier one is put back. Once added, the handle belongs to the
        // resource file and must not be disposed here.
        const int16_t saved = CurResFile();
        UseResFile(fResFile);
        AddResource(h, 0x53545223, kRoutineList, reinterpret_cast<const uint8_t*>("\0")); // 'STR#'
        UpdateResFile(fResFile);
        UseResFile(saved);
        const uint8_t name[] = "\x07Sampler";
        PluginEntry entry = MakePluginEntry(name, kRoutineList);
        entry.fBundle = 1;
        // Calls to the plug-in land directly in the test's function, with no bundle to load.
        entry.fEntryPoint = LoggedEntry;
        entry.fResourceFile = fResFile;
        return AddPlugin(entry);
    }
    std::unique_ptr<StructureHere> fStructure;
    taskuser fProcess;
    int16_t fResFile = -1;
};

// Written by hand from the log's format: the header on its own line, two messages (each left
// open, so the next line begins with an empty one), a command without callbacks, a command with
// two, then method, error-method and form lines.
TEST_F(DebugLog, TheLogEqualsItsGolden) {
    // Takes the level from the environment once, then removes the variable so that later tests do
    // not inherit it.
    setenv(kDebugLogVariable, "2", 1);
    InitDebugLogFromEnvironment();
    unsetenv(kDebugLogVariable);
    ASSERT_EQ(DebugLogLevel(), 2);
    const int16_t p = AddLoggedPlugin();
    LogPluginCall(p, -1, nullptr);
    // Sixty ticks are one second, hence [1000] on the next line.
    kzplat::AdvanceTicks(60);
    LogPluginCall(p, -5, nullptr);
    intptr_t result = 0;
    CallPluginRoutine(p, 1, nullptr, &GetPluginEntry(p)->fDataSlot, &result, false);
    // The first callback begins a new line while the command's line is open, so "Call" ends
    // without a full stop. Routine 1 has no callbacks, so its end puts the full stop right after
    // "Hello".
    CallPluginRoutine(p, 2, nullptr, &GetPluginEntry(p)->fDataSlot, &result, false);
    // A method's line is already ended when its name is written, so the full stop of LogMethodEnd
    // stands on a line of its own.
    LogMethodStart(reinterpret_cast<const uint8_t*>("\x04Main"));
    LogMethodEnd();
    LogOnErrCallStart();
    LogOnErrCallEnd();
    LogFormEvent(3, reinterpret_cast<const uint8_t*>("\x05Input"), 1);
    ResetDebugLogger();
    const std::string expected = "-- Startup on Wednesday, April 07, 2004 04:06:00 PM (0) --\r\n"
                                 " [0] (1) \tplugInName: Sampler; packMsg: PackMsgClientInit\r\n"
                                 "\r\n"
                                 " [1000] (1) \tplugInName: Sampler; packMsg: Unknown\r\n"
                                 "\r\n"
                                 " [1000] (1) \tplugInName: Sampler; cmd: Hello.\r\n"
                                 " [1000] (1) \tplugInName: Sampler; cmd: Call\r\n"
                                 " [1100] (1) \tplugInName: Sampler; externCall: -91.\r\n"
                                 " [1200] (1) \tplugInName: Sampler; externCall: -434.\r\n"
                                 " [1200] (1) meth: Main\r\n"
                                 ".\r\n"
                                 " [1200] (1) onErrCall\r\n"
                                 ".\r\n"
                                 " [1200] (1) form: [3]Input; event: On Load\r\n";
    EXPECT_EQ(ReadFile(Path(kDebugLogFileName)), expected);
}

TEST_F(DebugLog, LevelOneLogsCommandsButNoMessagesOrCallbacks) {
    SetDebugLogLevel(1);
    const int16_t p = AddLoggedPlugin();
    // Writes no line at level 1. The header still appears, followed directly by the command.
    LogPluginCall(p, -1, nullptr);
    intptr_t result = 0;
    // The two callbacks advance the clock by 200 ms, yet the line shows [0]: it is stamped when
    // the command starts. As they write no lines, the command's full stop follows its name.
    CallPluginRoutine(p, 2, nullptr, &GetPluginEntry(p)->fDataSlot, &result, false);
    ResetDebugLogger();
    EXPECT_EQ(ReadFile(Path(kDebugLogFileName)),
              "-- Startup on Wednesday, April 07, 2004 04:06:00 PM (0) --\r\n"
              " [0] (1) \tplugInName: Sampler; cmd: Call.\r\n");
}

// Callbacks are logged only at level 2 and only while a plug-in is current; the semaphore fast
// path is never logged.
TEST_F(DebugLog, CallbacksAreLoggedOnlyFromAPluginAndNotOnTheFastPath) {
    SetDebugLogLevel(2);
    const int16_t p = AddLoggedPlugin();
    EngineBlock block{};
    DispatchExternCall(-91, &block); // no plug-in current: the framework calling
    fProcess.currentPlugin = p;
    block = EngineBlock{};
    // A Pascal string holding the one-character name "a".
    block.fName[0] = 1;
    block.fName[1] = 'a';
    DispatchExternCall(602, &block); // the fast path
    block = EngineBlock{};
    // Shares its digits with the fast path above, but the negative number takes the logged way.
    DispatchExternCall(-602, &block);
    DispatchExternCall(1000, &block);
    fProcess.currentPlugin = 0;
    ResetDebugLogger();
    // The framework's callback writes no line, but its end closes the open header line.
    EXPECT_EQ(ReadFile(Path(kDebugLogFileName)),
              "-- Startup on Wednesday, April 07, 2004 04:06:00 PM (0) --.\r\n"
              " [0] (1) \tplugInName: Sampler; externCall: -602.\r\n"
              " [0] (1) \tplugInName: Sampler; externCall: 1000.\r\n");
}

TEST_F(DebugLog, AnIdleAreaCallIsNotLogged) {
    SetDebugLogLevel(2);
    const int16_t p = AddLoggedPlugin();
    // Routine 1 named as an area routine.
    UseResFile(fResFile);
    // Changes only the copy in memory. Byte 3 is the first letter of the first string, after two
    // count bytes and one length byte, so "Hello" becomes "_ello".
    Handle list = Get1Resource(0x53545223, kRoutineList);
    ASSERT_TRUE(list);
    (*list)[3] = '_';
    // Zeroed, so fWhat is 0, which the logger takes as idle.
    PA_Event event{};
    void* parameters[5] = {&event, nullptr, nullptr, nullptr, nullptr};
    LogPluginCall(p, 1, parameters); // idle: nothing
    LogPluginCall(p, 1, nullptr);    // no parameters: nothing
    event.fWhat = eAE_MouseDown;
    // LogPluginCall writes only the start of a command, so the expected text stops after the event
    // code, with neither full stop nor line end.
    LogPluginCall(p, 1, parameters);
    ResetDebugLogger();
    EXPECT_EQ(ReadFile(Path(kDebugLogFileName)),
              "-- Startup on Wednesday, April 07, 2004 04:06:00 PM (0) --\r\n"
              " [0] (1) \tplugInName: Sampler; cmd: _ello; eventCode: 1");
}

// The language's method runs reach the log by resource id: a project method logs its name and
// its end, a method outside the project list (a form's, say) logs nothing, and the error
// method's calls log theirs. Removed, the language logs nothing again.
TEST_F(DebugLog, ProjectMethodRunsAreLoggedByName) {
    Handle list = NewHandleClear(44 * 2);
    // Fills one 44-byte record: a Pascal name from byte 0 and the id in bytes 32 and 33, high byte
    // first. Id 1001 is 0x03E9, stored as 03 then E9. Names must stay within 31 characters to
    // leave the id alone.
    const auto put = [&](int i, const char* name, int16_t id) {
        uint8_t* r = reinterpret_cast<uint8_t*>(*list) + 44 * i;
        r[0] = static_cast<uint8_t>(std::strlen(name));
        std::memcpy(r + 1, name, r[0]);
        r[32] = static_cast<uint8_t>(id >> 8);
        r[33] = static_cast<uint8_t>(id);
    };
    put(0, "Main", 1001);
    put(1, "Totals of Orders", 1002);
    SetProjectMethodList(list, 2);
    SetDebugLogLevel(1);
    InstallMethodRunDebugLog();
    IMethodDebugLog& log = MethodDebugLog();
    // The outer method starts first and ends last. By then its line is long closed, so its end is
    // written as a line of its own, "end_meth", instead of a full stop.
    log.LogMethodStart(1002);
    log.LogMethodStart(1001);
    log.LogMethodEnd(1001);
    log.LogOnErrCallStart();
    log.LogOnErrCallEnd();
    log.LogMethodStart(7000); // not a project method
    log.LogMethodEnd(7000);
    log.LogMethodEnd(1002);
    RemoveMethodRunDebugLog();
    // Id 1001 is in the project list and was logged before, so silence here comes from the removal
    // and not from an unknown id.
    MethodDebugLog().LogMethodStart(1001);
    ResetDebugLogger();
    // The list must be withdrawn before its handle is disposed, or the language would keep a dead
    // handle.
    SetProjectMethodList(nullptr, 0);
    DisposeHandle(list);
    EXPECT_EQ(ReadFile(Path(kDebugLogFileName)),
              "-- Startup on Wednesday, April 07, 2004 04:06:00 PM (0) --\r\n"
              " [0] (1) meth: Totals of Orders\r\n"
              "\r\n" // the open line ends empty as a nested one begins
              " [0] (1) meth: Main\r\n"
              ".\r\n"
              " [0] (1) onErrCall\r\n"
              ".\r\n"
              " [0] (1) end_meth\r\n");
}

TEST_F(DebugLog, OffWithoutALevelOrAStructure) {
    SetDebugLogLevel(0);
    LogOnErrCallStart();
    SetDebugLogLevel(2);
    // The level is now 2, so only the closed database can hold the line back.
    AppState().databaseOpen = false;
    LogOnErrCallStart();
    ResetDebugLogger();
    EXPECT_EQ(access(Path(kDebugLogFileName).c_str(), F_OK), -1);
}

// A process whose no-logging flag is set logs nothing; the others log as before.
TEST_F(DebugLog, AProcessWithItsNoLoggingFlagLogsNothing) {
    SetDebugLogLevel(2);
    const int16_t p = AddLoggedPlugin();
    fProcess.noLogging = 1;
    LogPluginCall(p, -1, nullptr);
    LogOnErrCallStart();
    LogOnErrCallEnd();
    LogMethodStart(reinterpret_cast<const uint8_t*>("\x04Main"));
    LogMethodEnd();
    // Not even the header is written, so the file does not exist yet.
    EXPECT_EQ(access(Path(kDebugLogFileName).c_str(), F_OK), -1);
    taskuser other;
    other.processNumber = 2;
    other.free = 0;
    gCurrentProcessRecord = &other;
    LogOnErrCallStart();
    gCurrentProcessRecord = &fProcess;
    // The open line belongs to process 2. Had this call ended it, a full stop would follow
    // "onErrCall".
    LogOnErrCallEnd(); // the flagged process ends no line
    ResetDebugLogger();
    EXPECT_EQ(ReadFile(Path(kDebugLogFileName)),
              "-- Startup on Wednesday, April 07, 2004 04:06:00 PM (0) --\r\n"
              " [0] (2) onErrCall\r\n");
}

TEST_F(DebugLog, TheLevelComesFromTheEnvironment) {
    struct Row {
        const char* value;
        int32_t level;
    };
    // Only the exact texts "1" and "2" count. "3" comes right after "2", so it also shows that a
    // bad value resets the level to 0, and "12" shows that the whole text is compared, not just
    // its first character.
    for (const Row& row : {Row{"1", 1}, Row{"2", 2}, Row{"3", 0}, Row{"", 0}, Row{"12", 0}}) {
        setenv(kDebugLogVariable, row.value, 1);
        InitDebugLogFromEnvironment();
        EXPECT_EQ(DebugLogLevel(), row.level) << row.value;
    }
    unsetenv(kDebugLogVariable);
    InitDebugLogFromEnvironment();
    EXPECT_EQ(DebugLogLevel(), 0);
}

TEST_F(DebugLog, ALinkInItsPlaceIsNotFollowed) {
    const std::string target = Path("elsewhere.txt");
    std::ofstream(target) << "keep";
    // Puts a symbolic link where the log belongs. If the logger opened the file through it, "keep"
    // would be overwritten or extended.
    ASSERT_EQ(symlink(target.c_str(), Path(kDebugLogFileName).c_str()), 0);
    SetDebugLogLevel(1);
    LogOnErrCallStart();
    ResetDebugLogger();
    EXPECT_EQ(ReadFile(target), "keep");
}

TEST_F(DebugLog, TheFileIsOwnerWriteOnly) {
    SetDebugLogLevel(1);
    LogOnErrCallStart();
    ResetDebugLogger();
    struct stat info;
    ASSERT_EQ(stat(Path(kDebugLogFileName).c_str(), &info), 0);
    // The mask 0222 picks the three write bits, of which only the owner's, 0200, may be set. The
    // read bits are left out of the comparison.
    EXPECT_EQ(info.st_mode & 0222, 0200);
}

} // namespace
