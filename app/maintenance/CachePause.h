// Keeps the cache process from running while a maintenance tool reads the old data file and
// prepares the new one, so that no flush writes between the two. Resumed by Resume or when the
// object goes, whatever way the tool leaves.
#pragma once

#include <cstdint>

class CachePause {
public:
    CachePause() = default;
    ~CachePause() { Resume(); }
    CachePause(const CachePause&) = delete;
    CachePause& operator=(const CachePause&) = delete;
    // Pauses the cache process when there is one and it is not the running process.
    void Pause();
    // Lets it run again when Pause paused it.
    void Resume();

private:
    int16_t fSlot = 0;
};
