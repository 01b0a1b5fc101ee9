/*
 * Edits the stored structure of a file: it creates tables, sets relations, lays out the table
 * boxes and works out which tables lie on relation paths. The file calls first make the file
 * current through CurrentFileScope, check the stored records, change them in place, report each
 * with ChangedResource and finish with UpdateFile. ArrangeTables turns the definitions into linked
 * records, lets Arrangement place them one by one where their relation lines cost least, and
 * writes the boxes back. MarkTablesOnRelationPaths works on descriptors in memory instead and
 * needs no current file.
 */
#include "storage/StructureEditing.h"

#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"

namespace {

// The progress message of the arrangement.
constexpr int16_t kArrangeMessageList = 680;
constexpr int16_t kArrangeMessageItem = 7;
constexpr int32_t kArrangeUnitsPerTable = 40000;

// The arrangement area and its spiral.
constexpr int32_t kAreaSize = 2000;
// Spiral positions are the top left corner of a box, not its middle, so boxes near the centre
// extend to the right and downwards from it.
constexpr int32_t kSpiralCentre = 1000;
constexpr int32_t kSpiralStep = 10;
constexpr int32_t kBoxSpacing = 20;
constexpr int32_t kArrangedOrigin = 50;

// Rows of a table box in the structure editor.
constexpr int32_t kTitleHeight = 16;
constexpr int32_t kFieldRowHeight = 13;
// How far a relation line steps out sideways from a box before it turns. Two facing boxes need
// twice this, 46, between them for a line to run through the gap.
constexpr int32_t kLineJog = 23;

IStorageStructureServices& Structure() {
    return StorageStructureServices();
}

int32_t HandleBytes(Handle h) {
    return h && *h ? GetHandleSize(h) : 0;
}

// The pointer is good only while the block stays put, so callers fetch it again after resizing the
// handle or making calls that can move memory.
uint8_t* Bytes(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

// The error of a call that answered nothing.
OSErr MissingError() {
    const OSErr err = Structure().LastError();
    return err != noErr ? err : OSErr(resNotFound);
}

// Makes a file current for the length of a call and puts the one before back.
class CurrentFileScope {
public:
    explicit CurrentFileScope(int16_t file) {
        OSErr err = noErr;
        fPrevious = Structure().CurrentResourceFile(&err);
        // Without a valid previous file there is nothing to put back, and the destructor then
        // leaves the current file as it is.
        fHadPrevious = err == noErr && fPrevious != 0;
        fError = Structure().MakeResourceFileCurrent(file);
    }
    // Restoring here covers every early return of the editing calls. The scope must therefore live
    // until the last resource call of its function.
    ~CurrentFileScope() {
        if (fHadPrevious) Structure().MakeResourceFileCurrent(fPrevious);
    }
    CurrentFileScope(const CurrentFileScope&) = delete;
    CurrentFileScope& operator=(const CurrentFileScope&) = delete;
    OSErr Error() const { return fError; }

private:
    int16_t fPrevious = 0;
    bool fHadPrevious = false;
    OSErr fError = noErr;
};

// The table count of 'PRKz' 0, checked against the record: negative counts and entries past
// the record give paramErr.
OSErr ReadTableList(Handle* list, int32_t* count) {
    *list = Structure().GetCurrentFileResource(kStructureTableListType, 0);
    if (!*list || !**list) return MissingError();
    const int32_t size = HandleBytes(*list);
    if (size < 2) return paramErr;
    *count = LoadS16BE(Bytes(*list));
    // This bound is what lets TableDefinitionId read the entry of any table from 1 to the count
    // without a further size check on its part.
    if (*count < 0 || TableListEntryOffset(*count) + kTableListEntrySize > size) return paramErr;
    return noErr;
}

// The 'FIKz' id of table t of the list (0 outside it).
int16_t TableDefinitionId(Handle list, int32_t count, int32_t t) {
    // A number outside the list gives 0 instead of reading past the entries.
    if (t < 1 || t > count) return 0;
    FieldReader r(Bytes(list), size_t(HandleBytes(list)));
    return r.LoadS16BE(size_t(TableListEntryOffset(t)));
}

// The field count of a stored definition, as far as the resource holds it.
int32_t StoredFieldCount(Handle d) {
    const int32_t size = HandleBytes(d);
    if (size < kTableDescriptorHeaderSize) return 0;
    const int32_t stored = LoadS16BE(Bytes(d));
    // The stated count is not relied on alone: if a definition states 10 fields but has room for
    // 7, the answer is 7, and a negative count becomes 0. StoredField depends on this to stay
    // inside the resource.
    const int32_t held = (size - kTableDescriptorHeaderSize) / kFieldDescriptorSize;
    return std::clamp(stored, 0, std::min(held, kMaxFieldCount));
}

const uint8_t* StoredField(Handle d, int32_t n) {
    if (n < 1 || n > StoredFieldCount(d)) return nullptr;
    return Bytes(d) + FieldDescriptorOffset(n);
}

// The width of a name in the structure editor's font ('xfon' 0: text font and small size),
// plain; the current port's text settings are put back.
int16_t StructureNameWidth(ConstStr255Param name) {
    // The application font and the default size stay in force when the font resource is missing or
    // too short; a stored size of zero or less is ignored as well.
    int16_t font = GetAppFont();
    int16_t size = kDefaultStructureFontSize;
    Handle fonts = Structure().GetCurrentFileResource(kStructureFontsType, 0);
    if (HandleBytes(fonts) >= 4) {
        font = LoadS16BE(Bytes(fonts));
        const int16_t small = LoadS16BE(Bytes(fonts) + 2);
        if (small > 0) size = small;
    }
    GrafPtr port = nullptr;
    GetPort(&port);
    // The port is shared with other drawing, so font, size and face are saved before the
    // measurement and set back after it.
    const int16_t oldFont = GetPortTextFont(port);
    const int16_t oldSize = GetPortTextSize(port);
    const Style oldFace = GetPortTextFace(port);
    TextFont(font);
    TextSize(size);
    TextFace(normal);
    const int16_t width = StringWidth(name);
    TextFont(oldFont);
    TextSize(oldSize);
    TextFace(oldFace);
    return width;
}

// The application font's line height (ascent + descent + leading) at its default size.
int32_t ApplicationLineHeight() {
    GrafPtr port = nullptr;
    GetPort(&port);
    const int16_t oldFont = GetPortTextFont(port);
    const int16_t oldSize = GetPortTextSize(port);
    const Style oldFace = GetPortTextFace(port);
    TextFont(GetAppFont());
    TextSize(0);
    TextFace(normal);
    FontInfo info{};
    GetFontInfo(&info);
    TextFont(oldFont);
    TextSize(oldSize);
    TextFace(oldFace);
    return info.ascent + info.descent + info.leading;
}

// Adds a new handle of size zero bytes as a resource of a new id; the id is answered.
OSErr AddNewResource(ResType type, Handle data, int16_t* id) {
    // Takes over the data handle: on success it belongs to the resource file, on failure it is
    // disposed of here. Callers must not dispose of it themselves in either case.
    OSErr err = noErr;
    *id = Structure().UniqueCurrentFileId(type, &err);
    // An id of 0 without an error is treated as a failure too, so no resource is added under it.
    if (err == noErr && *id == 0) err = MissingError();
    if (err == noErr) err = Structure().AddCurrentFileResource(data, type, *id);
    if (err != noErr) DisposeHandle(data);
    return err;
}

// --- the arrangement ---

struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One table or subtable definition during the arrangement. Links go both ways, hold each neighbour
// once and leave out the record itself; lines keep the direction of the relation, and several may
// join the same two records. fX and fY mean something only once fPlaced is set.
struct ArrangeRecord {
    Handle fDefinition = nullptr;
    int16_t fId = 0;
    std::vector<int32_t> fLinks;
    int32_t fLeaving = 0;
    int32_t fArriving = 0;
    int32_t fFieldCount = 0;
    int32_t fX = 0, fY = 0, fWidth = 0, fHeight = 0;
    bool fPlaced = false;
    // The fields that lead to another record: field number, target record, target field.
    struct Line {
        int32_t fField;
        int32_t fTarget;
        int32_t fTargetField;
    };
    std::vector<Line> fLines;

    Box At(int32_t x, int32_t y) const { return Box{x, y, x + fWidth, y + fHeight}; }
    Box Placed() const { return At(fX, fY); }
};

struct LineCost {
    int64_t fOverlap = 0;
    int64_t fLength = 0;
};

// The middle of the row of field i in a box of the given height.
int32_t RowMiddle(const Box& b, int32_t i) {
    // Row 0 is the title. For a box with top 100 and height 100, field 3 has the offset 16 + 26 +
    // 14 = 56, so its middle lies at 156 + 6 = 162. In a box only 60 high that row does not fit,
    // since 60 - 13 is less than 56, and the line is drawn to the title's middle at 110 + 6 = 116.
    const int32_t height = b.bottom - b.top;
    int32_t top = b.top + (kTitleHeight + 5) / 2;
    if (i > 0) {
        const int32_t offset = kTitleHeight + kFieldRowHeight * (i - 1) + 14;
        if (height - kFieldRowHeight >= offset) top = b.top + offset;
    }
    return top + kFieldRowHeight / 2;
}

// The length that the stretch between a and b shares with the range from low to high. The ends may
// come in either order: 50 and 10 against 20 to 40 give 20, and a stretch that misses the range
// gives 0.
int64_t CoveredSpan(int32_t a, int32_t b, int32_t low, int32_t high) {
    const int32_t from = std::max(std::min(a, b), low);
    const int32_t to = std::min(std::max(a, b), high);
    return to > from ? to - from : 0;
}

class Arrangement {
public:
    explicit Arrangement(std::vector<ArrangeRecord>& records)
        : fRecords(records), fLineHeight(ApplicationLineHeight()) {}

    void PlaceAll();

private:
    // The cost of the line from field i of box r (record ri) to field j of box q (record qi).
    LineCost Cost(const Box& r, int32_t ri, int32_t i, const Box& q, int32_t qi, int32_t j) const;
    // Every line between record ri at box and its placed linked records: overlap, total length
    // and the shortest line.
    void Score(int32_t ri, const Box& box, int64_t* overlap, int64_t* length,
               int64_t* shortest) const;
    bool Valid(int32_t ri, int32_t x, int32_t y) const;
    void Place(int32_t ri);
    // Chooses among candidates with the three descending thresholds and places each.
    void PlaceChosen(const std::vector<int32_t>& candidates);

    std::vector<ArrangeRecord>& fRecords;
    int32_t fLineHeight;
    int32_t fProgress = 0;
};

// A line has three parts: across from xw to xu at the height of the first row, along xu to the
// height of the second row, then across to xv. The branches choose the sides it leaves and enters
// by.
LineCost Arrangement::Cost(const Box& r, int32_t ri, int32_t i, const Box& q, int32_t qi,
                           int32_t j) const {
    LineCost cost;
    // A field related to itself draws no line and costs nothing.
    if (ri == qi && i == j) return cost;
    const int32_t yA = RowMiddle(r, i);
    const int32_t yB = RowMiddle(q, j);
    int32_t xw, xu, xv;
    // A line between two fields of the same box leaves and returns on the left side.
    if (ri == qi) {
        xw = xv = r.left;
        xu = xw - kLineJog;
    } else if (q.left > r.right) {
        xw = r.right;
        // With a gap of 60 the line turns in the middle of the gap, 30 from each box. With a gap
        // of 40, less than 46, it runs on to the far side of q and comes back from 23 beyond it.
        const int32_t gap = q.left - r.right;
        if (gap >= 2 * kLineJog) {
            xv = q.left;
            xu = r.right + gap / 2;
        } else {
            xv = q.right;
            xu = xv + kLineJog;
        }
    } else if (q.right < r.left) {
        xw = r.left;
        const int32_t gap = r.left - q.right;
        if (gap >= 2 * kLineJog) {
            xv = q.right;
            xu = q.right + gap / 2;
        } else {
            xv = q.left;
            xu = xv - kLineJog;
        }
    } else if (q.left < r.left) {
        xw = r.left;
        xv = q.left;
        xu = xv - kLineJog;
    } else {
        xw = r.right;
        xv = q.right;
        xu = std::max(r.right, q.right) + kLineJog;
    }
    // With r.right 100, q.left 160 and rows at 50 and 90, xu is 130 and the length is 30 + 40 + 30
    // = 100.
    cost.fLength = int64_t(std::abs(xu - xw)) + std::abs(yB - yA) + std::abs(xv - xu);
    for (size_t k = 0; k < fRecords.size(); ++k) {
        // The two boxes the line joins do not count as obstacles, nor do records that have no
        // position yet. Each of the three parts is measured separately, so one box can add to the
        // overlap more than once.
        if (int32_t(k) == ri || int32_t(k) == qi || !fRecords[k].fPlaced) continue;
        const Box o = fRecords[k].Placed();
        if (yA >= o.top && yA < o.bottom) cost.fOverlap += CoveredSpan(xw, xu, o.left, o.right);
        if (xu >= o.left && xu < o.right) cost.fOverlap += CoveredSpan(yA, yB, o.top, o.bottom);
        if (yB >= o.top && yB < o.bottom) cost.fOverlap += CoveredSpan(xu, xv, o.left, o.right);
    }
    return cost;
}

void Arrangement::Score(int32_t ri, const Box& box, int64_t* overlap, int64_t* length,
                        int64_t* shortest) const {
    *overlap = 0;
    *length = 0;
    *shortest = -1;
    const ArrangeRecord& r = fRecords[size_t(ri)];
    auto add = [&](const LineCost& c) {
        *overlap += c.fOverlap;
        *length += c.fLength;
        // The value -1 marks that no line was seen yet; it becomes 0 at the end, so a record
        // without lines to placed neighbours reports 0.
        if (*shortest < 0 || c.fLength < *shortest) *shortest = c.fLength;
    };
    for (int32_t qi : r.fLinks) {
        const ArrangeRecord& q = fRecords[size_t(qi)];
        if (!q.fPlaced) continue;
        const Box qb = q.Placed();
        // Lines are stored only with the record they leave from, so both records are searched:
        // here for the lines that leave ri, below for those that arrive at it.
        for (const ArrangeRecord::Line& line : r.fLines)
            if (line.fTarget == qi) add(Cost(box, ri, line.fField, qb, qi, line.fTargetField));
        for (const ArrangeRecord::Line& line : q.fLines)
            if (line.fTarget == ri) add(Cost(qb, qi, line.fField, box, ri, line.fTargetField));
    }
    if (*shortest < 0) *shortest = 0;
}

bool Arrangement::Valid(int32_t ri, int32_t x, int32_t y) const {
    const ArrangeRecord& r = fRecords[size_t(ri)];
    if (x < 0 || y < 0 || x + r.fWidth > kAreaSize || y + r.fHeight > kAreaSize) return false;
    // The box is widened by 20 on every side and touching counts as overlap, so two boxes end up
    // more than 20 apart in at least one direction.
    const Box e{x - kBoxSpacing, y - kBoxSpacing, x + r.fWidth + kBoxSpacing,
                y + r.fHeight + kBoxSpacing};
    for (const ArrangeRecord& o : fRecords) {
        if (!o.fPlaced) continue;
        const Box p = o.Placed();
        if (e.left <= p.right && p.left <= e.right && e.top <= p.bottom && p.top <= e.bottom)
            return false;
    }
    return true;
}

// Visits the positions of a square spiral around the middle of the area, kSpiralStep apart,
// until the visitor answers false.
template <class Visit> void WalkSpiral(Visit&& visit) {
    // The walk starts at (1000, 1000), then goes to (1010, 1000) and (1010, 1010), on to (1010,
    // 1020), (1000, 1020) and (990, 1020), and so on outwards. Each leg runs one step past its
    // bound and the next leg starts from there, so no position comes twice.
    int32_t x = kSpiralCentre, y = kSpiralCentre;
    int32_t right = kSpiralCentre, lower = kSpiralCentre + kSpiralStep;
    int32_t left = kSpiralCentre - kSpiralStep, upper = kSpiralCentre - kSpiralStep;
    for (;;) {
        for (; x <= right; x += kSpiralStep)
            if (!visit(x, y)) return;
        right += kSpiralStep;
        for (; y <= lower; y += kSpiralStep)
            if (!visit(x, y)) return;
        lower += kSpiralStep;
        for (; x >= left; x -= kSpiralStep)
            if (!visit(x, y)) return;
        left -= kSpiralStep;
        for (; y >= upper; y -= kSpiralStep)
            if (!visit(x, y)) return;
        upper -= kSpiralStep;
        // The walk ends when all four bounds have passed the edges of the area. Some positions
        // visited before that lie outside it; Valid turns them down.
        if (left <= 0 && upper <= 0 && right > kAreaSize - 1 && lower > kAreaSize - 1) return;
    }
}

// Finds a position for one record, marks it placed and then places its neighbours that are still
// without one, so a connected group is laid out from its first record outwards.
void Arrangement::Place(int32_t ri) {
    ArrangeRecord& r = fRecords[size_t(ri)];
    bool anyLinkPlaced = false;
    for (int32_t qi : r.fLinks)
        if (fRecords[size_t(qi)].fPlaced) anyLinkPlaced = true;

    bool found = false;
    int32_t bestX = 0, bestY = 0;
    int64_t bestOverlap = 0, bestLength = 0;
    WalkSpiral([&](int32_t x, int32_t y) {
        if (!Valid(ri, x, y)) return true;
        // With no neighbour to draw lines to, the first free position, which is the one nearest
        // the centre in spiral order, is taken and the walk stops.
        if (!anyLinkPlaced) {
            found = true;
            bestX = x;
            bestY = y;
            return false;
        }
        int64_t overlap, length, shortest;
        Score(ri, r.At(x, y), &overlap, &length, &shortest);
        // Less overlap wins over any saving in length; length decides only between equal overlaps.
        // On a complete tie the position visited earlier, closer to the centre, stays.
        if (!found || overlap < bestOverlap || (overlap == bestOverlap && length < bestLength)) {
            found = true;
            bestX = x;
            bestY = y;
            bestOverlap = overlap;
            bestLength = length;
        }
        return true;
    });

    if (!found) {
        // No room on the area: below the lowest placed box, at the left.
        int32_t lowest = kArrangedOrigin - kBoxSpacing;
        for (const ArrangeRecord& o : fRecords)
            if (o.fPlaced) lowest = std::max(lowest, o.fY + o.fHeight);
        // If no box has been placed at all, lowest is 30 and this gives the position (50, 50).
        bestX = kArrangedOrigin;
        bestY = lowest + kBoxSpacing;
    } else if (anyLinkPlaced) {
        // The fine pass: one pixel apart around the chosen position, moving to a position whose
        // shortest line is shorter than that of the position before it.
        int64_t overlap, length, previous;
        Score(ri, r.At(bestX, bestY), &overlap, &length, &previous);
        // With a line height of 16 the pass starts 10 above the chosen position and takes 21
        // steps, ending 10 below it. Only y changes.
        const int32_t from = bestY - (fLineHeight + 4) / 2;
        int32_t chosen = bestY;
        for (int32_t k = 0; k < fLineHeight + 5; ++k) {
            int64_t shortest;
            Score(ri, r.At(bestX, from + k), &overlap, &length, &shortest);
            // The comparison is with the step just before, not with the best so far, so the last
            // step at which the shortest line got shorter is the one kept.
            if (shortest < previous) chosen = from + k;
            previous = shortest;
        }
        bestY = chosen;
    }
    r.fX = bestX;
    r.fY = bestY;
    fProgress += kArrangeUnitsPerTable;
    // The total is the number of records times the units per table, so the bar is full when the
    // last record is placed.
    StorageProgressServices().ProgressSetValue(
        fProgress, kArrangeUnitsPerTable * int32_t(fRecords.size()), false);
    // This must be set before the neighbours are placed: their scores count the lines to this
    // record, and the recursion must not come back and place it again.
    r.fPlaced = true;

    // The list is taken before the recursion. Placing one neighbour may place others on it, which
    // is why PlaceChosen tests fPlaced again.
    std::vector<int32_t> unplaced;
    for (int32_t qi : r.fLinks)
        if (!fRecords[size_t(qi)].fPlaced) unplaced.push_back(qi);
    if (!unplaced.empty()) PlaceChosen(unplaced);
}

void Arrangement::PlaceChosen(const std::vector<int32_t>& candidates) {
    int32_t c0 = 0, a0 = 0, f0 = 0;
    for (int32_t i : candidates) {
        const ArrangeRecord& r = fRecords[size_t(i)];
        c0 = std::max(c0, r.fLeaving);
        a0 = std::max(a0, r.fArriving);
        f0 = std::max(f0, r.fFieldCount);
    }
    int32_t c = c0, a = a0, f = f0;
    // The thresholds fall like the digits of a counter: the field count fastest, then the arriving
    // lines, then the leaving ones. Starting from 2, 1 and 5, the field count goes from 5 to 0,
    // then starts again at 5 with 0 arriving lines. So records with many leaving lines come first,
    // then those with many arriving ones, then those with many fields.
    while (c >= 0) {
        int32_t chosen = -1;
        for (int32_t i : candidates) {
            const ArrangeRecord& r = fRecords[size_t(i)];
            if (!r.fPlaced && r.fLeaving >= c && r.fArriving >= a && r.fFieldCount >= f) {
                chosen = i;
                break;
            }
        }
        if (chosen >= 0) {
            Place(chosen);
            // The same thresholds are tried again, since another candidate may meet them. At 0, 0,
            // 0 every record left qualifies, so none remains unplaced when the loop ends.
            continue;
        }
        if (--f < 0) {
            f = f0;
            if (--a < 0) {
                a = a0;
                --c;
            }
        }
    }
}

// Offers all records, not just one connected group, so tables without relations and separate
// groups get their places too.
void Arrangement::PlaceAll() {
    std::vector<int32_t> all(fRecords.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int32_t(i);
    PlaceChosen(all);
}

int32_t FindRecord(const std::vector<ArrangeRecord>& records, int16_t id) {
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].fId == id) return int32_t(i);
    return -1;
}

void AddLink(ArrangeRecord& r, int32_t other) {
    if (std::find(r.fLinks.begin(), r.fLinks.end(), other) == r.fLinks.end())
        r.fLinks.push_back(other);
}

// --- the relation paths ---

struct RelationGraph {
    Handle fList = nullptr;
    // Per node (0: the starting descriptor when it is no table; 1 to 255: tables): reached,
    // walked, the tables it leads to.
    bool fReached[256] = {};
    std::vector<int32_t> fEdges[256];
};

// The related tables of a descriptor and of its subtables, into edges.
void CollectEdges(Handle d, std::vector<int32_t>& edges, int32_t depth, std::vector<Handle>& path) {
    // The path holds the descriptors above this one, so a subtable that contains itself ends here
    // instead of recursing on. A target can enter the edges several times; the walks over the
    // edges tolerate that through their own marks.
    if (!d || depth > kMaxSubtableDepth) return;
    if (std::find(path.begin(), path.end(), d) != path.end()) return;
    path.push_back(d);
    const int32_t n = DescriptorFieldCount(d);
    for (int32_t i = 1; i <= n; ++i) {
        if (GetFieldType(d, i) == FieldType::kSubtable) {
            CollectEdges(SubtableDescriptor(d, i), edges, depth + 1, path);
            continue;
        }
        const int16_t b = FieldRelatedTable(d, i);
        int16_t steps[kMaxRelationPathDepth];
        // Numbers outside 1 to 255 would not fit the fixed node arrays, and relations along a
        // subtable path are left out.
        if (b > 0 && b < 256 && FieldRelationPath(d, i, steps) == 0) edges.push_back(b);
    }
    path.pop_back();
}

Handle TableDescriptorOf(Handle list, int32_t t) {
    TableEntry* e = list ? GetTableEntry(list, t) : nullptr;
    if (!e) return nullptr;
    uint32_t ref;
    // The reference is copied by bytes, so it need not be aligned within the table entry.
    std::memcpy(&ref, &e->fDescriptor, sizeof ref);
    return FromRef32As<char*>(ref);
}

} // namespace

