/*
 * Owns the process-wide default column font, header font and format. InitGridDefaults creates
 * them, ResetGridDefaults rewrites them in place so that pointers already handed out stay valid,
 * and DisposeGridDefaults ends them. The accessors answer null before creation and after disposal.
 */
#include "grid/GridDefaults.h"

#include <iterator>

#include "grid/VGridFont.h"
#include "grid/VGridFormat.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/VUniString.h"

namespace {

VGridFont* gDefaultColumnFont = nullptr;
VGridFont* gDefaultHeaderFont = nullptr;
VGridFormat* gDefaultFormat = nullptr;

// Compares with a newly built font, so the starting values are not repeated here; a null font does
// not count as fresh.
bool IsFreshFont(const VGridFont* font) {
    const VGridFont fresh;
    return font && font->GetStyleSheet() == fresh.GetStyleSheet() &&
           font->GetFontNumber() == fresh.GetFontNumber() && font->GetSize() == fresh.GetSize() &&
           font->GetFace() == fresh.GetFace() && font->GetAlignment() == fresh.GetAlignment() &&
           font->GetColor() == fresh.GetColor();
}

bool IsFreshFormat(const VGridFormat* format) {
    if (!format) return false;
    const VGridFormat fresh;
    if (format->GetDateFormatCode() != fresh.GetDateFormatCode() ||
        format->GetTimeFormatCode() != fresh.GetTimeFormatCode() ||
        format->GetPictureFormatCode() != fresh.GetPictureFormatCode() ||
        format->GetBooleanDisplay() != fresh.GetBooleanDisplay())
        return false;
    using Getter = void (VGridFormat::*)(VString*) const;
    // These texts are tested for being empty, not compared with the fresh format's; a single
    // character in one of them is enough to answer false.
    for (Getter get : {&VGridFormat::GetTextFormat, &VGridFormat::GetNumberFormat,
                       &VGridFormat::GetBooleanFirstText, &VGridFormat::GetBooleanSecondText,
                       &VGridFormat::GetCheckBoxTitle}) {
        VStr<80> text;
        (format->*get)(&text);
        if (text.GetLength() != 0) return false;
    }
    return true;
}

} // namespace

void MakeGridDefaults(const ProcessWideStart&) {
    if (!InitGridDefaults()) MarkProcessWideEntryIncomplete(ProcessWidePlace::kGridDefaults);
}

// Fills only the null places, so a repeated call keeps existing objects and retries just those
// that are missing.
bool InitGridDefaults() {
    if (!gDefaultColumnFont) gDefaultColumnFont = new VGridFont;
    if (!gDefaultHeaderFont) gDefaultHeaderFont = new VGridFont;
    if (!gDefaultFormat) gDefaultFormat = new VGridFormat;
    return gDefaultColumnFont && gDefaultHeaderFont && gDefaultFormat;
}

void DisposeGridDefaults() {
    delete gDefaultColumnFont;
    gDefaultColumnFont = nullptr;
    delete gDefaultHeaderFont;
    gDefaultHeaderFont = nullptr;
    delete gDefaultFormat;
    gDefaultFormat = nullptr;
}

// Objects that do not exist are skipped, not created.
void ResetGridDefaults() {
    // Whole fresh objects: a merge would leave the face bits it has no mask bit for.
    if (gDefaultColumnFont) *gDefaultColumnFont = VGridFont();
    if (gDefaultHeaderFont) *gDefaultHeaderFont = VGridFont();
    const VGridFormat freshFormat;
    if (gDefaultFormat) gDefaultFormat->CopyFrom(freshFormat, kGridFormatAll);
}

// Also false while one of the three objects is missing, since both helpers answer false for null.
bool AreGridDefaultsAtStart() {
    return IsFreshFont(gDefaultColumnFont) && IsFreshFont(gDefaultHeaderFont) &&
           IsFreshFormat(gDefaultFormat);
}

VGridFont* DefaultColumnFont() {
    return gDefaultColumnFont;
}
VGridFont* DefaultHeaderFont() {
    return gDefaultHeaderFont;
}
VGridFormat* DefaultGridFormat() {
    return gDefaultFormat;
}
