#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace torvane
{
class Parameters;
}

namespace torvane::synth
{
/** The layer's one sound: it plays every note on every channel and tells the voices which layer's
    parameters to bind. */
class Sound : public juce::SynthesiserSound
{
public:
    Sound (Parameters& parametersToUse, int layerToUse) : parameters (parametersToUse), layer (layerToUse) {}

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

    Parameters& getParameters() const noexcept { return parameters; }
    int getLayer() const noexcept { return layer; }

private:
    Parameters& parameters;
    int layer;
};
} // namespace torvane::synth
