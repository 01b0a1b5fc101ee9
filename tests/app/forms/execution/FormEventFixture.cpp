/*
 * Builds a small database structure, process, window and record form context in memory, then feeds
 * events to the form's handler and notes which methods run. SetUp fills the global state that the
 * handler reads, and TearDown takes it apart again, starting with the context. Tests normally call
 * Open first and then Send, reading the results from fTrace and fLast. Method lines are never
 * really evaluated: the recording evaluator writes down the method and event and calls the test's
 * hook.
 */
#include "FormEventFixture.h"
#include "storage/StorageServices.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <cstring>

#include "FormText.h"
#include "PascalStrings.h"
#include "TestLineEvaluator.h"
#include "access/AccessProcessState.h"
#include "access/TableContexts.h"
#include "access/VSecurityManager.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/FormLoading.h"
#include "forms/execution/FormExecutionServices.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormContext.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/LineChecks.h"
#include "language/MethodContext.h"
#include "language/MethodLookup.h"
#include "language/Modules.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace kztest {

// The mask's first word is 0x400 (bit 10) plus 0x01000000 (bit 24) plus 0x20000000 (bit 29); the
// second word is empty.
const char* const kFixtureForm = "form formObjectName=\"Entry\" eventMask=0x21000400,0x00000000\n"
                                 "page\n"
                                 "text bounds=4,4,20,200 text=\"Customer\"\n"
                                 "page\n"
                                 "variable bounds=30,10,50,200 name=\"v1\" variableName=\"v1\"\n"
                                 "page\n"
                                 "variable bounds=30,10,50,200 name=\"v2\" variableName=\"v2\"\n";

namespace {

// The resource type of forms ('FOKz').
constexpr ResType kFormType = 0x464F4B7A;

// The error method's one line; no other method has lines.
int16_t LoadTestMethod(int16_t id, Handle* lines, int16_t* count) {
    if (id != kErrorMethodId) return kLineCorrupt;
    *lines = MethodLinesOf(nullptr, {"onerr"});
    *count = -1;
    return 0;
}
void ReleaseTestMethod(int16_t) {}
const MethodResourceLoader kTestLoader = {LoadTestMethod, ReleaseTestMethod};

// A forms list with one entry: the name, the 'FOKz' id and the form method id.
Bytes FormsList(const std::string& name, int16_t id, int16_t methodId) {
    // Both parts start zeroed, so only the fields written here are set. The name is stored with a
    // length byte in front: "Entry" puts 5 in byte 0 and its letters in bytes 1 to 5. It must end
    // before kFormEntryIdAt, or the ids written afterwards would overwrite it.
    Bytes b(kFormsListHeaderSize, 0);
    Store16BE(b.data(), 1);
    Bytes e(kFormEntrySize, 0);
    e[0] = uint8_t(name.size());
    std::memcpy(e.data() + 1, name.data(), name.size());
    Store16BE(e.data() + kFormEntryIdAt, uint16_t(id));
    Store16BE(e.data() + kFormEntryMethodIdAt, uint16_t(methodId));
    b.insert(b.end(), e.begin(), e.end());
    return b;
}

} // namespace

// The line and the result are left alone; only the context is read. The trace entry is added
// before the hook runs, so a hook that looks at the trace finds its own call there. Either pointer
// may be null, and the hook may be an empty function.
void RecordingEvaluator::RunLine(Handle, bool, ValueCell&, MethodContext& context) {
    if (trace)
        trace->push_back("method " + std::to_string(context.methodNumber) + " event " +
                         std::to_string(context.eventCode));
    if (hook && *hook) (*hook)(context);
}

// VFormContext is a virtual base, so this most derived class has to construct it itself; the
// arguments saisierec would give it are not used.
TestRecordForm::TestRecordForm(Handle table)
    : VFormContext(GetOpenDataFile(), table, false), saisierec(GetOpenDataFile(), table) {}

void TestRecordForm::GiveFormMethod() {
    fFormMethodLines = MethodLinesOf(nullptr, {"formmethod"});
    fFormMethodLineCount = -1;
    fFormMethodId = kFormMethodId;
}

