// The process's progress window, least form: no window shows; each opening, text and closing
// writes one line of the engine's log, nested openings are counted, and setting a value only
// yields. The size texts of the storage engine come from 'STR#' 852 items 12 and 13.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Opens (or nests) the window with a title.
void ProgressOpen(ConstStr255Param title);
// value of maximum (-1: the maximum unchanged); the no-redraw flag keeps the window as it is.
void ProgressSetValue(int32_t value, int32_t maximum, bool noRedraw);
void ProgressSetText(ConstStr255Param text);
// The stop button was hit: never, without a window.
bool ProgressIsStopped();
// Lowers the nesting; the window closes at zero.
void ProgressClose();
// The nesting of the open window (0: none).
int32_t ProgressNesting();
// Below 10,240 the number followed by 'STR#' 852 item 12, otherwise the number / 1024 followed
// by item 13.
void FormatByteSize(int64_t bytes, Str255 out);

// Installs these as the storage engine's progress services; the removal puts the defaults back.
void InstallStorageProgress();
void RemoveStorageProgress();
