// Colours, looks, fonts and justification of form objects: the look handler of an object, the
// port colours of its record's colour indices, the blend with the selection colour in a
// highlighted list row, and the setters of the text attributes of static texts.
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>

#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/StartupValues.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/WindowHelpers.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

using namespace formobjectkinds;

IFormObjectContexts& Contexts() {
    return FormObjectContexts();
}

// Look colour codes of the selection.
constexpr int32_t kSelectionColorBefore103 = -7;
constexpr int32_t kSelectionColor = -13;
constexpr int32_t kInactiveSelectionColor = -11;
constexpr int32_t kSelectionTextColor = -12;
// The weights of the selection colour and of the object's own colour in a highlighted row.
constexpr int32_t kSelectionWeight = 150;
// The two weights add up to 255, the divisor in MixChannel, so a mixed byte can't exceed 255.
// Change one only together with the other.
constexpr int32_t kOwnWeight = 105;

// Colour kinds of the descriptor that the look applies colours for.
constexpr int16_t kColorKindBoolean = kVIKindBooleanField;
constexpr int16_t kColorKindFrame = kVIKindFrame;
constexpr int16_t kColorKindPushButton = kVIKindPushButton;
constexpr int16_t kColorKindRadio = kVIKindRadioButton;
constexpr int16_t kColorKindCheckBox = kVIKindCheckBox;
constexpr int16_t kColorKindPopUp = kVIKindPopUpMenu;
constexpr int16_t kColorKindSeparator = kVIKindSeparator;

// The byte of the extended properties that is 0 for a non-enterable object.
constexpr int32_t kExtrasEnterableOffset = 34;

// A handler reference of a record, accepted only when it is one of the look manager's own
// handlers (or the reference that stands for the default look); anything else is no handler.
VI_Handler* LiveHandler(uint32_t ref) {
    if (ref == 0 || !gLookManager) return nullptr;
    // The reference is only compared as an address and not followed, so a stale value left in a
    // record ends as null here instead of a call through it.
    const void* address = FromRef32(ref);
    // The default look's reference isn't itself returned: it is translated into the handler that
    // the manager keeps under kDefaultLookNumber.
    if (address == DefaultLookHandler()) return gLookManager->GetHandler(kDefaultLookNumber);
    for (int16_t look = 1; look <= kLookCount; ++look) {
        VI_Handler* handler = gLookManager->GetHandler(look);
        if (handler && handler == address) return handler;
    }
    // The list box handler is asked for separately because the loop covers only the looks numbered
    // 1 to kLookCount.
    if (VI_Handler* theme = gLookManager->GetListBoxHandler(); theme == address) return theme;
    return nullptr;
}

// Each record type keeps its handler in its own structure, so the type decides which one is read.
// Types not listed give 0, which LiveHandler turns into null, and GetLookHandler then falls back
// on the current look.
uint32_t RecordHandlerRef(FormRecordHandle record) {
    switch (TypeOf(record)) {
    case kFieldRecordType:
        return RecordAs<FieldRecord>(record)->lookHandler;
    case kRectRecordType:
    case kRoundRectRecordType:
    case kOvalRecordType:
    case kLineRecordType:
        return RecordAs<ShapeRecord>(record)->lookHandler;
    case kTextRecordType:
        return RecordAs<TextRecord>(record)->lookHandler;
    case kActiveObjectRecordType:
        return RecordAs<ActiveObjectRecord>(record)->lookHandler;
    case kSubformRecordType:
        return RecordAs<SubformRecord>(record)->lookHandler;
    case kGroupRecordType:
        return RecordAs<GroupRecord>(record)->lookHandler;
    case kMatrixRecordType:
        return RecordAs<MatrixRecord>(record)->lookHandler;
    default:
        return 0;
    }
}

struct StoredColors {
    FormColor fore;
    FormColor back;
    uint32_t handler;
};

