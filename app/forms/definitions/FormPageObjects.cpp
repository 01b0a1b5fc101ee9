/*
 * Works on the record chains of a loaded form: hands out a page's objects, finds records by name,
 * measures the room the content takes and inverts the highlighted rows of a list.
 * GetFormPageObjects joins page 0 to a page by rewriting a stored link, and the walks here then
 * follow the next links until a null one. The lookups accept a plain chain or a form header. The
 * edge measurements share one replaceable scroll bar provider, which starts as the one answering
 * 0.
 */
#include "forms/definitions/FormPageObjects.h"

#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdlib>

#include "shell/helpers/TextComparison.h"

namespace {

// The margin of a content size measured from the furthest edges.
constexpr int16_t kContentMargin = 5;

const FormObjectScrollBars kNoScrollBars{};
const FormObjectScrollBars* gScrollBars = &kNoScrollBars;

FormRecordHandle NextOf(FormRecordHandle record) {
    return FormRecordFromRef((*record)->next);
}

bool IsHeader(FormRecordHandle record) {
    return record && *record && (*record)->type == kFormHeaderRecordType;
}

// Edges and margins are summed in 32 bits and saturated here: a right edge of 32760 with a scroll
// bar of 15 gives 32775, stored as 32767 instead of wrapping to a negative number.
int16_t Clip16(int32_t value) {
    if (value > 0x7FFF) return 0x7FFF;
    if (value < -0x8000) return -0x8000;
    return int16_t(value);
}

// The first record of the chain (or of the header's pages 0..N in order) that matches.
template <typename Match> FormRecordHandle FindInForm(FormRecordHandle chain, Match match) {
    if (!chain || !*chain) return nullptr;
    if (!IsHeader(chain)) {
        for (FormRecordHandle r = chain; r; r = NextOf(r))
            if (match(r)) return r;
        return nullptr;
    }
    const int32_t slots = FormHeaderPageSlots(chain);
    for (int32_t page = 0; page < slots; ++page) {
        FormRecordHandle first =
            FormRecordFromRef(RecordAs<FormHeaderRecord>(chain)->pages[page].first);
        for (FormRecordHandle r = first; r; r = NextOf(r))
            if (match(r)) return r;
    }
    return nullptr;
}

bool SameName(const uint8_t* field, const unsigned char* name) {
    return CompareNameStrings(field, name) == kCompareEqual;
}

} // namespace

FormRecordHandle GetFormPageObjects(FormRecordHandle form, int16_t page) {
    if (!form || !IsHeader(form)) return form;
    const int32_t slots = FormHeaderPageSlots(form);
    if (slots == 0) return nullptr;
    FormHeaderRecord* h = RecordAs<FormHeaderRecord>(form);
    FormRecordHandle first0 = FormRecordFromRef(h->pages[0].first);
    FormRecordHandle last0 = FormRecordFromRef(h->pages[0].last);
    // A page number beyond the slots counts as an empty page, so the link becomes 0 and page 0's
    // objects come back alone. When page 0 is empty there is no record to link from, and the
    // page's own first record is the answer.
    if (page > 0) {
        const uint32_t pageFirst = page < slots ? h->pages[page].first : 0;
        if (!first0) return FormRecordFromRef(pageFirst);
        if (last0) (*last0)->next = pageFirst;
        return first0;
    }
    // Asking for page 0 cuts the link an earlier call may have left; otherwise the walk would run
    // on into that page's objects.
    if (first0 && last0) (*last0)->next = 0;
    return first0;
}

FormRecordHandle FindFormObjectByName(FormRecordHandle chain, const unsigned char* name) {
    return FindInForm(chain, [name](FormRecordHandle r) {
        // The type is tested before the cast, because the variable name is a field of the active
        // object record.
        return (*r)->type == kActiveObjectRecordType &&
               SameName(RecordAs<ActiveObjectRecord>(r)->variableName, name);
    });
}

FormRecordHandle FindFormObjectByObjectName(FormRecordHandle chain, const unsigned char* name) {
    return FindInForm(chain, [name](FormRecordHandle r) { return SameName((*r)->name, name); });
}

int16_t FormObjectScrollBars::GetVScrollBarWidth(FormRecordHandle) const {
    return 0;
}

int16_t FormObjectScrollBars::GetHScrollBarHeight(FormRecordHandle) const {
    return 0;
}

void SetFormObjectScrollBars(const FormObjectScrollBars* scrollBars) {
    // The pointer itself is stored, so the provider has to outlive its installation. Replacing
    // null by the static default keeps gScrollBars dereferenceable.
    gScrollBars = scrollBars ? scrollBars : &kNoScrollBars;
}

const FormObjectScrollBars& GetFormObjectScrollBars() {
    return *gScrollBars;
}

int16_t FurthestRight(FormRecordHandle chain) {
    int32_t result = 1;
    for (FormRecordHandle r = chain; r; r = NextOf(r)) {
        const FormObjectRecord& c = **r;
        int32_t edge = 0;
        // A line may run in either direction, so the larger end counts: left 80 and right 20 give
        // an edge of 80.
        if (c.type == kLineRecordType)
            edge = c.bounds.left > c.bounds.right ? c.bounds.left : c.bounds.right;
        else if (c.type == kFormHeaderRecordType || !c.runtimeObject)
            continue;
        else
            edge = c.bounds.right + gScrollBars->GetVScrollBarWidth(r);
        if (edge > result) result = edge;
    }
    return Clip16(result);
}

