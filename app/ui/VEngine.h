// The framework's bridge to the host engine: every request goes through the host's callback.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"
#include "toolbox/core/VObject.h"

class VDesignResFile;
class VFolder;
class VKeyboardSettings;
class VKeyboardSettingsV2;
class VKzEvent;
class VMacResFile;
class VObject;
class VPoint;
class VString;
class VValue;

typedef struct OpaqueWindowPtr* WindowRef;
template <typename T> class VChainListPtrOf;

class VEngine : public VObject {
public:
    // Keeps the callback in EngineCallback, where every request finds it.
    explicit VEngine(EngineProcPtr callback);
    ~VEngine() override;
    VEngine(const VEngine&) = delete;
    VEngine& operator=(const VEngine&) = delete;

    // The keyboard-mapping record as read by the host, in *out; answers the host's error.
    int16_t LoadKeyboardMapping(Handle* out);
    int16_t DisposeKeyboardMapping(Handle record);
    // The keyboard-mapping list the host builds (-591), owned by the caller, or null.
    VKeyboardSettings* GetKeyboardMappingList();
    // Has the host write the list to its keyboard-mapping file (-592); answers the host's error.
    int16_t SaveKeyboardMapping(VKeyboardSettingsV2* list);

    // The engine's text of a real in a display format (empty: its default text).
    void FormatReal(double value, const VString& format, VString& result);
    // The engine's reading of a text as a time, in seconds.
    int32_t EvaluateTimeText(const VString& text);
    // The pivot of two-digit years (0: none set) and the century of years at or above it.
    void GetCenturyInfo(int32_t* pivot, int32_t* century);
    // Whether two length-byte variable names, with their scope codes, name one variable.
    bool SameVariable(uint8_t scope1, const uint8_t* name1, uint8_t scope2, const uint8_t* name2);
    // Bytes of stack left to the current process (selector -255), also when they are fewer
    // than required; an engine that does not serve the request leaves it unlimited.
    int32_t CheckFreeStack(int32_t required);
    // A system modal dialog starts (-147) or has ended (-148).
    void BeginSystemModal();
    void EndSystemModal();
    // A pop-up list enters (-143) and leaves (-144) its own event loop.
    void BeginPopupTracking();
    void EndPopupTracking();
    // The running process's number (-91; 0 inside the scheduler).
    int32_t GetCurrentProcessNumber();
    // Puts process `process` (0: the current one, asked first) to sleep for the ticks (-89).
    void SleepProcess(int32_t ticks, int32_t process = 0);
    // Yields when the time slice is used, count times (-93 each), or once at once when
    // count <= 0 (-122).
    void Yield(int32_t count);
    // Asks the engine to show a help tag with the text (at most 255 characters reach it, in the
    // name field, tagged 'TIPS') over the frame (window coordinates), at the point (window
    // coordinates) when one is given.
    void CreateTip(const VString& text, const Rect& frame, const VPoint* where);
    // The host adds the window's system window to the current process's windows when missing
    // and takes the flag as whether the window may have the focus (-418).
    void RegisterWindow(WindowRef window, bool focusable);
    // The kind the host gives the next window it registers (-357).
    void AnnounceWindowKind(int32_t kind);
    // The engine's platform look number, -1 when it gives none.
    int32_t GetPlatformInterface();
    // Has the host queue the event message to the process (-560).
    void PostEventMessage(VKzEvent* message, int32_t process);
    // The message the current process is handling (-561), or null.
    VKzEvent* GetCurrentEventMessage();
    // The process that runs the event-call method (-567), 0 when none.
    int16_t GetEventCallProcessNumber();
    // A new folder object of the kind (-551), owned by the caller; null when the host has none.
    VFolder* GetHostFolder(int32_t kind, bool create);
    // A new folder object on the host's preferences folder (-115), owned by the caller; null
    // when the host names none.
    VFolder* GetPreferencesFolder();
    // The spell-check binding (-565): the kit's library (null when none), its speller and
    // dictionary; *language -1 only reports, 0 asks for the host's default language, and
    // comes back as the host's answer. Null arguments are not written.
    void GetSpellerBinding(int32_t* language, void** library, int32_t* speller,
                           int16_t* dictionary);
    // Asks the host for its start-up information: the compiled flag and the reference number of
    // the application's resource file, which replaces the previous file object.
    void RefreshHostInfo();
    // Over the application's resource chain; null when the host named no file. Owned here.
    VMacResFile* GetApplicationResFile() const { return fApplicationResFile; }
    // The open structure's resources; owned here, remade by each refresh.
    VDesignResFile* GetDesignResFile() const { return fDesignResFile; }
    bool IsCompiled() const { return fCompiled != 0; }

