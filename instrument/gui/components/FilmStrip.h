#pragma once

#include <gui/helpers/GlobalPosition.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::components
{
/** One frame of a multi-frame skin image, chosen from its owner's state: a slider's position, a toggle's
    state, a button held down. Frames of a strip with pressed frames alternate normal and pressed; they are
    split into two strips once, so painting is one image blit. */
class FilmStrip : public juce::Component, public helpers::GlobalPosition<FilmStrip>
{
public:
    /** The two trailing flags are accepted for existing callers and have no effect. */
    FilmStrip (juce::Component& owner, juce::Image image, int numFrames, bool hasPressedFrames = false, bool = false,
               bool = false);
    ~FilmStrip() override = default;

    void setImage (juce::Image newImage, int newNumFrames, bool newHasPressedFrames);
    void setup();
    /** Every second frame of `source` (n = numFrames frames) from frame `offset`. */
    juce::Image copyFrames (const juce::Image& source, bool horizontalFrames, int offset) const;

    void paint (juce::Graphics& g) override;

    /** The frame index the owner's state picks now. */
    int getFrameIndex() const;
    bool hasImage() const noexcept { return image.isValid(); }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    int getNumFrames() const noexcept { return numFrames; }

    juce::Component& owner;
    juce::Image image;
    juce::Image pressedImage;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool hasPressedFrames = false;
    bool horizontal = false;
    bool reversed = false;
    bool useOwnValue = false;
    float ownValue = 0.0f;
    /** The frame is drawn at this share of the strip's size, centred (1: the whole strip). */
    float artScale = 1.0f;

private:
    float getOwnerProportion() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStrip)
};
} // namespace torvane::components
