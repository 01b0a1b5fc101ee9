// The delivery of text dropped into a form object's view, in the process that owns the form's
// window (pluginhost/TextViewDrops.h posts it there).
#pragma once

#include "pluginhost/TextViewDrops.h"

// Only while the window still shows a form that holds the target object on the target record:
// the window's root entry context moves the focus to the object; when the object then has the
// focus and a text view, the view inserts the text at the drop position (a drop from the
// same view moves the text unless Option was held), and a control object's method gets form
// event 45. Whether the text was inserted.
bool DeliverTextViewDrop(const TextViewDrop& drop);

// Installed and removed with the form objects' contexts.
void InstallTextViewDropDelivery();
void RemoveTextViewDropDelivery();
