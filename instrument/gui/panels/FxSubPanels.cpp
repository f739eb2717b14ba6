/*
 * Builds the six effect bodies an assignable slot can show. They share one pattern: the
 * constructor binds each control to its parameter, resized() sets the controls on a common grid
 * with the value list at the top right, and onLockChange() locks the same parameters the
 * constructor bound. The ids belong to the effect and not to the slot, so the same effect in both
 * slots would steer the same parameters.
 */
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
    // Both grids are centred on the same x: (39 + 159) / 2 and (19 + 179) / 2 both give 99, which
    // is also the middle column.
    constexpr int tripleLeft = 19;
    constexpr int tripleMiddle = 99;
    constexpr int tripleRight = 179;
    // The values equal the rows FxBasePanel gives the delay and the reverb, but are separate
    // constants: changing one set does not move the other.
    constexpr int topRow = 64;
    constexpr int bottomRow = 160;
    constexpr int phaserSyncTop = 146;
    // The tremolo's switch has a fixed point between the two columns, while the phaser's x is
    // worked out from the knobs beside it.
    const juce::Point<int> tremoloSyncPosition { 112, 134 };

    // The parent does not own the children, which are members of the bodies. Later entries lie
    // above earlier ones, so a sync switch listed last gets the click wherever it overlaps a
    // neighbour.
    void addVisible (juce::Component& parent, std::initializer_list<juce::Component*> children)
    {
        for (auto* child : children)
            parent.addAndMakeVisible (child);
    }
} // namespace

// The member `parameters` is declared before the controls, so it is already bound when they are
// built from it. The other bodies rely on the same order.
ChorusPanel::ChorusPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      depth ("DEPTH", ids::chorus::Depth, parameters),
      mode ("MODE", ids::chorus::Mode, components::Dropdown::ChorusMode, parameters),
      rate ("RATE", ids::chorus::Rate, parameters),
      mix ("MIX", ids::chorus::Mix, parameters)
{
    addVisible (*this, { &depth, &mode, &rate, &mix });
}

void ChorusPanel::resized()
{
    depth.setGlobalPosition (pairLeft, topRow);
    mode.setGlobalPosition (pairRight, topRow);
    rate.setGlobalPosition (pairLeft, bottomRow);
    mix.setGlobalPosition (pairRight, bottomRow);
}

// The list has to name every parameter bound in the constructor; one left out could still be
// changed while the slot is locked.
void ChorusPanel::onLockChange (bool locked)
{
    components::setParametersLocked (parameters, { ids::chorus::Depth, ids::chorus::Mode, ids::chorus::Rate, ids::chorus::Mix },
                                     locked);
}

// Seven parameters, but only six grid places: the sync switch has no caption and stands outside
// the grid.
PhaserPanel::PhaserPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      depth ("DEPTH", ids::phaser::Depth, parameters),
      rate ("RATE", ids::phaser::Rate, parameters),
      poles ("POLES", ids::phaser::Poles, components::Dropdown::PhaserPoles, parameters),
      centre ("CENTRE", ids::phaser::Centre, parameters),
      resonance ("RES", ids::phaser::Res, parameters),
      mix ("MIX", ids::phaser::Mix, parameters),
      sync (ids::phaser::Sync, parameters)
{
    addVisible (*this, { &depth, &rate, &poles, &centre, &resonance, &mix, &sync });
}

void PhaserPanel::resized()
{
    depth.setGlobalPosition (tripleLeft, topRow);
    rate.setGlobalPosition (tripleMiddle, topRow);
    poles.setGlobalPosition (tripleRight, topRow);
    centre.setGlobalPosition (tripleLeft, bottomRow);
    resonance.setGlobalPosition (tripleMiddle, bottomRow);
    mix.setGlobalPosition (tripleRight, bottomRow);

    // The switch stands centred between the resonance and mix knobs, whatever their sizes.
    const auto between = (resonance.getBounds().getCentreX() + mix.getBounds().getCentreX()) / 2;
    // The knobs must be placed before this, because their bounds are read. With centres at 130 and
    // 210 the middle is 170, and a switch 20 wide starts at 160.
    sync.setTopLeftPosition (between - sync.getWidth() / 2, phaserSyncTop);
}

// The sync switch is a parameter like the knobs and has to be frozen with them.
void PhaserPanel::onLockChange (bool locked)
{
    components::setParametersLocked (parameters,
                                     { ids::phaser::Depth, ids::phaser::Rate, ids::phaser::Poles, ids::phaser::Centre,
                                       ids::phaser::Res, ids::phaser::Mix, ids::phaser::Sync },
                                     locked);
}

