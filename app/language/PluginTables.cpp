/*
 * Answers for a host that supplies no tables of its own: counts are 0, reads are false and leave
 * their out parameters untouched, so callers must test the answer first, and running a routine
 * does nothing, not even to the result slot.
 */
#include "language/PluginTables.h"

int16_t ILanguagePluginTables::CountPlugins() {
    return 0;
}

bool ILanguagePluginTables::GetPlugin(int16_t, PluginTableEntry*) {
    return false;
}

bool ILanguagePluginTables::GetPluginName(int16_t, Str255) {
    return false;
}

void ILanguagePluginTables::SetPluginAccessValue(int16_t, int32_t) {}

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

bool ILanguagePluginTables::GetRoutineSignature(int16_t, RoutineSignature*) {
    return false;
}

void ILanguagePluginTables::CallRoutine(int16_t, void**, int16_t, intptr_t*) {}
