#include "forms/objects/FormObjectsInstallation.h"

#include <iterator>

#include "drawing/DrawingServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "forms/definitions/CachedResourceArrays.h"
#include "forms/definitions/FormDefinitionServices.h"
#include "forms/objects/FormObjectDrawing.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VResBitmapCache.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "looks/core/LooksServices.h"
#include "pluginhost/PluginAreaCalls.h"
#include "shell/globals/ShellServices.h"
#include "storage/Tables.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/VUniString.h"

namespace {

// White as two colour words (red and green in the first, blue in the high half of the
// second): the transparent colour of tiled pictures.
constexpr uint32_t kWhiteWord1 = 0xFFFFFFFFu;
constexpr uint32_t kWhiteWord2 = 0xFFFF0000u;

class FormObjectsForLooks final : public ILooksFormObjects {
public:
    // The runtime object's own answers; a null object keeps the defaults.
    void GetBoundsInWindow(VFormObject* object, Rect* bounds) override {
        if (!object) return ILooksFormObjects::GetBoundsInWindow(object, bounds);
        object->GetBoundsInWindow(bounds, -1);
    }
    FormRecordHandle GetRecord(VFormObject* object) override {
        return object ? object->GetRecord() : nullptr;
    }
    VFormContext* GetFormContext(VFormObject* object) override {
        return object ? object->GetFormContext() : nullptr;
    }
    VIntlMgr* GetIntlMgr(VFormObject* object) override {
        return object ? object->GetIntlMgr() : nullptr;
    }
    TextEncoding GetTextEncoding(VFormObject* object) override {
        const uint32_t encoding = object ? object->GetTextEncoding() : 0;
        return encoding ? TextEncoding(encoding) : ILooksFormObjects::GetTextEncoding(object);
    }
    // An active object whose variable is disabled draws dimmed; fields, subforms and list boxes
    // never do.
    bool DataSourceExists(VFormObject* object) override {
        return object ? object->IsDisabled() : ILooksFormObjects::DataSourceExists(object);
    }
    bool HasFocus(VFormObject* object) override { return object && object->HasFocus(); }
    int32_t GetValueAsLong(VFormObject* object) override {
        return object ? object->GetValueAsLong() : 0;
    }
    bool GetValueAsBoolean(VFormObject* object) override {
        return object && object->GetValueAsBoolean();
    }
    // A deep copy of the object's value (its own cell stays the object's); every caller gives
    // it back through DisposeValueCell.
    bool GetValue(VFormObject* object, ValueCell* cell) override {
        if (!object) return ILooksFormObjects::GetValue(object, cell);
        *cell = ValueCell{};
        cell->fType = ValueKind::kUndefined;
        ValueCell shared{};
        shared.fType = ValueKind::kUndefined;
        if (!object->GetValue(&shared, nullptr, true)) return false;
        DuplicateValue(shared, *cell);
        return cell->fType == shared.fType; // a copy that memory refused is undefined
    }
    // Frees what the cell holds (a copy made above or a cell read for the looks).
    void DisposeValueCell(ValueCell* cell) override {
        if (!cell) return;
        DisposeValue(*cell);
        *cell = ValueCell{};
        cell->fType = ValueKind::kUndefined;
    }
    // The bound variable and its selection array as copies of their own, which the looks give
    // back through DisposeValueCell.
    bool ReadObjectBoundVariable(FormRecordHandle record, ValueCell* cell) override {
        ValueCell shared{};
        const bool isArray = FormObjectContexts().ReadObjectBoundVariable(record, &shared);
        CopyForLooks(shared, cell);
        return isArray && cell->fType == shared.fType;
    }
    bool ReadObjectEnabledArray(FormRecordHandle record, ValueCell* cell) override {
        ValueCell shared{};
        const bool isBooleans = FormObjectContexts().ReadObjectSelectionArray(record, &shared);
        CopyForLooks(shared, cell);
        return isBooleans && cell->fType == shared.fType;
    }
    bool GetBooleanArrayElement(const ValueCell& cell, int32_t element) override {
        if (cell.fType != ValueKind::kArrayBoolean || element < 0 ||
            element > cell.uValue.fArray.fNbElements)
            return true;
        return ::GetBooleanArrayElement(cell, element);
    }
    // Element texts of the array in the cell; a cell that holds no array first receives a copy
    // of the bound variable. The element read shares the cell's handles, so its text stays
    // valid until the cell is given back.
    bool GetObjectArrayElement(FormRecordHandle record, int32_t element, ValueCell* cell,
                               ValueKind* type, const uint8_t** text, int32_t* length,
                               int32_t* icon) override {
        *type = ValueKind::kUndefined;
        if (!IsArrayKind(cell->fType)) {
            DisposeValue(*cell);
            ValueCell shared{};
            (void)FormObjectContexts().ReadObjectBoundVariable(record, &shared);
            CopyForLooks(shared, cell);
        }
        const bool found = FormObjectContexts().GetObjectArrayElement(record, element, &fWork,
                                                                      *cell, text, length, icon);
        *type = fWork.fType;
        return found;
    }
    Handle GetExtendedProperties(VFormObject* object) override {
        return object ? object->GetExtendedProperties(false) : nullptr;
    }
    // A field's type by its source (-1 for another object or a field whose source is gone).
    int16_t GetFieldType(VFormObject* object) override {
        Handle table = nullptr;
        int16_t field = 0;
        if (!object || !object->GetFieldSource(&table, &field, nullptr) || !table || field < 1 ||
            field > DescriptorFieldCount(table))
            return ILooksFormObjects::GetFieldType(object);
        return int16_t(::GetFieldType(table, field));
    }
    FormEventMask GetEventMask(VFormObject* object) override {
        FormEventMask mask{{0, 0}};
        if (object && object->GetEventMask(&mask)) return mask;
        return ILooksFormObjects::GetEventMask(object);
    }
    void InvalidateIfVisible(VFormObject* object) override {
        if (object) object->InvalidateIfVisible(false);
    }
    void GetDisplayFormat(VFormObject* object, Str255 format) override {
        if (!object) return ILooksFormObjects::GetDisplayFormat(object, format);
        object->GetFormatText(format);
    }
    // A bevel button's own parsed description of its title.
    VI_BevelInfoBlock* GetBevelInfoBlock(VFormObject* object) override {
        auto* bevel = dynamic_cast<VFormObject_BevelButton*>(object);
        return bevel ? bevel->GetBevelInfo() : nullptr;
    }
    // A combo box draws its own entry text.
    bool IsComboBox(VFormObject* object) override {
        return dynamic_cast<VFormObject_ComboBox*>(object) != nullptr;
    }
    // The context's window and activity through form execution.
    WindowRef GetWindow(VFormContext* context) override {
        return context ? FormObjectContexts().GetWindowRef(context) : nullptr;
    }
    bool IsInActiveWindow(VFormContext* context) override {
        return context && FormObjectContexts().IsInActiveWindow(context);
    }
    VCachedBitmap* GetResBitmap(int16_t number) override { return GetCachedBitmap(number); }
    VCachedBitmap* NewCachedBitmap(PicHandle picture, Handle mask) override {
        if (!picture) return nullptr;
        auto* bitmap = new VPictureBitmap(picture, reinterpret_cast<PicHandle>(mask), 0, 0);
        if (bitmap && !bitmap->GetPictureMap()) {
            bitmap->Release();
            return nullptr;
        }
        return bitmap;
    }
    // The Mac characters read in the language of the manager (null: the default), drawn by the
    // form's text drawer.
    void DrawTextInRect(const uint8_t* text, int32_t length, const Rect& rect,
                        int16_t justification, VIntlMgr* intlMgr) override {
        if (!text || length <= 0) return;
        VText string;
        if (!string.SetFromBlock(text, 0, length, kCharSetMac, intlMgr)) return;
        FormObjectContexts().DrawTextInRect(string, rect, justification, false);
    }

private:
    static void CopyForLooks(const ValueCell& shared, ValueCell* cell) {
        *cell = ValueCell{};
        cell->fType = ValueKind::kUndefined;
        DuplicateValue(shared, *cell);
    }
    // The element last read: it shares the handles of the looks' cell and owns nothing.
    ValueCell fWork{};
};

class FormObjectsForDrawing final : public FormDefinitionsForDrawing {
public:
    // One bitmap of the picture drawn at every tile of the area, then freed.
    bool DrawTiledCachedBitmap(PicHandle picture, const Rect* area, int16_t tileWidth,
                               int16_t tileHeight, bool transparent, int32_t) override {
        if (!picture || !area || tileWidth <= 0 || tileHeight <= 0) return false;
        auto* bitmap = new VPictureBitmap(picture, nullptr, 0, 0);
        if (!bitmap) return false;
        if (!bitmap->GetPictureMap()) {
            bitmap->Release();
            return false;
        }
        // Only the tiles the port can show are drawn.
        const Rect shown = TiledAreaInPort(*area, tileWidth, tileHeight);
        for (int32_t top = shown.top; top < shown.bottom; top += tileHeight) {
            for (int32_t left = shown.left; left < shown.right; left += tileWidth) {
                if (top + tileHeight > INT16_MAX || left + tileWidth > INT16_MAX) continue;
                const Rect tile{static_cast<int16_t>(top), static_cast<int16_t>(left),
                                static_cast<int16_t>(top + tileHeight),
                                static_cast<int16_t>(left + tileWidth)};
                bitmap->Draw(tile, transparent, kWhiteWord1, kWhiteWord2);
            }
        }
        bitmap->DisposeImages();
        bitmap->Release();
        return true;
    }
};

class FormObjectsForShell final : public IShellFormObjects {
public:
    void MakePictureCache() override {
        (void)GetPictureCache();
        CreateBitmapCache();
    }
    void DeletePictureCache() override {
        DeleteBitmapCache();
        ::DeletePictureCache();
        DisposeSharedTextEngines();
    }
};

// A plug-in area's rectangles are its runtime object's; the shared offscreen world stands for
// the port it was made for while the running process draws into it.
class FormObjectsForPluginAreas final : public IPluginAreaForms {
public:
    void GetBoundsInWindow(FormRecordHandle record, Rect* out) override {
        if (VFormObject* object = ObjectOf(record)) return object->GetBoundsInWindow(out, -1);
        IPluginAreaForms::GetBoundsInWindow(record, out);
    }
    void GetVisibleBounds(FormRecordHandle record, Rect* out) override {
        if (VFormObject* object = ObjectOf(record)) return object->GetVisibleBounds(out);
        IPluginAreaForms::GetVisibleBounds(record, out);
    }
    CGrafPtr WindowPortOfOffscreen(CGrafPtr port) override {
        GWorldPtr buffer = GetOffscreenBufferPort();
        if (!port || port != buffer) return nullptr;
        CGrafPtr window = MapOffscreenPort(port);
        return window != port ? window : nullptr;
    }

private:
    static VFormObject* ObjectOf(FormRecordHandle record) {
        return record && *record ? static_cast<VFormObject*>(FromRef32((*record)->runtimeObject))
                                 : nullptr;
    }
};

// What the form objects install for the layers below them.
struct InstalledServices {
    FormObjectsForLooks looks;
    FormObjectsForDrawing drawing;
    FormObjectsForShell shell;
    FormObjectsForPluginAreas pluginAreas;
};
InstalledServices gServices;

// The services are the form objects' own, and what the objects keep for the process (the
// bitmap cache, the scroll bar definition) is as the installation left it.
bool AreFormObjectServicesAtStart() {
    return &ShellFormObjects() == &gServices.shell && &LooksFormObjects() == &gServices.looks &&
           &DrawingFormObjects() == &gServices.drawing &&
           &PluginAreaForms() == &gServices.pluginAreas && !GetBitmapCache() &&
           GetScrollBarDefinition() == kLiveScrollBarProc;
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormObjects, "form objects",
     [](const ProcessWideStart&) { InstallFormObjectServices(); },
     [] { RemoveFormObjectServices(); },
     [] {
         RemoveFormObjectServices();
         InstallFormObjectServices();
     },
     AreFormObjectServicesAtStart},
};

} // namespace

void InstallFormObjectServices() {
    SetShellFormObjects(&gServices.shell);
    SetLooksFormObjects(&gServices.looks);
    SetDrawingFormObjects(&gServices.drawing);
    SetPluginAreaForms(&gServices.pluginAreas);
    InstallFormObjectDrawing();
}

void RemoveFormObjectServices() {
    RemoveFormObjectDrawing();
    SetPluginAreaForms(nullptr);
    const bool definitionsMade = IsProcessWideEntryMade(ProcessWidePlace::kIconLists);
    SetDrawingFormObjects(definitionsMade ? &FormDefinitionsDrawingServices() : nullptr);
    SetLooksFormObjects(nullptr);
    SetShellFormObjects(nullptr);
    DeleteBitmapCache();
    DisposeSharedTextEngines();
    SetScrollBarDefinition(kLiveScrollBarProc);
}

void RegisterFormObjectsState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