// --- the editing calls ---

OSErr CreateTable(int16_t file, ConstStr255Param name, bool definitionOnly, int16_t flag, int16_t x,
                  int16_t y, int16_t* newNumber) {
    if (newNumber) *newNumber = 0;
    CurrentFileScope scope(file);
    if (scope.Error() != noErr) return scope.Error();

    Handle list = nullptr;
    int32_t count = 0;
    // A bare definition does not touch the table list, so neither the list nor its limit on tables
    // is checked for it.
    if (!definitionOnly) {
        const OSErr err = ReadTableList(&list, &count);
        if (err != noErr) return err;
        if (count >= kMaxStructureTables) return kErrBadTableNumber;
    }
    // The name as the editor keeps it: at most 31 characters in a 32-byte slot.
    uint8_t slot[kTableNameSlotSize] = {};
    const int32_t length = name ? std::min<int32_t>(name[0], kMaxFieldNameLength) : 0;
    slot[0] = uint8_t(length);
    if (length > 0) std::memcpy(slot + 1, name + 1, size_t(length));

    Handle info = NewHandleClear(kNewFieldDisplayInfoSize);
    if (!info) return memFullErr;
    int16_t infoId = 0;
    OSErr err = AddNewResource(kFieldDisplayInfoType, info, &infoId);
    if (err != noErr) return err;

    Handle definition = NewHandleClear(kTableDescriptorHeaderSize);
    if (!definition) return memFullErr;
    // Measured before the pointer into the definition is taken, because the measurement fetches a
    // resource and may move memory.
    const int16_t width = StructureNameWidth(slot);
    uint8_t* d = Bytes(definition);
    Store16BE(d + kTdDisplayInfoId, uint16_t(infoId));
    // Table numbers start at 1, so a file with four tables gives the new one number 5. A bare
    // definition carries 1.
    Store16BE(d + kTdTableNumber, uint16_t(definitionOnly ? 1 : count + 1));
    Store16BE(d + kTdBox + 0, uint16_t(y));
    Store16BE(d + kTdBox + 2, uint16_t(x));
    Store16BE(d + kTdBox + 4, uint16_t(y + kNewTableBoxHeight));
    Store16BE(d + kTdBox + 6, uint16_t(x + width + kNewTableBoxExtraWidth));
    int16_t definitionId = 0;
    err = AddNewResource(kTableDescriptorType, definition, &definitionId);
    if (err != noErr) return err;

    // In this case newNumber receives the resource id of the definition, not a table number.
    if (definitionOnly) {
        if (newNumber) *newNumber = definitionId;
        return Structure().UpdateFile(file);
    }

    Handle names = Structure().GetCurrentFileResource(kStructureTableNamesType, 0);
    if (!names) return MissingError();
    // Names lie in slots of 32 bytes in table order. With four tables the handle is set to 160
    // bytes and the new name goes to offset 128, so slot and table number stay in step.
    SetHandleSize(names, (count + 1) * kTableNameSlotSize);
    if (MemError() != noErr) return MemError();
    std::memcpy(Bytes(names) + count * kTableNameSlotSize, slot, sizeof slot);
    err = Structure().ChangedResource(names);
    if (err != noErr) return err;

    const int32_t newSize = TableListEntryOffset(count + 1) + kTableListEntrySize;
    // The list grows by at least one entry and is never cut, so any bytes that were already behind
    // the last entry are kept.
    SetHandleSize(list, std::max(newSize, HandleBytes(list) + kTableListEntrySize));
    if (MemError() != noErr) return MemError();
    // Taken after the resize, which may have moved the list.
    uint8_t* p = Bytes(list);
    Store16BE(p, uint16_t(count + 1));
    uint8_t* entry = p + TableListEntryOffset(count + 1);
    std::memset(entry, 0, kTableListEntrySize);
    Store16BE(entry, uint16_t(definitionId));
    entry[12] = flag == 0 ? 1 : 0;
    err = Structure().ChangedResource(list);
    if (err != noErr) return err;
    err = Structure().UpdateFile(file);
    // Set only after the file was updated, so on an error the caller finds 0.
    if (err == noErr && newNumber) *newNumber = int16_t(count + 1);
    return err;
}

