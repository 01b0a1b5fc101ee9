// A table of language variables: a process's own variables, or the interprocess ones. The shell
// makes, shares and releases tables; the language gives them their variables.
#pragma once

#include "toolbox/core/VObject.h"

class VKzVariables : public IRefCountable {
public:
    VKzVariables() = default;
};
