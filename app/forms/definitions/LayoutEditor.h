// The form holder of the design side: one form kept as pages of layout objects with its
// properties and object-name counters, loaded from a 'FOKz' resource of any stored generation
// (a form definition stream, or the legacy byte-coded layout) and saved back as a stream.
//
// Tables: the editor's resource file is a structure; its 'PRKz' 0 gives the table count and
// each table's 'FIKz' id, which field objects are checked against.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "forms/definitions/DesignReader.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/LayoutObject.h"
#include "toolbox/core/VObject.h"

class CPseudoResFile;
typedef struct OpaqueWindowPtr* WindowRef;

class LayoutEditor : public VObject, public DesignHolder {
public:
    // saveId 0: the form id. file none: the application's structure file.
    LayoutEditor(int16_t formId, int16_t saveId, CPseudoResFile* file);
    ~LayoutEditor() override;
    LayoutEditor(const LayoutEditor&) = delete;
    LayoutEditor& operator=(const LayoutEditor&) = delete;

    // The table whose fields a field object of table number 0 refers to.
    void SetOwnerTable(int16_t table) { fOwnerTable = table; }
    // Reads the form of the form id; reports nothing (see LastResult).
    bool Load();
    // Writes the form into the 'FOKz' of the save id (a new resource with a fresh id when there
    // is none). The stream is written into a new block; the stored resource is replaced only
    // once that succeeded, so a failure leaves the stored and the loaded form as they were.
    bool Save();
    // The same into another structure file's 'FOKz' of the save id: a form loaded from one
    // structure is written into the structure rebuilt from it.
    bool Save(CPseudoResFile* file);
    // Orders the chains by position (tops within 4 count as one row, then left), unless the
    // form has a custom entry order and selectedOnly is not given.
    void SortEntryOrder(bool selectedOnly);
    // Takes an object out of the current page's chain.
    void UnlinkObject(LayoutObject* object);

    // The pages as they stand, the current page's ends stored back first.
    DesignPages Pages() override;
    LayoutObject* CurrentFirst() const override { return fCurrentFirst; }
    LayoutObject* CurrentLast() const { return fCurrentLast; }
    int16_t CurrentPage() const { return fCurrentPage; }
    // Makes a page current: the old current page's ends go back into the table.
    void SetCurrentPage(int16_t page);
    const FormProperties& Properties() const { return fProperties; }
    FormProperties& Properties() { return fProperties; }
    const int32_t* NameCounters() const { return fNameCounters; }
    int16_t FormId() const { return fFormId; }
    int16_t SaveId() const { return fSaveId; }
    bool ConversionFlag() const { return fConversion != 0; }
    // The reader's or the stream's result of the last Load, or the error of the last Save.
    int32_t LastResult() const { return fLastResult; }
    bool LayerResetFlag() const { return fLayerReset != 0; }
    void SetLayerResetFlag(bool on) { fLayerReset = on ? 1 : 0; }
    // Whether a legacy field outside the database was dropped during the load.
    bool DroppedFields() const { return fDroppedFields; }
    void NoteDroppedField() override { fDroppedFields = true; }

    // The zoom factor and the three origin offsets of each axis (0 vertical, 1 horizontal)
    // of the editor's window.
    void SetZoom(double zoom) { fZoom = zoom; }
    double Zoom() const { return fZoom; }
    void SetOriginOffsets(int32_t axis, int16_t a, int16_t b, int16_t c);
    int16_t OriginOffset(int32_t axis) const;

    // Adds a copy of the method as a new 'CCKz' of the editor's file, written out at once; its
    // id, or 0 when it could not be added.
    int16_t AddMethodResource(Handle method) override;

    // DesignHolder and LayoutObjectOwner.
    uint8_t GetCurrentLayer() const override { return fProperties.currentLayer; }
    void MakeUniqueObjectName(LayoutObject* object) override;
    int16_t GetFormTableNumber() const override { return fOwnerTable; }
    int32_t GetDatabaseTableCount() const override;
    Handle GetTableDescriptor(int16_t table) const override;
    Handle GetMethodResource(int16_t id, int32_t* error) override;

private:
    void LoadStream(Handle data);
    void LoadLegacy(const uint8_t* data, int32_t size, bool paged);
    void TakePages(const DesignPages& pages);
    int16_t FileRef() const;

    int16_t fSaveId;
    int16_t fFormId;
    int16_t fOwnerTable = 0;
    LayoutObject* fCurrentFirst = nullptr;
    LayoutObject* fCurrentLast = nullptr;
    int16_t fCurrentPage = 1;
    DesignPages fPages;
    uint8_t fOptions[7] = {1, 0, 0, 0, 1, 0, 1};
    uint8_t fConversion = 0;
    uint8_t fConversionOwnFile = 0;
    int16_t fLookNumber = 0;
    const VI_Handler* fLookHandler = nullptr;
    int32_t fNameCounters[kNameCounterCount] = {};
    FormProperties fProperties;
    uint8_t fLayerReset = 0;
    double fZoom = 1.0;
    int16_t fOrigin[2][3] = {};
    CPseudoResFile* fFile;
    int32_t fLastResult = 0;
    bool fDroppedFields = false;
};

// A form point in the editor's window: each coordinate times the zoom, moved 0.01 away from 0
// and cut toward 0, then the axis's origin offsets added. Without an editor: unchanged.
Point FormToWindowPoint(const LayoutEditor* editor, Point point);

// The editors alive in the process.
int32_t CountLayoutEditors();

// Whether the object takes part in the entry order, and the next one of the chain that does
// (from the object itself when includeThis), selected ones only with selectedOnly.
bool IsEntryOrderObject(const LayoutObject* object);
LayoutObject* FindNextEntryOrderObject(LayoutObject* object, bool includeThis, bool selectedOnly);

// The part of a design frame's window to redraw: the rectangles added, each moved by the
// area's origin and grown by kDesignAreaMargin on every side, united. Empty until the first
// rectangle is added.
constexpr int16_t kDesignAreaMargin = 5;
// How far the area is grown when it is invalidated.
constexpr int16_t kDesignAreaInvalidationMargin = 16;

struct DesignArea {
    WindowRef window = nullptr; // none: no window is open
    Point origin = {0, 0};      // v, h added to every rectangle
    Rect bounds = {0, 0, 0, 0};
};

void AddRectToDesignArea(DesignArea* area, const Rect& rect);
// The object's bounds added as a rectangle.
void AddObjectToDesignArea(DesignArea* area, const LayoutObject* object);
// The area grown by kDesignAreaInvalidationMargin is invalidated in its window, when it is not
// empty and the window exists.
void InvalidateDesignArea(const DesignArea* area);

// The design frames' windows, which the layers above install (null puts the default back).
// Default: no window is open, so nothing is invalidated.
class IDesignWindows {
public:
    virtual void InvalidateWindowRect(WindowRef window, const Rect& rect);

protected:
    ~IDesignWindows() = default;
};
void SetDesignWindows(IDesignWindows* windows);
IDesignWindows& DesignWindows();
