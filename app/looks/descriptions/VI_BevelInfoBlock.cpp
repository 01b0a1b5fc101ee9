/*
 * Turns a bevel button's format text into loaded bitmaps and the rectangles for drawing and hit
 * testing. Parsing fills the plain fields, picture loading follows the references found there, and
 * layout needs both, so the three run in that order. A parse from a descriptor runs all of them at
 * once, while one from a form object leaves the layout to UpdateLayout. The valid flag gates the
 * layout, and the layout-needed flag separates a full layout from the cheaper refresh of the
 * picture frames after a state change. VI_BevelInfoBlockRef finds a form object's existing block
 * or makes a temporary one.
 */
#include "looks/descriptions/VI_BevelInfoBlock.h"

#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/TextEncodingConverter.h>

#include <algorithm>
#include <cstring>

#include "access/NamedSets.h"
#include "commands/ResourceFiles.h"
#include "dbfiles/PseudoResources.h"
#include "drawing/pictures/PictureResources.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "looks/core/CachedBitmaps.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "shell/globals/StartupValues.h"
#include "shell/helpers/StringHelpers.h"
#include "textedit/TextBoxFrames.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VShape.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlConverterData.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// The styles that cannot be clicked.
constexpr int16_t kUntrackableStyles[] = {
    kBevelStyleStretched, kBevelStyleTiled, kBevelStyleGroupBox, 2000, 2002, 2011};

constexpr ResType kMaskResourceType = 0x4D41534B; // 'MASK'
constexpr uint8_t kBackslash = '\\';
constexpr uint8_t kLineBreak = '\r';
// The box a title is measured in.
constexpr int32_t kMeasureBox = 32767;

// Takes the text before the next separator off the front of work into field; false (work
// unchanged) when no separator follows.
bool TakeSeparatedField(Str255 work, Str255 field, ConstStr255Param separator) {
    const int16_t p = FindPStringInPString(separator, work);
    if (p == 0) return false;
    const int32_t length = work[0];
    // With a one-byte separator, "Go;:5;" has p = 3: the field becomes "Go", three bytes are
    // removed and work is left as ":5;".
    field[0] = static_cast<uint8_t>(p - 1);
    std::memcpy(field + 1, work + 1, static_cast<size_t>(p - 1));
    int32_t remove = p - 1 + separator[0];
    if (remove > length) remove = length;
    // The source and the destination overlap in the same buffer, which memcpy does not allow.
    std::memmove(work + 1, work + 1 + remove, static_cast<size_t>(length - remove));
    work[0] = static_cast<uint8_t>(length - remove);
    return true;
}

int16_t NumberOf(ConstStr255Param field) {
    return static_cast<int16_t>(PStringToLong(field));
}

uint8_t ByteOf(ConstStr255Param field) {
    return static_cast<uint8_t>(PStringToLong(field));
}

// A rectangle worked with as position and size, in 32 bits so that nothing wraps on the way.
struct Box {
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t Right() const { return left + width; }
    int32_t Bottom() const { return top + height; }
};