int16_t FurthestBottom(FormRecordHandle chain) {
    int32_t result = 1;
    for (FormRecordHandle r = chain; r; r = NextOf(r)) {
        const FormObjectRecord& c = **r;
        int32_t edge = 0;
        if (c.type == kLineRecordType)
            edge = c.bounds.top > c.bounds.bottom ? c.bounds.top : c.bounds.bottom;
        else if (c.type == kFormHeaderRecordType || !c.runtimeObject)
            continue;
        else
            edge = c.bounds.bottom + gScrollBars->GetHScrollBarHeight(r);
        if (edge > result) result = edge;
    }
    return Clip16(result);
}

void ComputeFormContentSize(FormRecordHandle form, FormRecordHandle chain, int16_t* width,
                            int16_t* height) {
    int32_t w = kContentMargin;
    int32_t h = kContentMargin;
    if (IsHeader(form)) {
        // The header is copied out of its handle, so the fields used below do not depend on the
        // block staying where it is.
        const FormHeaderRecord f = *RecordAs<FormHeaderRecord>(form);
        if (f.sizeReferenceObject[0] != 0) {
            FormRecordHandle reference = nullptr;
            for (FormRecordHandle r = chain; r && !reference; r = NextOf(r))
                if (SameName((*r)->name, f.sizeReferenceObject)) reference = r;
            if (reference) {
                // Beside a reference object the sizes act as margins whatever their sign: -20 or
                // 20 with a right edge of 300 both give 320.
                w = std::abs(int32_t(f.horizontalSize)) + (*reference)->bounds.right;
                h = std::abs(int32_t(f.verticalSize)) + (*reference)->bounds.bottom;
            } else {
                w = FurthestRight(chain) + kContentMargin;
                h = FurthestBottom(chain) + kContentMargin;
            }
        } else {
            // A positive size is taken as it stands. Zero or a negative one is a margin beyond the
            // furthest edge: -20 with an edge of 300 gives 300 - (-20) = 320.
            w = f.horizontalSize > 0 ? f.horizontalSize
                                     : FurthestRight(chain) - int32_t(f.horizontalSize);
            h = f.verticalSize > 0 ? f.verticalSize
                                   : FurthestBottom(chain) - int32_t(f.verticalSize);
        }
        if (f.automaticSize) {
            if (!f.fixedWidth) {
                // The maximum is applied after the minimum, so it wins when the two contradict
                // each other.
                if (w < f.minimumWidth) w = f.minimumWidth;
                if (w > f.maximumWidth) w = f.maximumWidth;
            }
            if (!f.fixedHeight) {
                if (h < f.minimumHeight) h = f.minimumHeight;
                if (h > f.maximumHeight) h = f.maximumHeight;
            }
        }
    }
    if (width) *width = Clip16(w);
    if (height) *height = Clip16(h);
}

bool ObjectTouchesRect(const Rect& r, const Rect& o, uint8_t recordType) {
    if (recordType == kLineRecordType) {
        Rect line = o;
        if (line.left == line.right) line.right = int16_t(line.right + 1);
        if (line.top == line.bottom) line.bottom = int16_t(line.bottom + 1);
        Rect normal = {0, 0, 0, 0};
        // The ends of a line can be stored in either order. Pt2Rect sorts them first, since
        // SectRect finds no overlap with an inverted rectangle.
        Pt2Rect(Point{line.top, line.left}, Point{line.bottom, line.right}, &normal);
        Rect common = {0, 0, 0, 0};
        return SectRect(&normal, &r, &common);
    }
    // Rectangles that merely share an edge do not touch: one ending at 100 and one starting at 100
    // have no pixel in common. The last test rejects empty and inverted objects.
    if (o.right <= r.left || r.right <= o.left || o.bottom <= r.top || r.bottom <= o.top)
        return false;
    return o.right > o.left && o.bottom > o.top;
}

void FormListRows::InvertArea(const Rect& area) const {
    InvertRect(&area);
}

void InvertRow(const FormListRows& list, int32_t row) {
    const Rect area = list.GetRowRect(row);
    if (area.right > area.left && area.bottom > area.top) list.InvertArea(area);
}

void InvertHighlightedRows(const FormListRows& list) {
    int16_t table = list.GetTableNumber();
    if (table == 0) table = 1;
    const int32_t size = list.GetSelectionSize(table);
    if (size <= 0) return;
    const int32_t rowHeight = list.GetRowHeight();
    // Besides an empty list this stops a row height of 0, which would divide by zero and keep the
    // loop from advancing.
    if (rowHeight <= 0) return;
    const Rect area = list.GetRowsArea();
    const int32_t offset = list.GetScrollOffset();
    for (int32_t y = area.top; y < area.bottom; y += rowHeight) {
        // Turns a screen position into a selection position: with top 100, row height 16 and
        // offset 32, y = 100 gives 2 and y = 116 gives 3.
        const int32_t index = (y + offset - area.top) / rowHeight;
        if (index < 0 || index >= size) continue;
        const int32_t record = list.GetSelectedRecordNumber(index, table);
        // A negative number means there is no record at that position, so it is dropped before the
        // highlight is asked for.
        if (record >= 0 && list.IsRecordHighlighted(table, record)) InvertRow(list, index);
    }
}
