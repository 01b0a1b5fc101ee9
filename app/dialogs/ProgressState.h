// The state a progress thermometer shares with the calls that make it: the thermometer fields
// of the running process (its process record's, or one stand-in set of fields without a
// process record, with progress enabled) and the terminal line. dialogs/ACadran.h shows the
// thermometer through them; dialogs/ProgressWindow.h makes and nests it.
//
// The terminal line: while a thermometer is shown, standard error shows one line rewritten in
// place, "<title> <value> of <maximum> (<percent>%)", at most every kProgressLineTicks and
// cleared when the thermometer closes; when the descriptor is not a terminal (a pipe, a file)
// nothing is written there.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

// The least ticks between two writings of the terminal line.
constexpr uint32_t kProgressLineTicks = 6;

// The thermometer fields of the running process (or of the stand-in without a process).
struct ProgressProcessFields {
    int16_t* useCount;
    uint32_t* object;
    uint8_t* suppressed;
    uint8_t* windowUp;
    uint8_t* enabled;
    Rect* lastRect;
    uint8_t* abort;
};
ProgressProcessFields CurrentProgressFields();

// The descriptor the terminal line goes to (standard error unless a test names another).
void SetProgressLineDescriptor(int fd);
// Writes the terminal line for the title and values (a terminal only, at most every
// kProgressLineTicks).
void ShowProgressLine(ConstStr255Param title, int32_t value, int32_t maximum);
// A new thermometer's line: not written yet, and whether the descriptor is a terminal asked
// again.
void RestartProgressLine();
// Clears the terminal line, when one is shown.
void ClearProgressLine();
// The stand-in fields and the line back at their start (the line on standard error).
void ResetProgressState();
// The stand-in fields and the line are at their start.
bool IsProgressStateAtStart();
