// A file's companion (its type, creator, Finder fields and resource fork, in the "._" file
// beside it), and a resource map written whole (a companion resource file's), are written
// through a temporary file that is synced before it takes its name. A program that makes its
// files in a folder of its own, moves them into place and flushes the volume (FlushVol) before
// anything names them may leave those syncs to that flush: each file written so meanwhile is
// then synced once there, after the files synced before it, and one removed before the flush
// is never synced. Such a file is whole at its name in either case; until the flush, what the
// disk keeps of it after a power loss is not known.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

// From now on, companions and resource maps written whole leave their syncs to the next
// FlushVol (leave true), or are synced before they take their names again (false, as at start).
void KzLeaveCompanionSyncsToFlush(Boolean leave);

} // extern "C"
