#include <kzmac/KzAssert.h>

#include <cstdio>
#include <cstdlib>

namespace kzplat {

void AssertFailed(const char* file, int line, const char* condition, const char* message) {
    std::fprintf(stderr, "%s:%d: rule broken: %s: %s\n", file ? file : "?", line,
                 condition ? condition : "", message ? message : "");
    std::fflush(stderr);
    std::abort();
}

} // namespace kzplat
