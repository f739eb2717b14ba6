#pragma once

#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

namespace torvane
{
/** What the instrument's patch manager tells its listeners (it names this `PatchManager::Listener`):
    the shared patch notifications plus layer loads and copies. Declared here so the layer synthesisers
    can follow patch loads without knowing the manager. */
class PatchListener : public kelvra::vorn::PatchManager::Listener
{
public:
    /** A layer finished loading into `layer` (1 = A, 2 = B). */
    virtual void layerPatchChanged (int) {}
    /** A copy from the other layer was loaded into `layer`. */
    virtual void layerCopied (int) {}
};
} // namespace torvane
