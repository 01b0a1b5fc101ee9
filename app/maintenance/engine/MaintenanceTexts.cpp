/*
 * Sends a maintenance text either to the report stream, as a line of its own, or to an alert. On
 * the report path a null stream drops the text without an alert.
 */
#include "maintenance/engine/MaintenanceTexts.h"

#include <kzmac/MacMemory.h>

#include "maintenance/engine/MaintenanceLog.h"
#include "maintenance/engine/MaintenanceServices.h"
#include "shell/windows/MessageAlerts.h"

void ShowMaintenanceText(Handle reportStream, ConstStr255Param text) {
    if (MaintenanceWindowServices().IsReportActive()) {
        if (reportStream) {
            // Byte 0 of a Pascal string is its length, so the characters start at text + 1.
            PtrAndHand(text + 1, reportStream, text[0]);
            const uint8_t cr = kLogLineEnd;
            PtrAndHand(&cr, reportStream, 1);
        }
        return;
    }
    AlertMessage(text);
}
