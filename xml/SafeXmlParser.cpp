// A DOM parser configured so that a document can reach nothing outside its own bytes.
#include "xml/SafeXmlParser.h"

#include "xml/XmlString.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace {

// Keeps the first error the parser reports, with its position.
class FirstErrorKeeper : public xercesc::ErrorHandler {
public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override { Keep(e); }
    void fatalError(const xercesc::SAXParseException& e) override { Keep(e); }
    void resetErrors() override { message_.clear(); }

    const std::wstring& Message() const { return message_; }

private:
    void Keep(const xercesc::SAXParseException& e)
    {
        if (!message_.empty())
            return;
        message_ = L"line " + std::to_wstring(e.getLineNumber()) + L", column " + std::to_wstring(e.getColumnNumber()) +
                   L": " + FromXmlString(e.getMessage());
    }

    std::wstring message_;
};

// Answers every request for an outside entity, DTD or schema with empty text and remembers that one was made,
// so that the parse fails instead of going to the file system or the network.
class RefusingResolver : public xercesc::XMLEntityResolver {
public:
    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override
    {
        if (refused_.empty()) {
            const XMLCh* id = resource ? resource->getSystemId() : nullptr;
            refused_ = L"the document refers to an outside resource, which is not read: \"" + FromXmlString(id) + L"\"";
        }
        static const XMLByte kNothing[] = {0};
        return new xercesc::MemBufInputSource(kNothing, 0, u"refused", false);
    }

    const std::wstring& Refused() const { return refused_; }

private:
    std::wstring refused_;
};

// A DOM parser that rejects document type declarations and, should one ever get through, neither reads an
// outside DTD nor resolves an outside entity.
class HardenedDomParser : public xercesc::XercesDOMParser {
public:
    HardenedDomParser(xercesc::ErrorHandler& errors, xercesc::XMLEntityResolver& resolver)
    {
        setValidationScheme(xercesc::XercesDOMParser::Val_Never);
        setDoNamespaces(false);
        setDoSchema(false);
        setLoadSchema(false);
        setValidationSchemaFullChecking(false);
        setDoXInclude(false);
        setLoadExternalDTD(false);
        setSkipDTDValidation(true);
        setDisableDefaultEntityResolution(true);
        setCreateEntityReferenceNodes(false);
        setExitOnFirstFatalError(true);
        setErrorHandler(&errors);
        setXMLEntityResolver(&resolver);
    }

    // Called as soon as the declaration's name and outside identifiers are read, before its internal subset
    // or any outside DTD is looked at; the exception ends the parse.
    void doctypeDecl(const xercesc::DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool,
                     const bool) override
    {
        throw xercesc::SAXException(u"document type declarations are not accepted");
    }

    // The library's writer and several DOM calls recurse once per level of nesting, so a document nested
    // deeply enough would overflow the stack when it is written back; such a document ends the parse here.
    void startElement(const xercesc::XMLElementDecl& declaration, const unsigned int urlId, const XMLCh* const prefix,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, const XMLSize_t attributeCount,
                      const bool isEmpty, const bool isRoot) override
    {
        if (++depth_ > SafeXmlParser::kMaxDepth)
            throw xercesc::SAXException(ToXmlString(L"elements are nested more than " +
                                                    std::to_wstring(SafeXmlParser::kMaxDepth) + L" levels deep")
                                            .c_str());
        // An empty element gets no end call; it is a level only for itself.
        if (isEmpty)
            --depth_;
        xercesc::XercesDOMParser::startElement(declaration, urlId, prefix, attributes, attributeCount, isEmpty, isRoot);
    }
    void endElement(const xercesc::XMLElementDecl& declaration, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const prefix) override
    {
        --depth_;
        xercesc::XercesDOMParser::endElement(declaration, urlId, isRoot, prefix);
    }

private:
    int depth_ = 0;
};

// A path for a message; bytes that are not UTF-8 are shown one by one rather than failing the conversion.
std::wstring PathForMessage(const std::filesystem::path& path)
{
    try {
        return path.wstring();
    } catch (const std::exception&) {
        std::wstring shown;
        for (const unsigned char byte : path.native())
            shown.push_back(static_cast<wchar_t>(byte));
        return shown;
    }
}

}

XmlParseResult SafeXmlParser::ParseMemory(std::span<const std::uint8_t> bytes, std::wstring_view bufferName) const
{
    XmlParseResult result;
    const std::wstring prefix = std::wstring(bufferName) + L": ";
    try {
        FirstErrorKeeper errors;
        RefusingResolver resolver;
        HardenedDomParser parser(errors, resolver);
        const std::u16string id = ToXmlString(bufferName);
        const xercesc::MemBufInputSource source(bytes.data(), bytes.size(), id.c_str(), false);
        parser.parse(source);

        if (!resolver.Refused().empty()) {
            result.error = prefix + resolver.Refused();
        } else if (!errors.Message().empty()) {
            result.error = prefix + errors.Message();
        } else if (parser.getErrorCount() != 0 || parser.getDocument() == nullptr ||
                   parser.getDocument()->getDocumentElement() == nullptr) {
            result.error = prefix + L"the text is not a well-formed XML document";
        } else {
            result.document = XmlDocument(parser.adoptDocument());
        }
    } catch (const xercesc::XMLException& e) {
        result.error = prefix + FromXmlString(e.getMessage());
    } catch (const xercesc::SAXException& e) {
        result.error = prefix + FromXmlString(e.getMessage());
    } catch (const xercesc::DOMException& e) {
        result.error = prefix + FromXmlString(e.getMessage());
    } catch (const xercesc::OutOfMemoryException&) {
        result.error = prefix + L"out of memory while parsing";
    }
    if (!result.error.empty())
        result.document.Reset();
    return result;
}

XmlParseResult SafeXmlParser::ParseMemory(std::string_view bytes, std::wstring_view bufferName) const
{
    return ParseMemory(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), bufferName);
}

XmlParseResult SafeXmlParser::ParseFile(const std::filesystem::path& path) const
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        XmlParseResult result;
        const std::string reason = std::error_code(errno, std::generic_category()).message();
        result.error =
            PathForMessage(path) + L": can't open the file for reading: " + std::wstring(reason.begin(), reason.end());
        return result;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        XmlParseResult result;
        result.error = PathForMessage(path) + L": can't read the file";
        return result;
    }
    return ParseMemory(std::span(bytes), PathForMessage(path));
}
