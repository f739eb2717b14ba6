#include "Assets.h"

#include <KV_Shared_Lib/gui/KV_ImageHandler.h>
#include <utils/Paths.h>

#include <memory>

namespace torvane::utils::assets
{
namespace
{
    /** The archive's reader and what this run remembers of its first paint, for the cache folder they were
        made for. A run keeps one; a process whose cache folder moves on (each test in a home of its own) gets a
        fresh one, with nothing left over from the folder before. */
    struct Archive
    {
        explicit Archive (const juce::File& cacheFolderToUse)
            : cacheFolder (cacheFolderToUse),
              images (paths::getPathToImagesCPT(), cacheFolderToUse)
        {
        }

        const juce::File cacheFolder;
        kelvra::gui::ImageHandler images;
        bool startImagesRemembered = false;
    };

    Archive& archive()
    {
        static std::unique_ptr<Archive> current;
        if (const auto cacheFolder = paths::getCacheFolder(); current == nullptr || current->cacheFolder != cacheFolder)
        {
            current.reset();
            current = std::make_unique<Archive> (cacheFolder);
        }
        return *current;
    }

    kelvra::gui::ImageHandler& handler()
    {
        return archive().images;
    }

    /** What the last start drew in its first paint, one archive path a line. */
    juce::File getStartImagesFile()
    {
        return paths::getCacheFolder().getChildFile ("start-images.txt");
    }

    /** The images the first paint of the view a fresh installation opens on (the extended view, layer A)
        draws, the keys' pictures aside: all prefetched, the paint decodes none of them on the message thread. */
    const char* const defaultStartImages[] = {
        "backgrounds/extended-panel-separator.png",
        "backgrounds/extended-panel.png",
        "backgrounds/fx-delay-reverb-panel.png",
        "backgrounds/fx-panel.png",
        "backgrounds/layers-glass.png",
        "backgrounds/main-extended.png",
        "backgrounds/xmod-panel.png",
        "buttons/arp.png",
        "buttons/arrow-down.png",
        "buttons/arrow-up.png",
        "buttons/both.png",
        "buttons/chord.png",
        "buttons/clear.png",
        "buttons/control.png",
        "buttons/copy-a-to-b.png",
        "buttons/copy.png",
        "buttons/crossfeed.png",
        "buttons/layer-a.png",
        "buttons/layer-b.png",
        "buttons/layer-display.png",
        "buttons/link.png",
        "buttons/lock-square.png",
        "buttons/lock.png",
        "buttons/loop.png",
        "buttons/menu.png",
        "buttons/one-led-black.png",
        "buttons/one-led-white.png",
        "buttons/paste.png",
        "buttons/qcomp.png",
        "buttons/retrigger.png",
        "buttons/sample-and-hold.png",
        "buttons/small-layer-a.png",
        "buttons/small-layer-b.png",
        "buttons/solo.png",
        "buttons/sync-square.png",
        "buttons/sync.png",
        "buttons/two-led-three-states-black.png",
        "buttons/two-led-two-states-black.png",
        "buttons/two-led-white.png",
        "buttons/xlfo-left-arrow.png",
        "buttons/xlfo-right-arrow.png",
        "displays/pitch-bend-range.png",
        "displays/polyphony.png",
        "dropdowns/chorus-mode.png",
        "dropdowns/mod-aft-dest.png",
        "dropdowns/mod-vel-dest.png",
        "dropdowns/reverb-preset.png",
        "misc/binding-line.png",
        "misc/led-b.png",
        "misc/led.png",
        "misc/octave-leds.png",
        "misc/wheel-mod.png",
        "misc/wheel-pitch.png",
        "sliders/knob-black-centre.png",
        "sliders/knob-black-left.png",
        "sliders/knob-black-right.png",
        "sliders/knob-silver.png",
        "sliders/knob-white.png",
    };
    constexpr int numKeyboardKeys = 61;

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

juce::StringArray getDefaultStartImages()
{
    juce::StringArray paths (defaultStartImages, static_cast<int> (std::size (defaultStartImages)));
    // Each key's picture at rest.
    for (int key = 1; key <= numKeyboardKeys; ++key)
        paths.add ("keyboard/" + juce::String (key) + "_0.png");
    return paths;
}

void prefetchStartImages()
{
    juce::StringArray paths;
    if (const auto file = getStartImagesFile(); file.getSize() > 0 && file.getSize() < maximumStartImages * 100)
        file.readLines (paths);
    paths.removeEmptyStrings();

    if (paths.isEmpty() || paths.size() > maximumStartImages)
        paths = getDefaultStartImages();

    handler().prefetch (paths);
}

void rememberStartImages()
{
    auto& current = archive();
    if (std::exchange (current.startImagesRemembered, true))
        return;

    auto& images = current.images;
    images.dropUnclaimedPrefetches();

    const auto drawn = images.getUsedPaths().joinIntoString ("\n");
    const auto file = getStartImagesFile();
    if (drawn.isNotEmpty() && file.loadFileAsString() != drawn && file.getParentDirectory().createDirectory())
        file.replaceWithText (drawn);
}
} // namespace torvane::utils::assets
