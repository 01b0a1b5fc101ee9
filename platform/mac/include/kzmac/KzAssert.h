// KZ_ASSERT(condition, message): a rule the code relies on. In the sanitizer and debug trees
// (KZ_SANITIZE defined, or NDEBUG not defined) a false condition writes
// "file:line: rule broken: condition: message" to standard error and aborts; elsewhere the
// condition is not evaluated. The message is a C string literal or any const char*.
// Bad input from files or callers is never asserted: it gets its error code; an assertion
// states what only a fault of our own code can break.
#pragma once

#if defined(KZ_SANITIZE) || !defined(NDEBUG)
#define KZ_ASSERTS_ON 1
#else
#define KZ_ASSERTS_ON 0
#endif

namespace kzplat {

// Reports the broken rule and aborts; never returns.
[[noreturn]] void AssertFailed(const char* file, int line, const char* condition,
                               const char* message);

} // namespace kzplat

#if KZ_ASSERTS_ON
#define KZ_ASSERT(condition, message)                                                              \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::kzplat::AssertFailed(__FILE__, __LINE__, #condition, (message)))
#else
#define KZ_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
