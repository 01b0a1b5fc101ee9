// What the database access layer asks of the layers above it, each through an interface with
// safe defaults that the owner installs at start-up (null puts the defaults back; what is
// installed must outlive every call made while it is installed):
// - the application shell (app/shell): the process records, which hold each process's
//   security token, whether a structure is open, and the language's text comparison;
// - the built-in dialogs (app/dialogs): the alerts, the hierarchical lists of user names and
//   the login dialog;
// - the external password module (through its loader): the questions it answers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class VSecurityToken;
struct ValueCell;
struct HListRecord;
typedef struct OpaqueWindowPtr* WindowRef;
using HListRef = HListRecord*;

// A language variable as a query's count destination names it: its scope and its name (a
// length-byte string).
struct AccessVariableReference {
    int16_t fScope = 0;
    unsigned char fName[256] = {0};

    bool operator==(const AccessVariableReference&) const = default;
};

// A process's query settings; all 0 when a process is made. The destination name is the
// process global gQueryDestinationName (access/NamedSets.h).
struct AccessQuerySettings {
    // The next query starts from the current selection instead of all records.
    uint8_t fInSelection = 0;
    // The found records are to be locked, waiting for records other processes hold.
    int16_t fWithLock = 0;
    // The editor is the web form.
    uint8_t fWebEditor = 0;
    // 0 the current selection, 1 a named set, 2 a named selection, anything else the count only.
    int16_t fDestination = 0;
    // The count destination: the found-count field when set, else the count variable.
    uint8_t fCountToField = 0;
    int32_t fFoundCount = 0;
    AccessVariableReference fCountVariable;
    // The most records a query finds; 0 = no limit.
    int32_t fMaximum = 0;
    // Ticks a query with lock waits for a record another process holds.
    int32_t fLockWait = 0;
    // Raised while a query runs.
    int16_t fNesting = 0;

    bool operator==(const AccessQuerySettings&) const = default;
};

// --- the application shell ---

// The defaults stand for a run without processes: there is no current process and no first
// process, so no token; a token cannot be installed; and a structure counts as open, so that
// the security checks refuse rather than grant while nobody says otherwise.
class IAccessProcessServices {
public:
    virtual bool HasCurrentProcess();
    // The running process's token (not retained), or null.
    virtual VSecurityToken* CurrentProcessToken();
    // The first process's token (not retained), null when that process record is free.
    virtual VSecurityToken* FirstProcessToken();
    // Installs the token in the running process (retained; the process's previous token is
    // released) and, with propagate, in every other live process whose kind
    // TokenPropagatesToKind accepts. False without a running process.
    [[nodiscard]] virtual bool InstallProcessToken(VSecurityToken* token, bool propagate);
    // The shell's structure-open flag: a structure has been opened completely.
    virtual bool StructureIsOpen();
    // The heads of the running process's chain of named sets and of its companion sets (two
    // 32-bit handle references in its process record); the default: a pair of the engine's own,
    // as for its one caller.
    virtual uint32_t* NamedSetChains();
    // The head of the running process's chain of named selections (a 32-bit handle reference in
    // its process record); the default: one of the engine's own.
    virtual uint32_t* NamedSelectionChain();
    // The running process's command error (16-bit, in its process record); the default: one of
    // the engine's own.
    virtual int16_t* CommandError();
    // Compares a length-byte text with a length-byte pattern as the language compares texts
    // (by the sort order in force, letters without regard to case and diacritics, the wildcard
    // of the pattern standing for any run of characters): kTextsMatch when the text matches.
    // Default: the script's comparison without regard to case and diacritics, no wildcard.
    virtual uint8_t CompareTextWithPattern(const unsigned char* text, const unsigned char* pattern);

    // The running process's query settings, its OK value (16-bit) and its interrupted flag (set
    // by the progress window's stop button and by a cancelled query editor; long operations
    // stop when it is set). The defaults: one of each of the engine's own, which the shell
    // registers as per-process globals.
    virtual AccessQuerySettings* QuerySettings();
    virtual int16_t* OKValue();
    virtual uint8_t* Interrupted();
    // Whether the language has a runtime error pending and the process has no error-handling
    // method installed (the query scans stop then). Default: no.
    virtual bool LanguageErrorStops();
    // Compares two texts held in blocks (database cache blocks or heap handles; lengths of at
    // most 32,767 bytes) as the language compares texts, the second holding the wildcard: 0
    // equal, 1 the first greater, 2 the first smaller. Default: the first 255 bytes of each
    // through the index text services' name comparison (storage/Indexes.h).
    virtual uint8_t CompareCachedTexts(int16_t lengthA, Handle a, int16_t lengthB, Handle b);
    // The same for a text of length bytes where it lies (its first CountedTextLength(length)
    // bytes count, as a cached text's do) and a length-byte pattern. Default: the first 255
    // bytes of the text through the index text services' name comparison.
    virtual uint8_t CompareTextBytes(const uint8_t* text, int32_t length, const uint8_t* pattern);
    // The running process's stop request (a long operation checks it between its steps); the
    // default: one of the engine's own.
    virtual uint8_t* StopRequest();
    // The 1-based position of the window in the running process's stack of form windows, the
    // last entry that holds it counting; 0 when it is not on the stack. Default: no stack, 0.
    virtual int16_t FormStackPositionOfWindow(WindowRef window);

protected:
    ~IAccessProcessServices() = default;
};