OSErr CreateField() {
    return noErr;
}

// Both tables and both fields are checked before the first byte is written, so a refused call
// leaves the source definition unchanged.
OSErr SetRelation(int16_t file, int16_t table, int16_t field, int16_t targetTable,
                  int16_t targetField) {
    CurrentFileScope scope(file);
    if (scope.Error() != noErr) return scope.Error();
    Handle list = nullptr;
    int32_t count = 0;
    OSErr err = ReadTableList(&list, &count);
    if (err != noErr) return err;
    if (table < 1 || table > count || targetTable < 1 || targetTable > count)
        return kErrBadTableNumber;

    Handle target = Structure().GetCurrentFileResource(kTableDescriptorType,
                                                       TableDefinitionId(list, count, targetTable));
    if (!target) return MissingError();
    if (targetField < 1 || StoredFieldCount(target) < targetField) return kErrBadFieldNumber;
    Handle source = Structure().GetCurrentFileResource(kTableDescriptorType,
                                                       TableDefinitionId(list, count, table));
    if (!source) return MissingError();
    if (field < 1 || StoredFieldCount(source) < field) return kErrBadFieldNumber;

    uint8_t* f = Bytes(source) + FieldDescriptorOffset(field);
    if (!IsComparableFieldType(static_cast<FieldType>(f[kFdType]))) return kErrBadFieldNumber;
    Store16BE(f + kFdRelatedTable, uint16_t(targetTable));
    Store16BE(f + kFdRelatedField, uint16_t(targetField));
    f[kFdRelationFlags] |= 0x82;
    // Depth 0 means that the target field belongs to the table itself, so GetFieldRelationTarget
    // follows no path from here.
    Store16BE(f + kFdRelationDepth, 0);
    err = Structure().ChangedResource(source);
    if (err != noErr) return err;
    return Structure().UpdateFile(file);
}

