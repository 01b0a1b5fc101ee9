// The text engine's type attributes, echo mode, background and object controls.
#include <kzmac/Fonts.h>

#include <cstring>

#include "TextObjects.h"

using kzplat::mlte::Object;
using kzplat::mlte::TextAttr;

namespace {

// One attribute change, read and checked before any is applied.
struct Change {
    // Selects which one of the value fields below is meaningful; Read fills that field and Apply
    // copies it.
    TXNTypeRunAttributes tag;
    bool skip = false; // a font name no family has
    int16_t family = 0;
    Fixed size = 0;
    uint8_t face = 0;
    RGBColor color{};
    TextEncoding encoding = 0;
};

// Checks and converts one attribute without touching any text object, which lets
// TXNSetTypeAttributes reject a whole list before it changes anything.
OSStatus Read(const TXNTypeAttributes& a, Change* c) {
    c->tag = a.tag;
    switch (a.tag) {
    case kTXNQDFontNameAttribute: {
        if (!a.data.dataPtr) return paramErr;
        const FMFontFamily family =
            FMGetFontFamilyFromName(static_cast<ConstStr255Param>(a.data.dataPtr));
        // An unknown font is not an error. The change is marked to be skipped, and the rest of the
        // list still applies.
        c->skip = family == kInvalidFontFamily;
        c->family = family;
        return noErr;
    }
    case kTXNQDFontFamilyIDAttribute: {
        Str255 name;
        c->family = static_cast<int16_t>(a.data.dataValue);
        // The name itself is not used; the lookup just tells whether a family has this id.
        c->skip = FMGetFontFamilyName(c->family, name) != noErr;
        return noErr;
    }
    case kTXNQDFontSizeAttribute:
        // The size field tells two formats apart. With the short size the value is whole points
        // and is scaled to 16.16 fixed point: 12 becomes 12 * 65536 = 0x000C0000. Otherwise the
        // value is taken as Fixed already.
        c->size = a.size == kTXNQDFontSizeAttributeSize
                      ? static_cast<Fixed>(static_cast<int16_t>(a.data.dataValue) * 65536)
                      : static_cast<Fixed>(a.data.dataValue);
        // Accepts 1 to 32767 points. Zero, negative sizes and fractions below one point are
        // refused.
        return c->size >= 0x10000 && c->size <= (0x7FFF << 16) ? noErr : paramErr;
    case kTXNQDFontStyleAttribute:
        // Keeps the low seven bits, so 0x81 becomes 0x01.
        c->face = static_cast<uint8_t>(a.data.dataValue & 0x7F);
        return noErr;
    case kTXNQDFontColorAttribute:
        if (!a.data.dataPtr) return paramErr;
        // Copied now, so the change no longer depends on the caller's memory.
        std::memcpy(&c->color, a.data.dataPtr, sizeof c->color);
        return noErr;
    case kTXNTextEncodingAttribute:
        c->encoding = a.data.dataValue;
        return noErr;
    default:
        return kTXNAttributeTagInvalidForRunErr;
    }
}

// Overwrites the one field its tag names. The other attributes of a run survive, so restyling the
// size of mixed text keeps its different fonts and colours.
void Apply(const Change& c, TextAttr& attr) {
    if (c.skip) return;
    switch (c.tag) {
    case kTXNQDFontNameAttribute:
    case kTXNQDFontFamilyIDAttribute:
        attr.family = c.family;
        break;
    case kTXNQDFontSizeAttribute:
        attr.size = c.size;
        break;
    case kTXNQDFontStyleAttribute:
        attr.face = c.face;
        break;
    case kTXNQDFontColorAttribute:
        attr.color = c.color;
        break;
    case kTXNTextEncodingAttribute:
        attr.encoding = c.encoding;
        break;
    default:
        break;
    }
}

// Both font tags and the text encoding fall to the default and count as a font change.
TXNActionKey ActionOf(TXNTypeRunAttributes tag) {
    switch (tag) {
    case kTXNQDFontSizeAttribute:
        return kTXNChangeFontSizeAction;
    case kTXNQDFontStyleAttribute:
        return kTXNChangeStyleAction;
    case kTXNQDFontColorAttribute:
        return kTXNChangeFontColorAction;
    default:
        return kTXNChangeFontAction;
    }
}

bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

extern "C" {

// Works in two stages: all attributes are read first, then applied to a range or to the caret. A
// range change is remembered with a snapshot, while a caret change is not.
OSStatus TXNSetTypeAttributes(TXNObject iTXNObject, ItemCount iAttrCount,
                              const TXNTypeAttributes iAttributes[], TXNOffset iStartOffset,
                              TXNOffset iEndOffset) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (iAttrCount > 0 && !iAttributes) return paramErr;
    // An error in the third attribute returns before the first two have had any effect.
    std::vector<Change> changes(iAttrCount);
    for (ItemCount i = 0; i < iAttrCount; ++i)
        if (const OSStatus err = Read(iAttributes[i], &changes[i]); err != noErr) return err;
    uint32_t from = o->selStart, to = o->selEnd;
    // Only the start offset is tested for the current-selection value; the end offset is then
    // ignored. Explicit offsets are clamped and put in order: with a length of 10, 12 and 4 become
    // 4 to 10.
    if (iStartOffset != kTXNUseCurrentSelection) {
        from = std::min<uint32_t>(iStartOffset, o->Length());
        to = std::min<uint32_t>(iEndOffset, o->Length());
        if (from > to) std::swap(from, to);
    }
    // Changes run in list order, so the last of two with the same tag wins.
    auto change = [&](TextAttr& attr) {
        for (const Change& c : changes)
            Apply(c, attr);
    };
    if (from == to) {
        // A caret: what typing takes next; an empty text also shows it.
        if (from == o->selStart && o->selStart == o->selEnd) change(o->typing);
        if (o->Length() == 0) o->text.Restyle(0, 0, change);
    } else {
        // Must be taken before Restyle, as it holds the state that Remember records as the old
        // one.
        const kzplat::mlte::Snapshot before = kzplat::mlte::Take(*o);
        o->text.Restyle(from, to, change);
        // One action covers the whole list and is named after its first attribute: size followed
        // by colour is recorded as a size change.
        kzplat::mlte::Remember(
            *o, changes.empty() ? kTXNChangeFontAction : ActionOf(changes[0].tag), before);
        o->typingOpen = false;
        // Read again after Restyle, because the text before the selection start may just have
        // changed its look.
        o->typing = kzplat::mlte::AttrBefore(*o, o->selStart);
    }
    kzplat::mlte::Invalidate(*o);
    kzplat::mlte::Redraw(*o);
    return noErr;
}

// Reports the attributes at the start of the selection, with a flag for each kind that stays the
// same throughout it. For a caret it reports the typing attributes with all flags set.
OSStatus TXNGetContinuousTypeAttributes(TXNObject iTXNObject, TXNContinuousFlags* oContinuousFlags,
                                        ItemCount iCount, TXNTypeAttributes ioTypeAttributes[]) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (iCount > 0 && !ioTypeAttributes) return paramErr;
    // Starts with all flags set; a run that differs from the first one clears the flag concerned,
    // and nothing sets it again.
    TXNContinuousFlags flags = kTXNFontContinuousMask | kTXNSizeContinuousMask |
                               kTXNStyleContinuousMask | kTXNColorContinuousMask |
                               kTXNEncodingContinuousMask;
    TextAttr first = o->typing;
    if (o->selStart < o->selEnd) {
        const auto& runs = o->text.Runs();
        const size_t a = o->text.RunAt(o->selStart);
        first = runs[a].attr;
        // A run that starts at the selection end lies outside it. With runs starting at 0, 5 and 9
        // and a selection from 3 to 9, only the runs at 0 and 5 are compared.
        for (size_t i = a + 1; i < runs.size() && runs[i].start < o->selEnd; ++i) {
            const TextAttr& r = runs[i].attr;
            if (r.family != first.family) flags &= ~kTXNFontContinuousMask;
            if (r.size != first.size) flags &= ~kTXNSizeContinuousMask;
            if (r.face != first.face) flags &= ~kTXNStyleContinuousMask;
            if (!SameColor(r.color, first.color)) flags &= ~kTXNColorContinuousMask;
            if (r.encoding != first.encoding) flags &= ~kTXNEncodingContinuousMask;
        }
    }
    // Values come from the first run even where the flag says the selection is mixed, so callers
    // need the flags to tell. An error part way leaves earlier entries filled and oContinuousFlags
    // unwritten.
    for (ItemCount i = 0; i < iCount; ++i) {
        TXNTypeAttributes& a = ioTypeAttributes[i];
        switch (a.tag) {
        case kTXNQDFontNameAttribute:
            if (!a.data.dataPtr) return paramErr;
            FMGetFontFamilyName(first.family, static_cast<StringPtr>(a.data.dataPtr));
            break;
        case kTXNQDFontFamilyIDAttribute:
            // Going through uint16_t avoids sign extension: family -2 is reported as 0x0000FFFE,
            // which Read turns back into -2.
            a.data.dataValue = static_cast<uint16_t>(first.family);
            break;
        case kTXNQDFontSizeAttribute:
            // Always in Fixed form, whatever the entry's size field says: 12 points reads as
            // 0x000C0000.
            a.data.dataValue = static_cast<uint32_t>(first.size);
            break;
        case kTXNQDFontStyleAttribute:
            a.data.dataValue = first.face;
            break;
        case kTXNQDFontColorAttribute:
            if (!a.data.dataPtr) return paramErr;
            // The caller's buffer must have room for a full RGBColor.
            std::memcpy(a.data.dataPtr, &first.color, sizeof first.color);
            break;
        case kTXNTextEncodingAttribute:
            a.data.dataValue = first.encoding;
            break;
        default:
            return kTXNAttributeTagInvalidForRunErr;
        }
    }
    if (oContinuousFlags) *oContinuousFlags = flags;
    return noErr;
}

