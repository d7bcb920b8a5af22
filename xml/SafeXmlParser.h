// Parsing of XML text into DOM documents with every route to outside data closed.
#pragma once

#include "xml/XercesPlatform.h"
#include "xml/XmlDocument.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// Outcome of one parse: a document, or an empty document and a message saying what went wrong.
struct XmlParseResult {
    XmlDocument document;
    std::wstring error;
};

// Every parse runs a fresh parser that does not validate, reads no DTD, resolves no entity or schema from
// files or the network and refuses any document type declaration outright: the program's own documents never
// carry one, and the library would otherwise follow file and network addresses it names. It also refuses
// documents nested deeper than kMaxDepth. Malformed input
// never throws; it gives an empty document and a message with the position of the first error.
class SafeXmlParser {
public:
    // An element with this many elements around it is refused: the program's own documents nest a handful of
    // levels, and the library's writer recurses once per level.
    static constexpr int kMaxDepth = 256;

    SafeXmlParser() = default;

    // `bufferName` names the text in messages.
    XmlParseResult ParseMemory(std::span<const std::uint8_t> bytes, std::wstring_view bufferName) const;
    XmlParseResult ParseMemory(std::string_view bytes, std::wstring_view bufferName) const;
    // Reads the whole file first; the library itself opens nothing.
    XmlParseResult ParseFile(const std::filesystem::path& path) const;

private:
    XercesPlatform platform_;
};
