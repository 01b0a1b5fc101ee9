// What the shell asks of the subsystems above it: the plug-in host, drawing, the form
// definitions, objects and execution, and the built-in dialogs. Each owner installs its part at
// start-up (null uninstalls); until then the defaults written here serve. What is installed must
// outlive every call made while it is installed.
#pragma once

#include <cstdint>

#include <kzmac/Events.h>
#include <kzmac/Files.h>

typedef struct OpaqueWindowPtr* WindowRef;
typedef struct Picture** PicHandle;
class taskuser;
class VKzVariables;

// The plug-in host. Default: no plug-in is told anything.
class IShellPluginHost {
public:
    // The process the host serves now (and no port of its own).
    virtual void SetCurrentProcess(int16_t processNumber);
    // Sends a plug-in message to every loaded plug-in, or to one (plugin > 0).
    virtual void BroadcastPackMessage(int32_t message, int16_t plugin);
    // Calls the plug-in area routine of an external window with the event (mode 0 init, 1 the
    // event, 2 deinit); the plug-in answers in the event. Default: no plug-in answers, the
    // event comes back unchanged.
    virtual void CallPluginAreaEvent(Handle areaRecord, EventRecord* event, int16_t mode);
    // Asks the grow-zone procedure a plug-in installed for the bytes; answers those it freed.
    // Default: no plug-in procedure, nothing freed.
    virtual long CallPluginGrowZone(Size bytesNeeded);
    // The external area routine an external window is opened for: its number, 0 when no
    // routine answers to the name; *hidden tells whether a 'WNVS' resource of its plug-in asks
    // for the window to be made hidden. Default: no routine.
    virtual int16_t ResolveWindowAreaRoutine(ConstStr255Param name, bool* hidden);

protected:
    ~IShellPluginHost() = default;
};
void SetShellPluginHost(IShellPluginHost* host);
IShellPluginHost& ShellPluginHost();

// Plug-in messages the shell sends.
constexpr int32_t kPackMessageProcessInit = -3;
constexpr int32_t kPackMessageProcessDeinit = -4;

// Drawing and text. Default: offscreen buffering off, pictures drawn as they are.
constexpr int16_t kOffscreenOff = -3;
class IShellDrawing {
public:
    // Asks for the buffering mode of the next drawing brackets; answers the previous request.
    virtual int16_t SetOffscreenBufferMode(int16_t mode);
    // Repairs a version-2 picture's damaged direct-bits component size before it is drawn.
    // Default: the picture is drawn as it is.
    virtual void RepairDirectBitsComponentSize(PicHandle picture);
    // The drawing into the rectangle of the current port goes to the offscreen buffer until
    // the end, which copies it to the port. Default: drawn into the port directly.
    virtual void BeginOffscreenDrawingInPort(const Rect* rect);
    virtual void EndOffscreenDrawing();
    // A font size of the older scale converted to the current one. Default: unchanged.
    virtual int16_t ConvertOldPointSize(int16_t size);
    // The spell checking of the spell-check kit ends (the final quit). Default: nothing.
    virtual void EndSpellChecking();
    // The animated cursor list is read again ('acur' 0, else 2). Default: nothing.
    virtual void ReloadAnimatedCursors();
    // The look manager of the control looks, made at start and deleted at the final quit
    // (drawing forwards them to the looks); MakeLookManager answers false when it could not be
    // made whole, and the start-up then ends. The open structure's current look (its look
    // byte: the look number, -1 the default look) is passed on too. Default: no manager, which
    // counts as made.
    virtual bool MakeLookManager();
    virtual void DeleteLookManager();
    virtual void SetCurrentLook(int16_t look);
    // The start-up's drawing settings: the font numbers of the theme's system and application
    // fonts, the standard colours and their look table, the Appearance Manager's version.
    // Default: nothing.
    virtual void MapThemeFonts();
    virtual void FillStandardColors();
    virtual void RecordAppearanceVersion();
    // The tool bar's creation reads the Windows 2000 look's resource colours once and puts the
    // standard ones back. Default: nothing.
    virtual void LoadResourceLookColors();
    virtual void RestoreDefaultLookColors();

protected:
    ~IShellDrawing() = default;
};
void SetShellDrawing(IShellDrawing* drawing);
IShellDrawing& ShellDrawing();

