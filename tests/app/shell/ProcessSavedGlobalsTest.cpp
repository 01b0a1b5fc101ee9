// Every per-process global, the registered ones too, survives switches per process.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <array>
#include <cstring>
#include <string>

#include "Bytes.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "access/AccessProcessState.h"
#include "dbfiles/PseudoResources.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"

namespace {

using kztest::PStr;
using kztest::ShellTest;

// Globals of a layer above the shell, bound to the fields by their owner.
int16_t gRuntimeError;
// This and the other pointers get made-up values such as 0x1000 + base, which are stored and
// compared but never followed here.
void* gFormWindow;
int16_t gInterpreterFlag16; // a 16-bit global kept in one byte
void* gMethodFrame;
Handle gContextHandle;
// A global the fields do not name.
std::array<uint8_t, 40> gExtra;

// The fields this test binds to its own globals above; every other field keeps its home in the
// registry.
bool BoundHere(SavedGlobal field) {
    // The list has to match the fields bound in SetUp. For a bound field left out here, the loop
    // in Apply would write its own value over the one just given to the global.
    return field == SavedGlobal::kRuntimeError || field == SavedGlobal::kCurrentFormWindow ||
           field == SavedGlobal::kInterpreterFlag || field == SavedGlobal::kCurrentMethodFrame ||
           field == SavedGlobal::kContextBlockHandle;
}

// A value of its own for each field of each process; small enough for the one-byte field.
uint64_t FieldValue(int16_t base, size_t field) {
    // Field 0 gets 110 in the process with base 100 and 60 in the one with base 50. The same field
    // always differs by 50 between the two, so a value left by the other process is seen.
    return static_cast<uint64_t>(base) + 10 + field;
}

// What one process expects to find after each of its turns: real objects for the port, files and
// table states, and a base for the rest.
struct Values {
    GrafPtr port;
    int16_t resFile;
    int16_t dataFile;
    int32_t position;
    ProcessTableStateArray* tableStates;
    int16_t base; // every plain value derives from it
};

// Gives every global the value that Holds later looks for; the two functions must use the same
// offsets from base. The offsets differ from one global to the next, so two globals swapped by a
// switch are found as well.
void Apply(const Values& v) {
    SetPort(v.port);
    UseResFile(v.resFile);
    gCurrentTableStates = v.tableStates;
    gAccessError = v.base;
    gLastError = static_cast<int16_t>(v.base + 1);
    // The byte-sized globals are compared without a cast in Holds, so base plus offset must stay
    // below 256; with base 100 the largest of these three is 104.
    gStopRequest = static_cast<uint8_t>(v.base + 2);
    gStorageFlag = static_cast<uint8_t>(v.base + 3);
    gEventDispatch = static_cast<uint8_t>(v.base + 4);
    gPseudoLastError = static_cast<int16_t>(v.base + 5);
    SetCurrentDataFile(v.dataFile, static_cast<uint16_t>(v.base + 6));
    // Both processes use the same open file, so its position is shared and has to be set again at
    // each switch.
    SetFPos(v.dataFile, fsFromStart, v.position);
    gRuntimeError = static_cast<int16_t>(v.base + 7);
    gFormWindow = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + v.base));
    // Base 100 gives 108, which survives being kept in one byte; a larger base could lose its high
    // bits.
    gInterpreterFlag16 = static_cast<int16_t>(v.base + 8);
    gMethodFrame = reinterpret_cast<void*>(static_cast<uintptr_t>(0x2000 + v.base));
    gContextHandle = reinterpret_cast<Handle>(static_cast<uintptr_t>(0x3000 + v.base));
    for (int i = 0; i < static_cast<int>(gExtra.size()); ++i)
        gExtra[static_cast<size_t>(i)] = static_cast<uint8_t>(v.base + i);
    // The fields without a binding keep their home here.
    for (size_t i = 0; i < static_cast<size_t>(SavedGlobal::kCount); ++i) {
        const auto field = static_cast<SavedGlobal>(i);
        if (!BoundHere(field)) SetSavedGlobalValue(field, FieldValue(v.base, i));
    }
}

