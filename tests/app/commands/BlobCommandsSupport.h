// What the BLOB command tests share: a process with its own variables, the commands run by
// number through the dispatcher with parameter records as the command call makes them, the
// alerts the commands show recorded instead of shown, and the OK flag read back.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "access/AccessServices.h"
#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/CommandDispatcher.h"
#include "commands/CommandState.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/QueryVariables.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/ValueCell.h"

namespace kztest {

// The defaulted comparison lets a test compare whole lists, so the number and order of alerts
// count as well as their contents.
struct ShownAlert {
    int16_t item;
    OSErr error;
    bool operator==(const ShownAlert&) const = default;
};

// Records the alerts; the rest answers as the defaults do.
class RecordedAlerts : public ICommandDialogs {
public:
    void ErrorAlertOS(int16_t item, OSErr err) override { shown.push_back({item, err}); }
    void ErrorAlertFile(int16_t item, OSErr err, ConstStr255Param name) override {
        shown.push_back({item, err});
        // A Pascal string holds its length in byte 0 and its characters from byte 1.
        fileName.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    std::vector<ShownAlert> shown;
    std::string fileName;
};

// Owns everything the parameter slots point to, so a slot stays valid until the test ends and can
// be used in several runs.
class BlobCommandsTest : public LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        RegisterLanguageProcessGlobals();
        InstallBuiltinCommands();
        InstallQueryLanguageServices();
        // The process record and its variable table must be in place before a test sets a
        // variable, as the helpers below reach the table through this record.
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        fRecord->dialogsAllowed = 0;
        gCurrentProcessRecord = fRecord;
        SetCurrentMethodContext(nullptr);
        gLanguageRuntimeError = 0;
        gLastError = noErr;
        // Virtual, and called from here rather than from a constructor, so that an override in a
        // derived fixture takes effect.
        InstallDialogs();
    }
    // Handles go first, while the language services are still installed; then the globals that
    // point into this object or its record are cleared, since both are about to disappear.
    void TearDown() override {
        FreeResult();
        for (Handle h : fHandles)
            DisposeHandle(h);
        fHandles.clear();
        (void)SetCommandDialogs(fDialogsBefore);
        gCurrentProcessRecord = nullptr;
        // The table is reached through the record, so it is released before the record is deleted.
        fRecord->processVariables->Release();
        delete fRecord;
        gCommandResultCell = nullptr;
        gLanguageRuntimeError = 0;
        RemoveQueryLanguageServices();
        RemoveBuiltinCommands();
        UnregisterLanguageProcessGlobals();
        LanguageTest::TearDown();
    }
    // The dialogs the commands talk to: the recorder, unless a test puts others in place.
    virtual void InstallDialogs() { fDialogsBefore = SetCommandDialogs(&fAlerts); }

    VKzVariables& Table() { return *fRecord->processVariables; }

