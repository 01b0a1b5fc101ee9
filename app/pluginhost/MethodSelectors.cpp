// Language code that plug-ins run: a line of text, a tokenized line they keep, or a project
// method by number; the text made into tokens and back, tokens swapped between byte orders, and
// the list of the project methods.
#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "language/CompiledMode.h"
#include "language/LanguageNames.h"
#include "language/LineChecks.h"
#include "language/LineExecution.h"
#include "language/MethodLookup.h"
#include "language/MethodRuns.h"
#include "language/Modules.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/TokenFormat.h"
#include "language/Tokenizer.h"
#include "language/ValueCells.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/TokenHandles.h"
#include "pluginhost/VariableConversion.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"

namespace {

// The first process, whose lock waits hold the language back.
constexpr int16_t kFirstProcess = 1;
// The cells of a method run: 260 bytes each, cell 0 the result.
constexpr Size kCellSize = sizeof(PA_Variable);
static_assert(sizeof(PA_Variable) == sizeof(ValueCell), "cells and variables share their size");
// Where a cell keeps its flag byte.
constexpr size_t kCellFlagByte = 1;
// A run by number that cannot be made.
constexpr int16_t kMethodRunRefused = -1;
// The method list: 32-byte names after a 16-bit element size, element 0 empty.
constexpr int16_t kMethodNameSize = 32;
constexpr Size kMethodNamesHead = 2 + kMethodNameSize;
// The text-edit record a detokenized line goes into.
constexpr Rect kDetokenizedRect = {10, 5, 50, 50};

StructureNames OpenStructureNames() {
    const DataFileContext* db = GetOpenDataFile();
    return db ? StructureNamesOf(*db, 0) : StructureNames{};
}

// The first process waiting for a record lock runs no language.
bool LanguageHeldBack() {
    return gLockWaitCount != 0 && gCurrentProcessRecord &&
           gCurrentProcessRecord->processNumber == kFirstProcess;
}

// The text handle's line in a new block, or null.
Handle TokenizeText(Handle text) {
    Handle line = NewHandleClear(kLineOverhead);
    if (!line) return nullptr;
    const StructureNames names = OpenStructureNames();
    TokenizeMethodLineHandle(&names, nullptr, line, text, static_cast<int32_t>(GetHandleSize(text)),
                             false);
    return line;
}

// A real the language left as a double becomes the 10-byte form in place.
void RealToExtended(PA_Variable& variable) {
    if (variable.fType != eVK_Real) return;
    const double value = variable.uValue.fReal;
    extended80 x;
    dtox80(&value, &x);
    std::memcpy(&variable.uValue, &x, sizeof x);
}

void ExtendedToReal(PA_Variable& variable) {
    if (variable.fType != eVK_Real) return;
    extended80 x;
    std::memcpy(&x, &variable.uValue, sizeof x);
    variable.uValue.fReal = x80tod(&x);
}

// The expression's value handed to the plug-in's variable; what the crossing does not hand
// over is freed.
void ResultToVariable(ValueCell& result, PA_Variable* variable, bool nativeReal) {
    if (!variable) {
        DisposeValue(result);
        return;
    }
    if (CellToVariable(result, *variable) != noErr) {
        DisposeValue(result);
        return;
    }
    DisposeConvertedElements(result);
    if (!nativeReal) RealToExtended(*variable);
}

// Runs the line in the current method context's form and table (none outside a run), with the
// process's callbacks held back meanwhile; fError receives the language's error. A statement's
// result is freed, an expression's goes to the variable at fParam1.
void RunLineForPlugin(EngineBlock& block, Handle line, bool statement) {
    MethodContext context{};
    if (const MethodContext* current = CurrentMethodContext()) {
        context.formContext = current->formContext;
        context.defaultTableContext = current->defaultTableContext;
        context.secondContext = current->secondContext;
        context.entryContext = current->entryContext;
        context.contextNumber = current->contextNumber;
    }
    const int16_t slot = GetCurrentProcessSlot();
    const int16_t pending = gLanguageRuntimeError;
    gLanguageRuntimeError = 0;
    ChangeCallbackInhibit(slot, false);
    ValueCell result{};
    ExecuteLineInContext(context, line, statement, &result);
    ChangeCallbackInhibit(slot, true);
    block.fError = gLanguageRuntimeError;
    gLanguageRuntimeError = pending;
    if (statement)
        DisposeValue(result);
    else
        ResultToVariable(result, reinterpret_cast<PA_Variable*>(block.fParam1),
                         block.fNativeReal != 0);
}

void RunTextLine(EngineBlock& block, bool statement) {
    if (LanguageHeldBack()) return;
    Handle text = LiveHandleOf(block.fHandle);
    if (!text) return;
    Handle line = TokenizeText(text);
    if (!line) {
        block.fError = memFullErr;
        return;
    }
    RunLineForPlugin(block, line, statement);
    DisposeHandle(line);
}

// The token handle read and made fit to run; fError the answer. Null on failure.
Handle PreparedTokens(EngineBlock& block, PA_Handle tokens) {
    ReadTokens read;
    OSErr err = ReadTokenHandle(tokens, &read);
    if (err == noErr) err = PrepareTokenLine(read);
    block.fError = err;
    if (err != noErr && read.line) DisposeHandle(read.line);
    return err == noErr ? read.line : nullptr;
}

void RunTokens(EngineBlock& block, bool statement) {
    if (LanguageHeldBack()) return;
    Handle line = PreparedTokens(block, block.fHandle);
    if (!line) return;
    RunLineForPlugin(block, line, statement);
    DisposeHandle(line);
}

} // namespace

