/*
 * Pins the colour constants of the shared style sheet and of the instrument to exact ARGB values,
 * then checks which instrument colours are opaque. The two palettes reuse names for different
 * colours: White is 0xFFFFFFFF in the first and 0xFFEFEAE6 in the second, so the namespace decides
 * which one a painter gets.
 */
#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>
#include <constants/Colours.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct ColourCase
{
    const char* name;
    // A reference to the live constant, which must outlive the case.
    const juce::Colour& colour;
    // Alpha is the top byte, then red, green and blue: 0x80000000 is black at about half opacity.
    juce::uint32 argb;
};

void expectColours (const std::vector<ColourCase>& cases)
{
    // Failures do not stop the loop, so one run reports every changed colour, with its actual
    // value in hex.
    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name << " is 0x" << juce::String::toHexString (c.colour.getARGB());
}
} // namespace

TEST (Colours, SharedLibraryStyleSheet)
{
    namespace sheet = kelvra::gui::GlobalStyleSheet;

    expectColours ({
        { "Gold", sheet::Gold, 0xFF998A46 },
        { "DarkGold", sheet::DarkGold, 0xFF7A6F39 },
        { "DarkerGold", sheet::DarkerGold, 0xFF3F3A1D },
        { "DuckEgg", sheet::DuckEgg, 0xFFB8D7DB },
        { "LightestGrey", sheet::LightestGrey, 0xFF4F4E4E },
        { "LightGrey", sheet::LightGrey, 0xFF454546 },
        { "MediumGrey", sheet::MediumGrey, 0xFF2B2B2B },
        { "DarkGrey", sheet::DarkGrey, 0xFF1F201F },
        { "Green", sheet::Green, 0xFF14C92E },
        { "Red", sheet::Red, 0xFFEA4936 },
        { "XModBlue", sheet::XModBlue, 0xFF13CCE3 },
        { "Orange", sheet::Orange, 0xFFFE5000 },
        { "OffWhite", sheet::OffWhite, 0xFFE8E2D8 },
        { "White", sheet::White, 0xFFFFFFFF },
    });
}

TEST (Colours, InstrumentColours)
{
    namespace colours = torvane::lookandfeel::colours;

    expectColours ({
        { "White", colours::White, 0xFFEFEAE6 },
        { "DarkGrey", colours::DarkGrey, 0xFF242322 },
        { "MidGrey", colours::MidGrey, 0xFF383838 },
        { "LightGrey", colours::LightGrey, 0xFFA0A6A7 },
        { "Grey", colours::Grey, 0xFF6D6C6B },
        { "Accent", colours::Accent, 0xFFF73A3A },
        { "AccentLayerB", colours::AccentLayerB, 0xFFFF8A2D },
        { "LockOverlay", colours::LockOverlay, 0x80000000 },
        { "MacroHighlight", colours::MacroHighlight, 0xFF48F0EF },
        { "CcOverlayBackground", colours::CcOverlayBackground, 0x00555555 },
        { "MidiModOutline", colours::MidiModOutline, 0xFF1A1A1A },
    });
}

TEST (Colours, OnlyTheBadgeBackgroundAndLockOverlayAreTranslucent)
{
    namespace colours = torvane::lookandfeel::colours;

    // The two colours left out of this list are the ones with an alpha below 255, and they are
    // checked separately below.
    for (const auto* colour : { &colours::White, &colours::DarkGrey, &colours::MidGrey, &colours::LightGrey, &colours::Grey,
                                &colours::Accent, &colours::AccentLayerB, &colours::MacroHighlight, &colours::MidiModOutline })
        EXPECT_TRUE (colour->isOpaque()) << colour->toDisplayString (true);

    // Painters give the badge background an alpha of their own.
    EXPECT_EQ (colours::CcOverlayBackground.getAlpha(), 0);
    // Replacing the alpha leaves only red, green and blue to compare, so this shows the overlay is
    // pure black under its transparency.
    EXPECT_EQ (colours::LockOverlay.withAlpha (1.0f), juce::Colours::black);
}
