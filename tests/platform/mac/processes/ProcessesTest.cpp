/*
 * Checks the process list, Apple event descriptors and the sending of a show-items event to the
 * desktop process. The process tests walk a list that holds the running program and then the
 * desktop; the number found that way becomes the target address of the events. SendTest builds a
 * whole event around a file's FSSpec, sends it and reads back what kzplat::Launches recorded. An
 * opener is started only when KZ_ALLOW_LAUNCH is "1", and it is looked up through PATH, so these
 * tests change the environment and put it back afterwards. Front process and launch record are
 * shared state that kzplat::ResetForTest clears.
 */
#include <gtest/gtest.h>
#include <kzmac/AppleEvents.h>
#include <kzmac/Files.h>
#include <kzmac/Processes.h>
#include <kzmac/Test.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr DescType kText = 0x54455854;   // 'TEXT'
constexpr DescType kUtf8 = 0x75746638;   // 'utf8'
constexpr DescType kLong = 0x6C6F6E67;   // 'long'
constexpr AEKeyword kKey1 = 0x6B776431;  // 'kwd1'
constexpr AEKeyword kNoKey = 0x6E6F6E65; // 'none'

// Turns a code into its four letters, high byte first, so that a failed comparison prints readable
// text: 0x54455854 gives 54, 45, 58, 54, which is "TEXT".
std::string Code(OSType code) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((code >> shift) & 0xFF);
    return s;
}

// Finds the desktop by position: from kNoProcess the first step lands on the current process and
// the second on the desktop. It relies on the order that the walk test below checks.
ProcessSerialNumber Desktop() {
    ProcessSerialNumber psn = {0, kNoProcess};
    EXPECT_EQ(GetNextProcess(&psn), noErr);
    EXPECT_EQ(GetNextProcess(&psn), noErr);
    return psn;
}

TEST(Processes, WalkMeetsTheCurrentProcessThenTheDesktopThenEnds) {
    ProcessSerialNumber psn = {0, kNoProcess};
    const OSType expected[] = {kKzDefaultProcessSignature, kKzDesktopSignature};
    for (OSType signature : expected) {
        ASSERT_EQ(GetNextProcess(&psn), noErr);
        ProcessInfoRec info{};
        // The caller states the size of the record before the call. The name and spec pointers
        // stay null here, so only the plain fields are looked at.
        info.processInfoLength = sizeof info;
        ASSERT_EQ(GetProcessInformation(&psn, &info), noErr);
        EXPECT_EQ(Code(info.processSignature), Code(signature));
        EXPECT_EQ(std::memcmp(&info.processNumber, &psn, sizeof psn), 0);
    }
    // Stepping past the last process also sets the number back to kNoProcess, so the same variable
    // could start a new walk.
    EXPECT_EQ(GetNextProcess(&psn), procNotFound);
    EXPECT_EQ(psn.highLongOfPSN, 0u);
    EXPECT_EQ(psn.lowLongOfPSN, static_cast<uint32_t>(kNoProcess));
}

TEST(Processes, CurrentProcessIsTheRunningProgramUnderEachOfItsNumbers) {
    ProcessSerialNumber current;
    ASSERT_EQ(GetCurrentProcess(&current), noErr);
    EXPECT_EQ(current.highLongOfPSN, 0u);
    EXPECT_EQ(current.lowLongOfPSN, static_cast<uint32_t>(getpid()));
    // The running program has two numbers, its process id and the constant kCurrentProcess.
    // SameProcess must treat them as equal although their bytes differ.
    const ProcessSerialNumber alias = {0, kCurrentProcess};
    Boolean same = false;
    ASSERT_EQ(SameProcess(&current, &alias, &same), noErr);
    EXPECT_TRUE(same);
    const ProcessSerialNumber desktop = Desktop();
    ASSERT_EQ(SameProcess(&current, &desktop, &same), noErr);
    EXPECT_FALSE(same);

    Str31 name = {0};
    FSSpec spec{};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    info.processName = name;
    info.processAppSpec = &spec;
    ASSERT_EQ(GetProcessInformation(&alias, &info), noErr);
    const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
    // A Str31 keeps its length in byte 0 and has room for 31 characters, so a longer program name
    // is expected to arrive cut. The spec checked below must still lead to the file with its full
    // name.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), exe.substr(0, 31));
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    uint8_t path[4096];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    EXPECT_EQ(fs::path(reinterpret_cast<char*>(path)).filename().string(), exe);
}

