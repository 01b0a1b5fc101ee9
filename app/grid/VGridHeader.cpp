/*
 * Draws a grid column's header and keeps its sort value in step with a language variable. SetValue
 * writes the value out and Refresh reads it back, using the change stamp to tell whether the
 * variable has moved since it was last seen. The picture is loaded late: reading a header raises
 * reloadCount, and the next Draw rebuilds the cached picture from a variable, the picture library
 * or a resource. The header owns its font and picture, and Release frees both before a load and at
 * destruction. The chunk and stream forms order their fields differently, and only the stream
 * carries the font.
 */
#include "grid/VGridHeader.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dbfiles/PseudoResources.h"
#include "drawing/frameworklooks/VLookHandler.h"
#include "drawing/painters/VPainter.h"
#include "drawing/pictures/PictureResources.h"
#include "forms/definitions/FormChunks.h"
#include "forms/definitions/FormStreamState.h"
#include "forms/definitions/LabelReferences.h"
#include "grid/GridDefaults.h"
#include "grid/GridHeaderDrawing.h"
#include "grid/GridStreamTexts.h"
#include "grid/GridVariables.h"
#include "grid/VGridFont.h"
#include "language/CompiledMode.h"
#include "language/VariableTables.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VStream.h"

namespace {

using K = ValueKind;

// The look widget of a column header.
constexpr int32_t kHeaderWidget = 39;
// Insets of the picture and of the title inside the header.
constexpr int32_t kPictureInsetH = 2;
constexpr int32_t kPictureInsetV = 3;
constexpr int32_t kTitleInsetH = 2;
constexpr int32_t kTitleInsetV = 1;
// The shape of a loaded picture: top-left at scale 1, drawn transparent.
constexpr int16_t kHeaderPictureMode = kPlaceAtTopLeft;
constexpr int16_t kHeaderPictureOption = kPictureDrawTransparent;

// The cell starts out zeroed. It supplies the 0 that a header variable receives when it has to be
// created.
ValueCell LongCell(int32_t v) {
    ValueCell c{};
    c.fType = K::kLongint;
    c.uValue.fLongint = v;
    return c;
}

// The picture variable: its reference once the names are settled, else the variable the
// picture name names (at most 31 characters).
void PictureVariableName(const VGridHeader& header, uint8_t* out) {
    // A settled reference is copied at its full fixed size, so out must have room for
    // kGridVariableReferenceSize bytes.
    if (HasGridVariableReference(header.pictureReference)) {
        std::memcpy(out, header.pictureReference, kGridVariableReferenceSize);
        return;
    }
    // Clearing the whole buffer first leaves zeros after a short name instead of leftover stack
    // bytes.
    std::memset(out, 0, kGridVariableReferenceSize);
    header.pictureName.ToPString(out, kGridVariableReferenceSize - 1, kCharSetMac);
}

// Guards both SyncVariable and VariablePicture, so that no picture variable is read or created
// without the right kind, a name and a bound scope.
bool HasPictureVariable(const VGridHeader& header) {
    return header.pictureKind == kHeaderPictureVariable && header.pictureName.GetLength() > 0 &&
           header.pictureScope != kGridScopeUnbound;
}

// A real taken by the current rounding mode; false for NaN and values a long cannot hold.
bool RealToLong(double x, int32_t* out) {
    // NaN must be caught first: both range comparisons below are false for it, so it would pass
    // them.
    if (std::isnan(x)) return false;
    // Rounding comes before the range test. In the default mode ties go to the even number, so 2.5
    // gives 2; 2147483647.4 gives 2147483647 and is accepted, while 2147483647.5 becomes
    // 2147483648 and is refused.
    const double r = std::nearbyint(x);
    if (r < -2147483648.0 || r > 2147483647.0) return false;
    *out = int32_t(r);
    return true;
}

// The number a picture name stands for: optional sign and digits; 0 for anything else.
int16_t NameNumber(const VString& name) {
    const int32_t n = name.GetLength();
    int32_t i = 1;
    bool negative = false;
    if (n >= 1 && (name.GetUniChar(1) == '-' || name.GetUniChar(1) == '+')) {
        negative = name.GetUniChar(1) == '-';
        i = 2;
    }
    int32_t v = 0;
    for (; i <= n; ++i) {
        const UniChar c = name.GetUniChar(i);
        // Reading stops at the first character that is no digit and keeps what came before: "-12x"
        // gives -12, "abc" gives 0.
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // The limit is 32768 and not 32767 so that "-32768" gets through; an unsigned "32768"
        // passes here and turns into 0 in the last line. Stopping early also keeps v from
        // overflowing on a long run of digits.
        if (v > 32768) return 0;
    }
    if (negative) v = -v;
    return v < -32768 || v > 32767 ? 0 : int16_t(v);
}

// A picture data object with a copy of the resource's bytes, the handle locked meanwhile.
VPictData* PictureOfResource(Handle h) {
    // The second test covers a handle whose block has been purged, where the master pointer is
    // null.
    if (!h || !*h) return nullptr;
    const Size size = GetHandleSize(h);
    if (MemError() != noErr || size <= 0) return nullptr;
    // The block could move while the constructor reads from *h, so it is locked. Restoring the
    // saved state instead of just unlocking leaves a handle that was already locked still locked.
    const SignedByte state = HGetState(h);
    HLock(h);
    VPictData* data = new VPictData(*h, int32_t(size));
    HSetState(h, state);
    return data;
}

VPictData* LibraryPicture(const VString& name) {
    // -1 stands for "not found in the list" and leads to the numeric reading below.
    int16_t id = -1;
    Str255 pname = {0};
    name.ToPString(pname, 255, kCharSetMac);
    if (Handle list = PseudoGetResource(kPictureNameListType, kPictureNameListId, true);
        list && *list) {
        const SignedByte state = HGetState(list);
        HLock(list);
        int16_t listed = -1;
        if (FindPictureNameInList(reinterpret_cast<const uint8_t*>(*list),
                                  int32_t(GetHandleSize(list)), pname, &listed))
            id = listed;
        HSetState(list, state);
    }
    // The list has precedence, and only without a usable entry is the name read as a number: an
    // unlisted "128" loads picture 128. A name that is neither listed nor numeric ends up as id 0.
    if (id < 0) id = NameNumber(name);
    return PictureOfResource(PseudoGetResource(kPictureResourceType, id, true));
}

// Goes by number alone: no name list is consulted here, and the resource comes from the Resource
// Manager, not from PseudoGetResource.
VPictData* ApplicationPicture(const VString& name) {
    return PictureOfResource(GetResource(kPictureResourceType, NameNumber(name)));
}

VPictData* VariablePicture(const VGridHeader& header) {
    if (!HasPictureVariable(header)) return nullptr;
    uint8_t ref[kGridVariableReferenceSize];
    PictureVariableName(header, ref);
    GridVariableRead r = ReadGridVariable(ref, header.pictureScope);
    // A variable that has changed to another type gives no picture, and its union is not read as
    // one.
    if (!r.found || r.cell.fType != K::kPicture) return nullptr;
    // The handle still belongs to the cell in r, so r has to live until the bytes have been
    // copied.
    Handle h = r.cell.uValue.fPicture.fHandle.get();
    if (!h || !*h) return nullptr;
    const Size live = GetHandleSize(h);
    if (MemError() != noErr || live <= 0) return nullptr;
    // The recorded size counts only if it is positive and smaller than the block: with 1000 bytes
    // in the handle, a size of 800 copies 800, while 0 or 1200 copies all 1000.
    const Size size = r.cell.uValue.fPicture.fSize > 0 && r.cell.uValue.fPicture.fSize < live
                          ? r.cell.uValue.fPicture.fSize
                          : live;
    const SignedByte state = HGetState(h);
    HLock(h);
    VPictData* data = new VPictData(*h, int32_t(size));
    HSetState(h, state);
    return data;
}

// A byte that is neither of the two variable scopes is taken as process scope, so an odd value in
// a chunk still gives a header a usable scope.
int32_t ChunkScope(uint8_t b) {
    return b == kVariableScopeProcess || b == kVariableScopeInterprocess ? b
                                                                         : kVariableScopeProcess;
}

} // namespace

