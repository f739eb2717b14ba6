#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace torvane
{
/** Editing both layers at once: while it is active, a gesture on a per-layer control moves the
    same parameter of the other layer by the same offset. Active while the layers panel's edit-both
    button is on or while Alt is held in the editor. */
class OffsetEditManager
{
public:
    class OffsetEditListener
    {
    public:
        virtual ~OffsetEditListener() = default;
        virtual void onOffsetEditChanged (bool offsetEditEnabled, bool altKeyDown) = 0;
    };

    OffsetEditManager() = default;
    ~OffsetEditManager() = default;

    /** The edit-both button. */
    void toggleOffsetEdit();

    /** Turns the edit-both mode off; when one layer's patch is replaced, the offsets mean nothing. */
    void endOffsetEdit();

    /** The editor's view of the Alt modifier (false when it loses keyboard focus). */
    void setAltKeyDown (bool isDown);

    bool isOffsetEditActive() const noexcept { return offsetEditEnabled.load() || altKeyDown.load(); }

    void addOffsetEditListener (OffsetEditListener* listener) { offsetEditListeners.add (listener); }
    void removeOffsetEditListener (OffsetEditListener* listener) { offsetEditListeners.remove (listener); }

    /** Read from any thread (the MIDI mapping reads them on the audio thread); written only through
        the three operations above, on the message thread. */
    std::atomic<bool> offsetEditEnabled { false };
    std::atomic<bool> altKeyDown { false };

private:
    void notifyListeners();

    juce::ListenerList<OffsetEditListener> offsetEditListeners;

    JUCE_DECLARE_NON_COPYABLE (OffsetEditManager)
};
} // namespace torvane
