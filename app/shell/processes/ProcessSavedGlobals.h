// The per-process globals: the state that belongs to whichever process runs now and that every
// switch saves into the process's scheduler slot and restores from it. This is the one registry
// of such globals. The fields of ProcessSavedGlobals that subsystems below the shell own are
// bound to their globals here; the fields owned above the shell (the language, the forms) are
// bound by their owners with RegisterSavedGlobal, and until then live in a home of their own
// here, so that they are still kept per process. Globals the fields do not name are registered
// by address and size with RegisterProcessGlobal.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

struct OpaqueGrafPtr;
class taskuser;
template <typename T> struct KzRef32;
struct ProcessTableState;

// The fields, in order.
struct ProcessSavedGlobals {
    OpaqueGrafPtr* port;
    taskuser* processRecord;
    KzRef32<ProcessTableState*>* tableStates;
    int16_t accessError;
    int16_t lastError;
    uint8_t stopRequest;
    uint8_t storageFlag;
    int16_t runtimeError;
    void* currentFormWindow;
    int16_t secondaryError;
    uint8_t eventDispatch;
    int16_t structureResError;
    int32_t dataFilePosition; // read only while a data file is current
    int16_t currentDataFile;
    uint16_t currentDataSegment;
    int16_t interpreterWord;
    uint8_t interpreterFlag; // a 16-bit global whose values are 0 to 255
    void* interpreterPointer1;
    void* interpreterPointer2;
    void* currentParameterList;
    int16_t commandShort;
    int16_t interpreterShort;
    void* interpreterPointer;
    int16_t contextShort;
    void* currentContextBlock;
    void* contextPointer;
    Handle contextBlockHandle;
    int16_t commandFlag;
    int16_t currentCommandNumber;
    void* commandResultCell;
    void* compiledVariableBlock;
    int16_t currentResFile;
    void* currentMethodFrame;
    // The registered globals of RegisterProcessGlobal: a block of extrasSize bytes, owned.
    uint8_t* extras;
    uint32_t extrasSize;
};

// The fields whose globals live above the shell; their owners bind them.
enum class SavedGlobal : uint8_t {
    kRuntimeError,
    kCurrentFormWindow,
    kSecondaryError,
    kInterpreterWord,
    kInterpreterFlag,
    kInterpreterPointer1,
    kInterpreterPointer2,
    kCurrentParameterList,
    kCommandShort,
    kInterpreterShort,
    kInterpreterPointer,
    kContextShort,
    kCurrentContextBlock,
    kContextPointer,
    kContextBlockHandle,
    kCommandFlag,
    kCurrentCommandNumber,
    kCommandResultCell,
    kCompiledVariableBlock,
    kCurrentMethodFrame,
    kCount
};

// The stop request: raised to ask the running engine or maintenance loop to stop.
extern uint8_t gStopRequest;
// Set while the event layer dispatches an event and while plug-in calls run.
extern uint8_t gEventDispatch;

// Binds a field to its owner's global: `size` bytes at `address` (an integer of 1, 2, 4 or 8
// bytes, or a pointer). A pointer field takes only a pointer-sized global. Answers false, and
// binds nothing, for a size the field cannot hold. Null unbinds the field (back to its home).
bool RegisterSavedGlobal(SavedGlobal field, void* address, size_t size);

// Registers another per-process global of `size` bytes (1 to 256); every process then keeps its
// own copy. Answers false when the size is out of range. Registering an address twice changes
// nothing.
bool RegisterProcessGlobal(void* address, size_t size);
// Forgets a registered global (the blocks of the processes keep its bytes unused).
void UnregisterProcessGlobal(void* address);

// The value of a field's global now, as an integer (pointers as their bits), and setting it.
uint64_t GetSavedGlobalValue(SavedGlobal field);
void SetSavedGlobalValue(SavedGlobal field, uint64_t value);
template <typename T> T* GetSavedGlobalPointer(SavedGlobal field) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(GetSavedGlobalValue(field)));
}
inline void SetSavedGlobalPointer(SavedGlobal field, const void* pointer) {
    SetSavedGlobalValue(field, reinterpret_cast<uintptr_t>(pointer));
}

// Copies every value from the globals into the block (the data file position only while a data
// file is current). The extras block grows to the registry's size; false when it could not.
bool SaveProcessGlobals(ProcessSavedGlobals* block);
// Copies them back: UseResFile only when the saved file differs from the current one, SetPort
// only when the saved port differs, the data file made current again and, when not 0,
// positioned from its start to the saved position.
void RestoreProcessGlobals(const ProcessSavedGlobals* block);
// Makes the block's extras as large as the registered globals need; false, the block unchanged,
// when memory runs short. A process's block is made so before it first runs.
bool ReserveProcessGlobals(ProcessSavedGlobals* block);
// Frees the block's extras; the rest needs nothing.
void DisposeProcessSavedGlobals(ProcessSavedGlobals* block);

// The subset that CreateProcess keeps for the creator while it starts a new process: the
// method-context globals.
struct MethodContextGlobals {
    uint64_t values[14];
};
void SaveMethodContextGlobals(MethodContextGlobals* out);
void RestoreMethodContextGlobals(const MethodContextGlobals* in);

// The homes of the unbound fields go back to zero, and the shell's own per-process flags; the
// bindings and registrations stay (they belong to the layers that made them).
void ResetProcessGlobalHomes();
// Forgets every binding and registration as well.
void ResetProcessGlobalsRegistry();
