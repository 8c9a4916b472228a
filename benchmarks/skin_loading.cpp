// LoadSkin of a pack of 30 PNG images against LoadImg of the same 30 files.
// The images are written with the tests' PNG writer into a scratch folder,
// the pack with SaveSkin.

#include <cstdio>
#include <string>

#include "benchmark.h"
#include "skin_file_fixtures.h"
#include "tavlin.h"
#include "test_support.h"

namespace tavlin::benchmark {

namespace {

// Builds a scratch set of images and a pack of them once, untimed, then times loading each form
// and prints both medians and their ratio. The order matters: the skin path must be set before the
// pack is saved and loaded by its bare name, and the loose files may move only after saving, which
// takes in the files that the property values name.
constexpr int imageCount = 30;

std::wstring imageName(int i) { return L"image" + std::to_wstring(i) + L".png"; }
std::wstring propertyName(int i) { return L"image" + std::to_wstring(i); }

}  // namespace

void runSkinLoading(const Settings& settings)
{
    printHeading("Loading a skin pack of 30 PNG images against LoadImg of the files");
    const test::ScratchFolder scratch;
    const std::wstring& folder = scratch.path();
    CreateDirectoryW((folder + L"img").c_str(), nullptr);
    for (int i = 0; i < imageCount; ++i) {
        const int side = 32 + i * 4;
        // Sides run from 32 to 148 pixels. Red grows with x and green with y, each staying below
        // 255; blue is i * 8, at most 232, so no channel spills into the next.
        std::vector<uint32_t> pixels(static_cast<size_t>(side) * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels[static_cast<size_t>(y) * side + x] = static_cast<uint32_t>((x * 255 / side) << 16 | (y * 255 / side) << 8 | i * 8);
        if (!test::savePng(folder + L"img\\" + imageName(i), pixels, side, side))
            fail("a PNG image could not be written");
    }
    SetSkinPath(folder.c_str());
    const int skin = CreateSkin(L"benchpack");
    for (int i = 0; i < imageCount; ++i)
        if (SetSkinProperty(skin, L"images", L"normal", propertyName(i).c_str(), (L"img\\" + imageName(i)).c_str()) != 1)
            fail("a skin image property could not be set");
    if (SaveSkin(skin, L"benchpack", 1) != 1)
        fail("the skin pack could not be saved");
    FreeSkin(skin);
    // The loose files move aside, so that the load reads the pack alone.
    MoveFileW((folder + L"img").c_str(), (folder + L"files").c_str());

    const double load = medianOf(settings.repetitions, [&] {
        const double start = nowMilliseconds();
        const int loaded = LoadSkin(L"benchpack");
        // The clock stops here, so the checks and FreeSkin below are not counted.
        const double elapsed = nowMilliseconds() - start;
        if (loaded <= 0)
            fail("LoadSkin of the pack returned " + std::to_string(loaded));
        // Failure is 0 or negative, so only a positive handle is queried and freed.
        for (int i = 0; loaded > 0 && i < imageCount; ++i)
            if (!GetSkinPropertyData(loaded, L"images", L"normal", propertyName(i).c_str()))
                fail("the loaded pack lacks an image");
        if (loaded > 0)
            FreeSkin(loaded);
        return elapsed;
    });
    const double files = medianOf(settings.repetitions, [&] {
        // Keeping the handles puts FreeImg outside the timed span.
        std::vector<HANDLE> images;
        const double start = nowMilliseconds();
        for (int i = 0; i < imageCount; ++i)
            images.push_back(LoadImg((folder + L"files\\" + imageName(i)).c_str(), 0, 0, 0));
        const double elapsed = nowMilliseconds() - start;
        for (HANDLE image : images) {
            if (!image)
                fail("LoadImg of a PNG file failed");
            else
                FreeImg(image);
        }
        return elapsed;
    });
    const SIZE none{0, 0};
    printRow("LoadSkin of the pack (LoadImg of the 30 files)", none,
             millisecondsText(load) + " (" + millisecondsText(files) + ")", "");
    // A load of 26 ms against 20 ms for the files gives 1.3.
    printRow("LoadSkin of the pack against LoadImg of the files", none, ratioText(load / files), "<= 1.3x");
    // The skin path outlasts this function, so it is pointed away from the scratch folder.
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    SetSkinPath(temporary);
}

}  // namespace tavlin::benchmark
