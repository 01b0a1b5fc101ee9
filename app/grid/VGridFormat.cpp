/*
 * Stores how a grid column shows its values and draws one value as text, check box or picture. The
 * form chunk and the plain stream carry the same nine fields in the same order, so a reader and
 * its writer have to change together. Both readers store a field as soon as it arrives and stop at
 * the first error. DrawValue picks a branch by the value's kind: text is built with the matching
 * format and goes to the column's text drawer at the end, while check boxes and pictures are drawn
 * in their branch and skip that last step.
 */
#include "grid/VGridFormat.h"

#include <kzmac/MacTypes.h>

#include "dbfiles/IffStreams.h"
#include "drawing/painters/VPainter.h"
#include "forms/definitions/FormChunks.h"
#include "forms/definitions/FormStreamState.h"
#include "forms/definitions/LabelReferences.h"
#include "grid/GridColumnDrawing.h"
#include "grid/GridStreamTexts.h"
#include "toolbox/core/DateRecord.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VValue.h"

VGridFormat::~VGridFormat() = default;

void VGridFormat::SetTextFormat(const VString& text) {
    fTextFormat.FromString(text);
}
void VGridFormat::SetNumberFormat(const VString& text) {
    fNumberFormat.FromString(text);
}
void VGridFormat::SetBooleanFirstText(const VString& text) {
    fFirstText.FromString(text);
}
void VGridFormat::SetBooleanSecondText(const VString& text) {
    fSecondText.FromString(text);
}
void VGridFormat::SetCheckBoxTitle(const VString& text) {
    fCheckBoxTitle.FromString(text);
}
// Any byte is accepted here; the code gets its meaning when DrawValue hands it to SetDateText.
void VGridFormat::SetDateFormatCode(uint8_t code) {
    fDateCode = code;
}
void VGridFormat::SetTimeFormatCode(uint8_t code) {
    fTimeCode = code;
}
void VGridFormat::SetPictureFormatCode(uint8_t code) {
    fPictureCode = code;
}
// A value other than the two display constants is kept as well; DrawValue then finds neither texts
// nor a check box to show and leaves a boolean cell alone.
void VGridFormat::SetBooleanDisplay(uint8_t display) {
    fBooleanDisplay = display;
}

// The text getters accept a null out and then do nothing.
void VGridFormat::GetTextFormat(VString* out) const {
    if (out) out->FromString(fTextFormat);
}
void VGridFormat::GetNumberFormat(VString* out) const {
    if (out) out->FromString(fNumberFormat);
}
void VGridFormat::GetBooleanFirstText(VString* out) const {
    if (out) out->FromString(fFirstText);
}
void VGridFormat::GetBooleanSecondText(VString* out) const {
    if (out) out->FromString(fSecondText);
}
void VGridFormat::GetCheckBoxTitle(VString* out) const {
    if (out) out->FromString(fCheckBoxTitle);
}

// Each bit moves one field: mask 0x005 copies the text format (0x001) and the date code (0x004)
// and leaves the other seven fields as they were.
void VGridFormat::CopyFrom(const VGridFormat& other, uint32_t mask) {
    if (&other == this) return;
    if (mask & kGridFormatText) fTextFormat.FromString(other.fTextFormat);
    if (mask & kGridFormatNumber) fNumberFormat.FromString(other.fNumberFormat);
    if (mask & kGridFormatDate) fDateCode = other.fDateCode;
    if (mask & kGridFormatTime) fTimeCode = other.fTimeCode;
    if (mask & kGridFormatPicture) fPictureCode = other.fPictureCode;
    if (mask & kGridFormatBooleanDisplay) fBooleanDisplay = other.fBooleanDisplay;
    if (mask & kGridFormatFirstText) fFirstText.FromString(other.fFirstText);
    if (mask & kGridFormatSecondText) fSecondText.FromString(other.fSecondText);
    if (mask & kGridFormatCheckBoxTitle) fCheckBoxTitle.FromString(other.fCheckBoxTitle);
}

int32_t VGridFormat::WriteChunk(IffContext* writer) const {
    int32_t err = IffPushChunk(writer, kChunkGridFormat, kIffUnknownSize);
    // A failed push returns at once, because there is no chunk to close.
    if (err != kIffOk) return err;
    if (err == kIffOk) err = WriteChunkUniString(writer, fTextFormat);
    if (err == kIffOk) err = WriteChunkUniString(writer, fNumberFormat);
    if (err == kIffOk) err = WriteU8(writer, fDateCode);
    if (err == kIffOk) err = WriteU8(writer, fTimeCode);
    if (err == kIffOk) err = WriteU8(writer, fPictureCode);
    if (err == kIffOk) err = WriteU8(writer, fBooleanDisplay);
    if (err == kIffOk) err = WriteChunkUniString(writer, fFirstText);
    if (err == kIffOk) err = WriteChunkUniString(writer, fSecondText);
    if (err == kIffOk) err = WriteChunkUniString(writer, fCheckBoxTitle);
    // The pop runs even after a failed write, so that every successful push is matched. The
    // earlier write error takes precedence over the result of the pop.
    const int32_t closed = IffPopChunk(writer);
    return err != kIffOk ? err : closed;
}