// The form definitions. Default: no icons cached, no text entry objects, no pages to reset.
struct FormObjectRecord;
using FormRecordHandle = FormObjectRecord**;
class IShellFormDefinitions {
public:
    // Frees cached icon images of unused icons (both icon lists) until at least `bytes` are
    // released (0: as much as possible); answers the bytes freed.
    virtual int32_t PurgeIconCaches(int32_t bytes);
    // Frees unused pictures of the picture cache until at least `bytes` are released (0: all
    // of them); answers the bytes freed. Default: no cache, 0.
    virtual int32_t PurgePictures(int32_t bytes);
    // True for the text entry objects whose runtime record owns a third handle.
    virtual bool IsTextEntryObject(FormRecordHandle record);
    // Makes the form's first page current again before its pages are disposed.
    virtual void ResetFormCurrentPage(FormRecordHandle header);

protected:
    ~IShellFormDefinitions() = default;
};
void SetShellFormDefinitions(IShellFormDefinitions* definitions);
IShellFormDefinitions& ShellFormDefinitions();

// The form objects. Default: a record carries no framework object to release.
class IShellFormObjects {
public:
    virtual void ReleaseFrameworkObject(void* object);
    // The cache of picture resources, made at start and deleted at the final quit. Default:
    // none.
    virtual void MakePictureCache();
    virtual void DeletePictureCache();

protected:
    ~IShellFormObjects() = default;
};
void SetShellFormObjects(IShellFormObjects* objects);
IShellFormObjects& ShellFormObjects();

// Form execution. Default: no form context is active.
class IShellFormExecution {
public:
    // Whether the form context (the object a window carries) has its active flag set; an
    // object that is no live form context answers false.
    virtual bool IsFormContextActive(const void* formContext);
    // The data-entry runtime's count of forms being closed, which the quit clears and then
    // waits for. Default: none.
    virtual int32_t CountClosingForms();
    virtual void ClearClosingFormCount();
    // The form of a built-in dialog window is drawn again for the window's new size. Default:
    // nothing.
    virtual void RefreshDialogForm(WindowRef window);
    // A click for the form context that a window carries; true when the context took it.
    // Default: no context takes it.
    virtual bool SendClickToFormContext(void* formContext, const EventRecord& event);
    // The form window's own handling of a click in the window. Default: nothing.
    virtual void HandleFormWindowEvent(WindowRef window, const EventRecord& event);
    // The window is about to be disposed of with its controls: the form objects shown in it
    // let go of theirs first. Default: nothing.
    virtual void ReleaseWindowControls(WindowRef window);

protected:
    ~IShellFormExecution() = default;
};
void SetShellFormExecution(IShellFormExecution* execution);
IShellFormExecution& ShellFormExecution();