// The base class answers are also what Draw falls back on when it gets no view: no column is
// sorted.
bool IGridHeaderView::IsSortedColumn(int32_t) const {
    return false;
}

// Columns count from 1, so 0 matches none of them and no header gets the extra pixel of the last
// column.
int32_t IGridHeaderView::LastVisibleColumn() {
    return 0;
}

// A colour value of 0 or more is a real colour and is returned unchanged. A negative one asks for
// the default, which is the look's dialog text colour, or the packed colour of 0 when there is no
// painter.
PackedColor IGridHeaderView::RowTextColor(VPainter* painter, bool, PackedColor color) {
    if (PackedColorValue(color) >= 0) return color;
    return painter ? painter->GetLookColor(kLookColorDialogTextActive) : MakePackedColor(0);
}

VGridHeader::VGridHeader(VGridColumn* owner, const VString* text) : column(owner) {
    if (text) title.FromString(*text);
}

VGridHeader::~VGridHeader() {
    Release();
}

// The pointers are cleared after deletion, because Release may run several times on one header,
// for instance from ReleaseContents and then from the destructor.
void VGridHeader::Release() {
    delete font;
    font = nullptr;
    delete picture;
    picture = nullptr;
}

void VGridHeader::ReleaseContents(VView*, int32_t, int32_t) {
    Release();
}

