#include "toolbox/core/ApplicationResFile.h"

namespace {

ApplicationResFileSource gApplicationResFileSource = nullptr;

} // namespace

void SetApplicationResFileSource(ApplicationResFileSource source) {
    gApplicationResFileSource = source;
}

VResourceReader* GetApplicationResReader() {
    return gApplicationResFileSource ? gApplicationResFileSource() : nullptr;
}
