// The XML element tree: building it from a document with expat, and writing
// it back out.
//
// Sections: tree helpers, reader, writer.
#include "xml_tree.h"

#include <windows.h>

// The expat build has DTD support (internal entities), and with it the
// amplification limits that bound entity expansion; they are declared only
// under this macro.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <cstdint>

static_assert(XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4),
              "the reader relies on expat 2.4's entity amplification limits");

namespace tavlin {

// ---- Tree helpers -------------------------------------------------------------

XmlElement& XmlElement::addChild(std::wstring childName)
{
    // The name is swapped into the new element, which avoids a copy. The returned reference holds
    // until this element's children grow again.
    XmlElement& child = children.emplace_back();
    child.name.swap(childName);
    return child;
}

void XmlElement::setAttribute(std::wstring_view attributeName, std::wstring value)
{
    // A linear search with an exact, case-sensitive comparison. A replaced attribute keeps its
    // place in the list, so the written order does not change; a new one goes to the end.
    for (auto& attribute : attributes)
        if (attribute.first == attributeName) {
            attribute.second = std::move(value);
            return;
        }
    attributes.emplace_back(std::wstring(attributeName), std::move(value));
}

namespace {

// Folds A to Z and nothing else, so the result does not depend on the locale. Letters outside
// ASCII must match exactly.
bool equalIgnoringAsciiCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z')
            x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z')
            y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

// The pointer leads into the attribute list, so it must not be kept across a change that adds
// attributes. An attribute with an empty value still gives a non-null pointer, which tells it
// apart from an absent one.
const std::wstring* XmlElement::attribute(std::wstring_view attributeName, bool ignoreCase) const
{
    for (const auto& attribute : attributes)
        if (ignoreCase ? equalIgnoringAsciiCase(attribute.first, attributeName) : attribute.first == attributeName)
            return &attribute.second;
    return nullptr;
}

// ---- Reader ---------------------------------------------------------------------

namespace {

// expat hands out valid UTF-8.
std::wstring wideFromUtf8(const char* text, int length)
{
    if (length <= 0)
        return std::wstring();
    // The first call measures and the second converts. The length is passed explicitly, so no
    // terminator is counted, and the text need not have one; expat's character data does not.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    std::wstring result(static_cast<size_t>(needed), L'\0');
    if (needed > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, length, result.data(), needed);
    return result;
}

std::wstring wideFromUtf8(const char* text) { return wideFromUtf8(text, static_cast<int>(strlen(text))); }

// Lives on the stack of parseXmlDocument and reaches the expat callbacks as user data. The caller
// owns the root, and the open list points into that same tree.
struct ParseState {
    XML_Parser parser = nullptr;
    XmlElement* root = nullptr;
    bool haveRoot = false;
    // The open elements, innermost last. Only the innermost element's
    // children grow, so these pointers stay valid.
    std::vector<XmlElement*> open;
    bool tooDeep = false;
};

void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    ParseState& state = *static_cast<ParseState*>(userData);
    // Tested before anything is added: with xmlMaxDepth elements open, the next nested one stops
    // the parse. This also bounds the recursion of appendElement for a tree that was read from a
    // document.
    if (static_cast<int>(state.open.size()) >= xmlMaxDepth) {
        state.tooDeep = true;
        XML_StopParser(state.parser, XML_FALSE);
        return;
    }
    XmlElement* element;
    // With nothing open this is the document element. It fills the caller's root in place, while
    // later elements are appended to the innermost open one.
    if (state.open.empty()) {
        state.root->name = wideFromUtf8(name);
        state.haveRoot = true;
        element = state.root;
    } else {
        element = &state.open.back()->addChild(wideFromUtf8(name));
    }
    // Expat passes names and values alternately, ended by a null. Appending without a search is
    // enough, because expat rejects a document that repeats an attribute within one element.
    for (const XML_Char** pair = attributes; pair[0] && pair[1]; pair += 2)
        element->attributes.emplace_back(wideFromUtf8(pair[0]), wideFromUtf8(pair[1]));
    state.open.push_back(element);
}

void XMLCALL endElement(void* userData, const XML_Char*)
{
    ParseState& state = *static_cast<ParseState*>(userData);
    // Expat may still report the end of an empty element after startElement stopped the parser.
    // The pop then hits an outer element, which does no harm because the tree is thrown away.
    if (!state.open.empty())
        state.open.pop_back();
}

void XMLCALL characterData(void* userData, const XML_Char* text, int length)
{
    ParseState& state = *static_cast<ParseState*>(userData);
    // Expat may deliver one run of text in several pieces, so each is appended. Text on both sides
    // of a child is joined too: x, a child element and y leave the parent with the text xy.
    if (!state.open.empty())
        state.open.back()->text += wideFromUtf8(text, length);
}

}  // namespace

bool parseXmlDocument(const void* bytes, size_t size, XmlElement& root)
{
    // Whatever the caller's root held is discarded first, even when the input is then refused.
    root = XmlElement();
    if (!bytes || size == 0 || size > xmlMaxDocumentBytes)
        return false;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return false;
    ParseState state;
    state.parser = parser;
    state.root = &root;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, startElement, endElement);
    XML_SetCharacterDataHandler(parser, characterData);
    // No external entity or external DTD is read: no handler is installed
    // for them, and parameter entities are never parsed.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // Expat enforces the factor of 100 once the activation threshold of 8 MiB has been processed,
    // so small documents that use entities heavily still parse.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, 100.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, 8u << 20);
    // The size fits an int because larger input was refused above, at 16 MiB. XML_TRUE marks this
    // as the final piece, so a document that stops in the middle is an error.
    const bool parsed = XML_Parse(parser, static_cast<const char*>(bytes), static_cast<int>(size), XML_TRUE) ==
                        XML_STATUS_OK;
    XML_ParserFree(parser);
    // The callbacks may have built part of a tree before an error came up, so it is cleared here
    // and the caller does not see half a document.
    if (!parsed || state.tooDeep || !state.haveRoot) {
        root = XmlElement();
        return false;
    }
    return true;
}