// Answers with the resource id of the target's definition, not with a table number. It reads from
// the current file, so the caller must have made the right one current. The outputs are zeroed
// first and stay 0 when the answer is false.
bool GetFieldRelationTarget(Handle fields, int32_t field, int16_t* targetId, int16_t* targetField) {
    if (targetId) *targetId = 0;
    if (targetField) *targetField = 0;
    const uint8_t* f = StoredField(fields, field);
    if (!f) return false;
    const FieldType type = static_cast<FieldType>(f[kFdType]);
    // A subtable field leads to its subtable as a whole, so the target field stays 0.
    if (type == FieldType::kSubtable) {
        if (targetId) *targetId = LoadS16BE(f + kFdSubtableId);
        return true;
    }
    if (IsVariableFieldType(type)) return false;
    const int16_t table = LoadS16BE(f + kFdRelatedTable);
    int16_t to = LoadS16BE(f + kFdRelatedField);
    if (table <= 0 || to <= 0) return false;
    const int16_t depth = LoadS16BE(f + kFdRelationDepth);
    // The bound keeps the reads of the stored path within its steps.
    if (depth < 0 || depth > kMaxRelationPathDepth) return false;

    Handle list = nullptr;
    int32_t count = 0;
    if (ReadTableList(&list, &count) != noErr || table > count) return false;
    int16_t id = TableDefinitionId(list, count, table);
    // Each step goes through a subtable field into its definition. With table 3, field 4, depth 1
    // and a stored step of 2, field 4 of table 3 must be a subtable; the target is then field 2 of
    // that subtable's definition. Any other field type on the way makes the relation unusable.
    for (int16_t k = 0; k < depth; ++k) {
        Handle d = Structure().GetCurrentFileResource(kTableDescriptorType, id);
        const uint8_t* step = StoredField(d, to);
        if (!step || static_cast<FieldType>(step[kFdType]) != FieldType::kSubtable) return false;
        id = LoadS16BE(step + kFdSubtableId);
        to = LoadS16BE(f + kFdRelationPath + 2 * k);
    }
    if (targetId) *targetId = id;
    if (targetField) *targetField = to;
    return true;
}

