/*
 * Forwards the shell's calls to the language through one shared object, which is installed as the
 * shell's language interface and can be taken out again. The methods adapt arguments and results
 * to the language's own functions, and those that share a name with such a function need the
 * leading :: to reach it.
 */
#include "language/ShellLanguageServices.h"

#include "toolbox/core/Ref32.h"

#include "language/CompiledMode.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ShellServices.h"

namespace {

class LanguageForShell final : public IShellLanguage {
public:
    void DisposeValue(ValueCell* cell) override {
        if (cell) ::DisposeValue(*cell);
    }
    void GetCompiledVariableBases(uint32_t* interprocess, uint32_t* process) override {
        if (interprocess) *interprocess = ToRef32(gCompiledInterprocessBlock);
        if (process) *process = ToRef32(gCompiledVariableBlock);
    }
    bool StoreConstant(VKzVariables* table, ConstStr255Param name, const ValueCell& cell) override {
        return table && FindOrCreateVariable(*table, name, &cell);
    }
    // Without the leading :: this method would call itself without end.
    void CallCompiledCode(int16_t request) override { ::CallCompiledCode(request); }
    void SetDelimiters(uint8_t fieldDelimiter, uint8_t recordDelimiter) override {
        SetDelimiterVariables(fieldDelimiter, recordDelimiter);
    }
    void SetEventVariable(ConstStr255Param name, int32_t value) override {
        StoreLongKeepingKind(kVariableScopeProcess, name, value);
    }
    bool RunMethodByName(ConstStr255Param name) override {
        // Starts at 0, so a call that leaves it alone answers false.
        uint8_t ran = 0;
        ::RunMethodByName(name, &ran);
        return ran != 0;
    }
};

// Stateless, so one static instance serves every start-up.
LanguageForShell gServices;

} // namespace

void InstallShellLanguageServices() {
    SetShellLanguage(&gServices);
}

void RemoveShellLanguageServices() {
    // Services that another caller has installed since are left in place.
    if (&ShellLanguage() == &gServices) SetShellLanguage(nullptr);
}
