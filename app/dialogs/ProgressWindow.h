// The process's progress thermometer: the six calls through which long operations show their
// progress and yield (dialogs/ACadran.h holds the thermometer objects).
//
// Each process has at most one thermometer, kept in its process record with a use count: the
// first ProgressOpen of a process for which progress is enabled makes it, nested opens only
// re-title it, and the ProgressClose that brings the count back to 0 closes it. Without a
// process record (tools, tests) one set of fields stands for the process, with progress
// enabled. The stop button (and the process's abort flag) raise the interrupt flag
// (gStopRequest), which ProgressIsStopped reads and the operations clear.
//
// Headless on a terminal: while a thermometer is shown, standard error shows one line
// rewritten in place, "<title> <value> of <maximum> (<percent>%)", written by the thermometer's
// update at most every kProgressLineTicks and cleared when the thermometer closes; when
// standard error is not a terminal (a pipe, a file) nothing is written there; the process's
// fields and the line are kept in dialogs/ProgressState.h. The size texts of the storage engine
// come from 'STR#' 852 items 12 and 13.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "dialogs/ProgressState.h"

class ACadran;

// Opens (or nests) the thermometer: a null title takes the kind's default title, style 255 the
// database's default style. A nested open re-titles the open thermometer.
void ProgressOpen(ConstStr255Param title, uint8_t kind, uint32_t flags, uint8_t style);
// ProgressOpen with flags 0x03 for mode 1, else 0, and style 255.
void ProgressOpenSimple(ConstStr255Param title, uint8_t mode);
// value of maximum (-1: the maximum unchanged); keepValues changes neither but the window is
// still redrawn when due. Always a yield point.
void ProgressSetValue(int32_t value, int32_t maximum, bool keepValues);
// Shows text in place of the title.
void ProgressSetText(ConstStr255Param text);
// Puts the title back that ProgressSetText replaced.
void ProgressRestoreTitle();
// The interrupt flag is raised while a thermometer is in use.
bool ProgressIsStopped();
// Presses the stop button of the process's thermometer: raises the interrupt flag; false when
// no thermometer is in use.
bool ProgressPressStop();
// Lowers the use count; at 0 (or below) the thermometer and its window go.
void ProgressClose();
// The use count (0: none).
int32_t ProgressNesting();
// The process's thermometer, or null.
ACadran* ProgressThermometer();
// Below 10,240 the number followed by 'STR#' 852 item 12, otherwise the number / 1024 followed
// by item 13.
void SizeText(int64_t bytes, Str255 out);

// Installs these as the storage engine's progress services; the removal puts the defaults back
// and forgets the thermometer and the terminal line (back on the standard error).
void InstallStorageProgress();
void RemoveStorageProgress();
// Installed, no thermometer without a process record and no line written.
bool IsStorageProgressAtStart();
