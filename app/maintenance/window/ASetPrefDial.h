// The tools preferences dialog (form "FDPreferences").
#pragma once

struct ToolsSettings;

// Edits a copy of the settings; on OK copies it back. True when OK was used.
bool EditToolsPreferences(ToolsSettings& settings);
