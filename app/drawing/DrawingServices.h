// What drawing asks of the layers above it: the control looks (a look's background, the
// progress thermometer, the emboss colours, the look manager's life) and the form objects (the
// cache of picture resources, the cached bitmaps that tile pictures). Each owner installs its
// part at start-up (null uninstalls); until then the defaults written here serve. What is
// installed must outlive every call made while it is installed.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;
class VI_Handler;
class VIObj;

// The control looks. Default: backgrounds filled with FaceGray, no thermometer, the standard
// emboss colours, no look manager.
class IDrawingLooks {
public:
    // Fills the rectangle with the background of the handler's look (null: the look manager's
    // default handler), the print job's port always with the classic look.
    virtual void DrawLookBackgroundInRect(const Rect* rect, VI_Handler* handler, WindowRef window);
    // The progress thermometer of the built-in dialogs: the descriptor filled for the
    // rectangle, then drawn at the value in the range. Default: nothing.
    virtual void PrepareThermometerDescriptor(const Rect* rect, VIObj* descriptor);
    virtual void DrawThermometer(VIObj* descriptor, double minimum, double maximum, double step,
                                 double value, int16_t option, ConstStr255Param title);
    // The face (erase) and shadow colours of engraved artwork in the current form context's look.
    // Default: FaceGray and ShadowGray.
    virtual void GetEmbossColors(RGBColor* face, RGBColor* shadow);
    // The look manager, made at start and deleted at the final quit (the shell asks drawing);
    // false when it could not be made whole. Default: no manager, which counts as made. The
    // current look of a structure being opened (the look number; -1 the default look).
    virtual bool MakeLookManager();
    virtual void DeleteLookManager();
    virtual void SetCurrentLook(int16_t look);

protected:
    ~IDrawingLooks() = default;
};
void SetDrawingLooks(IDrawingLooks* looks);
IDrawingLooks& DrawingLooks();

// The form objects. Default: every get loads the picture resource again (GetPictureResource),
// releases and purges do nothing, and tiles are drawn without a cached bitmap.
class IDrawingFormObjects {
public:
    // The picture resource of the id (or the name), with one more use of the cache's entry;
    // null when there is none. The handle stays the cache's (or the resource file's).
    virtual PicHandle GetCachedPicture(int16_t id, ConstStr255Param name);
    // One use less of the entry of the id (an unknown id: of the handle).
    virtual void ReleaseCachedPicture(int16_t id, PicHandle picture);
    // Frees unused entries until at least `bytes` are released; answers the bytes freed.
    virtual int32_t PurgePictures(int32_t bytes);
    // Draws the picture at every tile position of the area (columns by tileWidth, rows by
    // tileHeight, from the area's top-left) through a cached bitmap, the option handed through.
    // False when there is no cached bitmap: the caller then tiles without one.
    virtual bool DrawTiledCachedBitmap(PicHandle picture, const Rect* area, int16_t tileWidth,
                                       int16_t tileHeight, bool transparent, int32_t option);

protected:
    ~IDrawingFormObjects() = default;
};
void SetDrawingFormObjects(IDrawingFormObjects* objects);
IDrawingFormObjects& DrawingFormObjects();