TEST(Processes, UnknownNumbersAndNullArgumentsAreRefused) {
    const ProcessSerialNumber unknown = {7, 7};
    // A copy, because GetNextProcess writes to its argument while unknown has to stay {7, 7} for
    // the later calls.
    ProcessSerialNumber walk = unknown;
    ProcessInfoRec info{};
    // Starts as true so that the false expected below proves SameProcess wrote a result even
    // though it failed. Equal but unknown numbers do not count as the same process.
    Boolean same = true;
    EXPECT_EQ(GetNextProcess(&walk), paramErr);
    EXPECT_EQ(GetProcessInformation(&unknown, &info), procNotFound);
    EXPECT_EQ(SameProcess(&unknown, &unknown, &same), procNotFound);
    EXPECT_FALSE(same);
    EXPECT_EQ(SetFrontProcess(&unknown), procNotFound);
    EXPECT_EQ(GetNextProcess(nullptr), paramErr);
    // The number is unknown as well, so paramErr rather than procNotFound shows that the null
    // record is noticed first.
    EXPECT_EQ(GetProcessInformation(&unknown, nullptr), paramErr);
}

TEST(Processes, FrontProcessFollowsSetFrontProcessUntilReset) {
    ProcessSerialNumber front, current;
    GetCurrentProcess(&current);
    ASSERT_EQ(GetFrontProcess(&front), noErr);
    EXPECT_EQ(std::memcmp(&front, &current, sizeof front), 0);
    const ProcessSerialNumber desktop = Desktop();
    ASSERT_EQ(SetFrontProcess(&desktop), noErr);
    GetFrontProcess(&front);
    EXPECT_EQ(std::memcmp(&front, &desktop, sizeof front), 0);
    kzplat::ResetForTest();
    GetFrontProcess(&front);
    EXPECT_EQ(std::memcmp(&front, &current, sizeof front), 0);
}

TEST(AppleEventDescriptors, ParametersRoundTripAndReplaceByKeyword) {
    const ProcessSerialNumber desktop = Desktop();
    AEAddressDesc target;
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &desktop, sizeof desktop, &target), noErr);
    AppleEvent event;
    ASSERT_EQ(AECreateAppleEvent(kAEMiscStandards, kAEMakeObjectsVisible, &target,
                                 kAutoGenerateReturnID, kAnyTransactionID, &event),
              noErr);
    EXPECT_EQ(event.descriptorType, static_cast<DescType>(typeAppleEvent));

    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    // The lengths passed below, 5, 7 and 1, leave out the terminating zero, so the items hold bare
    // text.
    const char a[] = "first", b[] = "second!", c[] = "x";
    // Index 0 means append, whatever the list's length.
    ASSERT_EQ(AEPutPtr(&list, 0, kText, a, 5), noErr);
    ASSERT_EQ(AEPutPtr(&list, 2, kText, b, 7), noErr); // one past the end appends
    ASSERT_EQ(AEPutPtr(&list, 1, kUtf8, c, 1), noErr); // replaces the first
    // The list has two items, so 3 would still append, but 4 would leave a gap and is refused, as
    // is a negative index.
    EXPECT_EQ(AEPutPtr(&list, 4, kText, a, 5), errAEIllegalIndex);
    EXPECT_EQ(AEPutPtr(&list, -1, kText, a, 5), errAEIllegalIndex);
    ASSERT_EQ(AEPutParamDesc(&event, keyDirectObject, &list), noErr);
    const int32_t number = 42;
    AEDesc other;
    ASSERT_EQ(AECreateDesc(kLong, &number, 4, &other), noErr);
    ASSERT_EQ(AEPutParamDesc(&event, kKey1, &other), noErr);
    ASSERT_EQ(AEPutParamDesc(&event, kKey1, &other), noErr); // replaced, not doubled

    AEDesc back;
    // A list is not coerced to a 'long'. The refusal differs from the one for a keyword that is
    // absent, so a caller can tell a wrong type from a missing parameter.
    EXPECT_EQ(AEGetParamDesc(&event, keyDirectObject, kLong, &back), errAECoercionFail);
    EXPECT_EQ(AEGetParamDesc(&event, kNoKey, typeWildCard, &back), errAEDescNotFound);
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeAEList, &back), noErr);
    long count = 0;
    ASSERT_EQ(AECountItems(&back, &count), noErr);
    ASSERT_EQ(count, 2);
    // The order after the replacement: "x" took the place of "first" at index 1 and brought its
    // own type with it, while "second!" stayed at 2.
    const struct {
        DescType type;
        std::string text;
    } items[] = {{kUtf8, "x"}, {kText, "second!"}};
    for (long i = 1; i <= count; ++i) {
        char buffer[16] = {0};
        DescType type = 0;
        Size actual = 0;
        ASSERT_EQ(
            AEGetNthPtr(&back, i, typeWildCard, nullptr, &type, buffer, sizeof buffer, &actual),
            noErr);
        EXPECT_EQ(type, items[i - 1].type);
        // The length comes from actual, not from a terminating zero, since none was stored.
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(actual)), items[i - 1].text);
    }
    // back owns a copy of the list, which must be released before the variable is filled again.
    AEDisposeDesc(&back);
    ASSERT_EQ(AEGetParamDesc(&event, kKey1, typeWildCard, &back), noErr);
    int32_t got = 0;
    ASSERT_EQ(AEGetDescData(&back, &got, 4), noErr);
    EXPECT_EQ(got, 42);
    for (AEDesc* d : {&back, &other, &list, &event, &target})
        AEDisposeDesc(d);
}

