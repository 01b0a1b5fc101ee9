// A framework dialog whose content is a form of the host. The host's dialog service loads the
// form, makes the window, runs the form's events and keeps the dialog's variables; this class
// owns one engine dialog, opens it modal or modeless and reads and writes the form's objects
// through the variables they are bound to. Every request is one engine block sent through the
// engine callback: the class never calls the host by name.
//
// Requests carry the engine dialog reference in fParam1 and a variable name zero-terminated in
// fString (at most 81 characters). The setters marked "bracketed" open a variable-update
// bracket first when the dialog is open (-226, state 3); the next modal step, event step or form
// event closes it (-227, state 2), so that the engine redraws what changed once.
//
// States: 0 created, 1 asking CanOpen, 2 open, 3 open with a bracket in progress.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>

#include <cstdint>

#include "KzPluginTypes.h"
#include "toolbox/core/VChainList.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"
#include "ui/VCommandMgr.h"

class VCommand;
class VFrame;
class VKeySwitch;
class VString;
class VValue;
struct DialKzRecord;

// Selectors of the host's dialog service that this class sends (all sent negated: none carries
// a real but the array sort, which is sent as it stands).
constexpr int32_t kDialNewOwnVariables = 200;
constexpr int32_t kDialOpen = 201;
constexpr int32_t kDialDispose = 202;
constexpr int32_t kDialModalStep = 203;
constexpr int32_t kDialSetEnable = 204;
constexpr int32_t kDialGetLong = 207;
constexpr int32_t kDialSetLong = 208;
constexpr int32_t kDialSetReal = 210;
constexpr int32_t kDialGetString = 211;
constexpr int32_t kDialSetString = 212;
constexpr int32_t kDialGetArrayString = 218;
constexpr int32_t kDialGetArrayLong = 219;
constexpr int32_t kDialGetVariableRect = 222;
constexpr int32_t kDialBeginUpdate = 226;
constexpr int32_t kDialEndUpdate = 227;
constexpr int32_t kDialNewArrayString = 228;
constexpr int32_t kDialSetArrayString = 229;
constexpr int32_t kDialSetDate = 230;
constexpr int32_t kDialShowHideVariable = 232;
constexpr int32_t kDialGotoPage = 233;
constexpr int32_t kDialGetCurrentPage = 234;
constexpr int32_t kDialDisposeList = 236;
constexpr int32_t kDialGetDragInfo = 237;
constexpr int32_t kDialNewArrayLong = 239;
constexpr int32_t kDialSetArrayLong = 240;
constexpr int32_t kDialGetArraySize = 242;
constexpr int32_t kDialDeleteArrayElements = 243;
constexpr int32_t kDialNewArrayPicture = 245;
constexpr int32_t kDialSetArrayPicture = 246;
constexpr int32_t kDialSetEnterable = 251;
constexpr int32_t kDialSetUserData = 258;
constexpr int32_t kDialGetUserData = 259;
constexpr int32_t kDialFromWindow = 261;
constexpr int32_t kDialWindowOf = 262;
constexpr int32_t kDialSetText = 308;
constexpr int32_t kDialGetText = 309;
constexpr int32_t kDialNewArrayText = 331;
constexpr int32_t kDialGetArrayText = 333;
constexpr int32_t kDialDisposeEmpty = 336;
constexpr int32_t kDialShowHideObject = 337;
constexpr int32_t kDialInstallModeless = 358;
constexpr int32_t kDialCloseModeless = 359;
constexpr int32_t kDialCloseWindowAndForm = 363;
constexpr int32_t kDialEventStep = 385;
constexpr int32_t kDialRetagOwnerWindows = 408;
constexpr int32_t kDialSetTimer = 409;
constexpr int32_t kDialCancelValidate = 425;
constexpr int32_t kDialNewSharedVariables = 449;
constexpr int32_t kDialFindInArray = 516;
constexpr int32_t kDialSortArrays = 553;

