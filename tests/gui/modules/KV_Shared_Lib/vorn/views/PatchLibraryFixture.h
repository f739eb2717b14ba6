#pragma once

#include "modules/KV_Shared_Lib/vorn/PatchFixtures.h"

#include <LibraryManager.h>
#include <PatchManager.h>
#include <gui/lookandfeel/PatchBrowser.h>
#include <gui/support/AlertClicks.h>
#include <gui/support/FakePlatformServices.h>
#include <gui/support/FakePopupPresenter.h>
#include <gui/support/SyntheticMouse.h>
#include <support/MessagePump.h>
#include <support/ParameterSetModel.h>
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchLibrary.h>

#include <gtest/gtest.h>

namespace torvane::test
{
/** One patch file of the library fixture. */
struct FixturePatch
{
    juce::String name, collection, category, types, timbres;
    juce::String favourite = "0";
    int alpha = -1;
    juce::String author = "Torvane";
    juce::String notes = "Mod wheel opens the filter.";
    bool inUserFolder = false;
    juce::String fileName = {};
};

/** The fixture's patch set, written by the library's own patch writer: three collections; categories, types
    and timbres whose "or" and "and" differ; favourites and alpha marks 1 to 3; a patch whose tags have a
    gap (types0 and types3), a patch carrying one tag twice; an invalid file, a duplicate and a file that is
    no XML at all. Eleven of them are library patches. */
inline std::vector<FixturePatch> libraryFixturePatches()
{
    std::vector<FixturePatch> patches {
        { "Warm Pad", "Factory A", "Pad", "Warm,Wide", "Soft", "1", 1 },
        { "Glass Pad", "Factory A", "Pad", "Bright,Wide", "Glassy" },
        { "Sub Bass", "Factory A", "Bass", "Warm,Dark", "Soft,Hard", "0", 2 },
        { "Acid Bass", "Factory B", "Bass", "Bright", "Hard", "1" },
        { "Brass Stab", "Factory B", "Brass", "Bright,Warm", "Hard", "0", 3 },
        { "Lead 9", "Factory B", "Lead", "Bright", "Soft" },
        { "Rim Shot", "Factory B", "Perc", "Dark", "Hard" },
        { "Lead 10", "User", "Lead", "Dark,Wide", "Glassy", "0", -1, "Torvane", "", true },
        { "Gap Tags", "User", "Pad", "Warm, , ,Odd", "Soft", "0", -1, "Torvane", "", true },
        { "Twice", "User", "Keys", "Warm,Warm", "Soft", "0", -1, "Torvane", "", true },
        { "Jane Keys", "User", "Keys", "Dark", "Hard", "0", -1, "Jane Doe", "Mellow tines", true },
        // Not library patches: no collection, and a second "Warm Pad" of "Factory A".
        { "Broken", "", "Pad", "Warm", "Soft", "0", -1, "Torvane", "", true },
        { "Warm Pad", "Factory A", "Pad", "Warm", "Soft", "0", -1, "Torvane", "", true, "Warm Pad Copy" },
    };
    return patches;
}

/** The same patches, every one in the user folder: for edits the factory folder refuses. */
inline std::vector<FixturePatch> inUserFolder (std::vector<FixturePatch> patches)
{
    for (auto& patch : patches)
        patch.inUserFolder = true;
    return patches;
}

/** A library panel over the fixture's patch files, in a window, with the instrument's browser look, the
    instrument's patch manager over a headless parameter set, fake desktop services and popups. */
struct PatchLibraryFixture : ::testing::Test
{
    ParameterSetModel model;
    ScopedTestHome home;
    juce::File factoryFolder = home.getFolder().getChildFile ("Factory");
    juce::File userFolder = home.getFolder().getChildFile ("User");
    std::unique_ptr<torvane::PatchManager> patchManager;
    std::shared_ptr<juce::ValueTree> perInstanceState;
    juce::Component window;
    std::shared_ptr<kelvra::gui::AlertManager> alerts = std::make_shared<kelvra::gui::AlertManager> (&window);
    FakePlatformServices services;
    FakePopupPresenter presenter;
    lookandfeel::PatchBrowser lookAndFeel;
    std::unique_ptr<kelvra::vorn::PatchLibrary> panel;
    std::unique_ptr<SyntheticMouse> mouse;

    PatchLibraryFixture()
    {
        factoryFolder.createDirectory();
        userFolder.createDirectory();
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 1300, 700);
    }

    ~PatchLibraryFixture() override
    {
        mouse.reset();
        panel.reset();
        alerts.reset();
        window.setLookAndFeel (nullptr);
    }

    static juce::ValueTree makeFixturePatch (const FixturePatch& patch)
    {
        namespace ids = kelvra::vorn::Identifiers;
        auto tree = makePatch (patch.name, patch.collection);
        auto metadata = tree.getChildWithName (ids::metaDataID);
        metadata.setProperty (ids::categoryID, patch.category, nullptr)
            .setProperty (ids::typesID, patch.types, nullptr)
            .setProperty (ids::timbresID, patch.timbres, nullptr)
            .setProperty (ids::favID, patch.favourite, nullptr)
            .setProperty (ids::authorID, patch.author, nullptr)
            .setProperty (ids::notesID, patch.notes, nullptr);
        if (patch.alpha >= 0)
            metadata.setProperty (ids::alphaID, patch.alpha, nullptr);
        return tree;
    }