// The result is only lent, whether it is the header's own font or the shared default, and callers
// test it for null.
const VGridFont* VGridHeader::EffectiveFont() const {
    return font ? font : DefaultHeaderFont();
}

// Creates variables that do not exist yet: a longint 0 for the header and an empty picture for the
// picture. Only undefined ones are written, so existing values survive, and in compiled mode
// nothing is created.
void VGridHeader::SyncVariable() {
    if (HasGridVariableReference(variableReference)) {
        GridVariableRead r = ReadGridVariable(variableReference, scope);
        if (r.cell.fType == K::kUndefined && !IsCompiledMode())
            WriteGridVariable(variableReference, scope, LongCell(0));
    }
    if (HasPictureVariable(*this)) {
        uint8_t ref[kGridVariableReferenceSize];
        PictureVariableName(*this, ref);
        GridVariableRead r = ReadGridVariable(ref, pictureScope);
        if (r.cell.fType == K::kUndefined && !IsCompiledMode()) {
            ValueCell empty{};
            empty.fType = K::kPicture;
            WriteGridVariable(ref, pictureScope, empty);
        }
    }
}

void VGridHeader::BindVariable(const uint8_t* reference, int32_t newScope) {
    // A null reference unbinds the header. Otherwise the full size of the array is copied, so the
    // caller must supply that many bytes and not just a short name.
    std::memset(variableReference, 0, sizeof variableReference);
    if (reference) std::memcpy(variableReference, reference, sizeof variableReference);
    scope = newScope;
    // Comes last because it reads the reference and the scope set above.
    SyncVariable();
}

void VGridHeader::SetValue(int32_t newValue, bool resync) {
    if (newValue == value) return;
    // The member changes before the variable is looked up, so the header shows the new value even
    // when it has no variable to write to.
    value = newValue;
    GridVariableRead r = ReadGridVariable(variableReference, scope);
    if (!r.found) return;
    // Starting from the variable's own cell keeps its type: a real variable receives 2 as 2.0 and
    // does not turn into a longint.
    ValueCell cell = r.cell;
    switch (cell.fType) {
    case K::kInteger:
        cell.uValue.fInteger = int16_t(newValue);
        break;
    case K::kLongint:
        cell.uValue.fLongint = newValue;
        break;
    case K::kReal:
        cell.uValue.fReal = double(newValue);
        break;
    default:
        // A variable of another kind is left as it is, its stamp too.
        return;
    }
    WriteGridVariable(variableReference, scope, cell);
    // Taking the stamp after the write keeps the next Refresh from reporting the header's own
    // change. Without resync, a stamp moved by the write makes Refresh return true.
    if (resync) changeStamp = ReadGridVariable(variableReference, scope).stamp;
}

