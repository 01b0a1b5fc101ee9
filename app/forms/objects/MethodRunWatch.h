// A method that a form context or a form object runs may close its own form: the context goes,
// with its objects and the method lines they hold, while the method is still running. So:
//   - the owner (the context, the object) keeps a MethodRunWatches;
//   - the caller of one of its methods keeps a MethodRunWatch on it for the call, and looks at
//     Gone() before it touches the owner (or anything the owner held) again;
//   - lines the owner disposes of while a method of it runs go to the outermost watch instead,
//     which disposes of them when the call has ended: the running method reads them to its end.
// Watches nest as the calls do, and end in the reverse order (they live on the stack).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <utility>
#include <vector>

class MethodRunWatches;

class MethodRunWatch {
public:
    explicit MethodRunWatch(MethodRunWatches& watched);
    ~MethodRunWatch();
    MethodRunWatch(const MethodRunWatch&) = delete;
    MethodRunWatch& operator=(const MethodRunWatch&) = delete;

    // The owner was destroyed during the call.
    bool Gone() const { return fWatched == nullptr; }

private:
    friend class MethodRunWatches;
    MethodRunWatches* fWatched;
    MethodRunWatch* fOuter;
    // Method lines handed over by the owner (the list and its count), disposed of at the end.
    std::vector<std::pair<Handle, int32_t>> fLines;
};

class MethodRunWatches {
public:
    MethodRunWatches() = default;
    // Every watch still on the owner learns that it is gone.
    ~MethodRunWatches();
    MethodRunWatches(const MethodRunWatches&) = delete;
    MethodRunWatches& operator=(const MethodRunWatches&) = delete;

    // Disposes of a list of method lines (DisposeHandleList) or, while a method of the owner
    // runs, hands it to the outermost watch. *lines and *count are cleared either way.
    void DisposeLines(Handle* lines, int32_t* count);

private:
    friend class MethodRunWatch;
    MethodRunWatch* fInnermost = nullptr;
};
