/*
 * Carries cell values between the language's value objects and the text the editor shows. On the
 * way in, DisplayValue puts a value into a temporary ValueCell, has it formatted as entry text and
 * sets that in the editor. On the way out, GridTextToValue parses typed text into such a cell and
 * builds a new value from it. Both paths prepare the cell first and release it last, because a
 * text cell owns a handle. The remaining methods apply column fonts and measure or draw text,
 * resizing the editor to the width asked for.
 */
#include "grid/VGridTextEditor.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>

#include "forms/definitions/EditableObjects.h"
#include "forms/execution/EntryValues.h"
#include "forms/objects/VFormObject.h"
#include "grid/VGridFont.h"
#include "grid/VGridFormat.h"
#include "language/Integer64.h"
#include "shell/windows/LayoutExtras.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VUniString.h"

using K = ValueKind;

namespace {

constexpr int16_t kStringCellCapacity = 255;

// The text of a value as Mac bytes in a new handle (null without memory).
Handle MacTextHandle(const VValue& value) {
    VMacText text;
    if (value.GetValueKind() == VValueKind::String)
        text.FromString(static_cast<const VString&>(value));
    else
        value.GetFormattedString(&text, nullptr, kCurrentElement);
    return text.NewHandleCopy(kCharSetMac, false);
}

void PutString(const VValue& value, ValueCell& cell) {
    VMacText text;
    if (value.GetValueKind() == VValueKind::String)
        text.FromString(static_cast<const VString&>(value));
    else
        value.GetFormattedString(&text, nullptr, kCurrentElement);
    if (cell.fType == K::kString) {
        // The capacity comes from fSize, which PrepareGridValueCell sets to 255. The clamp keeps
        // it within what the single length byte of a Pascal string can count.
        const int32_t room = std::clamp<int32_t>(cell.uValue.fString.fSize, 0, 255);
        text.ToPString(cell.uValue.fString.fString, room, kCharSetMac);
    } else {
        text.ToPString(cell.uValue.fStringField.fString, kStringFieldMax, kCharSetMac);
    }
}

bool PutText(const VValue& value, ValueCell& cell) {
    Handle h = MacTextHandle(value);
    if (!h) return false;
    // The cut comes before fSize is read, so that the stored size describes the shortened block.
    // The cell owns the handle from here on, and ReleaseGridValueCell disposes of it.
    if (GetHandleSize(h) > kEntryTextMax) SetHandleSize(h, kEntryTextMax);
    cell.uValue.fText.fHandle = h;
    cell.uValue.fText.fSize = int16_t(GetHandleSize(h));
    return true;
}

// The cell kind that holds a value of kind v; editor is the kind asked for.
K CellKindOf(VValueKind v, K editor) {
    // The value's own kind wins over the one asked for: a Long shown in an editor of kind kReal
    // gives kLongint. A string becomes text unless a string field was asked for. A kind without a
    // case keeps the request, and GridValueToCell then converts or refuses it.
    switch (v) {
    case VValueKind::Boolean:
        return K::kBoolean;
    case VValueKind::Word:
        return K::kInteger;
    case VValueKind::Long:
        return K::kLongint;
    case VValueKind::Real:
        return K::kReal;
    case VValueKind::Hour:
        return K::kTime;
    case VValueKind::Date:
        return K::kDate;
    case VValueKind::String:
        return editor == K::kStringField ? K::kStringField : K::kText;
    default:
        return editor;
    }
}

VString* NewMacString(const uint8_t* pstring) {
    auto* text = new VMacText;
    text->FromMacPString(pstring);
    return text;
}

} // namespace

void PrepareGridValueCell(ValueCell& cell, ValueKind kind) {
    // This overwrites the cell without freeing anything, so a cell that holds a text handle must
    // go through ReleaseGridValueCell first. The zero fill is what makes a fresh text cell start
    // with a null handle.
    std::memset(&cell, 0, sizeof cell);
    cell.fType = kind;
    if (kind == K::kString) cell.uValue.fString.fSize = kStringCellCapacity;
}

void ReleaseGridValueCell(ValueCell& cell) {
    if (cell.fType != K::kText) return;
    if (Handle h = cell.uValue.fText.fHandle.get()) DisposeHandle(h);
    // Clearing the handle makes a second release of the same cell harmless.
    cell.uValue.fText.fHandle = nullptr;
    cell.uValue.fText.fSize = 0;
}

