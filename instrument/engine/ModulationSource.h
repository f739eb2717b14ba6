#pragma once

#include "ModulationDestinations.h"
#include <dsp/LinearRamp.h>

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>

namespace torvane
{
class InstanceSettings;
class Parameters;
class ParameterBase;
} // namespace torvane

namespace torvane::synth
{
/** The smoothed expression values of a layer or of one voice (velocity, release velocity, aftertouch,
    timbre, pressure) and the modulation sum they give a destination through the layer's amount table.
    Follows the instance setting "enableMpe": with MPE on, timbre, pressure and release velocity take
    part; with it off, velocity and aftertouch. */
class ModulationSource : private juce::ValueTree::Listener
{
public:
    /** A linear ramp stepped once per block. */
    struct Ramp : dsp::LinearRamp
    {
        /** Heads for value over the ramp length (jumps when the length is below 1); nothing when the
            value is already the target. */
        void setTarget (float value) noexcept;
        void clear() noexcept { jumpTo (0.0f); }
    };

    static constexpr float velocityRampTime = 0.0005f;
    static constexpr float aftertouchRampTime = 0.05f;
    static constexpr float minimumPressureTime = 0.001f;
    static constexpr float pressureStateFloor = 1.0e-8f;

    ModulationSource (const ModulationDestinations& destinations, InstanceSettings& instanceSettings, Parameters& parameters,
                      int layer);
    ~ModulationSource() override;

    void prepare (double sampleRate);

    /** Advances the ramps and the pressure follower by a block. */
    void skip (int numSamples) noexcept;

    /** No ramp under way and the pressure follower settled: skipping changes nothing. */
    bool isStill() const noexcept;

    /** The modulation sum for a destination with the sources of the current mode. */
    float amount (int d) const noexcept { return destination == nullptr ? 0.0f : sum (mpe.load (std::memory_order_relaxed), d); }

    /** amount() of several destinations at once: out[i] for destinations[i]. */
    void amounts (const int* ds, int count, float* out) const noexcept
    {
        const auto mpeOn = mpe.load (std::memory_order_relaxed);

        for (int i = 0; i < count; ++i)
            out[i] = destination == nullptr ? 0.0f : sum (mpeOn, ds[i]);
    }

    /** Pressure with MPE on: clears the follower's memory and sets the output at once. */
    void setPressureAtOnce (float pressure) noexcept;

    bool isMpe() const noexcept { return mpe.load(); }

    Ramp velocity;
    Ramp releaseVelocity;
    Ramp aftertouch;
    Ramp timbre;
    float pressureInput = 0.0f;
    float pressureOutput = 0.0f;

private:
    struct Watcher
    {
        const ParameterBase* parameter = nullptr;
        std::function<void (float)> function;
        float lastValue = 0.0f;

        void check();
    };

    float sum (bool mpeOn, int d) const noexcept
    {
        using Source = ModulationDestination::Source;

        if (mpeOn)
            return velocity.current * destination->amount (Source::Velocity, d)
                + releaseVelocity.current * destination->amount (Source::ReleaseVelocity, d)
                + timbre.current * destination->amount (Source::Timbre, d)
                + pressureOutput * destination->amount (Source::Pressure, d);

        return velocity.current * destination->amount (Source::Velocity, d)
            + aftertouch.current * destination->amount (Source::Aftertouch, d);
    }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    float coefficientFor (float milliseconds) const noexcept;

    Watcher riseWatcher;
    Watcher fallWatcher;
    float pressureState = 0.0f;
    double sampleRate = 44100.0;
    double poleFactor;
    float riseTime = 0.0f;
    float fallTime = 0.0f;
    float riseCoefficient = 0.0f;
    float fallCoefficient = 0.0f;
    std::atomic<bool> mpe { false };
    const ModulationDestination* destination = nullptr;
    juce::ValueTree settingsTree;
};
} // namespace torvane::synth
