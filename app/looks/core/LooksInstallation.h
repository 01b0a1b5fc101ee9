// The looks in the layers below them: drawing's looks interface (the look manager's life, the
// current look that the shell and the structure open pass on, and the look drawing of
// VI_DrawingLooks), installed as the looks'
// entry of the process-wide table.
//
// The entry installs the interface when the process-wide state is made; the manager itself is
// made later by the application globals (CreateLookManager through the shell) and deleted by the
// final quit. The entry's destroy and its test reset delete a manager that is still there.
#pragma once

#include <cstdint>

#include "looks/core/VI_DrawingLooks.h"

class LooksDrawingServices final : public VI_DrawingLooks {
public:
    // CreateLookManager; true when gLookManager is there, whole.
    bool MakeLookManager() override;
    void DeleteLookManager() override;
    void SetCurrentLook(int16_t look) override;
};

// Drawing's looks interface set to the looks' own (and back to the defaults).
void InstallLooksServices();
void RemoveLooksServices();

// The looks' place in the process-wide table.
void RegisterLooksState();