void ExecuteTextLineOp(EngineBlock& block) {
    RunTextLine(block, true);
}

void EvaluateTextLineOp(EngineBlock& block) {
    RunTextLine(block, false);
}

void TokenizeTextOp(EngineBlock& block) {
    block.fParam1 = 0;
    Handle text = LiveHandleOf(block.fHandle);
    if (!text) return;
    Handle line = TokenizeText(text);
    if (!line) return;
    block.fParam1 = reinterpret_cast<intptr_t>(WriteTokenHandle(line));
    DisposeHandle(line);
}

void ExecuteTokensOp(EngineBlock& block) {
    RunTokens(block, true);
}

void EvaluateTokensOp(EngineBlock& block) {
    RunTokens(block, false);
}

void DetokenizeToTextEditOp(EngineBlock& block) {
    block.fHandle = nullptr;
    Handle line = PreparedTokens(block, reinterpret_cast<PA_Handle>(block.fParam1));
    TEHandle record = nullptr;
    if (line) {
        const StructureNames names = OpenStructureNames();
        DetokenizeLineIntoTextEdit(&names, nullptr, line, &record, -1, true);
        DisposeHandle(line);
    }
    if (!record) record = TENew(&kDetokenizedRect, &kDetokenizedRect);
    block.fHandle = reinterpret_cast<PA_Handle>(record);
}

