/*
 * Renders feedback delay lines by moving a fractional read head behind a whole-sample write head
 * in a ring. renderLines copies the moving state of the lines into Head locals, step reads,
 * filters and writes one sample, and storeHead puts the state back before finishBlock looks for
 * silence. The setters move the head or change coefficients between blocks. clear leaves old
 * samples in place and relies on the history to hide them, so reads must consult it until the ring
 * has been written all round.
 */
#include "InterpDelay.h"

#include <algorithm>
#include <cmath>

InterpDelay::InterpDelay()
{
    // Dividing by sineSize - 1 makes the last entry repeat the start of the cycle.
    for (int i = 0; i < sineSize; ++i)
        sine[static_cast<size_t> (i)] = static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * i / (sineSize - 1)));

    setModulationFrequency (modulationFrequency);
}

double InterpDelay::wrapped (double position) const noexcept
{
    // Only a position below 0 is moved: 10 - 441 = -431 becomes 261713.
    while (position < 0.0)
        position += bufferSize;

    return position;
}

void InterpDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    minimumDelay = minimumDelaySeconds * sampleRate;
    // The rate and the minimum are set first, as the delay is held against the minimum (480
    // samples at 48 kHz) and the LFO step depends on the rate.
    setFreeDelay (std::trunc (nominalDelay));
    setModulationFrequency (static_cast<float> (modulationFrequency));
}

void InterpDelay::setFreeTime (float seconds)
{
    setFreeDelay (std::trunc (static_cast<double> (seconds * static_cast<float> (sampleRate))));
}

void InterpDelay::setFreeDelay (double n)
{
    if (minimumDelay >= n)
        n = std::trunc (minimumDelay);

    n = std::min (n, static_cast<double> (longestDelay));
    targetPosition = wrapped (writeIndex - n);

    // How far the head lags its new place. Its speed for the glide is chosen so that it arrives there
    // when the glide ends; too far a move (beyond an octave of pitch) jumps.
    const auto write = writeIndex + (writeIndex < readPosition ? bufferSize : 0);
    // Positive when the delay must shrink. With the default glide, going from 12000 to 9000
    // samples gives 3000 and a speed of 1.5: in 6000 samples the head covers 9000 and the writes
    // 6000, which closes the gap. The limits are uneven: shrinking by 6000 or more jumps, growing
    // jumps beyond 3000.
    const auto distance = write - readPosition - n;
    const auto speed = 1.0 + distance / glideLength;

    if (speed > 2.0 || distance >= glideLength || speed < 0.5 || distance <= -glideLength)
    {
        readPosition = targetPosition;
        readIncrement = 1.0;
    }
    else
    {
        readIncrement = speed;
    }

    nominalDelay = n;
    glideCounter = 0.0f;
}

void InterpDelay::setSyncedTime (float samples)
{
    auto n = std::floor (static_cast<double> (samples));

    if (n < 2.0)
        n = 1.0;

    n = std::min (n, static_cast<double> (longestDelay));
    readPosition = targetPosition = wrapped (writeIndex - n);
    readIncrement = 1.0;
    // The head lands on a whole sample and the fraction is kept in nominalDelay alone: 12000.5
    // reads 12000 samples back.
    nominalDelay = n + (samples - std::floor (samples));
    glideCounter = 0.0f;
}

void InterpDelay::jumpToTarget()
{
    readPosition = targetPosition;
    readIncrement = 1.0;
    // A full counter marks the glide as over.
    glideCounter = glideLength;
}

void InterpDelay::setModulationFrequency (double hertz)
{
    // Table entries per sample: 0.1 Hz at 44.1 kHz gives 0.15 * 2048 / 44100, about 0.007. The
    // offset keeps the LFO turning at 0 Hz.
    lfoPhaseIncrement = (lfoFrequencyOffset + hertz) * sineSize / sampleRate;
    modulationFrequency = hertz;
}

void InterpDelay::setFeedbackAmount (double amount, bool isPingPong)
{
    // The cap keeps the loop gain below 1, so echoes die away. The amount goes to one of the two
    // paths below and the other gets 0.
    amount = std::min (std::max (0.0, amount), maximumFeedback);
    pingPong = isPingPong;
    crossfeed = isPingPong ? amount : 0.0;
    feedback = isPingPong ? 0.0 : amount;
}

void InterpDelay::setDamping (double coefficient)
{
    damping = std::clamp (coefficient, dampingMinimum, dampingMaximum);
    // The two shares add up to 1, so a steady signal passes at full level while a larger
    // coefficient dulls the highs more.
    dampingInput = 1.0 - damping;
    dampingState = damping;
}

void InterpDelay::setHighPass (float amount)
{
    // An amount of 0 gives a = 1 and a gain of 1, where the filter passes its input unchanged; 0.5
    // gives a = 0.875 and a gain of 0.9375.
    const auto a = 1.0f - amount * amount * amount;
    highPassB0 = (1.0 + a) * 0.5;
    highPassB1 = -highPassB0;
    highPassA1 = a;
}

