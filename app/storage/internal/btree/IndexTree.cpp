#include "storage/internal/btree/IndexTree.h"

#include <kzmac/KzAssert.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "toolbox/core/StoredFields.h"

namespace {

// One insertion or deletion: the key, the record, the entry coming up, the flag h (insertion:
// an entry comes up; deletion: the page below fell under N), and the pages of the descent.
struct Descent {
    DataFileContext& db;
    const IndexKeyValue& key;
    int32_t record;
    int32_t half;
    int32_t capacity;
    IndexKeyRecord up{};
    bool h = false;
    bool found = false;
    bool failed = false;
    int32_t path[kMaxIndexDepth] = {};
    int32_t depth = 0;
};

bool Failed(Descent& d) {
    if (gIndexProcessState.fReported) d.failed = true;
    return d.failed;
}

bool OnPath(const Descent& d, int32_t p) {
    for (int32_t k = 0; k < d.depth; ++k)
        if (d.path[k] == p) return true;
    return false;
}

void Damaged(Descent& d) {
    ReportDamagedIndex();
    d.failed = true;
}

// Enters page p of the descent: false (damaged) past 12 levels or for a page met before.
bool Enter(Descent& d, int32_t p) {
    if (d.depth >= kMaxIndexDepth || OnPath(d, p)) {
        Damaged(d);
        return false;
    }
    d.path[d.depth++] = p;
    return true;
}

void Leave(Descent& d) {
    --d.depth;
}

int32_t Count(Handle page) {
    return IndexPageHead(page)->fKeyCount;
}

IndexKeyRecord Entry(Handle page, int32_t n) {
    IndexKeyRecord r;
    GetIndexEntry(page, n, &r);
    return r;
}

// The link left of entry n + 1: the leftmost child for n = 0, else entry n's child.
int32_t ChildAt(Handle page, int32_t n) {
    return n == 0 ? IndexPageHead(page)->fLeftChild : Entry(page, n).fChild;
}

// Binary search for the pair: R (0: left of the first entry), whether it stands in the page and
// then where.
void Search(const Descent& d, Handle page, int32_t* r, bool* found, int32_t* at) {
    int32_t low = 1;
    int32_t high = Count(page);
    int32_t mid = 0;
    uint8_t result = 0xFF;
    while (high >= low && result != kKeyEqual) {
        mid = (low + high) / 2;
        result = CompareKeyWithEntry(d.key, Entry(page, mid), d.record, true);
        if (result == kKeyEqual || result == kKeySmaller) high = mid - 1;
        if (result == kKeyEqual || result == kKeyGreater) low = mid + 1;
    }
    *r = high;
    *found = low - high == 2;
    *at = mid;
}

// --- insertion ---

void InsertEntryOrSplit(Descent& d, int32_t p, Handle page, int32_t r) {
    const IndexKeyRecord u = d.up;
    const int32_t n = d.half;
    if (Count(page) < d.capacity) {
        d.h = false;
        if (!InsertIndexEntry(page, r + 1, u)) return;
        PlaceIndexPage(d.db, p, page);
        return;
    }
    // Split: the right page receives the upper half; v goes up.
    int32_t q = -1;
    Handle right = NewIndexPage(d.db, &q);
    if (!right) return;
    IndexKeyRecord v;
    bool ok = true;
    int32_t first = n + 1;
    if (r < n) {
        // u takes its place among the first N entries; the old entry N goes up.
        ok = InsertIndexEntry(page, r + 1, u);
        v = Entry(page, n + 1);
        first = n + 2;
    } else if (r == n) {
        v = u;
    } else {
        v = Entry(page, n + 1);
        first = n + 2;
    }
    const int32_t last = Count(page);
    for (int32_t i = first; ok && i <= last; ++i) {
        if (r > n && i == r + 1) ok = AppendIndexEntry(right, u);
        if (ok) ok = AppendIndexEntry(right, Entry(page, i));
    }
    if (ok && r > n && r == last) ok = AppendIndexEntry(right, u);
    if (!ok) {
        // The full page stays as it was and the key is not inserted.
        if (r < n && Count(page) > d.capacity) DeleteIndexEntry(page, r + 1);
        FreeIndexPage(d.db, q, &right);
        d.failed = true;
        return;
    }
    TruncateIndexPage(page, n);
    IndexPageHead(right)->fLeftChild = v.fChild;
    v.fChild = q;
    PlaceIndexPage(d.db, q, right);
    ReleaseIndexPage(&right);
    if (Failed(d)) return;
    d.up = v;
    PlaceIndexPage(d.db, p, page);
}

void InsertKeyBelow(Descent& d, int32_t p) {
    if (p == -1) {
        d.h = true;
        MakeIndexKeyRecord(d.key, d.record, -1, &d.up);
        return;
    }
    if (!Enter(d, p)) return;
    Handle page = LoadIndexPage(d.db, p);
    if (page) {
        int32_t r = 0, at = 0;
        bool found = false;
        Search(d, page, &r, &found, &at);
        InsertKeyBelow(d, ChildAt(page, r));
        if (!Failed(d) && d.h) InsertEntryOrSplit(d, p, page, r);
        ReleaseIndexPage(&page);
    } else {
        d.failed = true;
    }
    Leave(d);
}

// After the descent from root: when an entry still comes up, a new root holds it.
void GrowRoot(Descent& d, int32_t* root) {
    if (Failed(d) || !d.h) return;
    int32_t r = -1;
    Handle page = NewIndexPage(d.db, &r);
    if (!page) return;
    IndexPageHead(page)->fLeftChild = *root;
    if (SetIndexEntry(page, 1, d.up)) {
        PlaceIndexPage(d.db, r, page);
        if (!Failed(d)) *root = r;
    }
    ReleaseIndexPage(&page);
}

// --- deletion ---

void FreePage(Descent& d, int32_t p, Handle* page) {
    FreeIndexPage(d.db, p, page);
}

// Page a (at position s of parent's links) fell to N - 1 entries: borrow from a sibling or
// merge with it.
void MendUnderflow(Descent& d, int32_t parentNumber, Handle parent, int32_t a, int32_t s) {
    const int32_t n = d.half;
    const int32_t parentCount = Count(parent);
    if (parentCount == 0 || a == parentNumber || OnPath(d, a)) {
        Damaged(d);
        return;
    }
    const bool right = s < parentCount;
    const int32_t b = right ? Entry(parent, s + 1).fChild : ChildAt(parent, s - 1);
    if (b == -1 || b == a || b == parentNumber || OnPath(d, b)) {
        Damaged(d);
        return;
    }
    Handle pa = LoadIndexPage(d.db, a);
    if (!pa) {
        d.failed = true;
        return;
    }
    Handle pb = LoadIndexPage(d.db, b);
    if (!pb) {
        d.failed = true;
        ReleaseIndexPage(&pa);
        return;
    }
    const int32_t countB = Count(pb);
    const int32_t k = (countB - n + 1) / 2;
    bool ok = true;
    if (right) {
        IndexKeyRecord separator = Entry(parent, s + 1);
        separator.fChild = IndexPageHead(pb)->fLeftChild;
        ok = AppendIndexEntry(pa, separator);
        if (k > 0) {
            for (int32_t j = 1; ok && j < k; ++j)
                ok = AppendIndexEntry(pa, Entry(pb, j));
            IndexKeyRecord e = Entry(pb, k);
            IndexPageHead(pb)->fLeftChild = e.fChild;
            e.fChild = b;
            if (ok) ok = SetIndexEntry(parent, s + 1, e);
            if (ok) {
                for (int32_t j = 1; j <= k; ++j)
                    DeleteIndexEntry(pb, 1);
            }
            d.h = false;
        } else {
            for (int32_t j = 1; ok && j <= countB; ++j)
                ok = AppendIndexEntry(pa, Entry(pb, j));
            if (ok) {
                DeleteIndexEntry(parent, s + 1);
                FreePage(d, b, &pb);
                d.h = Count(parent) < n;
            }
        }
    } else {
        IndexKeyRecord separator = Entry(parent, s);
        separator.fChild = IndexPageHead(pa)->fLeftChild;
        if (k > 0) {
            ok = InsertIndexEntry(pa, 1, separator);
            for (int32_t j = countB; ok && j >= countB - k + 2; --j)
                ok = InsertIndexEntry(pa, 1, Entry(pb, j));
            IndexKeyRecord e = Entry(pb, countB - k + 1);
            if (ok) {
                IndexPageHead(pa)->fLeftChild = e.fChild;
                e.fChild = a;
                ok = SetIndexEntry(parent, s, e);
            }
            if (ok) TruncateIndexPage(pb, countB - k);
            d.h = false;
        } else {
            ok = AppendIndexEntry(pb, separator);
            const int32_t countA = Count(pa);
            for (int32_t j = 1; ok && j <= countA; ++j)
                ok = AppendIndexEntry(pb, Entry(pa, j));
            if (ok) {
                DeleteIndexEntry(parent, parentCount);
                FreePage(d, a, &pa);
                d.h = Count(parent) < n;
            }
        }
    }
    if (!ok || Failed(d)) {
        d.failed = true;
    } else {
        PlaceIndexPage(d.db, parentNumber, parent);
        if (pa && !Failed(d)) PlaceIndexPage(d.db, a, pa);
        if (pb && !Failed(d)) PlaceIndexPage(d.db, b, pb);
    }
    ReleaseIndexPage(&pa);
    ReleaseIndexPage(&pb);
}

// Replaces the found entry (entry at of page foundPage) by the rightmost entry below q.
void TakeRightmostEntry(Descent& d, int32_t q, int32_t foundNumber, Handle foundPage, int32_t at) {
    if (!Enter(d, q)) return;
    Handle page = LoadIndexPage(d.db, q);
    if (!page) {
        d.failed = true;
        Leave(d);
        return;
    }
    const int32_t n = Count(page);
    if (n == 0) {
        Damaged(d);
    } else {
        IndexKeyRecord last = Entry(page, n);
        if (last.fChild == -1) {
            last.fChild = Entry(foundPage, at).fChild;
            if (SetIndexEntry(foundPage, at, last)) {
                PlaceIndexPage(d.db, foundNumber, foundPage);
                if (!Failed(d)) {
                    DeleteIndexEntry(page, n);
                    d.h = Count(page) < d.half;
                    PlaceIndexPage(d.db, q, page);
                }
            } else {
                d.failed = true;
            }
        } else {
            TakeRightmostEntry(d, last.fChild, foundNumber, foundPage, at);
            if (!Failed(d) && d.h) MendUnderflow(d, q, page, last.fChild, n);
        }
    }
    ReleaseIndexPage(&page);
    Leave(d);
}

void DeleteKeyBelow(Descent& d, int32_t p) {
    if (p == -1) {
        d.h = false;
        return;
    }
    if (!Enter(d, p)) return;
    Handle page = LoadIndexPage(d.db, p);
    if (!page) {
        d.failed = true;
        Leave(d);
        return;
    }
    int32_t r = 0, at = 0;
    bool found = false;
    Search(d, page, &r, &found, &at);
    if (!found) {
        const int32_t child = ChildAt(page, r);
        DeleteKeyBelow(d, child);
        if (!Failed(d) && d.h) MendUnderflow(d, p, page, child, r);
    } else {
        d.found = true;
        if (Entry(page, at).fChild == -1) {
            DeleteIndexEntry(page, at);
            d.h = Count(page) < d.half;
            PlaceIndexPage(d.db, p, page);
        } else {
            const int32_t child = ChildAt(page, r);
            TakeRightmostEntry(d, child, p, page, at);
            if (!Failed(d) && d.h) MendUnderflow(d, p, page, child, r);
        }
    }
    ReleaseIndexPage(&page);
    Leave(d);
}

// After the descent from root: an empty root gives its place to its only child.
void ShrinkRoot(Descent& d, int32_t* root) {
    if (Failed(d) || !d.h || *root == -1) return;
    Handle page = LoadIndexPage(d.db, *root);
    if (!page) return;
    if (Count(page) > 0) {
        ReleaseIndexPage(&page);
        return;
    }
    const int32_t child = IndexPageHead(page)->fLeftChild;
    FreeIndexPage(d.db, *root, &page);
    if (!Failed(d)) *root = child;
}

// Copies of the pair in the tree below p (pages loaded without counting).
int64_t CountCopiesBelow(Descent& d, int32_t p) {
    if (p == -1 || Failed(d) || !Enter(d, p)) return 0;
    Handle page = LoadIndexPageQuietly(d.db, p);
    if (!page) {
        d.failed = true;
        Leave(d);
        return 0;
    }
    const int32_t n = Count(page);
    // The first entry not below the pair.
    int32_t low = 1, high = n;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        if (CompareKeyWithEntry(d.key, Entry(page, mid), d.record, true) == kKeyGreater)
            low = mid + 1;
        else
            high = mid - 1;
    }
    std::vector<int32_t> children;
    int64_t copies = 0;
    bool stopped = false;
    for (int32_t j = low; j <= n; ++j) {
        const IndexKeyRecord e = Entry(page, j);
        const uint8_t c = CompareKeyWithEntry(d.key, e, d.record, true);
        children.push_back(ChildAt(page, j - 1));
        if (c == kKeyEqual) ++copies;
        if (c == kKeySmaller) {
            stopped = true;
            break;
        }
    }
    if (!stopped) children.push_back(ChildAt(page, n));
    ReleaseIndexPage(&page);
    for (int32_t child : children)
        copies += CountCopiesBelow(d, child);
    Leave(d);
    return copies;
}

