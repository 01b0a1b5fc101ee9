// The process's progress window, least form: no window shows; nested openings are counted,
// and setting a value yields. Its stop button is pressed from outside (ProgressPressStop: the shell's interrupt
// signal): the process's stop request is raised and the window answers stopped until it
// closes.
//
// Headless on a terminal: while the window is open, standard error shows one line rewritten in
// place, "<title> <value> of <maximum> (<percent>%)", written at most every 6 ticks (ten times
// a second) and cleared when the window closes; when standard error is not a terminal (a pipe,
// a file) nothing is written there. The size texts of the storage engine come from 'STR#' 852
// items 12 and 13.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The least ticks between two writings of the terminal line.
constexpr uint32_t kProgressLineTicks = 6;

// Opens (or nests) the window with a title.
void ProgressOpen(ConstStr255Param title);
// value of maximum (-1: the maximum unchanged); the no-redraw flag keeps the window as it is.
void ProgressSetValue(int32_t value, int32_t maximum, bool noRedraw);
void ProgressSetText(ConstStr255Param text);
// The stop button was hit while the window is open.
bool ProgressIsStopped();
// Presses the stop button of the open window: false when none is open.
bool ProgressPressStop();
// Lowers the nesting; the window closes at zero.
void ProgressClose();
// The nesting of the open window (0: none).
int32_t ProgressNesting();
// Below 10,240 the number followed by 'STR#' 852 item 12, otherwise the number / 1024 followed
// by item 13.
void SizeText(int64_t bytes, Str255 out);

// The descriptor the terminal line goes to (standard error unless a test names another).
void SetProgressLineDescriptor(int fd);

// Installs these as the storage engine's progress services; the removal puts the defaults back.
void InstallStorageProgress();
void RemoveStorageProgress();
