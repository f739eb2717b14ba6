#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace torvane::components
{
class Keyboard;

/** One key of the on-screen keyboard: its pictures from the image archive, where they go, and which of
    the keyboard's pixels belong to it. A white key's picture also shows its pressed neighbours, whose
    artwork overlaps it. The keyboard handles the mouse; keys take no clicks. */
class KeyboardKey : public juce::ImageComponent
{
public:
    /** Names in the keyboard layout description: the child "Key_<n>" of key n holds the children
        "Asset_<m>", each with the integer rectangle x, y, width, height (numbers in decimal). */
    struct Identifiers
    {
        inline static const juce::Identifier Key { "Key_" };
        inline static const juce::Identifier Asset { "Asset_" };
        inline static const juce::Identifier AssetXPosition { "x" };
        inline static const juce::Identifier AssetYPosition { "y" };
        inline static const juce::Identifier AssetWidth { "width" };
        inline static const juce::Identifier AssetHeight { "height" };
    };

    static constexpr int maxAssets = 8;

    KeyboardKey (Keyboard& owner, int note, int keyNumber);
    ~KeyboardKey() override;

    /** Reads the key's pictures from its element of the layout file; returns false when the key is left
        without picture 0, which gives the hit area. */
    bool loadAssets (const juce::ValueTree& layout);

    /** The solid pixels of picture 0, in the keyboard: found at the first question, so that building the
        keyboard decodes no picture (the first paint has them decoded on other threads by then). */
    const juce::RectangleList<int>& getHitArea() const;

    void paint (juce::Graphics& g) override;

    /** Which picture shows now: from the key's own note and, for white keys, its neighbours'. */
    int getAssetIndex() const;

    /** Picture `index`, read from the archive the first time it is asked for: most keys never show most of
        theirs (those for pressed neighbours), and reading them all was a tenth of building the editor. */
    const juce::Image& getAssetImage (size_t index);

    Keyboard& keyboard;
    std::array<juce::String, maxAssets> assetPaths;
    std::array<juce::Rectangle<int>, maxAssets> assetBounds;
    const int note;
    const int keyNumber;
    const int lowerNeighbour;
    const int upperNeighbour;
    bool isDown = false;
    const bool isBlack;

private:
    std::array<juce::Image, maxAssets> assetImages;
    std::array<bool, maxAssets> assetsRead {};
    mutable juce::RectangleList<int> hitArea;
    mutable bool hitAreaFound = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardKey)
};
} // namespace torvane::components
