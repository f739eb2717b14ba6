#pragma once

#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchLibrary.h>

namespace torvane::components
{
/** The main browser's library panel: the shared panel that also tells its listeners after every rebuild of
    its lists, so the layer browser can follow the library. */
class PatchLibrary : public kelvra::vorn::PatchLibrary
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onListboxesUpdated() = 0;
    };

    using kelvra::vorn::PatchLibrary::PatchLibrary;

    void updateListboxData() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    juce::ListenerList<Listener> listeners;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchLibrary)
};
} // namespace torvane::components
