#pragma once

#include <gui/components/FxBase.h>
#include <gui/components/Labeled.h>
#include <gui/components/Slider.h>

namespace torvane::panels
{
/** A knob of the effect panels: the drawn arc with its caption below. */
class FxKnob : public components::Labeled<components::Slider>
{
public:
    FxKnob (const juce::String& caption, const juce::String& paramId, Parameters& parameters)
        : Labeled (caption, components::Below, paramId, components::Slider::Arc, parameters)
    {
    }
};

/** The chorus of an assignable slot. */
class ChorusPanel : public components::FxBase
{
public:
    explicit ChorusPanel (Parameters& parameters);

    void resized() override;
    void onLockChange (bool locked) override;

    Parameters& parameters;
    FxKnob depth;
    FxKnob rate;
    FxKnob mix;
};

/** The phaser of an assignable slot. */
class PhaserPanel : public components::FxBase
{
public:
    explicit PhaserPanel (Parameters& parameters);

    void resized() override;
    void onLockChange (bool locked) override;

    Parameters& parameters;
    FxKnob depth;
    FxKnob rate;
    FxKnob centre;
    FxKnob resonance;
    FxKnob mix;
};

/** The distortion of an assignable slot. */
class DistortionPanel : public components::FxBase
{
public:
    explicit DistortionPanel (Parameters& parameters);

    void resized() override;
    void onLockChange (bool locked) override;

    Parameters& parameters;
    FxKnob drive;
    FxKnob tone;
    FxKnob mix;
};

/** The filter effect of an assignable slot. */
class FilterFxPanel : public components::FxBase
{
public:
    explicit FilterFxPanel (Parameters& parameters);

    void resized() override;
    void onLockChange (bool locked) override;

    Parameters& parameters;
    FxKnob cutoff;
    FxKnob resonance;
    FxKnob keyTracking;
};

/** The tremolo of an assignable slot. */
class TremoloPanel : public components::FxBase
{
public:
    explicit TremoloPanel (Parameters& parameters);

    void resized() override;
    void onLockChange (bool locked) override;

    Parameters& parameters;
    FxKnob depth;
    FxKnob rate;
    FxKnob phase;
};

/** The compressor of an assignable slot. */
class CompressorPanel : public components::FxBase
{
public:
    explicit CompressorPanel (Parameters& parameters);

    void resized() override;
    void onLockChange (bool locked) override;

    Parameters& parameters;
    FxKnob attack;
    FxKnob release;
    FxKnob threshold;
    FxKnob gain;
    FxKnob mix;
};
} // namespace torvane::panels
