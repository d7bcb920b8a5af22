// Balanced initialisation and termination of the XML library.
#include "xml/XercesPlatform.h"

#include "xml/XmlString.h"

#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <stdexcept>
#include <string>

XercesPlatform::XercesPlatform(const char* locale)
{
    try {
        xercesc::XMLPlatformUtils::Initialize(locale);
    } catch (const xercesc::XMLException& e) {
        // The text is copied as UTF-8 while the caught exception still lives, and the conversion
        // needs no initialised library. Because the constructor throws, the destructor never runs,
        // so a failed Initialize is not followed by a Terminate.
        throw std::runtime_error("Can't initialise the XML library: " + NarrowForMessage(e.getMessage()));
    }
}

XercesPlatform::~XercesPlatform()
{
    xercesc::XMLPlatformUtils::Terminate();
}

xercesc::DOMImplementation* XercesPlatform::LsImplementation() const
{
    static const XMLCh kFeatures[] = u"LS";
    return xercesc::DOMImplementationRegistry::getDOMImplementation(kFeatures);
}
