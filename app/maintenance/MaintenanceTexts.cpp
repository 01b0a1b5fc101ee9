/*
 * Sends one text to the report stream or to an alert, as the window services decide.
 */
#include "maintenance/MaintenanceTexts.h"

#include <kzmac/MacMemory.h>

#include "maintenance/MaintenanceLog.h"
#include "maintenance/MaintenanceServices.h"
#include "shell/windows/MessageAlerts.h"

void ShowMaintenanceText(Handle reportStream, ConstStr255Param text) {
    if (MaintenanceWindowServices().IsReportActive()) {
        if (reportStream) {
            PtrAndHand(text + 1, reportStream, text[0]);
            const uint8_t cr = kLogLineEnd;
            PtrAndHand(&cr, reportStream, 1);
        }
        // A batch run without a stream drops the text and still shows no alert.
        return;
    }
    AlertMessage(text);
}
