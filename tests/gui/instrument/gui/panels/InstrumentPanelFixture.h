#pragma once

#include <PluginProcessor.h>
#include <constants/PanelLayout.h>
#include <constants/ParameterIds.h>
#include <gui/helpers/TopLevel.h>

#include <gui/support/SyntheticMouse.h>
#include <support/HeadlessProcessor.h>

#include <gtest/gtest.h>

#include <memory>

namespace torvane::test
{
/** The whole instrument headless (patch manager included) and a window in the main panel's design space
    for the panels under test, with a mouse that plays events into it. */
struct InstrumentPanelFixture : ::testing::Test
{
    HeadlessProcessor instrument { 48000.0 };
    PluginProcessor& processor = *instrument;
    Parameters& parameters = processor.parameters;
    juce::ValueTree& settings = processor.instanceSettings.getTree();
    helpers::TopLevel window;
    std::unique_ptr<SyntheticMouse> mouse;

    InstrumentPanelFixture() { window.setSize (constants::layout::mainPanelWidth, constants::layout::mainPanelHeight); }
    ~InstrumentPanelFixture() override { mouse.reset(); }

    /** Puts the panel at its place in the main panel and the window on the desktop. */
    void show (juce::Component& panel, juce::Rectangle<int> bounds)
    {
        window.addAndMakeVisible (panel);
        panel.setBounds (bounds);
        if (mouse == nullptr)
            mouse = std::make_unique<SyntheticMouse> (window);
    }

    void click (juce::Component& component) const { mouse->click (mouse->centreOf (component)); }

    /** Where a component sits in the main panel's design space. */
    juce::Point<int> designPosition (const juce::Component& component) const
    {
        return window.getLocalPoint (component.getParentComponent(), component.getPosition());
    }

    float real (const juce::String& id, int layer) const
    {
        auto* p = parameters.get (id, layer);
        return p->convertFrom0to1 (p->getValue());
    }

    /** As a host or the controller mapping would: not through a control. */
    void setReal (const juce::String& id, int layer, float value) const
    {
        auto* p = parameters.get (id, layer);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void selectLayer (int layer) const { setReal (parameter::ids::global::SelectedLayer, 0, (float) layer); }
};
} // namespace torvane::test
