// What the shell asks of the subsystems above it: the plug-in host, drawing, the form
// definitions, objects and execution, and the built-in dialogs. Each owner installs its part at
// start-up (null uninstalls); until then the defaults written here serve. What is installed must
// outlive every call made while it is installed.
#pragma once

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;
typedef struct Picture** PicHandle;

// The plug-in host. Default: no plug-in is told anything.
class IShellPluginHost {
public:
    // The process the host serves now (and no port of its own).
    virtual void SetCurrentProcess(int16_t processNumber);
    // Sends a plug-in message to every loaded plug-in, or to one (plugin > 0).
    virtual void BroadcastPackMessage(int32_t message, int16_t plugin);

protected:
    ~IShellPluginHost() = default;
};
void SetShellPluginHost(IShellPluginHost* host);
IShellPluginHost& ShellPluginHost();

// Plug-in messages the shell sends.
constexpr int32_t kPackMessageProcessInit = -3;
constexpr int32_t kPackMessageProcessDeinit = -4;

// Drawing and text. Default: offscreen buffering off, pictures drawn as they are.
constexpr int16_t kOffscreenKeepBuffer = -4;
constexpr int16_t kOffscreenKeepWhileUnused = -5;
constexpr int16_t kOffscreenOff = -3;
class IShellDrawing {
public:
    virtual int16_t GetOffscreenBufferMode();
    // Answers the previous mode; leaving a keep mode disposes the kept buffer.
    virtual int16_t SetOffscreenBufferMode(int16_t mode);
    // Adjusts a version-2 picture's header before it is drawn.
    virtual void PreparePictureForDrawing(PicHandle picture);

protected:
    ~IShellDrawing() = default;
};
void SetShellDrawing(IShellDrawing* drawing);
IShellDrawing& ShellDrawing();

// The form definitions. Default: no icons cached, no text entry objects, no pages to reset.
struct FormObjectRecord;
class IShellFormDefinitions {
public:
    // Frees cached icon images of unused icons (both icon lists) until at least `bytes` are
    // released (0: as much as possible); answers the bytes freed.
    virtual int32_t PurgeIconCaches(int32_t bytes);
    // True for the text entry objects whose runtime record owns a third handle.
    virtual bool IsTextEntryObject(const FormObjectRecord* record);
    // Makes the form's first page current again before its pages are disposed.
    virtual void ResetFormCurrentPage(FormObjectRecord* header);

protected:
    ~IShellFormDefinitions() = default;
};
void SetShellFormDefinitions(IShellFormDefinitions* definitions);
IShellFormDefinitions& ShellFormDefinitions();

// The form objects. Default: a record carries no framework object to release.
class IShellFormObjects {
public:
    virtual void ReleaseFrameworkObject(void* object);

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
class IShellDialogs {
public:
    // Opens the named form as a built-in dialog over `parent`, runs its modal loop and closes
    // it; answers true when it was accepted (false when cancelled).
    virtual bool RunFormDialog(const unsigned char* formName, WindowRef parent);
    // The same with the form's text variables set first. Default: RunFormDialog.
    virtual bool RunFormDialogWithTexts(const unsigned char* formName, WindowRef parent,
                                        const FormDialogText* texts, int32_t count);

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

protected:
    ~IShellLanguage() = default;
};
void SetShellLanguage(IShellLanguage* language);
IShellLanguage& ShellLanguage();