    juce::File fileOf (const FixturePatch& patch) const
    {
        return (patch.inUserFolder ? userFolder : factoryFolder)
            .getChildFile ((patch.fileName.isNotEmpty() ? patch.fileName : patch.name) + ".xml");
    }

    /** Writes the fixture's files with the library's writer, then builds the patch manager (whose first
        scan reads them) and the panel. */
    void build (std::vector<FixturePatch> patches = libraryFixturePatches(), bool withNonXmlFile = true)
    {
        writePatches (patches);
        if (withNonXmlFile)
            userFolder.getChildFile ("Not A Patch.xml").replaceWithText ("this is not a patch <<");

        kelvra::vorn::PatchManager::Locations locations { home.getFolder().getChildFile ("props.kelvra"), factoryFolder,
                                                          userFolder };
        patchManager = std::make_unique<torvane::PatchManager> (
            model.parameters, locations,
            std::make_unique<LibraryManager> (&model.undoManager, home.getFolder().getChildFile ("VORN_md_lib.kelvra"),
                                              home.getFolder().getChildFile ("VORN_lmd_lib.kelvra")));
        makePanel();
    }

    void writePatches (const std::vector<FixturePatch>& patches)
    {
        kelvra::vorn::MDL_Manager writer (nullptr, {});
        for (const auto& patch : patches)
            ASSERT_TRUE (writer.writePatchToFile (makeFixturePatch (patch), fileOf (patch))) << patch.name;
    }

    void makePanel()
    {
        mouse.reset();
        panel.reset();
        juce::Array<juce::File> unused;
        panel = std::make_unique<kelvra::vorn::PatchLibrary> (unused, *patchManager, perInstanceState,
                                                              kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
        panel->setPlatformServices (&services);
        panel->browserLookAndFeel = &lookAndFeel;
        panel->applyLookAndFeelRecursively (panel.get());
        panel->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*panel);
        mouse = std::make_unique<SyntheticMouse> (window);
        panel->refreshListboxes();
    }

    kelvra::gui::AlertManager& alertManager() { return *alerts; }
    kelvra::vorn::MDL_Manager& library() { return patchManager->getLibraryManager(); }

    //==================================================================================================
    static int rowOf (kelvra::vorn::PatchLibrary_List& list, const juce::String& text)
    {
        for (int row = 0; row < list.listTree.getNumChildren(); ++row)
            if (list.listTree.getChild (row)[kelvra::vorn::Identifiers::ListDataID].toString() == text)
                return row;
        return -1;
    }

    static juce::StringArray texts (const kelvra::vorn::PatchLibrary_List& list)
    {
        juce::StringArray result;
        for (const auto& row : list.listTree)
            result.add (row[kelvra::vorn::Identifiers::ListDataID].toString());
        return result;
    }

    static juce::StringArray selectedTexts (const kelvra::vorn::PatchLibrary_List& list)
    {
        juce::StringArray result;
        for (const auto& row : list.getSelectedRowsAsInts())
            result.add (list.listTree.getChild ((int) row)[kelvra::vorn::Identifiers::ListDataID].toString());
        return result;
    }

    juce::StringArray patchNames() const { return texts (panel->patchList); }

    juce::StringArray sortedPatchNames() const
    {
        auto names = patchNames();
        names.sort (false);
        return names;
    }

    /** Clicks a row on screen, with keys held, as the user would. */
    void clickRow (juce::ListBox& list, int row, juce::ModifierKeys keys = {},
                   juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        ASSERT_GE (row, 0);
        list.scrollToEnsureRowIsOnscreen (row);
        const auto position = mouse->at (list, list.getRowPosition (row, true).getCentre());
        mouse->setKeys (keys);
        mouse->press (position, button);
        mouse->release (position);
        mouse->setKeys ({});
        mouse->pause();
    }

    void clickRow (kelvra::vorn::PatchLibrary_List& list, const juce::String& text, juce::ModifierKeys keys = {})
    {
        clickRow (list, rowOf (list, text), keys);
    }

    /** A button's click is posted; it has run once this returns. */
    static void press (juce::Button& button)
    {
        button.triggerClick();
        MessagePump::run (30);
    }

    /** Answers the next chooser with `file` (an empty one cancels), clicks the button and waits for the
        answer to be handled. */
    void answerAndClick (juce::Button& button, const juce::File& file)
    {
        services.scriptedFiles.push_back (file);
        const auto before = services.requests.size();
        press (button);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return services.requests.size() > before && services.scriptedFiles.empty(); }));
        MessagePump::run (50);
    }

    /** "TITLE: message" of the newest open alert; empty without one. */
    juce::String topMessage() const
    {
        auto* alert = topAlert (*alerts);
        return alert != nullptr ? alert->getTitle() + ": " + alert->getMessage() : juce::String();
    }

    juce::String currentPatchName() const { return patchManager->getCurrentPatchFile().getFileNameWithoutExtension(); }

    juce::String pathOf (const juce::String& name) const
    {
        for (const auto& entry : patchManager->getLibraryManager().mdLib)
            if (entry[kelvra::vorn::Identifiers::nameID].toString() == name)
                return entry[kelvra::vorn::Identifiers::pathID].toString();
        return {};
    }
};
} // namespace torvane::test