void InterpDelay::clear() noexcept
{
    history.clear();
    lfoPhase = 0.0;
    // The feedback path's filters and last output would otherwise write the old echo back in.
    lastOutput = lowPassState = highPassX = highPassY = 0.0;
    loudest = 0.0;
    quietRun = bufferSize;
    silent = true;
}

double InterpDelay::currentDelay() const noexcept
{
    const auto delay = writeIndex - readPosition;
    return delay < 0.0 ? delay + bufferSize : delay;
}

InterpDelay::Head InterpDelay::loadHead() const noexcept
{
    return { readPosition, readIncrement, lfoPhase,     lastOutput, lowPassState, highPassX,
             highPassY,    loudest,       glideCounter, writeIndex, history };
}

void InterpDelay::storeHead (const Head& head) noexcept
{
    readPosition = head.readPosition;
    readIncrement = head.readIncrement;
    lfoPhase = head.lfoPhase;
    lastOutput = head.lastOutput;
    lowPassState = head.lowPassState;
    highPassX = head.highPassX;
    highPassY = head.highPassY;
    loudest = head.loudest;
    glideCounter = head.glideCounter;
    writeIndex = head.writeIndex;
    history = head.history;
}

inline void InterpDelay::moveHead (Head& h) const noexcept
{
    // Wrapped before the lookup, since the phase is the table index.
    if (h.lfoPhase >= sineSize)
        h.lfoPhase -= sineSize;

    // At 0.1 Hz and a depth of 1 the speed swings by about 0.0074 either side of the glide's
    // speed.
    const auto stepSize = (modulationFrequency * modulationFrequencyScale + modulationScale) * modulationDepth
            * sine[static_cast<size_t> (h.lfoPhase)]
        + h.readIncrement;
    h.lfoPhase += lfoPhaseIncrement;
    h.readPosition += stepSize;

    if (h.glideCounter >= glideLength)
        h.readIncrement = 1.0;
    else
        h.glideCounter += 1.0f;
}

template <bool knownSettled>
inline void InterpDelay::step (Head& h, bool ownCross, double otherCross, const float* input, float* output) noexcept
{
    // A head is left unwrapped after its last move, so both are wrapped before they pick a slot.
    if (h.readPosition >= bufferSize)
        h.readPosition -= bufferSize;

    if (h.writeIndex >= bufferSize)
        h.writeIndex -= bufferSize;

    const auto i = static_cast<int> (h.readPosition);
    const auto f = h.readPosition - i;
    const auto i0 = i == 0 ? bufferSize - 1 : i - 1;
    // bufferSize is a power of two, so the mask wraps: slot 262143 is followed by 0 and 1.
    const auto i2 = (i + 1) & (bufferSize - 1);
    const auto i3 = (i + 2) & (bufferSize - 1);
    // The head reads on through the line a sample at a time, a long way behind the writes: fetch ahead.
    __builtin_prefetch (buffer.data() + ((i + prefetchDistance) & (bufferSize - 1)));
    const auto settled = knownSettled || h.history.isSettled();
    const auto tap = [&] (int index)
    { return settled || h.history.holds (index, h.writeIndex) ? buffer[static_cast<size_t> (index)] : 0.0; };
    const auto y0 = tap (i0);
    const auto y1 = tap (i);
    const auto y2 = tap (i2);
    const auto y3 = tap (i3);
    // The cubic meets the two middle taps: f = 0 gives y1 and f = 1 would give y2, so the output
    // has no step as the head passes a slot.
    const auto a0 = y3 - y2 - y0 + y1;
    const auto a1 = y0 - y1 - a0;
    const auto a2 = y2 - y0;
    h.lastOutput = ((a0 * f + a1) * f + a2) * f + y1;

    moveHead (h);

    // The echo is subtracted, so feedback flips its polarity on the way round the loop.
    const auto x = *input - h.lastOutput * feedback - (ownCross ? h.lastOutput : otherCross) * crossfeed;
    h.lowPassState = x * dampingInput + dampingState * h.lowPassState;

    const auto y = highPassB0 * (h.lowPassState - h.highPassX) + highPassA1 * h.highPassY;
    h.highPassX = h.lowPassState;
    h.highPassY = y;

    buffer[static_cast<size_t> (h.writeIndex)] = y;
    ++h.writeIndex;
    h.loudest = std::max (h.loudest, std::abs (y));

    if constexpr (! knownSettled)
        h.history.wrote();

    *output = static_cast<float> (h.lastOutput * outputGain + *output);
}