Descent MakeDescent(DataFileContext& db, const IndexKeyValue& key, int32_t record) {
    const int32_t capacity = gIndexProcessState.fCapacity;
    return Descent{db, key, record, capacity / 2, capacity};
}

bool CurrentIndexOk(DataFileContext& db) {
    const bool ok = CurrentIndexDescriptor(db) != nullptr;
    KZ_ASSERT(ok, "the tree code runs inside BeginIndexAccess and EndIndexAccess");
    return ok;
}

} // namespace

void SetIndexBuildState(DataFileContext& db, int16_t index, int32_t position) {
    db.fIndexBuilder.fBuildIndex = index;
    db.fIndexBuilder.fBuildPosition = position;
}

int16_t IndexBeingBuilt(const DataFileContext& db) {
    return db.fIndexBuilder.fBuildIndex;
}

int32_t IndexBuildPosition(const DataFileContext& db) {
    return db.fIndexBuilder.fBuildPosition;
}

void IndexInsertKey(DataFileContext& db, const IndexKeyValue& key, int32_t record) {
    gIndexProcessState.fReported = 0;
    if (!CurrentIndexOk(db)) return;
    const int16_t index = CurrentIndexNumber();
    Descent d = MakeDescent(db, key, record);
    if (StorageProcessServices().TransactionOpen()) {
        TransactionIndexState* t = GetTransactionIndexState(index);
        if (!t && (!EnsureTransactionIndexStates(IndexDescriptorCount(db.fIndexDescriptors)) ||
                   !(t = GetTransactionIndexState(index)))) {
            ReportIndexError(memFullErr, false);
            return;
        }
        SetIndexPrivateMode(true);
        int32_t root = t->fAddedRoot;
        InsertKeyBelow(d, root);
        GrowRoot(d, &root);
        GetTransactionIndexState(index)->fAddedRoot = root;
        SetIndexPrivateMode(false);
        return;
    }
    if (index == IndexBeingBuilt(db) && record > IndexBuildPosition(db)) return;
    int32_t root = CurrentIndexDescriptor(db)->fRoot;
    InsertKeyBelow(d, root);
    GrowRoot(d, &root);
    CurrentIndexDescriptor(db)->fRoot = root;
}

