// The dialog service as the callback's dialog selectors reach it: dialogs on host forms, their
// variables, objects and arrays. The dialog engine lies above the plug-in host and installs its
// implementation; the selectors (DialogSelectors.cpp) unpack the block's fields into these calls
// and pack the answers back.
//
// References: a dialog, a save record or a window arrives as a number from outside (a plug-in,
// the framework). The implementation looks each one up among the live objects of its kind before
// use; a null, stale or forged one does nothing, answers zeros and empty results, and is never
// followed.
//
// Names: the variable or object name of a call is a length-byte string of at most 81 characters
// (the block's zero-terminated fString); strings travel as length-byte strings of at most 255.
//
// Nothing installed: Available() is false and every dialog selector answers fError -1 with
// nothing done; the defaults of the other members do nothing and answer zeros.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"
#include "toolbox/core/ValueCell.h"

typedef struct OpaqueWindowPtr* WindowRef;

// A dialog, a save record or a window as the block carries it.
using PluginDialogRef = intptr_t;

// The procedure a modal step or an event of a dialog calls for every form event that reaches the
// dialog's form: the dialog, the event record (a zero record when none), the object name (a
// 32-byte length-byte string), the form event and a flag.
using PluginDialogEventProc = int32_t (*)(void* dialog, EventRecord* event, uint8_t* objectName,
                                          uint8_t formEvent, uint8_t flag);
// The procedure of a modeless dialog for the events of its window: the dialog, the event and,
// for a mouse-down, the window.
using PluginDialogWindowProc = int32_t (*)(void* dialog, EventRecord* event, WindowRef window);

// The kinds of array a dialog variable can be made.
enum class PluginDialogArrayKind : uint8_t {
    kString, // elements of at most 80 characters
    kText,
    kLong,
    kReal,
    kPicture,
    kDate,
    kBoolean,
};

// The resources a text array is filled from.
enum class PluginDialogArraySource : uint8_t {
    kMenu,       // 'MENU': the installed menu, else the menu resource
    kStringList, // 'STR#': items 1 up to the first empty one
    kTextList,   // 'TXT#'
};

// One modal step's or one event's answers.
struct PluginDialogStep {
    uint8_t hitName[32]; // length-byte, the object hit (empty for none)
    bool hit;            // an object was hit (HandleEvent)
    bool ended;
    bool cancelled;
};

// The width and height limits of a dialog's form.
struct PluginDialogLimits {
    int32_t minWidth;
    int32_t maxWidth;
    int32_t minHeight;
    int32_t maxHeight;
};

// The last drop on a dialog's form: the object dropped on and the object dragged (variable
// names, length-byte, empty for none), the drop point, both elements, and the dialog of the
// drag's source context (0 when it has none or it is no dialog).
struct PluginDialogDrag {
    uint8_t target[32];
    int16_t v;
    int16_t h;
    int32_t targetElement;
    uint8_t source[32];
    int32_t sourceElement;
    PluginDialogRef sourceDialog;
};

class IPluginDialogServices {
public:
    // Whether a dialog engine serves the selectors.
    virtual bool Available();