bool VGridHeader::Refresh() {
    if (!HasGridVariableReference(variableReference)) return false;
    GridVariableRead r = ReadGridVariable(variableReference, scope);
    if (!r.found) {
        // A missing variable is created as 0, but value and changeStamp stay untouched, so a later
        // call can still pick the variable up as changed.
        WriteGridVariable(variableReference, scope, LongCell(0));
        return false;
    }
    if (r.stamp == changeStamp) return false;
    switch (r.cell.fType) {
    case K::kReal: {
        int32_t v = 0;
        // A NaN or a real past a long's range is no indicator: the value stays.
        if (RealToLong(r.cell.uValue.fReal, &v)) value = v;
        break;
    }
    case K::kInteger:
        value = r.cell.uValue.fInteger;
        break;
    case K::kLongint:
        value = r.cell.uValue.fLongint;
        break;
    default:
        break;
    }
    // The stamp is taken even when the content gave no usable number, so the same state is not
    // examined again on the next call. True therefore means that the variable changed, not that
    // value did.
    changeStamp = r.stamp;
    return true;
}

// The returned object is new and belongs to the caller; Draw passes it on to a VPicture. Null
// means there is no picture to show.
VPictData* VGridHeader::GetPicture() {
    switch (pictureKind) {
    case kHeaderPictureVariable:
        return VariablePicture(*this);
    case kHeaderPictureLibrary:
        return LibraryPicture(pictureName);
    case kHeaderPictureResource:
        return ApplicationPicture(pictureName);
    default:
        return nullptr;
    }
}

void VGridHeader::CopyFrom(const VGridHeader& other) {
    if (&other == this) return;
    // As the copy has always done: the header variable is named after the other's object.
    variableName.FromString(other.name);
    scope = other.scope;
    std::memcpy(variableReference, other.variableReference, sizeof variableReference);
    title.FromString(other.title);
    pictureKind = other.pictureKind;
    pictureName.FromString(other.pictureName);
    pictureScope = other.pictureScope;
    picturePosition = other.picturePosition;
    tipNumber = other.tipNumber;
    tipListId = other.tipListId;
    tipItem = other.tipItem;
    std::memcpy(pictureReference, other.pictureReference, sizeof pictureReference);
    // The copy gets a font object of its own, since Release deletes it. Merging from the effective
    // font means that a source without a font passes on the default's settings as they are now.
    if (!font) font = new VGridFont;
    const VGridFont* from = other.EffectiveFont();
    if (font && from) font->Merge(*from, kGridFontAll);
}

// --- drawing ---

