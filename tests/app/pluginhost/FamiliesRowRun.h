// Runs one row of the families plug-in through the host's command call.
#pragma once

#include <cstring>
#include <initializer_list>

#include "ApiFamiliesPlugin.h"
#include "pluginhost/PluginCalls.h"

namespace kztest {

// The row with its arguments and text; the call comes back with the row's answers.
inline kzfamilies::RowCall RunFamiliesRow(kzfamilies::Row row, std::initializer_list<int32_t> args,
                                          const char* text) {
    kzfamilies::RowCall call{};
    call.row = row;
    int n = 0;
    for (int32_t a : args)
        call.args[n++] = a;
    std::strncpy(call.text, text, sizeof call.text - 1);
    call.result = -999;
    void* parameters[] = {&call, nullptr};
    CallPluginCommand(kzfamilies::kRowRoutine, parameters, 0, nullptr, false);
    return call;
}

} // namespace kztest