OSErr ArrangeTables(int16_t file) {
    CurrentFileScope scope(file);
    if (scope.Error() != noErr) return scope.Error();
    if (!Structure().GetCurrentFileResource(kStructureTableListType, 0)) return MissingError();
    const int32_t n = Structure().CountCurrentFileResources(kTableDescriptorType);
    if (n <= 0) return noErr;

    // Sized once and not changed afterwards, because Arrangement and the loops below hold
    // references into it.
    std::vector<ArrangeRecord> records(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        ArrangeRecord& r = records[size_t(i)];
        r.fDefinition = Structure().GetCurrentFileIndResource(kTableDescriptorType, int16_t(i + 1));
        if (!r.fDefinition || HandleBytes(r.fDefinition) < kTableDescriptorHeaderSize)
            return r.fDefinition ? OSErr(paramErr) : MissingError();
        Structure().GetResourceId(r.fDefinition, &r.fId);
        const uint8_t* d = Bytes(r.fDefinition);
        const int32_t top = LoadS16BE(d + kTdBox), left = LoadS16BE(d + kTdBox + 2);
        const int32_t bottom = LoadS16BE(d + kTdBox + 4), right = LoadS16BE(d + kTdBox + 6);
        // A stored box with its edges reversed counts as having no extent, so the placement never
        // sees a negative size.
        r.fWidth = std::max(0, right - left);
        r.fHeight = std::max(0, bottom - top);
        r.fFieldCount = StoredFieldCount(r.fDefinition);
    }
    for (int32_t i = 0; i < n; ++i) {
        ArrangeRecord& r = records[size_t(i)];
        for (int32_t k = 1; k <= r.fFieldCount; ++k) {
            int16_t id = 0, to = 0;
            if (!GetFieldRelationTarget(r.fDefinition, k, &id, &to)) continue;
            const int32_t t = FindRecord(records, id);
            // A relation to a definition that is not among the records ends the call with noErr
            // before any box has moved.
            if (t < 0) return noErr;
            // A relation within one table still counts as a line, leaving and arriving, but makes
            // no link, so the record does not appear as its own neighbour.
            if (t != i) {
                AddLink(r, t);
                AddLink(records[size_t(t)], i);
            }
            r.fLines.push_back({k, t, to});
            ++r.fLeaving;
            ++records[size_t(t)].fArriving;
        }
    }

    Str255 message = {0};
    GetIndString(message, kArrangeMessageList, kArrangeMessageItem);
    StorageProgressServices().ProgressOpen(message);
    Arrangement arrangement(records);
    arrangement.PlaceAll();
    StorageProgressServices().ProgressClose();

    int32_t minX = records[0].fX, minY = records[0].fY;
    for (const ArrangeRecord& r : records) {
        minX = std::min(minX, r.fX);
        minY = std::min(minY, r.fY);
    }
    // Shifts the whole layout so that the smallest x and the smallest y both become 50. With a
    // smallest x of 930, a box at 1010 is written at 130. Distances between the boxes stay the
    // same.
    for (ArrangeRecord& r : records) {
        const int32_t x = r.fX - minX + kArrangedOrigin;
        const int32_t y = r.fY - minY + kArrangedOrigin;
        uint8_t* d = Bytes(r.fDefinition);
        Store16BE(d + kTdBox + 0, uint16_t(y));
        Store16BE(d + kTdBox + 2, uint16_t(x));
        Store16BE(d + kTdBox + 4, uint16_t(y + r.fHeight));
        Store16BE(d + kTdBox + 6, uint16_t(x + r.fWidth));
        const OSErr err = Structure().ChangedResource(r.fDefinition);
        if (err != noErr) return err;
    }
    return Structure().UpdateFile(file);
}