void InterpDelay::finishBlock (int numSamples) noexcept
{
    if (loudest != 0.0)
        silent = false;

    // A loud block starts the count again. With 512-sample blocks it takes 512 quiet ones in a row
    // to cover the ring.
    quietRun = loudest < restLimit ? std::min (bufferSize, quietRun + numSamples) : 0;
    loudest = 0.0;

    if (silent || quietRun < bufferSize)
        return;

    // The filters must be quiet too, as cutting them off at an audible level would click.
    for (const auto value : { lastOutput, lowPassState, highPassX, highPassY })
        if (std::abs (value) >= restLimit)
            return;

    lastOutput = lowPassState = highPassX = highPassY = 0.0;
    history.clear();
    silent = true;
}

void InterpDelay::skipSilence (int numSamples) noexcept
{
    auto head = loadHead();

    // The wraps and moves follow the order in step, so the head ends on the same rounded position
    // as after a rendered block.
    for (int i = 0; i < numSamples; ++i)
    {
        if (head.readPosition >= bufferSize)
            head.readPosition -= bufferSize;

        if (head.writeIndex >= bufferSize)
            head.writeIndex -= bufferSize;

        moveHead (head);
        ++head.writeIndex;
    }

    storeHead (head);
    // The slots passed hold what they held before and are not written: they must read as silence, as the
    // zeros a rendered block would have written there do. Everything the line held since its last clear
    // is silence too, so forgetting it changes no read.
    history.clear();
}

void InterpDelay::render (const float* input, float* output) noexcept
{
    renderLines (this, 1, &input, &output, 1);
}

template <bool settled>
void InterpDelay::renderHeads (InterpDelay& first, Head& firstHead, bool firstOwn, InterpDelay* second, Head* secondHead,
                               bool secondOwn, const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    if (second == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            first.step<settled> (firstHead, firstOwn, 0.0, inputs[0] + i, outputs[0] + i);

        return;
    }

    // Each line's cross-feed reads the other's output of the sample before, which the heads hold.
    auto& head0 = firstHead;
    auto& head1 = *secondHead;

    for (int i = 0; i < numSamples; ++i)
    {
        // The first line steps first, so it reads the second's output of the sample before, while
        // the second reads what the first has just produced. Swapping the calls would change the
        // sound.
        first.step<settled> (head0, firstOwn, head1.lastOutput, inputs[0] + i, outputs[0] + i);
        second->step<settled> (head1, secondOwn, head0.lastOutput, inputs[1] + i, outputs[1] + i);
    }
}

void InterpDelay::renderLines (InterpDelay* lines, int numLines, const float* const* inputs, float* const* outputs,
                               int numSamples) noexcept
{
    // A source is recognised by its address, so the quick paths below apply just when crossSource
    // points at the lastOutput of one of these lines.
    const auto crossesTo = [&] (int line, int other) { return lines[line].crossSource == &lines[other].lastOutput; };

    // Each line's cross-feed reads its own latest output or the other line's, which the locals of the heads
    // hold through the block (in registers, where the line's members would go to memory and back for each
    // sample).
    if (numLines == 1 && crossesTo (0, 0))
    {
        auto head = lines[0].loadHead();

        if (head.history.isSettled())
            renderHeads<true> (lines[0], head, true, nullptr, nullptr, false, inputs, outputs, numSamples);
        else
            renderHeads<false> (lines[0], head, true, nullptr, nullptr, false, inputs, outputs, numSamples);

        lines[0].storeHead (head);
        lines[0].finishBlock (numSamples);
        return;
    }

    if (numLines == 2 && (crossesTo (0, 0) || crossesTo (0, 1)) && (crossesTo (1, 1) || crossesTo (1, 0)))
    {
        const auto own0 = crossesTo (0, 0), own1 = crossesTo (1, 1);
        auto head0 = lines[0].loadHead(), head1 = lines[1].loadHead();

        // One template flag covers both lines, so a single unsettled ring sends both through the
        // checked reads.
        if (head0.history.isSettled() && head1.history.isSettled())
            renderHeads<true> (lines[0], head0, own0, lines + 1, &head1, own1, inputs, outputs, numSamples);
        else
            renderHeads<false> (lines[0], head0, own0, lines + 1, &head1, own1, inputs, outputs, numSamples);

        // The heads go back first, as finishBlock works on the members.
        lines[0].storeHead (head0);
        lines[1].storeHead (head1);
        lines[0].finishBlock (numSamples);
        lines[1].finishBlock (numSamples);
        return;
    }

    // Any other cross-feed source: each line's state through its members, sample by sample.
    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numLines; ++c)
        {
            auto& line = lines[c];
            // Loading and storing around a single sample keeps the lastOutput member current for
            // another line that points at it.
            auto head = line.loadHead();
            const auto own = line.crossSource == &line.lastOutput;
            line.step<false> (head, own, own ? 0.0 : *line.crossSource, inputs[c] + i, outputs[c] + i);
            line.storeHead (head);
        }
    }

    for (int c = 0; c < numLines; ++c)
        lines[c].finishBlock (numSamples);
}