void IndexDeleteKey(DataFileContext& db, const IndexKeyValue& key, int32_t record) {
    gIndexProcessState.fReported = 0;
    if (!CurrentIndexOk(db)) return;
    const int16_t index = CurrentIndexNumber();
    if (StorageProcessServices().TransactionOpen()) {
        TransactionIndexState* t = GetTransactionIndexState(index);
        if (!t && (!EnsureTransactionIndexStates(IndexDescriptorCount(db.fIndexDescriptors)) ||
                   !(t = GetTransactionIndexState(index)))) {
            ReportIndexError(memFullErr, false);
            return;
        }
        SetIndexPrivateMode(true);
        Descent d = MakeDescent(db, key, record);
        int32_t root = t->fAddedRoot;
        DeleteKeyBelow(d, root);
        ShrinkRoot(d, &root);
        GetTransactionIndexState(index)->fAddedRoot = root;
        if (!d.failed && !d.found && record < kTemporaryRecordBase) {
            // A shared entry goes to the removed-keys tree while the shared tree holds more
            // copies of the pair than that tree.
            Descent count = MakeDescent(db, key, record);
            SetIndexPrivateMode(false);
            const int64_t shared = CountCopiesBelow(count, CurrentIndexDescriptor(db)->fRoot);
            SetIndexPrivateMode(true);
            const int64_t removed =
                count.failed
                    ? 0
                    : CountCopiesBelow(count, GetTransactionIndexState(index)->fRemovedRoot);
            if (!count.failed && shared > removed) {
                Descent add = MakeDescent(db, key, record);
                int32_t removedRoot = GetTransactionIndexState(index)->fRemovedRoot;
                InsertKeyBelow(add, removedRoot);
                GrowRoot(add, &removedRoot);
                GetTransactionIndexState(index)->fRemovedRoot = removedRoot;
            }
        }
        SetIndexPrivateMode(false);
        return;
    }
    if (index == IndexBeingBuilt(db) && record > IndexBuildPosition(db)) return;
    Descent d = MakeDescent(db, key, record);
    int32_t root = CurrentIndexDescriptor(db)->fRoot;
    DeleteKeyBelow(d, root);
    ShrinkRoot(d, &root);
    CurrentIndexDescriptor(db)->fRoot = root;
}

