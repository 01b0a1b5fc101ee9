// The project method calls of language/MethodCalls.h: the method found and loaded, its
// parameter cells evaluated from the line, the run, and $0 handed back.
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "access/VSecurityManager.h"
#include "language/CompiledMode.h"
#include "language/ExpressionEvaluator.h"
#include "language/LineChecks.h"
#include "language/MethodCalls.h"
#include "language/MethodLookup.h"
#include "language/MethodRuns.h"
#include "language/Modules.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VPointer.h"

namespace {

constexpr Size kCellSize = sizeof(ValueCell);

void SetUndefined(ValueCell& cell) {
    std::memset(&cell, 0, sizeof cell);
    cell.fType = ValueKind::kUndefined;
}

ValueCell* Cells(Handle cells) {
    return reinterpret_cast<ValueCell*>(*cells);
}

// Cell 0 undefined, then one cell per parameter while each ends at ";"; answers the count. The
// handle stays as far as it grew when memory runs out.
int16_t EvaluateParameters(Handle cells, LineCursor* cursor) {
    if (PeekTokenKind(cursor) != kTokenOpenParenthesis) return 0;
    SkipToken(cursor);
    int16_t count = 0;
    do {
        ValueCell value;
        EvaluateExpression(&value, cursor);
        ConvertPointerForCompiledCode(value);
        SetHandleSize(cells, (count + 2) * kCellSize);
        if (MemError() != noErr) {
            DisposeValue(value);
            RaiseRuntimeErrorAtLine(MemError());
            break;
        }
        ++count;
        value.fFiller = 0;
        Cells(cells)[count] = value;
    } while (cursor->endedAtSemicolon && gLanguageRuntimeError == 0);
    return count;
}

// A refused method's parameter list is passed over unevaluated, so that neither its values nor
// their side effects take the call's place in the expression.
void SkipParameterList(LineCursor* cursor) {
    if (PeekTokenKind(cursor) != kTokenOpenParenthesis) return;
    int32_t depth = 0;
    do {
        MethodToken token;
        ReadToken(&token, cursor);
        const uint8_t kind = TokenKindOf(token);
        if (kind == kTokenEndOfLine) return;
        if (kind == kTokenOpenParenthesis) ++depth;
        if (kind == kTokenCloseParenthesis) --depth;
    } while (depth > 0);
}

// Runs the lines in the line's context with the cells, without a running object.
void RunWithCells(Handle lines, int16_t lineCount, int16_t methodId, int16_t count, Handle cells,
                  LineCursor* cursor) {
    uint32_t keptObject = 0;
    if (gCurrentProcessRecord) {
        keptObject = gCurrentProcessRecord->currentObjectRect;
        gCurrentProcessRecord->currentObjectRect = 0;
    }
    if (cursor->formContext)
        RunMethodLines(lines, lineCount, cursor->formContext, cursor->eventCode, count, cells,
                       methodId);
    else
        RunMethodLinesWithContext(lines, lineCount, cursor->defaultTableContext,
                                  cursor->secondContext, cursor->defaultTable, cursor->eventCode,
                                  nullptr, count, cells, methodId);
    if (gCurrentProcessRecord) gCurrentProcessRecord->currentObjectRect = keptObject;
    SetCurrentMethodContext(cursor->context);
}

// The called method: its 'CCKz' id (0: nothing is called) and lines, and whether the lines were
// loaded for this call (freed after it) or belong to the dialogs' method list.
struct CalledMethod {
    int16_t id = 0;
    Handle lines = nullptr;
    int16_t lineCount = 0;
    bool loaded = false;
};

void LoadLines(CalledMethod* method) {
    LoadMethodLines(method->id, &method->lines, &method->lineCount);
    method->loaded = true;
}

void ReleaseLines(CalledMethod& method) {
    if (!method.loaded) return;
    DisposeLoadedLines(method.lines, method.lineCount);
    ReleaseMethodResource(method.id);
}

// Inside a built-in dialog's context: the dialogs' method list first, then a method resource of
// the name in the current resource files.
bool FindDialogMethod(ConstStr255Param name, CalledMethod* method) {
    method->lines =
        FindApplicationMethod(DialogMethodList(), name, &method->lineCount, &method->id);
    if (method->lines) return true;
    Handle resource = GetNamedResource(kMethodResourceType, name);
    if (!resource) return false;
    ResType type = 0;
    Str255 resourceName;
    GetResInfo(resource, &method->id, &type, resourceName);
    return true;
}

// In the structure's method list; a method of a group the current user is not in shows the
// alert, and its parameter list is passed over.
bool FindStructureMethod(ConstStr255Param name, CalledMethod* method, LineCursor* cursor) {
    Handle list = ProjectMethodList();
    const int16_t listCount = ProjectMethodCount();
    const int16_t number = FindProjectMethodByName(list, listCount, name, true);
    if (number == 0) {
        RaiseRuntimeError(kErrorUnknownMethod, 0, cursor->line, cursor->tokenPosition);
        return false;
    }
    const int16_t group = ProjectMethodGroup(list, listCount, number);
    if (group != 0 && !CurrentUserInGroup(group)) {
        LanguageAlerts().ErrorAlertOS(kAlertMethodRefused, kErrorMethodRefused);
        SkipParameterList(cursor);
        return false;
    }
    method->id = ProjectMethodResourceId(list, listCount, number);
    return true;
}

bool InDialogContext() {
    return gCurrentProcessRecord && gCurrentProcessRecord->applicationResourcesMode != 0;
}

} // namespace

