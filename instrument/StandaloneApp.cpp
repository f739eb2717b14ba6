// The stand-alone application's entry point: the instrument's processor and editor in the shared library's
// application.

#include <PluginProcessor.h>
#include <gui/AppIcon.h>
#include <gui/EditorFactory.h>

#include <KV_Shared_Lib/standalone/KV_PluginStandalone.h>

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new kelvra::PluginStandalone();
}

int main (int argc, char* argv[])
{
    torvane::installEditor();
    kelvra::StandalonePluginHolder::setPluginFactory ([] { return std::make_unique<PluginProcessor>(); });
    kelvra::StandaloneFilterWindow::setIconFactory ([] { return torvane::createApplicationIcon(); });

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