// --- the checker ---

namespace {

struct Checker {
    DataFileContext& db;
    const IndexTreeCheck& check;
    IndexTreeRuleBreak* found;
    IndexTreeCensus census;
    int16_t index;
    uint8_t keyType;
    int32_t half;
    int32_t capacity;
    bool isPrivate;
    // Pages reached, by number (private trees: by number - 262,144).
    std::vector<uint8_t> seen;
    int32_t leafDepth = -1;
    bool visit = true;
    // Pages come from their stored images (B1 and the walk's own guards alone are checked).
    const IndexImageTree* images = nullptr;
    // The page the walk is at.
    int32_t page = -1;
    // Buffers kept from page to page: the image being read, and the entries of the page the
    // walk is in at each depth (a page's entries stay in place while its subtrees are walked).
    std::vector<uint8_t> image = {};
    std::vector<std::vector<IndexKeyRecord>> levels = {};
};

bool Broken(Checker& c, const char* rule, const std::string& where) {
    if (c.found) {
        c.found->fRule = rule;
        c.found->fWhere = "index " + std::to_string(c.index) + ": " + where;
        c.found->fPage = c.page;
    }
    return false;
}

// The entries of page p read from its stored image into the first *n of entries (grown to hold
// them), its left link into *left, without making a page of it; false when the image cannot be
// read or breaks P1 to P5.
bool LoadImageEntries(Checker& c, int32_t p, std::vector<IndexKeyRecord>& entries, int32_t* n,
                      int32_t* left) {
    const IndexImageTree& t = *c.images;
    int32_t space = 0;
    int32_t size = 0;
    const uint8_t* bytes = t.fView ? t.fView(p, size, space) : nullptr;
    if (!bytes) {
        std::vector<uint8_t>& image = c.image;
        if (!t.fRead || !t.fRead(p, image, space)) return false;
        if (image.size() > size_t(INT32_MAX)) return false;
        bytes = image.data();
        size = int32_t(image.size());
    }
    if (size < kIndexImageHeadSize) return false;
    if (CheckIndexPageImage(bytes, size, t.fNative, t.fKeyType, t.fCapacity, t.fPageCount, space) !=
        noErr)
        return false;
    const uint8_t* count = bytes + 2;
    *n = t.fNative ? LoadS16Native(count) : int16_t(__builtin_bswap16(LoadU16Native(count)));
    *left =
        t.fNative ? LoadS32Native(bytes + 4) : int32_t(__builtin_bswap32(LoadU32Native(bytes + 4)));
    if (entries.size() < size_t(*n)) entries.resize(size_t(*n));
    for (int32_t i = 1; i <= *n; ++i)
        GetIndexImageEntry(bytes, t.fNative, t.fKeyType, i, &entries[size_t(i - 1)]);
    return true;
}

// Two entries of the same key compared by their records.
uint8_t CompareRecords(int32_t a, int32_t b) {
    if (a == -1 || a == b) return kKeyEqual;
    return a < b ? kKeySmaller : kKeyGreater;
}

// Two text entries compared as pairs, by their records and their keys of at most
// kIndexAlphaKeyMax characters (a length, then the characters), where they lie.
uint8_t CompareTextPairs(int32_t recordA, const uint8_t* a, int32_t recordB, const uint8_t* b) {
    // Texts of the same bytes are equal in every sort order: the records decide. (Neighbouring
    // keys of a text index are often the same.)
    if (a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0)
        return CompareRecords(recordA, recordB);
    // Texts that need no cutting to 80 characters are compared as they stand, as the entry
    // comparison would compare its copies of them.
    const uint8_t result = IndexTextServices().CompareKeyTexts(a, b, 0);
    return result != kKeyEqual ? result : CompareRecords(recordA, recordB);
}

// Two entries of long keys compared as pairs.
uint8_t CompareLongPairs(int32_t recordA, int32_t a, int32_t recordB, int32_t b) {
    if (a != b) return a > b ? kKeyGreater : kKeySmaller;
    return CompareRecords(recordA, recordB);
}

// a compared with b as pairs: 0, 1 (a greater) or 2.
uint8_t ComparePairs(const IndexKeyRecord& a, const IndexKeyRecord& b, uint8_t keyType) {
    if (keyType == kKeyTypeAlpha && a.fKey.fAlpha[0] <= kIndexAlphaKeyMax &&
        b.fKey.fAlpha[0] <= kIndexAlphaKeyMax)
        return CompareTextPairs(a.fRecord, a.fKey.fAlpha, b.fRecord, b.fKey.fAlpha);
    // Longer texts of the same bytes up to the 80th character are equal too.
    if (keyType == kKeyTypeAlpha) {
        const int32_t length = std::min<int32_t>(a.fKey.fAlpha[0], kIndexAlphaKeyMax);
        if (length == std::min<int32_t>(b.fKey.fAlpha[0], kIndexAlphaKeyMax) &&
            std::memcmp(a.fKey.fAlpha + 1, b.fKey.fAlpha + 1, size_t(length)) == 0) {
            if (a.fRecord == -1 || a.fRecord == b.fRecord) return kKeyEqual;
            return a.fRecord < b.fRecord ? kKeySmaller : kKeyGreater;
        }
    }
    // Whole numbers compare as the entry comparison compares them, without making a search
    // value of the key first (most indexes hold numbers; this runs for every entry).
    if (keyType == kKeyTypeLongInteger || keyType == kKeyTypeTime || keyType == kKeyTypeInteger ||
        keyType == kKeyTypeBoolean) {
        const bool wide = keyType == kKeyTypeLongInteger || keyType == kKeyTypeTime;
        const int32_t x = wide ? a.fKey.fLong : a.fKey.fShort;
        const int32_t y = wide ? b.fKey.fLong : b.fKey.fShort;
        if (x != y) return x > y ? kKeyGreater : kKeySmaller;
        if (a.fRecord == -1 || a.fRecord == b.fRecord) return kKeyEqual;
        return a.fRecord < b.fRecord ? kKeySmaller : kKeyGreater;
    }
    IndexKeyValue value;
    IndexKeyValueOfRecord(a, keyType, &value);
    return CompareKeyWithEntry(value, b, a.fRecord, true);
}

bool AboveRight(const IndexKeyRecord& e, const IndexKeyRecord* high, uint8_t keyType) {
    return high && ComparePairs(e, *high, keyType) == kKeyGreater;
}

// B1 within a page: each entry not below the one before it (the first not below low) and none
// above high; the first entry that breaks either is the one reported. Entries that keep their
// order rise, so only the last of a rising run needs comparing with high: when it is not above
// it, none before it is. Real keys are compared entry by entry with high, as a NaN key would
// make that conclusion wrong.
bool EntriesBetween(Checker& c, const std::vector<IndexKeyRecord>& entries, int32_t n,
                    const IndexKeyRecord* low, const IndexKeyRecord* high, const std::string& at) {
    const bool everyEntry = c.keyType == kKeyTypeReal;
    // The first entry of [0, end) above high, when they rise; n when none.
    auto firstAbove = [&](int32_t end) {
        if (end == 0 || !AboveRight(entries[size_t(end - 1)], high, c.keyType)) return n;
        for (int32_t j = 0; j < end; ++j)
            if (AboveRight(entries[size_t(j)], high, c.keyType)) return j;
        return n;
    };
    auto above = [&](int32_t j) {
        return Broken(c, "B1", at + ": entry " + std::to_string(j + 1) + " above its right");
    };
    for (int32_t i = 0; i < n; ++i) {
        const IndexKeyRecord& e = entries[size_t(i)];
        const IndexKeyRecord* before = i == 0 ? low : &entries[size_t(i - 1)];
        if (before && ComparePairs(e, *before, c.keyType) == kKeySmaller) {
            const int32_t j = everyEntry ? n : firstAbove(i);
            if (j < i) return above(j);
            return Broken(c, "B1", at + ": entry " + std::to_string(i + 1) + " below its left");
        }
        if (everyEntry && AboveRight(e, high, c.keyType)) return above(i);
    }
    const int32_t j = everyEntry ? n : firstAbove(n);
    return j < n ? above(j) : true;
}

bool CheckHeader(Checker& c, int32_t p, Handle page, const std::string& at) {
    const IndexPageHeader* h = IndexPageHead(page);
    if (h->fKeyType != c.keyType)
        return Broken(c, "B6", at + ": key type " + std::to_string(h->fKeyType));
    const int32_t n = h->fKeyCount;
    if (n < 0 || n > c.capacity) return Broken(c, "B6", at + ": " + std::to_string(n) + " entries");
    const int32_t table = IndexPageTableSize(page);
    if (c.keyType == kKeyTypeAlpha && (table < kIndexAlphaTableStart + 2 * n || table % 2 != 0))
        return Broken(c, "B6", at + ": offset table of " + std::to_string(table));
    if (kIndexPageHeaderSize + table + int32_t{h->fDataSize} > CacheGetHandleSize(page))
        return Broken(c, "B6", at + ": block of " + std::to_string(CacheGetHandleSize(page)));
    int32_t sum = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (IndexEntryOffset(page, i) != sum)
            return Broken(c, "B6", at + ": entry " + std::to_string(i) + " out of place");
        if (sum + kIndexEntryHeadSize + 1 > h->fDataSize && c.keyType == kKeyTypeAlpha)
            return Broken(c, "B6", at + ": entry " + std::to_string(i) + " past the data");
        sum += IndexStoredEntrySize(IndexEntryAddress(page, i), c.keyType);
    }
    if (sum != h->fDataSize)
        return Broken(c, "B6",
                      at + ": data size " + std::to_string(h->fDataSize) + " for " +
                          std::to_string(sum));
    if (!c.isPrivate && h->fUsage >= 0) {
        DataAddress a = 0;
        int32_t size = 0;
        if (PeekIndexPageAddress(c.db, p, c.index, &a, &size) != noErr || a <= 0)
            return Broken(c, "B4", at + ": no data address");
        if (h->fDiskAddress != a)
            return Broken(c, "B6",
                          at + ": disk address " + std::to_string(h->fDiskAddress) + " for " +
                              std::to_string(a));
    }
    return true;
}