// Reads the same three fields out of differently laid out records through one generic lambda. On
// false, out is left untouched, so a caller must initialise it or test the answer.
bool GetStoredColors(FormRecordHandle record, StoredColors* out) {
    const uint8_t type = TypeOf(record);
    auto take = [&](const auto* r) {
        *out = StoredColors{r->foreColor, r->backColor, r->lookHandler};
        return true;
    };
    if (type == kFieldRecordType) return take(RecordAs<FieldRecord>(record));
    if (IsShapeType(type)) return take(RecordAs<ShapeRecord>(record));
    if (type == kTextRecordType || type == kGroupBoxRecordType)
        return take(RecordAs<TextRecord>(record));
    if (type == kActiveObjectRecordType) return take(RecordAs<ActiveObjectRecord>(record));
    if (type == kMatrixRecordType) return take(RecordAs<MatrixRecord>(record));
    return false;
}

// Maps an active object's display kind to the colour kind given to the look: 2 and 28 both become
// push buttons, while a kind without an entry, such as 5, is coloured as a frame.
int16_t ColorKindOfDisplayKind(uint8_t kind) {
    switch (kind) {
    case 2:
    case 28:
        return kColorKindPushButton;
    case 3:
        return kColorKindRadio;
    case 4:
        return kColorKindCheckBox;
    case 21:
    case 24:
    case 26:
        return kColorKindPopUp;
    case 29:
        return kColorKindSeparator;
    default:
        return kColorKindFrame;
    }
}

// Matches exact white only. A channel of 0xFFFE already fails the test, and Blend then mixes the
// colour instead of replacing it.
bool IsWhite(const RGBColor& c) {
    return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
}

// Mixes the low bytes and repeats the result in both halves of the channel. Selection 0x3333 (51)
// with own 0xFFFF (255) gives (150 * 51 + 105 * 255) / 255 = 135, so 0x8787. The high bytes don't
// count, which is exact for channels made by repeating one byte.
uint16_t MixChannel(uint16_t selection, uint16_t own) {
    const int32_t byte = (kSelectionWeight * (selection & 0xFF) + kOwnWeight * (own & 0xFF)) / 255;
    return uint16_t(byte << 8 | byte);
}

void Blend(RGBColor* color, const RGBColor& selection) {
    if (!color) return;
    // White takes the selection colour whole. Mixed like the others, a white background under a
    // 0x3333 channel would come out as the paler 0x8787, and plain rows wouldn't show the real
    // selection colour.
    if (IsWhite(*color)) {
        *color = selection;
        return;
    }
    color->red = MixChannel(selection.red, color->red);
    color->green = MixChannel(selection.green, color->green);
    color->blue = MixChannel(selection.blue, color->blue);
}

RGBColor LookColor(VI_Handler* handler, int32_t code) {
    // Black is the answer when there is no handler to ask.
    RGBColor rgb{0, 0, 0};
    if (handler) handler->ResolveLookColor(MakeFormColor(code), &rgb);
    return rgb;
}

} // namespace

// The record's own handler wins if LiveHandler still recognises it; otherwise the current look
// serves. Without a look manager the result is null, so callers have to allow for that.
VI_Handler* VFormObject::GetLookHandler() const {
    if (VI_Handler* handler = LiveHandler(RecordHandlerRef(fRecord))) return handler;
    return gLookManager ? gLookManager->GetCurrent() : nullptr;
}

