#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace torvane::dsp
{
/** A layer's noise source: two tables of Gaussian noise of prime lengths read side by side, so their sum
    repeats only every 32,749 x 21,323 samples. One block per render block, read by every voice. */
class NoiseGenerator
{
public:
    static constexpr int table1Length = 32749;
    static constexpr int table2Length = 21323;
    static constexpr int table1Start = 1000;
    static constexpr int table2Start = 2000;
    static constexpr float deviation = 0.5f;
    static constexpr float scale = 1.642f;
    static constexpr float sumGain = 0.70710677f;

    /** Fills both tables from a generator seeded by the system's entropy source. */
    NoiseGenerator();
    /** Fills both tables from the given seed (for reproducible tests). */
    explicit NoiseGenerator (std::uint32_t seed);

    /** Sizes the noise block to one channel of the largest block. */
    void prepare (int maxBlockSize);

    /** Fills the first numSamples samples of the block (at most the prepared size). */
    void process (int numSamples) noexcept;
    /** Moves both tables on as process would, for a block no voice reads; the block is left as it was. */
    void skip (int numSamples) noexcept;

    const juce::AudioBuffer<float>& getBlock() const noexcept { return block; }
    const float* getBlockData() const noexcept { return block.getReadPointer (0); }

    const std::vector<float>& getTable1() const noexcept { return table1; }
    const std::vector<float>& getTable2() const noexcept { return table2; }

private:
    void fillTables (std::uint32_t seed);

    std::vector<float> table1;
    std::vector<float> table2;
    int position1 = table1Start;
    int position2 = table2Start;
    juce::AudioBuffer<float> block;
};
} // namespace torvane::dsp