    // ---- dialogs ----
    // A new closed dialog with its own variables, or sharing the process's; 0 when none.
    virtual PluginDialogRef NewDialog(bool ownVariables);
    // Opens the form named formName (length-byte) as a dialog, with the given record or a new
    // one; 0 when the form cannot be opened. rect: the requested rectangle (null: none).
    virtual PluginDialogRef OpenDialog(const uint8_t* formName, const uint8_t* title,
                                       const Rect* rect, int16_t dialogKind, int16_t windowType,
                                       bool closeBox, PluginDialogRef record, bool dontShow);
    // One modal step with the procedure (null for none); step.ended is the answer.
    virtual void ModalStep(PluginDialogRef dialog, PluginDialogEventProc proc,
                           PluginDialogStep* step);
    // One event of a modeless dialog; true when the event was for it.
    virtual bool HandleEvent(PluginDialogRef dialog, EventRecord* event, PluginDialogEventProc proc,
                             PluginDialogStep* step);
    // One event in the dialog's form window with the dialog's variables current; true when it
    // was taken; *ended: the dialog's done flag.
    virtual bool HandleEventEnded(PluginDialogRef dialog, EventRecord* event,
                                  PluginDialogEventProc proc, bool* ended);
    // Closes and frees the dialog.
    virtual void CloseDialog(PluginDialogRef dialog);
    // Saves the window's position (not for a plug-in dialog), unlinks the dialog, closes its
    // window.
    virtual void SaveAndCloseWindow(PluginDialogRef dialog);
    virtual void CloseWindow(PluginDialogRef dialog);
    // Links the dialog into the process's modeless dialogs with the procedure and gives its
    // window the host's window callbacks with the tag and value.
    virtual void InstallModeless(PluginDialogRef dialog, PluginDialogWindowProc proc, int32_t tag,
                                 intptr_t value);
    // Saves the position, unlinks and disposes the modeless dialog's form; its window goes.
    virtual void CloseModeless(PluginDialogRef dialog);
    // Routes the event to the dialogs; true when one handled it.
    virtual bool DispatchEvent(EventRecord* event, uint8_t flag);
    // While the running process uses a dialog's own variables: its own variable table and
    // current-variable context made current and the dialog mode cleared, into a new save
    // record; 0 when the process uses its own variables already (nothing switched).
    virtual PluginDialogRef SuspendDialogVariables();
    // Puts back what that save record put aside, and frees it.
    virtual void ResumeDialogVariables(PluginDialogRef save);
    // A new save record with the dialog's variables made current; 0 when none.
    virtual PluginDialogRef SaveVariables(PluginDialogRef dialog);
    // Restores the variables of that save record and frees it.
    virtual void RestoreVariables(PluginDialogRef dialog, PluginDialogRef save);
    virtual void BeginUpdateVariables(PluginDialogRef dialog);
    virtual void EndUpdateVariables(PluginDialogRef dialog);
    virtual void GotoPage(PluginDialogRef dialog, int16_t page);
    virtual int16_t GetCurrentPage(PluginDialogRef dialog);
    virtual void SetUserData(PluginDialogRef dialog, int32_t data);
    virtual int32_t GetUserData(PluginDialogRef dialog);
    // The dialog of a live window; 0 for none.
    virtual PluginDialogRef DialogOfWindow(PluginDialogRef window);
    virtual PluginDialogRef WindowOfDialog(PluginDialogRef dialog);
    virtual void AllowResize(PluginDialogRef dialog, bool horizontal, bool allow);
    // The name of the object last used (length-byte, 256 bytes); empty for none.
    virtual void GetLastObject(PluginDialogRef dialog, uint8_t* name);
    // The dialog's timer: period in ticks (0 stops it) and start tick (0: now).
    virtual void SetTimer(PluginDialogRef dialog, int32_t period, int32_t start);
    // Ends the dialog: done, cancelled or accepted, last hit "+".
    virtual void CancelValidate(PluginDialogRef dialog, bool cancelled);
    // A copy of the text of the active text object of the live window; null for none.
    virtual Handle ActiveText(PluginDialogRef window);
    virtual bool GetLimits(PluginDialogRef dialog, PluginDialogLimits* limits);
    virtual void SetWindowSize(PluginDialogRef dialog, int32_t width, int32_t height);
    // The application's About box.
    virtual void ShowAbout();

