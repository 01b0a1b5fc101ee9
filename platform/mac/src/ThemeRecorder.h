// The record of theme calls that tests read (kzmac/Test.h: ThemeCalls). Internal.
#pragma once

#include <kzmac/Appearance.h>

#include <string>

namespace kzplat::appearance {

// The theme's colours, unrecorded: noErr, or kThemeUnknownColorErr with *color untouched.
OSStatus BrushColor(ThemeBrush brush, RGBColor* color);
OSStatus TextColor(ThemeTextColor textColor, RGBColor* color);

// Adds one call to the record. A drawing call (toPort) also goes to the current port's log as
// "name args".
void Record(const char* name, const std::string& args, const Rect* bounds = nullptr,
            URefCon data = 0, bool toPort = false);
// "left,top,right,bottom".
std::string RectText(const Rect& r);
// "-> value" or "-> error n".
std::string Answer(OSStatus err, long value);

} // namespace kzplat::appearance
