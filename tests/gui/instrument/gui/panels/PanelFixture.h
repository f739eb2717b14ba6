#pragma once

#include <PluginProcessor.h>
#include <constants/PanelLayout.h>
#include <constants/ParameterIds.h>
#include <gui/helpers/TopLevel.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <set>

namespace torvane::test
{
/** A section panel in a main-panel-sized space on the instrument's parameter model, headless. */
struct PanelFixture : ::testing::Test
{
    PanelFixture() { window.setSize (constants::layout::mainPanelWidth, constants::layout::mainPanelHeight); }

    /** Adds the section at its place in the main panel. */
    template <class Section>
    Section& place (Section& section, juce::Rectangle<int> bounds)
    {
        window.addAndMakeVisible (section);
        section.setBounds (bounds);
        return section;
    }

    float real (const juce::String& id, int layer = 0) const
    {
        auto* p = parameters.get (id, layer);
        return p->convertFrom0to1 (p->getValue());
    }

    void setReal (const juce::String& id, int layer, float value) const
    {
        auto* p = parameters.get (id, layer);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void selectLayer (int layer) const { setReal (parameter::ids::global::SelectedLayer, 0, (float) layer); }

    /** The distinct positions a knob stops at over a fine sweep of its travel. */
    static size_t countStops (juce::Slider& knob)
    {
        std::set<double> stops;
        for (int i = 0; i <= 2000; ++i)
            stops.insert (knob.snapValue (i / 2000.0, juce::Slider::absoluteDrag));
        return stops.size();
    }

    HeadlessProcessor instrument { 48000.0 };
    Parameters& parameters = instrument->parameters;
    juce::ValueTree& instanceSettings = instrument->instanceSettings.getTree();
    helpers::TopLevel window;
};
} // namespace torvane::test