void VGridHeader::Draw(IGridHeaderView* view, VPainter* painter, int32_t columnNumber, int32_t left,
                       int32_t top, int32_t width, int32_t height, bool pressed, bool showSort,
                       int32_t option) {
    if (!painter) return;
    // Stands in for a null view, so that the code below can call view without further tests.
    IGridHeaderView fallback;
    if (!view) view = &fallback;
    VRect content(left, top, width, height);
    const int32_t state = pressed ? kWidgetPressed : kWidgetNormal;
    uint32_t flags = 0;
    // A sorted column with showSort off, or with a value that is neither direction, goes on to the
    // neighbour tests like any other column.
    if (view->IsSortedColumn(columnNumber) && showSort &&
        (value == kHeaderSortAscending || value == kHeaderSortDescending)) {
        flags = value == kHeaderSortAscending ? kHeaderSortedAscending : kHeaderSortedDescending;
        VLookHandler* look = view->GetHeaderLookHandler();
        const int32_t arrow = look ? look->GetMetric(kLookMetricDisclosureWidth) : 0;
        // The arrow's width is taken off the right, so picture and title stay clear of it: a width
        // of 100 with an arrow of 16 leaves 84. The widget itself keeps the full width.
        content.SetSizeTo(std::max(0, content.GetWidth() - arrow), content.GetHeight());
    } else if (view->IsSortedColumn(columnNumber + 1)) {
        flags = kHeaderRightNeighbourSelected;
    } else if (columnNumber > 1 && view->IsSortedColumn(columnNumber - 1)) {
        // Column 0 is "sorted by none", never a neighbour.
        flags = kHeaderLeftNeighbourSelected;
    }
    // The widget starts one pixel further left and is one wider, so its right edge stays put: left
    // 50 and width 80 give 49 and 81, ending at 130. The last visible column reaches one pixel
    // further, to 131.
    const int32_t widgetWidth = width + 1 + (columnNumber == view->LastVisibleColumn() ? 1 : 0);
    painter->DrawLookWidget(kHeaderWidget, state, left - 1, top, widgetWidth, height, nullptr,
                            &flags);
    if (reloadCount != 0) {
        // The old picture goes first, so a source that no longer yields one leaves the header
        // without a picture.
        delete picture;
        picture = nullptr;
        if (VPictData* data = GetPicture()) {
            picture = new VPicture(data);
            if (picture) {
                picture->SetPlacement(kHeaderPictureMode);
                picture->SetDrawingMode(kHeaderPictureOption);
            } else {
                delete data;
            }
        }
        // Reset even when nothing was loaded, so a missing picture is not looked up again at every
        // drawing.
        reloadCount = 0;
    }
    int32_t pictureLeft = 0, pictureWidth = 0;
    if (picture) DrawPicture(painter, content, &pictureLeft, &pictureWidth);
    if (title.GetLength() > 0) DrawTitle(view, painter, content, pictureLeft, pictureWidth, option);
}

void VGridHeader::DrawPicture(VPainter* painter, const VRect& content, int32_t* pictureLeft,
                              int32_t* pictureWidth) {
    const VRect area(content.GetLeft() + kPictureInsetH, content.GetTop() + kPictureInsetV,
                     std::max(0, content.GetWidth() - 2 * kPictureInsetH),
                     std::max(0, content.GetHeight() - 2 * kPictureInsetV));
    const int32_t ownWidth = picture->GetWidth(), ownHeight = picture->GetHeight();
    int32_t h = area.GetLeft(), v = area.GetTop();
    int32_t w = ownWidth, ht = ownHeight;
    // A lower picture is centred, so 12 in an area of 20 starts 4 down; a taller one is limited to
    // the area's height.
    if (ownHeight < area.GetHeight())
        v = area.GetTop() + (area.GetHeight() - ownHeight) / 2;
    else
        ht = area.GetHeight();
    // Too wide a picture is limited to the area and starts at its left edge, wherever it is meant
    // to sit; only one that fits can move to the right.
    if (ownWidth > area.GetWidth())
        w = area.GetWidth();
    else if (picturePosition == kHeaderPictureRight)
        h = area.GetLeft() + area.GetWidth() - ownWidth;
    picture->SetPosTo(h, v);
    picture->SetSizeTo(w, ht);
    painter->DrawPicture(picture);
    // The next drawing reads the picture's own size from these same fields, so without this step a
    // picture once cut to a narrow column would stay cut after the column is widened.
    picture->SetSizeTo(ownWidth, ownHeight);
    *pictureLeft = h;
    *pictureWidth = w;
}

