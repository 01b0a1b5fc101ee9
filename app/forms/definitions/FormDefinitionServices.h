// What the form definitions install behind the interfaces of the layers below them: the
// picture cache for drawing, the icons and label references for the looks, the icon and
// picture purges for the shell. Installed by the kIconLists entry of the process-wide table.
//
// The form objects derive from the drawing services to add their cached bitmaps, and install
// theirs in place of these while they are there.
#pragma once

#include "drawing/DrawingServices.h"
#include "looks/core/LooksServices.h"

// Drawing's picture cache: the process's APictArray.
class FormDefinitionsForDrawing : public IDrawingFormObjects {
public:
    PicHandle GetCachedPicture(int16_t id, ConstStr255Param name) override;
    void ReleaseCachedPicture(int16_t id, PicHandle picture) override;
    int32_t PurgePictures(int32_t bytes) override;

protected:
    ~FormDefinitionsForDrawing() = default;
};

// The looks' icons through the application's icon list, and label references.
class FormDefinitionsForLooks : public ILooksResources {
public:
    void ResolveIndexedStringReference(uint8_t* text) override;
    void DrawIcon(int16_t icon, const Rect& rect, bool dimmed, bool centred) override;
    // srcCopy draws the icon plainly; srcOr, the inactive state the looks ask for, lightened;
    // any other mode darkened.
    void DrawIconWithMode(int16_t icon, const Rect& rect, bool centred, int16_t mode) override;
    bool GetIconBounds(int16_t icon, Rect* bounds) override;

protected:
    ~FormDefinitionsForLooks() = default;
};

// The definitions' own instances, installed while the definitions' entry is made.
FormDefinitionsForDrawing& FormDefinitionsDrawingServices();
FormDefinitionsForLooks& FormDefinitionsLooksServices();
