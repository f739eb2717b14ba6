#include "Vintage.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

namespace torvane::dsp
{
void Vintage::setAmount (float newAmount)
{
    if (kelvra::approximatelyEqual (newAmount, amount))
        return;

    amount = newAmount;

    // JUCE 7.0.5's listener iteration trips GCC's dangling-pointer check; the iterator is unlinked
    // before it goes out of scope.
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    listeners.call ([] (Listener& listener) { listener.vintageAmountChanged(); });
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC diagnostic pop
#endif
}
} // namespace torvane::dsp
