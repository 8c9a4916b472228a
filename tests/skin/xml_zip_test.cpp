// The shared XML tree and zip pack code: what the writer writes, what the
// reader refuses, and the limits on untrusted sizes.
#include <gtest/gtest.h>

#include <string>

#include "core/xml_tree.h"
#include "core/zip_pack.h"
#include "skin_file_fixtures.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Passes the byte count along with the pointer, so the reader gets the length from the string and
// not from a terminating zero.
bool parse(const std::string& text, XmlElement& root) { return parseXmlDocument(text.data(), text.size(), root); }

}  // namespace

TEST(XmlTreeTest, WritesIndentedEscapedUtf8AndReadsItBack)
{
    XmlElement root(L"Skin");
    // Tab, line feed and carriage return must come out as character references: an XML reader
    // turns the raw characters in an attribute value into spaces, and the comparison after the
    // round trip would fail.
    root.addChild(L"Name").setAttribute(L"id", L"a\"b&<c>\td\ne\rf");
    XmlElement& state = root.addChild(L"State");
    state.setAttribute(L"id", L"\u00e4\U0001F600");
    // XML 1.0 has no way to hold U+0001, so the writer leaves it out and the text read back is one
    // character shorter. The carriage return becomes &#13; because a reader turns a raw CR LF into
    // a single LF. Quotes need no escape in element text.
    state.addChild(L"Property").text = L"x < y & z > \"w\"\r\n\u0001end";
    const std::string written = formatXmlDocument(root);
    EXPECT_EQ(written,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<Skin>\r\n"
              "   <Name id=\"a&quot;b&amp;&lt;c&gt;&#9;d&#10;e&#13;f\"/>\r\n"
              "   <State id=\"\xC3\xA4\xF0\x9F\x98\x80\">\r\n"
              "      <Property>x &lt; y &amp; z &gt; \"w\"&#13;\nend</Property>\r\n"
              "   </State>\r\n"
              "</Skin>\r\n");
    XmlElement read;
    ASSERT_TRUE(parse(written, read));
    EXPECT_EQ(read.name, L"Skin");
    ASSERT_EQ(read.children.size(), 2u);
    // The second argument makes the name lookup ignore case. Without it, as in the next check, ID
    // does not match id and the result is null.
    EXPECT_EQ(*read.children[0].attribute(L"ID", true), L"a\"b&<c>\td\ne\rf");
    EXPECT_EQ(read.children[0].attribute(L"ID"), nullptr);
    EXPECT_EQ(*read.children[1].attribute(L"id"), L"\u00e4\U0001F600");
    EXPECT_EQ(read.children[1].children[0].text, L"x < y & z > \"w\"\r\nend");
}

TEST(XmlTreeTest, RefusesMalformedDeepAndExpandingDocuments)
{
    XmlElement root;
    // Builds depth opening tags and then as many closing tags, so nested(2) is <a><a></a></a>. The
    // text is well formed at any depth, and only the depth limit can refuse it.
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    EXPECT_TRUE(parse(nested(xmlMaxDepth), root));
    EXPECT_FALSE(parse(nested(xmlMaxDepth + 1), root));
    // The earlier parse had filled root, so this also checks that a refused document leaves
    // nothing of an older one behind.
    EXPECT_TRUE(root.name.empty() && root.children.empty());
    // Far beyond the limit the reader must still return false and not run out of stack.
    EXPECT_FALSE(parse(nested(100000), root));
    // In order: no document at all, an unclosed element, a wrong closing tag, two roots, text
    // without a root, and an attribute given twice.
    for (const char* bad : {"", "<a>", "<a></b>", "<a/><b/>", "text", "<a x='1' x='2'/>"})
        EXPECT_FALSE(parse(bad, root)) << bad;

    // Entity expansion is bounded.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    // Each entity names the one before it ten times, so l1 stands for 10 copies of lol and l9 for
    // 10^9, about 3 GB of text from a document of a few hundred bytes.
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><a>&l9;</a>";
    EXPECT_FALSE(parse(laughs, root));

    // An external entity is never read.
    ScratchFolder folder;
    ASSERT_TRUE(writeFile(folder / L"secret.txt", "secret"));
    std::string path = "file:///";
    // A file URL takes forward slashes, so the backslashes of the Windows path are turned round.
    for (wchar_t c : folder / L"secret.txt")
        path += c == L'\\' ? '/' : static_cast<char>(c);
    const std::string external = "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + path + "\">]><a>&x;</a>";
    // Both outcomes are allowed: the reader may refuse the document, or accept it as long as the
    // file's content is not in the text.
    if (parse(external, root)) {
        EXPECT_EQ(root.text.find(L"secret"), std::wstring::npos);
    }

    // The tags add 7 bytes to a filling that is already as long as the limit. The document is well
    // formed, so its size is the reason for the refusal.
    const std::string oversized = "<a>" + std::string(xmlMaxDocumentBytes, ' ') + "</a>";
    EXPECT_FALSE(parse(oversized, root));
}