TEST(AppleEventDescriptors, RefusesRecordsFactoringAndNonEvents) {
    AEDescList list;
    EXPECT_EQ(AECreateList(nullptr, 0, true, &list), paramErr);
    // list was never initialised, so a null handle here shows that the failing call cleared it.
    EXPECT_EQ(list.dataHandle, nullptr);
    const int x = 0;
    // A prefix shared by the items, which is what the first two arguments describe, is refused
    // even for a plain list.
    EXPECT_EQ(AECreateList(&x, 4, false, &list), paramErr);
    AEDesc plain;
    ASSERT_EQ(AECreateDesc(kLong, &x, 4, &plain), noErr);
    EXPECT_EQ(AEPutParamDesc(&plain, keyDirectObject, &plain), errAEWrongDataType);
    EXPECT_EQ(
        AESend(&plain, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        errAEWrongDataType);
    // The type claims an event but the handle points at a local variable. The type check lets it
    // through, so the handle itself has to be recognised as not belonging to a descriptor, hence
    // the different error.
    AEDesc forged = {typeAppleEvent, reinterpret_cast<Handle>(&plain)};
    EXPECT_EQ(AESend(&forged, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr),
              errAENotAEDesc);
    AEDisposeDesc(&plain);
    EXPECT_TRUE(kzplat::Launches().empty());
}

// A folder with one file and, on request, a stand-in opener that writes down its arguments.
class SendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name holds a space, both kinds of quote and a semicolon, so a path that is split or
        // quoted along the way would not compare equal to fFile.
        fFile = fDir + "/a b'\";c";
        std::ofstream(fFile) << "x";
        const char* path = std::getenv("PATH");
        fSavedPath = path ? path : "";
    }
    void TearDown() override {
        // The environment belongs to the whole test program. A leftover permission or PATH would
        // let a later test start an opener or keep it from finding one.
        unsetenv("KZ_ALLOW_LAUNCH");
        setenv("PATH", fSavedPath.c_str(), 1);
    }
    // Puts a script named xdg-open in a folder that becomes the whole PATH, so the desktop's real
    // opener cannot be found. The script writes its argument count and then its first argument,
    // one per line. It gets by with an absolute /bin/sh and the shell's own printf, as no other
    // command is reachable.
    void InstallOpener() {
        fs::create_directory(fDir + "/bin");
        const std::string script = fDir + "/bin/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << fDir
                              << "/bin/args'\n";
        chmod(script.c_str(), 0700);
        setenv("PATH", (fDir + "/bin").c_str(), 1);
    }
    std::string OpenerArgs() {
        std::ifstream in(fDir + "/bin/args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Goes from path to FSRef to FSSpec. The file must already exist, and the result is good only
    // until the next ResetForTest.
    FSSpec SpecOf(const std::string& path) {
        FSRef ref;
        FSSpec spec{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr),
                  noErr);
        EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
        return spec;
    }
    // A show-items event to psn with the FSSpec in a one-item list.
    OSErr SendShow(const ProcessSerialNumber& psn, const FSSpec& spec) {
        AEAddressDesc target;
        AppleEvent event;
        AEDescList list;
        AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &target);
        AECreateAppleEvent(kAEMiscStandards, kAEMakeObjectsVisible, &target, kAutoGenerateReturnID,
                           kAnyTransactionID, &event);
        AECreateList(nullptr, 0, false, &list);
        AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec);
        AEPutParamDesc(&event, keyDirectObject, &list);
        // The reply starts with a made-up handle, so finding null afterwards proves that AESend
        // overwrote it. SendShow is also called for sends that fail, so this holds for them too.
        AppleEvent reply = {typeWildCard, reinterpret_cast<Handle>(this)};
        const OSErr err = AESend(&event, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout,
                                 nullptr, nullptr);
        EXPECT_EQ(reply.dataHandle, nullptr);
        for (AEDesc* d : {&list, &event, &target})
            AEDisposeDesc(d);
        return err;
    }
    // The file URL of the folder, by hand.
    std::string FolderURL() const { return "file://" + fDir; }

    // Members are initialised in the order they are declared, so fTemp has to stay ahead of fDir,
    // which asks it for the path.
    kztest::TempFolder fTemp{"kzae"};
    std::string fDir = fTemp.Path();
    std::string fFile, fSavedPath;
};

