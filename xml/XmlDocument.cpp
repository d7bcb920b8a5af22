// Release of owned DOM documents in the right order with the library's termination.
#include "xml/XmlDocument.h"

XmlDocument::XmlDocument(xercesc::DOMDocument* adopted)
{
    if (adopted != nullptr) {
        // Done before adopting: if this throws, document_ is still empty and the caller keeps
        // ownership of the pointer.
        platform_ = std::make_unique<XercesPlatform>();
        document_.reset(adopted);
    }
}

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept
{
    if (this != &other) {
        // Releases the old document while its own platform_ still holds the library. Moving
        // platform_ over first could terminate the library under a live document.
        Reset();
        platform_ = std::move(other.platform_);
        document_ = std::move(other.document_);
    }
    return *this;
}

XmlDocument::~XmlDocument()
{
    Reset();
}

xercesc::DOMElement* XmlDocument::Root() const
{
    return document_ ? document_->getDocumentElement() : nullptr;
}

void XmlDocument::Reset()
{
    document_.reset();
    platform_.reset();
}

void XmlDocument::Releaser::operator()(xercesc::DOMDocument* document) const
{
    document->release();
}
