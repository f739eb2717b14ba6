/*
 * Exercises the typed parameter helpers against a real parameter set: how they build and name
 * parameters, how they convert text, and how a watcher reports changes. A value set through the
 * model goes into the change queue and reaches the engine side when the queue is drained. Watchers
 * compare what they last saw when update() is called, so the tests set, drain and update in that
 * order. The last test sends values to locked parameters and checks that the engine side stays
 * put.
 */
#include "support/ParameterSetModel.h"
#include <constants/ParameterIds.h>
#include <parameters/Parameter.h>
#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>

#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterInt.h>

#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ids = torvane::parameter::ids;

namespace torvane
{
namespace
{
    struct Model : test::ParameterSetModel
    {
        // Takes the value in the parameter's own units. An id without a layer prefix resolves to
        // layer 1, and it must exist because the result is used unchecked.
        void setReal (const juce::String& id, float value)
        {
            auto* parameter = parameters.get (id, 1);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        /** Two sub-blocks: integers and switches apply at the first, floats start their ramp. */
        void drain() { parameters.getChangeQueue().drain (32); }
    };

    // The index counts the group's direct parameters, not those of nested groups, and must be in
    // range.
    juce::RangedAudioParameter& child (const kelvra::ProcessorParameterGroup& group, int index)
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (group.getParameters (false)[index]);
    }
} // namespace

TEST (ParameterTest, AddersNameParametersByLayer)
{
    Model model;
    auto groups = Parameters::createLayerGroups ("Osc1", "Osc 1");
    EXPECT_EQ (groups[0]->getID(), "Osc1L1");
    EXPECT_EQ (groups[0]->getName(), "Layer A Osc 1");
    EXPECT_EQ (groups[1]->getID(), "Osc1L2");
    EXPECT_EQ (groups[1]->getName(), "Layer B Osc 1");
    // Layers 1 and 2 are shown as letters; a higher number is shown as itself.
    EXPECT_EQ (Parameters::getLayerNamePrefix (3), "3");
    EXPECT_EQ (Parameters::getLayerPrefix (3), "L3");

    // One call adds a parameter to both groups. The group's position gives the layer, so groups[0]
    // gets the L1 prefix and groups[1] gets L2.
    Parameter<float>::addToLayerGroups ("TestFine", "Osc 2 Fine", { 0.0f, 1.0f }, 0.0f, model.parameters, groups, nullptr,
                                        nullptr, false);
    EXPECT_EQ (child (*groups[0], 0).getParameterID(), "L1TestFine");
    EXPECT_EQ (child (*groups[0], 0).getName (64), "Layer A Osc 2 Fine");
    EXPECT_EQ (child (*groups[1], 0).getParameterID(), "L2TestFine");
    EXPECT_EQ (child (*groups[1], 0).getName (64), "Layer B Osc 2 Fine");
    EXPECT_TRUE (model.parameters.isLayeredParamId ("TestFine"));

    kelvra::ProcessorParameterGroup global ("G", "G", " ");
    Parameter<bool>::addToGroup ("TestRel", "Release", true, global);
    EXPECT_EQ (child (global, 0).getParameterID(), "TestRel");
    EXPECT_EQ (child (global, 0).getName (64), "Release");
    EXPECT_EQ (child (global, 0).getText (1.0f, 0), "On");
    EXPECT_EQ (child (global, 0).getText (0.0f, 0), "Off");
    EXPECT_FALSE (model.parameters.isLayeredParamId ("TestRel"));
}

TEST (ParameterTest, IntegerAdaptersTruncateAndKeepTheRangeStart)
{
    // Starts outside the range, so a formatter that was not called cannot pass for one that
    // received 3.
    float textArgument = -1.0f;
    const auto integerText = [&textArgument] (float value, int)
    {
        textArgument = value;
        return juce::String (value);
    };

    auto upward = Parameter<int>::makeParameter (
        "Up", "Up", { 0, 7 }, 0, integerText, [] (const juce::String& text) { return text.getFloatValue(); }, false);
    EXPECT_EQ (upward->getNormalisableRange().end, 7.0f);
    upward->getText (3.0f / 7.0f, 0);
    EXPECT_EQ (textArgument, 3.0f);
    // The parsed 2.9 is cut to 2, not rounded to 3, and 2 of 7 steps is 2/7.
    EXPECT_NEAR (upward->getValueForText ("2.9"), 2.0f / 7.0f, 1.0e-6f);

    auto signedRange = Parameter<int>::makeParameter (
        "Signed", "Signed", { -4, 4 }, 0, nullptr, [] (const juce::String& text) { return text.getFloatValue(); }, false);
    // Truncation goes towards zero: -2.9 becomes -2, where rounding down would give -3.
    EXPECT_NEAR (signedRange->convertFrom0to1 (signedRange->getValueForText ("-2.9")), -2.0f, 1.0e-6f);

    // An end below the start collapses the range onto the start, so { 5, 2 } becomes 5 to 5.
    auto backwards = Parameter<int>::makeParameter ("Back", "Back", { 5, 2 }, 5, nullptr, nullptr, false);
    EXPECT_EQ (backwards->getNormalisableRange().start, 5.0f);
    EXPECT_EQ (backwards->getNormalisableRange().end, 5.0f);

    auto meta = Parameter<int>::makeParameter ("Meta", "Meta", { 0, 2 }, 0, nullptr, nullptr, true);
    EXPECT_TRUE (meta->isMetaParameter());
    EXPECT_FALSE (upward->isMetaParameter());
}

TEST (ParameterTest, TextThatGivesNoValueKeepsTheParameterValue)
{
    Model model;

    model.setReal (ids::chorus::Depth, 0.25f);
    auto* depth = model.parameters.get (ids::chorus::Depth);
    EXPECT_NEAR (depth->getValueForText ("40%"), 0.4f, 1.0e-6f);
    EXPECT_NEAR (depth->getValueForText ("no number"), 0.25f, 1.0e-6f);

    // A choice typed by its label.
    auto* rate = model.parameters.get (ids::arp::Rate, 1);
    // Moved to 3 first, because unreadable text would keep the current value and must not be
    // mistaken for the expected 9.
    model.setReal ("L1" + ids::arp::Rate, 3.0f);
    EXPECT_NEAR (rate->convertFrom0to1 (rate->getValueForText ("1/8")), 9.0f, 1.0e-5f);
}

TEST (ParameterTest, WatchersCallBackOnceAtOnceAndThenOnChange)
{
    Model model;
    // A new set has its parameters queued; draining first lets the watchers start from settled
    // values.
    model.drain();

    Parameter<int> voices (model.parameters, "ControlsPoly");
    Parameter<bool> unison (model.parameters, "ControlsUnison");
    Parameter<float> rate (model.parameters, "ChorusRate");
    ASSERT_NE (voices.parameter, nullptr);
    EXPECT_EQ (voices.polyParameter, nullptr);
    EXPECT_NE (Parameter<float> (model.parameters, "FilterCutoff").polyParameter, nullptr);

    std::vector<int> seenVoices;
    voices.setCallback ([&seenVoices] (int value) { seenVoices.push_back (value); });
    std::vector<bool> seenUnison;
    unison.setCallback ([&seenUnison] (bool value) { seenUnison.push_back (value); });
    std::vector<float> seenRates;
    rate.setCallback ([&seenRates] (float value) { seenRates.push_back (value); });

    // Setting the callback reports the current value straight away, before any update().
    EXPECT_EQ (seenVoices, std::vector<int> { 5 });
    EXPECT_EQ (seenUnison, std::vector<bool> { false });
    ASSERT_EQ (seenRates.size(), 1u);

    // Nothing has changed since that first report, so these updates must stay silent.
    voices.update();
    unison.update();
    EXPECT_EQ (seenVoices.size(), 1u);

    model.setReal ("L1" + ids::voicing::Polyphony, 8.0f);
    model.setReal ("L1" + ids::voicing::Unison, 1.0f);
    model.drain();
    voices.update();
    unison.update();
    EXPECT_EQ (seenVoices, (std::vector<int> { 5, 8 }));
    EXPECT_EQ (seenUnison, (std::vector<bool> { false, true }));

    // A float watcher reacts to the ramp as the engine sees it, not to rounding noise.
    model.setReal (ids::chorus::Rate, 2.0f);
    model.drain();
    rate.update();
    EXPECT_EQ (seenRates.size(), 2u);
    const auto afterRamp = seenRates.back();
    // No drain lies between the two updates, so the ramp has not moved and the second one reports
    // nothing.
    rate.update();
    EXPECT_EQ (seenRates.size(), 2u);
    EXPECT_GT (afterRamp, 1.0f);
}

TEST (ParameterTest, TheEngineTakesNoValueALockedParameterRefused)
{
    // A float, an integer and a switch, each moved off its default before the lock.
    struct Case
    {
        const char* id;
        // Both values lie within the range and differ from each other, so a refused value that got
        // through would show.
        float unlockedValue, refusedValue;
    };

    for (const auto& c :
         { Case { "ChorusRate", 0.5f, 2.5f }, Case { "ControlsPoly", 8.0f, 3.0f }, Case { "LfoSync", 1.0f, 0.0f } })
    {
        Model model;
        auto* parameter = model.parameters.get (c.id, 1);
        auto* engineFace = dynamic_cast<ParameterBase*> (parameter);
        ASSERT_NE (engineFace, nullptr) << c.id;
        model.setReal (model.parameters.getLayeredParamId (c.id, 1), c.unlockedValue);
        // Gives the float's ramp time to finish; a ramp still moving would look like a change made
        // after the lock.
        for (int i = 0; i < 200; ++i)
            model.drain();
        const auto held = engineFace->getEngineValue();
        const auto heldNormalised = parameter->getValue();

        model.parameters.setLocked (c.id, true, 1);
        // The framework's own set tells every listener; the engine takes no value the lock refused.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.refusedValue));
        // Waits just as long again, so that a value wrongly queued would have time to arrive.
        for (int i = 0; i < 200; ++i)
            model.drain();

        EXPECT_EQ (parameter->getValue(), heldNormalised) << c.id;
        EXPECT_EQ (engineFace->getEngineValue(), held) << c.id;
    }
}
} // namespace torvane