    // --- framework values and engine variables ---
    // Writes the value into the variable. An undefined variable (kind 5) first takes the kind
    // that matches the value, unless a compiled structure runs: it is then left untouched.
    // Answers 0, or the memory manager's error when an elements handle cannot be had (the
    // variable keeps its kind and its former array fields).
    int16_t VValueToEngineValue(const VValue& value, PA_Variable& variable);
    // Writes the value as a scalar variable of the value's own kind; nothing is read from the
    // variable. A picture crosses as a copy.
    void VValueToEngineScalar(const VValue& value, PA_Variable& variable);
    // A new value holding the variable's, owned by the caller; null for the kinds that do not
    // convert and for an empty BLOB. With takeHandles the variable gives up its handles (handed
    // over or disposed) and its sizes and handles are cleared. Handles count only when they are
    // live handles of the memory manager; sizes and counts are held to them.
    VValue* EngineValueToVValue(PA_Variable& variable, bool takeHandles);
    // The text, in the Mac set, into the text's handle (resized, or a new one when it has none)
    // with its size; at most 31999 bytes. Answers the handle, null (size 0) without memory.
    static Handle TextToEngineText(const VString& text, PA_Text& target);
    // The same in a new handle through the converter of the language; null without memory.
    static Handle TextToMacHandle(const VString& text, int32_t language);
    // A picture value's handle: a copy with copy set, else the value's own (the value gives it
    // up); null for any other value or an empty picture.
    static Handle GetPictureHandle(VValue& picture, bool copy);
    // The same followed by the engine's 6-byte picture trailer, cleared.
    static Handle PictureToEngineHandle(VValue& picture, bool copy);
    // Element index of a boolean array variable; false for any other variable, an index
    // outside 0 to its count, or a bit beyond its elements handle.
    static bool GetBooleanArrayBit(const PA_Variable& variable, int32_t index);

private:
    uint8_t fCompiled = 0;
    VMacResFile* fApplicationResFile = nullptr;
    VDesignResFile* fDesignResFile = nullptr;
};

// The scope of a length-byte name of the kind (10: a variable): a variable name that begins
// with the character 0xD7 or with "<>" loses it and answers 2 (interprocess), one that begins
// with "$" loses it and answers 0 (local), any other (the empty one too) answers 1 (process).
// Any other kind leaves the name whole and answers the kind. The rule is ParseVariableScope's
// (ui/VariableScopes.h), done in place.
int32_t SplitVariableScope(uint8_t* name, int32_t kind);

// The one bridge; null until the framework's start-up creates it.
extern VEngine* gEngine;
// Every open dialog on a host form, owned; the bridge makes it anew with each refresh, and
// deleting it deletes the dialogs still in it. Null without a bridge.
extern VChainListPtrOf<VObject*>* gDialogList;

// Puts the bridge's services in place for the layers below it: the core's engine services
// (real formatting, the century, times from text, variable names), the dialogs' engine
// services, help tags, the look table's platform look and the application's resource file.
// Any bridge's services that were in place go first; the engine must outlive them.
void InstallEngineServices(VEngine& engine);
// Puts the lower layers' defaults back; nothing when no bridge's services are in place.
void RemoveEngineServices();
// The bridge whose services are in place, or null.
VEngine* GetServicesEngine();

// --- start-up ---
constexpr int32_t kEngineGetHostInfo = 56;
// Bit of the host information's fParam1 set while a compiled structure runs.
constexpr int32_t kHostInfoCompiledBit = 27;
// The bridge's application resource file, for host code; null without one.
extern VMacResFile* gApplicationResFile;
