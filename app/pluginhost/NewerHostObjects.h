// What the host makes for plug-ins of the newer generation and hands out by reference: Unicode
// strings, picture references, pasteboards and drag contexts. Each kind has a registry of the
// live ones; a reference that comes back from a plug-in counts only when its registry holds it,
// so a forged, stale or foreign one is never followed and never freed.
//
//   Unicode strings  keyed by their character pointer; the host keeps the characters (always
//                    zero-terminated) and their length. A PA_Unistring whose pointer the
//                    registry lacks is not the host's; its length word is never trusted.
//   pictures         handles of the memory manager in the engine's picture format (the picture
//                    followed by its 6-byte trailer); the reference is the handle.
//   drag contexts    numbers from 1, never given twice before a reset; each names a drag of the
//                    Drag Manager that the host tracks for an area.
//   pasteboards      numbers from the same counter; the one pasteboard of a drag context, made
//                    when first asked for, reads and writes the drag's first item. It goes
//                    with its drag context.
//
// The registries are one process-wide state of the plug-in host (its kPluginHostProcesses
// entry): the entry's destroy and reset free everything still registered and start the
// numbers again.
#pragma once

#include <kzmac/Drag.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"

namespace newerhost {

// A new Unistring holding count units (the units are copied; a zero is added after them);
// false, and *out left as it was, for a negative count or when memory runs out.
bool MakeUnistring(const PA_Unichar* units, int32_t count, PA_Unistring* out);
// MakeUnistring as a value: an empty Unistring the host does not hold when it cannot be made.
PA_Unistring UnistringOf(const PA_Unichar* units, int32_t count);
// The host's characters of the Unistring and their length (its own length word, held to what
// the host made), when the host made it; null for any other (an empty Unistring with a null
// pointer included).
const PA_Unichar* UnistringUnits(const PA_Unistring& string, int32_t* length);
// Frees a Unistring the host made and clears the 20 bytes; false, nothing freed or changed,
// for one it did not make.
bool FreeUnistring(PA_Unistring* string);
int32_t LiveUnistringCount();

// A new picture of size bytes of data with an empty trailer; null for a negative size, a null
// pointer with a size above 0, or when memory runs out.
Handle MakePicture(const void* data, int32_t size);
// A picture handle the host made elsewhere (a conversion), registered from now on; false
// unless it is a live handle of the memory manager.
bool AdoptPicture(Handle picture);
// The handle, when the reference is a live picture the host made; else null.
Handle PictureOf(const void* reference);
// Frees a picture the host made; false, nothing freed, for any other reference.
bool FreePicture(const void* reference);
int32_t LivePictureCount();

// A new drag context for the drag, 0 when the drag is null or memory runs out. The drag stays
// its owner's: forgetting the context (or a reset) never disposes of it.
int32_t NewDragContext(DragRef drag);
// Ends a context and its pasteboard; a number that is none does nothing.
void ForgetDragContext(int32_t context);
// The drag of a live context, else null.
DragRef DragOfContext(intptr_t context);
// The pasteboard of a live context, made on the first call; 0 for a number that is no live
// context, or when memory runs out.
int32_t PasteboardOfContext(intptr_t context);
// The drag whose data a live pasteboard holds, else null.
DragRef DragOfPasteboard(intptr_t pasteboard);
int32_t LiveDragContextCount();
int32_t LivePasteboardCount();

// Frees everything registered (only pictures that are still live handles are disposed of) and
// starts the numbers again; whether nothing is registered and no number was given since.
void ResetNewerHostObjects();
bool NewerHostObjectsAtStart();

} // namespace newerhost
