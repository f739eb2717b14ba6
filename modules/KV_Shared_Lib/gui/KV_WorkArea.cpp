// JUCE's own switch for its X11 declarations: the work area is read through JUCE's connection to the server.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KV_WorkArea.h"

#include <cmath>

namespace kelvra::gui::workArea
{
namespace
{
    /** A window manager reports four numbers (x, y, width, height) for each desktop. */
    constexpr long numbersPerDesktop = 4;
    /** More desktops than any window manager keeps: the read stays bounded whatever the property holds. */
    constexpr long maximumDesktops = 64;

    ::Display* connection()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    /** The CARDINAL values of a window's property, at most `maximum` of them; empty when it has none. */
    std::vector<long> readCardinals (::Display* display, ::Window window, const char* name, long maximum)
    {
        const auto atom = juce::XWindowSystemUtilities::Atoms::getIfExists (display, name);
        if (atom == None)
            return {};

        juce::XWindowSystemUtilities::GetXProperty property (display, window, atom, 0, maximum, false, XA_CARDINAL);
        if (! property.success || property.actualType != XA_CARDINAL || property.actualFormat != 32)
            return {};

        // Xlib hands 32-bit values over as longs.
        const auto* values = reinterpret_cast<const long*> (property.data);
        return { values, values + std::min (static_cast<long> (property.numItems), maximum) };
    }

    std::optional<juce::Rectangle<int>> readFrom (::Display* display, ::Window window)
    {
        const auto areas = readCardinals (display, window, "_NET_WORKAREA", numbersPerDesktop * maximumDesktops);
        if (areas.size() < static_cast<size_t> (numbersPerDesktop))
            return std::nullopt;

        const auto current = readCardinals (display, window, "_NET_CURRENT_DESKTOP", 1);
        auto desktop = current.empty() ? 0L : current.front();
        if (desktop < 0 || (desktop + 1) * numbersPerDesktop > static_cast<long> (areas.size()))
            desktop = 0;

        const auto* area = areas.data() + desktop * numbersPerDesktop;
        const juce::Rectangle<int> result { static_cast<int> (area[0]), static_cast<int> (area[1]), static_cast<int> (area[2]),
                                            static_cast<int> (area[3]) };
        if (result.isEmpty())
            return std::nullopt;
        return result;
    }
} // namespace

std::optional<juce::Rectangle<int>> readFromWindow (juce::pointer_sized_uint window)
{
    auto* display = connection();
    if (display == nullptr || window == 0)
        return std::nullopt;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return readFrom (display, static_cast<::Window> (window));
}

std::optional<juce::Rectangle<int>> read()
{
    auto* display = connection();
    if (display == nullptr)
        return std::nullopt;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return readFrom (display, juce::X11Symbols::getInstance()->xDefaultRootWindow (display));
}

juce::Rectangle<int> usableArea (const juce::Displays::Display& display, std::optional<juce::Rectangle<int>> physicalWorkArea)
{
    if (! physicalWorkArea.has_value() || display.scale <= 0.0)
        return display.userArea;

    // Physical pixels to the display's logical ones, from its top-left corner in both, rounded inwards: a
    // logical pixel is usable only when all of it lies in the work area.
    const auto toLogical = [&display] (juce::Point<int> physical, bool roundUp)
    {
        const auto offset = (physical - display.topLeftPhysical).toDouble() / display.scale;
        const auto round = [roundUp] (double v)
        { return static_cast<int> (roundUp ? std::ceil (v - 1.0e-9) : std::floor (v + 1.0e-9)); };
        return display.totalArea.getTopLeft() + juce::Point<int> (round (offset.x), round (offset.y));
    };
    const auto topLeft = toLogical (physicalWorkArea->getTopLeft(), true);
    const auto bottomRight = toLogical (physicalWorkArea->getBottomRight(), false);
    const auto logical = juce::Rectangle<int>::leftTopRightBottom (topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);

    const auto usable = display.userArea.getIntersection (logical);
    return usable.isEmpty() ? display.userArea : usable;
}

juce::Rectangle<int> usableArea (const juce::Displays::Display& display)
{
    return usableArea (display, read());
}
} // namespace kelvra::gui::workArea
