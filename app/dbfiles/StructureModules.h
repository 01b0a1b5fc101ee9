// The modules of the structure as its opening sees them: loading them through the language's
// module manager and telling the user why a structure whose modules cannot be used is refused.
#pragma once

#include <cstdint>

// The string list of the refusals, and its items by answer of the module load.
constexpr int16_t kModuleMessagesListId = 444;
constexpr int16_t kModuleDamagedMessageItem = 3;
constexpr int16_t kModuleTooOldMessageItem = 4;
constexpr int16_t kModuleTooNewMessageItem = 5;

// The item of list 444 that tells the answer of the module load (DbFilesServices.h), 0 for
// an answer that refuses nothing.
int16_t ModuleMessageItem(int16_t answer);

// Makes the module manager of the current pseudo resource file and loads its modules
// (DbFilesLanguage().LoadModules); for an answer that refuses the structure, shows the item of
// list 444 in the attention alert (DbFilesServices().AlertMessage). Answers the load's answer;
// closing the structure is the caller's.
int16_t LoadStructureModules();