// Four controls, so this body uses the two-column grid; the type is a list of values, the rest are
// knobs.
DistortionPanel::DistortionPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      drive ("DRIVE", ids::distortion::Drive, parameters),
      type ("TYPE", ids::distortion::Type, components::Dropdown::DistortionType, parameters),
      tone ("TONE", ids::distortion::Tone, parameters),
      mix ("MIX", ids::distortion::Mix, parameters)
{
    addVisible (*this, { &drive, &type, &tone, &mix });
}

void DistortionPanel::resized()
{
    drive.setGlobalPosition (pairLeft, topRow);
    type.setGlobalPosition (pairRight, topRow);
    tone.setGlobalPosition (pairLeft, bottomRow);
    mix.setGlobalPosition (pairRight, bottomRow);
}

// FxSlotPanel calls this for the shown body only, and calls it with false before it swaps to
// another effect.
void DistortionPanel::onLockChange (bool locked)
{
    components::setParametersLocked (
        parameters, { ids::distortion::Drive, ids::distortion::Type, ids::distortion::Tone, ids::distortion::Mix }, locked);
}

// These are the ids of the filter effect, not those FilterPanel binds, so the two filters have
// separate settings.
FilterFxPanel::FilterFxPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      cutoff ("CUT", ids::filterfx::Cutoff, parameters),
      mode ("MODE", ids::filterfx::Mode, components::Dropdown::FilterFxMode, parameters),
      resonance ("RESO", ids::filterfx::Resonance, parameters),
      keyTracking ("KB", ids::filterfx::KeyTrack, parameters)
{
    addVisible (*this, { &cutoff, &mode, &resonance, &keyTracking });
}

void FilterFxPanel::resized()
{
    cutoff.setGlobalPosition (pairLeft, topRow);
    mode.setGlobalPosition (pairRight, topRow);
    resonance.setGlobalPosition (pairLeft, bottomRow);
    keyTracking.setGlobalPosition (pairRight, bottomRow);
}

// Locking this effect therefore leaves the controls of FilterPanel free.
void FilterFxPanel::onLockChange (bool locked)
{
    components::setParametersLocked (
        parameters, { ids::filterfx::Cutoff, ids::filterfx::Mode, ids::filterfx::Resonance, ids::filterfx::KeyTrack }, locked);
}

// The phase knob takes the place that the mix knob has in the chorus and the distortion; this body
// binds no mix parameter.
TremoloPanel::TremoloPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      depth ("DEPTH", ids::tremolo::Depth, parameters),
      waveform ("WAVE", ids::tremolo::Waveform, components::Dropdown::TremoloShape, parameters),
      rate ("RATE", ids::tremolo::Rate, parameters),
      phase ("PHASE", ids::tremolo::Phase, parameters),
      sync (ids::tremolo::Sync, parameters)
{
    addVisible (*this, { &depth, &waveform, &rate, &phase, &sync });
}

void TremoloPanel::resized()
{
    depth.setGlobalPosition (pairLeft, topRow);
    waveform.setGlobalPosition (pairRight, topRow);
    rate.setGlobalPosition (pairLeft, bottomRow);
    phase.setGlobalPosition (pairRight, bottomRow);
    // The switch is placed last but depends on no other control's bounds, so its order here is
    // free.
    sync.setGlobalPosition (tremoloSyncPosition.x, tremoloSyncPosition.y);
}

void TremoloPanel::onLockChange (bool locked)
{
    components::setParametersLocked (
        parameters, { ids::tremolo::Depth, ids::tremolo::Waveform, ids::tremolo::Rate, ids::tremolo::Phase, ids::tremolo::Sync },
        locked);
}

// The compressor fills the three-column grid exactly and has no sync switch.
CompressorPanel::CompressorPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      attack ("ATT", ids::compressor::Attack, parameters),
      release ("REL", ids::compressor::Release, parameters),
      ratio ("RATIO", ids::compressor::Ratio, components::Dropdown::LargeText, parameters),
      threshold ("THRES", ids::compressor::Threshold, parameters),
      gain ("GAIN", ids::compressor::Gain, parameters),
      mix ("MIX", ids::compressor::Mix, parameters)
{
    addVisible (*this, { &attack, &release, &ratio, &threshold, &gain, &mix });
}

void CompressorPanel::resized()
{
    attack.setGlobalPosition (tripleLeft, topRow);
    release.setGlobalPosition (tripleMiddle, topRow);
    ratio.setGlobalPosition (tripleRight, topRow);
    threshold.setGlobalPosition (tripleLeft, bottomRow);
    gain.setGlobalPosition (tripleMiddle, bottomRow);
    mix.setGlobalPosition (tripleRight, bottomRow);
}

// The ratio is chosen from a list but is locked by its id just like the knobs.
void CompressorPanel::onLockChange (bool locked)
{
    components::setParametersLocked (parameters,
                                     { ids::compressor::Attack, ids::compressor::Release, ids::compressor::Ratio,
                                       ids::compressor::Threshold, ids::compressor::Gain, ids::compressor::Mix },
                                     locked);
}
} // namespace torvane::panels
