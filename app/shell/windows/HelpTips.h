// Help tips. The tip text of a form object is looked up here; the tip window itself is least:
// no tip window opens yet, so ShowHelpTip keeps the text and hot rectangle asked for as the
// tip state (until HideHelpTip), tracking shows nothing and there is no window to skip or hide.
// The design tips manager of an open structure is kept here so that the quit can delete it.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/HelpTipWindow.h"
#include "toolbox/core/VObject.h"

typedef struct OpaqueWindowPtr* WindowRef;

// The tip text of a form object (a length-byte string, at most maxLength - 1 characters, and
// never more than 255): with a tip id, while the running process shows a built-in dialog's form
// from the application's resources, item `item` of its string list `list`; otherwise the open
// structure's tip `id`: the text of the first entry of its tip table ('LiHe' 0) with that id
// when it is a string reference (":" list "," item), else its 'HEKz' resource `id`. When that
// gave nothing and both list and item are given: item `item` of the application's string list
// `list`. Whether a text was found. A string reference found in the tip table is answered as it
// stands, and the field and variable references in the text are left in it: the form objects
// resolve both.
bool GetTipTextForObject(int16_t id, int16_t list, int16_t item, Str255 out, int32_t maxLength);
// Asks for a tip with the text near the hot rectangle (global), at (h, v) when either is not 0.
// Nothing while a tip window is shown or the application is in the background. Least: the text
// and rectangle become the tip state and no window opens.
void ShowHelpTip(ConstStr255Param text, const Rect& hotRect, int16_t h, int16_t v);
// The tip state: the text asked for (empty without one) and its hot rectangle.
const uint8_t* GetHelpTipText();
Rect GetHelpTipHotRect();

// The design tips manager of the open structure (made by the structure open), or null.
extern VObject* gDesignTipsManager;
// Makes the manager once per run (the first structure that opens); it shows no tip yet.
void CreateDesignTipsManager();
void DeleteDesignTipsManager();
// The design tips' string-list reference of tip `tip`: true, with the list id and item, when the
// manager exists and the open structure's text of that tip is a string reference (":" list ","
// item, each part's digits, every '-' flipping its sign); otherwise false and both 0.
bool FindDesignTipReference(int16_t tip, int16_t* list, int16_t* item);
