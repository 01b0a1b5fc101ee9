// The framework's bridge to the host engine: every request goes through the host's callback.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"
#include "toolbox/core/VObject.h"

class VKeyboardSettings;
class VMacResFile;
class VKeyboardSettingsV2;
class VPoint;
class VString;
class VWindow;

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
    // Keyboard settings of the older format, owned by the caller, or null.
    VKeyboardSettings* LoadKeyboardSettings();
    // Has the host write the settings to its keyboard-mapping file.
    int16_t SaveKeyboardSettings(VKeyboardSettingsV2* settings);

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
    void BeginSystemDialog();
    void EndSystemDialog();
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
    void RegisterWindow(VWindow* window, bool focusable);
    // The kind the host gives the next window it registers (-357).
    void AnnounceWindowKind(int32_t kind);
    // The engine's platform look number, -1 when it gives none.
    int32_t GetPlatformInterface();
    // Asks the host for its start-up information: the compiled flag and the reference number of
    // the application's resource file, which replaces the previous file object.
    void RefreshHostInfo();
    // Over the application's resource chain; null when the host named no file. Owned here.
    VMacResFile* GetApplicationResFile() const { return fApplicationResFile; }
    bool IsCompiled() const { return fCompiled != 0; }

private:
    uint8_t fCompiled = 0;
    VMacResFile* fApplicationResFile = nullptr;
};

// The one bridge; null until the framework's start-up creates it.
extern VEngine* gEngine;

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