namespace {

// The plug-in's cells as the language's: a copy of each (reals made doubles for a positive
// selector), its flag byte cleared. False when one cannot be had.
// A newer plug-in's text and text-array parameters (kinds 33 and 34) cross as copies of their
// characters, which the cells own; the plug-in keeps its Unistrings.
bool CellsFromVariables(Handle variables, int32_t count, bool nativeReal, VariableForm form,
                        Handle* out) {
    Handle cells = NewHandleClear(count * kCellSize);
    *out = cells;
    if (!cells) return false;
    for (int32_t i = 0; i < count; ++i) {
        PA_Variable variable;
        std::memcpy(&variable, *variables + i * kCellSize, sizeof variable);
        if (!nativeReal) ExtendedToReal(variable);
        ValueCell cell{};
        cell.fType = ValueKind::kUndefined;
        if (i > 0 && form == VariableForm::kNewer && IsNewerTextVariable(variable)) {
            if (!NewerVariableToCell(variable, nullptr, cell, false)) {
                DisposeHandle(cells);
                *out = nullptr;
                return false;
            }
        } else if (i > 0 && VariableToCell(variable, cell) != noErr) {
            cell.fType = ValueKind::kUndefined;
        }
        cell.fFiller = 0;
        std::memcpy(*cells + i * kCellSize, &cell, sizeof cell);
        (*variables)[i * kCellSize + kCellFlagByte] = 0;
    }
    return true;
}

// Frees what the crossing made for the parameters and hands the result to cell 0.
// A newer plug-in's text result becomes a Unistring the host makes for it.
void CellsBackToVariables(Handle cells, int32_t count, Handle variables, bool nativeReal,
                          VariableForm form) {
    for (int32_t i = 1; i < count; ++i) {
        ValueCell cell;
        std::memcpy(&cell, *cells + i * kCellSize, sizeof cell);
        PA_Variable sent;
        std::memcpy(&sent, *variables + i * kCellSize, sizeof sent);
        if (form == VariableForm::kNewer && IsNewerTextVariable(sent))
            DisposeValue(cell);
        else
            DisposeConvertedElements(cell);
    }
    ValueCell result;
    std::memcpy(&result, *cells, sizeof result);
    PA_Variable variable{};
    if (form == VariableForm::kNewer && CellToNewerVariable(result, variable))
        DisposeValue(result);
    else
        ResultToVariable(result, &variable, nativeReal);
    std::memcpy(*variables, &variable, sizeof variable);
    DisposeHandle(cells);
}

// Loads and runs method `method` (1 to the count) with the cells (none: null and
// kNoParameterCells).
void RunMethodByNumber(int16_t method, int16_t parameterCount, Handle cells) {
    const int16_t id = ProjectMethodResourceId(ProjectMethodList(), ProjectMethodCount(), method);
    Handle lines = nullptr;
    int16_t lineCount = 0;
    if (!IsCompiledMode() && LoadMethodLines(id, &lines, &lineCount) != noErr) return;
    const MethodContext* current = CurrentMethodContext();
    RunMethodLines(lines, lineCount, current ? current->formContext : nullptr, 0, parameterCount,
                   cells, id);
    if (lines) {
        DisposeLoadedLines(lines, lineCount);
        ReleaseMethodResource(id);
    }
}

} // namespace

void ExecuteMethodByIdOp(EngineBlock& block) {
    ExecuteMethodByIdOp(block, VariableForm::kOlder);
}

void ExecuteMethodByIdOp(EngineBlock& block, VariableForm form) {
    const bool nativeReal = block.fNativeReal != 0;
    const intptr_t method = block.fParam1;
    if (method < 1 || method > ProjectMethodCount()) {
        block.fError = kMethodRunRefused;
        return;
    }
    if (!block.fHandle) {
        block.fParam2 = kNoParameterCells;
        RunMethodByNumber(static_cast<int16_t>(method), kNoParameterCells, nullptr);
        return;
    }
    // The plug-in's count is held to what its live handle holds.
    Handle variables = LiveHandleOf(block.fHandle);
    const intptr_t count = block.fParam2;
    if (!variables || count < 0 || count > INT16_MAX - 1 ||
        GetHandleSize(variables) < (count + 1) * kCellSize) {
        block.fError = kMethodRunRefused;
        return;
    }
    Handle cells = nullptr;
    if (!CellsFromVariables(variables, static_cast<int32_t>(count + 1), nativeReal, form, &cells)) {
        block.fError = memFullErr;
        return;
    }
    RunMethodByNumber(static_cast<int16_t>(method), static_cast<int16_t>(count), cells);
    CellsBackToVariables(cells, static_cast<int32_t>(count + 1), variables, nativeReal, form);
}

namespace {

// The used count of a line in the given order, or -1 when it does not fit the bytes.
int32_t UsedCountOf(const uint8_t* line, Size size, bool bigEndian) {
    if (size < kLineHeaderSize) return -1;
    const int32_t used = bigEndian ? (line[kLineUsedCount] << 8) | line[kLineUsedCount + 1]
                                   : (line[kLineUsedCount + 1] << 8) | line[kLineUsedCount];
    return used <= size - kLineHeaderSize ? used : -1;
}

// Swaps a line between byte orders: its header words and its tokens. False when the tokens do
// not walk.
bool SwapLine(Handle line, bool bigEndianNow, bool olderLayout, bool swapHeader) {
    auto* bytes = reinterpret_cast<uint8_t*>(*line);
    const int32_t used = UsedCountOf(bytes, GetHandleSize(line), bigEndianNow);
    if (used < 0) return false;
    if (swapHeader) {
        SwapShort(bytes + kLineWorkWord);
        SwapShort(bytes + kLineUsedCount);
    }
    return SwapTokenPayloads(bytes + kLineHeaderSize, used, bigEndianNow, olderLayout);
}

// A copy of the line swapped, or null when it does not walk (or memory runs out).
Handle SwappedCopy(Handle line, bool bigEndianNow, bool olderLayout, bool swapHeader) {
    Handle copy = line;
    if (HandToHand(&copy) != noErr) return nullptr;
    if (SwapLine(copy, bigEndianNow, olderLayout, swapHeader)) return copy;
    DisposeHandle(copy);
    return nullptr;
}

} // namespace