void VGridHeader::DrawTitle(IGridHeaderView* view, VPainter* painter, const VRect& content,
                            int32_t pictureLeft, int32_t pictureWidth, int32_t option) {
    // Style sheet, colour and alignment are settled on a local font, so drawing leaves the
    // header's own or the default font unchanged.
    VGridFont drawn;
    if (const VGridFont* from = EffectiveFont()) drawn.Merge(*from, kGridFontAll);
    VStr<255> text;
    text.FromString(title);
    // Draw calls this only for a title with at least one character, so character 1 exists.
    if (text.GetUniChar(1) == ':') {
        Str255 p = {0};
        text.ToPString(p, 255, kCharSetMac);
        ResolveIndexedStringReference(p);
        text.FromMacPString(p);
    }
    if (view->IsDesignView()) drawn.ApplyStyleSheet();
    int32_t boxLeft = content.GetLeft() + kTitleInsetH;
    int32_t boxWidth = content.GetWidth() - 2 * kTitleInsetH;
    // With a content of left 0 and width 100, the box starts at 2 and is 96 wide. A picture 20
    // wide on the right leaves 76 from 2; one on the left at 2 moves the start to 22, again with
    // 76. For other positions the title keeps the full width and is drawn over the picture.
    if (picture && picturePosition == kHeaderPictureRight) {
        boxWidth -= pictureWidth;
    } else if (picture && picturePosition == kHeaderPictureLeft) {
        boxLeft = pictureLeft + pictureWidth;
        boxWidth -= pictureWidth;
    }
    const VRect box(boxLeft, content.GetTop() + kTitleInsetV, std::max(0, boxWidth),
                    std::max(0, content.GetHeight() - 2 * kTitleInsetV));
    // Runs after the style sheet, which may have changed the colour, and lets the view replace a
    // default one.
    if (PackedColorValue(drawn.GetColor()) < 0)
        drawn.SetColor(view->RowTextColor(painter, false, drawn.GetColor()));
    if (drawn.GetAlignment() == kGridAlignDefault) drawn.SetAlignment(kGridAlignCentre);
    drawn.DrawText(painter, text, box, option, false, true, view->GetOwnerIntlMgr());
}

// --- storage ---

int32_t VGridHeader::WriteChunk(IffContext* writer) {
    int32_t err = IffPushChunk(writer, kChunkGridHeader, kIffUnknownSize);
    if (err != kIffOk) return err;
    err = WriteChunkUniString(writer, name);
    if (err == kIffOk) err = WriteChunkUniString(writer, variableName);
    if (err == kIffOk) err = WriteU8(writer, uint8_t(scope));
    if (err == kIffOk) err = WriteChunkUniString(writer, title);
    // A fixed byte that ReadChunk reads and drops; both sides need it for the following fields to
    // line up.
    if (err == kIffOk) err = WriteU8(writer, 0);
    if (err == kIffOk) err = WriteU8(writer, picturePosition);
    if (err == kIffOk) err = WriteU8(writer, pictureKind);
    if (err == kIffOk) err = WriteChunkUniString(writer, pictureName);
    if (err == kIffOk) err = WriteU8(writer, uint8_t(pictureScope));
    if (err == kIffOk) err = Write16(writer, tipNumber);
    if (err == kIffOk) err = Write16(writer, tipListId);
    if (err == kIffOk) err = Write16(writer, tipItem);
    const int32_t closed = IffPopChunk(writer);
    return err != kIffOk ? err : closed;
}

int32_t VGridHeader::ReadChunk(IffContext* reader) {
    // This drops the font too, and the chunk brings none, so the header is drawn in the default
    // font afterwards.
    Release();
    uint8_t b = 0;
    int32_t err = ReadChunkText(reader, &name);
    if (err == kIffOk) err = ReadChunkText(reader, &variableName);
    if (err == kIffOk && (err = ReadU8(reader, &b)) == kIffOk) scope = ChunkScope(b);
    if (err == kIffOk) err = ReadChunkText(reader, &title);
    if (err == kIffOk) err = ReadU8(reader, &b);
    if (err == kIffOk && (err = ReadU8(reader, &b)) == kIffOk) picturePosition = b;
    if (err == kIffOk) err = ReadOptionalFields(reader);
    // Raised after a failure as well, because the fields read so far may already name another
    // picture.
    ++reloadCount;
    return err;
}

