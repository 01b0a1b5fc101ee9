// What the pseudo resource file objects (PseudoResFile.h) share with the manager of their chain
// (PseudoResManager.h) and the pseudo resource calls (PseudoResources.h), apart so that a file
// object reaches them without the layers made of it: the last error, the registry of file
// objects, the file's place in the chain, the structure file and resource loading. The manager
// and the calls define them.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class CPseudoResFile;

// The last pseudo resource error (0 = none); saved per process.
extern int16_t gPseudoLastError;

// The registry. Registering fails (false) only when memory runs out.
[[nodiscard]] bool RegisterPseudoResFile(CPseudoResFile* file);
void UnregisterPseudoResFile(CPseudoResFile* file);
int32_t CountPseudoResFiles();
// The index-th object in order of making (0 first); null out of range.
CPseudoResFile* GetPseudoResFile(int32_t index);
// The registered object with that number; null for 0 and for none.
CPseudoResFile* FindPseudoResFileByRef(int16_t fileRef);
// The registered file whose map holds the handle, from the most recently made; null for none.
CPseudoResFile* FindPseudoResOwner(Handle data);
// The next file number: positive and held by no registered object.
int16_t NextPseudoFileRef();

// The structure file (kind 'BAS5'), or null.
CPseudoResFile* GetPseudoStructureFile();
void SetPseudoStructureFile(CPseudoResFile* file);

// Resource loading: on from the start of the run; off, a fetch registers an empty handle.
bool PseudoResLoadIsOn();
// Sets it; answers the previous setting.
bool ExchangePseudoResLoad(bool on);

// The file at the front of the manager's chain and made current; taken out of the chain again
// (nothing when it is not in it). Both do nothing before the manager is made.
void PushPseudoResFileOnChain(CPseudoResFile* file);
void UnlinkPseudoResFileFromChain(CPseudoResFile* file);
