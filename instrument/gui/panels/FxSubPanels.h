#pragma once

#include <gui/components/Dropdown.h>
#include <gui/components/FxBase.h>
#include <gui/components/Labeled.h>
#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>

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

/** A value list of the effect panels with its caption below. */
class FxValueList : public components::Labeled<components::Dropdown>
{
public:
    FxValueList (const juce::String& caption, const juce::String& paramId, int dropdownType, Parameters& parameters)
        : Labeled (caption, components::Below, paramId, dropdownType, parameters)
    {
    }
};

/** A tempo-sync switch of the effect panels, without caption. */
class FxSyncSwitch : public components::ToggleButton
{
public:
    FxSyncSwitch (const juce::String& paramId, Parameters& parameters)
        : ToggleButton (paramId, components::ToggleButton::SyncSquare, parameters, 1)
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
    FxValueList mode;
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
    FxValueList poles;
    FxKnob centre;
    FxKnob resonance;
    FxKnob mix;
    FxSyncSwitch sync;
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
    FxValueList type;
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
    FxValueList mode;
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
    FxValueList waveform;
    FxKnob rate;
    FxKnob phase;
    FxSyncSwitch sync;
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
    FxValueList ratio;
    FxKnob threshold;
    FxKnob gain;
    FxKnob mix;
};
} // namespace torvane::panels
