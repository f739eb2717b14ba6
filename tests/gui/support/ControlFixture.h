#pragma once

#include <constants/ParameterIds.h>
#include <gui/helpers/TopLevel.h>
#include <parameters/Parameters.h>

#include "SyntheticMouse.h"
#include <support/MessagePump.h>
#include <support/ParameterSetModel.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

#include <memory>

namespace torvane::test
{
/** The parameter model and a main-panel window on the virtual desktop for the controls under test, with a
    mouse that plays events into it. */
struct ControlFixture : ::testing::Test
{
    static constexpr int windowWidth = 800;
    static constexpr int windowHeight = 600;

    ScopedTestHome home;
    ParameterSetModel model;
    Parameters& parameters = model.parameters;
    helpers::TopLevel window;
    std::unique_ptr<SyntheticMouse> mouse;

    ControlFixture() { window.setSize (windowWidth, windowHeight); }
    ~ControlFixture() override { mouse.reset(); }

    /** Puts the window on the desktop; call once its children are added. */
    SyntheticMouse& showWindow()
    {
        if (mouse == nullptr)
            mouse = std::make_unique<SyntheticMouse> (window);
        return *mouse;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id, int layer = 0) const
    {
        auto* found = parameters.get (id, layer);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    float real (const juce::String& id, int layer = 0) const
    {
        auto& p = parameter (id, layer);
        return p.convertFrom0to1 (p.getValue());
    }

    void setReal (const juce::String& id, int layer, float value) const
    {
        auto& p = parameter (id, layer);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    /** Waits until the main tree holds the parameter's present value. The tree takes values on its own timer,
        and only then is an undo step recorded: a step taken before it has caught up may find nothing changed. */
    bool treeCatchesUp (const juce::String& id, int layer = 0) const
    {
        auto& p = parameter (id, layer);
        const auto node = parameters.mainState->state.getChildWithProperty ("id", p.getParameterID());
        return MessagePump::runUntil (
            [&] { return node.isValid() && static_cast<float> (node["value"]) == p.convertFrom0to1 (p.getValue()); }, 15000);
    }

    void selectLayer (int layer) const { setReal (parameter::ids::global::SelectedLayer, 0, (float) layer); }

    void setOffsetKeyHeld (bool held) const { parameters.offsetEditManager.setAltKeyDown (held); }
};
} // namespace torvane::test
