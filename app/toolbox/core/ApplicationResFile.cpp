#include "toolbox/core/ApplicationResFile.h"

namespace {

ApplicationResFileSource gApplicationResFileSource = nullptr;

} // namespace

void SetApplicationResFileSource(ApplicationResFileSource source) {
    gApplicationResFileSource = source;
}

VResourceFile* GetApplicationResFile() {
    return gApplicationResFileSource ? gApplicationResFileSource() : nullptr;
}
