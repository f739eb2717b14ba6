// The stand-alone application's entry point: the instrument's processor and editor in the shared library's
// application.

#include <PluginProcessor.h>
#include <gui/AppIcon.h>
#include <gui/EditorFactory.h>
#include <gui/utils/Assets.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/standalone/KV_PluginStandalone.h>

#include <cstdlib>
#include <iostream>

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new kelvra::PluginStandalone();
}

int main (int argc, char* argv[])
{
    // JUCE would try the local screen ":0" in place of an unset DISPLAY, which is someone else's screen when
    // a player logs in from elsewhere.
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
    {
        std::cerr << kelvra::PluginStandalone::getNoDisplayMessage() << std::endl;
        return 1;
    }

    torvane::installEditor();
    kelvra::StandalonePluginHolder::setPluginFactory ([] { return std::make_unique<PluginProcessor>(); });
    kelvra::StandaloneFilterWindow::setIconFactory ([] { return torvane::createApplicationIcon(); });
    // The artwork decodes on other cores while the processor and the editor are built.
    kelvra::PluginStandalone::setOnDisplayFound ([] { torvane::utils::assets::prefetchStartImages(); });
    kelvra::PluginStandalone::setSettingsFolder (torvane::utils::paths::getStandaloneSettingsFile().getParentDirectory());

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
