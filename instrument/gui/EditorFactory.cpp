/*
 * Registers a function with PluginProcessor that creates a PluginEditor, which keeps the editor
 * type out of the header.
 */
#include "EditorFactory.h"

#include <PluginEditor.h>
#include <PluginProcessor.h>

namespace torvane
{
namespace
{
    juce::AudioProcessorEditor* makeEditor (PluginProcessor& processor)
    {
        return new PluginEditor (processor);
    }
} // namespace

void installEditor()
{
    PluginProcessor::setEditorFactory (&makeEditor);
}
} // namespace torvane
