#include "EditorFactory.h"

#include <PluginProcessor.h>

namespace torvane
{
namespace
{
    /** Stands in for the instrument's own editor until it exists: JUCE's generic editor lists every
        parameter with a control of its kind. */
    juce::AudioProcessorEditor* makeEditor (PluginProcessor& processor)
    {
        return new juce::GenericAudioProcessorEditor (processor);
    }
} // namespace

void installEditor()
{
    PluginProcessor::setEditorFactory (&makeEditor);
}
} // namespace torvane