void TestRecordForm::ShowAsList(VDBTableContext* tableContext) {
    fListMode = 1;
    // Retaining before releasing keeps the table context alive when it is the one already held. A
    // null argument leaves list mode on with no table context.
    if (tableContext) tableContext->Retain();
    if (fTableContext) fTableContext->Release();
    fTableContext = tableContext;
}

EventRecord MakeEvent(uint16_t what, uint32_t message, uint16_t modifiers) {
    EventRecord e{};
    e.what = what;
    e.message = message;
    e.modifiers = modifiers;
    return e;
}

void FormEventFixture::SetUp() {
    ResetShellState();
    fResources = std::make_unique<ApplicationResourcesInChain>();
    CreatePseudoResManager();
    FSSpec spec;
    (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
    fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
    ASSERT_GT(fRef, 0);
    PseudoSetStructureFile(PseudoFindResFile(fRef));
    fDescriptor = NewHandleClear(30);
    // The number at offset 4 is the id of the table's forms list, so it must match the id 1 under
    // which the list is added below. The form is then found from the descriptor through list 1 to
    // form 5000.
    Store16BE(reinterpret_cast<uint8_t*>(*fDescriptor) + 4, 1);
    std::vector<uint8_t> stream;
    std::string error;
    ASSERT_TRUE(kzformtext::CompileFormText(FormText(), "fixture.form", &stream, &error)) << error;
    AddResource(kFormType, kFixtureFormId, Bytes(stream.begin(), stream.end()));
    AddResource(kFieldDisplayInfoType, 1, FormsList("Entry", kFixtureFormId, kFormMethodId));
    gLookManager = new VI_Manager;
    // Without an open structure the security manager grants every group: forms and tables may
    // be opened and read.
    MakeSecurityManager();
    InstallAccessStorageServices();
    // The sub-handlers reach the handler above them, and the shell the forms, as in the
    // application.
    InstallFormExecutionShellServices();

    fRecord = new taskuser;
    fRecord->processVariables = new VKzVariables;
    gCurrentProcessRecord = fRecord;
    fStates = NewProcessTableStateArray();
    gCurrentTableStates = fStates;
    gLanguageRuntimeError = 0;
    fEvaluator.trace = &fTrace;
    fEvaluator.hook = &fOnLine;
    SetLineEvaluator(&fEvaluator);
    SetMethodResourceLoader(&kTestLoader);
    fMethods = NewHandleClear(kProjectMethodEntrySize);
    uint8_t* method = reinterpret_cast<uint8_t*>(*fMethods);
    method[0] = 5;
    std::memcpy(method + 1, "OnErr", 5);
    Store16BE(method + kProjectMethodIdOffset, uint16_t(kErrorMethodId));
    // The list must be in place before the name index is built from it. An error then leads from
    // the process's "OnErr" to this entry, to id 1002, and through the test loader to the line
    // "onerr".
    SetProjectMethodList(fMethods, 1);
    BuildMethodNameIndex(true);
    fRecord->errorMethodFlag = 1;
    // Six bytes: the length 5 and the five letters, without the terminating zero.
    std::memcpy(fRecord->errorMethodName, "\x05OnErr", 6);

    const Rect bounds = {60, 60, 360, 460};
    fWindow = NewCWindow(nullptr, &bounds, PStr("Entry"), true, 0, reinterpret_cast<WindowRef>(-1),
                         false, 0);
    ASSERT_NE(fWindow, nullptr);
    // No table is in entry and no form is the base one.
    std::memset(gTablesInEntry, 0, sizeof gTablesInEntry);
    gBaseFormContext = nullptr;
    // The context is only prepared here; no event has reached it until a test calls Open or Send.
    fContext = new TestRecordForm(fDescriptor);
    fContext->window = fWindow;
    fContext->formNumber = 1;
}

void FormEventFixture::TearDown() {
    // The context takes a detail form still running with it.
    delete fContext;
    fContext = nullptr;
    if (fOther) DisposeWindow(fOther);
    if (fWindow) DisposeWindow(fWindow);
    DisposeFormStack(fRecord);
    std::memset(gTablesInEntry, 0, sizeof gTablesInEntry);
    gBaseFormContext = nullptr;
    SetLineEvaluator(nullptr);
    SetMethodResourceLoader(nullptr);
    // The list and its index are dropped before the handle they were made from is disposed.
    SetProjectMethodList(nullptr, 0);
    BuildMethodNameIndex(false);
    if (fMethods) DisposeHandle(fMethods);
    SetCurrentMethodContext(nullptr);
    gCurrentTableStates = nullptr;
    DisposePtr(reinterpret_cast<Ptr>(fStates));
    gCurrentProcessRecord = nullptr;
    // The variables are reference counted, so the fixture gives up its reference instead of
    // deleting them.
    fRecord->processVariables->Release();
    delete fRecord;
    gLanguageRuntimeError = 0;
    delete gLookManager;
    gLookManager = nullptr;
    RemoveFormExecutionShellServices();
    RemoveAccessStorageServices();
    DestroySecurityManager();
    DisposeHandle(fDescriptor);
    if (fFormlessDescriptor) DisposeHandle(fFormlessDescriptor);
    fFormlessDescriptor = nullptr;
    ResetPseudoResources();
    fResources.reset();
    ClearFormsOpenedDuringStop();
    ResetShellState();
}

void FormEventFixture::AddResource(ResType type, int16_t id, const Bytes& bytes) {
    PseudoAddResource(NewHandleWith(bytes), type, id);
    ASSERT_EQ(gPseudoLastError, noErr);
}

void FormEventFixture::Send(uint16_t what, uint32_t message, uint16_t modifiers) {
    EventRecord e = MakeEvent(what, message, modifiers);
    HandleFormWindowEvent(fContext, &e);
    // Copied after the call, so that a test sees any change the handler made to the event.
    fLast = e;
}

void FormEventFixture::UseTableWithoutForms() {
    // Its forms list id names no resource of the structure.
    if (!fFormlessDescriptor) fFormlessDescriptor = NewHandleClear(30);
    ASSERT_NE(nullptr, fFormlessDescriptor);
    Store16BE(reinterpret_cast<uint8_t*>(*fFormlessDescriptor) + 4, 2);
    // The old context is deleted before its replacement is made, so pointers a test took from it
    // or its page are no longer valid.
    delete fContext;
    fContext = new TestRecordForm(fFormlessDescriptor);
    fContext->window = fWindow;
    fContext->formNumber = 0;
}

// Follows the page's chain of records. Records whose runtime object is not a control are skipped,
// so an index into the result is not a position in the chain. The context must exist.
std::vector<VFormObject_Control*> FormEventFixture::Objects() const {
    std::vector<VFormObject_Control*> objects;
    for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
        if (auto* o =
                dynamic_cast<VFormObject_Control*>(FromRef32As<VFormObject>((*r)->runtimeObject)))
            objects.push_back(o);
    return objects;
}

int FormEventFixture::FocusedIndex() const {
    const auto objects = Objects();
    for (size_t i = 0; i < objects.size(); ++i)
        if (fContext->focusObject == objects[i]->GetRecord()) return int(i);
    return -1;
}

// LocalToGlobal works on the current port, so the window's port is set for the call and the
// caller's put back. With the window at 60, 60 and its origin unmoved, the local point v 30, h 10
// becomes v 90, h 70.
Point FormEventFixture::WindowToGlobal(Point local) const {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(fWindow));
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
}

void FormEventFixture::Open() {
    Send(FormMessage::OpenForm);
    ASSERT_TRUE(fContext->live);
    ASSERT_NE(nullptr, fContext->GetPageObjects());
    // The form method is given only after the open event, and the trace is then emptied, so a
    // test's trace starts with the events it sends itself.
    fContext->GiveFormMethod();
    fTrace.clear();
}

void FormObjectsFixture::SetUp() {
    InstallFormObjectServices();
    InstallFormObjectContexts();
    FormEventFixture::SetUp();
    // A failed assertion in the base setup only returns from that function, so the context is
    // checked before going on.
    ASSERT_NE(fContext, nullptr);
    ASSERT_TRUE(InitWindowTable());
}

void FormObjectsFixture::TearDown() {
    // The form and its objects are destroyed while the object services and contexts are still
    // installed.
    FormEventFixture::TearDown();
    DisposeWindowTable();
    RemoveFormObjectContexts();
    RemoveFormObjectServices();
}

} // namespace kztest
