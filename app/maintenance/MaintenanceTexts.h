// The texts a maintenance operation shows while it runs and when it ends, shared by the data
// check and the recovery by record scan: the progress titles (list 8004) and the closing text,
// which goes to the report stream in a batch run and to the message alert otherwise.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Progress and stop texts.
constexpr int16_t kCheckProgressTexts = 8004;
constexpr int16_t kProgressScan = 1;
constexpr int16_t kProgressCopy = 2;
constexpr int16_t kProgressChains = 3;
constexpr int16_t kProgressStoppedAll = 4;

// Appends the text and a CR to the report stream (null: nothing) in a batch run, otherwise
// shows the message alert.
void ShowMaintenanceText(Handle reportStream, ConstStr255Param text);
