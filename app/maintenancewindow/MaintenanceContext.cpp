#include "maintenancewindow/MaintenanceContext.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <new>

#include "dbfiles/DatabaseOpenState.h"
#include "maintenance/MaintenanceLog.h"

namespace {

bool gReportActive = false;

void AppendLine(MaintenanceReport* report, const uint8_t* bytes, size_t length) {
    if (!report || !report->fStream) return;
    if (length) PtrAndHand(bytes, report->fStream, static_cast<int32_t>(length));
    const uint8_t cr = kLogLineEnd;
    PtrAndHand(&cr, report->fStream, 1);
}

} // namespace

DataFileContext* DataFileOf(const MaintenanceContext& context) {
    return context.fDatabase ? &context.fDatabase->fData : nullptr;
}

MaintenanceReport* NewMaintenanceReport(VDialKz* owner, int16_t reportPage, int16_t savedPage) {
    Handle stream = NewHandle(0);
    if (!stream) return nullptr;
    auto* report = new (std::nothrow) MaintenanceReport;
    if (!report) {
        DisposeHandle(stream);
        return nullptr;
    }
    report->fOwner = owner;
    report->fReportPage = reportPage;
    report->fSavedPage = savedPage;
    report->fStream = stream;
    gReportActive = true;
    return report;
}

void DisposeMaintenanceReport(MaintenanceReport* report) {
    if (!report) return;
    if (report->fStream) DisposeHandle(report->fStream);
    delete report;
    gReportActive = false;
}

void RestartMaintenanceReport(MaintenanceReport& report) {
    if (report.fStream) {
        SetHandleSize(report.fStream, 0);
        if (MemError() == noErr) return;
        DisposeHandle(report.fStream);
    }
    report.fStream = NewHandle(0);
}

bool IsReportActive() {
    return gReportActive;
}

void ReportAppendPString(MaintenanceReport* report, ConstStr255Param text) {
    AppendLine(report, text + 1, text[0]);
}

void ReportAppendString(MaintenanceReport* report, const std::string& text) {
    const size_t length = std::min(text.size(), size_t(kReportStringLimit));
    AppendLine(report, reinterpret_cast<const uint8_t*>(text.data()), length);
}

std::string ReportShownText(const MaintenanceReport& report) {
    if (!report.fStream) return {};
    const size_t size = static_cast<size_t>(GetHandleSize(report.fStream));
    const char* bytes = *report.fStream;
    // A dialog's text holds kReportCutLength bytes: a longer report shows its whole lines within
    // them rather than a line cut in two.
    if (size <= size_t(kReportCutLength)) return std::string(bytes, size);
    // The whole lines that fit: up to and including the last CR within the cut length.
    size_t end = size_t(kReportCutLength);
    while (end > 0 && static_cast<uint8_t>(bytes[end - 1]) != kLogLineEnd)
        --end;
    // A first line longer than that shows as much of it as fits.
    return std::string(bytes, end ? end : size_t(kReportCutLength));
}
