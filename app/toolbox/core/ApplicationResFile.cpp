#include "toolbox/core/ApplicationResFile.h"

namespace {

ApplicationResFileSource gApplicationResFileSource = nullptr;

} // namespace

void SetApplicationResFileSource(ApplicationResFileSource source) {
    gApplicationResFileSource = source;
}

ApplicationResFileSource GetApplicationResFileSource() {
    return gApplicationResFileSource;
}

VResourceReader* GetApplicationResReader() {
    return gApplicationResFileSource ? gApplicationResFileSource() : nullptr;
}
