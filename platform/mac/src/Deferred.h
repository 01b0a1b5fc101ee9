// Work that waits for the next event poll (the completions of asynchronous calls). Internal.
#pragma once

#include <cstddef>
#include <functional>

namespace kzplat::deferred {

// False when there is no room; the work is not queued then.
bool Queue(std::function<void()> work) noexcept;
// Runs the work queued before the call, in order (work it queues waits for the next poll).
void RunAll();
size_t Pending();
void Reset();

} // namespace kzplat::deferred
