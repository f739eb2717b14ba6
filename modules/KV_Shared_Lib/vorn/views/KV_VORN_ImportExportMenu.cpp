/*
 * Runs the collection panel: a list built from the library's collection names, and buttons that
 * export, import or delete. A row click stores the collection's name in selectedCollection, which
 * export and delete then work from; populateList() rebuilds the rows and clears that name.
 * Choosers and alerts answer later through callbacks, so the ones that touch the panel hold a
 * SafePointer and do nothing once it is gone. An import leaves its outcome in members for
 * finishImport(), which reports either an error or the counts.
 */
#include "KV_VORN_ImportExportMenu.h"

#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_PatchEdits.h"
#include "KV_VORN_PatchLibrary_List.h"
#include "KV_VORN_PlatformServices.h"

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    const juce::Identifier collectionNameID { "name" };
    const juce::Identifier collectionInstrumentID { "instrument" };

    juce::File desktopFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    }
} // namespace

//======================================================================================================
ImportExportMenu_List::ImportExportMenu_List (juce::ValueTree* exportTreeToUse) : exportTree (exportTreeToUse)
{
    root = this;
    setModel (this);
    setMultipleSelectionEnabled (false);
}

ImportExportMenu_List::~ImportExportMenu_List()
{
    // The list is its own model, and that base is destroyed before the ListBox base; detaching
    // here keeps the list box from holding a pointer to a dead model.
    setModel (nullptr);
}

void ImportExportMenu_List::lookAndFeelApplied()
{
    // Rows are twice the browser's row height: 36 at a scale of 1 gives 72. The update after it
    // runs even without a look and feel, because populateList() relies on it to have the new row
    // count read.
    if (browserLookAndFeel != nullptr)
        setRowHeight (juce::jmax (1, 2 * browserLookAndFeel->getListRowHeight()));
    updateContent();
}

void ImportExportMenu_List::resized()
{
    juce::ListBox::resized();
    PatchLibrary_List::applyScrollBarThickness (*this);
}

int ImportExportMenu_List::getNumRows()
{
    return exportTree != nullptr ? exportTree->getNumChildren() : 0;
}

void ImportExportMenu_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (browserLookAndFeel == nullptr || rowNumber < 0 || rowNumber >= getNumRows())
        return;
    browserLookAndFeel->drawListboxRow (rowNumber, g, width, height, exportTree->getChild (rowNumber)[ids::ListDataID].toString(),
                                        rowIsSelected, false);
}

void ImportExportMenu_List::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // The name is passed on, not the row number, which could mean another collection after the
    // list is rebuilt.
    if (onRowClicked && row >= 0 && row < getNumRows())
        onRowClicked (exportTree->getChild (row)[ids::ListDataID].toString());
}

void ImportExportMenu_List::mouseDown (const juce::MouseEvent&)
{
    // Rows take their own clicks; one reaching the list itself landed below the rows.
    deselectAllRows();
}

//======================================================================================================
ImportExportMenu::ImportExportMenu (MDL_Manager* libraryToUse, SharedPointerHandle<gui::AlertManager> alerts)
    : alertManager (std::move (alerts)),
      library (libraryToUse)
{
    root = this;
    exportList.onRowClicked = [this] (juce::String name) { selectedCollection = name; };
    exportButton.onClick = [this] { exportCollection (false); };
    importButton.onClick = [this] { importCollection(); };
    deleteButton.onClick = [this] { deleteCollection(); };

    // The order is the stacking order: the buttons lie over the footer and have to be added after
    // it to stay visible.
    for (auto* child :
         std::initializer_list<juce::Component*> { &header, &exportList, &footer, &exportButton, &importButton, &deleteButton })
        addAndMakeVisible (child);
}

ImportExportMenu::~ImportExportMenu() = default;

void ImportExportMenu::lookAndFeelApplied()
{
    exportList.browserLookAndFeel = browserLookAndFeel;
    exportList.lookAndFeelApplied();
}

void ImportExportMenu::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

void ImportExportMenu::resized()
{
    // Both sizes are taken once, on the first layout that has them, and later resizes keep the
    // same band, gap and button sizes. A parent 800 high and a width of 500 give bands of 80, a
    // margin of 12, gaps of 50 and buttons 100 wide at x = 50, 200 and 350.
    if (cachedParentHeight == 0 && getParentComponent() != nullptr)
        cachedParentHeight = getParentComponent()->getHeight();
    if (cachedWidth == 0)
        cachedWidth = getWidth();

    const auto w = getWidth();
    const auto h = getHeight();
    const auto band = static_cast<int> (0.1 * cachedParentHeight);
    const auto gap = static_cast<int> (0.1 * cachedWidth);
    const auto buttonWidth = static_cast<int> (0.2 * cachedWidth);
    const auto margin = static_cast<int> (0.015 * cachedParentHeight);

    // Height is given out in order, header, footer, then list: with bands of 80, a panel 100 high
    // gets 80, 20 and 0.
    const auto headerHeight = juce::jmin (h, band);
    const auto footerHeight = juce::jmin (h - headerHeight, band);
    const auto listHeight = h - headerHeight - footerHeight;
    header.setBounds (0, 0, w, headerHeight);
    exportList.setBounds (0, headerHeight, w, listHeight);
    footer.setBounds (0, headerHeight + listHeight, w, footerHeight);

    const auto y = headerHeight + listHeight + margin;
    const auto buttonHeight = juce::jmax (0, footerHeight - 2 * margin);
    auto remaining = juce::jmax (w, 0);
    int x = 0;
    for (auto* button : { &exportButton, &importButton, &deleteButton })
    {
        // What is left of the width caps every gap and button, so a narrow panel squeezes from the
        // right: at 300 wide with gaps of 50 and buttons of 100, the third button gets a width of
        // 0.
        const auto space = juce::jmin (remaining, gap);
        x += space;
        remaining -= space;
        const auto width = juce::jmin (remaining, buttonWidth);
        button->setBounds (x, y, width, buttonHeight);
        x += width;
        remaining -= width;
    }
}

