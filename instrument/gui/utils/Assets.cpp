#include "Assets.h"

#include <KV_Shared_Lib/gui/KV_ImageHandler.h>
#include <utils/Paths.h>

namespace torvane::utils::assets
{
namespace
{
    kelvra::gui::ImageHandler& handler()
    {
        static kelvra::gui::ImageHandler instance (paths::getPathToImagesCPT(), paths::getCacheFolder());
        return instance;
    }

    /** What the last start drew in its first paint, one archive path a line. */
    juce::File getStartImagesFile()
    {
        return paths::getCacheFolder().getChildFile ("start-images.txt");
    }

    /** The first paint of the view a fresh installation opens on (the extended view, layer A): its large
        images, which take most of the decoding. */
    const char* const defaultStartImages[] = {
        "backgrounds/main-extended.png", "misc/wheel-pitch.png",           "misc/wheel-mod.png",
        "sliders/knob-black-centre.png", "sliders/knob-black-left.png",    "sliders/knob-black-right.png",
        "sliders/knob-silver.png",       "backgrounds/extended-panel.png", "backgrounds/extended-panel-separator.png",
        "sliders/knob-white.png",        "backgrounds/xmod-panel.png",
    };

    /** More lines than the skin has images means the file is not ours. */
    constexpr int maximumStartImages = 1000;
} // namespace

juce::Image getImage (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    return handler().getImageOnDemand (path);
}

juce::File getFile (const juce::String& path)
{
    return handler().getFile (path);
}

juce::MemoryBlock readData (const juce::String& path)
{
    return handler().readData (path);
}

void prefetchStartImages()
{
    juce::StringArray paths;
    if (const auto file = getStartImagesFile(); file.getSize() > 0 && file.getSize() < maximumStartImages * 100)
        file.readLines (paths);
    paths.removeEmptyStrings();

    if (paths.isEmpty() || paths.size() > maximumStartImages)
        paths = juce::StringArray (defaultStartImages, static_cast<int> (std::size (defaultStartImages)));

    handler().prefetch (paths);
}

void rememberStartImages()
{
    static bool remembered = false;
    if (std::exchange (remembered, true))
        return;

    auto& images = handler();
    images.dropUnclaimedPrefetches();

    const auto drawn = images.getUsedPaths().joinIntoString ("\n");
    const auto file = getStartImagesFile();
    if (drawn.isNotEmpty() && file.loadFileAsString() != drawn && file.getParentDirectory().createDirectory())
        file.replaceWithText (drawn);
}
} // namespace torvane::utils::assets
