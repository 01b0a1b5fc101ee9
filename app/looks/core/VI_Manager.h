// The look manager: one look handler per look number, the current look, and the look the open
// structure asks for. One manager per application (gLookManager), made while the application
// globals are set up and deleted by the final quit.
//
// Handlers by look number and the look number each reports about itself:
//   1 classic Mac OS (1), 2 Windows 3.11 (2), 3 Windows 2000 (3), 4 Platinum (4),
//   5 theme (5), 6 theme, the default look, a second instance (5), 7 printing (1).
// A handler that could not be made stays null; GetHandler then answers null for its look.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "looks/core/LookNumbers.h"
#include "looks/core/VI_Handler.h"
#include "toolbox/core/VObject.h"

// What the open structure says about the looks: 'Look' 2 (the structure's look), 'Look' 3 (the
// default look), a flag byte of its header (the default of a missing 'Look' 3: 1 when the byte
// is 0) and the current-look byte ('Look' 128) that the structure opener keeps.
struct StructureLookSettings {
    bool structureOpen = false;
    bool hasStructureLook = false;
    int8_t structureLook = 0;
    bool hasDefaultLook = false;
    int8_t defaultLook = 0;
    uint8_t headerFlag = 0;
    bool hasCurrentLook = false;
    int8_t currentLook = 0;
};
// The resources of the open structure: 'Look' 2 and 3 read from the structure file, with the
// header flag byte and the current-look byte the caller gives.
StructureLookSettings ReadStructureLookSettings(uint8_t headerFlag, bool hasCurrentLook,
                                                int8_t currentLook);

class VI_Manager : public VObject {
public:
    // Makes the seven handlers in the order 3, 5, 4, 2, 1, 7, 6 (one that cannot be made stays
    // null), reads the look settings, then sets every handler up in look order. Without an open
    // structure both settings are the default theme (6), which becomes current.
    VI_Manager();
    explicit VI_Manager(const StructureLookSettings& settings);
    // Shuts down and deletes every handler.
    ~VI_Manager() override;
    VI_Manager(const VI_Manager&) = delete;
    VI_Manager& operator=(const VI_Manager&) = delete;

    // Every one of the seven handlers was made.
    bool IsComplete() const;
    // The handler of looks 1..7; any other number gives the default look's.
    VI_Handler* GetHandler(int16_t lookNumber) const;
    // -1 or a number outside 1..7 makes the default look current.
    void SetCurrent(int16_t lookNumber);
    VI_Handler* GetCurrent() const { return fCurrent; }
    // The theme handler that list-box descriptors bind.
    VI_Handler* GetListBoxHandler() const { return fThemeHandlerB; }
    // The look number of a handler: null is the current handler, DefaultLookHandler() the
    // default look, any other its own number.
    int16_t ResolveHandler(const VI_Handler* handler) const;
    // 3: the structure's look; 4 and -1: the default look; anything else 5.
    int16_t GetLookSetting(int16_t which) const;

private:
    void MakeHandlers();
    void ReadLookSettings(const StructureLookSettings& settings);
    void SetUpHandlers();

    VI_Handler* fThemeHandlerA = nullptr;
    VI_Handler* fThemeHandlerB = nullptr;
    VI_Handler* fCurrent = nullptr;
    VI_Handler* fHandlers[kLookCount + 1] = {}; // index 0 stays empty
    int16_t fStructureLook = kDefaultThemeLook;
    int16_t fDefaultLook = kDefaultThemeLook;
};

// The special handler reference that stands for the default look (never dereferenced).
const VI_Handler* DefaultLookHandler();

// The application's look manager; null before CreateLookManager, after DisposeLookManager and
// when it could not be made whole.
extern VI_Manager* gLookManager;

// Makes the manager into gLookManager, unless there is one; a manager or a handler that cannot
// be made leaves gLookManager null (nothing kept), and the start-up then ends.
void CreateLookManager();
// Deletes the manager (and its handlers) and clears gLookManager.
void DisposeLookManager();

// ResolveHandler on gLookManager. Without a manager, the default theme's number for a null or
// default reference and the handler's own number otherwise.
int16_t GetLookNumber(const VI_Handler* handler);
// SetCurrent on gLookManager (nothing without one).
void SetCurrentLook(int16_t lookNumber);

// The port's fore or back colour: the colour of the code in the framework look of the
// handler's look number.
void SetForeColorForLook(int32_t code, const VI_Handler* handler);
void SetBackColorForLook(int32_t code, const VI_Handler* handler);
// Each channel the sum of the two shifted right by 1.
void AverageRGB(const RGBColor& first, const RGBColor& second, RGBColor* out);
void SetForeColorToAverage(const RGBColor& first, const RGBColor& second);