// Values outside the 16-bit range stick at its ends, so 40000 becomes 32767 and does not turn
// negative.
int16_t ToCoordinate(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

Rect ToRect(const Box& box) {
    return Rect{ToCoordinate(box.top), ToCoordinate(box.left), ToCoordinate(box.Bottom()),
                ToCoordinate(box.Right())};
}

Box ToBox(const Rect& rect) {
    return Box{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Centring as the layout does it: halves rounded toward zero.
int32_t CentredIn(int32_t start, int32_t span, int32_t size) {
    // The two halves are rounded separately: a span of 4 and a size of 3 give an offset of 2 - 1 =
    // 1, where half the difference would give 0. A size larger than the span gives a start before
    // the span's own.
    return start + span / 2 - size / 2;
}

// The picture row a state shows: 3 disabled (or inactive when that counts), 1 pressed, 2
// clicked, 1 for an on sticky button at rest, else 0.
int32_t StateRow(const VIObj& object, bool disabled) {
    // Being disabled comes before the sticky value and the tracking state, so a disabled button
    // that is on still shows row 3.
    if (disabled) return 3;
    const bool stickyOn =
        (object.fObjectType == kVITypeBevelToggle || object.fObjectType == kVITypeBevelToggle2) &&
        object.fValue != 0;
    switch (object.fState) {
    case kVIStatePressed:
        return 1;
    case kVIStateClicked:
        return 2;
    case kVIStateNormal:
    case kVIStateLeft:
        return stickyOn ? 1 : 0;
    default:
        return 0;
    }
}

// The slot takes over the caller's reference to fresh and gives up the one it held. Passing null
// just empties the slot.
void ReplaceBitmap(VCachedBitmap** slot, VCachedBitmap* fresh) {
    VCachedBitmap* old = *slot;
    *slot = fresh;
    if (old) old->Release();
}

// The number after the reference's first character.
int16_t ReferenceNumber(ConstStr255Param reference) {
    Str255 rest;
    // The reference must have at least one character, or the length would wrap to 255;
    // LoadPictureReference calls this only with two or more. ":128" gives 128.
    rest[0] = static_cast<uint8_t>(reference[0] - 1);
    std::memcpy(rest + 1, reference + 2, rest[0]);
    return static_cast<int16_t>(PStringToLong(rest));
}

VCachedBitmap* ApplicationPicture(int16_t number) {
    // The current resource file is switched only for this lookup and then put back, so the
    // caller's later resource calls see the file they had.
    const int16_t saved = CurResFile();
    RestoreCurrentResFile();
    VCachedBitmap* bitmap = GetApplicationBitmap(number);
    UseResFile(saved);
    return bitmap;
}

VCachedBitmap* StructurePicture(int16_t number) {
    Handle picture = PseudoGetResource(kPictureResourceType, number, true);
    if (!picture) return nullptr;
    // A missing mask does not stop the picture: the null handle is passed on as it is.
    Handle mask = PseudoGetResource(kMaskResourceType, number, true);
    return NewCachedBitmap(reinterpret_cast<PicHandle>(picture), mask);
}

VCachedBitmap* VariablePicture(ConstStr255Param reference) {
    Str255 name;
    // The name is worked on in a copy, because expanding and stripping the prefix both change it
    // in place.
    std::memcpy(name, reference, size_t{reference[0]} + 1);
    ExpandInterprocessPrefix(name);
    int16_t scope = kVariableScopeProcess;
    const uint8_t marker = gInterprocessPrefix[0];
    if (marker > 0 && name[0] >= marker &&
        std::memcmp(name + 1, gInterprocessPrefix + 1, marker) == 0) {
        // The prefix only selects the interprocess scope; the lookup by name gets the name without
        // it.
        std::memmove(name + 1, name + 1 + marker, size_t{name[0]} - marker);
        name[0] = static_cast<uint8_t>(name[0] - marker);
        scope = kVariableScopeInterprocess;
    }
    // The read shares the variable's handles: the cell is looked at, never disposed of.
    ValueCell cell;
    std::memset(&cell, 0, sizeof cell);
    cell.fType = ValueKind::kUndefined;
    if (!GetVariableValueByName(scope, name, &cell) || cell.fType != ValueKind::kPicture)
        return nullptr;
    Handle picture = cell.uValue.fPicture.fHandle.get();
    return picture ? NewCachedBitmap(reinterpret_cast<PicHandle>(picture), nullptr) : nullptr;
}

} // namespace

VI_BevelInfoBlock::VI_BevelInfoBlock() {
    SetDefaults();
}

VI_BevelInfoBlock* VI_BevelInfoBlock::VI_BevelInfoBlockFromDescriptor(VIObj* object) {
    auto* block = new VI_BevelInfoBlock;
    // With a null object the block keeps its defaults and stays invalid, so Layout does nothing
    // with it.
    if (block && object) block->ParseFromDescriptor(object, true);
    return block;
}

VI_BevelInfoBlock::~VI_BevelInfoBlock() {
    ReplaceBitmap(&fPicture, nullptr);
    ReplaceBitmap(&fBackground, nullptr);
}

void VI_BevelInfoBlock::SetDefaults() {
    fTitleText[0] = 0;
    fPictureRef[0] = 0;
    fBackgroundRef[0] = 0;
    fTitlePlacement = 0;
    fShowTitle = 0;
    fShowPicture = 0;
    fValid = 0;
    fStyleCode = kBevelStylePlain;
    fMarginH = kBevelDefaultMargin;
    fMarginV = kBevelDefaultMargin;
    fLayoutNeeded = 1;
    fPressedOffset = 0;
    fStyledTitle = 0;
    fMenuMode = kBevelNoMenu;
    fUnderlineWhenActive = 0;
    fArrowPartBounds = Rect{};
    fButtonPartBounds = Rect{};
}

void VI_BevelInfoBlock::ParseFromDescriptor(VIObj* object, bool reset) {
    if (reset) SetDefaults();
    ILooksFormObjects& objects = LooksFormObjects();
    fOwnerObject = object->fFormObject && objects.GetBevelInfoBlock(object->fFormObject)
                       ? object->fFormObject
                       : nullptr;
    fButtonPartBounds = object->fBounds;
    static const uint8_t kEmpty[1] = {0};
    // The descriptor's title holds the whole format text, not just the visible title. A null title
    // is parsed as an empty format.
    ParseFormat(object->fTitle ? object->fTitle : kEmpty);
    LoadPictures();
    Layout(object);
}

void VI_BevelInfoBlock::ParseFromFormObject(VFormObject* object, bool reset) {
    if (reset) SetDefaults();
    fOwnerObject = object;
    ILooksFormObjects& objects = LooksFormObjects();
    objects.GetBoundsInWindow(object, &fButtonPartBounds);
    Str255 format;
    format[0] = 0;
    objects.GetDisplayFormat(object, format);
    ParseFormat(format);
    LoadPictures();
    // There is no VIObj here to lay out against, so the flag makes the next UpdateLayout do the
    // full work.
    fLayoutNeeded = 1;
}

void VI_BevelInfoBlock::UpdateLayout(VIObj* object) {
    // Layout leaves the flag set when the description is invalid, so an invalid block comes back
    // here on each call, without effect.
    if (fLayoutNeeded)
        Layout(object);
    else
        LayoutPictureFrames(object);
}

// Reads the fields strictly in order from a shrinking copy of the text. With ";" as separator,
// "Save;:128;;3;1;1;4;10;10;1;0" gives the title "Save", picture 128, no background, placement 3,
// both shown, style 4, margins 10, offset 1 and no menu. This method sets fValid but does not
// clear it; SetDefaults does that.
void VI_BevelInfoBlock::ParseFormat(ConstStr255Param format) {
    if (!format || format[0] == 0) {
        fStyleCode = kBevelStylePlain;
        return;
    }
    const uint8_t* separator = SeparatorString(kFormatNumberSeparator);
    Str255 work;
    std::memcpy(work, format, size_t{format[0]} + 1);
    Str255 field;
    if (!TakeSeparatedField(work, fTitleText, separator)) return;
    if (!TakeSeparatedField(work, fPictureRef, separator)) return;
    if (!TakeSeparatedField(work, fBackgroundRef, separator)) return;
    if (!TakeSeparatedField(work, field, separator)) return;
    fTitlePlacement = NumberOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fShowTitle = ByteOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fShowPicture = ByteOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fStyleCode = NumberOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fMarginH = NumberOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fMarginV = NumberOf(field);
    if (!TakeSeparatedField(work, field, separator)) return;
    fPressedOffset = NumberOf(field);
    // The menu mode ends at a separator or at the end of the text.
    if (TakeSeparatedField(work, field, separator)) {
        fMenuMode = NumberOf(field);
        // "2;1" at the end gives menu mode 2 and underline 1, while "2;1;" has a further separator
        // and leaves the underline flag as it was.
        if (FindPStringInPString(separator, work) == 0) fUnderlineWhenActive = ByteOf(work);
    } else {
        fMenuMode = NumberOf(work);
    }
    fValid = 1;
}

void VI_BevelInfoBlock::LoadPictures() {
    // A picture that is not shown is not reloaded, and an earlier bitmap may still be held. That
    // is why the layout methods test fShowPicture along with fPicture.
    if (fShowPicture) ReplaceBitmap(&fPicture, LoadPictureReference(fPictureRef));
    if (fStyleCode == kBevelStyleStates || fStyleCode == kBevelStyleStretched ||
        fStyleCode == kBevelStyleTiled)
        ReplaceBitmap(&fBackground, LoadPictureReference(fBackgroundRef));
}

VCachedBitmap* VI_BevelInfoBlock::LoadPictureReference(ConstStr255Param reference) {
    if (!reference || reference[0] == 0) return nullptr;
    // A lone ":" or "?" has no number after it and is taken as a variable name.
    if (reference[0] >= 2 && reference[1] == ':')
        return ApplicationPicture(ReferenceNumber(reference));
    if (reference[0] >= 2 && reference[1] == '?')
        return StructurePicture(ReferenceNumber(reference));
    return VariablePicture(reference);
}

bool VI_BevelInfoBlock::IsTrackableStyle() const {
    for (int16_t style : kUntrackableStyles)
        if (fStyleCode == style) return false;
    return true;
}

int16_t VI_BevelInfoBlock::HitTest(Point point) const {
    switch (fMenuMode) {
    case kBevelWholeMenu:
        // The point is not tested in this mode, so the caller gets the menu part even for a point
        // outside the button.
        return kBevelPartMenu;
    case kBevelArrowMenu: {
        Rect arrow = fArrowPartBounds;
        // An arrow part from 90 to 100 is 10 wide and is hit from 88 to 102. Only the local copy
        // grows; the stored rectangle stays as laid out.
        if (arrow.right - arrow.left <= kBevelNarrowArrowWidth)
            InsetRect(&arrow, -kBevelArrowSlop, -kBevelArrowSlop);
        return PtInRect(point, &arrow) ? kBevelPartMenu : kBevelPartNone;
    }
    default:
        return PtInRect(point, &fButtonPartBounds) ? kBevelPartButton : kBevelPartNone;
    }
}

// Sets all the rectangles from the parsed fields, the bitmaps' sizes and the look's frame. It
// rewrites fTitleText in place, so running it twice on one parse would read a backslash kept from
// a doubled pair as a line break. UpdateLayout avoids this through fLayoutNeeded, which is cleared
// at the end.
void VI_BevelInfoBlock::Layout(VIObj* object) {
    if (!fValid) return;
    Rect inner = object->fBounds;
    // Called before anything is placed, because it changes inner, the frame for centring and
    // cutting, and the arrow part moved further down.
    object->LayoutBevel(&inner, this);
    fContentClip = inner;
    const Box frame = ToBox(inner);

    const bool hasPicture = fPicture && fShowPicture;
    Box picture;
    if (hasPicture) {
        fPictureWidth = ToCoordinate(fPicture->GetWidth());
        fPictureHeight = ToCoordinate(fPicture->GetHeight());
        picture.width = fPictureWidth;
        // Only one state is visible at a time, so a bitmap 64 high takes up 16 in the layout.
        picture.height = fPictureHeight / kBevelPictureStates;
    }
    if (fBackground) {
        fBackgroundWidth = ToCoordinate(fBackground->GetWidth());
        fBackgroundHeight = ToCoordinate(fBackground->GetHeight());
    }

    Box title;
    if (fTitleText[0] > 0) {
        // Must be set before the escapes are converted, because IsBackslashAt takes the script
        // from it.
        fTitleEncoding = object->GetTitleEncoding();
        // The reference is replaced by its string first, so that escapes inside the looked-up
        // string are converted too.
        if ((!object->fForceActive || object->fAllowTitleReference) && fTitleText[1] == ':')
            LooksResources().ResolveIndexedStringReference(fTitleText);
        fStyledTitle = ConvertTitleEscapes(object);
        VMacStr<255> text;
        text.FromMacPString(fTitleText);
        if (object->fIntlMgr) text.SetIntlLanguage(object->fIntlMgr->GetLanguage());
        int32_t width = 0, height = 0;
        // The box is as large as a 16-bit coordinate allows, so the answer follows the text and
        // not the button's size.
        MeasureStyledTextBox(nullptr, text, kTextBoxLeft, VRect(0, 0, kMeasureBox, kMeasureBox),
                             false, &width, &height, false, false);
        title.width = width + kBevelTitleGap;
        title.height = height;
    }

    const bool placeTitle = fTitleText[0] > 0 && fShowTitle;
    if (placeTitle) {
        // With no picture there is nothing to place the title against, so it is centred alone. The
        // member itself is changed, not just a local choice. List headers keep their own
        // placement.
        if (!hasPicture && fStyleCode != kBevelStyleListHeader) fTitlePlacement = kBevelTitleOver;
        switch (fTitlePlacement) {
        case kBevelTitleAbove: {
            title.left = CentredIn(frame.left, frame.width, title.width);
            picture.left = CentredIn(frame.left, frame.width, picture.width);
            // Title, gap and picture are centred as one block. In a frame 60 high from 0, a title
            // of 12 and a picture of 16 make 30, so the title starts at 15 and the picture at 15 +
            // 12 + 2 = 29.
            const int32_t pair = title.height + kBevelTitleGap + picture.height;
            title.top = CentredIn(frame.top, frame.height, pair);
            picture.top = title.Bottom() + kBevelTitleGap;
            break;
        }
        case kBevelTitleLeft:
        case kBevelTitleLeftToo:
            picture.left = frame.Right() - picture.width;
            title.left = picture.left - kBevelTitleGap - title.width;
            picture.top = CentredIn(frame.top, frame.height, picture.height);
            title.top = CentredIn(frame.top, frame.height, title.height);
            if (title.left < 0) {
                title.left = frame.left;
                // A width of -2 puts the right edge before the left one, so SectRect below finds
                // no overlap and fTitleBounds becomes empty.
                title.width = -kBevelTitleGap;
            }
            break;
        case kBevelTitleRight:
            picture.left = frame.left;
            title.left = picture.Right() + kBevelTitleGap;
            picture.top = CentredIn(frame.top, frame.height, picture.height);
            title.top = CentredIn(frame.top, frame.height, title.height);
            break;
        case kBevelTitleOver:
            picture.left = CentredIn(frame.left, frame.width, picture.width);
            picture.top = CentredIn(frame.top, frame.height, picture.height);
            title.left = CentredIn(frame.left, frame.width, title.width);
            title.top = CentredIn(frame.top, frame.height, title.height);
            break;
        default: { // 0, 4 and anything outside -1..5: the picture above the title
            picture.left = CentredIn(frame.left, frame.width, picture.width);
            title.left = CentredIn(frame.left, frame.width, title.width);
            const int32_t pair = picture.height + kBevelTitleGap + title.height;
            picture.top = CentredIn(frame.top, frame.height, pair);
            title.top = picture.Bottom() + kBevelTitleGap;
            break;
        }
        }
        const Rect titleRect = ToRect(title);
        // Only the title is cut to the frame. fPictureClip may reach beyond it, and fContentClip
        // keeps the frame itself.
        if (!SectRect(&titleRect, &inner, &fTitleBounds)) fTitleBounds = Rect{};
        fPictureClip = ToRect(picture);
    } else if (hasPicture) {
        picture.left = CentredIn(frame.left, frame.width, picture.width);
        picture.top = CentredIn(frame.top, frame.height, picture.height);
        fPictureClip = ToRect(picture);
    }
    if ((placeTitle || hasPicture) && fStyleCode == kBevelStylePictureMenu &&
        fMenuMode != kBevelNoMenu) {
        // Read before the shift, because the arrow is placed from the picture's old right edge.
        // With that edge at 60, the picture moves to end at 56 and the arrow starts at 57.
        const int16_t oldRight = fPictureClip.right;
        OffsetRect(&fPictureClip, -4, 0);
        // Width and height are taken before any edge moves, so the arrow keeps its size while its
        // bottom is lined up with the picture's.
        const int16_t width = static_cast<int16_t>(fArrowPartBounds.right - fArrowPartBounds.left);
        const int16_t height = static_cast<int16_t>(fArrowPartBounds.bottom - fArrowPartBounds.top);
        fArrowPartBounds.left = ToCoordinate(int32_t{oldRight} - 3);
        fArrowPartBounds.right = ToCoordinate(int32_t{fArrowPartBounds.left} + width);
        fArrowPartBounds.bottom = fPictureClip.bottom;
        fArrowPartBounds.top = ToCoordinate(int32_t{fArrowPartBounds.bottom} - height);
    }
    // Comes after the last change to fPictureClip, since the picture's frame is measured from it.
    LayoutPictureFrames(object);
    fLayoutNeeded = 0;
}

// Moves the whole stacked image so that the row for the current state falls on the visible area.
// It uses the clip and the sizes that Layout stored, so it can run alone when only the state has
// changed.
void VI_BevelInfoBlock::LayoutPictureFrames(VIObj* object) {
    const bool disabled = (object->fFlags & kVIFlagEnabled) == 0;
    const bool active = object->fForceActive || object->fContext.fActive;
    if (fPicture && fShowPicture) {
        const int32_t quarter = fPictureHeight / kBevelPictureStates;
        // An inactive context shows the picture's disabled row. The background below follows only
        // the enabled flag.
        const int32_t row = StateRow(*object, disabled || !active);
        Box dest{fPictureClip.left, fPictureClip.top, fPictureWidth, fPictureHeight};
        // With a bitmap 64 high, row 2 and the clip's top at 20, the top becomes 20 - 32 = -12,
        // and the third quarter lands on 20 to 36.
        dest.top -= row * quarter;
        fPictureDest = ToRect(dest);
    }
    if (fBackground) {
        if (fStyleCode == kBevelStyleStretched || fStyleCode == kBevelStyleTiled) {
            fBackgroundDest = object->fBounds;
        } else if (fStyleCode == kBevelStyleStates) {
            // Each background state is as high as the object, whatever the bitmap's own height. An
            // object 20 high gets a frame of 80, moved up by 20 when pressed.
            const int32_t height = object->fHeight;
            Box dest{object->fBounds.left, object->fBounds.top, object->fWidth,
                     kBevelPictureStates * height};
            dest.top -= StateRow(*object, disabled) * height;
            fBackgroundDest = ToRect(dest);
        }
    }
}

bool VI_BevelInfoBlock::IsBackslashAt(ConstStr255Param text, int32_t position) const {
    if (position < 0 || position >= text[0] || text[1 + position] != kBackslash) return false;
    // Roman is the fallback for an encoding that has no script, and there a backslash byte is a
    // character by itself.
    ScriptCode script = smRoman;
    LangCode language = 0;
    if (RevertTextEncodingToScriptInfo(fTitleEncoding, &script, &language, nullptr) != noErr)
        script = smRoman;
    // In some two-byte scripts the second byte of a character can have the backslash's value, so
    // the byte alone does not decide.
    return CharacterByteType(reinterpret_cast<Ptr>(const_cast<uint8_t*>(text + 1)),
                             static_cast<int16_t>(position), script) == smSingleByte;
}

bool VI_BevelInfoBlock::ConvertTitleEscapes(VIObj* object) {
    const VIntlMgr* manager = object ? object->fIntlMgr : nullptr;
    const bool twoByte = manager && manager->GetConverterData() &&
                         manager->GetConverterData()->GetKind() == kTableKindDoubleByte;
    const int32_t length = fTitleText[0];
    // Each step writes one byte for one or two read, so the result is never longer than the title
    // and fits this buffer.
    Str255 converted;
    int32_t out = 0;
    bool changed = false, lineBreak = false;
    for (int32_t i = 0; i < length; ++i) {
        const bool backslash =
            twoByte ? IsBackslashAt(fTitleText, i) : fTitleText[1 + i] == kBackslash;
        if (!backslash) {
            converted[1 + out++] = fTitleText[1 + i];
            continue;
        }
        // Pairs are taken from the left: "A", three backslashes and "B" become "A", one backslash,
        // a line break and "B".
        const bool doubled = i + 1 < length && (twoByte ? IsBackslashAt(fTitleText, i + 1)
                                                        : fTitleText[2 + i] == kBackslash);
        changed = true;
        if (doubled) {
            converted[1 + out++] = kBackslash;
            // Skips the second backslash of the pair, which would otherwise be read as the start
            // of another escape.
            ++i;
        } else {
            converted[1 + out++] = kLineBreak;
            lineBreak = true;
        }
    }
    if (changed) {
        converted[0] = static_cast<uint8_t>(out);
        std::memcpy(fTitleText, converted, size_t(out) + 1);
    }
    // Layout keeps this as fStyledTitle. A title with only doubled backslashes is changed but
    // still gives false.
    return lineBreak;
}

VI_BevelInfoBlockRef::VI_BevelInfoBlockRef(VIObj* object) {
    if (!object) return;
    if (object->fFormObject) {
        // The form object's block is preferred and stays its property. A form object that has none
        // falls through to a block made from the descriptor.
        fBlock = LooksFormObjects().GetBevelInfoBlock(object->fFormObject);
        if (fBlock) return;
    }
    fBlock = VI_BevelInfoBlock::VI_BevelInfoBlockFromDescriptor(object);
    fOwnsBlock = fBlock != nullptr;
}

VI_BevelInfoBlockRef::~VI_BevelInfoBlockRef() {
    // A borrowed block still belongs to the form object, so only one made here is deleted. The
    // pointer from Block() must not outlive this holder in that case.
    if (fOwnsBlock) delete fBlock;
}
