// Keeps the XML library initialised for as long as an instance lives; instances nest.
#pragma once

#include <xercesc/dom/DOMImplementation.hpp>

// The library counts its initialisations, so every instance adds one on construction and takes it back on
// destruction. Everything made by the library (parsers, documents, writers) must be released before the last
// instance goes.
class XercesPlatform {
public:
    // Throws std::runtime_error carrying the library's message when it cannot be initialised.
    explicit XercesPlatform(const char* locale = "en_US");
    ~XercesPlatform();

    XercesPlatform(const XercesPlatform&) = delete;
    XercesPlatform& operator=(const XercesPlatform&) = delete;

    // The registry's DOM implementation for the feature "LS" (load and save); owned by the library.
    xercesc::DOMImplementation* LsImplementation() const;
};
