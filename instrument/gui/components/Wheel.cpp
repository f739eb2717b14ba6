/*
 * Turns a slider into a pitch or mod wheel by giving it a film strip and, for pitch, a return to
 * 0. Releasing the mouse returns it at once, while scrolling sets a due time that the timer
 * callback checks before it resets the value.
 */
#include "Wheel.h"

#include <constants/SkinCatalogue.h>
#include <gui/utils/Assets.h>

namespace torvane::components
{
namespace
{
    juce::String wheelImagePath (int type)
    {
        switch (type)
        {
            case Wheel::Pitch: return "misc/wheel-pitch.png";
            case Wheel::Mod: return "misc/wheel-mod.png";
            default: return {};
        }
    }
} // namespace

Wheel::Wheel (juce::String id, int typeToUse, Parameters& parametersToUse)
    : Slider (std::move (id), Slider::BlackLeft, parametersToUse),
      wheelType (typeToUse)
{
    filmStrip.setImage (utils::assets::getImage (wheelImagePath (wheelType)), constants::skin::continuousFrames, false);
    setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());
    badgeWidth = wheelBadgeWidth;
    badgeHeight = wheelBadgeHeight;

    if (wheelType == Pitch)
        returnTimer.callback = [this] { return returnWhenDue(); };
}

Wheel::~Wheel()
{
    // The callback captures this, so the timer must stop before the wheel's members go.
    returnTimer.stopTimer();
}

bool Wheel::resetValue()
{
    setValue (0.0, juce::sendNotificationAsync);
    return true;
}

bool Wheel::returnWhenDue()
{
    // A timer tick may come a little early by the counter; it waits out the rest.
    const auto remaining = static_cast<int> (returnDue - clock());
    // The signed difference stays right when the 32-bit counter wraps. With the return due at 1000
    // and the clock at 990, the timer restarts for 10 ms; returning false keeps it running.
    if (remaining > 0)
    {
        returnTimer.startTimer (remaining);
        return false;
    }
    return resetValue();
}

void Wheel::mouseUp (const juce::MouseEvent& e)
{
    if (wheelType == Pitch)
        setValue (0.0, juce::sendNotificationAsync);

    Slider::mouseUp (e);
}

void Wheel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheelType == Pitch)
    {
        // Each step puts the return off again.
        returnDue = clock() + static_cast<juce::uint32> (returnDelayMilliseconds);
        // The due time is set first because returnWhenDue() measures against it.
        returnTimer.startTimer (returnDelayMilliseconds);
    }

    Slider::mouseWheelMove (e, wheel);
}
} // namespace torvane::components
