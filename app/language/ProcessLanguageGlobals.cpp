/*
 * Holds the language state that follows the running process and ties it to the scheduler's
 * registries. One group is bound through kBindings to named saved fields; the other is registered
 * by address and size. Registering, resetting, checking and unregistering walk both groups, so a
 * new global has to be entered in each of them. The context functions below work on
 * gCurrentContextBlock, which holds either a method run's context or the contents of the process's
 * own block, told apart by comparing it with what gContextBlockHandle points to.
 */
#include "language/ProcessLanguageGlobals.h"

#include <algorithm>
#include <cstring>

#include "language/CompiledMode.h"
#include "language/MethodContext.h"
#include "shell/processes/ProcessSavedGlobals.h"

int16_t gLanguageRuntimeError = 0;
int16_t gInterpreterWord = 0;
int16_t gInterpreterFlag = 0;
void* gInterpreterPointer1 = nullptr;
void* gInterpreterPointer2 = nullptr;
void* gCurrentParameterList = nullptr;
int16_t gCommandShort = 0;
int16_t gInterpreterShort = 0;
void* gInterpreterPointer = nullptr;
int16_t gContextShort = 0;
void* gCurrentContextBlock = nullptr;
void* gContextPointer = nullptr;
Handle gContextBlockHandle = nullptr;
int16_t gCommandFlag = 0;
int16_t gCurrentCommandNumber = 0;
ValueCell* gCommandResultCell = nullptr;
void* gCompiledVariableBlock = nullptr;
void* gCurrentMethodFrame = nullptr;
VKzVariables* gLocalVariables = nullptr;
uint8_t gLastVariableDeclared = 0;
VariableRefState gVariableRefState;
MethodParameterCells gMethodParameters;
TextArrayResultOwner gTextArrayResultOwner;

namespace {

struct Binding {
    SavedGlobal field;
    void* address;
    size_t size;
};

// Takes the size from the global itself, so the size handed to the registry follows the declared
// type when that changes.
#define KZ_BIND(field, global)                                                                     \
    Binding {                                                                                      \
        SavedGlobal::field, &global, sizeof global                                                 \
    }
// Each global here must have all zero bytes as its start value, because the reset clears them with
// memset and the start check looks for any nonzero byte.
const Binding kBindings[] = {
    KZ_BIND(kRuntimeError, gLanguageRuntimeError),
    KZ_BIND(kInterpreterWord, gInterpreterWord),
    KZ_BIND(kInterpreterFlag, gInterpreterFlag),
    KZ_BIND(kInterpreterPointer1, gInterpreterPointer1),
    KZ_BIND(kInterpreterPointer2, gInterpreterPointer2),
    KZ_BIND(kCurrentParameterList, gCurrentParameterList),
    KZ_BIND(kCommandShort, gCommandShort),
    KZ_BIND(kInterpreterShort, gInterpreterShort),
    KZ_BIND(kInterpreterPointer, gInterpreterPointer),
    KZ_BIND(kContextShort, gContextShort),
    KZ_BIND(kCurrentContextBlock, gCurrentContextBlock),
    KZ_BIND(kContextPointer, gContextPointer),
    KZ_BIND(kContextBlockHandle, gContextBlockHandle),
    KZ_BIND(kCommandFlag, gCommandFlag),
    KZ_BIND(kCurrentCommandNumber, gCurrentCommandNumber),
    KZ_BIND(kCommandResultCell, gCommandResultCell),
    KZ_BIND(kCompiledVariableBlock, gCompiledVariableBlock),
    KZ_BIND(kCurrentMethodFrame, gCurrentMethodFrame),
};
#undef KZ_BIND

} // namespace

MethodContext* CurrentMethodContext() {
    return static_cast<MethodContext*>(gCurrentContextBlock);
}

bool MethodRunIsCurrent() {
    const void* const context = gCurrentContextBlock;
    // The handle is tested before it is followed: with no block of its own, a process with any
    // context set counts as running a method.
    return context && !(gContextBlockHandle && context == *gContextBlockHandle);
}