    // ---- objects ----
    virtual void SetEnable(PluginDialogRef dialog, const uint8_t* name, bool enabled);
    virtual bool IsEnabled(PluginDialogRef dialog, const uint8_t* name);
    virtual void SetEnterable(PluginDialogRef dialog, const uint8_t* name, bool enterable);
    virtual void ShowHideVariable(PluginDialogRef dialog, const uint8_t* name, bool show);
    virtual void ShowHideObject(PluginDialogRef dialog, const uint8_t* name, bool show);
    virtual void SetObjectTitle(PluginDialogRef dialog, const uint8_t* name, bool byVariable,
                                const uint8_t* title);
    virtual void UpdateObjectTitle(PluginDialogRef dialog, const uint8_t* name);
    virtual void SetEntryFilter(PluginDialogRef dialog, const uint8_t* name, const uint8_t* filter);
    virtual void SetDisplayFormat(PluginDialogRef dialog, const uint8_t* name,
                                  const uint8_t* format);
    virtual void SetVariableRect(PluginDialogRef dialog, const uint8_t* name, const Rect& rect);
    // The rectangle of the first object bound to the variable, resp. named so; empty for none.
    virtual void FindVariableRect(PluginDialogRef dialog, const uint8_t* name, Rect* rect);
    virtual void GetVariableRect(PluginDialogRef dialog, const uint8_t* name, Rect* rect);
    virtual void RedrawExternalArea(PluginDialogRef dialog, const uint8_t* name);
    virtual void GotoVariable(PluginDialogRef dialog, const uint8_t* name);
    virtual void HighlightText(PluginDialogRef dialog, int32_t first, int32_t last);
    virtual void Set3StatesCheckBox(PluginDialogRef dialog, const uint8_t* name, bool threeStates);
    virtual void SetObjectPair(PluginDialogRef dialog, const uint8_t* name, int16_t first,
                               int16_t second);
    // A bound of the objects of the variable: kinds 1 and 11 with the real, 4 with the date, 5
    // alone; the selectors pass no other kind.
    virtual void SetBound(PluginDialogRef dialog, const uint8_t* name, bool maximum, uint8_t kind,
                          double real, const PA_Date& date);
    // Registers the handler for the area bound to the variable; the data goes into the area's
    // reference slot when it is not null.
    virtual void SetAreaHandler(PluginDialogRef dialog, const uint8_t* name, void* handler,
                                void* data);
    // The system's comparison of names (length-byte both).
    virtual bool NameEquals(const uint8_t* name, const uint8_t* other);

    // ---- scalar variables ----
    virtual bool GetVariable(PluginDialogRef dialog, const uint8_t* name, ValueCell* cell);
    // True when the variable took the cell (and what it owns); false leaves it the caller's.
    virtual bool SetVariable(PluginDialogRef dialog, const uint8_t* name, const ValueCell& cell,
                             bool clearFirst);
    virtual int32_t GetLong(PluginDialogRef dialog, const uint8_t* name);
    virtual void SetLong(PluginDialogRef dialog, const uint8_t* name, int32_t value);
    virtual double GetReal(PluginDialogRef dialog, const uint8_t* name);
    virtual void SetReal(PluginDialogRef dialog, const uint8_t* name, double value);
    // out: 256 bytes.
    virtual void GetString(PluginDialogRef dialog, const uint8_t* name, uint8_t* out);
    virtual void SetString(PluginDialogRef dialog, const uint8_t* name, const uint8_t* value);
    virtual PA_Date GetDate(PluginDialogRef dialog, const uint8_t* name);
    virtual void SetDate(PluginDialogRef dialog, const uint8_t* name, const PA_Date& date);
    virtual int32_t GetTime(PluginDialogRef dialog, const uint8_t* name);
    virtual void SetTime(PluginDialogRef dialog, const uint8_t* name, int32_t seconds);
    // The variable takes the handle (a live handle or null): true when it did; false (a dialog
    // that is not live, no name) leaves the handle the caller's.
    virtual bool SetText(PluginDialogRef dialog, const uint8_t* name, Handle text);
    // A new handle, the caller's; null when none.
    virtual Handle GetText(PluginDialogRef dialog, const uint8_t* name);
    virtual void SetPictureHandle(PluginDialogRef dialog, const uint8_t* name, Handle picture);