// The built-in dialogs on forms. Default: nothing is shown and every dialog is cancelled.
// A form variable that a dialog receives before it opens: its name and its text (length-byte
// strings).
struct FormDialogText {
    const unsigned char* variable;
    const unsigned char* text;
};
// What a dialog may be asked besides its texts, and what it answers: the objects it shows
// disabled (a hit on one of them counts as none), the text variable that gets the focus, not
// enterable, with its characters start to end selected (0-based, end excluded), and the object
// hit last (a length-byte name, empty when the dialog ended without one).
struct FormDialogExchange {
    const unsigned char* const* disabled = nullptr;
    int32_t disabledCount = 0;
    const unsigned char* focus = nullptr;
    int16_t selectionStart = 0;
    int16_t selectionEnd = 0;
    unsigned char hit[256] = {0};
};
class IShellDialogs {
public:
    // Opens the named form as a built-in dialog over `parent`, runs its modal loop and closes
    // it; answers true when it was accepted (false when cancelled).
    virtual bool RunFormDialog(const unsigned char* formName, WindowRef parent);
    // The document open dialog with the prompt and a file type selector ('!!!!': structure
    // files); true with the chosen item's FSSpec. Default: nothing is chosen.
    virtual bool GetFileDialog(ConstStr255Param prompt, OSType selector, FSSpec* chosen);
    // The dialog form "CacheAlert" with "bestcachesize" (the size asked, in MB) and "realcache"
    // (the size obtained, in MB), run until it ends or the process is aborted; true when the
    // user accepted the smaller cache. Default: refused.
    virtual bool RunCacheAlert(int32_t wantedMegabytes, int32_t obtainedMegabytes);
    // Presses the stop button of the progress window that is open (its process's stop request
    // is raised); false when none is open. Default: none is open.
    virtual bool StopProgressWindow();
    // The same with the form's text variables set first and, with an exchange, its objects'
    // states set and the object hit answered. Default: RunFormDialog, nothing hit.
    virtual bool RunFormDialogWithTexts(const unsigned char* formName, WindowRef parent,
                                        const FormDialogText* texts, int32_t count,
                                        FormDialogExchange* exchange = nullptr);
    // The built-in dialog windows. Whether the window shows a built-in dialog; a message of its
    // window kind (1 event, 3, 4 update, 6) for the dialog with its event, answering the
    // dispatcher's result; whether the running process is driving a built-in dialog now.
    // Default: no window is one, nothing is handled (0), none is driven.
    virtual bool IsBuiltInDialogWindow(WindowRef window);
    virtual int32_t DispatchDialogMessage(WindowRef window, int16_t message, EventRecord* event);
    virtual bool IsDrivingBuiltInDialog();

protected:
    ~IShellDialogs() = default;
};
void SetShellDialogs(IShellDialogs* dialogs);
IShellDialogs& ShellDialogs();

// The language runtime. Default: interpreted, no compiled variables, and value cells whose
// memory is not released (the language installs itself before any value exists).
struct ValueCell;
class IShellLanguage {
public:
    // Frees what the cell owns, by its kind, and makes it undefined.
    virtual void DisposeValue(ValueCell* cell);
    // The base addresses (32-bit references) of the compiled code's interprocess and process
    // variable areas, to which encoded variable references of kinds 1 and 7 are relative; 0
    // while the database does not run compiled.
    virtual void GetCompiledVariableBases(uint32_t* interprocess, uint32_t* process);
    // Asks the method the process runs to abort (its method-abort flag is set already).
    // Default: nothing runs.
    virtual void AbortRunningMethod(taskuser* record);
    // The language's part of the quit: its busy flag is cleared and, while a database is open,
    // the external routine table is freed. Default: nothing.
    virtual void QuitLanguage(bool final, bool databaseOpen);
    // The language's part of the resources' quit: its second busy flag is cleared and, on the
    // final quit, the 'TPKz' name table freed. Default: nothing.
    virtual void QuitLanguageResources(bool final);
    // Stores a constant of the application's constants table: a variable of that name with a
    // copy of the cell's value. Default: nothing is stored (false).
    virtual bool StoreConstant(VKzVariables* table, ConstStr255Param name, const ValueCell& cell);
    // What the event-call and compiled-code processes ask of the language: a request of the
    // compiled-code callback (nothing while interpreted); the running process's import and
    // export delimiters; one of its event variables ("Mousex", "Keycode", ...) set to a long;
    // the project method of that name run for the running process, answering whether it ran.
    // Default: nothing is asked, set or run.
    virtual void CallCompiledCode(int16_t request);
    virtual void SetDelimiters(uint8_t fieldDelimiter, uint8_t recordDelimiter);
    virtual void SetEventVariable(ConstStr255Param name, int32_t value);
    virtual bool RunMethodByName(ConstStr255Param name);

protected:
    ~IShellLanguage() = default;
};
void SetShellLanguage(IShellLanguage* language);
IShellLanguage& ShellLanguage();