namespace {

// Reads through a local byte so that a failed read leaves the member with its old value.
int32_t ReadCode(IffContext* reader, uint8_t* member) {
    uint8_t b = 0;
    const int32_t err = ReadU8(reader, &b);
    if (err == kIffOk) *member = b;
    return err;
}

// Does for a VStream what ReadCode does for a chunk; success is 0 here.
int32_t LoadCode(VStream* stream, uint8_t* member) {
    uint8_t b = 0;
    const int32_t err = stream->GetByte(&b);
    if (err == 0) *member = b;
    return err;
}

} // namespace

// Expects the chunk to be open already and neither pushes nor pops it. The order of the calls is
// the format, since no field carries a tag.
int32_t VGridFormat::ReadChunk(IffContext* reader) {
    int32_t err = ReadChunkText(reader, &fTextFormat);
    if (err == kIffOk) err = ReadChunkText(reader, &fNumberFormat);
    if (err == kIffOk) err = ReadCode(reader, &fDateCode);
    if (err == kIffOk) err = ReadCode(reader, &fTimeCode);
    if (err == kIffOk) err = ReadCode(reader, &fPictureCode);
    if (err == kIffOk) err = ReadCode(reader, &fBooleanDisplay);
    if (err == kIffOk) err = ReadChunkText(reader, &fFirstText);
    if (err == kIffOk) err = ReadChunkText(reader, &fSecondText);
    // A body that ends after the second text is valid: the check-box title then keeps the value it
    // had before the call.
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadChunkText(reader, &fCheckBoxTitle);
    return err;
}

// The tag is ignored and no count or version is written, so the order below is all that
// LoadFromStream has to go by.
int32_t VGridFormat::SaveToStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    int32_t err = fTextFormat.SaveToStream(stream, 0);
    if (err == 0) err = fNumberFormat.SaveToStream(stream, 0);
    if (err == 0) err = stream->PutByte(fDateCode);
    if (err == 0) err = stream->PutByte(fTimeCode);
    if (err == 0) err = stream->PutByte(fPictureCode);
    if (err == 0) err = stream->PutByte(fBooleanDisplay);
    if (err == 0) err = fFirstText.SaveToStream(stream, 0);
    if (err == 0) err = fSecondText.SaveToStream(stream, 0);
    if (err == 0) err = fCheckBoxTitle.SaveToStream(stream, 0);
    return err;
}

int32_t VGridFormat::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    int32_t err = LoadStreamText(stream, &fTextFormat);
    if (err == 0) err = LoadStreamText(stream, &fNumberFormat);
    if (err == 0) err = LoadCode(stream, &fDateCode);
    if (err == 0) err = LoadCode(stream, &fTimeCode);
    if (err == 0) err = LoadCode(stream, &fPictureCode);
    if (err == 0) err = LoadCode(stream, &fBooleanDisplay);
    if (err == 0) err = LoadStreamText(stream, &fFirstText);
    if (err == 0) err = LoadStreamText(stream, &fSecondText);
    // Unlike ReadChunk, this does not ask whether bytes remain: SaveToStream writes the title even
    // when it is empty, so the stream has to hold it.
    if (err == 0) err = LoadStreamText(stream, &fCheckBoxTitle);
    return err;
}

namespace {

// Gives the enumerators as plain integers, so that the switch in DrawValue can list them beside
// the numeric kinds below.
constexpr int32_t Kind(VValueKind kind) {
    return static_cast<int32_t>(kind);
}
// Kinds without an enumerator of their own: the long long and two kinds that show nothing.
constexpr int32_t kValueKindLong8 = 4;
constexpr int32_t kValueKind11 = 11;
constexpr int32_t kValueKind12 = 12;

// A text that begins with a colon names an item of a string list.
void ResolveReference(VString* text) {
    // Characters count from 1. The length is tested first so that an empty text is never indexed.
    if (text->GetLength() == 0 || text->GetUniChar(1) != ':') return;
    // The reference is resolved in place in a Pascal string, so the text makes a round trip
    // through Mac characters, 255 at most. Texts without the colon return above and never take
    // that trip.
    Str255 p = {0};
    text->ToPString(p, 255, kCharSetMac);
    ResolveIndexedStringReference(p);
    text->FromMacPString(p);
}

// Draws through the view that the column hands out instead of creating one for the cell. Position
// and value must be set before Draw, or the view would show the previous cell's state. False means
// that there was no column or no view and nothing was drawn.
bool DrawCheckBox(IGridFormatColumn* column, VPainter* painter, int32_t state, const VRect& cell) {
    IGridCheckBoxView* view = column ? column->GetCheckBoxView() : nullptr;
    if (!view) return false;
    view->PlaceInCell(cell);
    view->SetValueQuietly(state);
    view->Draw(painter);
    return true;
}

} // namespace

