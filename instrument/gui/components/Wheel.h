#pragma once

#include "Slider.h"

#include <KV_Shared_Lib/utils/KV_Timer.h>

#include <functional>

namespace torvane::components
{
/** The pitch wheel and the mod wheel: a vertical strip turned by dragging or scrolling. The pitch wheel
    springs back to 0 when the mouse is released and 100 ms after the last scroll step; the mod wheel
    stays where it is left. */
class Wheel : public Slider
{
public:
    enum Type
    {
        Pitch = 0,
        Mod = 1
    };

    static constexpr int returnDelayMilliseconds = 100;
    static constexpr int wheelBadgeWidth = 60;
    static constexpr int wheelBadgeHeight = 400;

    Wheel (juce::String paramId, int wheelType, Parameters& parameters);
    ~Wheel() override;

    /** Back to the centre; true, so that the return timer stops. */
    bool resetValue();

    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    int getWheelType() const noexcept { return wheelType; }

    kelvra::Timer returnTimer;
    /** The millisecond counter; replaceable so that tests set the time of a scroll step. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

private:
    bool returnWhenDue();

    const int wheelType;
    juce::uint32 returnDue = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wheel)
};
} // namespace torvane::components
