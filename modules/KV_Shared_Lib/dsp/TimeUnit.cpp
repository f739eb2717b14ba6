#include "TimeUnit.h"

namespace kelvra::vusk::mppi
{
// JUCE 7.0.5's listener iteration trips GCC's dangling-pointer check; the iterator unlinks itself
// before it goes out of scope.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")

void TimeUnit::setSync (bool shouldSync)
{
    sync.exchange (shouldSync);
    unit.exchange (shouldSync ? Beats : Seconds);
    tempoInUse.store (shouldSync ? hostTempo.load() : FreeTempo);
    listeners.call ([this] (Listener& l) { l.timeUnitChanged (*this); });
}

void TimeUnit::setHostTempo (double bpm)
{
    hostTempo.store (bpm);
    tempoInUse.store (sync.load() ? bpm : FreeTempo);
    listeners.call ([this] (Listener& l) { l.timeUnitChanged (*this); });
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace kelvra::vusk::mppi