::testing::AssertionResult Holds(const Values& v, taskuser* record) {
    // Returns an assertion result instead of a bool, so that a failure names the process by its
    // base and lists the unbound fields that changed.
    GrafPtr port = nullptr;
    GetPort(&port);
    // -1 is no valid position, so a GetFPos that fails cannot pass as a match.
    int32_t position = -1;
    GetFPos(v.dataFile, &position);
    bool extraOk = true;
    for (int i = 0; i < static_cast<int>(gExtra.size()); ++i)
        extraOk = extraOk && gExtra[static_cast<size_t>(i)] == static_cast<uint8_t>(v.base + i);
    std::string changedFields;
    for (size_t i = 0; i < static_cast<size_t>(SavedGlobal::kCount); ++i) {
        const auto field = static_cast<SavedGlobal>(i);
        if (!BoundHere(field) && GetSavedGlobalValue(field) != FieldValue(v.base, i))
            changedFields += " " + std::to_string(i);
    }
    const bool homesOk = changedFields.empty();
    // record is the process record the script saw on its first turn, so this also checks that the
    // switch came back to the right process.
    const bool ok =
        port == v.port && CurResFile() == v.resFile && gCurrentProcessRecord == record &&
        gCurrentTableStates == v.tableStates && gAccessError == v.base &&
        gLastError == v.base + 1 && gStopRequest == v.base + 2 && gStorageFlag == v.base + 3 &&
        gEventDispatch == v.base + 4 && gPseudoLastError == v.base + 5 &&
        CurrentDataFile() == v.dataFile && CurrentDataSegment() == v.base + 6 &&
        position == v.position && gRuntimeError == v.base + 7 &&
        gFormWindow == reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + v.base)) &&
        gInterpreterFlag16 == v.base + 8 &&
        gMethodFrame == reinterpret_cast<void*>(static_cast<uintptr_t>(0x2000 + v.base)) &&
        gContextHandle == reinterpret_cast<Handle>(static_cast<uintptr_t>(0x3000 + v.base)) &&
        extraOk && homesOk;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the globals of the process with base " << v.base << " changed across a switch"
           << (homesOk ? "" : "; unbound fields changed:" + changedFields);
}

class ProcessSavedGlobalsTest : public ShellTest {
protected:
    // Binds five named fields to this file's globals, then adds gExtra as plain bytes that no
    // field names. From here on a switch must save and restore them like the shell's own globals.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(
            RegisterSavedGlobal(SavedGlobal::kRuntimeError, &gRuntimeError, sizeof gRuntimeError));
        ASSERT_TRUE(
            RegisterSavedGlobal(SavedGlobal::kCurrentFormWindow, &gFormWindow, sizeof gFormWindow));
        ASSERT_TRUE(RegisterSavedGlobal(SavedGlobal::kInterpreterFlag, &gInterpreterFlag16,
                                        sizeof gInterpreterFlag16));
        ASSERT_TRUE(RegisterSavedGlobal(SavedGlobal::kCurrentMethodFrame, &gMethodFrame,
                                        sizeof gMethodFrame));
        ASSERT_TRUE(RegisterSavedGlobal(SavedGlobal::kContextBlockHandle, &gContextHandle,
                                        sizeof gContextHandle));
        ASSERT_TRUE(RegisterProcessGlobal(gExtra.data(), gExtra.size()));
    }
    void TearDown() override {
        ShellTest::TearDown();
        // The registry holds addresses of this file's globals, and a binding left behind would let
        // later tests in the same run write through them.
        ResetProcessGlobalsRegistry(); // the bindings are this test's
    }
};

TEST_F(ProcessSavedGlobalsTest, EveryValueSurvivesSwitchesPerProcess) {
    kztest::TempFolder folder("globals");
    ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(folder.Path("a.rsrc").c_str()));
    ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(folder.Path("b.rsrc").c_str()));
    const short resA = kzplat::OpenResFileAtPath(folder.Path("a.rsrc").c_str(), fsRdWrPerm);
    const short resB = kzplat::OpenResFileAtPath(folder.Path("b.rsrc").c_str(), fsRdWrPerm);
    ASSERT_GT(resA, 0);
    ASSERT_GT(resB, 0);
    // 4096 bytes put both positions, 1000 and 3000, inside the file.
    ASSERT_TRUE(kztest::WriteFileBytes(folder.Path("data"), kztest::Bytes(4096, 0)));
    FSRef ref;
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const uint8_t*>(folder.Path("data").c_str()),
                                   &ref, nullptr));
    FSSpec spec;
    ASSERT_EQ(noErr, FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr));
    int16_t data = 0;
    ASSERT_EQ(noErr, FSpOpenDF(&spec, fsRdWrPerm, &data));
    // The open data file whose current segment each process keeps.
    DataFileContext db;
    // A current data file can be kept only while a data file is open, as the next test shows, so
    // this must come before the processes run.
    SetOpenDataFile(&db);
    CGrafPtr portA = CreateNewPort();
    CGrafPtr portB = CreateNewPort();
    ProcessTableStateArray* statesA = NewProcessTableStateArray();
    ProcessTableStateArray* statesB = NewProcessTableStateArray();

    // The processes differ in port, resource file, position, table states and base, but share the
    // data file.
    const Values a{portA, resA, data, 1000, statesA, 100};
    const Values b{portB, resB, data, 3000, statesB, 50};
    int checks = 0;
    for (const Values* v : {&a, &b}) {
        // The script captures the address of its Values and a reference to checks. Both are locals
        // of this test, which is sound because the passes that run the scripts finish below,
        // before the test returns.
        ASSERT_GT(kztest::StartScriptedProcess(
                      "g",
                      [v, &checks] {
                          taskuser* me = gCurrentProcessRecord;
                          Apply(*v);
                          // The first turn's parameter list is not kept: the next turn
                          // starts without one.
                          YieldNow();
                          EXPECT_EQ(0u, GetSavedGlobalValue(SavedGlobal::kCurrentParameterList));
                          // The first switch cleared the parameter list field, and Holds expects
                          // FieldValue in it as in every other unbound field, so all values are
                          // set again.
                          Apply(*v);
                          // While one process waits in YieldNow the other gets its turn and its
                          // own values are put in place, so each return here follows a real change
                          // of the globals.
                          for (int i = 0; i < 3; ++i) {
                              YieldNow();
                              EXPECT_TRUE(Holds(*v, me));
                              ++checks;
                          }
                          return false;
                      }),
                  0);
    }
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }, 10);
    // Two processes with three checks each make 6. A script that never ran, or was still waiting
    // when the ten passes were used up, would leave the count short although no check had failed.
    EXPECT_EQ(6, checks);
    // db is a local, so the shell must let go of its address before the test ends.
    SetOpenDataFile(nullptr);
    FSClose(data);
    DisposePort(portA);
    DisposePort(portB);
    DisposeProcessTableStates(statesA);
    DisposeProcessTableStates(statesB);
    CloseResFile(resA);
    CloseResFile(resB);
}

