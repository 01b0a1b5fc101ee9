// The toolbox's memory objects, made first at start-up and released last: the small-block
// heap, then the memory manager `gMemoryMgr`; the reverse at the end. A global whose object
// cannot be made stays null.
#pragma once

void CreateToolboxMemory();
void DisposeToolboxMemory();
