// The copy of one resource from an open resource map into another, as the structure's
// compaction and repair copy a companion file: the old map is only read, the copy gets a handle
// of its own, keeps its id, name and attributes and is written into the new map.
#pragma once

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstdint>

struct ResourceCopyOutcome {
    // Which step failed: none, reading the old resource, making the copy, or adding and writing
    // it into the new map.
    enum Step { kCopied, kNotRead, kNoMemory, kNotWritten } step = kCopied;
    OSErr err = noErr;
    int16_t id = 0;
    Str255 name = {0};
};

// Copies the index-th resource of the type from oldMap into newMap; with updateMap the new
// map is written out after the resource. The current resource file is left as newMap.
ResourceCopyOutcome CopyIndexedResource(int16_t oldMap, int16_t newMap, ResType type,
                                        int16_t index, bool updateMap);
