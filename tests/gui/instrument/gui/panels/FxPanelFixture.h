#pragma once

#include <constants/Settings.h>
#include <parameters/Parameters.h>

#include <gui/support/SyntheticMouse.h>
#include <support/ParameterSetModel.h>
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

#include <gtest/gtest.h>

#include <memory>

namespace torvane::test
{
/** The parameter model and a plain window (no design-space top level above it, as in the editor's strip)
    for the effect panels under test. */
struct FxPanelFixture : ::testing::Test
{
    ScopedTestHome home;
    ParameterSetModel model;
    Parameters& parameters = model.parameters;
    juce::ValueTree& settings = model.instanceSettings.getTree();
    juce::Component window;
    std::unique_ptr<SyntheticMouse> mouse;

    FxPanelFixture() { window.setSize (2600, 300); }
    ~FxPanelFixture() override { mouse.reset(); }

    SyntheticMouse& showWindow()
    {
        if (mouse == nullptr)
            mouse = std::make_unique<SyntheticMouse> (window);
        return *mouse;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) const
    {
        auto* found = parameters.get (id, 0);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    float real (const juce::String& id) const
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    /** As a host or the controller mapping would: not through a control. */
    void setReal (const juce::String& id, float value) const
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    bool isLocked (const juce::String& id) const { return kelvra::isParameterLocked (&parameter (id)); }

    void setLock (const juce::Identifier& key, int value) { settings.setProperty (key, value, nullptr); }
};

/** The fixture with one fixed-slot panel (delay or reverb), built on demand. */
template <class Panel>
struct FixedSlotFixture : FxPanelFixture
{
    std::unique_ptr<Panel> panel;

    void build()
    {
        panel = std::make_unique<Panel> (parameters, model.instanceSettings);
        window.addAndMakeVisible (*panel);
    }

    ~FixedSlotFixture() override { panel.reset(); }
};
} // namespace torvane::test
