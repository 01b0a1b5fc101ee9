// What the tests of the record form's event handler share: a structure with one table whose
// forms list names the fixture form (compiled from its text by the form compiler), a process
// with table states and "OnErr" as its error method, a window, and a record form context on
// the table; methods run through a recording line evaluator.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "TempFolder.h"
#include "access/ProcessTableState.h"
#include "forms/execution/saisierec.h"
#include "language/LineExecution.h"

class taskuser;
class VDBTableContext;
class VFormObject_Control;

namespace kztest {

// The fixture form: page 0 shows a title on every page, pages 1 and 2 one variable each. Its
// mask enables form events 10 (outside call), 24 (unload) and 29 (resize).
extern const char* const kFixtureForm;
constexpr int16_t kFixtureFormId = 5000;
constexpr int16_t kFormMethodId = 9001;
constexpr int16_t kErrorMethodId = 1002;

// Records every method line run as "method <id> event <code>" and then calls the hook.
class RecordingEvaluator final : public ILineEvaluator {
public:
    void RunLine(Handle line, bool statement, ValueCell& result, MethodContext& context) override;
    std::vector<std::string>* trace = nullptr;
    std::function<void(const MethodContext&)>* hook = nullptr;
};

// The record form of the tests: its form method is the test's one recorded line.
class TestRecordForm final : public saisierec {
public:
    explicit TestRecordForm(Handle table);
    void GiveFormMethod();
    // Makes the context a list form over the table context, which it retains.
    void ShowAsList(VDBTableContext* tableContext);
};

EventRecord MakeEvent(uint16_t what, uint32_t message = 0, uint16_t modifiers = 0);

class FormEventFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The text of the form the structure holds (the fixture form unless a test names another).
    virtual const char* FormText() const { return kFixtureForm; }

    void AddResource(ResType type, int16_t id, const Bytes& bytes);
    // Sends the event to the context; the event as the handler left it goes to fLast.
    void Send(uint16_t what, uint32_t message = 0, uint16_t modifiers = 0);
    // Opens the form (it must become live), gives it its form method and clears the trace.
    void Open();
    // The context becomes a new one, without a form number, on a table that has no forms.
    void UseTableWithoutForms();
    // The control objects of the context's page, in the page's order.
    std::vector<VFormObject_Control*> Objects() const;
    // Where the focused object stands in Objects(); -1 when none of them has the focus.
    int FocusedIndex() const;
    // The global point of a point of the window's port; the current port stays.
    Point WindowToGlobal(Point local) const;

    TempFolder fFolder;
    std::unique_ptr<ApplicationResourcesInChain> fResources;
    int16_t fRef = 0;
    Handle fDescriptor = nullptr;
    Handle fFormlessDescriptor = nullptr;
    Handle fMethods = nullptr;
    taskuser* fRecord = nullptr;
    ProcessTableStateArray* fStates = nullptr;
    RecordingEvaluator fEvaluator;
    std::vector<std::string> fTrace;
    std::function<void(const MethodContext&)> fOnLine;
    WindowRef fWindow = nullptr;
    WindowRef fOther = nullptr;
    TestRecordForm* fContext = nullptr;
    EventRecord fLast{};
};

// The fixture with the form object services and contexts installed around it, so that the
// opened form's page has its runtime objects, and the window table open.
class FormObjectsFixture : public FormEventFixture {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace kztest