// The open request's marker that makes the host honour fOneToMany.
constexpr int32_t kDialOpenMarker = 0x36353635; // '6565'
// Procedures handed to the host are native code.
constexpr int32_t kNativeProcedureTag = 0x4D414348; // 'MACH'
// The window tag of a dialog's windows.
constexpr OSType kDialKzWindowTag = 0x444C4B7A; // 'DLKz'
// Window kinds given when none was chosen: modal, modeless, floating modeless.
constexpr int16_t kDialDefaultModalKind = 5;
constexpr int16_t kDialDefaultModelessKind = 0;
constexpr int16_t kDialDefaultFloatingKind = 722;
// The Edit menu and the menus of the dialog's form.
constexpr int16_t kDialEditMenu = 262;

// The array sort: the block followed by up to 20 entries of 50 bytes.
constexpr int32_t kSortEntryCount = 20;
constexpr int32_t kSortEntrySize = 50;
constexpr int32_t kSortRequestSize =
    static_cast<int32_t>(sizeof(EngineBlock)) + kSortEntryCount * kSortEntrySize;
// Entry layout: byte 0 = 0, 16-bit 1 at 2, 16-bit column at 4 (-1: none), order byte at 6,
// the array name as a length-byte string from 8.
constexpr int32_t kSortEntryOrderOffset = 6;
constexpr int32_t kSortEntryNameOffset = 8;
constexpr uint8_t kSortAscending = 3;
constexpr uint8_t kSortDescending = 5;

// The procedures the host calls back. The record is the engine dialog reference.
using VDialKzFormEventProc = int32_t (*)(DialKzRecord* record, EventRecord* event,
                                         const uint8_t* name, uint8_t formEvent, uint8_t flag);
using VDialKzWindowEventProc = int32_t (*)(DialKzRecord* record, EventRecord* event,
                                           WindowRef window);

// What the engine tells of the last drag onto the dialog's form.
struct VDialKzDragInfo {
    VStr<255> target;       // the object dropped on
    intptr_t element = 0;   // fParam2
    intptr_t position = 0;  // fParam3
    intptr_t source = 0;    // the source dialog reference, 0 when none
    VStr<255> sourceObject; // the object dragged from
    int32_t kind = 0;       // fLongint
    int16_t sourcePage = 0; // the source dialog's current page
};

// A framework object serving one external area of the dialog's form.
class VDialKzArea : public VObject {
public:
    // One call of the area: the reference slot, the area's name (length-byte), its rectangle and
    // the event, which the object may answer in.
    virtual void AreaEvent(int32_t* reference, const uint8_t* name, const PA_Rect* rect,
                           PA_Event* event);
};

// A dialog's keyboard shortcut, keyed by a long.
class VDialKzShortcut : public VObject {
public:
    explicit VDialKzShortcut(int32_t key) : fKey(key) {}
    int32_t GetKey() const { return fKey; }

private:
    int32_t fKey;
};

class VDialKz : public VObject {
public:
    // Makes the engine dialog (with its own variables, or sharing the current process's) and
    // keeps itself as its user data and in gDialogList.
    VDialKz(VFrame* owner, const char* formName, bool ownVariables);
    ~VDialKz() override;
    VDialKz(const VDialKz&) = delete;
    VDialKz& operator=(const VDialKz&) = delete;