TEST_F(SendTest, ShowItemsToTheDesktopIsRecordedAndSpawnsNothingUnlessAllowed) {
    InstallOpener();
    // Nothing but exactly "1" allows a launch: unset, "0" and other words do not, and "11" would
    // catch a test of the first character alone.
    for (const char* allow : {static_cast<const char*>(nullptr), "0", "yes", "11"}) {
        kzplat::ResetForTest();
        const FSSpec spec = SpecOf(fFile); // directory ids do not outlive a reset
        if (allow)
            setenv("KZ_ALLOW_LAUNCH", allow, 1);
        else
            unsetenv("KZ_ALLOW_LAUNCH");
        ASSERT_EQ(SendShow(Desktop(), spec), noErr);
        const auto& launches = kzplat::Launches();
        ASSERT_EQ(launches.size(), 1u);
        const auto& entry = launches[0];
        EXPECT_EQ(entry.eventClass, static_cast<OSType>(kAEMiscStandards));
        EXPECT_EQ(entry.eventID, static_cast<OSType>(kAEMakeObjectsVisible));
        ASSERT_EQ(entry.items.size(), 1u);
        EXPECT_EQ(std::memcmp(&entry.items[0], &spec, sizeof spec), 0);
        ASSERT_EQ(entry.paths.size(), 1u);
        EXPECT_EQ(entry.paths[0], fFile);
        ASSERT_EQ(entry.targets.size(), 1u);
        // The target is the folder that holds the item, not the item itself, while paths keeps the
        // item's full path.
        EXPECT_EQ(entry.targets[0], FolderURL());
        EXPECT_TRUE(entry.pids.empty());
    }
    EXPECT_FALSE(fs::exists(fDir + "/bin/args"));
}

TEST_F(SendTest, AllowedLaunchRunsTheOpenerWithOneArgumentAndNoShell) {
    InstallOpener();
    setenv("KZ_ALLOW_LAUNCH", "1", 1);
    // The holding folder's name needs escaping in the URL and would split in a shell.
    const std::string folder = fDir + "/sh ow;touch pwned'\"";
    fs::create_directory(folder);
    std::ofstream(folder + "/item") << "x";
    ASSERT_EQ(SendShow(Desktop(), SpecOf(folder + "/item")), noErr);
    const auto& entry = kzplat::Launches().at(0);
    ASSERT_EQ(entry.pids.size(), 1u);
    int status = 0;
    // Waiting comes before reading the opener's output, because the script runs as a separate
    // process and may not have written its file yet. It also reaps the child.
    ASSERT_EQ(waitpid(entry.pids[0], &status, 0), entry.pids[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Space becomes %20, the semicolon %3B, the single quote %27 and the double quote %22, while
    // slashes stay as separators.
    const std::string url = "file://" + fDir + "/sh%20ow%3Btouch%20pwned%27%22";
    EXPECT_EQ(entry.targets.at(0), url);
    // The leading 1 is the script's argument count: the URL arrived whole, not split at a space.
    EXPECT_EQ(OpenerArgs(), "1\n" + url + "\n");
    // Had a shell run the folder's name, "touch pwned" would have left a file in the working
    // directory or, failing that, the temporary folder.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(fDir + "/pwned"));
}

TEST_F(SendTest, AllowedLaunchWithoutAnOpenerFails) {
    fs::create_directory(fDir + "/empty");
    setenv("PATH", (fDir + "/empty").c_str(), 1);
    setenv("KZ_ALLOW_LAUNCH", "1", 1);
    // An empty folder as the whole PATH leaves no opener to find. The send reports the failure,
    // yet the event stays recorded, without a process id.
    EXPECT_EQ(SendShow(Desktop(), SpecOf(fFile)), connectionInvalid);
    ASSERT_EQ(kzplat::Launches().size(), 1u);
    EXPECT_TRUE(kzplat::Launches()[0].pids.empty());
}

TEST_F(SendTest, EventsToOtherProcessesAreNotRecorded) {
    const FSSpec spec = SpecOf(fFile);
    // The current process exists but does not handle the event; {9, 9} does not exist at all. The
    // two errors keep these cases apart.
    const struct {
        ProcessSerialNumber psn;
        OSErr expected;
    } cases[] = {
        {{0, kCurrentProcess}, errAEEventNotHandled},
        {{9, 9}, procNotFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendShow(c.psn, spec), c.expected);
    EXPECT_TRUE(kzplat::Launches().empty());
}

TEST_F(SendTest, ResetClearsTheRecord) {
    ASSERT_EQ(SendShow(Desktop(), SpecOf(fFile)), noErr);
    EXPECT_EQ(kzplat::Launches().size(), 1u);
    kzplat::ResetForTest();
    EXPECT_TRUE(kzplat::Launches().empty());
}

} // namespace
