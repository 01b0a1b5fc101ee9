/*
 * Starts the XML library once per process and configures parsers so that external references yield
 * empty input. Parsers set up here all share one stateless resolver.
 */
#include "toolbox/system/XmlParsing.h"

#include <xercesc/dom/DOMLSResourceResolver.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

namespace {

constexpr char kEmptyBufferId[] = "kz-empty-resource";

class EmptyResourceResolver : public DOMLSResourceResolver {
public:
    DOMLSInput* resolveResource(const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh*,
                                const XMLCh*) override {
        // A zero-length source reads as an empty resource, whatever identifier was requested.
        auto* source =
            new MemBufInputSource(reinterpret_cast<const XMLByte*>(""), 0, kEmptyBufferId);
        // True makes the wrapper own the source, so releasing the wrapper frees both.
        return new Wrapper4InputSource(source, true);
    }
};

// Parsers keep only a pointer to this object, so it must outlive them.
EmptyResourceResolver gEmptyResolver;

} // namespace

// The library's memory stays for the life of the process: documents may outlive any one
// reader.
bool EnsureXmlParser() {
    // The static initialiser runs once, so a failed start is remembered and not retried.
    static const bool ready = [] {
        try {
            XMLPlatformUtils::Initialize();
            return true;
        } catch (...) {
            return false;
        }
    }();
    return ready;
}

void ConfigureClosedParser(DOMConfiguration* config) {
    config->setParameter(XMLUni::fgDOMNamespaces, true);
    config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
    config->setParameter(XMLUni::fgXercesLoadSchema, false);
    config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    // The parameter travels as an untyped pointer, so it must be cast to the interface type first.
    config->setParameter(XMLUni::fgDOMResourceResolver,
                         static_cast<DOMLSResourceResolver*>(&gEmptyResolver));
}
