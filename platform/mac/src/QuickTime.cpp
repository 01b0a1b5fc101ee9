/*
 * Answers component, image compression and graphics importer calls with fixed failures and keeps
 * no state, so a caller that checks its results takes the path for a system without these
 * services.
 */
#include <kzmac/QuickTime.h>

// No component is registered, so every instance handed in is one this system never made.

extern "C" Component FindNextComponent(Component, ComponentDescription*) {
    return nullptr;
}

extern "C" OSErr GetComponentInfo(Component, ComponentDescription*, Handle, Handle, Handle) {
    // The constant is wider than OSErr, so the cast narrows it to the 16 bits this call can
    // return.
    return static_cast<OSErr>(badComponentInstance);
}

extern "C" ComponentInstance OpenDefaultComponent(OSType, OSType) {
    return nullptr;
}

extern "C" OSErr CloseComponent(ComponentInstance) {
    return static_cast<OSErr>(badComponentInstance);
}

extern "C" ComponentResult SCSetInfo(ComponentInstance, OSType, void*) {
    return badComponentInstance;
}

extern "C" ComponentResult SCGetInfo(ComponentInstance, OSType, void*) {
    return badComponentInstance;
}

extern "C" ComponentResult SCSetTestImagePictHandle(ComponentInstance, PicHandle, Rect*, int16_t) {
    return badComponentInstance;
}

extern "C" ComponentResult SCRequestImageSettings(ComponentInstance) {
    return badComponentInstance;
}

extern "C" OSErr CompressPicture(PicHandle, PicHandle, CodecQ, CodecType) {
    return noCodecErr;
}

extern "C" OSErr GetGraphicsImporterForFile(const FSSpec*, GraphicsImportComponent* gi) {
    // Clearing the output, when there is one, leaves a caller that skips the error check with null
    // instead of an uninitialised value.
    if (gi) *gi = nullptr;
    return noCodecErr;
}

extern "C" ComponentResult GraphicsImportGetAsPicture(GraphicsImportComponent, PicHandle* picture) {
    if (picture) *picture = nullptr;
    return badComponentInstance;
}
