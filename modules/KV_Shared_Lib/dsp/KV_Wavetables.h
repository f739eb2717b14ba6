#pragma once

#include <cstddef>
#include <memory>

namespace kelvra
{
/** A set of single-cycle tables (and two noise tables) of 65,536 points each.

    Every table is empty until its generate call; generateAll fills them all. The noise tables come from a
    fixed seed, so they are the same in every run. */
class Wavetables
{
public:
    static constexpr int tableSize = 65536;

    Wavetables() = default;
    virtual ~Wavetables() = default;

    Wavetables (const Wavetables&) = delete;
    Wavetables& operator= (const Wavetables&) = delete;

    /** Fills every table: noise, sine, half sine, saw, both squares, then the triangle. */
    virtual void generateAll();
    /** White noise (mean 0, standard deviation 0.1) and pink noise filtered from it. */
    virtual void generateNoise();
    virtual void generateSine();
    /** A quarter period of a sine, rising from 0 to just below 1. */
    virtual void generateHalfSine();
    virtual void generateSaw();
    virtual void generateBipolarSquare();
    virtual void generateUnipolarSquare();

    /** Each getter returns null while its table has not been generated. */
    const float* getWhiteNoise() const noexcept { return whiteNoise.get(); }
    const float* getPinkNoise() const noexcept { return pinkNoise.get(); }
    const float* getSine() const noexcept { return sine.get(); }
    const float* getHalfSine() const noexcept { return halfSine.get(); }
    const float* getSaw() const noexcept { return saw.get(); }
    const float* getBipolarSquare() const noexcept { return bipolarSquare.get(); }
    const float* getUnipolarSquare() const noexcept { return unipolarSquare.get(); }
    const float* getTriangle() const noexcept { return triangle.get(); }

private:
    using Table = std::unique_ptr<float[]>;

    /** Releases the table first, so a failed allocation never leaves a stale one behind. */
    static float* renew (Table& table);

    void generateTriangle();

    // Pink-noise filter state; kept across calls of generateNoise.
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;

    Table whiteNoise;
    Table pinkNoise;
    Table sine;
    Table halfSine;
    Table saw;
    Table bipolarSquare;
    Table unipolarSquare;
    Table triangle;
};
} // namespace kelvra