// The defaults' own query settings, OK value and interrupted flag (the shell registers them as
// per-process globals, so that every process keeps its own).
AccessQuerySettings& DefaultQuerySettings();
int16_t& DefaultOKValue();
uint8_t& DefaultInterrupted();

// What the default process services keep of their own, in one place: part of the entry kAccess
// of the process-wide table.
struct AccessDefaultProcessValues {
    uint32_t namedSetChains[2] = {0, 0};
    uint32_t namedSelectionChain = 0;
    int16_t commandError = 0;
    uint8_t stopRequest = 0;
    AccessQuerySettings querySettings;
    int16_t okValue = 0;
    uint8_t interrupted = 0;

    bool operator==(const AccessDefaultProcessValues&) const = default;
};
AccessDefaultProcessValues& DefaultProcessValues();

// The bytes of a text of length bytes that a comparison of texts takes: at most 32,767.
constexpr int16_t CountedTextLength(int32_t length) {
    return static_cast<int16_t>(length < 0 ? 0 : length > 32767 ? 32767 : length);
}

// The answer of CompareTextWithPattern for a match; any other value is none.
constexpr uint8_t kTextsMatch = 0;

void SetAccessProcessServices(IAccessProcessServices* services);
IAccessProcessServices& AccessProcessServices();

// The process kinds a propagated token reaches: 2, 3, 4, -1, -2 and -6 to -9 (not the cache
// process, -4, nor the index builder, -5, which get the first process's token when made).
bool TokenPropagatesToKind(int32_t kind);

// --- the language ---

// The reference of a language variable that the selection-to-arrays targets keep (46 bytes, in
// host order): its name (a length-byte string of at most 31 characters; an empty name: no
// variable), element and second index (-1: the whole variable), scope (0 local, 1 process,
// 2 interprocess), kind and local frame. A variable of kind kTargetVariableOwned is read as a
// deep copy and its old value is released when the copy is written back; one of any other kind
// is read and written as it is.
constexpr uint8_t kTargetVariableOwned = 2;
#pragma pack(push, 2)
struct AccessTargetVariable {
    uint8_t fName[32] = {0};
    int32_t fElement = -1;
    int32_t fSecond = -1;
    uint8_t fScope = 1;
    uint8_t fKind = kTargetVariableOwned;
    int32_t fFrame = 0;
};
#pragma pack(pop)
static_assert(sizeof(AccessTargetVariable) == 46, "a target's variable reference");

// What the queries and the selection-to-arrays operations ask of the language runtime, which
// installs its implementation at start-up (null puts the defaults back: they do nothing, read
// every variable as undefined and make no array, so that nothing is filled).
class IAccessLanguageServices {
public:
    // Copies the running process's OK value into the language's OK variable.
    virtual void StoreOKVariable(int16_t ok);
    // Stores a long integer into the variable the reference names, keeping a long variable
    // long and making any other a real.
    virtual void SetVariableLongThroughRef(const AccessVariableReference& variable, int32_t value);

    // The operations on the language's value cells (toolbox/core/ValueCell.h) that the
    // selection-to-arrays operations use. Reads the variable's value (a copy sharing its
    // handles); writes the cell into the variable (a whole variable takes over what the cell
    // owns).
    virtual void GetVariableThroughRef(const AccessTargetVariable& variable, ValueCell* out);
    virtual void SetVariableThroughRef(const AccessTargetVariable& variable, const ValueCell& cell);
    // A deep copy (the target undefined when memory fails) and the release of what a cell owns
    // (the cell undefined).
    virtual void DuplicateValue(const ValueCell& source, ValueCell& target);
    virtual void DisposeValue(ValueCell& cell);
    // An undefined cell that announces an array kind becomes that empty array.
    virtual bool InitTypedArrayFromUndefined(ValueCell& cell);
    // Makes the cell an array for values of the field type (a FieldType's code; width: an alpha
    // field's length) with elements 0 to size, keeping the elements it has and clearing new
    // ones; false with the cell as it was (and, unless quiet, the memory alert) when it cannot.
    virtual bool ResizeArrayValue(ValueCell& cell, uint8_t fieldType, int32_t size, bool quiet,
                                  int32_t width);

protected:
    ~IAccessLanguageServices() = default;
};

