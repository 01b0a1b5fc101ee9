// The look manager: one look handler per look number, the current look, and the look the open
// structure asks for. One manager per application (gLookManager), made with the process-wide
// state and deleted at quit.
//
// Handlers by look number and the look number each reports about itself:
//   1 classic Mac OS (1), 2 Windows 3.11 (2), 3 Windows 2000 (3), 4 Platinum (4),
//   5 theme (5), 6 theme, the default look, a second instance (5), 7 printing (1).
// A handler that could not be made stays null; GetHandler then answers null for its look.
#pragma once

#include <cstdint>

#include "looks/core/VI_Handler.h"
#include "toolbox/core/VObject.h"

// Look numbers.
constexpr int16_t kClassicLook = 1;
constexpr int16_t kWindows311Look = 2;
constexpr int16_t kWindows2000Look = 3;
constexpr int16_t kPlatinumLook = 4;
constexpr int16_t kThemeLook = 5;
constexpr int16_t kDefaultThemeLook = 6;
constexpr int16_t kPrintingLook = 7;
constexpr int16_t kLookCount = 7;
// A look number that stands for the manager's default look.
constexpr int16_t kDefaultLookNumber = -1;

// The handlers of the seven looks, each reporting its look number.
class VI_Handler_MacOS : public VI_Handler {
public:
    VI_Handler_MacOS() : VI_Handler(kClassicLook) {}
};
class VI_Handler_311 : public VI_Handler {
public:
    VI_Handler_311() : VI_Handler(kWindows311Look) {}
};
class VI_Handler_2000 : public VI_Handler {
public:
    VI_Handler_2000() : VI_Handler(kWindows2000Look) {}
};
class VI_Handler_Platinum : public VI_Handler {
public:
    VI_Handler_Platinum() : VI_Handler(kPlatinumLook) {}
};
// Both theme instances (looks 5 and 6) report 5.
class VI_Handler_MacTheme : public VI_Handler {
public:
    VI_Handler_MacTheme() : VI_Handler(kThemeLook) {}
};
// Printing draws as the classic look and reports 1.
class VI_Handler_Printer : public VI_Handler {
public:
    VI_Handler_Printer() : VI_Handler(kClassicLook) {}
};

class VI_Manager : public VObject {
public:
    // Makes the seven handlers (in the order 3, 5, 4, 2, 1, 7, 6); with no structure open both
    // looks are the default theme, which becomes current.
    VI_Manager();
    ~VI_Manager() override;
    VI_Manager(const VI_Manager&) = delete;
    VI_Manager& operator=(const VI_Manager&) = delete;

    // The handler of looks 1..7; any other number gives the default look's.
    VI_Handler* GetHandler(int16_t lookNumber) const;
    // -1 or a number outside 1..7 makes the default look current.
    void SetCurrent(int16_t lookNumber);
    VI_Handler* GetCurrent() const { return fCurrent; }
    // The look number of a handler: null is the current handler, DefaultLookHandler() the
    // default look, any other its own number.
    int16_t ResolveHandler(const VI_Handler* handler) const;
    // 3: the structure's look; 4 and -1: the default look; anything else 5.
    int16_t GetLookSetting(int16_t which) const;

private:
    VI_Handler* fThemeHandlerA = nullptr;
    VI_Handler* fThemeHandlerB = nullptr;
    VI_Handler* fCurrent = nullptr;
    VI_Handler* fHandlers[kLookCount + 1] = {}; // index 0 stays empty
    int16_t fStructureLook = kDefaultThemeLook;
    int16_t fDefaultLook = kDefaultThemeLook;
};

// The special handler reference that stands for the default look (never dereferenced).
const VI_Handler* DefaultLookHandler();

// The application's look manager; null before the process-wide state is made and after quit.
extern VI_Manager* gLookManager;

// ResolveHandler on gLookManager; without a manager, the default theme's number for a null or
// default reference and the handler's own number otherwise.
int16_t GetLookNumber(const VI_Handler* handler);
// SetCurrent on gLookManager (nothing without one).
void SetCurrentLook(int16_t lookNumber);

// The manager's place in the process-wide table.
void RegisterLooksState();
