#include "forms/execution/PluginPrintRequests.h"

#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Printing.h>

#include "drawing/printing/PrintJobs.h"
#include "pluginhost/PluginPrintServices.h"

namespace {

// The application's print record: the current print job's, none until printing is set up.
PrintJobHandle ApplicationPrintRecord() {
    PrintJob* job = GetCurrentPrintJob();
    return job ? job->record : nullptr;
}

// The longest printer name a plug-in is given.
constexpr uint8_t kPrinterNameMost = 254;

bool HoldsSystemObjects(PrintJobHandle record) {
    return record && *record &&
           reinterpret_cast<const PrintJobRecord*>(*record)->oldLayoutMarker == 0;
}

// All pages, one copy: the page range and the pages from 1 to the last page.
void ResetPageRange(PrintJobHandle record) {
    PMPrintSettings settings = GetPrintJobSettings(record);
    if (!settings) return;
    PMSetPageRange(settings, 1, kPMPrintAllPages);
    PMSetFirstPage(settings, 1, false);
    PMSetLastPage(settings, kPMPrintAllPages, false);
    PMSetCopies(settings, 1, false);
}

class PluginPrintRequests final : public IPluginPrintServices {
public:
    bool Available() override { return GetPrintSession() && ApplicationPrintRecord(); }

    void PrintObjects(PluginPrintObjects* out) override {
        PrintJobHandle record = ApplicationPrintRecord();
        ValidatePrintJob(record);
        ApplyChosenPrinter(record);
        out->oldRecord = GetOldPrintRecord(record);
        out->settings = GetPrintJobSettings(record);
        out->pageFormat = GetPrintJobPageFormat(record);
        out->session = GetPrintSession();
        out->resFile = GetPrintSessionResFile();
    }

    Handle FlattenedRecord() override { return GetFlattenedPrintJob(ApplicationPrintRecord()); }

    bool RestoreFlattened(Handle flattened, bool allPages) override {
        PrintJobHandle record = ApplicationPrintRecord();
        reinterpret_cast<PrintJobRecord*>(*record)->changed = 0;
        if (!SetPrintJobFromFlattened(record, flattened)) return false;
        if (allPages && HoldsSystemObjects(record)) ResetPageRange(record);
        return true;
    }

    void SetDestination(int32_t kind, const uint8_t* path) override {
        PrintJobHandle record = ApplicationPrintRecord();
        if (!record || kind < kPrintToPrinter || kind > kPrintToFax) return;
        CFStringRef location = path && path[0]
                                   ? CFStringCreateWithPascalString(kCFAllocatorDefault, path,
                                                                    kCFStringEncodingMacRoman)
                                   : nullptr;
        SetPrintJobDestination(record, kind, location);
        if (location) CFRelease(location);
        ApplyChosenPrinter(record);
        ApplyPrintDestination(record);
    }

    bool SwapFlattened(Handle flattened) override {
        SwapFlattenedPrintJob(flattened);
        return true;
    }
    void CurrentPrinterName(uint8_t* out) override {
        GetCurrentPrinterName(ApplicationPrintRecord(), out, kPrinterNameMost);
    }
    bool ChoosePrinterByName(const uint8_t* name) override {
        return SetCurrentPrinterByName(ApplicationPrintRecord(), name);
    }
    void BeginSession() override { PrintSessionBegin(); }
    void EndSession() override { PrintSessionEnd(); }
};

PluginPrintRequests gPluginPrintRequests;

} // namespace

void InstallPluginPrintRequests() {
    SetPluginPrintServices(&gPluginPrintRequests);
}

void RemovePluginPrintRequests() {
    SetPluginPrintServices(nullptr);
}
