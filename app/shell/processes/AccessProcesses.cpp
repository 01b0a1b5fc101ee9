#include "shell/processes/AccessProcesses.h"

#include "access/AccessServices.h"
#include "access/NamedSets.h"
#include "access/VSecurityToken.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"

namespace {

class ProcessesForAccess final : public IAccessProcessServices {
public:
    bool HasCurrentProcess() override { return gCurrentProcessRecord != nullptr; }
    VSecurityToken* CurrentProcessToken() override {
        return gCurrentProcessRecord ? gCurrentProcessRecord->securityToken : nullptr;
    }
    VSecurityToken* FirstProcessToken() override {
        taskuser* first = FirstProcessRecord();
        return first ? first->securityToken : nullptr;
    }
    bool InstallProcessToken(VSecurityToken* token, bool propagate) override {
        taskuser* current = gCurrentProcessRecord;
        if (!current) return false;
        AssignCountedReference(&current->securityToken, token);
        if (!propagate) return true;
        for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
            taskuser* record = GetLiveProcessRecord(n);
            if (!record || record == current || record->free) continue;
            if (TokenPropagatesToKind(record->kind))
                AssignCountedReference(&record->securityToken, token);
        }
        return true;
    }
    bool StructureIsOpen() override { return AppState().databaseOpen; }
    uint32_t* NamedSetChains() override {
        return gCurrentProcessRecord ? gCurrentProcessRecord->accessWords
                                     : IAccessProcessServices::NamedSetChains();
    }
    uint32_t* NamedSelectionChain() override {
        return gCurrentProcessRecord ? &gCurrentProcessRecord->namedSelections
                                     : IAccessProcessServices::NamedSelectionChain();
    }
    int16_t* CommandError() override {
        return gCurrentProcessRecord ? &gCurrentProcessRecord->commandError
                                     : IAccessProcessServices::CommandError();
    }
    uint8_t CompareTextWithPattern(const unsigned char* text,
                                   const unsigned char* pattern) override {
        if (!text || !pattern) return kCompareGreater;
        return ComparePStringsMode(text, pattern, kCompareModeLanguage);
    }
    uint8_t CompareCachedTexts(int16_t lengthA, Handle a, int16_t lengthB, Handle b) override {
        return ::CompareCachedTexts(lengthA, a, lengthB, b);
    }
    uint8_t CompareTextBytes(const uint8_t* text, int32_t length, const uint8_t* pattern) override {
        return CompareTextsWithSortOrder(text, pattern + 1, CountedTextLength(length), pattern[0],
                                         kCompareModeLanguage);
    }
    uint8_t* StopRequest() override { return &gStopRequest; }
    int16_t FormStackPositionOfWindow(WindowRef window) override {
        return FormStackIndexOfWindow(gCurrentProcessRecord, window);
    }
};

ProcessesForAccess gProcessesForAccess;

} // namespace

void InstallAccessProcessServices() {
    SetAccessProcessServices(&gProcessesForAccess);
    // Each process keeps its own query destination name, query settings, OK value and
    // interrupted flag.
    RegisterProcessGlobal(gQueryDestinationName, sizeof gQueryDestinationName);
    RegisterProcessGlobal(&DefaultQuerySettings(), sizeof(AccessQuerySettings));
    RegisterProcessGlobal(&DefaultOKValue(), sizeof(int16_t));
    RegisterProcessGlobal(&DefaultInterrupted(), sizeof(uint8_t));
}

void RemoveAccessProcessServices() {
    if (&AccessProcessServices() == &gProcessesForAccess) SetAccessProcessServices(nullptr);
    UnregisterProcessGlobal(gQueryDestinationName);
    UnregisterProcessGlobal(&DefaultQuerySettings());
    UnregisterProcessGlobal(&DefaultOKValue());
    UnregisterProcessGlobal(&DefaultInterrupted());
}
