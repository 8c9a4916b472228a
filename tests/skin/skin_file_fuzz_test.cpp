// Mutated skin documents (.skn) and packs (.sknz) through LoadSkin, and
// SaveSkin of what loads: each loads, is refused with the failure value, never
// crashes or hangs, and FreeSkin gives back what the skin made.
#include <gtest/gtest.h>

#include <windows.h>

#include "fuzz_driver.h"
#include "skin_file_fixtures.h"
#include "skin_fuzz_support.h"
#include "tavlin.h"

namespace tavlin::test {

namespace {

// The given properties land in the Normal state of ButtonEx, the place loadFuzzSkin reads back
// from. The other state and the second component are fixed, so each seed also has a sibling state
// and a component name with a colon.
std::string skinDocument(const std::string& properties)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Skin>\r\n  <Name id=\"fuzz\"/>\r\n"
           "  <Author id=\"tests\"/>\r\n  <Component id=\"ButtonEx\">\r\n    <State id=\"Normal\">\r\n" +
           properties + "    </State>\r\n    <State id=\"Hot\">\r\n      <Property id=\"Padding\">top: 1;</Property>\r\n"
           "    </State>\r\n  </Component>\r\n  <Component id=\"SplitterEx:Blue\">\r\n    <State id=\"Normal\">\r\n"
           "      <Property id=\"Back\">gradient: vertical, rgb(208,212,221), #9b9fa6;</Property>\r\n"
           "    </State>\r\n  </Component>\r\n</Skin>\r\n";
}

std::string property(const std::string& name, const std::string& value)
{
    return "      <Property id=\"" + name + "\">" + value + "</Property>\r\n";
}

// The order of the seeds matters: seedPackEntries takes index 2, the document naming p.png and
// img\q.png, and packs those two files beside it. Inserting a seed before it would leave the
// pack's document pointing at other names.
fuzz::Corpus documentCorpus()
{
    fuzz::Corpus corpus;
    for (const std::string& properties :
         {property("Padding", "top: 2; left: 6;"), property("Icon", "e.ico; width: 16"),
          property("Image", "p.png; width: 8; height: 4;") + property("Other", "img\\q.png"),
          property("Font", "font: Liberation Sans, 9, bold italic;") + property("Colour", "rgba(0,0,0,0.5);"),
          property("Data", "d.txt") + property("Text", "&lt;b&gt; &amp; &#x263A;"),
          property("Empty", "") + property("Cdata", "<![CDATA[top: 3;]]>")})
        corpus.seeds.push_back(fuzz::bytesOf(skinDocument(properties)));
    // The same structure with lower-case element names and no XML declaration, as a second
    // accepted-or-refused shape to mutate from.
    corpus.seeds.push_back(fuzz::bytesOf("<skin><component id=\"c\"><state id=\"s\"><property id=\"p\">v</property>"
                                         "</state></component></skin>"));
    // Among the tokens are character references XML forbids (&#0; and &#xD800;), an undefined
    // entity, declarations of an internal and an external entity, a byte order mark and encoding
    // declarations that disagree with the bytes.
    corpus.dictionary = {"<Skin>", "</Skin>", "<Component id=\"", "</Component>", "<State id=\"", "</State>",
                         "<Property id=\"", "</Property>", "<Name id=\"", "<Author id=\"", "<Version id=\"",
                         "<Url id=\"", "<Date id=\"", "\"/>", "\">", "id", "=\"", "\"", "<", ">", "/>", "</",
                         "&amp;", "&lt;", "&#0;", "&#x10FFFF;", "&#xD800;", "&undefined;", "<![CDATA[", "]]>",
                         "<!-- -->", "<?pi x?>", "<!DOCTYPE Skin [<!ENTITY e \"top: 9;\">]>", "&e;",
                         "<!DOCTYPE Skin SYSTEM \"file:///etc/passwd\">", "\xEF\xBB\xBF",
                         "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "xmlns:a=\"urn:a\" a:id=\"x\"",
                         "e.ico", "p.png", "d.txt", "font:", "gradient:", "rgba(255,255,255,1.0)", "\\..\\", ":"};
    corpus.maxSize = 16384;
    // The structure is strict: fewer mutations at once keep more documents readable.
    corpus.maxRounds = 3;
    return corpus;
}

// Loads the skin of that name; when it loads, reads some values and
// sometimes saves it (folder or pack form) and loads the saved copy.
bool loadFuzzSkin(const wchar_t* name, fuzz::Random& random)
{
    // A positive result is the skin's number. Of the rest, only 0, -1 and -2 count as proper
    // refusals; any other value fails the check. The function returns true only when the skin
    // loaded.
    const int skin = LoadSkin(name);
    if (skin <= 0) {
        if (skin != 0 && skin != -1 && skin != -2)
            fuzz::failCheck("LoadSkin gave " + std::to_string(skin));
        return false;
    }
    GetSkinName(skin);
    readPropertyBack(skin, L"buttonex", L"normal", L"padding", random);
    readPropertyBack(skin, L"buttonex", L"normal", L"image", random);
    // About one loaded skin in six is saved, since writing and reloading a copy costs far more
    // than a read. A save that fails, or a copy that does not load, is accepted; a copy that does
    // load must be freed like the first skin.
    if (random.oneIn(6)) {
        const int flags = static_cast<int>(random.below(2));
        if (SaveSkin(skin, L"saved\\copy", flags) == 1) {
            const int copy = LoadSkin(L"saved\\copy");
            if (copy > 0)
                freeFuzzSkin(copy);
        }
        // Removed even when the save failed, so that no partial copy is there for a later input to
        // load by the same name.
        removeTree(fuzzSkinFolder() + L"saved");
    }
    freeFuzzSkin(skin);
    return true;
}

// Each input overwrites the same file, and the skin is then loaded by its bare name, without the
// extension.
bool loadDocument(const fuzz::Bytes& input, fuzz::Random& random)
{
    writeFile(fuzzSkinFolder() + L"fuzz.skn", std::string(input.begin(), input.end()));
    return loadFuzzSkin(L"fuzz", random);
}

// ---- Packs ---------------------------------------------------------------------------

using PackEntries = std::vector<std::pair<std::wstring, std::string>>;

// Builds a pack whose document and pictures belong together, so an unmutated pack reaches picture
// loading as well as parsing. The e.ico entry is not named by this document, but the dictionary
// holds its name.
PackEntries seedPackEntries()
{
    const fuzz::Bytes document = documentCorpus().seeds[2];
    return {{L"define_skin.xml", std::string(document.begin(), document.end())},
            {L"e.ico", icoBytes(16, 0xFF3366CC)},
            {L"p.png", pngBytes()},
            {L"img\\q.png", pngBytes()}};
}

// The pack's bytes, written by the library's pack writer.
fuzz::Bytes packBytes(const PackEntries& entries)
{
    // The folder lives until the function returns, so the file is read into bytes before the
    // destructor deletes it. When writePack refuses the entries, the result is empty.
    const ScratchFolder folder;
    const std::wstring path = folder / L"made.sknz";
    fuzz::Bytes bytes;
    if (writePack(path, entries)) {
        const std::string written = readFile(path);
        bytes.assign(written.begin(), written.end());
    }
    return bytes;
}

fuzz::Corpus packCorpus()
{
    fuzz::Corpus corpus;
    corpus.seeds.push_back(packBytes(seedPackEntries()));
    corpus.dictionary = {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "define_skin.xml", "../", "\\"};
    corpus.maxSize = 65536;
    return corpus;
}

// Half the packs are the packed bytes mutated; the others are made again
// from entries of which one was mutated, renamed, doubled or dropped.
fuzz::Bytes makePack(const fuzz::Corpus& corpus, fuzz::Random& random)
{
    // Relies on packCorpus supplying at least one seed. Mutating packed bytes strikes the zip
    // structure itself, while the path below produces a well-formed archive with odd contents.
    if (random.oneIn(2))
        return fuzz::mutate(corpus.seeds[0], corpus, random);
    // Built on the first call and kept, as these corpora do not change between inputs.
    static const fuzz::Corpus documents = documentCorpus();
    static const fuzz::Corpus images{{fuzz::bytesOf(pngBytes()), fuzz::bytesOf(icoBytes(4, 0x80102030))},
                                     {"IHDR", "IDAT", "IEND"},
                                     8192};
    PackEntries entries = seedPackEntries();
    const size_t chosen = random.below(static_cast<uint32_t>(entries.size()));
    // These are references into the vector. The push_back and erase cases below can leave them
    // dangling, so neither may be used after the switch.
    auto& [name, bytes] = entries[chosen];
    static const wchar_t* const names[] = {L"..\\..\\outside.png", L"DEFINE_SKIN.XML", L"c:\\p.png", L"", L"p.png",
                                           L"img/../../e.ico"};
    // Values 0 to 4 are drawn: one in five renames, one doubles, one drops, and the remaining two,
    // 3 and 4, share the mutation branch.
    switch (random.below(5)) {
    case 0:
        name = names[random.below(std::size(names))];
        break;
    case 1:
        // The copy keeps its name, so the archive is asked to hold two entries with the same name.
        entries.push_back(entries[chosen]);
        break;
    case 2:
        // The document is never dropped; when it is the chosen entry, this case packs the seed
        // entries unchanged.
        if (name != L"define_skin.xml")
            entries.erase(entries.begin() + static_cast<ptrdiff_t>(chosen));
        break;
    default: {
        // The entry's name picks the corpus, so the document is mutated with XML tokens and the
        // pictures with PNG chunk names.
        const fuzz::Corpus& kind = name == L"define_skin.xml" ? documents : images;
        const fuzz::Bytes mutated = fuzz::mutate(fuzz::Bytes(bytes.begin(), bytes.end()), kind, random);
        // Writes through the reference into entries, which is what packBytes then packs.
        bytes.assign(mutated.begin(), mutated.end());
        break;
    }
    }
    return packBytes(entries);
}

bool loadPack(const fuzz::Bytes& input, fuzz::Random& random)
{
    writeFile(fuzzSkinFolder() + L"fuzzpack.sknz", std::string(input.begin(), input.end()));
    return loadFuzzSkin(L"fuzzpack", random);
}

// Initialising this constant registers both targets before main runs. The target names must match
// those given to expectCampaignHolds in the tests below. Documents pass null where packs pass
// makePack, and because of the && the second target is registered only if the first call succeeds.
const bool skinFilesRegistered =
    fuzz::registerTarget({"skin-documents", documentCorpus, nullptr, makeFuzzSkinFolder, loadDocument,
                          removeFuzzSkinFolder}) &&
    fuzz::registerTarget({"skin-packs", packCorpus, makePack, makeFuzzSkinFolder, loadPack, removeFuzzSkinFolder});

}  // namespace

TEST(SkinFileFuzzTest, MutatedSkinDocumentsLoadOrAreRefusedAndFreeWhatTheyMade)
{
    fuzz::expectCampaignHolds("skin-documents", 2500);
}

TEST(SkinFileFuzzTest, MutatedAndRepackedSkinPacksLoadOrAreRefusedAndFreeWhatTheyMade)
{
    fuzz::expectCampaignHolds("skin-packs", 2000);
}

}  // namespace tavlin::test
