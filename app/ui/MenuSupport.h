// What the framework keeps of the menu manager for the process: its menu object and the
// menu manager's attributes.
#pragma once

class VObject;

// The framework's menu object, kept for the process; null when there is none.
extern VObject* gMenuObject;

// Deletes the menu object when there is one and clears the global.
void DeleteMenuObject();

// Asks the menu manager's attributes (Gestalt 'menu') once and keeps the answer.
void ReadMenuManagerAttributes();
bool AreMenuManagerAttributesRead();
// Whether menu items carry properties (bit 0 of the attributes; false when Gestalt fails),
// asked on first use.
bool HasMenuProperties();
