// The tools preferences dialog (form "FDPreferences"): whether the checks report every error
// or stop reporting after a number of them (the stop-after count of the tools settings, 0 for
// never).
#pragma once

#include "ui/VDialKz.h"

struct ToolsSettings;

class ASetPrefDial : public VDialKz {
public:
    // Works on the copy, which stays the caller's.
    explicit ASetPrefDial(ToolsSettings* copy);
    ~ASetPrefDial() override;

    bool CanOpen() override;
    bool Opened() override;
    void ObjectHit(const VString& name, int16_t page) override;

private:
    ToolsSettings* fCopy;
};

// Edits a copy of the settings; on OK copies it back. True when OK was used (false also when
// the dialog cannot be made).
bool EditToolsPreferences(ToolsSettings& settings);
