// ATSUI styles: a style holds typed attributes (font, size, colour and the QuickDraw face
// flags) that the text engine's box drawing reads.
#pragma once

#include <kzmac/Fonts.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

extern "C" {

typedef struct OpaqueATSUStyle* ATSUStyle;
typedef uint32_t ATSUAttributeTag;
typedef void* ATSUAttributeValuePtr;
typedef FMFont ATSUFontID;

enum : OSStatus {
    kATSUInvalidStyleErr = -8791,
    kATSUInvalidFontErr = -8796,
    kATSUInvalidAttributeValueErr = -8797,
    kATSUInvalidAttributeSizeErr = -8798,
    kATSUInvalidAttributeTagErr = -8799,
    kATSUNotSetErr = -8801,
};

// Attribute tags with the size and type of their values.
enum : ATSUAttributeTag {
    kATSUQDBoldfaceTag = 256,  // Boolean
    kATSUQDItalicTag = 257,    // Boolean
    kATSUQDUnderlineTag = 258, // Boolean
    kATSUQDCondensedTag = 259, // Boolean
    kATSUQDExtendedTag = 260,  // Boolean
    kATSUFontTag = 261,        // ATSUFontID, from FMGetFontFromFontFamilyInstance
    kATSUSizeTag = 262,        // Fixed, points
    kATSUColorTag = 263,       // RGBColor
};

// A new style with no attribute set: it draws in the system font at 12 points, black.
OSStatus ATSUCreateStyle(ATSUStyle* oStyle);
// kATSUInvalidStyleErr for a style that is not live (it is never read).
OSStatus ATSUDisposeStyle(ATSUStyle iStyle);
// Clears every attribute.
OSStatus ATSUClearStyle(ATSUStyle iStyle);
// Sets each tag to its value; a tag that is not known or a size that does not match its type
// answers its error and sets none of the attributes.
OSStatus ATSUSetAttributes(ATSUStyle iStyle, ItemCount iAttributeCount,
                           const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                           const ATSUAttributeValuePtr iValue[]);
// Copies the value (at most iExpectedValueSize bytes); an attribute that was not set answers
// kATSUNotSetErr and copies its default value.
OSStatus ATSUGetAttribute(ATSUStyle iStyle, ATSUAttributeTag iTag, ByteCount iExpectedValueSize,
                          ATSUAttributeValuePtr oValue, ByteCount* oActualValueSize);

} // extern "C"
