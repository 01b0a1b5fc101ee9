// A form of 100 objects in the Platinum look drawn into an offscreen world of the screen's size:
// push buttons, check boxes and radio buttons with their marks, pop-up menus with their titles,
// thermometers and rulers with ticks and labels, dials, button grids, raised, sunken and well
// rectangles and group boxes, ten of each, a third of them disabled. Reports objects drawn per
// second; measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <deque>

#include "DrawingBenchSupport.h"
#include "drawing/quickdraw/StandardColors.h"
#include "textedit/TextBoxFrames.h"
#include "language/CoreTextServices.h"
#include "looks/core/VIObj.h"
#include "looks/platinum/VI_Handler_Platinum.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

// The fixed screen's size; a column of ten objects per kind.
constexpr int16_t kFormWidth = 1024;
constexpr int16_t kFormHeight = 768;
constexpr int kColumns = 10;
// The last column starts at 6 + 100 * 9 = 906 and ends at 1000; the last row starts at 6 + 72 * 9
// = 654 and ends at 714, so the grid stays inside 1024 by 768 and neighbours never overlap.
constexpr int16_t kCellWidth = 100, kCellHeight = 72;
constexpr int16_t kObjectWidth = 94, kObjectHeight = 60;

// Holds the objects together with the titles, handle and range record they point into. The objects
// own none of these, so a Form must outlive every draw, and a copied one would still point into
// the first and dispose the same handle twice.
struct Form {
    Form() {
        // Pascal string: the length byte comes first, then the characters, with no terminator.
        title[0] = 5;
        std::memcpy(title + 1, "Apply", 5);
        grid[0] = 3;
        std::memcpy(grid + 1, "3;2", 3);
        // Unlike the two strings above, this block holds the bare characters without a length
        // byte.
        groupTitle = NewHandle(5);
        std::memcpy(*groupTitle, "Group", 5);
        const int16_t kinds[kColumns] = {kVIKindPushButton, kVIKindCheckBox,    kVIKindRadioButton,
                                         kVIKindPopUpMenu,  kVIKindThermometer, kVIKindRuler,
                                         kVIKindDial,       kVIKindButtonGrid,  kVIKindRectangle,
                                         kVIKindGroupBox};
        // The column picks the kind; the row varies value, state and enabling within it.
        for (int column = 0; column < kColumns; ++column)
            for (int row = 0; row < 10; ++row) {
                objects.emplace_back();
                VIObj& o = objects.back();
                const int16_t left = static_cast<int16_t>(6 + kCellWidth * column);
                const int16_t top = static_cast<int16_t>(6 + kCellHeight * row);
                o.fKind = kinds[column];
                o.fBounds = Rect{top, left, static_cast<int16_t>(top + kObjectHeight),
                                 static_cast<int16_t>(left + kObjectWidth)};
                // Rows 2, 5 and 8 are disabled. The kinds below add their flags with |=, which
                // keeps this choice.
                o.fFlags = row % 3 == 2 ? 0 : kVIFlagEnabled;
                o.fForeColor = FormColor::kAutomaticFore;
                o.fBackColor = FormColor::kAutomaticBack;
                // Same modulus as the enabling above, so value 2 occurs just on disabled objects,
                // except in button grids, which set their own value.
                o.fValue = row % 3;
                // Rows 3 and 7 are pressed, and both are enabled ones.
                o.fState = row % 4 == 3 ? kVIStatePressed : kVIStateNormal;
                o.fTitle = title;
                switch (o.fKind) {
                case kVIKindPushButton:
                    o.fObjectType = kVITypePushButton;
                    // Row 0 is enabled, so the single default button is drawn in its live look.
                    if (row == 0) o.fFlags |= kVIFlagDefaultButton;
                    o.fBounds.bottom = static_cast<int16_t>(top + 20);
                    break;
                case kVIKindCheckBox:
                    o.fObjectType = kVITypeCheckBox;
                    break;
                case kVIKindRadioButton:
                    o.fObjectType = kVITypeRadioButton;
                    break;
                case kVIKindPopUpMenu:
                    o.fObjectType = kVITypeArrayPopUp;
                    o.fBounds.bottom = static_cast<int16_t>(top + 20);
                    break;
                case kVIKindThermometer:
                case kVIKindRuler:
                case kVIKindDial:
                    o.fObjectType = o.fKind == kVIKindThermometer ? kVITypeThermometer
                                    : o.fKind == kVIKindRuler     ? kVITypeRuler
                                                                  : kVITypeDial;
                    // One record serves all thirty thermometers, rulers and dials.
                    o.fRangeRecord = &range;
                    o.fFlags |= kVIFlagRealValue;
                    // Runs from 0 in row 0 to 90 in row 9, within the record's 0 to 100.
                    o.fRealValue = 10.0 * row;
                    break;
                case kVIKindButtonGrid:
                    o.fObjectType = kVITypeButtonGrid;
                    o.fTitle = grid;
                    o.fValue = row % 7;
                    break;
                case kVIKindRectangle:
                    o.fObjectType = kVITypeStaticText;
                    // Rows 2, 5 and 8 get style 5, so the wells are exactly the disabled
                    // rectangles.
                    o.fStyle = static_cast<int16_t>(3 + row % 3); // raised, sunken, well
                    break;
                // Group boxes are the one kind left for this branch; their title travels in fData
                // as a handle, not in fTitle.
                default:
                    o.fObjectType = kVITypeStaticText;
                    o.fData = groupTitle;
                    break;
                }
                // Taken after the switch because push buttons and pop-up menus shorten their
                // bounds there: they get a height of 20, the others 60.
                o.fWidth = static_cast<int16_t>(o.fBounds.right - o.fBounds.left);
                o.fHeight = static_cast<int16_t>(o.fBounds.bottom - o.fBounds.top);
            }
    }
    ~Form() { DisposeHandle(groupTitle); }