//======================================================================================================
void ImportExportMenu::populateList()
{
    exportTree.removeAllChildren (nullptr);
    if (library != nullptr)
    {
        for (const auto& entry : library->mdLib)
        {
            // A name already in the tree is skipped, so entries from A, B, A give the two rows A
            // and B.
            const auto collection = entry[ids::collectionID].toString();
            if (! exportTree.getChildWithProperty (ids::ListDataID, collection).isValid())
                exportTree.appendChild (juce::ValueTree (ids::ExportListItemID, { { ids::ListDataID, collection } }), nullptr);
        }
    }

    exportList.lookAndFeelApplied();
    exportList.repaint();
    exportList.deselectAllRows();
    // Forgotten together with the rows, so that no later action works on a collection the new list
    // may not hold.
    selectedCollection = {};
}

void ImportExportMenu::showErrorAlert (juce::String message)
{
    if (alertManager)
        alertManager->createAndShowAlertWithButtons ("ERROR", message, nullptr, { "Close" });
}

void ImportExportMenu::showErrorMessage (MDL_Manager::ErrorFlag, juce::String name, juce::String)
{
    showErrorAlert ("A collection already exists with the name: " + name
                    + "\nTo avoid overwriting patches, please rename or remove the existing collection and try importing again.");
}

void ImportExportMenu::connectExportOf (PatchLibrary_List& collectionList)
{
    // The list may outlive this panel, hence the SafePointer; the name is stored first because
    // exportCollection() reads it from the member.
    collectionList.onExportCollection = [safeThis = juce::Component::SafePointer<ImportExportMenu> (this)] (juce::String name)
    {
        if (safeThis == nullptr)
            return;
        safeThis->selectedCollection = name;
        safeThis->exportCollection (true);
    };
}

//======================================================================================================
void ImportExportMenu::exportCollection (bool skipSelectionCheck)
{
    // A click below the rows clears the selection but keeps the name, so the button has to test
    // both; the popup's export skips the row test and still needs a name.
    if (selectedCollection.isEmpty() || (! skipSelectionCheck && exportList.getNumSelectedRows() == 0))
    {
        showErrorAlert ("Please select a collection from the list.");
        return;
    }
    if (platformServices == nullptr)
        return;

    platformServices->chooseFileToSave (
        "Export your collection: " + selectedCollection,
        desktopFolder().getChildFile (MDL_Manager::getCollectionFileName (selectedCollection)), {},
        [safeThis = juce::Component::SafePointer<ImportExportMenu> (this)] (const juce::File& chosen)
        {
            if (safeThis != nullptr)
                safeThis->writeExport (chosen);
        });
}

void ImportExportMenu::writeExport (const juce::File& chosen)
{
    exportFileName = chosen.getFileNameWithoutExtension();
    // An empty File, a path without a parent or a name, or a missing library ends the export
    // without a message.
    if (chosen == juce::File() || chosen.getParentDirectory().getFullPathName().isEmpty() || exportFileName.isEmpty()
        || library == nullptr)
        return;

    // The extension is replaced, not appended: "Keys.cpt2" and "Keys" both become "Keys.kvtnCol".
    const auto target = chosen.getParentDirectory().getChildFile (exportFileName + collectionExtension);

    // The chooser asked before replacing the file it returned, not the one the extension makes of it.
    if (target != chosen && target.exists())
    {
        showErrorAlert ("A file named '" + target.getFileName() + "' already exists in this folder.\nPlease choose another name");
        return;
    }

    // The stored library decides what belongs to the collection; only patches still live and on disk go.
    library->exportPaths.clear();
    // exportPaths was emptied above, so paths of an earlier export cannot slip in; an invalid tree
    // here has no children and adds none.
    const auto stored = KV_GzipHandler::getValueTreeFromFile (library->libraryFile, KV_GzipHandler::FileKind::library);
    for (const auto& entry : stored)
    {
        if (! entry.hasType (ids::MdlChildID) || entry[ids::collectionID].toString() != selectedCollection)
            continue;
        const auto path = entry[ids::pathID].toString();
        // The path is tested for being absolute before a File is made from it, since juce::File
        // asserts on relative paths in debug builds.
        if (library->mdLib.getChildWithProperty (ids::pathID, path).isValid() && juce::File::isAbsolutePath (path)
            && juce::File (path).existsAsFile())
            library->exportPaths.add (path);
    }

    if (! library->writeExportFile (target))
        showErrorAlert ("Could not write the collection file.");
}

