// Whether text is drawn with the system's smooth rendering (a structure's preference
// ('QATZ', -1) of 0 switches it on when the database opens). Only the setting exists yet; the
// painters read it.
#pragma once

void SetSmoothTextRendering(bool smooth);
bool SmoothTextRendering();