OSStatus TXNEchoMode(TXNObject iTXNObject, UniChar iEchoCharacter, TextEncoding, Boolean iOn) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    o->echo = iOn;
    // Stored even when echo is being turned off. A zero character selects the default one.
    o->echoCharacter = iEchoCharacter ? iEchoCharacter : kzplat::mlte::kDefaultEcho;
    kzplat::mlte::Invalidate(*o);
    kzplat::mlte::Redraw(*o);
    return noErr;
}

OSStatus TXNSetBackground(TXNObject iTXNObject, const TXNBackground* iBackgroundInfo) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    // Only a plain RGB background is accepted; the check comes before the stored colour is
    // touched.
    if (!iBackgroundInfo || iBackgroundInfo->bgType != kTXNBackgroundTypeRGB) return paramErr;
    o->background = iBackgroundInfo->bg.color;
    kzplat::mlte::Redraw(*o);
    return noErr;
}

OSStatus TXNSetTXNObjectControls(TXNObject iTXNObject, Boolean iClearAll, ItemCount iControlCount,
                                 const TXNControlTag iControlTags[],
                                 const TXNControlData iControlData[]) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (iControlCount > 0 && (!iControlTags || !iControlData)) return paramErr;
    // This first pass only checks the tags, so an unknown one returns before anything is cleared
    // or set. A new control needs a case here, in the setting pass and in TXNGetTXNObjectControls,
    // and a line in the clearing block.
    for (ItemCount i = 0; i < iControlCount; ++i) {
        switch (iControlTags[i]) {
        case kTXNLineDirectionTag:
        case kTXNIOPrivilegesTag:
        case kTXNDrawSelectionWhenInactiveTag:
        case kTXNSelectionStateTag:
        case kTXNWordWrapStateTag:
        case kTXNVisibilityTag:
        case kTXNKeyboardSyncStateTag:
        case kTXNJustificationTag:
            break;
        default:
            return kTXNAttributeTagInvalidForRunErr;
        }
    }
    // Clearing comes before the new values are set, so controls given in the same call win over
    // the defaults.
    if (iClearAll) {
        // A freshly built Object supplies the defaults, which keeps them equal to the start values
        // of a new text object.
        const Object defaults;
        o->lineDirection = defaults.lineDirection;
        o->ioPrivileges = defaults.ioPrivileges;
        o->drawSelectionInactive = defaults.drawSelectionInactive;
        o->selectionState = defaults.selectionState;
        o->wordWrap = defaults.wordWrap;
        o->visibility = defaults.visibility;
        o->keyboardSync = defaults.keyboardSync;
        o->justification = defaults.justification;
    }
    for (ItemCount i = 0; i < iControlCount; ++i) {
        const TXNControlData& d = iControlData[i];
        switch (iControlTags[i]) {
        case kTXNLineDirectionTag:
            // The yes-or-no controls treat every nonzero value alike and store a named constant: 5
            // is stored as kTXNRightToLeft.
            o->lineDirection = d.uValue ? kTXNRightToLeft : kTXNLeftToRight;
            break;
        case kTXNIOPrivilegesTag:
            o->ioPrivileges = d.uValue ? kTXNReadOnly : kTXNReadWrite;
            break;
        case kTXNDrawSelectionWhenInactiveTag:
            o->drawSelectionInactive = d.uValue ? 1 : 0;
            break;
        case kTXNSelectionStateTag:
            o->selectionState = d.uValue ? kTXNSelectionOn : kTXNSelectionOff;
            break;
        case kTXNWordWrapStateTag:
            // Nonzero turns wrapping off, not on; the keyboard sync control below is inverted in
            // the same way.
            o->wordWrap = d.uValue ? kTXNNoAutoWrap : kTXNAutoWrap;
            break;
        case kTXNVisibilityTag:
            o->visibility = d.uValue ? 1 : 0;
            break;
        case kTXNKeyboardSyncStateTag:
            o->keyboardSync = d.uValue ? kTXNNoSyncKeyboard : kTXNSyncKeyboard;
            break;
        case kTXNJustificationTag:
            // The one control stored as given, through the signed member of the union; the getter
            // reads it back through the same member.
            o->justification = d.sValue;
            break;
        // Not reached, since the first pass has already turned other tags away.
        default:
            break;
        }
    }
    kzplat::mlte::Invalidate(*o);
    kzplat::mlte::Redraw(*o);
    return noErr;
}

