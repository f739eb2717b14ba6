#include "FxSubPanels.h"

#include <constants/ParameterIds.h>
#include <parameters/Parameters.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

namespace
{
    // Four controls stand in two columns, six in three; both grids have the same two rows.
    constexpr int pairLeft = 39;
    constexpr int pairRight = 159;
    constexpr int tripleLeft = 19;
    constexpr int tripleMiddle = 99;
    constexpr int tripleRight = 179;
    constexpr int topRow = 64;
    constexpr int bottomRow = 160;

    void addVisible (juce::Component& parent, std::initializer_list<juce::Component*> children)
    {
        for (auto* child : children)
            parent.addAndMakeVisible (child);
    }
} // namespace

ChorusPanel::ChorusPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      depth ("DEPTH", ids::chorus::Depth, parameters),
      rate ("RATE", ids::chorus::Rate, parameters),
      mix ("MIX", ids::chorus::Mix, parameters)
{
    addVisible (*this, { &depth, &rate, &mix });
}

void ChorusPanel::resized()
{
    depth.setGlobalPosition (pairLeft, topRow);
    rate.setGlobalPosition (pairLeft, bottomRow);
    mix.setGlobalPosition (pairRight, bottomRow);
}

void ChorusPanel::onLockChange (bool locked)
{
    components::setParametersLocked (parameters, { ids::chorus::Depth, ids::chorus::Mode, ids::chorus::Rate, ids::chorus::Mix },
                                     locked);
}

PhaserPanel::PhaserPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      depth ("DEPTH", ids::phaser::Depth, parameters),
      rate ("RATE", ids::phaser::Rate, parameters),
      centre ("CENTRE", ids::phaser::Centre, parameters),
      resonance ("RES", ids::phaser::Res, parameters),
      mix ("MIX", ids::phaser::Mix, parameters)
{
    addVisible (*this, { &depth, &rate, &centre, &resonance, &mix });
}

void PhaserPanel::resized()
{
    depth.setGlobalPosition (tripleLeft, topRow);
    rate.setGlobalPosition (tripleMiddle, topRow);
    centre.setGlobalPosition (tripleLeft, bottomRow);
    resonance.setGlobalPosition (tripleMiddle, bottomRow);
    mix.setGlobalPosition (tripleRight, bottomRow);
}

void PhaserPanel::onLockChange (bool locked)
{
    components::setParametersLocked (parameters,
                                     { ids::phaser::Depth, ids::phaser::Rate, ids::phaser::Poles, ids::phaser::Centre,
                                       ids::phaser::Res, ids::phaser::Mix, ids::phaser::Sync },
                                     locked);
}

DistortionPanel::DistortionPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      drive ("DRIVE", ids::distortion::Drive, parameters),
      tone ("TONE", ids::distortion::Tone, parameters),
      mix ("MIX", ids::distortion::Mix, parameters)
{
    addVisible (*this, { &drive, &tone, &mix });
}

void DistortionPanel::resized()
{
    drive.setGlobalPosition (pairLeft, topRow);
    tone.setGlobalPosition (pairLeft, bottomRow);
    mix.setGlobalPosition (pairRight, bottomRow);
}

void DistortionPanel::onLockChange (bool locked)
{
    components::setParametersLocked (
        parameters, { ids::distortion::Drive, ids::distortion::Type, ids::distortion::Tone, ids::distortion::Mix }, locked);
}

FilterFxPanel::FilterFxPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      cutoff ("CUT", ids::filterfx::Cutoff, parameters),
      resonance ("RESO", ids::filterfx::Resonance, parameters),
      keyTracking ("KB", ids::filterfx::KeyTrack, parameters)
{
    addVisible (*this, { &cutoff, &resonance, &keyTracking });
}

void FilterFxPanel::resized()
{
    cutoff.setGlobalPosition (pairLeft, topRow);
    resonance.setGlobalPosition (pairLeft, bottomRow);
    keyTracking.setGlobalPosition (pairRight, bottomRow);
}

void FilterFxPanel::onLockChange (bool locked)
{
    components::setParametersLocked (
        parameters, { ids::filterfx::Cutoff, ids::filterfx::Mode, ids::filterfx::Resonance, ids::filterfx::KeyTrack }, locked);
}

TremoloPanel::TremoloPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      depth ("DEPTH", ids::tremolo::Depth, parameters),
      rate ("RATE", ids::tremolo::Rate, parameters),
      phase ("PHASE", ids::tremolo::Phase, parameters)
{
    addVisible (*this, { &depth, &rate, &phase });
}

void TremoloPanel::resized()
{
    depth.setGlobalPosition (pairLeft, topRow);
    rate.setGlobalPosition (pairLeft, bottomRow);
    phase.setGlobalPosition (pairRight, bottomRow);
}

void TremoloPanel::onLockChange (bool locked)
{
    components::setParametersLocked (
        parameters, { ids::tremolo::Depth, ids::tremolo::Waveform, ids::tremolo::Rate, ids::tremolo::Phase, ids::tremolo::Sync },
        locked);
}

CompressorPanel::CompressorPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      attack ("ATT", ids::compressor::Attack, parameters),
      release ("REL", ids::compressor::Release, parameters),
      threshold ("THRES", ids::compressor::Threshold, parameters),
      gain ("GAIN", ids::compressor::Gain, parameters),
      mix ("MIX", ids::compressor::Mix, parameters)
{
    addVisible (*this, { &attack, &release, &threshold, &gain, &mix });
}

void CompressorPanel::resized()
{
    attack.setGlobalPosition (tripleLeft, topRow);
    release.setGlobalPosition (tripleMiddle, topRow);
    threshold.setGlobalPosition (tripleLeft, bottomRow);
    gain.setGlobalPosition (tripleMiddle, bottomRow);
    mix.setGlobalPosition (tripleRight, bottomRow);
}

void CompressorPanel::onLockChange (bool locked)
{
    components::setParametersLocked (parameters,
                                     { ids::compressor::Attack, ids::compressor::Release, ids::compressor::Ratio,
                                       ids::compressor::Threshold, ids::compressor::Gain, ids::compressor::Mix },
                                     locked);
}
} // namespace torvane::panels
