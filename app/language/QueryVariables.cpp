/*
 * Gives the access layer a way to reach language variables and value cells without knowing how
 * they are stored. InstallQueryLanguageServices hands over the one static object, and each call is
 * passed on to the language function that does the work. The object has no state of its own, so
 * variables are looked up afresh through a reference built for each call.
 */
#include "language/QueryVariables.h"

#include "access/AccessServices.h"
#include "language/ArrayElements.h"
#include "language/ValueCells.h"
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
        // A scope outside local to interprocess stores nothing; the test comes before the cast to
        // uint8_t, which could turn a value out of range into a valid scope.
        if (variable.fScope < kVariableScopeLocal || variable.fScope > kVariableScopeInterprocess)
            return;
        VariableRef ref =
            MakeVariableRef(variable.fName, -1, static_cast<uint8_t>(variable.fScope));
        SetLongThroughRef(ref, value);
    }

    void GetVariableThroughRef(const AccessTargetVariable& variable, ValueCell* out) override {
        // The `::` is needed here and below: the member of the same name hides the global
        // function.
        VariableRef ref = RefOf(variable);
        ::GetVariableThroughRef(ref, out);
    }
    void SetVariableThroughRef(const AccessTargetVariable& variable,
                               const ValueCell& cell) override {
        VariableRef ref = RefOf(variable);
        ::SetVariableThroughRef(ref, cell);
    }
    void DuplicateValue(const ValueCell& source, ValueCell& target) override {
        ::DuplicateValue(source, target);
    }
    void DisposeValue(ValueCell& cell) override { ::DisposeValue(cell); }
    bool InitTypedArrayFromUndefined(ValueCell& cell) override {
        return ::InitTypedArrayFromUndefined(cell);
    }
    bool ResizeArrayValue(ValueCell& cell, uint8_t fieldType, int32_t size, bool quiet,
                          int32_t width) override {
        return ::ResizeArrayValue(cell, static_cast<ValueKind>(fieldType), size, quiet, width,
                                  false);
    }

private:
    static VariableRef RefOf(const AccessTargetVariable& variable) {
        VariableRef ref =
            MakeVariableRef(variable.fName, variable.fElement, variable.fScope, variable.fFrame);
        // MakeVariableRef is not given the second index, so it is set afterwards; without this
        // line a cell of a two-dimensional array would lose its column.
        ref.second = variable.fSecond;
        return ref;
    }
};

QueryVariables gQueryVariables;

} // namespace

void InstallQueryLanguageServices() {
    SetAccessLanguageServices(&gQueryVariables);
}

void RemoveQueryLanguageServices() {
    // Takes the services away only while this object is the installed one, so that a replacement
    // installed in the meantime stays.
    if (&AccessLanguageServices() == &gQueryVariables) SetAccessLanguageServices(nullptr);
}
