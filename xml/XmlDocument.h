// Owner of one DOM document that keeps the XML library initialised until the document is released.
#pragma once

#include "xml/XercesPlatform.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <memory>

// Move-only. The document is released before the library initialisation held with it is given back, so a
// document may safely outlive the parser that made it and any other XercesPlatform of the program.
class XmlDocument {
public:
    XmlDocument() = default;
    // Takes ownership of a document the caller made or adopted from a parser. The library must already be
    // initialised (it is, wherever such a document exists). A null pointer gives an empty owner.
    explicit XmlDocument(xercesc::DOMDocument* adopted);

    XmlDocument(XmlDocument&&) noexcept = default;
    XmlDocument& operator=(XmlDocument&& other) noexcept;
    ~XmlDocument();

    xercesc::DOMDocument* get() const { return document_.get(); }
    // The document element, or null for an empty owner.
    xercesc::DOMElement* Root() const;
    explicit operator bool() const { return document_ != nullptr; }

    // Releases the document now; the owner becomes empty.
    void Reset();

private:
    struct Releaser {
        void operator()(xercesc::DOMDocument* document) const;
    };

    // Declared first so that it is destroyed last.
    std::unique_ptr<XercesPlatform> platform_;
    std::unique_ptr<xercesc::DOMDocument, Releaser> document_;
};