// ---- Writer -----------------------------------------------------------------------

namespace {

// The top bits go in the lead byte and six more in each following byte. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Escapes for element text or, with inAttribute, for a quoted attribute
// value, where tabs and line breaks must be written as references to survive
// attribute-value normalisation.
void appendEscaped(std::string& out, std::wstring_view text, bool inAttribute)
{
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // Joins a UTF-16 pair into one code point: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600. Encoding the halves separately would not be valid UTF-8. The
                // extra increment steps over the low half.
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
                ++i;
            } else {
                continue;  // a lone high surrogate
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            continue;  // a lone low surrogate
        }
        switch (c) {
        case L'&':
            out += "&amp;";
            continue;
        case L'<':
            out += "&lt;";
            continue;
        // Escaped everywhere because the sequence ]]> may not appear in element text.
        case L'>':
            out += "&gt;";
            continue;
        case L'"':
            out += inAttribute ? "&quot;" : "\"";
            continue;
        // Written as a reference in text as well, since a parser turns a bare carriage return into
        // a line feed.
        case L'\r':
            out += "&#13;";
            continue;
        case L'\n':
            out += inAttribute ? "&#10;" : "\n";
            continue;
        case L'\t':
            out += inAttribute ? "&#9;" : "\t";
            continue;
        default:
            break;
        }
        // Tab, line feed and carriage return were dealt with in the switch, so this drops the
        // control characters that remain.
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            continue;  // not a character of XML 1.0
        appendUtf8(out, c);
    }
}

// Writes the element and its subtree depth first, appending to one shared string.
void appendElement(std::string& out, const XmlElement& element, int depth)
{
    const std::string indent(static_cast<size_t>(depth) * 3, ' ');
    out += indent;
    out += '<';
    appendEscaped(out, element.name, false);
    for (const auto& attribute : element.attributes) {
        out += ' ';
        appendEscaped(out, attribute.first, false);
        out += "=\"";
        appendEscaped(out, attribute.second, true);
        out += '"';
    }
    // The short form is used just when there is neither text nor a child; an element with text
    // alone keeps both tags on one line.
    if (element.children.empty() && element.text.empty()) {
        out += "/>\r\n";
        return;
    }
    out += '>';
    // All of the element's text comes before its children, because the tree does not record where
    // between them it stood.
    appendEscaped(out, element.text, false);
    if (!element.children.empty()) {
        out += "\r\n";
        for (const XmlElement& child : element.children)
            appendElement(out, child, depth + 1);
        out += indent;
    }
    out += "</";
    appendEscaped(out, element.name, false);
    out += ">\r\n";
}

}  // namespace

std::string formatXmlDocument(const XmlElement& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    appendElement(out, root, 0);
    return out;
}

}  // namespace tavlin
