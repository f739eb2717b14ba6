#pragma once

#include "ChorusIntReference.h"
#include "FxBase.h"
#include "StereoHalfBand.h"

#include <parameters/Parameter.h>

#include <memory>

namespace torvane
{
class Parameters;
}

namespace torvane::dsp
{
/** The chorus slot effect: the layer block twice oversampled (JUCE's polyphase half-band, computed by
    StereoHalfBand) through the modulated-delay engine, which mixes its own dry and wet signal; the bypass
    mixer only fades the slot in and out. */
class Chorus : public MasterFxBase
{
public:
    static constexpr int engineChannels = 2;
    static constexpr int floatsPerSample = 4;

    explicit Chorus (Parameters& parameters);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    /** Clears every signal state; the wet signal fades in again over 100 ms. */
    void reset();

    bool restsInSilence() const noexcept override;
    void skipSilence (int numSamples) noexcept override;

    const ChorusIntReference& getEngine() const noexcept { return engine; }

private:
    ChorusIntReference engine;
    StereoHalfBand oversampler;
    std::unique_ptr<float[]> inputFrames;
    std::unique_ptr<float[]> outputFrames;
    size_t frameArrayLength = 0;
    Parameter<float> depth;
    Parameter<int> mode;
    Parameter<float> rate;
    Parameter<float> mix;
};
} // namespace torvane::dsp