    // --- variables ---
    void SetBlob(const char* name, const Bytes& bytes) {
        // The size is stored beside the handle and must match it, which BlobOf checks on reading.
        // The handle is not added to fHandles, so TearDown does not dispose of it directly. A
        // failed ASSERT here leaves only this helper, not the calling test.
        ValueCell c{};
        c.fType = ValueKind::kBlob;
        Handle h = NewHandleWith(bytes);
        c.uValue.fBlob.fHandle = h;
        c.uValue.fBlob.fSize = static_cast<int32_t>(bytes.size());
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr(name), &c));
    }
    // A BLOB variable that holds no handle.
    void SetEmptyBlob(const char* name) {
        // The zeroed cell gives a null handle and size 0, unlike SetBlob with no bytes, which
        // still makes a handle.
        ValueCell c{};
        c.fType = ValueKind::kBlob;
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr(name), &c));
    }
    void SetValue(const char* name, const ValueCell& cell) {
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr(name), &cell));
    }
    void SetLong(const char* name, int32_t value) {
        ValueCell c{};
        c.fType = ValueKind::kLongint;
        c.uValue.fLongint = value;
        SetValue(name, c);
    }
    ValueCell Get(const char* name) {
        ValueCell out{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &out);
        return out;
    }
    Bytes BlobOf(const char* name) {
        const ValueCell c = Get(name);
        // A variable of another type reads as no bytes, just like an empty BLOB; HoldsHandle tells
        // whether there is a handle.
        if (c.fType != ValueKind::kBlob) return {};
        Handle h = c.uValue.fBlob.fHandle;
        EXPECT_EQ(+c.uValue.fBlob.fSize, h ? GetHandleSize(h) : 0) << "the cell's size";
        return h ? HandleBytes(h) : Bytes{};
    }
    bool HoldsHandle(const char* name) {
        const ValueCell c = Get(name);
        return c.fType == ValueKind::kBlob && c.uValue.fBlob.fHandle.get() != nullptr;
    }
    // Takes a real as well, cut toward zero. Any other type gives INT32_MIN, a value that the
    // tests' expected offsets do not use.
    int32_t LongOf(const char* name) {
        const ValueCell c = Get(name);
        if (c.fType == ValueKind::kLongint) return c.uValue.fLongint;
        if (c.fType == ValueKind::kReal) return static_cast<int32_t>(c.uValue.fReal);
        return INT32_MIN;
    }

    // --- parameters ---
    void* Var(const char* name, int32_t element = -1) {
        // An element of -1 names the variable as a whole; 0 or more picks an array element, as in
        // Var("arr", 0).
        ParsedParameter p;
        p.kind = kParameterVariable;
        p.element = element;
        SetPascal(p.name, name);
        p.scope = kVariableScopeProcess;
        auto& record = fRecords.emplace_back();
        MakeParameterRecord(p, record.data());
        return record.data();
    }
    // Builds the `*` by hand as an operator token: its kind, a 1, then the operator, with the rest
    // of the record zeroed.
    void* Star() {
        auto& record = fRecords.emplace_back();
        record.fill(0);
        record[0] = kTokenOperator;
        record[1] = 1;
        record[2] = kOperatorStar;
        return record.data();
    }
    void* Cell(const ValueCell& cell) { return &fCells.emplace_back(cell); }
    void* Long(int32_t v) {
        ValueCell c{};
        c.fType = ValueKind::kLongint;
        c.uValue.fLongint = v;
        return Cell(c);
    }
    void* Real(double v) {
        ValueCell c{};
        c.fType = ValueKind::kReal;
        c.uValue.fReal = v;
        return Cell(c);
    }
    // A text cell (its handle freed with the test).
    void* Text(const std::string& s) {
        ValueCell c{};
        c.fType = ValueKind::kText;
        Handle h = NewHandleWith(s);
        fHandles.push_back(h);
        c.uValue.fText.fHandle = h;
        c.uValue.fText.fSize = static_cast<int16_t>(s.size());
        return Cell(c);
    }

    // Runs the command through the dispatcher; the result cell is preset to `kind`.
    ValueCell Run(int16_t number, std::vector<void*> slots, ValueKind kind = ValueKind::kReal) {
        // Drops the last result without freeing it, so call FreeResult between runs that give
        // text. The returned cell is a copy that shares its handle with fResult and must not be
        // used after FreeResult.
        fResult = ValueCell{};
        fResult.fType = kind;
        gCommandResultCell = &fResult;
        gCurrentCommandNumber = static_cast<int16_t>(-number); // no yield outside a process
        ExecuteBuiltinCommand(slots.data(), static_cast<int16_t>(slots.size()));
        return fResult;
    }
    int16_t OK() { return CommandOK(); }
    std::string ResultText() {
        if (fResult.fType != ValueKind::kText) return {};
        Handle h = fResult.uValue.fText.fHandle;
        // Copies the characters out, so the string outlives FreeResult.
        std::string s = h ? HandleText(h) : std::string();
        return s;
    }
    void FreeResult() {
        if (fResult.fType == ValueKind::kText && fResult.uValue.fText.fHandle.get())
            DisposeHandle(fResult.uValue.fText.fHandle);
        // The zeroed cell is no longer a text with a handle, so the second call, from TearDown,
        // does not dispose of it again.
        fResult = ValueCell{};
    }

    taskuser* fRecord = nullptr;
    RecordedAlerts fAlerts;
    ICommandDialogs* fDialogsBefore = nullptr;
    ValueCell fResult{};
    // A deque, because appending to it does not move its elements. Slots hold raw pointers to
    // earlier records and cells, which a growing vector would leave dangling.
    std::deque<std::array<uint8_t, kParameterRecordSize>> fRecords;
    std::deque<ValueCell> fCells;
    // Only the handles made by Text; TearDown disposes of them.
    std::vector<Handle> fHandles;
};

} // namespace kztest
