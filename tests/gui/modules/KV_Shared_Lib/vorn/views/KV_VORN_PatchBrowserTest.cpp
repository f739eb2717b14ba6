#include "PatchBrowserFakeViews.h"
#include "PatchLibraryFixture.h"

#include <KV_Shared_Lib/vorn/views/KV_VORN_MetadataDisplay.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchBrowser.h>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using Browser = kelvra::vorn::PatchBrowser<kelvra::vorn::PatchLibrary, kelvra::vorn::BottomBar, kelvra::vorn::MetadataDisplay,
                                           torvane::test::FakeDirectoryMenu, torvane::test::FakeSaveMenu>;

struct PatchBrowserTemplate : torvane::test::PatchLibraryFixture
{
    PatchBrowserTemplate()
    {
        build();
        panel.reset();
    }

    ~PatchBrowserTemplate() override { browsers.clear(); }

    Browser& makeBrowser()
    {
        browsers.push_back (std::make_unique<Browser> (*patchManager, 0));
        auto& browser = *browsers.back();
        window.addAndMakeVisible (browser);
        browser.setBounds (window.getLocalBounds());
        return browser;
    }

    std::vector<std::unique_ptr<Browser>> browsers;
};

TEST_F (PatchBrowserTemplate, TheFirstBrowserCreatesTheDefaultsAndLaterOnesAdoptThem)
{
    ASSERT_EQ (patchManager->perInstanceBrowserState, nullptr);
    auto& first = makeBrowser();
    const auto& state = *first.perInstanceState;
    ASSERT_EQ (patchManager->perInstanceBrowserState, first.perInstanceState);

    EXPECT_EQ (state.getType(), ids::PerInstanceState);
    struct Row
    {
        juce::Identifier key;
        juce::var value;
    };
    const Row defaults[] = {
        { ids::DirectoryMenuVisibleID, false },
        { ids::SaveMenuVisibleID, false },
        { ids::SearchBarTextID, juce::String() },
        { ids::ShowProgramChangeID, false },
        { ids::CollectionListboxID, juce::Array<juce::var> { 0 } },
        { ids::CategoryListboxID, juce::Array<juce::var> { 0 } },
        { ids::TypeListboxID, juce::Array<juce::var> { 0 } },
        { ids::TimbreListboxID, juce::Array<juce::var> { 0 } },
        { ids::PatchListboxID, juce::Array<juce::var> { -1 } },
        { ids::EditCollectionListboxID, juce::Array<juce::var> { 0 } },
        { ids::EditCategoryListboxID, juce::Array<juce::var> { 0 } },
        { ids::EditTypeListboxID, juce::Array<juce::var> { 0 } },
        { ids::EditTimbreListboxID, juce::Array<juce::var> { 0 } },
        { ids::AuditionModeActive, false },
    };
    // The views write their own keys only when the user acts, so a fresh tree holds exactly the defaults.
    EXPECT_EQ (state.getNumProperties(), (int) std::size (defaults));
    for (const auto& row : defaults)
        EXPECT_EQ (state[row.key], row.value) << row.key.toString();

    ASSERT_EQ (state.getNumChildren(), 1);
    const auto input = state.getChild (0);
    EXPECT_EQ (input.getType(), ids::IVTState);
    juce::StringArray expectedKeys { "name", "author", "collection", "category" };
    for (int digit = 0; digit < 10; ++digit)
        expectedKeys.addArray (juce::StringArray { "types" + juce::String (digit), "timbres" + juce::String (digit) });
    ASSERT_EQ (input.getNumProperties(), expectedKeys.size());
    for (int i = 0; i < expectedKeys.size(); ++i)
        EXPECT_EQ (input.getPropertyName (i).toString(), expectedKeys[i]);
    EXPECT_EQ (input[ids::nameID].toString(), "Untitled");
    EXPECT_EQ (input[ids::collectionID].toString(), "User");

    const auto before = state.createCopy();
    auto& second = makeBrowser();
    EXPECT_EQ (second.perInstanceState, first.perInstanceState);
    EXPECT_TRUE (second.perInstanceState->isEquivalentTo (before));
}

TEST_F (PatchBrowserTemplate, ComesBackInTheModeItsStateHolds)
{
    struct Row
    {
        bool addCollectionVisible, saveMenuVisible;
        bool saveMenuShown, directoryMenuShown;
        juce::Component* (*barViewShown) (kelvra::vorn::BottomBar&);
    };
    const Row table[] = {
        { false, false, false, false, [] (kelvra::vorn::BottomBar& bar) -> juce::Component* { return &bar.randomButton; } },
        { false, true, true, false, [] (kelvra::vorn::BottomBar& bar) -> juce::Component* { return &bar.saveButton; } },
        { true, false, false, true, [] (kelvra::vorn::BottomBar& bar) -> juce::Component* { return &bar.addCollectionLabel; } },
        // The save panel wins: a directory menu opened over it closed with the editor.
        { true, true, true, false, [] (kelvra::vorn::BottomBar& bar) -> juce::Component* { return &bar.saveButton; } },
    };

    for (const auto& row : table)
    {
        browsers.clear();
        patchManager->perInstanceBrowserState = std::make_shared<juce::ValueTree> (Browser::createDefaultPerInstanceState());
        patchManager->perInstanceBrowserState->setProperty (ids::DirectoryMenuVisibleID, row.addCollectionVisible, nullptr);
        patchManager->perInstanceBrowserState->setProperty (ids::SaveMenuVisibleID, row.saveMenuVisible, nullptr);

        auto& browser = makeBrowser();
        const auto context = juce::String ("addCollectionVisible ") + (row.addCollectionVisible ? "true" : "false")
            + ", saveMenuVisible " + (row.saveMenuVisible ? "true" : "false");
        EXPECT_TRUE (browser.library.isVisible()) << context;
        EXPECT_EQ (browser.saveMenu.isVisible(), row.saveMenuShown) << context;
        EXPECT_EQ (browser.directoryMenu.isVisible(), row.directoryMenuShown) << context;
        EXPECT_TRUE (row.barViewShown (browser.bottomBar)->isVisible()) << context;
    }
}
} // namespace
