// Helpers that the control object's topic files share: the extended-properties offsets it
// reads, alignment codes, text metrics, the looks' colours for a view and the shared engines'
// caches.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "shell/windows/LayoutExtras.h"

class VFormObject;
class VFrameTextEdit;
class VI_Handler;
struct SharedEngineCache;

namespace controlsupport {

// Offsets in the extended-properties block (LayoutObjectExtras).
constexpr int32_t kExtrasLong = int32_t(offsetof(LayoutObjectExtras, attachedList));
constexpr int32_t kExtrasLongSet = int32_t(offsetof(LayoutObjectExtras, attachedSet));
constexpr int32_t kExtrasVerticalScrollBar =
    int32_t(offsetof(LayoutObjectExtras, verticalScrollBar));
constexpr int32_t kExtrasEnterable = int32_t(offsetof(LayoutObjectExtras, enterable));
constexpr int32_t kExtrasDefaultValue = int32_t(offsetof(LayoutObjectExtras, defaultValue));
constexpr int32_t kExtrasHorizontalScrollBar =
    int32_t(offsetof(LayoutObjectExtras, horizontalScrollBar));
constexpr int32_t kExtrasText = int32_t(offsetof(LayoutObjectExtras, entryFilter));

// The entry filter text kept at the end of the extended properties (empty without them, or
// when the block is too short for its length byte).
void EntryFilterTextOf(Handle extras, Str255 out);

// 2 when the application writes right to left and the system text direction is right to left,
// else 1.
int32_t DefaultAlignment();
// The view alignment of a justification code: 8 left (1), 9 right (2), 11 centre (3), any other
// the default alignment.
int32_t AlignmentFromCode(int16_t code);

// Ascent + descent + leading of the font in the current port (its settings restored); at
// least 1, so that a damaged record's font size never divides by zero.
int16_t LineHeightOf(int16_t font, int16_t size, uint8_t face);
// Sets the entry record's font, face and size, its line height and ascent from the font, and
// recomputes its line starts.
void RemeasureTextRecord(TEHandle record, int16_t font, int16_t size, uint8_t face);
// The look number of a handler (the current look's for null).
int16_t LookNumberOf(const VI_Handler* handler);
// Whether the field of the table is of the text type (2), or of the boolean type (6).
bool IsTextTypeField(Handle table, int16_t field);
bool IsBooleanTypeField(Handle table, int16_t field);
// The character upper-cased in the Mac character set.
uint8_t UpperMac(uint8_t c);
// The object's stored colours, through its look, as the view's text and background colours.
void ApplyLookColorsToView(VFormObject* object, VFrameTextEdit* view);
// The object's stored colours as read back from the port (the port's colours restored).
void GetObjectColors(VFormObject* object, RGBColor* text, RGBColor* back);

SharedEngineCache& CacheOf(bool multiLine);
void SetCurrentEngine(VFrameTextEdit* engine);

} // namespace controlsupport