    // --- hooks, in slot order ---
    virtual void WillClose();
    virtual bool Accepted();
    virtual bool CanCancel(const VString& name, int16_t page);
    virtual bool CanAccept(const VString& name, int16_t page);
    virtual VDialKzArea* CreateArea(const VString& name, PA_Event* areaCall);
    virtual bool CanOpen();
    virtual bool Opened();
    virtual void Closed(int32_t value);
    virtual bool QueryA();
    virtual bool QueryB();
    virtual void ObjectHit(const VString& name, int16_t page);
    // Form event hooks.
    virtual void TimerElapsed(int16_t page);                      // 27
    virtual void FormResized(int16_t page);                       // 29
    virtual void DataChanged(const VString& name, int16_t page);  // 20: ObjectHit
    virtual void LosingFocus(const VString& name, int16_t page);  // 14
    virtual void GettingFocus(const VString& name, int16_t page); // 15
    virtual void EditUndo(int16_t menu);                          // Edit item 1
    virtual void EditCut(int16_t menu);                           // 3
    virtual void EditCopy(int16_t menu);                          // 4
    virtual void EditPaste(int16_t menu);                         // 5
    virtual void EditClear(int16_t menu);                         // 6
    virtual void EditSelectAll(int16_t menu);                     // 7
    virtual void MenuChosen(int16_t menu, int16_t item);          // any other menu
    virtual void BeforeKeystroke(const VString& name, int16_t page, VKeySwitch& key); // 17
    virtual void AfterKeystroke(const VString& name, int16_t page, VKeySwitch& key);  // 28
    // 4 and 38: the mouse relative to the object's top-left corner, then the keys.
    virtual void Clicked(const VString& name, int16_t page, int32_t h, int32_t v, bool control,
                         bool command, bool option);
    virtual void ClickedAlternate(const VString& name, int16_t page, int32_t h, int32_t v,
                                  bool control, bool command, bool option);              // 25
    virtual void DoubleClicked(const VString& name, int16_t page, int32_t h, int32_t v); // 13
    virtual void OutsideCall();                                                          // 10
    virtual void Activated();                                                            // 11
    virtual void Deactivated();                                                          // 12
    virtual void DragOver(const VDialKzDragInfo& drag);                                  // 21
    virtual void Dropped(const VDialKzDragInfo& drag);                                   // 16
    virtual void SelectionChanged(const VString& name, int16_t page);                    // 31
    virtual void SetVisible(bool visible);
    virtual bool IsPersistent();
    virtual OSType GetWindowTag();

    // --- lifecycle ---
    // Only while no window exists: the window kind from a type and two flags, and the close flag.
    void SetWindowKind(int16_t type, bool flagA, bool flagB, uint8_t closeFlag);
    // Runs the dialog modal; true when it ended accepted.
    bool DoModal(int32_t ownerTag, int16_t position);
    // Opens the dialog modeless; true when it is open.
    bool OpenModeless(int32_t param, bool floating);
    // Closes the modeless dialog and deletes it.
    void CloseModeless(int32_t value);
    // The dialog of an engine reference, only while gDialogList holds it.
    static VDialKz* FindDialog(intptr_t reference);

    // --- variables and objects ---
    void SetEnabled(const char* name, bool enabled);
    void SetEnterable(const char* name, bool enterable);
    void ShowHideVariable(const char* name, bool show);
    void GetVariableRect(const char* name, Rect& rect);
    void SetLong(const char* name, int32_t value);
    void SetLongValue(const char* name, int32_t value) { SetLong(name, value); }
    int32_t GetLong(const char* name);
    int32_t GetLongValue(const char* name) { return GetLong(name); }
    void SetReal(const char* name, double value);
    void SetString(const char* name, const VString& text);
    void SetStringFromPString(const char* name, const uint8_t* text);
    void GetString(const char* name, VString& text);
    void SetDate(const char* name, const VValue& date);
    void SetText(const char* name, const VString& text, int32_t language);
    void SetTextHandle(const char* name);
    void GetText(const char* name, VString& text);
    void NewArrayString(const char* name);
    void NewArrayLong(const char* name);
    void NewArrayPicture(const char* name);
    void NewArrayText(const char* name);
    void SetArrayString(const char* name, int32_t index, const VString& text);
    void SetArrayStringFromPString(const char* name, int32_t index, const uint8_t* text);
    void GetArrayString(const char* name, int32_t index, VString& text);
    void GetArrayText(const char* name, int32_t index, VString& text);
    void SetArrayLong(const char* name, int32_t index, int32_t value);
    int32_t GetArrayLong(const char* name, int32_t index);
    void SetArrayPicture(const char* name, int32_t index, VValue& picture);
    int32_t GetArraySize(const char* name);
    int32_t FindInArray(const char* name, int32_t start, const VString& text);
    void DeleteArrayElements(const char* name, int32_t position, int32_t count);