// Sets the port's colours in one of two ways: directly from two plain colours, or through a look
// handler that resolves the codes. It changes the current port and doesn't restore it.
void VFormObject::ApplyColorIndices(FormColor fore, FormColor back, uint32_t lookHandler) {
    const int32_t f = FormColorValue(fore);
    const int32_t b = FormColorValue(back);
    // A single negative value is enough to send both colours to the look, since the handler is
    // given the pair together in one descriptor.
    if (f >= 0 && b >= 0) {
        RGBColor rgb;
        LongToRGBColor(uint32_t(f), &rgb);
        RGBForeColor(&rgb);
        LongToRGBColor(uint32_t(b), &rgb);
        RGBBackColor(&rgb);
        return;
    }
    // The look decides: the given handler, else the record's, else the current look's.
    VI_Handler* handler = LiveHandler(lookHandler);
    const uint8_t type = TypeOf(fRecord);
    // Only active objects and fields try their record's handler again when the given one isn't
    // recognised. Other types go straight on to the current look.
    if (!handler && (type == kActiveObjectRecordType || type == kFieldRecordType))
        handler = LiveHandler(RecordHandlerRef(fRecord));
    if (!handler && gLookManager) handler = gLookManager->GetCurrent();
    // With no handler at all the port keeps the colours it had.
    if (!handler) return;
    VIObj descriptor;
    descriptor.fForeColor = fore;
    descriptor.fBackColor = back;
    // Only fields and active objects describe themselves to the look. For other types the
    // descriptor keeps the kind and object type it was constructed with.
    if (type == kFieldRecordType) {
        Handle table = nullptr;
        int16_t field = 0;
        GetFieldSource(&table, &field, nullptr);
        // The table is null when the field's source can't be resolved, so it is tested before the
        // field type is looked up. Such a field is coloured as a frame.
        const bool boolean = table && GetFieldType(table, field) == FieldType::kBoolean;
        descriptor.fKind = boolean ? kColorKindBoolean : kColorKindFrame;
        Handle extras = GetExtendedProperties(false);
        // The block must be at least 35 bytes long for the byte at offset 34 to exist; a missing
        // or shorter block counts as enterable. A field that isn't enterable is presented to the
        // look as a variable.
        const bool locked = extras && *extras && GetHandleSize(extras) > kExtrasEnterableOffset &&
                            (*extras)[kExtrasEnterableOffset] == 0;
        descriptor.fObjectType = locked ? kVITypeVariable : kVITypeField;
    } else if (type == kActiveObjectRecordType) {
        const uint8_t kind = RecordAs<ActiveObjectRecord>(fRecord)->displayKind;
        descriptor.fObjectType = kind;
        descriptor.fKind = ColorKindOfDisplayKind(kind);
    }
    descriptor.fHandler = handler;
    descriptor.ApplyColors(Contexts().IsInActiveWindow(fContext) ? kVIModeActive : kVIModeInactive,
                           handler);
}

// Returns false, with the port untouched, for record types that store no colours. True means
// colours were handled, not that the row adjustment applied.
bool VFormObject::ApplyStoredColors(bool adjustForRow) {
    StoredColors stored{};
    if (!GetStoredColors(fRecord, &stored)) return false;
    // The theme drawing state is normalised first, so that the reset can't undo the colours set
    // right after it.
    CallNormalizeThemeDrawingState();
    ApplyColorIndices(stored.fore, stored.back, stored.handler);
    if (!adjustForRow) return true;
    RGBColor fore, back;
    // The colours are read back from the port because a look may have resolved the stored codes
    // into values that aren't known here.
    GetForeColor(&fore);
    GetBackColor(&back);
    // Only the automatic text colour gives way to the selection's text colour. One chosen
    // explicitly is withheld from the adjustment and stays as it is.
    const bool automaticFore = stored.fore == FormColor::kAutomaticFore;
    if (AdjustColorsForRow(&back, nullptr, automaticFore ? &fore : nullptr, nullptr)) {
        RGBForeColor(&fore);
        RGBBackColor(&back);
    }
    return true;
}

// Recolours for a highlighted row; each colour pointer may be null. False means the row isn't
// highlighted or not visible, and then only pendingText has been written, with 0.
bool VFormObject::AdjustColorsForRow(RGBColor* back, RGBColor* other, RGBColor* text,
                                     int32_t* pendingText) {
    if (pendingText) *pendingText = 0;
    if (!IsInVisibleRows(true) || !Contexts().IsDrawingRowHighlighted(fContext)) return false;
    // The selection counts as active only if the window is active and this very list has the
    // focus.
    bool active = Contexts().IsInActiveWindow(fContext) &&
                  Contexts().GetFocusedListContext(fContext) == fContext;
    if (!active) {
        VFormObject* holder = Contexts().GetSubformObject(fContext);
        // A list in a subform that can't take the focus could never become the focused list, so
        // its selection is shown as active.
        if (holder && !holder->CanBeFocused(1, -1)) active = true;
    }
    VI_Handler* handler = GetLookHandler();
    const int32_t code = !active               ? kInactiveSelectionColor
                         : gRunningOnMacOSX103 ? kSelectionColor
                                               : kSelectionColorBefore103;
    const RGBColor selection = LookColor(handler, code);
    Blend(back, selection);
    Blend(other, selection);
    if (active && gRunningOnMacOSX103) {
        // A caller that has the text colour at hand gets it resolved at once. Otherwise the code
        // -12 goes to pendingText, for the caller to resolve later. An inactive selection changes
        // neither.
        if (text)
            *text = LookColor(handler, kSelectionTextColor);
        else if (pendingText)
            *pendingText = kSelectionTextColor;
    }
    return true;
}