    Str255 title{};
    Str255 grid{};
    Handle groupTitle = nullptr;
    // Ticks and labels after the bar, four divisions of 25.
    VIRangeRecord range{0, 100, 25, 4, 0x12, {}};
    // A deque grows at the end without moving the elements it already holds.
    std::deque<VIObj> objects;
};

void BM_PlatinumForm(benchmark::State& state) {
    StartDrawingBenchOnce();
    FillStandardColors();
    const int16_t resources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    LoadSeparatorStrings();        // the grid sizes' separator, from the application's resources
    InstallLanguageTextServices(); // the grid sizes' numbers
    CreateIntlManagerRoot(0);      // the pop-up menus' titles, as styled text boxes
    CreateTextBoxFrames();
    // Rect lists top, left, bottom, right, hence the height before the width.
    const Rect bounds{0, 0, kFormHeight, kFormWidth};
    {
        // The inner scope ends the handler, the form and the world, in that order, before the
        // services set up above are taken down.
        BenchWorld world(bounds);
        if (!world.Made()) {
            state.SkipWithError("no offscreen world");
            return;
        }
        TextFont(3);
        TextSize(12);
        // Built before the loop, so filling in the hundred objects is not timed.
        Form form;
        VI_Handler_Platinum handler;
        int64_t drawn = 0;
        for (auto _ : state) {
            // EraseRect fills with the port's background colour, so white is set again in each
            // pass in case drawing has changed it. The erase counts in the measured time.
            BackColor(whiteColor);
            EraseRect(&bounds);
            for (VIObj& o : form.objects)
                handler.DrawObject(&o, kVIModeActive, false, false);
            drawn += static_cast<int64_t>(form.objects.size());
        }
        // kIsRate divides the total by the elapsed time: 50 passes draw 5000 objects, which in
        // half a second reads 10000.
        state.counters["objects/s"] =
            benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kIsRate);
    }
    // Taken down in the reverse of the order they were set up.
    DeleteTextBoxFrames();
    DisposeIntlManagerRoot();
    RemoveLanguageTextServices();
    if (resources >= 0) CloseResFile(resources);
    ResetStartupValues();
}
BENCHMARK(BM_PlatinumForm)->Unit(benchmark::kMillisecond);

} // namespace