    // --- other requests ---
    int16_t GetCurrentPage();
    void GotoPage(int16_t page);
    // period and start tick (0: now) are kept with the dialog's form.
    void SetTimer(int32_t period, int32_t start);
    void StopTimer();
    // Ends the dialog without acceptance.
    void CancelValidate();
    // Sorts the first array and moves the elements of the others with it; the names end at a
    // null pointer, and only the first 20 go.
    void SortArrays(bool ascending, const char* first, ...);
    VCommand* FindCommand(int32_t id);
    VDialKzShortcut* FindShortcut(int32_t key);
    void EndVariableUpdate();

    // Names of hierarchical-list variables the engine disposes of when the dialog closes.
    void AddTemporaryList(const char* name);

    // --- procedures given to the engine ---
    static int32_t FormEventProc(DialKzRecord* record, EventRecord* event, const uint8_t* name,
                                 uint8_t formEvent, uint8_t flag);
    static int32_t EventProc(DialKzRecord* record, EventRecord* event, WindowRef window);
    static void AreaProc(int32_t* reference, const uint8_t* name, const PA_Rect* rect,
                         PA_Event* event);

    // --- state ---
    intptr_t GetReference() const { return fReference; }
    uint8_t GetState() const { return fState; }
    bool IsAccepted() const { return fAccepted != 0; }
    bool IsContinuing() const { return fContinue != 0; }
    bool IsHidden() const { return fHidden != 0; }
    bool IsInHit() const { return fInHit != 0; }
    WindowRef GetWindow() const { return fWindow; }
    void SetTitle(const VString& title);
    // The window's place and size; all 0 lets the host place it.
    void SetWindowRect(int32_t left, int32_t top, int32_t width, int32_t height);
    VCommandMgr& GetCommands() { return fCommands; }
    VChainListPtrOf<VObject*>& GetShortcuts() { return fShortcuts; }
    int32_t CountAreas() const { return fAreas.GetCount(); }

private:
    EngineBlock NewRequest() const;
    void Send(int32_t selector, EngineBlock& block) const;
    // A request about the named variable; a bracketed one opens the bracket first.
    EngineBlock NameRequest(const char* name, bool bracketed);
    void BeginBracket();
    // The open request shared by the modal and modeless runs; true when the host opened it.
    bool SendOpen(int16_t kind, int16_t position);
    void AfterOpen();
    void RunEndHooks(const VString& name, int16_t page, bool cancelled);
    void DisposeTemporaryLists();
    void HandleFormEvent(EventRecord* event, const VString& name, uint8_t formEvent);
    void MouseOffset(const EventRecord* event, const VString& name, int32_t* h, int32_t* v);
    void ReadDragInfo(VDialKzDragInfo& drag, bool alwaysAskPage);
    void CallArea(int32_t* reference, const uint8_t* name, const PA_Rect* rect, PA_Event* event);

    VFrame* fOwner;
    VStr<255> fFormName;
    intptr_t fReference = 0;
    VStr<255> fTitle;
    int16_t fWindowKind = -1;
    WindowRef fWindow = nullptr;
    int32_t fLeft = 0;
    int32_t fTop = 0;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    uint8_t fCloseFlag = 1;
    uint8_t fState = 0;
    uint8_t fContinue = 0;
    uint8_t fAccepted = 0;
    uint8_t fHidden = 0;
    uint8_t fInHit = 0;
    VChainListPtrOf<VObject*> fAreas;
    VChainListPtrOf<VObject*> fTemporaryLists;
    VCommandMgr fCommands;
    VChainListPtrOf<VObject*> fShortcuts;
};
