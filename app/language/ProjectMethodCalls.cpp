// The project method calls of language/MethodCalls.h: the method found and loaded, its
// parameter cells evaluated from the line, the run, and $0 handed back.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "access/VSecurityManager.h"
#include "language/ExpressionEvaluator.h"
#include "language/LineChecks.h"
#include "language/MethodCalls.h"
#include "language/MethodLookup.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "shell/processes/ProcessRecords.h"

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

} // namespace

void CallProjectMethod(ConstStr255Param name, ValueCell* result, LineCursor* cursor) {
    SetUndefined(*result);
    Handle list = ProjectMethodList();
    const int16_t listCount = ProjectMethodCount();
    const int16_t method = FindProjectMethodByName(list, listCount, name, true);
    if (method == 0) {
        RaiseRuntimeError(kErrorUnknownMethod, 0, cursor->line, cursor->tokenPosition);
        return;
    }
    const int16_t group = ProjectMethodGroup(list, listCount, method);
    if (group != 0 && !CurrentUserInGroup(group)) {
        LanguageAlerts().ErrorAlertOS(kAlertMethodRefused, kErrorMethodRefused);
        SkipParameterList(cursor);
        return;
    }
    const int16_t methodId = ProjectMethodResourceId(list, listCount, method);
    Handle lines = nullptr;
    int16_t lineCount = 0;
    LoadMethodLines(methodId, &lines, &lineCount);

    Handle cells = NewHandle(kCellSize);
    if (!cells) {
        DisposeLoadedLines(lines, lineCount);
        ReleaseMethodResource(methodId);
        RaiseRuntimeErrorAtLine(MemError());
        return;
    }
    SetUndefined(Cells(cells)[0]);
    const int16_t count = EvaluateParameters(cells, cursor);
    RunWithCells(lines, lineCount, methodId, count, cells, cursor);

    for (int16_t i = 1; i <= count; ++i)
        DisposeValue(Cells(cells)[i]);
    *result = Cells(cells)[0];
    DisposeHandle(cells);
    DisposeLoadedLines(lines, lineCount);
    ReleaseMethodResource(methodId);
}
