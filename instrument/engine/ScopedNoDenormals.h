#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_USE_SSE_INTRINSICS
    #include <xmmintrin.h>
#endif

namespace torvane::dsp
{
/** Flush-to-zero and denormals-are-zero for a scope, as juce::ScopedNoDenormals sets them, but writing the
    status register only when the mode differs: the write is slow, and nested scopes (the processor's
    block, a layer's, an LFO's) find the mode already set. */
class ScopedNoDenormals
{
public:
    ScopedNoDenormals() noexcept
    {
#if JUCE_USE_SSE_INTRINSICS
        saved = _mm_getcsr();
        changed = (saved & flushBits) != flushBits;

        if (changed)
            _mm_setcsr (saved | flushBits);
#endif
    }

    ~ScopedNoDenormals() noexcept
    {
#if JUCE_USE_SSE_INTRINSICS
        if (changed)
            _mm_setcsr (saved);
#endif
    }

    ScopedNoDenormals (const ScopedNoDenormals&) = delete;
    ScopedNoDenormals& operator= (const ScopedNoDenormals&) = delete;

private:
#if JUCE_USE_SSE_INTRINSICS
    static constexpr unsigned int flushBits = 0x8040;
    unsigned int saved = 0;
    bool changed = false;
#else
    const juce::ScopedNoDenormals elsewhere;
#endif
};
} // namespace torvane::dsp
