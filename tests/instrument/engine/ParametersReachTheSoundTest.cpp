// Each of these parameters reaches the sound: the instrument is played through its processor with the plain
// patch, once as set up and once with the parameter changed, and the rendered signal must differ the way a
// listener would hear it (level, spectrum, stereo balance or pitch).

#include "support/InstrumentPlayer.h"
#include "support/SignalMeasure.h"

#include <KV_Shared_Lib/dsp/KV_Random.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace torvane
{
namespace
{
    namespace ids = parameter::ids;

    constexpr double sampleRate = 48000.0;
    constexpr int length = 24000;
    constexpr int settle = 4800;

    /** What a listener hears, in decibels: level, energy in five bands, stereo balance; and the pitch in
        semitones. */
    std::array<double, 8> profileOf (const juce::AudioBuffer<float>& out)
    {
        const auto* left = out.getReadPointer (0) + settle;
        const auto* right = out.getReadPointer (1) + settle;
        const auto n = out.getNumSamples() - settle;
        std::array<double, 8> profile {};
        profile[0] = test::toDecibels (test::rms (left, n) + test::rms (right, n));

        const double edges[] = { 20.0, 250.0, 1000.0, 3000.0, 8000.0, 20000.0 };
        for (size_t band = 0; band < 5; ++band)
            profile[band + 1] = 10.0 * std::log10 (test::bandEnergy (left, n, sampleRate, edges[band], edges[band + 1]) + 1e-12);

        profile[6] = test::toDecibels (test::rms (left, n) + 1e-9) - test::toDecibels (test::rms (right, n) + 1e-9);
        const auto pitch = test::pitchByZeroCrossings (left, n, sampleRate);
        profile[7] = pitch > 0.0 ? 12.0 * std::log2 (pitch) : 0.0;
        return profile;
    }

    double largestChange (const std::array<double, 8>& a, const std::array<double, 8>& b)
    {
        double largest = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            largest = std::max (largest, std::abs (a[i] - b[i]));
        return largest;
    }

    using Setting = std::function<void (test::InstrumentPlayer&)>;

    const Setting nothing = [] (test::InstrumentPlayer&) {};

    /** Plays a note on channel 1 and returns what follows. */
    using Play = std::function<juce::AudioBuffer<float> (test::InstrumentPlayer&, int note)>;

    const Play hold = [] (test::InstrumentPlayer& player, int note)
    {
        player.noteOn (note);
        return player.render (length);
    };

    struct Case
    {
        const char* name;
        Setting setUp; // applied to both renders
        Setting change; // applied to the second only
        int note = 60;
        Play play = hold;
    };

    auto set (const juce::String& id, float realValue)
    {
        return [id, realValue] (test::InstrumentPlayer& player) { player.set (id, realValue, 1); };
    }

    Setting both (Setting first, Setting second)
    {
        return [first, second] (test::InstrumentPlayer& player)
        {
            first (player);
            second (player);
        };
    }

    // The layer LFO, at full initial amount and a few hertz, bends oscillator 1's pitch.
    const Setting lfoOnPitch =
        both (both (set (ids::lfo::InitialAmount, 1.0f), set (ids::lfo::Frequency, 0.5f)), set (ids::wheelmod::Freq1, 1.0f));

    const Setting mpeOn = [] (test::InstrumentPlayer& player)
    { player.instrument->instanceSettings.getTree().setProperty (InstanceSettings::EnableMpe, true, nullptr); };

    /** Holds the note with a message sent just after it: with MPE on, note and message go to member channel 2. */
    Play holdWith (std::function<juce::MidiMessage (int channel)> message, bool mpe = false)
    {
        return [message, mpe] (test::InstrumentPlayer& player, int note)
        {
            const auto channel = mpe ? 2 : 1;
            player.noteOn (note, channel);
            player.message (message (channel), 1);
            return player.render (length);
        };
    }

    /** MPE: the note on a member channel, released at full release velocity once it has risen. */
    const Play releaseFast = [] (test::InstrumentPlayer& player, int note)
    {
        player.noteOn (note, 2);
        player.render (settle);
        player.message (juce::MidiMessage::noteOff (2, note, static_cast<juce::uint8> (127)));
        return player.render (length);
    };

    std::array<double, 8> render (const Setting& setUp, const Setting& change, int note, const Play& play = hold)
    {
        kelvra::random::setSeed (1); // both renders of a pair start from the same random state
        auto player = test::InstrumentPlayer::plain (sampleRate);
        player->set (ids::layers::Mode, static_cast<float> (Parameters::Enums::LayerA));
        setUp (*player);
        change (*player);
        player->render (test::InstrumentPlayer::blockSize); // let the ramps of the settings pass
        return profileOf (play (*player, note));
    }
} // namespace

TEST (ParametersReachTheSound, EachParameterChangesWhatIsHeard)
{
    const Case cases[] = {
        { "oscillator 1 level", nothing, set (ids::mixer::Osc1Level, 0.3f) },
        { "oscillator 2 level", set (ids::osc2::Sawtooth, 1.0f), set (ids::mixer::Osc2Level, 1.0f) },
        { "noise level", nothing, set (ids::mixer::NoiseLevel, 1.0f) },
        { "velocity amount", set (ids::modulation::VelocityDestination, 1.0f),
          set (ids::modulation::VelocityDestinationAmounts::Amp, -1.0f) },
        { "aftertouch amount", both (set (ids::filter::Cutoff, 0.3f), set (ids::modulation::AftertouchTimbreDestination, 0.0f)),
          set (ids::modulation::AftertouchTimbreDestinationAmounts::FilterCutoff, 1.0f), 60,
          holdWith ([] (int channel) { return juce::MidiMessage::channelPressureChange (channel, 127); }) },
        { "MPE pressure amount", mpeOn, set (ids::modulation::PressureDestinationAmounts::Amp, -1.0f), 60,
          holdWith ([] (int channel) { return juce::MidiMessage::channelPressureChange (channel, 127); }, true) },
        { "MPE timbre amount", both (mpeOn, set (ids::filter::Cutoff, 0.3f)),
          set (ids::modulation::AftertouchTimbreDestinationAmounts::FilterCutoff, 1.0f), 60,
          holdWith ([] (int channel) { return juce::MidiMessage::controllerEvent (channel, 74, 127); }, true) },
        { "MPE release velocity amount", both (mpeOn, set (ids::amplifier::Release, 0.3f)),
          set (ids::modulation::ReleaseVelocityDestinationAmounts::AmpEnvRelease, 1.0f), 60, releaseFast },
        { "octave transpose", nothing, set (ids::controls::OctaveTranspose, 1.0f) },
        // Voice 0 plays at the nominal values; a unison stack shows how far the other voices stray.
        { "vintage",
          both (
              both (set (ids::voicing::PolyMode, static_cast<float> (Parameters::Enums::Mono)), set (ids::voicing::Unison, 1.0f)),
              set (ids::voicing::Detune, 0.0f)),
          set (ids::voicing::Vintage, 1.0f) },
        { "LFO sawtooth", lfoOnPitch, set (ids::lfo::Sawtooth, 1.0f) },
        { "LFO triangle", lfoOnPitch, set (ids::lfo::Triangle, 1.0f) },
        { "LFO square", lfoOnPitch, set (ids::lfo::Square, 1.0f) },
        { "LFO sample and hold", both (lfoOnPitch, set (ids::lfo::Square, 1.0f)), set (ids::lfo::SampleAndHold, 1.0f) },
        // A rate slow enough free that the square holds through the render, faster synced to the tempo.
        { "LFO sync", both (both (lfoOnPitch, set (ids::lfo::Square, 1.0f)), set (ids::lfo::Frequency, 0.3f)),
          set (ids::lfo::Sync, 1.0f) },
        { "wheel-mod frequency 1", both (lfoOnPitch, set (ids::lfo::Square, 1.0f)), set (ids::wheelmod::Freq1, 0.0f) },
        { "wheel-mod frequency 2",
          both (both (set (ids::lfo::InitialAmount, 1.0f), set (ids::lfo::Square, 1.0f)),
                both (both (set (ids::osc1::Sawtooth, 0.0f), set (ids::mixer::Osc1Level, 0.0f)),
                      both (set (ids::osc2::Sawtooth, 1.0f), set (ids::mixer::Osc2Level, 1.0f)))),
          set (ids::wheelmod::Freq2, 1.0f) },
        { "wheel-mod pulse width 1",
          both (both (set (ids::lfo::InitialAmount, 1.0f), set (ids::lfo::Square, 1.0f)),
                both (set (ids::osc1::Sawtooth, 0.0f), set (ids::osc1::Square, 1.0f))),
          set (ids::wheelmod::PulseWidth1, 1.0f) },
        { "wheel-mod pulse width 2",
          both (both (set (ids::lfo::InitialAmount, 1.0f), set (ids::lfo::Square, 1.0f)),
                both (both (set (ids::osc1::Sawtooth, 0.0f), set (ids::mixer::Osc1Level, 0.0f)),
                      both (set (ids::osc2::Square, 1.0f), set (ids::mixer::Osc2Level, 1.0f)))),
          set (ids::wheelmod::PulseWidth2, 1.0f) },
        { "wheel-mod filter",
          both (both (set (ids::lfo::InitialAmount, 1.0f), set (ids::lfo::Square, 1.0f)), set (ids::filter::Cutoff, 0.5f)),
          set (ids::wheelmod::Filter, 1.0f) },
        { "filter keyboard tracking", set (ids::filter::Cutoff, 0.5f), set (ids::filter::Keyboard, 1.0f), 96 },
        { "filter envelope amount", set (ids::filter::Cutoff, 0.3f), set (ids::filter::EnvelopeAmount, 1.0f) },
        { "poly-mod oscillator 2 to frequency 1",
          both (both (set (ids::polymod::Freq1, 1.0f), set (ids::osc2::Frequency, 0.3f)), set (ids::osc2::Sawtooth, 1.0f)),
          set (ids::polymod::Osc2Amount, 1.0f) },
        { "centre pan spread", set (ids::controls::PanMode, 0.0f), set (ids::controls::PanSpread, 1.0f), 96 },
    };

    const auto repeatChange = largestChange (render (nothing, nothing, 60), render (nothing, nothing, 60));
    ASSERT_LT (repeatChange, 0.5) << "the plain patch must sound the same twice";

    for (const auto& c : cases)
        EXPECT_GT (largestChange (render (c.setUp, nothing, c.note, c.play), render (c.setUp, c.change, c.note, c.play)), 1.5)
            << c.name;
}

// A prepared instrument fades in: its first samples are quieter than the note once it has risen.
TEST (ParametersReachTheSound, TheFirstNoteAfterPrepareFadesIn)
{
    auto player = test::InstrumentPlayer::plain (sampleRate);
    player->noteOn (60);
    const auto out = player->render (length);

    EXPECT_LT (test::peakOf (out, 0, 64), 0.5 * test::peakOf (out, length / 2, length / 2));
}

// Split and Alternate, end to end: with layer A hard left and B hard right, the channel tells the layer.
TEST (ParametersReachTheSound, SplitAndAlternateSendNotesToTheirLayers)
{
    const auto sounding = [] (Parameters::Enums::LayerMode mode, std::initializer_list<int> notes)
    {
        auto player = test::InstrumentPlayer::plain (sampleRate);
        player->set (ids::layers::Mode, static_cast<float> (mode));
        player->set (ids::global::KeyboardSplitNote, 60.0f);
        player->set (ids::layers::PanA, -1.0f);
        player->set (ids::layers::PanB, 1.0f);
        player->render (test::InstrumentPlayer::blockSize);

        std::array<double, 2> levels {};
        for (const auto note : notes)
        {
            player->noteOn (note);
            const auto out = player->render (length / 4);
            levels = { test::rms (out.getReadPointer (0), out.getNumSamples()),
                       test::rms (out.getReadPointer (1), out.getNumSamples()) };
        }
        return levels;
    };

    // Split at 60: below goes to A (left), from the split note up to B (right).
    const auto low = sounding (Parameters::Enums::Split, { 48 });
    const auto high = sounding (Parameters::Enums::Split, { 72 });
    EXPECT_GT (test::toDecibels (low[0] / low[1]), 6.0);
    EXPECT_GT (test::toDecibels (high[1] / high[0]), 6.0);

    // Alternate: the first note to A, the second to B, so both sides sound after two notes.
    const auto first = sounding (Parameters::Enums::Alternate, { 60 });
    const auto second = sounding (Parameters::Enums::Alternate, { 60, 67 });
    EXPECT_GT (test::toDecibels (first[0] / (first[1] + 1e-9)), 6.0);
    EXPECT_GT (second[1], 0.01);
    EXPECT_GT (second[0], 0.01);
}
} // namespace torvane