// Walks the subtree of p at depth (1 for the root), its entries between low and high.
bool Walk(Checker& c, int32_t p, int32_t depth, const IndexKeyRecord* low,
          const IndexKeyRecord* high, bool root) {
    const std::string at = "page " + std::to_string(p);
    c.page = p;
    if (depth > kMaxIndexDepth) return Broken(c, "B5", at + " at depth " + std::to_string(depth));
    const int64_t slot = c.isPrivate ? int64_t{p} - kFirstPrivateIndexPage : p;
    if (slot < 0 || slot >= int64_t(c.seen.size()))
        return Broken(c, "B4", at + " outside the pages");
    if (c.seen[size_t(slot)]) return Broken(c, "B4", at + " reached twice");
    c.seen[size_t(slot)] = 1;
    // The entries of the page at this depth: the first n of the list, which only grows, so that
    // they stay in place while the subtrees below are walked.
    std::vector<IndexKeyRecord>& entries = c.levels[size_t(depth)];
    int32_t n = 0;
    int32_t left = -1;
    if (c.images && c.images->fLeaf) {
        if (const IndexLeafSummary* leaf = c.images->fLeaf(p)) {
            // The same comparisons as for its entries: the first with the bound on the left, each
            // with the one before it, the last with the bound on the right.
            const int32_t count = leaf->fCount;
            if (count > 0 && ((low && ComparePairs(leaf->fFirst, *low, c.keyType) == kKeySmaller) ||
                              !leaf->fRising || AboveRight(leaf->fLast, high, c.keyType)))
                return Broken(c, "B1", at + ": entries out of order");
            ++c.census.fPages;
            c.census.fEntries += count;
            return true;
        }
    }
    if (c.images) {
        // An image passed P1 to P5 before its entries were read.
        if (!LoadImageEntries(c, p, entries, &n, &left))
            return Broken(c, "B6", at + " cannot be loaded");
    } else {
        Handle page = LoadIndexPageQuietly(c.db, p);
        if (!page) return Broken(c, "B6", at + " cannot be loaded");
        const bool ok = CheckHeader(c, p, page, at);
        left = IndexPageHead(page)->fLeftChild;
        if (ok) {
            n = std::max(Count(page), 0);
            if (entries.size() < size_t(n)) entries.resize(size_t(n));
            for (int32_t i = 1; i <= n; ++i)
                GetIndexEntry(page, i, &entries[size_t(i - 1)]);
        }
        ReleaseIndexPage(&page);
        if (!ok) return false;
    }
    ++c.census.fPages;
    c.census.fEntries += n;
    if (!c.images && (root ? n < 1 : n < (c.check.fAllowUnderfull ? 1 : c.half)))
        return Broken(c, "B2", at + " holds " + std::to_string(n));
    const bool leaf = left == -1;
    if (!c.images)
        for (int32_t i = 0; i < n; ++i)
            if ((entries[size_t(i)].fChild == -1) != leaf)
                return Broken(c, "B3", at + " mixes leaf and inner links");
    if (leaf && !c.images) {
        if (c.leafDepth == -1) c.leafDepth = depth;
        if (c.leafDepth != depth)
            return Broken(c, "B3",
                          at + ": a leaf at depth " + std::to_string(depth) + ", others at " +
                              std::to_string(c.leafDepth));
    }
    c.page = p;
    if (!EntriesBetween(c, entries, n, low, high, at)) return false;
    for (int32_t i = 0; i <= n; ++i) {
        const int32_t child = i == 0 ? left : entries[size_t(i - 1)].fChild;
        if (i > 0 && c.visit && c.check.fVisit)
            c.check.fVisit(entries[size_t(i - 1)], c.check.fContext);
        if (child == -1) continue;
        const IndexKeyRecord* lo = i == 0 ? low : &entries[size_t(i - 1)];
        const IndexKeyRecord* hi = i == n ? high : &entries[size_t(i)];
        if (!Walk(c, child, depth + 1, lo, hi, false)) return false;
    }
    return true;
}

