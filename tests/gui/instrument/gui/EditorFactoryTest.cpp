/*
 * Checks that a processor offers an editor only while an editor factory is installed; the factory
 * is static and shared by all processors, so the test clears it at both ends.
 */
#include <PluginProcessor.h>
#include <gui/EditorFactory.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

TEST (EditorFactory, TheProcessorHandsOutAnEditorOnceOneIsInstalled)
{
    juce::ScopedJuceInitialiser_GUI gui;
    torvane::test::ScopedTestHome home;

    PluginProcessor::setEditorFactory (nullptr);
    {
        PluginProcessor headless;
        EXPECT_FALSE (headless.hasEditor());
        EXPECT_EQ (headless.createEditorIfNeeded(), nullptr);
    }

    torvane::installEditor();
    PluginProcessor processor;
    ASSERT_TRUE (processor.hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);

    // JUCE expects this call before the editor is deleted, so that the processor drops its pointer
    // to it.
    processor.editorBeingDeleted (editor.get());
    editor = nullptr;
    PluginProcessor::setEditorFactory (nullptr);
}
