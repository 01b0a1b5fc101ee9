// B-tree insertion and deletion, and the checker of an index's tree.
//
// Every index is a B-tree of half page size N (storage/btree/IndexDescriptor.h). Both entry points
// work on the current index of the process (BeginIndexAccess, storage/btree/IndexPageAccess.h).
// Insertion descends to a leaf, splits a full page around its middle and carries the middle
// entry up, growing a new root when the old one splits; deletion removes the entry (an entry of
// an inner page is replaced by the rightmost entry of its left subtree), repairs a page that
// fell below N by borrowing from a neighbour or merging with it, frees pages a merge empties
// and drops an empty root. Equal (key, record) pairs are not detected: an insertion places the
// new one in front of an equal one, and a deletion takes one copy away.
//
// Inside a transaction (the process's in-transaction flag) both calls touch only the process's
// private trees, in private mode: insertion puts the pair into the added-keys tree; deletion
// takes one copy out of the added-keys tree when it stands there, else, for a record below
// 18,000,000 and while the shared tree holds more copies of the pair than the removed-keys
// tree, enters it in the removed-keys tree, which so holds exactly the shared entries the
// transaction took away. The shared tree, its descriptor, page table, page-address table and
// data space stay untouched; a cancel only has to drop the private trees. The index being
// built is not consulted there.
//
// Failure: a page that cannot be loaded, made, resized or placed is alerted once by the page
// operation, which sets the process's reported flag; the descent then stops without further
// changes and releases what it holds. A descent deeper than 12 levels or through a page twice
// is a damaged index (-10501). The index may then be inconsistent; the alert has registered it
// as damaged.
//
// Rules of a tree (checked by CheckIndexTree, which names the rule and the page):
//   B1 entries stand in (key, record) order within a page, and every subtree's entries lie
//      between the entries on either side of its link.
//   B2 every page but the root holds N to 2N entries (unless underfull pages are allowed, as
//      a sorted build leaves them); the root holds 1 to 2N.
//   B3 all leaves lie at the same depth; a leaf's links are all -1, an inner page's none.
//   B4 every page number below the page count is reached exactly once from the root or stands
//      exactly once on the free-page chain, whose links are -(next) or -17,000,000 with size 0;
//      a reached page's address entry is a data address (in private trees: every page of the
//      process's page map is reached exactly once from the two roots).
//   B5 no descent is deeper than 12 levels.
//   B6 a page's header agrees with its entries: the index's key type, D the sum of the entry
//      sizes (alpha entries tiling the entry data), the block large enough, and a registered
//      page's disk address the one in its address entry.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/btree/IndexDescriptor.h"
#include "storage/file/DataFileContext.h"

// Adds the entry (key, record) to the current index.
void IndexInsertKey(DataFileContext& db, const IndexKeyValue& key, int32_t record);
// Removes one entry (key, record) from the current index; nothing when there is none.
void IndexDeleteKey(DataFileContext& db, const IndexKeyValue& key, int32_t record);

// The index being built and the position the build has reached (set by the index builder);
// outside a transaction, insertion and deletion ignore that index's records above the
// position. 0 and -1 when no build runs.
void SetIndexBuildState(int16_t index, int32_t position);
int16_t IndexBeingBuilt();
int32_t IndexBuildPosition();

struct IndexTreeRuleBreak {
    std::string fRule; // "B1" … "B6"
    std::string fWhere;
    // The page where the rule was found broken (a link's target for B4 and B5), -1 when none.
    int32_t fPage = -1;
};
struct IndexTreeCensus {
    int32_t fPages = 0;
    int64_t fEntries = 0;
    // Levels of the tree (0 for an empty one).
    int32_t fDepth = 0;
    int32_t fFreePages = 0;
};
// Receives the entries of a tree in order.
using IndexEntryVisitor = void (*)(const IndexKeyRecord& entry, void* context);

struct IndexTreeCheck {
    // Pages below N entries pass B2.
    bool fAllowUnderfull = false;
    IndexEntryVisitor fVisit = nullptr;
    void* fContext = nullptr;
};
// Checks the shared tree of the current index against B1 to B6; true when all hold, else the
// first broken rule and where. Pages are loaded without counting (a damaged page is alerted by
// the load and reported as B6).
bool CheckIndexTree(DataFileContext& db, const IndexTreeCheck& check, IndexTreeRuleBreak* found,
                    IndexTreeCensus* census = nullptr);
// The same for the process's added-keys or removed-keys tree of the current index, in private
// mode; B4 over both trees and the page map.
bool CheckPrivateIndexTree(DataFileContext& db, bool added, const IndexTreeCheck& check,
                           IndexTreeRuleBreak* found, IndexTreeCensus* census = nullptr);

// What the key-order check needs of a leaf page (left link and every entry's child -1) whose
// image passed CheckIndexPageImage, so that a caller need not keep the whole image: its entry
// count, its first and last entries, and whether each entry is not below the one before it.
struct IndexLeafSummary {
    int32_t fCount = 0;
    bool fRising = true;
    IndexKeyRecord fFirst{};
    IndexKeyRecord fLast{};
};
// The summary of an image that passed CheckIndexPageImage (capacity and page count of its
// index), by the comparison the check uses; false for an image that is not such a leaf, or of
// real keys (whose every entry the check compares with the bound on the right).
bool SummarizeIndexLeafImage(const uint8_t* image, bool native, uint8_t keyType,
                             IndexLeafSummary* out);

// A tree read from its stored page images, for the callers that read a data file themselves
// rather than through the page cache (the data check, the compaction's copy of index pages).
struct IndexImageTree {
    int16_t fIndex = 0;
    uint8_t fKeyType = 0;
    // 2N of the index, the page count and the root (-1: an empty tree).
    int32_t fCapacity = 0;
    int32_t fPageCount = 0;
    int32_t fRoot = -1;
    // The images are in the host's order, or in the other one.
    bool fNative = true;
    // Reads the image of page p (8 + D + 4n bytes, in the file's order) into image and the size of
    // its space into space; false when the page has no image that can be read.
    std::function<bool(int32_t p, std::vector<uint8_t>& image, int32_t& space)> fRead;
    // Optional: page p's image where the caller already holds it whole, read in place (its size
    // into bytes, the size of its space into space); null sends the read to fRead.
    std::function<const uint8_t*(int32_t p, int32_t& bytes, int32_t& space)> fView;
    // Optional: the summary of page p where the caller holds one (SummarizeIndexLeafImage of an
    // image that passed CheckIndexPageImage with this tree's capacity and page count, and fits
    // its space), checked in place of its image; null sends the page to fView and fRead.
    std::function<const IndexLeafSummary*(int32_t p)> fLeaf;
};
// Checks B1 over such a tree: every page's entries in (key, record) order, each page's entries
// between the entries on either side of its link in the page above, and so the last entry of a
// page below the first of the page that follows it, by the comparison the index's own searches
// use. The walk also stops at a link to a page outside the pages or reached twice (B4), a descent
// deeper than 12 levels (B5) and an image that cannot be read or breaks P1 to P5 (B6). True when
// the tree holds; else the first break, its page in found->fPage. The pages are made from the
// images outside the page table and freed at once: the cache's pages are neither read nor changed.
bool CheckIndexKeyOrder(DataFileContext& db, const IndexImageTree& tree, IndexTreeRuleBreak* found);
