#include "language/QueryVariables.h"

#include "access/AccessServices.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"

namespace {

class QueryVariables final : public IAccessLanguageServices {
public:
    void StoreOKVariable(int16_t ok) override {
        StoreLongKeepingKind(kVariableScopeProcess, kOKVariableName, ok);
    }
    void SetVariableLongThroughRef(const AccessVariableReference& variable,
                                   int32_t value) override {
        if (variable.fScope < kVariableScopeLocal || variable.fScope > kVariableScopeInterprocess)
            return;
        VariableRef ref =
            MakeVariableRef(variable.fName, -1, static_cast<uint8_t>(variable.fScope));
        SetLongThroughRef(ref, value);
    }
};

QueryVariables gQueryVariables;

} // namespace

void InstallQueryLanguageServices() {
    SetAccessLanguageServices(&gQueryVariables);
}

void RemoveQueryLanguageServices() {
    if (&AccessLanguageServices() == &gQueryVariables) SetAccessLanguageServices(nullptr);
}