TEST_F(ProcessSavedGlobalsTest, NoDataFileMeansNoPositioning) {
    ProcessSavedGlobals block{};
    DataFileContext db;
    SetOpenDataFile(&db);
    // A marker the save must leave as it is when there is no current file to ask for a position.
    block.dataFilePosition = 1234;
    ASSERT_TRUE(SaveProcessGlobals(&block));
    EXPECT_EQ(1234, block.dataFilePosition); // not read without a current file
    RestoreProcessGlobals(&block);
    EXPECT_EQ(0, CurrentDataFile());
    // Without an open data file there is no current one either.
    SetOpenDataFile(nullptr);
    // 7 is an invented reference number; restoring it with no open data file must give 0 and not
    // make 7 current.
    block.currentDataFile = 7;
    RestoreProcessGlobals(&block);
    EXPECT_EQ(0, CurrentDataFile());
    DisposeProcessSavedGlobals(&block);
}

TEST_F(ProcessSavedGlobalsTest, BindingsRefuseSizesTheFieldCannotHold) {
    int32_t wide = 0;
    // What is accepted depends on the field: four bytes are refused here but accepted for
    // kCommandShort, which in turn refuses three.
    EXPECT_FALSE(RegisterSavedGlobal(SavedGlobal::kCommandResultCell, &wide, sizeof wide));
    EXPECT_FALSE(RegisterSavedGlobal(SavedGlobal::kCommandShort, &wide, 3));
    EXPECT_TRUE(RegisterSavedGlobal(SavedGlobal::kCommandShort, &wide, sizeof wide));
    // kCount is the number of fields and so one past the last, which makes it no field to bind.
    EXPECT_FALSE(RegisterSavedGlobal(SavedGlobal::kCount, &wide, sizeof wide));
    EXPECT_FALSE(RegisterProcessGlobal(&wide, 0));
    // Plain byte ranges have limits too: 0 and 257 bytes are refused, while the 40 bytes of gExtra
    // are accepted in SetUp.
    EXPECT_FALSE(RegisterProcessGlobal(&wide, 257));
    // wide is a local, so its binding must not outlast the test; a null address with size 0 is
    // accepted where other odd sizes are refused.
    EXPECT_TRUE(RegisterSavedGlobal(SavedGlobal::kCommandShort, nullptr, 0));
}

TEST_F(ProcessSavedGlobalsTest, TheMethodContextSubsetIsPutBack) {
    // The address of gExtra serves only as a pointer value that is easy to recognise.
    SetSavedGlobalPointer(SavedGlobal::kCurrentContextBlock, &gExtra);
    SetSavedGlobalValue(SavedGlobal::kCurrentCommandNumber, 77);
    // Set directly, because SetUp bound kContextBlockHandle to this global and the save has to
    // read it from there.
    gContextHandle = reinterpret_cast<Handle>(&gExtra);
    MethodContextGlobals kept{};
    SaveMethodContextGlobals(&kept);
    SetSavedGlobalPointer(SavedGlobal::kCurrentContextBlock, nullptr);
    SetSavedGlobalValue(SavedGlobal::kCurrentCommandNumber, 0);
    gContextHandle = nullptr;
    // Changed after the save, so a restore that reached beyond the subset would undo the 5. The
    // field is bound, which is why the value is read back from gRuntimeError.
    SetSavedGlobalValue(SavedGlobal::kRuntimeError, 5); // not of the subset
    RestoreMethodContextGlobals(&kept);
    EXPECT_EQ(&gExtra, GetSavedGlobalPointer<void>(SavedGlobal::kCurrentContextBlock));
    EXPECT_EQ(77u, GetSavedGlobalValue(SavedGlobal::kCurrentCommandNumber));
    EXPECT_EQ(reinterpret_cast<Handle>(&gExtra), gContextHandle);
    EXPECT_EQ(5, gRuntimeError);
}

} // namespace