bool WalkTree(Checker& c, int32_t root) {
    c.leafDepth = -1;
    // One list of entries for each depth a walk may reach (B5 stops it below that), made before
    // the walk so that none moves while the pages above hold theirs.
    c.levels.resize(size_t(kMaxIndexDepth) + 1);
    if (root != -1 && !Walk(c, root, 1, nullptr, nullptr, true)) return false;
    c.census.fDepth = std::max(c.census.fDepth, c.leafDepth < 0 ? 0 : c.leafDepth);
    return true;
}

} // namespace

bool CheckIndexTree(DataFileContext& db, const IndexTreeCheck& check, IndexTreeRuleBreak* found,
                    IndexTreeCensus* census) {
    const IndexDescriptor* d = CurrentIndexDescriptor(db);
    Checker c{db, check, found, {}, CurrentIndexNumber(), 0, 0, 0, false, {}};
    if (!d) return Broken(c, "B4", "no index held");
    c.keyType = d->fKeyType;
    c.capacity = gIndexProcessState.fCapacity;
    c.half = c.capacity / 2;
    const int32_t pageCount = d->fPageCount;
    if (pageCount < 0 || pageCount > kMaxIndexPages)
        return Broken(c, "B4", "page count " + std::to_string(pageCount));
    c.seen.assign(size_t(pageCount), 0);
    const int32_t root = d->fRoot;
    const int32_t freeHead = d->fFreeHead;
    const bool privateMode = gIndexProcessState.fPrivateMode != 0;
    SetIndexPrivateMode(false);
    bool ok = WalkTree(c, root);
    // The free-page chain.
    for (int32_t p = freeHead, steps = 0; ok && p != -1; ++steps) {
        const std::string at = "free page " + std::to_string(p);
        c.page = p;
        if (p < 0 || p >= pageCount || steps >= pageCount) {
            ok = Broken(c, "B4", at + " outside the pages");
            break;
        }
        if (c.seen[size_t(p)]) {
            ok = Broken(c, "B4", at + " reached twice");
            break;
        }
        c.seen[size_t(p)] = 1;
        ++c.census.fFreePages;
        DataAddress link = 0;
        int32_t size = 0;
        if (PeekIndexPageAddress(db, p, c.index, &link, &size) != noErr || link >= 0 || size != 0) {
            ok = Broken(c, "B4", at + " is not free: " + std::to_string(link));
            break;
        }
        p = link == kFreePageChainEnd ? -1 : -link;
    }
    for (int32_t p = 0; ok && p < pageCount; ++p)
        if (!c.seen[size_t(p)]) {
            c.page = p;
            ok = Broken(c, "B4", "page " + std::to_string(p) + " lost");
        }
    SetIndexPrivateMode(privateMode);
    if (census) *census = c.census;
    return ok;
}

