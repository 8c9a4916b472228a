// Mutated colour texts and property texts through SetSkinProperty and the
// readers: each is stored or refused, never crashes or hangs, and FreeSkin
// gives back every object the values made.
#include <gtest/gtest.h>

#include <windows.h>

#include "fuzz_driver.h"
#include "skin_fuzz_support.h"
#include "tavlin.h"

namespace tavlin::test {

namespace {

// Feeds mutated texts into fresh skins under two fuzz targets, one for colours and one for whole
// property values. Each target pairs a function that builds its corpus with a function that runs
// one input, and the tests at the end start a campaign by the target's name. A run creates a skin,
// sets the text in one or more places, reads it back, frees the skin and returns whether the text
// was accepted. The words declared here go into the dictionaries of both targets.
const std::vector<std::string> colourWords = {
    "rgb(", "rgba(", "getuicolour(", ")", "(", ",", ";", "#", ".", "-", "0.5", "255", "2147483648", "1e308",
    "nan", "inf", "COLOR_BTNFACE", "color_highlight", "UISTYLE_OFFICE2007", "UICOLOURMODE_CUSTOM_GREY", "red",
    "transparent", "  ", "\xC2\xA0"};

// The seeds are whole colour texts, while the dictionary also holds pieces of one, such as rgb(
// without its closing bracket, so that mutations can break a text at its joints.
fuzz::Corpus colourCorpus()
{
    fuzz::Corpus corpus;
    for (const char* text : {"rgb(208,212,221)", "rgba(255,255,255,1.0)", "rgba(0, 0, 0, 0.5);", "#9b9fa6",
                             "#FFFFFF;", "getuicolour(UISTYLE_OFFICE2003, 5, UICOLOURMODE_DEFAULT_OLIVE)",
                             "getuicolour(#2, 55)", "COLOR_3DFACE", "color_windowtext;", "red", "steelblue",
                             "-1", "16777215"})
        corpus.seeds.push_back(fuzz::bytesOf(text));
    corpus.dictionary = colourWords;
    corpus.maxSize = 256;
    return corpus;
}

// A colour alone, and the same text as a gradient's colours and a border's.
bool setColourText(const fuzz::Bytes& input, fuzz::Random& random)
{
    const std::wstring text = fuzz::wideText(input);
    const int skin = CreateSkin(L"colours");
    SetSkinProperty(skin, L"c", L"s", L"colour", text.c_str());
    // The reader answers -1 when it finds no colour. This is the accepted flag returned at the
    // end; a refused text still goes through the gradient and border below.
    const bool colour = GetSkinPropertyColour(skin, L"c", L"s", L"colour") != -1;
    readPropertyBack(skin, L"c", L"s", L"colour", random);
    // The text is pasted in as it is: a comma or semicolon inside it shifts or ends the gradient's
    // parameters, so broken lists are tried as well.
    const std::wstring gradient = L"gradient: " + std::wstring(random.oneIn(2) ? L"vertical" : L"ellipse") + L", " +
                                  text + L", " + text + L";";
    SetSkinProperty(skin, L"c", L"s", L"back", gradient.c_str());
    GetSkinPropertySubParamColour(skin, L"c", L"s", L"back", L"gradient", 2);
    GetSkinPropertyData(skin, L"c", L"s", L"back");
    SetSkinProperty(skin, L"c", L"s", L"border", (L"border: 1, " + text).c_str());
    GetSkinPropertySubParamColour(skin, L"c", L"s", L"border", L"border", 2);
    freeFuzzSkin(skin);
    return colour;
}

// The seeds mix parameter lists, file names with and without a folder, and nearly empty values
// such as a lone colon.
fuzz::Corpus propertyCorpus()
{
    fuzz::Corpus corpus;
    for (const char* text : {"top: 2; left: 6;", "gradient: vertical, rgb(208,212,221), #9b9fa6;",
                             "gradient: rectangle, red, 0.5, blue, 1, green;", "font: Liberation Sans, 9, bold italic;",
                             "font: Courier New, 12, underline strikeout; colour: red;", "e.ico; width: 16",
                             "p.png; width: 8; height: 4;", "img\\q.png; left: 1", "d.txt", "missing.png; top: 1",
                             "rgba(255,255,255,1.0);", "image: p.png; border: 1, 2, 3, 4;", ";;;", ":"})
        corpus.seeds.push_back(fuzz::bytesOf(text));
    corpus.dictionary = {"font:", "gradient:", "vertical,", "horizontal,", "ellipse,", "rectangle,", "bold",
                         "italic", "underline", "strikeout", "e.ico", "p.png", "img\\", "..\\", "\\.", "C:\\",
                         "\\\\server\\share\\", "width:", "height:", ";", ":", ",", " ", "0", "-1", "2147483647",
                         "4294967296", "1e39", "Liberation Sans", ".png", ".ico", ".jpg"};
    // Gradients and fonts take colours too, so the colour words join in.
    corpus.dictionary.insert(corpus.dictionary.end(), colourWords.begin(), colourWords.end());
    corpus.maxSize = 1024;
    return corpus;
}

// The value on a property of a plain component or a colour-theme variant,
// and as one parameter of a value without data, read back. Each property is
// set once: data a new value replaces is kept by design, not freed.
bool setPropertyText(const fuzz::Bytes& input, fuzz::Random& random)
{
    const std::wstring text = fuzz::wideText(input);
    static const wchar_t* const components[] = {L"buttonex", L"splitterex:blue", L"c"};
    const wchar_t* component = components[random.below(std::size(components))];
    const int skin = CreateSkin(L"properties");
    SetSkinProperty(skin, component, L"normal", L"background", text.c_str());
    // Accepted: the value made an object (image, icon, file data, gradient, font).
    const bool madeData = GetSkinPropertyData(skin, component, L"normal", L"background") != 0;
    readPropertyBack(skin, component, L"normal", L"background", random);
    if (random.oneIn(3)) {
        static const wchar_t* const params[] = {L"top", L"font", L"gradient", L"colour"};
        // This value makes no data, so setting it again through the parameter replaces none. Of
        // the four names, top is already in the value and the other three are new to it.
        SetSkinProperty(skin, L"c", L"hot", L"other", L"top: 1; left: 2;");
        SetSkinPropertyParam(skin, L"c", L"hot", L"other", params[random.below(std::size(params))], text.c_str());
        readPropertyBack(skin, L"c", L"hot", L"other", random);
    }
    // Now and then a copy is freed before its original: the objects both refer to must survive
    // until the original goes.
    if (random.oneIn(8))
        FreeSkin(CopySkin(skin));
    freeFuzzSkin(skin);
    return madeData;
}

// Registers both targets as a side effect of initialising this constant, before the tests run. The
// second registration is made only if the first returns true.
const bool skinTextsRegistered = fuzz::registerTarget({"colour-texts", colourCorpus, nullptr, makeFuzzSkinFolder,
                                                        setColourText, removeFuzzSkinFolder}) &&
                                 fuzz::registerTarget({"property-texts", propertyCorpus, nullptr,
                                                        makeFuzzSkinFolder, setPropertyText, removeFuzzSkinFolder});

}  // namespace

TEST(SkinTextFuzzTest, MutatedColourTextsAreReadOrRefusedAndLeaveNothingBehind)
{
    // The target is looked up by this text, so it must equal the registered name.
    fuzz::expectCampaignHolds("colour-texts", 4000);
}

TEST(SkinTextFuzzTest, MutatedPropertyTextsAreStoredAndTheirObjectsFreedWithTheSkin)
{
    fuzz::expectCampaignHolds("property-texts", 3000);
}

}  // namespace tavlin::test
