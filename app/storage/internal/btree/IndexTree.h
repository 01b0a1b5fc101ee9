// B-tree insertion and deletion, and the checker of an index's tree.
//
// Every index is a B-tree of half page size N (storage/Indexes.h). Both entry points
// work on the current index of the process (BeginIndexAccess,
// storage/internal/btree/IndexPageAccess.h). Insertion descends to a leaf, splits a full page
// around its middle and carries the middle entry up, growing a new root when the old one splits;
// deletion removes the entry (an entry of an inner page is replaced by the rightmost entry of its
// left subtree), repairs a page that fell below N by borrowing from a neighbour or merging with it,
// frees pages a merge empties and drops an empty root. Equal (key, record) pairs are not detected:
// an insertion places the new one in front of an equal one, and a deletion takes one copy away.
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

#include "storage/DataFile.h"
#include "storage/Indexes.h"

// The index being built in the database and the position the build has reached (set by the
// index builder, kept in the builder's state of the database); outside a transaction,
// insertion and deletion ignore that index's records above the position. 0 and -1 when no
// build runs.
void SetIndexBuildState(DataFileContext& db, int16_t index, int32_t position);
int16_t IndexBeingBuilt(const DataFileContext& db);
int32_t IndexBuildPosition(const DataFileContext& db);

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