void VGridFormat::DrawValue(IGridFormatColumn* column, VPainter* painter, const VValue* value,
                            const VRect& cell) const {
    if (!value) return;
    VText text;
    // The switch reports through two variables: text holds what is still to be drawn, and drawn
    // says that the cell is finished and needs no text.
    bool drawn = false;
    const int32_t controlKind = column ? column->GetControlKind() : kGridControlStandard;
    switch (Kind(value->GetValueKind())) {
    case Kind(VValueKind::Boolean):
        if (fBooleanDisplay == kGridBooleanTexts) {
            // Either text may be a colon reference, so it is resolved after the choice and in the
            // local copy; the stored format keeps the reference itself.
            text.FromString(value->GetBoolean(kCurrentElement) ? fFirstText : fSecondText);
            ResolveReference(&text);
        } else if (fBooleanDisplay == kGridBooleanCheckBox) {
            drawn = DrawCheckBox(column, painter, value->GetBoolean(kCurrentElement) ? 1 : 0, cell);
        }
        break;
    case Kind(VValueKind::Word):
    case Kind(VValueKind::Long):
    case kValueKindLong8:
    case Kind(VValueKind::Real):
        if (controlKind == kGridControlCheckBox) {
            // The number is passed on as it is, not reduced to 0 or 1 as for a boolean, so a value
            // of 2 reaches the view as 2. The cell counts as drawn even without a view, so the
            // number never appears as text in a check-box column.
            DrawCheckBox(column, painter, value->GetLong(kCurrentElement), cell);
            drawn = true;
        } else if (controlKind == kGridControlStandard) {
            // The plain conversion comes first and stands when no number format is set. For a
            // control kind that is neither check box nor standard, text stays empty and nothing is
            // drawn.
            value->GetFormattedString(&text, nullptr, kCurrentElement);
            if (fNumberFormat.GetLength() > 0) text.ApplyNumericFormat(fNumberFormat);
        }
        break;
    case Kind(VValueKind::Hour):
        text.SetTimeText(value->GetHour(kCurrentElement), fTimeCode);
        break;
    case Kind(VValueKind::Date): {
        DateRecord date{};
        value->GetDate(date, kCurrentElement);
        // One zero part is enough to leave the cell blank, so a null date shows no text whatever
        // the date code is.
        if (date.day != 0 && date.month != 0 && date.year != 0) text.SetDateText(date, fDateCode);
        break;
    }
    case Kind(VValueKind::String):
        value->GetFormattedString(&text, nullptr, kCurrentElement);
        if (fTextFormat.GetLength() > 0) text.ApplyAlphaFormat(fTextFormat);
        break;
    case Kind(VValueKind::Picture):
        // Both a VImageData and a painter are needed; without either, the cell stays as it is.
        if (const auto* image = dynamic_cast<const VImageData*>(value); image && painter) {
            // The shape takes over data, which is why only the shape is deleted after drawing.
            auto* data = new VPictData(image);
            auto* shape = data ? new VPicture(data) : nullptr;
            if (!shape) {
                delete data;
            } else {
                // The clip is saved before it is narrowed to the cell, and PopClip restores it, so
                // that the picture's clip does not carry over to later cells.
                painter->PushClip(false);
                painter->ClipToRect(cell, true);
                shape->SetPosTo(cell.GetLeft(), cell.GetTop());
                shape->SetSizeTo(cell.GetWidth(), cell.GetHeight());
                shape->SetPlacement(fPictureCode);
                shape->SetDrawingMode(kPictureDrawTransparent);
                painter->DrawPicture(shape);
                painter->PopClip();
                delete shape;
            }
        }
        drawn = true;
        break;
    case Kind(VValueKind::Blob):
    case kValueKind11:
    case kValueKind12:
    case Kind(VValueKind::Pointer):
        // These kinds have no display, so the cell is marked as finished and no text is looked
        // for.
        drawn = true;
        break;
    default:
        break;
    }
    // An empty text ends here too, which covers unknown kinds, null dates and a boolean whose
    // chosen text is empty.
    if (drawn || text.GetLength() == 0) return;
    IGridTextDrawer* drawer = column ? column->GetTextDrawer() : nullptr;
    if (!drawer) return;
    VRect inset(cell);
    inset.Inset(2, 2);
    const int32_t height = drawer->MeasureTextHeight(text, inset.GetWidth());
    // The text sits at the bottom of the inset cell: with an inset top of 102, an inset height of
    // 16 and a text 12 high, the box starts at 102 + 16 - 12 = 106 and ends at 118.
    const VRect box(inset.GetLeft(), inset.GetTop() + inset.GetHeight() - height, inset.GetWidth(),
                    height);
    drawer->DrawTextInBox(painter, text, box);
}
