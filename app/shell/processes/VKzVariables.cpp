#include "shell/processes/VKzVariables.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "shell/globals/ShellServices.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/ValueCell.h"

VKzVariables::~VKzVariables() {
    if (fRecords && *fRecords) {
        const int32_t capacity = GetHandleSize(fRecords) / 4;
        const int32_t count = std::clamp<int32_t>(fCount, 0, capacity);
        for (int32_t i = 0; i < count; ++i) {
            Handle record = static_cast<Handle>(FromRef32(LoadU32Native(
                reinterpret_cast<const uint8_t*>(*fRecords) + 4 * static_cast<size_t>(i))));
            if (!record) continue;
            const int32_t size = GetHandleSize(record);
            if (*record && size > kVariableCellOffset) {
                ValueCell value{};
                value.fType = ValueKind::kUndefined;
                std::memcpy(&value, *record + kVariableCellOffset,
                            std::min<size_t>(sizeof value,
                                             static_cast<size_t>(size - kVariableCellOffset)));
                ShellLanguage().DisposeValue(&value);
            }
            DisposeHandle(record);
        }
    }
    if (fRecords) DisposeHandle(fRecords);
}
