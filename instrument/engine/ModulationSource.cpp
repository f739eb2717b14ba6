/*
 * Smooths the expression values that the modulation sums are made of. Callers set ramp targets and
 * the pressure input; skip then advances the four linear ramps and a one-pole pressure follower by
 * a block. prepare belongs before the first block, since ramp lengths and follower coefficients
 * depend on the sample rate. The MPE flag follows the settings tree through a listener and is
 * atomic, so another thread may read it.
 */
#include "ModulationSource.h"

#include "EngineBinding.h"
#include <constants/ParameterIds.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <constants/Settings.h>
#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>

#include <cmath>

namespace torvane::synth
{
void ModulationSource::Ramp::setTarget (float value) noexcept
{
    // Setting the same target again leaves a ramp under way alone instead of restarting its full
    // length.
    if (! kelvra::approximatelyEqual (value, target))
        headFor (value, length);
}

void ModulationSource::Watcher::check()
{
    if (parameter == nullptr)
        return;

    const auto value = parameter->getEngineValue();

    if (kelvra::approximatelyEqual (value, lastValue))
        return;

    lastValue = value;

    if (function)
        function (value);
}

ModulationSource::ModulationSource (const ModulationDestinations& destinations, InstanceSettings& instanceSettings,
                                    Parameters& parameters, int layer)
    : poleFactor (-2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0),
      destination (destinations.forLayer (layer)),
      settingsTree (instanceSettings.getTree())
{
    riseWatcher.parameter = &bindParameter (parameters, parameter::ids::modulation::PressureRise, layer);
    riseWatcher.function = [this] (float value)
    {
        riseTime = value;
        riseCoefficient = coefficientFor (value);
    };

    fallWatcher.parameter = &bindParameter (parameters, parameter::ids::modulation::PressureFall, layer);
    fallWatcher.function = [this] (float value)
    {
        fallTime = value;
        fallCoefficient = coefficientFor (value);
    };

    // Called directly because check() would ignore a starting value of about 0, which matches the
    // initial lastValue.
    riseWatcher.function (riseWatcher.parameter->getEngineValue());
    fallWatcher.function (fallWatcher.parameter->getEngineValue());

    mpe.store (static_cast<bool> (settingsTree.getProperty (InstanceSettings::EnableMpe, false)));
    settingsTree.addListener (this);
}

ModulationSource::~ModulationSource()
{
    settingsTree.removeListener (this);
}

float ModulationSource::coefficientFor (float milliseconds) const noexcept
{
    // A coefficient of 0 makes the follower reach its input in one sample, and the early return
    // keeps a time of 0 out of the division below.
    if (milliseconds < minimumPressureTime)
        return 0.0f;

    // At 44100 Hz, 10 ms gives exp(-0.01425), about 0.986, so each sample closes some 1.4 % of the
    // gap.
    return static_cast<float> (std::exp (poleFactor / static_cast<double> (milliseconds)));
}

void ModulationSource::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    velocity.length = releaseVelocity.length = static_cast<int> (std::floor (velocityRampTime * sampleRate));
    aftertouch.length = timbre.length = static_cast<int> (std::floor (aftertouchRampTime * sampleRate));

    for (auto* ramp : { &velocity, &releaseVelocity, &aftertouch, &timbre })
        ramp->jumpTo (ramp->target);

    poleFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    riseCoefficient = coefficientFor (riseTime);
    fallCoefficient = coefficientFor (fallTime);
    pressureState = 0.0f;
}

void ModulationSource::skip (int numSamples) noexcept
{
    velocity.skip (numSamples);
    releaseVelocity.skip (numSamples);
    aftertouch.skip (numSamples);
    timbre.skip (numSamples);

    // Checked before the follower runs, so a changed rise or fall time counts from this block on.
    riseWatcher.check();
    fallWatcher.check();

    const auto input = std::abs (pressureInput);
    auto y = pressureState;

    // Once the follower stops moving it stays where it is; the remaining samples would change nothing.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto c = input > y ? riseCoefficient : fallCoefficient;
        const auto next = (y - input) * c + input;

        if (next == y)
            break;

        y = next;
    }

    if (std::abs (y) <= pressureStateFloor)
        y = 0.0f;

    pressureState = y;
    pressureOutput = y;
}

bool ModulationSource::isStill() const noexcept
{
    for (const auto* ramp : { &velocity, &releaseVelocity, &aftertouch, &timbre })
        if (ramp->remaining > 0)
            return false;

    const auto input = std::abs (pressureInput);
    const auto c = input > pressureState ? riseCoefficient : fallCoefficient;
    // The same step as in skip(), compared exactly; the two formulas must stay alike, or a moving
    // follower could be reported as still.
    return (pressureState - input) * c + input == pressureState;
}

void ModulationSource::setPressureAtOnce (float pressure) noexcept
{
    // The input is set as well, or the next skip() would pull the state back towards the old
    // pressure.
    pressureInput = pressure;
    pressureState = pressure;
    pressureOutput = pressure;
}

void ModulationSource::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears changes in child trees, hence the test of the tree itself.
    if (tree == settingsTree && property == InstanceSettings::EnableMpe)
        mpe.exchange (static_cast<bool> (tree.getProperty (property, false)));
}
} // namespace torvane::synth
