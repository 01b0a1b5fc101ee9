// Thin wrappers of file, resource and procedure calls of the platform that the engine, the
// plug-in host and the drawing code share, and the look test that the drawing code asks.
#pragma once

#include <kzmac/CarbonEvents.h>
#include <kzmac/Dialogs.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

// The logical end of an open file, measured by moving the mark to the end and back, so the
// mark is where it was afterwards. Answers the first error of the steps (the mark is put back
// in any case); when the mark cannot be read, that error at once and nothing moves. *end is
// written only when the end was read; a null end answers paramErr.
OSErr GetFileEOF(int16_t refNum, int32_t* end);
// The File Manager's own calls, their results answered unchanged.
OSErr SetFileEOF(int16_t refNum, int32_t end);
OSErr GetFilePos(int16_t refNum, int32_t* position);
OSErr SetFilePos(int16_t refNum, int16_t mode, int32_t offset);

// Resource types of plug-in descriptions: 'Kzpx' for a nonzero kind flag, else 'KzPX'.
constexpr ResType kPluginResTypeLower = 0x4B7A7078; // 'Kzpx'
constexpr ResType kPluginResTypeUpper = 0x4B7A5058; // 'KzPX'
// The plug-in resource of that kind and id from the current resource chain; null when absent.
Handle GetPluginResource(int16_t kindFlag, int16_t id);

// Answers the procedure pointer kept in *slot, making it for the procedure first when the slot
// holds none. A null slot keeps nothing and answers null.
UserItemUPP GetUserItemProc(UserItemProcPtr procedure, UserItemUPP* slot);

// An event handler that takes every event it is given as handled (noErr).
OSStatus SwallowEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

// The look setting of the open structure: a handle whose first byte is the look code, which the
// database files keep loaded while a structure is open. They install the source when a
// structure opens; with none installed, or a source that answers null, there is no setting.
using StructureLookSource = Handle (*)();
// Null uninstalls.
void SetStructureLookSource(StructureLookSource source);
// True when the setting is loaded and its look code is 2 or 3.
bool IsLookCode2or3();