void SetAccessLanguageServices(IAccessLanguageServices* services);
IAccessLanguageServices& AccessLanguageServices();

// --- the built-in dialogs ---

// Message items of the structure error list used here.
constexpr int16_t kStructureErrorList = 91;
constexpr int16_t kAlertPasswordTablesUnreadable = 7;
constexpr int16_t kAlertPasswordTablesUnsaved = 9;
// The access-denied alert: items 5 and 6 of this list.
constexpr int16_t kAccessMessagesList = 56;

// One pass of a built-in dialog's modal loop: the name of the last object hit (a length-byte
// string, empty for none), and whether the dialog was validated or cancelled.
struct AccessDialogPass {
    unsigned char hit[256];
    bool validated;
    bool cancelled;
};

// The defaults write one line of the engine's log for an alert (the message alert its text),
// make no list and no dialog (so a login dialog counts as cancelled, as in an application
// without a screen).
class IAccessDialogServices {
public:
    // The error alert with message item `item` of STR# 91 and the code.
    virtual void ErrorAlertMessage(int16_t item, OSErr err);
    // The alert of items 5 and 6 of STR# 56.
    virtual void AccessDeniedAlert();
    // The attention alert with a message (a length-byte string), waited for.
    virtual void AlertMessage(const unsigned char* text);
    // A new, empty hierarchical list; null when none can be made.
    virtual HListRef NewList();
    // Appends a top-level item; false when memory fails.
    virtual bool AppendListItem(HListRef list, const unsigned char* text, int32_t reference);
    virtual void SortList(HListRef list, bool ascending);
    // Stores the list in the dialog's hierarchical list variable (a length-byte name); false
    // when the dialog has no such variable. The list stays the caller's.
    virtual bool SetDialogList(void* dialog, const unsigned char* variable, HListRef list);
    virtual void DisposeList(HListRef list);

    // The built-in dialogs on forms of the application, their variables named by length-byte
    // strings. A new dialog with its variables, null when none can be made.
    virtual void* NewDialog();
    // Opens the dialog on the named form; false when it does not open.
    virtual bool OpenDialog(void* dialog, const unsigned char* form);
    // One pass of its modal loop. A dialog of a process that is being aborted, and one nobody
    // can answer, comes back cancelled.
    virtual void ModalDialog(void* dialog, AccessDialogPass* pass);
    // Forgets that the dialog was validated, so that its loop goes on.
    virtual void ClearValidated(void* dialog);
    virtual void SetString(void* dialog, const unsigned char* variable, const unsigned char* text);
    // out holds 256 bytes; empty for a variable the dialog lacks.
    virtual void GetString(void* dialog, const unsigned char* variable, unsigned char* out);
    virtual void SetEnterable(void* dialog, const unsigned char* variable, bool enterable);
    virtual void ShowHideVariable(void* dialog, const unsigned char* variable, bool show);
    virtual void GotoVariable(void* dialog, const unsigned char* variable);
    // The selected item of the dialog's hierarchical list variable: its text (256 bytes) and
    // reference; false when nothing is selected.
    virtual bool GetListSelection(void* dialog, const unsigned char* variable, unsigned char* text,
                                  int32_t* reference);
    // Closes the dialog and frees it.
    virtual void CloseDialog(void* dialog);
    // The system beep.
    virtual void Beep(int16_t duration);
    // Marks the whole of the application's current window for redrawing (after a query that
    // showed a window).
    virtual void RedrawCurrentWindow();

protected:
    ~IAccessDialogServices() = default;
};

void SetAccessDialogServices(IAccessDialogServices* services);
IAccessDialogServices& AccessDialogServices();

// --- the external password module ---

// Results of the module: 0 means yes (success), anything else no.
constexpr int16_t kModuleYes = 0;

// The questions the security checks put to the module while it is in use. Its loader makes
// the object; the security manager uses it from the provider's opening to its closing and
// calls Close then, after which the object is not used again.
class IExternalPasswordModule {
public:
    // Selector 3: the module runs its own login; *userId receives the user it logged in, -1
    // for none.
    [[nodiscard]] virtual int16_t Login(int16_t* userId) = 0;
    // Selector 4: whether the user belongs to the group.
    virtual int16_t IsMemberOfGroup(int16_t userId, int32_t group) = 0;
    // Selector 6: the group of a menu position (position - 1 is passed); the name buffer holds
    // 88 bytes.
    virtual int16_t GroupOfMenuPosition(int16_t position, unsigned char* name, int16_t* group) = 0;
    // Selector 7: whether the user counts as designer and administrator and belongs to every
    // group.
    virtual int16_t HasAllRights(int16_t userId) = 0;
    // Selector 2, then the module's connection is closed.
    virtual void Close() = 0;

protected:
    ~IExternalPasswordModule() = default;
};