MethodContext* SetCurrentMethodContext(MethodContext* context) {
    MethodContext* const previous = CurrentMethodContext();
    gCurrentContextBlock = context;
    return previous;
}

MethodContextSwitch SwitchMethodContext(MethodContext* context) {
    MethodContextSwitch kept;
    kept.block = gContextBlockHandle;
    // The block is locked for the life of its process record: its contents stay where they are.
    kept.blockContents = gContextBlockHandle ? *gContextBlockHandle : nullptr;
    kept.previous = SetCurrentMethodContext(context);
    return kept;
}

void PutBackMethodContext(const MethodContextSwitch& kept) {
    MethodContext* previous = kept.previous;
    // Compares addresses only and never reads through `previous`, which may point into a block
    // that has been released by now.
    const bool wasBlock = previous && previous == kept.blockContents;
    // Two conditions must hold to drop the context: it was the process's own block, and the handle
    // has changed since the switch. If the run began inside another method, `previous` differs
    // from blockContents and is put back even when the handle has changed.
    if (wasBlock && gContextBlockHandle != kept.block) previous = nullptr;
    SetCurrentMethodContext(previous);
}

void RegisterLanguageProcessGlobals() {
    // These five have no SavedGlobal field, so the registry knows them by address;
    // UnregisterLanguageProcessGlobals must name the same addresses.
    RegisterProcessGlobal(&gLocalVariables, sizeof gLocalVariables);
    RegisterProcessGlobal(&gLastVariableDeclared, sizeof gLastVariableDeclared);
    RegisterProcessGlobal(&gVariableRefState, sizeof gVariableRefState);
    RegisterProcessGlobal(&gMethodParameters, sizeof gMethodParameters);
    RegisterProcessGlobal(&gTextArrayResultOwner, sizeof gTextArrayResultOwner);
    for (const Binding& b : kBindings)
        RegisterSavedGlobal(b.field, b.address, b.size);
    RegisterCompiledModeProcessGlobals();
}

void ResetLanguageProcessGlobals() {
    for (const Binding& b : kBindings)
        std::memset(b.address, 0, b.size);
    // Clears the pointer without releasing the variables, since the counted reference belongs to
    // the method run.
    gLocalVariables = nullptr;
    gLastVariableDeclared = 0;
    // Assigned from a fresh object because its start values are not all zero: scope is 1 and both
    // indexes are -1, where cleared bytes would mean scope 0 and element 0.
    gVariableRefState = VariableRefState();
    gMethodParameters = MethodParameterCells();
    gTextArrayResultOwner = TextArrayResultOwner();
}

bool LanguageProcessGlobalsAtStart() {
    for (const Binding& b : kBindings)
        if (std::any_of(static_cast<const uint8_t*>(b.address),
                        static_cast<const uint8_t*>(b.address) + b.size,
                        [](uint8_t byte) { return byte != 0; }))
            return false;
    // Default-built objects supply the expected values, so the check follows the initializers in
    // the header when they change.
    const VariableRefState ref;
    const TextArrayResultOwner owner;
    return !gLocalVariables && gLastVariableDeclared == 0 && gVariableRefState.scope == ref.scope &&
           gVariableRefState.element == ref.element && gVariableRefState.second == ref.second &&
           !gMethodParameters.cells && gMethodParameters.count == 0 &&
           std::memcmp(gTextArrayResultOwner.name, owner.name, sizeof owner.name) == 0 &&
           gTextArrayResultOwner.element == owner.element &&
           gTextArrayResultOwner.scope == owner.scope;
}

void UnregisterLanguageProcessGlobals() {
    UnregisterProcessGlobal(&gLocalVariables);
    UnregisterProcessGlobal(&gLastVariableDeclared);
    UnregisterProcessGlobal(&gVariableRefState);
    UnregisterProcessGlobal(&gMethodParameters);
    UnregisterProcessGlobal(&gTextArrayResultOwner);
    // A null address with size 0 takes the binding away; the field itself stays known to the
    // shell.
    for (const Binding& b : kBindings)
        RegisterSavedGlobal(b.field, nullptr, 0);
    UnregisterCompiledModeProcessGlobals();
}