    // ---- arrays and lists ----
    virtual void NewArray(PluginDialogRef dialog, const uint8_t* name, PluginDialogArrayKind kind);
    virtual void SetArrayString(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                                const uint8_t* value);
    // The text is copied; the handle stays the caller's.
    virtual void SetArrayText(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                              Handle text);
    virtual void SetArrayLong(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                              int32_t value);
    virtual void SetArrayReal(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                              double value);
    // The picture is copied; the handle stays the caller's.
    virtual void SetArrayPicture(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                                 Handle picture);
    virtual void SetArrayPictureFromResources(PluginDialogRef dialog, const uint8_t* name,
                                              const int16_t* ids, int32_t count);
    virtual void SetArrayDate(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                              const PA_Date& date);
    virtual void SetArrayBoolean(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                                 bool value);
    // out: 256 bytes.
    virtual void GetArrayString(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                                uint8_t* out);
    // The element's text into the live handle.
    virtual void GetArrayText(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                              Handle into);
    virtual int32_t GetArrayLong(PluginDialogRef dialog, const uint8_t* name, int16_t element);
    virtual double GetArrayReal(PluginDialogRef dialog, const uint8_t* name, int16_t element);
    virtual bool GetArrayBoolean(PluginDialogRef dialog, const uint8_t* name, int16_t element);
    virtual int32_t GetArraySize(PluginDialogRef dialog, const uint8_t* name);
    virtual void DeleteArrayElements(PluginDialogRef dialog, const uint8_t* name, int32_t position,
                                     int32_t count);
    virtual void SetArrayFromResource(PluginDialogRef dialog, const uint8_t* name,
                                      PluginDialogArraySource source, int16_t id);
    virtual void SetArrayFromTableList(PluginDialogRef dialog, const uint8_t* name,
                                       bool virtualNumbering);
    // filter: the field type codes to keep (length-byte), null for every type.
    virtual void SetArrayFromFieldList(PluginDialogRef dialog, const uint8_t* name, int16_t table,
                                       bool virtualNumbering, const uint8_t* filter);
    virtual void SetArrayFromText(PluginDialogRef dialog, const uint8_t* name, Handle text,
                                  int32_t mode);
    // The position of the first element from start (1 when below 1) equal to the value; -1 when
    // none or when the variable is no array of that kind.
    virtual int32_t FindArrayLong(PluginDialogRef dialog, const uint8_t* name, int32_t start,
                                  int32_t value);
    virtual int32_t FindArrayReal(PluginDialogRef dialog, const uint8_t* name, int32_t start,
                                  double value);
    virtual int32_t FindArrayString(PluginDialogRef dialog, const uint8_t* name, int32_t start,
                                    const uint8_t* value);
    // Disposes the live hierarchical list whose reference the variable holds.
    virtual void DisposeHList(PluginDialogRef dialog, const uint8_t* name);
    // The rows of the live hierarchical list whose reference the variable holds as a long
    // integer, brought up to date: the row count and the current row (1-based, 0 for none).
    // False (the answers untouched) when the variable holds no live list.
    virtual bool GetHListRows(PluginDialogRef dialog, const uint8_t* name, int32_t* rows,
                              int32_t* current);
    // Makes row, clamped to 0 to the row count, that list's current row; no redraw.
    virtual void SetHListCurrentRow(PluginDialogRef dialog, const uint8_t* name, int32_t row);
    // Of a table and field list: the current item's table descriptor (a 32-bit reference) and
    // field number (0 for a table item); false when there is no list or no current item.
    virtual bool GetHListTableField(PluginDialogRef dialog, const uint8_t* name,
                                    int32_t* descriptor, int32_t* field);
    // Selects the item of that descriptor and field, its ancestors expanded and the item
    // scrolled into view; false when the list has no such item.
    virtual bool SelectHListTableField(PluginDialogRef dialog, const uint8_t* name,
                                       int32_t descriptor, int16_t field);
    // The long integer variable takes the reference of a new table and field list (a live list
    // the caller gives over), sorted by item text on every level first when asked, its rows
    // brought up to date; a live list the variable held before is disposed. False, with the new
    // list disposed, when the dialog is not live.
    virtual bool StoreTableFieldList(PluginDialogRef dialog, const uint8_t* name, int32_t list,
                                     bool sorted);
    // What the dialog's form keeps of the last drop on it; zeros and empty names when none.
    virtual void GetDragInfo(PluginDialogRef dialog, PluginDialogDrag* out);

protected:
    ~IPluginDialogServices() = default;
};

// Null puts the default back. The object stays the caller's.
void SetPluginDialogServices(IPluginDialogServices* services);
IPluginDialogServices& PluginDialogServices();