void ByteSwapTokensOp(EngineBlock& block) {
    ReadTokens read;
    if ((block.fError = ReadTokenHandle(block.fHandle, &read)) != noErr) return;
    Handle h = block.fHandle;
    const bool withHeader = read.version >= kTokenFirstHeaderVersion;
    uint32_t header[kTokenHeaderSize / 4] = {};
    if (withHeader) std::memcpy(header, *h, sizeof header);
    // A line behind a header that reads 'TOKN' is in this host's order; every other one is in
    // the other.
    const bool bigEndianNow = !withHeader || header[0] == kTokenHeaderMark;
    Handle swapped = nullptr;
    if (read.version == kTokenOlderLayoutVersion) {
        swapped = SwappedCopy(read.line, bigEndianNow, true, false);
    } else {
        swapped = SwappedCopy(read.line, bigEndianNow, false, true);
        // A header-less line the current layout does not walk may be of the older one.
        if (!swapped && !withHeader) swapped = SwappedCopy(read.line, bigEndianNow, true, true);
    }
    DisposeHandle(read.line);
    if (!swapped) {
        block.fError = kTokenInconsistent;
        return;
    }
    const Size lineSize = GetHandleSize(swapped);
    const Size offset = withHeader ? kTokenHeaderSize : 0;
    SetHandleSize(h, offset + lineSize);
    if (MemError() != noErr) {
        DisposeHandle(swapped);
        block.fError = memFullErr;
        return;
    }
    for (uint32_t& word : header)
        word = __builtin_bswap32(word);
    if (withHeader) std::memcpy(*h, header, sizeof header);
    std::memcpy(*h + offset, *swapped, static_cast<size_t>(lineSize));
    DisposeHandle(swapped);
}

void MethodNamesOp(EngineBlock& block) {
    const int16_t count = std::max<int16_t>(ProjectMethodCount(), 0);
    block.fParam2 = 0;
    Handle names = NewHandleClear(count * kMethodNameSize + kMethodNamesHead);
    Handle ids = NewHandleClear((count + 1) * Size{sizeof(int16_t)});
    if (!names || !ids) {
        if (names) DisposeHandle(names);
        if (ids) DisposeHandle(ids);
        block.fHandle = nullptr;
        block.fParam1 = 0;
        block.fError = memFullErr;
        return;
    }
    std::memcpy(*names, &kMethodNameSize, sizeof kMethodNameSize);
    ModuleMgr* modules = CurrentModuleMgr();
    int16_t n = 0;
    for (int16_t method = 1; method <= count; ++method) {
        const int16_t id = ProjectMethodResourceId(ProjectMethodList(), count, method);
        if (modules && !modules->IsResourceUsable(kMethodResourceType, id)) continue;
        ++n;
        Str255 name;
        GetProjectMethodName(ProjectMethodList(), count, method, name);
        CopyPString(reinterpret_cast<uint8_t*>(*names) + 2 + n * kMethodNameSize, kMethodNameSize,
                    name);
        std::memcpy(*ids + n * sizeof(int16_t), &id, sizeof id);
    }
    SetHandleSize(names, n * kMethodNameSize + kMethodNamesHead);
    SetHandleSize(ids, (n + 1) * Size{sizeof(int16_t)});
    block.fHandle = reinterpret_cast<PA_Handle>(names);
    block.fParam1 = reinterpret_cast<intptr_t>(ids);
    block.fParam2 = n;
}