bool CheckPrivateIndexTree(DataFileContext& db, bool added, const IndexTreeCheck& check,
                           IndexTreeRuleBreak* found, IndexTreeCensus* census) {
    const IndexDescriptor* d = CurrentIndexDescriptor(db);
    Checker c{db, check, found, {}, CurrentIndexNumber(), 0, 0, 0, true, {}};
    const TransactionIndexState* t = GetTransactionIndexState(c.index);
    if (!d || !t) return Broken(c, "B4", "no transaction trees");
    c.keyType = d->fKeyType;
    c.capacity = gIndexProcessState.fCapacity;
    c.half = c.capacity / 2;
    const int32_t addedRoot = t->fAddedRoot;
    const int32_t removedRoot = t->fRemovedRoot;
    const int32_t slots = PrivateIndexPageSlots(c.index);
    c.seen.assign(size_t(slots), 0);
    const bool privateMode = gIndexProcessState.fPrivateMode != 0;
    SetIndexPrivateMode(true);
    IndexTreeCensus mine;
    c.visit = added;
    bool ok = WalkTree(c, addedRoot);
    if (added) mine = c.census;
    c.census = IndexTreeCensus{};
    c.visit = !added;
    if (ok) ok = WalkTree(c, removedRoot);
    if (!added) mine = c.census;
    for (int32_t s = 0; ok && s < slots; ++s)
        if (FindPrivateIndexPage(c.index, kFirstPrivateIndexPage + s) && !c.seen[size_t(s)])
            ok = Broken(c, "B4",
                        "private page " + std::to_string(kFirstPrivateIndexPage + s) + " lost");
    SetIndexPrivateMode(privateMode);
    if (census) *census = mine;
    return ok;
}

