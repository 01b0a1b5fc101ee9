// The CPU-time meter: the category that the time now running counts against. A plug-in's own
// code runs under category 2; the callback dispatcher leaves that category while it serves the
// plug-in and resumes it afterwards, so that the host's work counts as the host's. The
// category belongs to the process that runs: the plug-in host registers it among the
// per-process globals, so that a plug-in that yields takes its category with it.
#pragma once

#include <cstdint>

constexpr int16_t kCpuCategoryNone = 0;
constexpr int16_t kCpuCategoryPluginCode = 2;

// The running category (kCpuCategoryNone at the start).
extern int16_t gCpuAccountingCategory;

int16_t GetCpuAccountingCategory();
void SetCpuAccountingCategory(int16_t category);
// Ends the running category: none runs afterwards.
void LeaveCpuAccountingCategory();
