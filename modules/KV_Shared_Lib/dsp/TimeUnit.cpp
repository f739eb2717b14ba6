#include "TimeUnit.h"

namespace kelvra::vusk::mppi
{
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
} // namespace kelvra::vusk::mppi