int32_t VGridHeader::ReadOptionalFields(IffContext* reader) {
    uint8_t b = 0;
    int16_t w = 0;
    int32_t err = kIffOk;
    // The body may end before the picture fields or before the tip fields, and missing groups
    // leave their members unchanged. Once a group has begun, all its fields must be there, or the
    // read error is returned.
    if (ChunkBytesLeft(reader) > 0) {
        if ((err = ReadU8(reader, &b)) == kIffOk) pictureKind = b;
        if (err == kIffOk) err = ReadChunkText(reader, &pictureName);
        if (err == kIffOk && (err = ReadU8(reader, &b)) == kIffOk) pictureScope = b;
    }
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) {
        if ((err = ReadWord(reader, &w)) == kIffOk) tipNumber = w;
        if (err == kIffOk && (err = ReadWord(reader, &w)) == kIffOk) tipListId = w;
        if (err == kIffOk && (err = ReadWord(reader, &w)) == kIffOk) tipItem = w;
    }
    return err;
}

int32_t VGridHeader::SaveToStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    int32_t err = name.SaveToStream(stream, 0);
    if (err == 0) err = variableName.SaveToStream(stream, 0);
    if (err == 0) err = stream->PutByte(uint8_t(scope));
    if (err == 0) err = title.SaveToStream(stream, 0);
    // This flag tells the reader whether a font follows; a header using the default font writes
    // just the 0.
    if (err == 0) err = stream->PutByte(font ? 1 : 0);
    if (err == 0 && font) err = font->SaveToStream(stream, 0);
    if (err == 0) err = stream->PutByte(pictureKind);
    if (err == 0) err = pictureName.SaveToStream(stream, 0);
    if (err == 0) err = stream->PutByte(uint8_t(pictureScope));
    if (err == 0) err = stream->PutByte(picturePosition);
    if (err == 0) err = stream->PutWord(tipNumber);
    if (err == 0) err = stream->PutWord(tipListId);
    if (err == 0) err = stream->PutWord(tipItem);
    return err;
}

int32_t VGridHeader::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    Release();
    uint8_t b = 0;
    int16_t w = 0;
    int32_t err = LoadStreamText(stream, &name);
    if (err == 0) err = LoadStreamText(stream, &variableName);
    // The byte is sign-extended, so a scope of -1, saved as 255, comes back as -1.
    if (err == 0 && (err = stream->GetByte(&b)) == 0) scope = int8_t(b);
    if (err == 0) err = LoadStreamText(stream, &title);
    if (err == 0) err = stream->GetByte(&b);
    // The font is read into a separate object and becomes the member only when complete; after an
    // error it is deleted and font stays null from Release.
    if (err == 0 && b != 0) {
        auto* read = new VGridFont;
        if (!read) {
            err = kErrSystem;
        } else if ((err = read->LoadFromStream(stream, 0)) != 0) {
            delete read;
        } else {
            read->ApplyStyleSheet();
            font = read;
        }
    }
    if (err == 0 && (err = stream->GetByte(&b)) == 0) pictureKind = b;
    if (err == 0) err = LoadStreamText(stream, &pictureName);
    if (err == 0 && (err = stream->GetByte(&b)) == 0) pictureScope = int8_t(b);
    // The position comes after the picture's scope here, whereas the chunk has it before the
    // picture's kind, so the two readers cannot share this sequence.
    if (err == 0 && (err = stream->GetByte(&b)) == 0) picturePosition = b;
    if (err == 0 && (err = stream->GetWord(&w)) == 0) tipNumber = w;
    if (err == 0 && (err = stream->GetWord(&w)) == 0) tipListId = w;
    if (err == 0 && (err = stream->GetWord(&w)) == 0) tipItem = w;
    ++reloadCount;
    return err;
}
