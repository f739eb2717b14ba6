#include "support/ParameterSetModel.h"

#include <constants/ParameterIds.h>

#include <gtest/gtest.h>

#include <vector>

namespace torvane
{
namespace
{
    /** Values across a parameter's travel: every step of a stepped one, else the ends and 400 points
        between, each on the parameter's own grid. */
    std::vector<float> valuesAcross (const juce::RangedAudioParameter& parameter)
    {
        std::vector<float> values;
        const auto steps = parameter.getNumSteps();
        const auto count = steps > 1 && steps <= 1024 ? steps - 1 : 400;
        for (int i = 0; i <= count; ++i)
            values.push_back (parameter.convertTo0to1 (parameter.convertFrom0to1 ((float) i / (float) count)));
        return values;
    }

    /** Every text a parameter shows reads back as itself: the value its text parses to shows the same text. */
    juce::StringArray roundTripFaults (juce::RangedAudioParameter& parameter)
    {
        juce::StringArray faults;
        for (auto value : valuesAcross (parameter))
        {
            const auto shown = parameter.getText (value, 0);
            const auto again = parameter.getText (parameter.getValueForText (shown), 0);
            if (again != shown)
                faults.add ("\"" + shown + "\" reads back as \"" + again + "\"");
        }
        return faults;
    }

    void expectEveryTextReadsBack (juce::AudioProcessor& processor)
    {
        for (auto* plain : processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (plain);
            ASSERT_NE (parameter, nullptr);
            const auto faults = roundTripFaults (*parameter);
            EXPECT_TRUE (faults.isEmpty()) << parameter->getParameterID() << ": " << faults.size() << " texts, first "
                                           << faults[0] << ", last " << faults[faults.size() - 1];
        }
    }
} // namespace

TEST (ValueTextRoundTrip, EveryParametersTextsReadBackAsThemselves)
{
    test::ParameterSetModel model;
    expectEveryTextReadsBack (model.processor);
    expectEveryTextReadsBack (model.parameters.internalState->processor);

    // Again with every switch on: synced times and rates show beats, Osc 2 its semitones.
    for (auto* parameter : model.processor.getParameters())
        if (parameter->isBoolean())
            parameter->setValueNotifyingHost (1.0f);
    ASSERT_FALSE (model.parameters.get (parameter::ids::lfo::Frequency, 1)->getText (0.5f, 0).endsWith ("Hz"));
    expectEveryTextReadsBack (model.processor);
}
} // namespace torvane