// Asks the list box handler, not the object's own, so the answer doesn't depend on the object.
// Without a look manager it is packed black.
PackedColor VFormObject::GetLookColorRGB(int32_t code) {
    VI_Handler* theme = gLookManager ? gLookManager->GetListBoxHandler() : nullptr;
    return PackedColorOf(LookColor(theme, code));
}

PackedColor VFormObject::PaletteIndexToColor(int32_t index) {
    // Negative values are look codes and pass through unchanged, so that they can still be
    // resolved later.
    if (index < 0) return MakePackedColor(index);
    return PackedColorOf(ColorIndexToRGB(index));
}

// True means that the record type takes colours here, even if both were already set. Fields and
// active objects are refused, although GetStoredColors reads theirs.
bool VFormObject::SetColorIndices(FormColor fore, FormColor back) {
    const uint8_t type = TypeOf(fRecord);
    auto store = [&](auto* record) {
        // An unchanged pair returns before NoteAttributeChange, so setting the same colours again
        // isn't noted as a change.
        if (record->foreColor == fore && record->backColor == back) return true;
        NoteAttributeChange();
        record->foreColor = fore;
        record->backColor = back;
        return true;
    };
    if (IsStaticTextType(type)) return store(RecordAs<TextRecord>(fRecord));
    if (IsShapeType(type)) return store(RecordAs<ShapeRecord>(fRecord));
    if (type == kMatrixRecordType) return store(RecordAs<MatrixRecord>(fRecord));
    return false;
}

// The four text setters share this pattern: false for a record that isn't a static text, true
// without a noted change for an equal value, and otherwise the change is noted before the record
// is written.
bool VFormObject::SetFontNumber(int16_t number) {
    if (!IsStaticTextType(TypeOf(fRecord))) return false;
    if (RecordAs<TextRecord>(fRecord)->fontNumber == number) return true;
    NoteAttributeChange();
    // The record is reached again through its handle after NoteAttributeChange, so no pointer into
    // it is held across that call.
    RecordAs<TextRecord>(fRecord)->fontNumber = number;
    return true;
}

bool VFormObject::SetFontSize(int16_t size) {
    if (!IsStaticTextType(TypeOf(fRecord))) return false;
    if (RecordAs<TextRecord>(fRecord)->fontSize == size) return true;
    NoteAttributeChange();
    RecordAs<TextRecord>(fRecord)->fontSize = size;
    return true;
}

bool VFormObject::SetFontStyle(uint8_t face) {
    if (!IsStaticTextType(TypeOf(fRecord))) return false;
    if (RecordAs<TextRecord>(fRecord)->face == face) return true;
    NoteAttributeChange();
    RecordAs<TextRecord>(fRecord)->face = face;
    return true;
}

// The code is stored as given, without a range check.
bool VFormObject::SetJustification(int16_t code) {
    if (!IsStaticTextType(TypeOf(fRecord))) return false;
    if (RecordAs<TextRecord>(fRecord)->justification == code) return true;
    NoteAttributeChange();
    RecordAs<TextRecord>(fRecord)->justification = code;
    return true;
}

// 0 stands for no justification of its own, and GetValueAsText then keeps the one that suits the
// value.
int16_t VFormObject::GetJustification() {
    return TypeOf(fRecord) == kTextRecordType ? RecordAs<TextRecord>(fRecord)->justification : 0;
}