TEST(ZipPackTest, WritesDeflatedEntriesWithUtf8NamesAndReadsThemBack)
{
    ScratchFolder folder;
    const std::string big(100000, 'z');
    ASSERT_TRUE(writeFile(folder / L"source.txt", big));
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.create(folder / L"p.zip"));
        EXPECT_TRUE(writer.addFile(L"from file.txt", folder / L"source.txt"));
        // A source that cannot be read adds no entry, which the list of names below confirms.
        EXPECT_FALSE(writer.addFile(L"absent.txt", folder / L"absent.txt"));
        EXPECT_TRUE(writer.addMemory(L"f\u00e4ltet.txt", "abc", 3));
        EXPECT_TRUE(writer.addMemory(L"empty", "", 0));
        EXPECT_EQ(writer.entryNames(), (std::vector<std::wstring>{L"from file.txt", L"f\u00e4ltet.txt", L"empty"}));
        EXPECT_TRUE(writer.close());
        // Once closed, the pack takes no more entries.
        EXPECT_FALSE(writer.addMemory(L"late", "x", 1));
    }
    const std::string pack = readFile(folder / L"p.zip");
    EXPECT_LT(pack.size(), 2000u);  // deflated
    // The central directory record of the non-ASCII name carries the UTF-8 flag.
    const std::string utf8Name = "f\xC3\xA4ltet.txt";
    // The search for the name starts at the central directory, because the same name also stands
    // in the entry's local header further up.
    const size_t record = pack.find("PK\x01\x02");
    ASSERT_NE(record, std::string::npos);
    const size_t named = pack.find(utf8Name, record);
    ASSERT_NE(named, std::string::npos);
    const size_t header = pack.rfind("PK\x01\x02", named);
    // The flags are the two bytes at offset 8 of a central record, low byte first. Bit 11 is
    // therefore bit 3 of the byte at offset 9, which is 0x08.
    EXPECT_TRUE(static_cast<unsigned char>(pack[header + 9]) & 0x08);  // flag bit 11
    const size_t firstHeader = pack.find("PK\x01\x02");
    // The first entry has a plain ASCII name and goes without the flag.
    EXPECT_FALSE(static_cast<unsigned char>(pack[firstHeader + 9]) & 0x08);

    ZipReader reader;
    ASSERT_TRUE(reader.open(folder / L"p.zip"));
    const auto entries = reader.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].name, L"f\u00e4ltet.txt");
    EXPECT_EQ(entries[0].size, 100000);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(reader.unpack(L"from file.txt", bytes), ZipReader::Result::Unpacked);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big);
    EXPECT_EQ(reader.unpack(L"f\u00e4ltet.txt", bytes), ZipReader::Result::Unpacked);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
    EXPECT_EQ(reader.unpack(L"FROM FILE.TXT", bytes), ZipReader::Result::NotFound);
    // The cap is one byte below the entry's 100000, so unpacking fails, and the "abc" left in
    // bytes from the earlier call must be gone too.
    EXPECT_EQ(reader.unpack(L"from file.txt", bytes, 99999), ZipReader::Result::Unreadable);
    EXPECT_TRUE(bytes.empty());
}

TEST(ZipPackTest, RefusesTruncatedPacksAndWrongStatedSizes)
{
    ScratchFolder folder;
    ASSERT_TRUE(writePack(folder / L"p.zip", {{L"a.txt", std::string(5000, 'a')}, {L"b.txt", "bbbb"}}));
    const std::string pack = readFile(folder / L"p.zip");
    ZipReader reader;
    // A zip's directory stands at its end, so the first half of the file has lost it.
    ASSERT_TRUE(writeFile(folder / L"cut.zip", pack.substr(0, pack.size() / 2)));
    EXPECT_FALSE(reader.open(folder / L"cut.zip"));
    ASSERT_TRUE(writeFile(folder / L"none.zip", "not a zip file at all"));
    EXPECT_FALSE(reader.open(folder / L"none.zip"));
    EXPECT_FALSE(reader.open(folder / L"absent.zip"));

    // The local and central headers state a size; the data must come to
    // exactly it, and a size above the cap is never allocated.
    for (uint32_t stated : {5001u, 4999u, 0xC0000000u}) {
        std::string patched = pack;
        const size_t local = patched.find("PK\x03\x04"), central = patched.find("PK\x01\x02");
        ASSERT_NE(local, std::string::npos);
        ASSERT_NE(central, std::string::npos);
        for (int i = 0; i < 4; ++i) {
            // The unpacked size is at offset 22 of a local header and at offset 24 of a central
            // record, low byte first: 5001 is 0x1389 and is written as 89 13 00 00. Both get the
            // same value, so the headers agree with each other and only the data contradicts them.
            patched[local + 22 + i] = static_cast<char>((stated >> (8 * i)) & 0xFF);
            patched[central + 24 + i] = static_cast<char>((stated >> (8 * i)) & 0xFF);
        }
        ASSERT_TRUE(writeFile(folder / L"patched.zip", patched));
        ZipReader patchedReader;
        std::vector<uint8_t> bytes;
        // The reader may refuse the pack on opening or the entry on unpacking. In both cases no
        // bytes may be handed out.
        if (patchedReader.open(folder / L"patched.zip")) {
            EXPECT_NE(patchedReader.unpack(L"a.txt", bytes), ZipReader::Result::Unpacked) << stated;
        }
        EXPECT_TRUE(bytes.empty());
    }
}
