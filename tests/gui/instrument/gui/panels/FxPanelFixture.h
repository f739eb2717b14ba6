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

    /** A heading over a bracket, as drawn at scale 1: the rows of the heading's text (found in the heading
        drawn alone), and how many bright grey line pixels the panel shows in those rows across the text's
        width and two pixels each side. The bracket's stroke row counts its line pixels too, so a test sees
        the line is still drawn. */
    struct HeadingPixels
    {
        int textRows = 0;
        int linePixelsInTextRows = 0;
        int linePixelsInStrokeRow = 0;
    };

    static HeadingPixels readHeading (juce::Component& panel, juce::Label& heading, const juce::Component& line, int strokeRow)
    {
        const auto alone = heading.createComponentSnapshot (heading.getLocalBounds(), true, 1.0f);
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        const juce::Image::BitmapData text (alone, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        auto isLine = [] (juce::Colour c)
        { return c.getRed() > 90 && std::abs (c.getRed() - c.getGreen()) < 16 && std::abs (c.getGreen() - c.getBlue()) < 16; };

        juce::Array<int> rows;
        auto left = heading.getRight();
        auto right = -1;
        for (int y = 0; y < alone.getHeight(); ++y)
        {
            for (int x = 0; x < alone.getWidth(); ++x)
            {
                if (text.getPixelColour (x, y).getAlpha() < 128)
                    continue;
                rows.addIfNotAlreadyThere (y + heading.getY());
                left = juce::jmin (left, x + heading.getX());
                right = juce::jmax (right, x + heading.getX());
            }
        }

        HeadingPixels result;
        result.textRows = rows.size();
        constexpr int margin = 2;
        for (auto y : rows)
            for (int x = juce::jmax (0, left - margin); x <= juce::jmin (image.getWidth() - 1, right + margin); ++x)
                result.linePixelsInTextRows += isLine (pixels.getPixelColour (x, y)) ? 1 : 0;
        for (int x = line.getX(); x < line.getRight(); ++x)
            result.linePixelsInStrokeRow += isLine (pixels.getPixelColour (x, strokeRow)) ? 1 : 0;
        return result;
    }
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
