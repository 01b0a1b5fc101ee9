#include "language/QueryVariables.h"

#include "access/AccessServices.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "toolbox/core/ValueCell.h"

namespace {

class QueryVariables final : public IAccessLanguageServices {
public:
    void StoreOKVariable(int16_t ok) override {
        ValueCell cell{};
        cell.fType = ValueKind::kLongint;
        cell.uValue.fLongint = ok;
        Replace(kVariableScopeProcess, kOKVariableName, cell);
    }
    void SetVariableLongThroughRef(const AccessVariableReference& variable,
                                   int32_t value) override {
        ValueCell old{};
        const bool exists = GetVariableValueByName(variable.fScope, variable.fName, &old);
        ValueCell cell{};
        if (exists && old.fType == ValueKind::kLongint) {
            cell.fType = ValueKind::kLongint;
            cell.uValue.fLongint = value;
        } else {
            cell.fType = ValueKind::kReal;
            cell.uValue.fReal = value;
        }
        Replace(variable.fScope, variable.fName, cell);
    }

private:
    // Stores the cell over the variable's value, whose handles (a text's, a picture's) go.
    static void Replace(int16_t scope, ConstStr255Param name, const ValueCell& cell) {
        ValueCell old{};
        if (GetVariableValueByName(scope, name, &old)) DisposeValue(old);
        SetVariableValueByName(scope, name, &cell);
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
