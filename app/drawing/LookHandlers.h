// The framework looks: one handler per look number 1 to 7 in a process-wide table. Widgets ask
// the handler of their look for colours; the drawing operations come with the painter.
#pragma once

#include <kzmac/QDPorts.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VPainter;
class VString;

// A colour value: 0x00BBGGRR, red in the lowest byte.
constexpr int32_t kNoLookColor = -1;

// The packed colour of painters and framework looks as a type of its own: 0x00BBGGRR, red in
// the lowest byte, top byte 0; kNone (-1) is no colour, which a port shows as white.
enum class PackedColor : int32_t { kNone = -1 };
constexpr PackedColor MakePackedColor(int32_t value) {
    return static_cast<PackedColor>(value);
}
constexpr int32_t PackedColorValue(PackedColor color) {
    return static_cast<int32_t>(color);
}

constexpr int32_t kFirstLook = 1;
constexpr int32_t kLastLook = 7;
// The look used for any number outside kFirstLook..kLastLook.
constexpr int32_t kDefaultLook = 6;

// Colour codes that some look answers with something other than a fixed value.
constexpr int32_t kLookColorSelection = 30;
constexpr int32_t kLookColorSecondaryHighlight = 60;
constexpr int32_t kLookColorTextOnSelection = 61;
constexpr int32_t kLookColorAltSelection = 62;
constexpr int32_t kLookColorDialogTextActive = 63;
constexpr int32_t kLookColorDialogTextInactive = 64;

class VLookHandler : public VObject {
public:
    // Draws a widget of the kind in the state in the painter's rectangle (before the painter's
    // offset), with its text (may be null) and the kind's extra argument. False: nothing was
    // drawn and the caller draws its plain default. The base answers false.
    virtual bool DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left,
                            int32_t top, int32_t width, int32_t height, const VString* text,
                            void* extra);
    // The colour value of a colour code, or kNoLookColor when the look has none for it.
    virtual int32_t GetColor(int32_t code) = 0;
    // The font of the kind for text drawn in the port. False: the look has no font for it and
    // the outputs are not set. The base answers false.
    virtual bool GetFont(CGrafPtr port, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                         uint8_t* italic);
};

// Classic Mac OS look (entries 1 and 7).
class VMacLookHandler : public VLookHandler {
public:
    int32_t GetColor(int32_t code) override;
};

// Windows looks (entries 2 and 3).
class VWinLookHandler : public VLookHandler {
public:
    int32_t GetColor(int32_t code) override;
};

// The framework's own grey look, the theme look's fallback, with its own colour table.
class VCopLookHandler : public VLookHandler {
public:
    int32_t GetColor(int32_t code) override;
};

// Theme look (entries 4, 5 and 6): its own answers for a few codes, the rest from its fallback.
class VMacThemeLookHandler : public VLookHandler {
public:
    int32_t GetColor(int32_t code) override;

private:
    VCopLookHandler fFallback;
};

// Fills entries 1 to 7; an entry whose handler cannot be had stays null.
void CreateLookHandlers();
// Deletes every handler of the table; the entries become null.
void DisposeLookHandlers();
// The handler of a look number (out of range: kDefaultLook); null before CreateLookHandlers.
VLookHandler* GetPainterLookHandler(int32_t look);
// The handler of the engine's platform look, or null before the table exists.
VLookHandler* GetCurrentLookHandler();
inline VLookHandler* GetPlatformLookHandler() {
    return GetCurrentLookHandler();
}

// The engine answers the platform look number; without a source (or with null) the look is
// kDefaultLook. The engine bridge installs its request here.
using PlatformLookSource = int32_t (*)();
void SetPlatformLookSource(PlatformLookSource source);
PlatformLookSource GetPlatformLookSource();