bool GridValueToCell(const VValue* value, ValueCell& cell, ValueKind* kind) {
    const K asked = *kind;
    const bool asText = asked == K::kString || asked == K::kText;
    // A text request stays text whatever the value is, and a null value has no kind to follow, so
    // both keep the kind asked for.
    const K target = asText || !value || value->IsNull(kCurrentElement)
                         ? asked
                         : CellKindOf(value->GetValueKind(), asked);
    PrepareGridValueCell(cell, target);
    *kind = target;
    // This test comes after the cell is prepared and *kind is set. A null value with kLongint
    // asked for therefore answers false but leaves a usable kLongint cell holding 0.
    if (!value || value->IsNull(kCurrentElement)) return false;
    switch (target) {
    case K::kString:
    case K::kStringField:
        PutString(*value, cell);
        return true;
    case K::kText:
        return PutText(*value, cell);
    case K::kBoolean:
        cell.uValue.fBoolean = value->GetBoolean(kCurrentElement) ? 1 : 0;
        return true;
    case K::kInteger:
        cell.uValue.fInteger = value->GetWord(kCurrentElement);
        return true;
    case K::kLongint:
        cell.uValue.fLongint = value->GetLong(kCurrentElement);
        return true;
    case K::kReal:
        cell.uValue.fReal = value->GetReal(kCurrentElement);
        return true;
    case K::kTime:
        cell.uValue.fTime = value->GetHour(kCurrentElement);
        return true;
    case K::kDate: {
        DateRecord d{};
        value->GetDate(d, kCurrentElement);
        cell.uValue.fDate = CellDate{d.day, d.month, d.year};
        return true;
    }
    // Reached only when this kind was asked for and the value's kind has no case of its own in
    // CellKindOf; a Long, for example, has already been turned into kLongint.
    case K::kInteger64:
        cell.uValue.fInteger64 = Int64Halves(value->GetLong8(kCurrentElement));
        return true;
    default:
        return false;
    }
}

VValue* GridCellToValue(const ValueCell& cell) {
    switch (cell.fType) {
    case K::kStringField:
        return NewMacString(cell.uValue.fStringField.fString);
    case K::kString:
        return NewMacString(cell.uValue.fString.fString);
    case K::kText: {
        auto* text = new VMacText;
        Handle h = cell.uValue.fText.fHandle.get();
        if (h && *h) {
            // The length comes from the handle itself, not from fSize, and is limited again
            // because the cell may have been filled by other code than PutText.
            const int32_t size = std::min<int32_t>(int32_t(GetHandleSize(h)), kEntryTextMax);
            // The block is addressed by a raw pointer during the call, and building the text can
            // allocate memory. Without the lock the block could move under that pointer.
            HLock(h);
            text->SetFromBlock(reinterpret_cast<const uint8_t*>(*h), 0, size, kCharSetMac, nullptr);
            HUnlock(h);
        }
        return text;
    }
    case K::kUndefined:
        return new VMacText;
    case K::kReal:
        return new VReal(cell.uValue.fReal);
    case K::kInteger:
        return new VWord(cell.uValue.fInteger);
    case K::kLongint:
        return new VLong(cell.uValue.fLongint);
    case K::kTime:
        return new VHour(cell.uValue.fTime);
    case K::kBoolean:
        return new VBoolean(cell.uValue.fBoolean != 0);
    case K::kDate:
        return new VDate(
            DateRecord{cell.uValue.fDate.fDay, cell.uValue.fDate.fMonth, cell.uValue.fDate.fYear});
    case K::kInteger64:
        // A 64-bit cell comes back as a real, not as an integer value. A double holds whole
        // numbers exactly up to 2^53.
        return new VReal(double(Int64Value(cell.uValue.fInteger64)));
    default:
        return nullptr;
    }
}

VGridTextEditor::VGridTextEditor(VView* parent, uint32_t options, const VRect* bounds,
                                 ValueKind kind)
    : VFilteredTextEdit(parent, options, bounds, Point{0, 0}, nullptr), fValueKind(kind) {}

VGridTextEditor::~VGridTextEditor() {
    IGridEditorKeeper* keeper = fKeeper;
    // The field is cleared before the call, so nothing the keeper does in EditorGoing finds it
    // still set. The editor is already being destroyed then, so its pointer serves to recognise
    // and forget it.
    fKeeper = nullptr;
    if (keeper) keeper->EditorGoing(this);
}

void VGridTextEditor::SetLists(int16_t choice, int16_t required, int16_t excluded) {
    fChoiceList = choice;
    fRequiredList = required;
    fExcludedList = excluded;
}

void VGridTextEditor::SetGridFont(const VGridFont& font, uint32_t mask) {
    if (mask & kGridFontNumber) SetFont(font.GetFontNumber(), kTextEditScopeAll);
    // A stored size of 0 stands for the default size and is not passed on as a real size.
    if (mask & kGridFontSize)
        SetFontSize(font.GetSize() == 0 ? kTextEditDefaultSize : font.GetSize(), kTextEditScopeAll);
    if (mask & kGridFontBold) SetBold((font.GetFace() & kGridFaceBold) != 0, kTextEditScopeAll);
    if (mask & kGridFontItalic)
        SetItalic((font.GetFace() & kGridFaceItalic) != 0, kTextEditScopeAll);
    if (mask & kGridFontUnderline)
        SetUnderline((font.GetFace() & kGridFaceUnderline) != 0, kTextEditScopeAll);
    if (mask & kGridFontColor) {
        // A packed colour that comes out negative is no RGB value, and 0 is used in its place.
        const int32_t c = PackedColorValue(font.GetColor());
        SetTextColorRGB(uint32_t(c < 0 ? 0 : c), kTextEditScopeAll);
    }
    if (mask & kGridFontAlignment) {
        int32_t code = font.GetAlignment();
        // No process-wide text-direction setting keeps left-to-right placement here, so the
        // default alignment is the right one.
        if (code == kGridAlignDefault) code = kGridAlignRight;
        SetAlignment(code, true);
    }
}