OSStatus TXNGetTXNObjectControls(TXNObject iTXNObject, ItemCount iControlCount,
                                 const TXNControlTag iControlTags[],
                                 TXNControlData oControlData[]) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (iControlCount > 0 && (!iControlTags || !oControlData)) return paramErr;
    // Tags are checked while values are written, unlike in the setter: an unknown tag ends the
    // call with the entries before it already filled.
    for (ItemCount i = 0; i < iControlCount; ++i) {
        TXNControlData& d = oControlData[i];
        switch (iControlTags[i]) {
        case kTXNLineDirectionTag:
            d.uValue = o->lineDirection;
            break;
        case kTXNIOPrivilegesTag:
            d.uValue = o->ioPrivileges;
            break;
        case kTXNDrawSelectionWhenInactiveTag:
            d.uValue = o->drawSelectionInactive;
            break;
        case kTXNSelectionStateTag:
            d.uValue = o->selectionState;
            break;
        case kTXNWordWrapStateTag:
            d.uValue = o->wordWrap;
            break;
        case kTXNVisibilityTag:
            d.uValue = o->visibility;
            break;
        case kTXNKeyboardSyncStateTag:
            d.uValue = o->keyboardSync;
            break;
        case kTXNJustificationTag:
            d.sValue = o->justification;
            break;
        default:
            return kTXNAttributeTagInvalidForRunErr;
        }
    }
    return noErr;
}

} // extern "C"
