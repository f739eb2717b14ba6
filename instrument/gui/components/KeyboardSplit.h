#pragma once

#include "Keyboard.h"

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace torvane
{
class Parameters;
}

namespace torvane::components
{
/** The strip above the keyboard with the thumb that marks the split note: the thumb sits on the low
    edge of the split note's key, dragging it sets the note, and it shows only in Split mode. */
class KeyboardSplit : public juce::Component
{
public:
    /** The strip reaches this far past each end of the keyboard. */
    static constexpr int margin = 10;
    /** From the thumb's centre-left to the key edge it marks. */
    static constexpr int thumbOffset = 13;

    KeyboardSplit (juce::String parameterId, Parameters& parameters, Keyboard& keyboard);
    ~KeyboardSplit() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    void updatePositionFromMidiNote (int note);

    int getSplitNote() const noexcept { return splitNote; }
    bool isDraggingThumb() const noexcept { return isDragging; }

    Keyboard& keyboard;
    const juce::String paramId;
    juce::ImageComponent thumb;

private:
    /** The note a drag to strip position x picks; -1 when it picks none. */
    int getNoteForDragPosition (int x) const;

    std::unique_ptr<juce::ParameterAttachment> attachment;
    kelvra::AsyncAudioParameterListener layerModeListener;
    int splitNote = 60;
    bool isDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardSplit)
};
} // namespace torvane::components
