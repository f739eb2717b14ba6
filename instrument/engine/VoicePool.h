#pragma once

#include "ParameterWatcher.h"

#include <KV_Shared_Lib/utils/KV_AtomicWrapper.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace torvane
{
class Parameters;
class UserSettings;
} // namespace torvane

namespace torvane::synth
{
class Voice;

/** The layer's ten voices and the voicing that decides which of them a note gets: how many are in use,
    Poly, Mono or Legato, unison and the glide mode, the search for a free voice and the choice of one to
    steal. The voices belong to the layer's juce::Synthesiser; the pool only types and orders them. */
class VoicePool
{
public:
    static constexpr int numVoices = 10;
    static constexpr int initialPolyphony = 5;

    /** `lock` is the synthesiser's, under which the voices change. */
    VoicePool (Parameters& parameters, UserSettings& userSettings, int layer, const juce::CriticalSection& lock);
    ~VoicePool();

    /** Adds the next voice, in the synthesiser's order. */
    void add (Voice* voice) noexcept;
    Voice* get (int index) const noexcept;
    /** The voices added so far, as the synthesiser counts them. */
    int size() const noexcept { return numAdded; }
    /** The voices the polyphony lets play. */
    int inUse() const noexcept { return juce::jmin (polyphony.load(), numAdded); }

    /** The voice for a new note: the one that played it last (in normal allocation), the next free one
        in turn, or, with stealIfAllBusy, one to steal. */
    Voice* findFree (juce::SynthesiserSound* sound, int note, bool stealIfAllBusy) const;
    /** The oldest voice playing the note, else the oldest released one, else the oldest whose key is up,
        else the oldest. */
    Voice* findToSteal (juce::SynthesiserSound* sound, int note) const;
    void markMostRecentlyStarted (const Voice* started);

    /** The polyphony and glide parameters, read once per block (their functions run here). */
    void pollWatchers();
    bool wouldWatchersFire() const noexcept;

    int getPolyphony() const noexcept { return polyphony.load(); }
    int getPolyMode() const noexcept { return polyMode.load(); }
    bool isUnison() const noexcept { return unison.load(); }
    int getPortaGliss() const noexcept { return portaGliss.load(); }
    int getRoundRobinIndex() const noexcept { return roundRobinIndex; }
    /** A glide mode that glides from the first key of a phrase, outside Poly. */
    bool isLegatoGlide() const noexcept;

private:
    void applyPolyphony (float newValue);
    void polyModeChanged (float newValue);
    void unisonChanged (float newValue);
    void applyVoicingExclusion();

    /** Poly mode and unison exclude each other, but each attachment is called inside its own parameter's
        listener lock: setting the other parameter there would take the two locks in opposite orders. The
        correction is made from a message of its own instead. */
    struct VoicingExclusion : juce::AsyncUpdater
    {
        explicit VoicingExclusion (VoicePool& owner) : pool (owner) {}
        ~VoicingExclusion() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { pool.applyVoicingExclusion(); }
        VoicePool& pool;
    };
    enum class VoicingCorrection
    {
        none,
        clearUnison,
        setLegato
    };

    const juce::CriticalSection& lock;
    std::array<Voice*, numVoices> voices {};
    int numAdded = 0;

    juce::CriticalSection stealLock;
    mutable juce::Array<juce::SynthesiserVoice*> stealCandidates;
    mutable int roundRobinIndex = 0;
    juce::CachedValue<kelvra::AtomicWrapper<bool>> roundRobinAllocation;

    std::atomic<int> polyMode { 0 };
    std::atomic<int> polyphony { initialPolyphony };
    std::atomic<bool> unison { false };
    std::atomic<int> portaGliss { 0 };

    std::atomic<VoicingCorrection> pendingVoicingCorrection { VoicingCorrection::none };
    VoicingExclusion voicingExclusion { *this };
    std::unique_ptr<juce::ParameterAttachment> polyModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> unisonAttachment;
    ParameterWatcher portaGlissWatcher;
    ParameterWatcher polyphonyWatcher;
};
} // namespace torvane::synth
