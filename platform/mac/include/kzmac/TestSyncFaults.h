// Test hook beside InjectFileFault (kzmac/Test.h): a sync fault injected with
// InjectFileFault(FileFault::SyncFails, n, times) lets the first n syncs through, then makes the
// next `times` fail. SyncsFailed tells whether it met any, so that a test letting 0, 1, 2 …
// syncs through in turn knows when it has passed the operation's last one.
#pragma once

namespace kzplat {

// Syncs that the sync fault made fail since it was injected.
long SyncsFailed();

} // namespace kzplat
