/* A password module for the tests, called the way the application calls "PassCode.ppc": one
 * entry point with a parameter block whose integers are big-endian. Its answers:
 *   1 open: the id PASSCODE_ID (in the low 16 bits; the high ones are set too), the result of
 *     $KZ_PASSCODE_OPEN (0 when unset);
 *   3 log in: the user $KZ_PASSCODE_USER (-1 when unset), the result $KZ_PASSCODE_LOGIN (0);
 *   4 is member: user 200 is in group 7;
 *   6 group of a menu position: position 1 is "Editors", group 9; position 2 a name whose
 *     length byte claims 200 characters, group 10;
 *   7 all rights: user 100.
 * Every call appends "selector:argument " to the file $KZ_PASSCODE_LOG when it is set. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef PASSCODE_ID
#define PASSCODE_ID 42
#endif

#pragma pack(push, 2)
typedef struct {
    uint8_t selector[2];
    uint8_t argument[2];
    uint8_t group[2];
    uint8_t reserved[2];
    uint8_t moduleId[4];
    unsigned char* groupName;
    uint8_t* groupNumber;
} ModuleBlock;
#pragma pack(pop)
_Static_assert(sizeof(ModuleBlock) == 20 + 2 * (sizeof(void*) - 4), "ModuleBlock size");

static int16_t Get16(const uint8_t* p) {
    return (int16_t)((p[0] << 8) | p[1]);
}

static void Put16(uint8_t* p, int v) {
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

static int Setting(const char* name, int dflt) {
    const char* value = getenv(name);
    return value && *value ? atoi(value) : dflt;
}

static void Note(int selector, int argument) {
    const char* path = getenv("KZ_PASSCODE_LOG");
    if (!path || !*path) return;
    FILE* log = fopen(path, "a");
    if (!log) return;
    fprintf(log, "%d:%d ", selector, argument);
    fclose(log);
}

int16_t __cfmMain(ModuleBlock* block) {
    const int selector = Get16(block->selector);
    const int argument = Get16(block->argument);
    Note(selector, argument);
    switch (selector) {
    case 1:
        Put16(block->moduleId, 0x0001);
        Put16(block->moduleId + 2, PASSCODE_ID);
        return (int16_t)Setting("KZ_PASSCODE_OPEN", 0);
    case 2:
        return 0;
    case 3:
        Put16(block->argument, Setting("KZ_PASSCODE_USER", -1));
        return (int16_t)Setting("KZ_PASSCODE_LOGIN", 0);
    case 4:
        return argument == 200 && Get16(block->group) == 7 ? 0 : 1;
    case 6:
        if (argument == 1) {
            block->groupName[0] = 7;
            memcpy(block->groupName + 1, "Editors", 7);
            Put16(block->groupNumber, 9);
            return 0;
        }
        if (argument == 2) {
            block->groupName[0] = 200;
            memset(block->groupName + 1, 'x', 87);
            Put16(block->groupNumber, 10);
            return 0;
        }
        return 1;
    case 7:
        return argument == 100 ? 0 : 1;
    default:
        return -1;
    }
}
