// The progress thermometer objects: ACadran, which keeps a long operation's title, value and
// maximum and decides when the shown state is refreshed, and ACadran_Ecran, which shows them
// in a small window with a bar (or the value as a number) and a stop button drawn in the
// application's control looks. dialogs/ProgressWindow.h makes and nests them per process.
//
// Flag bits of a thermometer (fFlags):
//   0x01 the window goes to the bottom right of the screen (else it is centred horizontally)
//   0x02 the window is not brought to the front
//   0x04 always set
//   0x08 no stop button (it is shown disabled)
//   0x10 a message is shown in place of the title (drawn in red)
//   0x20 every value refreshes the window
//   0x40 delayed: the window opens only once the operation lasts more than 60 ticks
//   0x80 a titled movable window
//
// A structure's 'HOOK' resource 1 (a code resource that would draw the window itself) is never
// run: code that comes with a database file is not executed. It counts as absent, and that is
// said once per structure on standard error.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "looks/core/VIObj.h"
#include "toolbox/core/VObject.h"

typedef struct OpaqueWindowPtr* WindowRef;

constexpr uint32_t kCadranBottomRight = 0x01;
constexpr uint32_t kCadranNotInFront = 0x02;
constexpr uint32_t kCadranAlwaysSet = 0x04;
constexpr uint32_t kCadranNoStopButton = 0x08;
constexpr uint32_t kCadranMessageShown = 0x10;
constexpr uint32_t kCadranRefreshAlways = 0x20;
constexpr uint32_t kCadranDelayed = 0x40;
constexpr uint32_t kCadranTitledWindow = 0x80;

// The least ticks between two refreshes, and how long a delayed thermometer waits.
constexpr uint32_t kCadranRefreshTicks = 30;
constexpr uint32_t kCadranDelayTicks = 60;
// The window's reference constant is the style plus this.
constexpr int32_t kCadranRefConBase = -1700;
// The reference constant of a window a progress hook made.
constexpr int32_t kCadranHookRefCon = -1700;
// Look style 0 shows the value as a number; 255 asks for the database's default.
constexpr uint8_t kCadranNumberStyle = 0;
constexpr uint8_t kCadranDefaultStyle = 255;
// The window: 320 by 110, at left 0, top 90 before placement.
constexpr Rect kCadranDefaultRect = {90, 0, 200, 320};
constexpr int16_t kCadranWidth = 320;
// The stop button's title: 'STR#' 12 item 5.
constexpr int16_t kCadranButtonList = 12;
constexpr int16_t kCadranButtonItem = 5;
// The structure's progress hook.
constexpr ResType kProgressHookType = 0x484F4F4B; // 'HOOK'
constexpr int16_t kProgressHookId = 1;

class ACadran : public VObject {
public:
    // title null: the kind's default title.
    ACadran(ConstStr255Param title, uint8_t kind, uint32_t flags);
    ~ACadran() override;
    ACadran(const ACadran&) = delete;
    ACadran& operator=(const ACadran&) = delete;

    // Shows the state; the base shows nothing.
    virtual void Update(bool maximumChanged);
    // Re-titles the thermometer; keeps the delayed bit it was opened with.
    virtual void Reset(ConstStr255Param title, uint8_t kind, uint32_t flags);
    // Puts the title saved by SetMessage back.
    virtual void RestoreTitle();
    // Shows text in place of the title, saving the title shown now.
    virtual void SetMessage(ConstStr255Param text);

    // maximum -1 keeps the maximum; keepValues changes neither. Refreshes when due, then yields.
    void SetValue(int32_t value, int32_t maximum, bool keepValues);
    // Bit 0x20, or at least the refresh interval since the last refresh (which then becomes now).
    bool IsRefreshDue();
    // The title of a kind from the application's strings (empty for a kind without one).
    static void SetDefaultTitle(uint8_t kind, Str255 out);

    uint32_t GetFlags() const { return fFlags; }
    uint8_t GetKind() const { return fKind; }
    int32_t GetValue() const { return fValue; }
    int32_t GetMaximum() const { return fMaximum; }
    const unsigned char* GetTitle() const { return fTitle; }
    bool HasSavedTitle() const { return fSavedTitle != nullptr; }
    uint32_t GetRefreshInterval() const { return fRefreshInterval; }

protected:
    void Init(ConstStr255Param title, uint8_t kind, uint32_t flags);

    uint32_t fFlags = 0;
    uint8_t fKind = 0;
    uint32_t fLastRefresh = 0;
    uint32_t fRefreshInterval = kCadranRefreshTicks;
    int32_t fValue = 0;
    int32_t fMaximum = 0;
    Str255 fTitle = {0};
    Handle fSavedTitle = nullptr;
};

class ACadran_Ecran : public ACadran {
public:
    // style 255: the database's default style. Opens the window at once unless delayed.
    ACadran_Ecran(ConstStr255Param title, uint8_t kind, uint32_t flags, uint8_t style);
    ~ACadran_Ecran() override;

    void Update(bool maximumChanged) override;
    void Reset(ConstStr255Param title, uint8_t kind, uint32_t flags) override;
    void RestoreTitle() override;
    void SetMessage(ConstStr255Param text) override;

    // Nothing while progress is suppressed for the process or the window is up.
    void OpenWindow();
    // Keeps the window's place as the process's last one, then disposes of it.
    void CloseWindow();
    // Draws the whole window into its port.
    void Draw();
    // An event of the running process taken while the thermometer is up.
    void HandleEvent(const EventRecord& event);

    WindowRef GetWindow() const { return fWindow; }
    uint8_t GetStyle() const { return fStyle; }
    uint32_t GetCreationTime() const { return fCreated; }
    const VIObj& GetButton() const { return fButton; }
    const VIObj& GetBar() const { return fBar; }

private:
    void LayOut();
    void Invalidate();

    WindowRef fWindow = nullptr;
    VIObj fButton;
    VIObj fBar;
    uint8_t fStyle = 1;
    uint32_t fCreated = 0;
    Str255 fButtonTitle = {0};
};

// The style 255 stands for: the database's default thermometer style, 1 when none is open.
uint8_t DefaultProgressStyle();
// How many times the structure's progress hook was found and refused (tests).
int32_t ProgressHookRefusals();
void ResetProgressHookRefusals();
