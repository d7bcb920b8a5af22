// A pretend drive in one line, for comparing trees in tests: a folder as name{children}, a "File" by its name,
// an element of any other tag as tag:name.
#pragma once

#include "xml/XmlString.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <string>

inline std::wstring TreeText(const xercesc::DOMElement* element)
{
    const std::wstring tag = FromXmlString(element->getTagName());
    std::wstring out =
        (tag == L"Folder" || tag == L"File" ? L"" : tag + L":") + FromXmlString(element->getAttribute(u"Name"));
    if (tag != L"Folder")
        return out;
    out += L"{";
    bool first = true;
    for (xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
            continue;
        out += (first ? L"" : L" ") + TreeText(static_cast<xercesc::DOMElement*>(child));
        first = false;
    }
    return out + L"}";
}
