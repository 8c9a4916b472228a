// An XML element tree with a reader (expat) and a writer, shared by skin
// files and rebar layouts.
//
// Documents are read from bytes in any encoding expat knows (UTF-8 by
// default, a byte-order mark or declaration picks another); no external
// entity is ever loaded, entity expansion is bounded by expat's amplification
// limits, and documents larger than xmlMaxDocumentBytes or nested deeper than
// xmlMaxDepth count as malformed. Documents are written as UTF-8 with a
// declaration, without a byte-order mark, one element per line, lines ended
// by CR LF and each level indented by 3 spaces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavlin {

constexpr size_t xmlMaxDocumentBytes = 16u << 20;
constexpr int xmlMaxDepth = 256;

struct XmlElement {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;  // in document order
    std::wstring text;                                               // character data directly inside
    std::vector<XmlElement> children;                                // child elements in order

    XmlElement() = default;
    explicit XmlElement(std::wstring elementName) : name(std::move(elementName)) {}

    // Appends a child and returns it (references to earlier children may move).
    XmlElement& addChild(std::wstring childName);
    // Replaces the attribute of that name or appends it.
    void setAttribute(std::wstring_view attributeName, std::wstring value);
    // The value of the first attribute whose name equals attributeName
    // (compared ignoring ASCII case when ignoreCase); null when absent.
    const std::wstring* attribute(std::wstring_view attributeName, bool ignoreCase = false) const;
};

// Builds the tree of a whole document. False for a malformed, oversized or
// too deeply nested document; root is then left empty.
bool parseXmlDocument(const void* bytes, size_t size, XmlElement& root);

// The document as UTF-8 bytes. Characters XML cannot carry (controls other
// than tab, line feed and carriage return, lone surrogates) are left out.
std::string formatXmlDocument(const XmlElement& root);

}  // namespace tavlin
