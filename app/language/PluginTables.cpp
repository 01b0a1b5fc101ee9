#include "language/PluginTables.h"

#include "language/MethodLookup.h"

namespace {

class NoPluginTables final : public ILanguagePluginTables {};

NoPluginTables gNoPluginTables;
ILanguagePluginTables* gInstalledTables = nullptr;

} // namespace

int16_t ILanguagePluginTables::CountPlugins() {
    return 0;
}

bool ILanguagePluginTables::GetPlugin(int16_t, PluginTableEntry*) {
    return false;
}

int16_t ILanguagePluginTables::CountRoutines() {
    return 0;
}

bool ILanguagePluginTables::GetRoutine(int16_t, Str255, int16_t*) {
    return false;
}

int16_t ILanguagePluginTables::CountModules() {
    return 0;
}

bool ILanguagePluginTables::GetModuleKey(int16_t, int16_t*) {
    return false;
}

void SetLanguagePluginTables(ILanguagePluginTables* tables) {
    gInstalledTables = tables;
    // An index over the tables that were there before would name other routines.
    ReleaseRoutineNameIndex();
}

ILanguagePluginTables& LanguagePluginTables() {
    return gInstalledTables ? *gInstalledTables : gNoPluginTables;
}
