// Variables by name and by pointer for plug-ins: the language's variables read into and written
// from the plug-in's variables, through the one converter.
#include <kzmac/MacFP.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "access/AccessServices.h"
#include "language/ArrayCells.h"
#include "language/ArrayElements.h"
#include "language/FieldValues.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginDialogServices.h"
#include "pluginhost/PluginFormServices.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/VariableConversion.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

// The lozenge of the Mac set and the "<>" that mark an interprocess name.
constexpr uint8_t kInterprocessMark = 0xD7;
constexpr int32_t kWholeVariableIndex = -1;

// The plug-in's variable that fHandle points to; null when none.
PA_Variable* PluginVariable(EngineBlock& block) {
    return reinterpret_cast<PA_Variable*>(block.fHandle);
}

// With a positive selector a real variable carries a 10-byte extended real: these turn it into
// the host's double and back.
void ExtendedToNative(const EngineBlock& block, PA_Variable& variable) {
    if (block.fNativeReal || variable.fType != eVK_Real) return;
    extended80 x80;
    std::memcpy(&x80, &variable.uValue, sizeof x80);
    variable.uValue.fReal = x80tod(&x80);
}

void NativeToExtended(const EngineBlock& block, PA_Variable& variable) {
    if (block.fNativeReal || variable.fType != eVK_Real) return;
    extended80 x80;
    const double value = variable.uValue.fReal;
    dtox80(&value, &x80);
    std::memcpy(&variable.uValue, &x80, sizeof x80);
}

// The cell read out to the plug-in: its handles stay the host's. A newer plug-in gets texts and
// text arrays as Unistrings the host makes for it.
void CellToPlugin(const EngineBlock& block, const ValueCell& cell, PA_Variable& variable,
                  VariableForm form) {
    if (form == VariableForm::kNewer && CellToNewerVariable(cell, variable)) return;
    if (CellToVariable(cell, variable) != noErr) return;
    NativeToExtended(block, variable);
}

// The plug-in's variable as a cell; its handles are handed over to the host. A newer plug-in's
// Unistrings become characters of the kind `existing` has (a text when it has none) and are
// freed; `ownsCopy` then tells that the cell's handles are its own, not the plug-in's.
bool PluginToCell(const EngineBlock& block, PA_Variable& variable, ValueCell& cell,
                  VariableForm form, const ValueCell* existing = nullptr,
                  bool* ownsCopy = nullptr) {
    if (ownsCopy) *ownsCopy = false;
    if (form == VariableForm::kNewer && IsNewerTextVariable(variable)) {
        if (ownsCopy) *ownsCopy = true;
        return NewerVariableToCell(variable, existing, cell);
    }
    PA_Variable copy = variable;
    ExtendedToNative(block, copy);
    return VariableToCell(copy, cell) == noErr;
}

void GetByName(EngineBlock& block, int16_t scope, VariableForm form) {
    PA_Variable* variable = PluginVariable(block);
    if (!variable) return;
    ValueCell cell{};
    GetVariableValueByName(scope, block.fName, &cell);
    CellToPlugin(block, cell, *variable, form);
}

void SetByName(EngineBlock& block, int16_t scope, VariableForm form) {
    PA_Variable* variable = PluginVariable(block);
    if (!variable) return;
    if (block.fClearOldVariable) {
        ValueCell old{};
        if (GetVariableValueByName(scope, block.fName, &old)) {
            // The variable never names what was freed, even when the new value cannot cross.
            DisposeValue(old);
            ValueCell undefined{};
            undefined.fType = ValueKind::kUndefined;
            SetVariableValueByName(scope, block.fName, &undefined);
        }
    }
    ValueCell existing{};
    const bool exists = GetVariableValueByName(scope, block.fName, &existing);
    ValueCell cell{};
    if (PluginToCell(block, *variable, cell, form, exists ? &existing : nullptr))
        SetVariableValueByName(scope, block.fName, &cell);
}

// The variable a variable pointer names, as a name of at most 31 characters.
void PointerVariableName(const PointerBlock& pointer, Str255 name) {
    std::memset(name, 0, 256);
    name[0] = std::min<uint8_t>(pointer.uValue.fVariable.fName[0], kPointerNameSize - 1);
    std::memcpy(name + 1, pointer.uValue.fVariable.fName + 1, name[0]);
}

void GetThroughVariablePointer(EngineBlock& block, const PointerBlock& pointer,
                               PA_Variable& variable, VariableForm form) {
    Str255 name;
    PointerVariableName(pointer, name);
    ValueCell whole{};
    GetVariableValueByName(pointer.fScope, name, &whole);
    const int32_t element = pointer.uValue.fVariable.fIndice;
    if (element == kWholeVariableIndex) {
        CellToPlugin(block, whole, variable, form);
    } else {
        ValueCell cell{};
        GetArrayElement(whole, element, -1, false, &cell);
        CellToPlugin(block, cell, variable, form);
    }
    block.fError = 0;
}