bool CheckIndexKeyOrder(DataFileContext& db, const IndexImageTree& tree,
                        IndexTreeRuleBreak* found) {
    static const IndexTreeCheck kOrderOnly;
    Checker c{db, kOrderOnly, found, {}, tree.fIndex, tree.fKeyType, 0, tree.fCapacity, false, {}};
    c.images = &tree;
    c.visit = false;
    if (tree.fPageCount < 0 || tree.fPageCount > kMaxIndexPages)
        return Broken(c, "B4", "page count " + std::to_string(tree.fPageCount));
    c.seen.assign(size_t(tree.fPageCount), 0);
    return WalkTree(c, tree.fRoot);
}

bool SummarizeIndexLeafImage(const uint8_t* image, bool native, uint8_t keyType,
                             IndexLeafSummary* out) {
    if (keyType == kKeyTypeReal) return false;
    const auto load32 = [native](const uint8_t* p) {
        return native ? LoadS32Native(p) : int32_t(__builtin_bswap32(LoadU32Native(p)));
    };
    if (load32(image + 4) != -1) return false;
    const uint8_t* count = image + 2;
    const int32_t n =
        native ? LoadS16Native(count) : int16_t(__builtin_bswap16(LoadU16Native(count)));
    out->fCount = std::max(n, 0);
    out->fRising = true;
    // Text and long keys of an image in the host's order are compared where they lie; only the
    // first and last entries are decoded. A text longer than 80 characters is compared as its
    // decoded copy, cut to 80, by the loop below.
    if (native &&
        (keyType == kKeyTypeAlpha || keyType == kKeyTypeLongInteger || keyType == kKeyTypeTime)) {
        const bool text = keyType == kKeyTypeAlpha;
        const uint8_t* entries = image + kIndexImageHeadSize;
        const uint8_t* offsets = entries + LoadS16Native(image);
        const int32_t fixed = text ? 0 : IndexFixedEntrySize(keyType);
        const uint8_t* before = nullptr;
        bool whole = true;
        for (int32_t i = 0; i < n && whole; ++i) {
            const uint8_t* e = entries + (text ? LoadS32Native(offsets + 4 * i) : i * fixed);
            if (LoadS32Native(e + 4) != -1) return false;
            const uint8_t* key = e + kIndexEntryHeadSize;
            if (text && key[0] > kIndexAlphaKeyMax) {
                whole = false;
                break;
            }
            if (before && out->fRising) {
                const uint8_t order =
                    text ? CompareTextPairs(LoadS32Native(e), key, LoadS32Native(before),
                                            before + kIndexEntryHeadSize)
                         : CompareLongPairs(LoadS32Native(e), LoadS32Native(key),
                                            LoadS32Native(before),
                                            LoadS32Native(before + kIndexEntryHeadSize));
                if (order == kKeySmaller) out->fRising = false;
            }
            before = e;
        }
        if (whole) {
            if (n >= 1) {
                GetIndexImageEntry(image, native, keyType, 1, &out->fFirst);
                GetIndexImageEntry(image, native, keyType, n, &out->fLast);
            }
            return true;
        }
        out->fRising = true;
    }
    IndexKeyRecord entries[2];
    for (int32_t i = 1; i <= n; ++i) {
        IndexKeyRecord& e = entries[i % 2];
        GetIndexImageEntry(image, native, keyType, i, &e);
        if (e.fChild != -1) return false;
        if (i == 1)
            out->fFirst = e;
        else if (out->fRising && ComparePairs(e, entries[(i - 1) % 2], keyType) == kKeySmaller)
            out->fRising = false;
        if (i == n) out->fLast = e;
    }
    return true;
}
