// Component Manager and QuickTime picture calls. QuickTime is not installed on this system: no
// component is found, and compression and graphics import answer that no codec is there.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>

extern "C" {

typedef struct ComponentRecord* Component;
typedef struct ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance GraphicsImportComponent;
typedef Component CodecComponent;
typedef OSType CodecType;
typedef uint32_t CodecQ;
typedef int32_t ComponentResult;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    uint32_t componentFlags;
    uint32_t componentFlagsMask;
};

// The standard-compression component's spatial settings ('sptl').
struct SCSpatialSettings {
    CodecType codecType;
    CodecComponent codec;
    int16_t depth;
    CodecQ spatialQuality;
};

enum : OSType {
    StandardCompressionType = 0x73636469,       // 'scdi'
    StandardCompressionSubType = 0x696D6167,    // 'imag'
    GraphicsImporterComponentType = 0x67726970, // 'grip'
    scSpatialSettingsType = 0x7370746C,         // 'sptl'
};

enum : ComponentResult {
    badComponentInstance = static_cast<ComponentResult>(0x80008001),
    scUserCancelled = 1,
};

enum : OSErr {
    noCodecErr = -8961,
};

// Component Manager.
Component FindNextComponent(Component aComponent, ComponentDescription* looking);
OSErr GetComponentInfo(Component aComponent, ComponentDescription* cd, Handle componentName,
                       Handle componentInfo, Handle componentIcon);
ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType);
OSErr CloseComponent(ComponentInstance aComponentInstance);

// Standard compression.
ComponentResult SCSetInfo(ComponentInstance ci, OSType infoType, void* info);
ComponentResult SCGetInfo(ComponentInstance ci, OSType infoType, void* info);
ComponentResult SCSetTestImagePictHandle(ComponentInstance ci, PicHandle testPict, Rect* testRect,
                                         int16_t testFlags);
ComponentResult SCRequestImageSettings(ComponentInstance ci);
OSErr CompressPicture(PicHandle srcPicture, PicHandle dstPicture, CodecQ quality, CodecType cType);

// Graphics importers.
OSErr GetGraphicsImporterForFile(const FSSpec* theFile, GraphicsImportComponent* gi);
ComponentResult GraphicsImportGetAsPicture(GraphicsImportComponent ci, PicHandle* picture);

} // extern "C"
