// A spell-check kit for the tests: it exports the kit's functions, opens sessions numbered from
// 0x5E55, and keeps what it was asked so that a test can read it through TestSpellerState.
// Built with KZ_TEST_SPELLER_INCOMPLETE it lacks Spell_Del_User_Dictionary.
#include <cstdint>

#define KIT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct SpellerState {
    int32_t sessions = 0;
    uint32_t lastSession = 0;
    int32_t option = 0;
    int32_t optionValue = 0;
    int32_t terminated = 0;
};

SpellerState gState;

} // namespace

KIT_EXPORT const void* TestSpellerState() {
    return &gState;
}

KIT_EXPORT int16_t Spell_Version() {
    return 0;
}
KIT_EXPORT int16_t Spell_Initialize(uint32_t* session) {
    ++gState.sessions;
    gState.lastSession = 0x5E55u + static_cast<uint32_t>(gState.sessions) - 1;
    *session = gState.lastSession;
    return 0;
}
KIT_EXPORT int16_t Spell_Character_Definitions() {
    return 0;
}
KIT_EXPORT int16_t Spell_Get_Supported_Options() {
    return 0;
}
KIT_EXPORT int16_t Spell_Get_Options() {
    return 0;
}
KIT_EXPORT int16_t Spell_Set_Options(uint32_t, int32_t option, int32_t value) {
    gState.option = option;
    gState.optionValue = value;
    return 0;
}
KIT_EXPORT int16_t Spell_Open_Main_Dictionary() {
    return 0;
}
KIT_EXPORT int16_t Spell_Close_Main_Dictionary() {
    return 0;
}
KIT_EXPORT int16_t Spell_Open_User_Dictionary() {
    return 0;
}
KIT_EXPORT int16_t Spell_Close_User_Dictionary() {
    return 0;
}
KIT_EXPORT int16_t Spell_Add_User_Dictionary() {
    return 0;
}
#ifndef KZ_TEST_SPELLER_INCOMPLETE
KIT_EXPORT int16_t Spell_Del_User_Dictionary() {
    return 0;
}
#endif
KIT_EXPORT int16_t Spell_Clear_User_Dictionary() {
    return 0;
}
KIT_EXPORT int16_t Spell_Get_Entries_User_Dictionary() {
    return 0;
}
KIT_EXPORT int16_t Spell_List_User_Dictionary() {
    return 0;
}
KIT_EXPORT int16_t Spell_Check() {
    return 0;
}
KIT_EXPORT int16_t Spell_Terminate(uint32_t) {
    ++gState.terminated;
    return 0;
}