//======================================================================================================
void ImportExportMenu::importCollection()
{
    if (platformServices == nullptr)
        return;

    platformServices->chooseFileToOpen (
        "Import a collection", desktopFolder(), collectionPattern,
        [safeThis = juce::Component::SafePointer<ImportExportMenu> (this)] (const juce::File& chosen)
        {
            if (safeThis == nullptr || chosen.getFileName().isEmpty())
                return;
            // Kept because finishImport() opens the file again for the names its messages quote.
            safeThis->importPath = chosen.getFullPathName();
            if (! safeThis->alertManager || safeThis->library == nullptr)
                return;

            // The task writes into its own results, which outlive a menu
            // closed while it runs; the menu reads them once it has finished.
            struct Results
            {
                int result = 0, imported = 0, invalid = 0, duplicates = 0;
            };
            // The task gets the library pointer by value, so the library has to outlive the import
            // even when the panel does not.
            auto results = std::make_shared<Results>();
            safeThis->alertManager->createAndShowAlertWithThread (
                "IMPORTING...",
                [results, library = safeThis->library, path = safeThis->importPath] (gui::AlertWithThread* alert)
                {
                    results->result = library->importCollectionFile (alert, juce::File (path), results->imported,
                                                                     results->invalid, results->duplicates);
                    // Patches that could not be written are a failure, not a summary of invalid files.
                    if (results->result == MDL_Manager::importDone && library->importWriteFailures > 0)
                        results->result = MDL_Manager::importMenuFailure;
                },
                [safeThis, results]
                {
                    // The panel's members are filled in by this callback; the task, on its own
                    // thread, stays with the shared results and the library.
                    if (safeThis == nullptr)
                        return;
                    safeThis->importResult = results->result;
                    safeThis->importedCount = results->imported;
                    safeThis->invalidCount = results->invalid;
                    safeThis->duplicateCount = results->duplicates;
                    safeThis->finishImport();
                });
        });
}

// Errors whose text needs nothing from the file are reported first; the others are left until the
// file has been read for the name they quote. An error reported here returns before
// onImportFinished is called.
void ImportExportMenu::finishImport()
{
    switch (importResult)
    {
        case MDL_Manager::noUserDirectory:
            showErrorAlert (
                "Could not place the imported patches in User Directory.\nPlease add a valid User Directory location and "
                "re-attempt the import.");
            return;
        case MDL_Manager::unreadableFile: showErrorAlert ("The imported file is corrupted and cannot be read."); return;
        case MDL_Manager::importMenuFailure:
            showErrorAlert (
                "There was a problem importing the file.\nPlease try again and contact support if the problem persists.");
            return;
        default: break;
    }

    const auto file = KV_GzipHandler::getValueTreeFromFile (juce::File (importPath), KV_GzipHandler::FileKind::collection);
    if (file.isValid())
    {
        if (importResult == MDL_Manager::otherInstrument)
        {
            showErrorAlert ("The imported file belongs to a different instrument: " + file[collectionInstrumentID].toString());
            return;
        }
        if (importResult == MDL_Manager::collectionExists)
        {
            showErrorMessage (MDL_Manager::collectionExists, file[collectionNameID].toString());
            return;
        }
    }

    importResult = MDL_Manager::importDone;
    if (onImportFinished)
        onImportFinished (importedCount, invalidCount, duplicateCount);
}

//======================================================================================================
void ImportExportMenu::deleteCollection()
{
    if (selectedCollection.isEmpty())
        return;
    // No alert manager means no way to ask first, so nothing is deleted.
    if (! alertManager)
        return;
    // Tested before the question, so the user is not asked to confirm something that would then be
    // refused.
    if (holdsProtectedPatch && holdsProtectedPatch (selectedCollection))
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, PatchEdits::protectedCollectionDeleteMessage);
        return;
    }

    // The name is copied into the callback, so choosing another row while the question is open
    // does not change which collection goes.
    alertManager->createAndShowAlertWithButtons (
        "WARNING", "Move the selected collection to the trash?\nThis action cannot be undone.",
        [safeThis = juce::Component::SafePointer<ImportExportMenu> (this),
         collection = selectedCollection] (gui::AlertWithButtons*, juce::TextButton* button)
        {
            // The answer is told by the button's caption, so this text has to match the one in the
            // list below; no button counts as a refusal.
            if (safeThis == nullptr || button == nullptr || button->getButtonText() != "Delete")
                return;
            if (safeThis->library != nullptr && safeThis->platformServices != nullptr)
                PatchLibrary_List::trashCollection (*safeThis->library, *safeThis->platformServices, safeThis->alertManager,
                                                    collection);
            // Rebuilt after every confirmed delete, even where a missing library or service kept
            // anything from being trashed.
            safeThis->populateList();
        },
        { "Delete", "Cancel" });
}
} // namespace kelvra::vorn
