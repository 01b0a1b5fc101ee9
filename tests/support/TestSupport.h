// Process-wide objects a test binary needs (the memory manager, …). Each test binary links
// one definition: the default one does nothing; libraries above the platform layer supply
// their own in their test folder.
#pragma once

namespace kztest {

void StartProcessObjects();
// Before every test, ahead of the platform's reset: the toolbox binaries walk the process-wide
// table's test reset (toolbox/core/ProcessWideState.h).
void ResetProcessObjects();
void StopProcessObjects();

} // namespace kztest