// --- the relation paths ---

bool MarkTablesOnRelationPaths(Handle tableList, uint8_t tableMask[kTableMaskBytes],
                               uint8_t visited[kTableMaskBytes], Handle descriptor) {
    if (!descriptor) return false;
    // The mask is read inverted: a clear bit means that the table belongs to the set. Tables found
    // on a path are added by clearing their bits, and no bit is set here.
    auto inSet = [&](int32_t t) { return t > 0 && !TestBitInMask(tableMask, t, kTableMaskBytes); };
    auto onPath = [&](int32_t t) { return t > 0 && TestBitInMask(visited, t, kTableMaskBytes); };

    // The tables reached from the start, each walked once (a table already marked visited by
    // the caller is reached but not walked).
    RelationGraph g;
    g.fList = tableList;
    int16_t start = DescriptorTableNumber(descriptor);
    // A starting descriptor without a usable table number becomes node 0, which inSet always
    // refuses, so it can qualify only through a table it leads to.
    if (start < 0 || start > 255) start = 0;
    std::vector<int32_t> pending;
    std::vector<Handle> path;
    g.fReached[start] = true;
    if (!onPath(start)) {
        CollectEdges(descriptor, g.fEdges[start], 0, path);
        pending.push_back(start);
    }
    while (!pending.empty()) {
        const int32_t a = pending.back();
        pending.pop_back();
        for (int32_t b : g.fEdges[a]) {
            if (g.fReached[b]) continue;
            g.fReached[b] = true;
            // A table marked visited stays without edges. It can still be an end of a path if it
            // is in the set, but nothing is followed beyond it.
            if (onPath(b)) continue;
            CollectEdges(TableDescriptorOf(tableList, b), g.fEdges[b], 0, path);
            pending.push_back(b);
        }
    }

    // Backwards from the set: every reached table that leads to a table that reaches it.
    std::vector<int32_t> reverse[256];
    for (int32_t a = 0; a < 256; ++a)
        if (g.fReached[a])
            for (int32_t b : g.fEdges[a])
                reverse[b].push_back(a);
    bool good[256] = {};
    for (int32_t t = 1; t < 256; ++t)
        if (g.fReached[t] && inSet(t)) {
            good[t] = true;
            pending.push_back(t);
        }
    while (!pending.empty()) {
        const int32_t b = pending.back();
        pending.pop_back();
        for (int32_t a : reverse[b])
            if (!good[a]) {
                good[a] = true;
                pending.push_back(a);
            }
    }
    for (int32_t t = 1; t < 256; ++t)
        if (good[t]) ClearBitInMask(tableMask, t, kTableMaskBytes);
    return good[start];
}