// An array the plug-in read through a pointer and grew in place comes back holding the
// variable's own data handle: the old value must not be freed under the new one.
bool SharesArrayData(const ValueCell& old, const ValueCell& given) {
    return IsArrayKind(old.fType) && old.fType == given.fType && old.uValue.fArray.fData.get() &&
           old.uValue.fArray.fData.get() == given.uValue.fArray.fData.get();
}

void SetThroughVariablePointer(EngineBlock& block, const PointerBlock& pointer,
                               PA_Variable& variable, VariableForm form) {
    Str255 name;
    PointerVariableName(pointer, name);
    const int32_t element = pointer.uValue.fVariable.fIndice;
    ValueCell whole{};
    const bool exists = GetVariableValueByName(pointer.fScope, name, &whole);
    // A newer plug-in's text keeps the kind of what it replaces: the variable's, or its element's.
    ValueCell target{};
    if (exists && element != kWholeVariableIndex)
        GetArrayElement(whole, element, -1, false, &target);
    const ValueCell* existing = !exists                          ? nullptr
                                : element == kWholeVariableIndex ? &whole
                                                                 : &target;
    ValueCell cell{};
    bool ownsCopy = false;
    if (!PluginToCell(block, variable, cell, form, existing, &ownsCopy)) return;
    if (element == kWholeVariableIndex) {
        if (exists && !SharesArrayData(whole, cell)) DisposeValue(whole);
        SetVariableValueByName(pointer.fScope, name, &cell);
    } else {
        // The element takes copies: the plug-in's value (or the copy made of it) is freed after.
        if (exists) SetArrayElementAt(whole, element, -1, cell);
        if (ownsCopy)
            DisposeValue(cell);
        else
            DisposeVariable(variable);
    }
    block.fError = 0;
}

// A field pointer's path and table, checked: false with fError set when it names nothing.
bool FieldPointerToken(EngineBlock& block, const PointerBlock& pointer, MethodToken& token) {
    const PointerToTableField& f = pointer.uValue.fTableField;
    if (f.fNbSubTables < 0 || f.fNbSubTables > kMaxFieldPath) return false;
    const DataFileContext* db = GetOpenDataFile();
    if (f.fTable < 0 || (f.fTable > 0 && (!db || !TableDescriptorOf(*db, f.fTable)))) {
        block.fError = eER_InvalidFileNumber;
        return false;
    }
    MakeFieldTokenValue(token, f.fField, f.fTable, f.fNbSubTables, f.fSubTables);
    return true;
}

// The field pointer's read or store; fError is the engine's error of the operation.
void ThroughFieldPointer(EngineBlock& block, const PointerBlock& pointer, PA_Variable& variable,
                         bool store, VariableForm form) {
    MethodToken token{};
    if (!FieldPointerToken(block, pointer, token)) return;
    int16_t* error = AccessProcessServices().CommandError();
    const int16_t kept = *error;
    *error = 0;
    if (store) {
        ValueCell cell{};
        bool ownsCopy = false;
        if (PluginToCell(block, variable, cell, form, nullptr, &ownsCopy)) {
            StoreValueInField(token, cell);
            if (ownsCopy) DisposeValue(cell);
        }
    } else {
        ValueCell cell{};
        FieldValueToCellOp(token, &cell);
        CellToPlugin(block, cell, variable, form);
    }
    block.fError = *error;
    if (*error == 0) *error = kept;
}

// The pointer and the variable of a 585 or 586 request; false when either is missing or the
// pointer is of no known class.
bool PointerRequest(EngineBlock& block, PointerBlock& pointer, PA_Variable*& variable) {
    variable = PluginVariable(block);
    const auto* given = reinterpret_cast<const PointerBlock*>(block.fParam1);
    if (!variable || !given) return false;
    std::memcpy(&pointer, given, sizeof pointer);
    return pointer.fClass == kPointerClassTableOrField || pointer.fClass == kPointerClassVariable;
}

// While the running process uses a plug-in dialog's own variables, the process's own ones are
// made current for the length of the call, and the dialog's put back afterwards.
class ProcessOwnVariables {
public:
    ProcessOwnVariables() : fSave(PluginDialogServices().SuspendDialogVariables()) {}
    ~ProcessOwnVariables() {
        if (fSave) PluginDialogServices().ResumeDialogVariables(fSave);
    }
    ProcessOwnVariables(const ProcessOwnVariables&) = delete;
    ProcessOwnVariables& operator=(const ProcessOwnVariables&) = delete;

private:
    PluginDialogRef fSave;
};

} // namespace

void GetVariableByNameOp(EngineBlock& block, VariableForm form) {
    ProcessOwnVariables own;
    GetByName(block, kVariableScopeProcess, form);
}

void SetVariableByNameOp(EngineBlock& block, VariableForm form) {
    ProcessOwnVariables own;
    SetByName(block, kVariableScopeProcess, form);
}

void GetInterprocessVariableOp(EngineBlock& block, VariableForm form) {
    GetByName(block, kVariableScopeInterprocess, form);
}

void SetInterprocessVariableOp(EngineBlock& block, VariableForm form) {
    SetByName(block, kVariableScopeInterprocess, form);
}

