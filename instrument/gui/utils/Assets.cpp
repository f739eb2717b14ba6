#include "Assets.h"

#include <KV_Shared_Lib/gui/KV_ImageHandler.h>
#include <utils/Paths.h>

namespace torvane::utils::assets
{
juce::Image getImage (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    static kelvra::gui::ImageHandler handler (paths::getPathToImagesCPT(), paths::getCacheFolder());
    return handler.getImageOnDemand (path);
}

juce::File getFile (const juce::String& path)
{
    static kelvra::gui::ImageHandler handler (paths::getPathToImagesCPT(), paths::getCacheFolder());
    return handler.getFile (path);
}
} // namespace torvane::utils::assets