void VGridTextEditor::DisplayValue(const VValue* value, ConstStr255Param formatText,
                                   const VGridFormat* format, bool selectAll) {
    ValueCell cell;
    K kind = fValueKind;
    GridValueToCell(value, cell, &kind);
    // An editor that is not for text takes over the kind of the value it shows. After a Long is
    // shown in a kReal editor, GetValueKind answers kLongint. A null value leaves the kind as it
    // was.
    if (fValueKind != K::kString && fValueKind != K::kText) fValueKind = kind;

    // The column's date code stands behind the filter's template.
    uint8_t dateCode[2] = {0, 0};
    if (format && format->GetDateFormatCode() != 0) {
        // The code is passed as a Pascal string: length byte 1, then the code. Without a date code
        // the length stays 0.
        dateCode[0] = 1;
        dateCode[1] = format->GetDateFormatCode();
    }
    VText text;
    VFormObject::FormatValueForEntry(cell, formatText, dateCode, &text, GetIntlMgr());
    ReleaseGridValueCell(cell);

    VText oldText;
    // The old text length and selection must be read before SetText replaces the text, since the
    // selection is restored from them below.
    const int32_t oldLength = GetText(oldText, 0, -1);
    int32_t oldStart = 0, oldEnd = 0;
    GetSelection(&oldStart, &oldEnd);
    uint8_t intoTemplate = 0;
    // The filter gets the address of a local variable for the duration of SetText. It must be set
    // back to null before this method returns, or the editor would keep a pointer into a dead
    // stack frame.
    SetFilterData(&intoTemplate);
    SetText(text, false);
    SetFilterData(nullptr);

    if (text.GetLength() == 0 || intoTemplate) return;
    if (selectAll) {
        SelectAll();
    } else if (oldLength > 0) {
        // A selection that covered the whole old text covers the whole new one, whatever its
        // length: with "abc" selected from 0 to 3, a new text of six characters is selected from 0
        // to 6. A partial selection keeps its positions.
        if (oldStart == 0 && oldEnd == oldLength)
            SelectAll();
        else
            SetSelection(oldStart, oldEnd);
    }
}

int32_t VGridTextEditor::MeasureTextHeight(const VString& text, int32_t width) {
    // The height of 0 does not matter, because only the width drives the measuring. The editor
    // keeps that width afterwards.
    VRect rect(0, 0, width, 0);
    VRect placed;
    PlaceTextRect(placed, this, rect, kPlaceTop, text);
    return placed.GetHeight();
}

void VGridTextEditor::DrawTextInBox(VPainter* painter, const VString& text, const VRect& box) {
    if (GetFrameWidth() != box.GetWidth()) SetSize(box.GetWidth(), GetFrameHeight(), false);
    DrawTextInRect(painter, box, false, &text);
}

void PlaceTextRect(VRect& out, VGridTextEditor* editor, const VRect& rect, int32_t placement,
                   const VString& text) {
    int32_t width = 0, height = 0;
    if (editor) {
        // Lines break at the editor's own width, so it must match the rectangle before measuring.
        // Without an editor the height stays 0.
        if (editor->GetFrameWidth() != rect.GetWidth())
            editor->SetSize(rect.GetWidth(), editor->GetFrameHeight(), false);
        editor->MeasureText(&width, &height, &text);
    }
    PlaceTextRect(out, height, rect, placement);
}

VValue* GridTextToValue(const VString& text, ValueKind kind, int16_t choiceList,
                        int16_t requiredList, int16_t excludedList) {
    Handle extras = NewLayoutObjectExtras();
    if (!extras) return nullptr;
    // This raw pointer into an unlocked handle is used only for the three stores that follow, and
    // not after the parsing, which may move memory.
    auto* block = reinterpret_cast<uint8_t*>(*extras);
    // The list ids travel in a temporary extras record, where EntryTextToValue gets them. They are
    // stored as 16-bit big-endian, so kGridNoList (-1) becomes 0xFFFF.
    Store16BE(block + kExtrasAttachedList, uint16_t(choiceList));
    Store16BE(block + kExtrasRequiredList, uint16_t(requiredList));
    Store16BE(block + kExtrasExcludedList, uint16_t(excludedList));
    ValueCell cell;
    PrepareGridValueCell(cell, kind);
    VValue* value = nullptr;
    if (EntryTextToValue(text, &cell, false, extras)) value = GridCellToValue(cell);
    // Accepted and refused text both pass here, so a handle that parsing left in the cell is freed
    // either way, after the value has been built from it.
    ReleaseGridValueCell(cell);
    DisposeExtrasHandle(&extras);
    return value;
}
