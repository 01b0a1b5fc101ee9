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

// The runtime records of a form, as DisposeFormRecords walks them. A form header starts a form
// whose pages each hold a chain of object records.
struct FormObjectRecord;
class IShellForms {
public:
    // Frees cached icon images of unused icons (both icon lists) until at least `bytes` are
    // released (0: as much as possible); answers the bytes freed. Default: none.
    virtual int32_t PurgeIconCaches(int32_t bytes);
    // True for the text entry objects whose runtime record owns a third handle. Default: false.
    virtual bool IsTextEntryObject(const FormObjectRecord* record);
    // Releases the framework object a record carries. Default: nothing.
    virtual void ReleaseFrameworkObject(void* object);
    // Makes the form's first page current again before its pages are disposed. Default:
    // nothing.
    virtual void ResetFormCurrentPage(FormObjectRecord* header);
    // Whether the form context (the object a window carries) has its active flag set.
    // Default: false.
    virtual bool IsFormContextActive(void* formContext);

protected:
    ~IShellForms() = default;
};
void SetShellForms(IShellForms* forms);
IShellForms& ShellForms();

// The built-in dialogs on forms. Default: nothing is shown and every dialog is cancelled.
class IShellDialogs {
public:
    // Opens the named form as a built-in dialog over `parent`, runs its modal loop and closes
    // it; answers true when it was accepted (false when cancelled).
    virtual bool RunFormDialog(const unsigned char* formName, WindowRef parent);

protected:
    ~IShellDialogs() = default;
};
void SetShellDialogs(IShellDialogs* dialogs);
IShellDialogs& ShellDialogs();
