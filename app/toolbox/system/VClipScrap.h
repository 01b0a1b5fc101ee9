// Flavoured data exchange and the system clipboard.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "toolbox/core/VChainList.h"
#include "toolbox/core/VObject.h"

class VString;

constexpr FourCharCode kFlavorUnicodeText = 0x75747874; // 'utxt'
constexpr FourCharCode kFlavorMacText = 0x54455854;     // 'TEXT'
constexpr FourCharCode kFlavorPicture = 0x50494354;     // 'PICT'
// Pictures put on the clipboard from this system version on get their direct bits clamped.
constexpr int32_t kClipPictureScanAfterVersion = 0x102F;

// The walk over a picture's direct-pixel opcodes, which the drawing subsystem (above the system
// services) installs at start-up; its answer is not used. Without one a picture goes on the
// clipboard as it is.
using ClipPictureScanProc = bool (*)(void* picture, int32_t size);
// Null uninstalls.
void SetClipPictureScanProc(ClipPictureScanProc proc);
ClipPictureScanProc GetClipPictureScanProc();

// A container of data keyed by four-character flavour type.
class VScrap : public VObject {
public:
    // How many of the known flavours are there now.
    virtual int32_t UpdateAvailability() = 0;
    virtual bool HasFlavor(FourCharCode type) = 0;
    // A new handle owned by the caller, or null.
    virtual Handle GetFlavorData(FourCharCode type) = 0;
    // 0 when the flavour is missing.
    virtual int32_t GetFlavorSize(FourCharCode type) = 0;
    virtual bool PutFlavor(FourCharCode type, const void* data, int32_t size) = 0;

    // The string as 'utxt' and then as 'TEXT'; the container is not cleared first. False when
    // either could not be put.
    bool PutText(const VString& text);
};

struct VClipFlavorRecord {
    FourCharCode type;
    int16_t useCount;
    uint8_t available;
};

// The system clipboard, with the flavours the application knows of.
class VClipScrap : public VScrap {
public:
    VClipScrap();
    ~VClipScrap() override;
    VClipScrap(const VClipScrap&) = delete;
    VClipScrap& operator=(const VClipScrap&) = delete;

    // The type's record, counting one more use when it exists; null when memory runs out.
    VClipFlavorRecord* RegisterFlavor(FourCharCode type);

    int32_t UpdateAvailability() override;
    bool HasFlavor(FourCharCode type) override;
    Handle GetFlavorData(FourCharCode type) override;
    int32_t GetFlavorSize(FourCharCode type) override;
    bool PutFlavor(FourCharCode type, const void* data, int32_t size) override;

private:
    // The records are plain blocks; the list only holds their addresses.
    VChainListPtrOf<VObject*> fFlavors;
};

extern VClipScrap* gClipScrap;

// Plain functions on the current system scrap. Errors are the system's negative codes.
int32_t ClipboardGetFlavorSize(FourCharCode type);
// Resizes the handle, when given, to the flavour and reads it in; on an error the handle is
// emptied. Answers the size or the error.
int32_t GetClipboardFlavorData(Handle data, FourCharCode type);
bool ClipboardHasFlavor(FourCharCode type);
OSStatus ClearClipboard();
OSStatus PutClipboardFlavor(int32_t size, FourCharCode type, void* data);
void ClipboardRemember();
// True when the clipboard was replaced since ClipboardRemember.
bool ClipboardChangedSince();
// Keeps the selected text for ClipboardPutEditText, then cuts or copies it with TextEdit.
void ClipboardCutCopyEditText(TEHandle textEdit, bool cut);
OSStatus ClipboardPutEditText();