void ConvertPointerBlockForCompiledCode(PointerBlock& block) {
    if (!IsCompiledMode() || block.fClass != kPointerClassVariable) return;
    uint8_t* name = block.uValue.fVariable.fName;
    if (name[0] == kCompiledRefNameLength && name[1] == kCompiledRefPointer) return;
    uint8_t asked[sizeof(PointerToVariable::fName)] = {};
    std::memcpy(asked, name, sizeof asked);
    asked[0] = std::min<uint8_t>(asked[0], kMaxTokenName);
    // Request 13 for an interprocess variable, 4 for the others.
    const int16_t request = block.fScope == kVariableScopeInterprocess
                                ? kCompiledRequestFindVariableToWrite
                                : kCompiledRequestFindVariable;
    const uint32_t storage = AskCompiledVariableStorage(asked, request);
    if (storage == 0) return;
    name[0] = kCompiledRefNameLength;
    name[1] = kCompiledRefPointer;
    Store32Native(name + 2, storage);
}

void ConvertPointerForCompiledCode(ValueCell& value) {
    if (!IsCompiledMode() || value.fType != ValueKind::kPointer) return;
    Handle h = value.uValue.fPointer.get();
    if (!h || !*h || GetHandleSize(h) < kPointerBlockSize) return;
    PointerBlock block;
    std::memcpy(&block, *h, sizeof block);
    ConvertPointerBlockForCompiledCode(block);
    std::memcpy(*h, &block, sizeof block);
}

void CallProjectMethod(ConstStr255Param name, ValueCell* result, LineCursor* cursor) {
    SetUndefined(*result);
    CalledMethod method;
    if (InDialogContext()) {
        if (!FindDialogMethod(name, &method)) {
            RaiseRuntimeError(kErrorUnknownMethod, 0, cursor->line, cursor->tokenPosition);
            return;
        }
    } else if (!FindStructureMethod(name, &method, cursor)) {
        return;
    }
    if (method.id == 0) return;
    if (!method.lines) LoadLines(&method);

    Handle cells = NewHandle(kCellSize);
    if (!cells) {
        ReleaseLines(method);
        RaiseRuntimeErrorAtLine(MemError());
        return;
    }
    SetUndefined(Cells(cells)[0]);
    const int16_t count = EvaluateParameters(cells, cursor);
    RunWithCells(method.lines, method.lineCount, method.id, count, cells, cursor);

    for (int16_t i = 1; i <= count; ++i)
        DisposeValue(Cells(cells)[i]);
    *result = Cells(cells)[0];
    DisposeHandle(cells);
    ReleaseLines(method);
}
