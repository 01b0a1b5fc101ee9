/*
 * Asks Gestalt for QuickTime's version and uses QuickTime's components to prompt for compression
 * settings, import a picture file and compress one picture into another. ReadQuickTimeVersion has
 * to run first, because the stored version is 0 until then and RequestCompressionSettings gives up
 * while it is 0. Import and compression do not look at that version and go by the results of their
 * own calls.
 */
#include "toolbox/system/PictureCompression.h"

#include <kzmac/Gestalt.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/system/VFile.h"

namespace {

int32_t sQuickTimeVersion = 0;

} // namespace

OSErr ReadQuickTimeVersion() {
    int32_t version = 0;
    const OSErr err = Gestalt(kGestaltQuickTime, &version);
    sQuickTimeVersion = err == noErr ? version : 0;
    return err;
}

int32_t GetQuickTimeVersion() {
    return sQuickTimeVersion;
}

bool RequestCompressionSettings(SCSpatialSettings* settings) {
    if (!settings || GetQuickTimeVersion() <= 0) return false;
    ComponentInstance component =
        OpenDefaultComponent(StandardCompressionType, StandardCompressionSubType);
    if (!component) return false;

    Handle testPicture = reinterpret_cast<Handle>(GetPicture(kCompressionTestPictureId));
    if (testPicture) {
        // The component is given this handle for its preview, so the resource must not be purged
        // while the dialog is up.
        HNoPurge(testPicture);
        Rect frame;
        SetRect(&frame, 0, 0, kCompressionTestImageSize, kCompressionTestImageSize);
        SCSetTestImagePictHandle(component, reinterpret_cast<PicHandle>(testPicture), &frame,
                                 kCompressionTestImageFlags);
    }

    bool accepted = false;
    // The dialog edits a copy, which is written back only after both the request and the read-back
    // succeed.
    SCSpatialSettings working = *settings;
    SCSetInfo(component, scSpatialSettingsType, &working);
    if (SCRequestImageSettings(component) == noErr &&
        SCGetInfo(component, scSpatialSettingsType, &working) == noErr) {
        *settings = working;
        accepted = true;
    }

    // The component is closed before the test picture is released, as it was given that handle.
    CloseComponent(component);
    if (testPicture) ReleaseResource(testPicture);
    return accepted;
}

PicHandle ImportPictureFile(const VPath& file, int32_t* error) {
    FSSpec spec{};
    file.GetFSSpec(&spec);
    PicHandle picture = nullptr;
    GraphicsImportComponent importer = nullptr;
    OSErr err = GetGraphicsImporterForFile(&spec, &importer);
    if (err == noErr && importer) {
        err = static_cast<OSErr>(GraphicsImportGetAsPicture(importer, &picture));
        CloseComponent(importer);
    } else if (err == noErr) {
        err = noCodecErr;
    }
    if (err != noErr && picture) {
        DisposeHandle(reinterpret_cast<Handle>(picture));
        picture = nullptr;
    }
    if (error) {
        // The picture decides, not err: a call that answers noErr but yields no picture still
        // reports kErrPictureImport.
        if (picture)
            *error = 0;
        else
            *error = err == memFullErr ? kErrMemory : kErrPictureImport;
    }
    return picture;
}

OSErr CompressPictureWithQuickTime(const VPictData* source, VPictData* destination,
                                   const SCSpatialSettings* settings) {
    if (!source || !destination || !settings) return paramErr;
    auto sourcePicture = reinterpret_cast<PicHandle>(source->GetHandle());
    auto destinationPicture = reinterpret_cast<PicHandle>(destination->GetHandle());
    if (!sourcePicture || !destinationPicture) return paramErr;
    return CompressPicture(sourcePicture, destinationPicture, settings->spatialQuality,
                           settings->codecType);
}

PicHandle NewEmptyPicture() {
    const Rect zero{0, 0, 0, 0};
    PicHandle picture = OpenPicture(&zero);
    // Closing at once ends the recording before anything is drawn into it; after a null there is
    // no recording to close.
    if (picture) ClosePicture();
    return picture;
}
