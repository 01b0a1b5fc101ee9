// What the form objects install behind the interfaces of the layers below them, made and
// removed by the kFormObjects entry of the process-wide table: the looks' cached bitmaps, the
// drawing's tiled bitmaps (with the definitions' picture cache), and the shell's caches made at
// start-up and deleted at the final quit.
#pragma once

void InstallFormObjectServices();
// Puts the definitions' services back where the definitions are still made, the defaults
// elsewhere, and deletes the bitmap cache.
void RemoveFormObjectServices();
// kFormObjects of the process-wide table: the two calls above.
void RegisterFormObjectsState();
