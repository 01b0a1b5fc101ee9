#include "forms/objects/FormObjectsInstallation.h"

#include <iterator>

#include "forms/definitions/CachedResourceArrays.h"
#include "forms/definitions/FormDefinitionServices.h"
#include "forms/objects/VResBitmapCache.h"
#include "looks/core/LooksServices.h"
#include "shell/globals/ShellServices.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// White as two colour words (red and green in the first, blue in the high half of the
// second): the transparent colour of tiled pictures.
constexpr uint32_t kWhiteWord1 = 0xFFFFFFFFu;
constexpr uint32_t kWhiteWord2 = 0xFFFF0000u;

class FormObjectsForLooks final : public ILooksFormObjects {
public:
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
        for (int32_t top = area->top; top < area->bottom; top += tileHeight) {
            for (int32_t left = area->left; left < area->right; left += tileWidth) {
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
    }
};

FormObjectsForLooks gLooks;
FormObjectsForDrawing gDrawing;
FormObjectsForShell gShell;

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormObjects, "form objects",
     [](const ProcessWideStart&) { InstallFormObjectServices(); },
     [] { RemoveFormObjectServices(); }, nullptr},
};

} // namespace

void InstallFormObjectServices() {
    SetShellFormObjects(&gShell);
    SetLooksFormObjects(&gLooks);
    SetDrawingFormObjects(&gDrawing);
}

void RemoveFormObjectServices() {
    const bool definitionsMade = IsProcessWideEntryMade(ProcessWidePlace::kIconLists);
    SetDrawingFormObjects(definitionsMade ? &FormDefinitionsDrawingServices() : nullptr);
    SetLooksFormObjects(nullptr);
    SetShellFormObjects(nullptr);
    DeleteBitmapCache();
}

void RegisterFormObjectsState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
