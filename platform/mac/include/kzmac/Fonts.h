// Font Manager and ATS font families: one fixed list of families.
#pragma once

#include <kzmac/CFString.h>
#include <kzmac/Files.h>

extern "C" {

typedef int16_t FMFontFamily;
typedef int16_t FMFontStyle;
typedef uint32_t FMFont;
typedef uint32_t ATSFontFamilyRef;
typedef uint32_t ATSOptionFlags;
typedef uint32_t ATSFontContext;
typedef uint32_t ATSFontFormat;
typedef uint32_t ATSFontContainerRef;
struct FMFilter;

struct FMFontFamilyIterator {
    uint32_t reserved[16];
};
static_assert(sizeof(FMFontFamilyIterator) == 64, "FMFontFamilyIterator");

enum : OSStatus {
    kFMIterationCompleted = -980,
    kFMInvalidFontFamilyErr = -981,
    kFMInvalidFontErr = -982,
};
enum : FMFontFamily {
    kInvalidFontFamily = -1,
};
enum : FMFont {
    kInvalidFont = 0,
};
enum : ATSFontFamilyRef {
    kATSFontFamilyRefUnspecified = 0,
};
enum : int16_t {
    systemFont = 0,
    applFont = 1,
};
enum : ATSFontContext {
    kATSFontContextUnspecified = 0,
    kATSFontContextGlobal = 1,
    kATSFontContextLocal = 2,
};
enum : ATSFontFormat {
    kATSFontFormatUnspecified = 0,
};
enum : ATSOptionFlags {
    kATSOptionFlagsDefault = 0,
};

OSStatus FMCreateFontFamilyIterator(const FMFilter* iFilter, void* iRefCon, OptionBits iOptions,
                                    FMFontFamilyIterator* ioIterator);
// The families in number order; kFMIterationCompleted after the last.
OSStatus FMGetNextFontFamily(FMFontFamilyIterator* ioIterator, FMFontFamily* oFontFamily);
OSStatus FMDisposeFontFamilyIterator(FMFontFamilyIterator* ioIterator);
OSStatus FMGetFontFamilyName(FMFontFamily iFontFamily, Str255 oName);
// Names compare without regard to case and diacritical marks.
FMFontFamily FMGetFontFamilyFromName(ConstStr255Param iName);
// The font of a family for a QuickDraw face. Every family has a plain and a bold instance:
// the font is the family's plain or bold one and oIntrinsicStyle the face bits that instance
// carries itself (0 or bold); the other face bits are drawn by synthesis.
// kFMInvalidFontFamilyErr for an unknown family.
OSStatus FMGetFontFromFontFamilyInstance(FMFontFamily iFontFamily, FMFontStyle iStyle,
                                         FMFont* oFont, FMFontStyle* oIntrinsicStyle);
// The family and face of a font; kFMInvalidFontErr for a font no family has.
OSStatus FMGetFontFamilyInstanceFromFont(FMFont iFont, FMFontFamily* oFontFamily,
                                         FMFontStyle* oStyle);

ATSFontFamilyRef ATSFontFamilyFindFromQuickDrawName(ConstStr255Param iName);
// A new string the caller releases.
OSStatus ATSFontFamilyGetName(ATSFontFamilyRef iFamily, ATSOptionFlags iOptions,
                              CFStringRef* oName);
// No fonts are added: the list is fixed. Answers noErr and no container.
OSStatus ATSFontActivateFromFileSpecification(const FSSpec* iFile, ATSFontContext iContext,
                                              ATSFontFormat iFormat, void* iReserved,
                                              ATSOptionFlags iOptions,
                                              ATSFontContainerRef* oContainer);

// 0 when the name is unknown.
void GetFNum(ConstStr255Param name, int16_t* familyID);
// An empty name when the family is unknown.
void GetFontName(int16_t familyID, Str255 name);
int16_t GetSysFont(void);
int16_t GetAppFont(void);
// The system font's size.
int16_t GetDefFontSize(void);

} // extern "C"

// The application font is this family under another number.
constexpr FMFontFamily kKzApplFontFamily = 3;
constexpr int16_t kKzSystemFontSize = 12;