void DeclareVariableOp(EngineBlock& block) {
    ProcessOwnVariables own;
    Str255 name;
    std::memcpy(name, block.fName, sizeof name);
    int16_t scope = kVariableScopeProcess;
    uint8_t marker = 0;
    if (name[0] >= 1 && name[1] == kInterprocessMark)
        marker = 1;
    else if (name[0] >= 2 && name[1] == '<' && name[2] == '>')
        marker = 2;
    if (marker) {
        scope = kVariableScopeInterprocess;
        std::memmove(name + 1, name + 1 + marker, name[0] - marker);
        name[0] = static_cast<uint8_t>(name[0] - marker);
    }
    if (name[0] == 0) return;
    ValueCell existing{};
    if (GetVariableValueByName(scope, name, &existing)) return;
    ValueCell empty{};
    empty.fType = static_cast<ValueKind>(static_cast<uint8_t>(block.fParam1));
    SetVariableValueByName(scope, name, &empty);
}

void GetPointerValueOp(EngineBlock& block, VariableForm form) {
    ProcessOwnVariables own;
    block.fError = eER_CallNotImplemented;
    if (PA_Variable* cell = PluginVariable(block)) cell->fType = eVK_Undefined;
    PointerBlock pointer;
    PA_Variable* variable = nullptr;
    if (!PointerRequest(block, pointer, variable)) return;
    if (pointer.fClass == kPointerClassVariable)
        GetThroughVariablePointer(block, pointer, *variable, form);
    else
        ThroughFieldPointer(block, pointer, *variable, false, form);
}

void SetPointerValueOp(EngineBlock& block, VariableForm form) {
    ProcessOwnVariables own;
    block.fError = eER_CallNotImplemented;
    PointerBlock pointer;
    PA_Variable* variable = nullptr;
    if (!PointerRequest(block, pointer, variable)) return;
    if (pointer.fClass == kPointerClassVariable)
        SetThroughVariablePointer(block, pointer, *variable, form);
    else
        ThroughFieldPointer(block, pointer, *variable, true, form);
}

void PointerVariablePropertiesOp(EngineBlock& block) {
    block.fError = kErrBadRecordAddress;
    block.fParam2 = static_cast<intptr_t>(ValueKind::kUndefined);
    block.fParam3 = 0;
    block.fParam4 = 0;
    const auto* given = reinterpret_cast<const PointerBlock*>(block.fParam1);
    if (!given) return;
    PointerBlock pointer;
    std::memcpy(&pointer, given, sizeof pointer);
    if (pointer.fClass != kPointerClassVariable) return;
    Str255 name;
    PointerVariableName(pointer, name);
    ValueCell cell{};
    GetVariableValueByName(pointer.fScope, name, &cell);
    const int32_t element = pointer.uValue.fVariable.fIndice;
    if (element != kWholeVariableIndex) {
        ValueCell whole = cell;
        cell = ValueCell{};
        GetArrayElement(whole, element, -1, false, &cell);
    }
    block.fParam2 = static_cast<intptr_t>(cell.fType);
    if (cell.fType == ValueKind::kString)
        block.fParam3 = cell.uValue.fString.fSize;
    else if (cell.fType == ValueKind::kStringField)
        block.fParam3 = kStringFieldMax;
    else if (IsArrayKind(cell.fType))
        block.fParam4 = cell.uValue.fArray.fNbElements;
    block.fError = 0;
}

void RequestVariablesRedraw(EngineBlock&) {
    taskuser* const process = gCurrentProcessRecord;
    // Only a running form with its window can redraw; a whole redraw already asked covers the
    // variables.
    if (!process || process->redrawRequested || !PluginFormServices().RunsForm()) return;
    process->variablesRedrawRequested = 1;
}

void RequestProcessVariablesUpdate(EngineBlock& block) {
    if (block.fParam1 == kUpdateEveryProcess) {
        gUpdateEveryProcessVariables = kUpdateEveryProcess;
        return;
    }
    if (block.fParam1 < 1 || block.fParam1 > gProcessRecordCount) return;
    taskuser* const process = GetLiveProcessRecord(static_cast<int16_t>(block.fParam1));
    if (process && !process->free) process->variablesUpdateRequested = 1;
}

void GetVariableByNameOp(EngineBlock& block) {
    GetVariableByNameOp(block, VariableForm::kOlder);
}

void SetVariableByNameOp(EngineBlock& block) {
    SetVariableByNameOp(block, VariableForm::kOlder);
}

void GetInterprocessVariableOp(EngineBlock& block) {
    GetInterprocessVariableOp(block, VariableForm::kOlder);
}

void SetInterprocessVariableOp(EngineBlock& block) {
    SetInterprocessVariableOp(block, VariableForm::kOlder);
}

void GetPointerValueOp(EngineBlock& block) {
    GetPointerValueOp(block, VariableForm::kOlder);
}

void SetPointerValueOp(EngineBlock& block) {
    SetPointerValueOp(block, VariableForm::kOlder);
}
