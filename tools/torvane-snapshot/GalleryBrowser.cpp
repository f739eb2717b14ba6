// Gallery sections of the patch browser's look: list rows of every kind, text bars, search bar and list
// headers, buttons and info labels, the browser icons, and a ticked popup, at browser scales 1.0 and 1.5.

#include "Gallery.h"

#include <KV_Shared_Lib/vorn/views/KV_VORN_IconButton.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_ListHeader.h>
#include <gui/lookandfeel/PatchBrowser.h>

#include <BinaryData.h>

namespace torvane::snapshot
{
namespace
{
    constexpr float scales[] = { 1.0f, 1.5f };
    constexpr int rowWidth = 420;

    // Labels a drawing with its scale to one decimal place: "header" at 1.5 becomes "header @1.5",
    // and a whole scale still reads "@1.0".
    juce::String atScale (const juce::String& caption, float scale)
    {
        return caption + " @" + juce::String (scale, 1);
    }

    /** A row drawn by a browser look and feel at `scale`, which the row keeps. */
    std::pair<std::unique_ptr<GalleryRow>, kelvra::vorn::LookAndFeel*> browserRow (float scale)
    {
        auto row = std::make_unique<GalleryRow>();
        auto lookAndFeel = std::make_unique<lookandfeel::PatchBrowser>();
        // The scale is set before anyone else sees the look and feel, so callers that ask it for a
        // row height get the answer for this scale.
        lookAndFeel->scale = scale;
        // The raw pointer is read before the move and stays good afterwards, since moving a
        // `unique_ptr` does not move the object. It is valid only as long as the returned row
        // lives, so whatever uses it must be a cell of that row.
        auto* lf = lookAndFeel.get();
        row->setOwnedLookAndFeel (std::move (lookAndFeel));
        return { std::move (row), lf };
    }

    // A template because the pointer and the two calls are used on several view types. The pointer
    // is assigned first, so that both calls run with it in place.
    template <typename View>
    View& withBrowserLook (View& view, kelvra::vorn::LookAndFeel* lf)
    {
        view.browserLookAndFeel = lf;
        view.lookAndFeelApplied();
        view.applyLookAndFeelRecursively (&view);
        return view;
    }

    std::unique_ptr<juce::Component> listRows (float scale)
    {
        auto [row, lf] = browserRow (scale);
        const auto h = lf->getListRowHeight();
        // Wraps a function that draws one row into a cell of four rows. `lf` is captured as `lf =
        // lf` because C++17 does not allow a structured binding to be captured by its plain name.
        auto rows = [lf = lf, h] (std::function<void (juce::Graphics&, int)> drawRow)
        {
            // The inner lambda runs at paint time, after `listRows` has returned, so it holds its
            // own copies of `drawRow` and `h`.
            return paintedCell (rowWidth, 4 * h,
                                [drawRow, h] (juce::Graphics& g, juce::Rectangle<int>)
                                {
                                    for (int i = 0; i < 4; ++i)
                                    {
                                        // Restores origin and clip after each row. `setOrigin` is
                                        // relative to the current origin, so without this the
                                        // offsets would add up: with `h` at 30, row 2 would start
                                        // at 90 instead of 60, and the clip regions would shrink
                                        // to nothing.
                                        juce::Graphics::ScopedSaveState state (g);
                                        g.setOrigin (0, i * h);
                                        g.reduceClipRegion (0, 0, rowWidth, h);
                                        drawRow (g, i);
                                    }
                                });
        };

        row->add (rows (
                      [lf = lf, h] (juce::Graphics& g, int i)
                      {
                          const char* texts[] = { "ALL", "Factory", "Pads and Strings", "User" };
                          // The two flags are on for different rows, so each state can be seen
                          // alone, next to plain rows.
                          lf->drawListboxRow (i, g, rowWidth, h, texts[i], i == 2, i == 1);
                      }),
                  atScale ("list: marked, selected", scale));
        row->add (rows (
                      [lf = lf, h] (juce::Graphics& g, int i)
                      {
                          const char* texts[] = { "Warm Pad", "Empty", "Empty", "Brass Stab" };
                          // The number column counts from 1, while the row index counts from 0.
                          lf->drawProgChangeListboxRow (i, g, rowWidth, h, texts[i], juce::String (i + 1), i == 2);
                      }),
                  atScale ("program change: empty, selected", scale));
        row->add (rows (
                      [lf = lf, h] (juce::Graphics& g, int i)
                      {
                          const char* texts[] = { "Analog Bass", "Bright Lead", "Glass Bells", "Sub Drone" };
                          // The width passed after the row height leaves out three row heights:
                          // with `h` at 30 it is 420 - 90 = 330.
                          lf->drawPatchListboxRow (i, g, rowWidth, h, rowWidth - 3 * h, texts[i], i == 1);
                      }),
                  atScale ("patches: selected", scale));
        row->add (rows (
                      [lf = lf, h] (juce::Graphics& g, int i)
                      {
                          // Name and path travel in one string, split by a bar character. The last
                          // entry has no bar, which covers a row without a path.
                          const char* texts[] = { "Factory Directory|  /usr/share/torvane/Patches", "User Directory|  ~/Torvane",
                                                  "Extra|  /media/gone", "No path" };
                          lf->drawDirectoryMenuListboxRow (i, g, rowWidth, h, texts[i], i == 1, i == 2);
                      }),
                  atScale ("directories: selected, missing", scale));
        // The move must be written out: `row` is a structured binding, not a local variable, so it
        // is not moved implicitly on return, and a `unique_ptr` cannot be copied.
        return std::move (row);
    }

    std::unique_ptr<juce::Component> barsAndHeaders (float scale)
    {
        auto [row, lf] = browserRow (scale);
        const auto h = lf->getListRowHeight();

        auto placeholder = std::make_unique<kelvra::vorn::TextBar>();
        withBrowserLook (*placeholder, lf);
        placeholder->placeholderText = "Patch Name";
        placeholder->setSize (300, h + 14);
        row->add (std::move (placeholder), atScale ("text bar, empty", scale));

        auto counted = std::make_unique<kelvra::vorn::TextBar>();
        withBrowserLook (*counted, lf);
        counted->maxCharacters = 50;
        counted->setSize (300, 2 * h);
        counted->setText ("Slow pad for evening sets", false);
        counted->showPlaceholder = false;
        row->add (std::move (counted), atScale ("text bar, limit 50", scale));

        for (const auto withSearch : { false, true })
        {
            auto header = std::make_unique<kelvra::vorn::ListHeader> (withSearch ? "PATCHES" : "CATEGORY");
            // Set before the header gets its size, so that the layout done on resizing already
            // knows whether there is a search bar.
            header->hasSearchBar = withSearch;
            header->setSize (withSearch ? 600 : 300, juce::roundToInt (1.6f * static_cast<float> (h)));
            withBrowserLook (*header, lf);
            // `setSize` has already triggered a layout, but before the browser look was assigned.
            // The size does not change again, so the layout is repeated by hand with the look in
            // place.
            header->resized();
            row->add (std::move (header), atScale (withSearch ? "header with search" : "header", scale));
        }

        // The "down" case also sets `over`, as a button pressed with the mouse has the pointer on
        // it.
        for (const auto& [caption, over, down] :
             { std::tuple { "button", false, false }, std::tuple { "hover", true, false }, std::tuple { "down", true, true } })
            row->add (paintedCell (150, h + 14,
                                   [lf = lf, over = over, down = down] (juce::Graphics& g, juce::Rectangle<int> area)
                                   {
                                       // A temporary button that is never shown: it only gives the
                                       // look and feel a component with a size and text to work
                                       // from. Background and caption are then drawn straight into
                                       // the cell.
                                       juce::TextButton button ("SAVE");
                                       button.setSize (area.getWidth(), area.getHeight());
                                       lf->drawComponentBackground (g, button, over, down);
                                       g.setColour (juce::Colours::white);
                                       g.setFont (lf->getComponentFont (button, area.getHeight()));
                                       g.drawText ("SAVE", area, juce::Justification::centred);
                                   }),
                      atScale (caption, scale));

        row->add (paintedCell (260, h + 10,
                               [lf = lf] (juce::Graphics& g, juce::Rectangle<int> area)
                               {
                                   // This label is likewise just a carrier for bounds, text and
                                   // font. The text is deliberately long for a cell 260 wide, so
                                   // that the shortened form is what appears.
                                   juce::Label label;
                                   label.setBounds (area);
                                   label.setText ("A long note about the patch that will not fit", juce::dontSendNotification);
                                   label.setFont (lf->getRegularFont());
                                   lf->drawInfoLabel (g, label, static_cast<float> (area.getWidth()), false, false);
                               }),
                  atScale ("info label, cut", scale));
        return std::move (row);
    }

    std::unique_ptr<juce::Component> icons()
    {
        // The icons are drawn at scale 1.0 only, unlike the other browser sections.
        auto [row, lf] = browserRow (1.0f);
        const std::tuple<const char*, const char*, int> art[] = {
            { "add", BinaryData::add_svg, BinaryData::add_svgSize },
            { "alpha", BinaryData::alpha_svg, BinaryData::alpha_svgSize },
            { "bin", BinaryData::bin_svg, BinaryData::bin_svgSize },
            { "close", BinaryData::close_svg, BinaryData::close_svgSize },
            { "folder", BinaryData::folder_svg, BinaryData::folder_svgSize },
            { "hamburger", BinaryData::hamburger_svg, BinaryData::hamburger_svgSize },
            { "heart filled", BinaryData::heartfilled_svg, BinaryData::heartfilled_svgSize },
            { "heart outline", BinaryData::heartoutline_svg, BinaryData::heartoutline_svgSize },
            { "menu dots", BinaryData::menudots_svg, BinaryData::menudots_svgSize },
            { "refresh", BinaryData::refreshclockwise_svg, BinaryData::refreshclockwise_svgSize },
            { "remove", BinaryData::remove_svg, BinaryData::remove_svgSize },
            { "sort", BinaryData::sort_svg, BinaryData::sort_svgSize },
        };
        for (const auto& [caption, data, size] : art)
        {
            // The embedded size is an `int` and is cast for the constructor. The caption is used
            // twice, as the button's last argument and as the label under the cell.
            auto button = std::make_unique<kelvra::vorn::IconButton> (data, static_cast<size_t> (size), caption);
            withBrowserLook (*button, lf);
            // 60 is also the least width the row reserves for a cell, so the icons sit at an even
            // pitch of 84 with the default gap, and the twelve of them take 984.
            button->setSize (60, 60);
            row->add (std::move (button), caption);
        }
        return std::move (row);
    }

    std::unique_ptr<juce::Component> tickedPopup (float scale)
    {
        auto [row, lf] = browserRow (scale);
        // Item height and menu width both follow the scale: 50 by 320 at 1.0, and 75 by 480 at
        // 1.5, where the six items make a cell 450 high.
        const auto itemHeight = juce::roundToInt (50.0f * scale);
        struct Item
        {
            const char* text;
            bool separator, active, highlighted, ticked, subMenu;
        };
        // The entries show one state each: "Name" is plain, "Author" ticked, "Notes" highlighted,
        // the empty one a separator, "Sort" has a sub-menu and "Rename Patch" is inactive. The
        // paint function copies the whole array, as this local one is gone when it runs.
        const Item items[] = {
            { "Name", false, true, false, false, false }, { "Author", false, true, false, true, false },
            { "Notes", false, true, true, false, false }, { "", true, true, false, false, false },
            { "Sort", false, true, false, false, true },  { "Rename Patch", false, false, false, false, false },
        };
        const auto width = juce::roundToInt (320.0f * scale);
        row->add (paintedCell (width, itemHeight * static_cast<int> (std::size (items)),
                               [lf = lf, items, itemHeight] (juce::Graphics& g, juce::Rectangle<int> area)
                               {
                                   lf->drawPopupMenuBackground (g, area.getWidth(), area.getHeight());
                                   for (size_t i = 0; i < std::size (items); ++i)
                                   {
                                       const auto& item = items[i];
                                       // The last three arguments leave out the shortcut text, the
                                       // icon and a text colour of the item's own.
                                       lf->drawPopupMenuItem (
                                           g, { 0, static_cast<int> (i) * itemHeight, area.getWidth(), itemHeight },
                                           item.separator, item.active, item.highlighted, item.ticked, item.subMenu, item.text,
                                           {}, nullptr, nullptr);
                                   }
                               }),
                  atScale ("menu: ticked, highlighted, sub-menu, inactive", scale));
        return std::move (row);
    }
} // namespace

GallerySections getBrowserSections()
{
    GallerySections sections;
    // Each builder copies its `scale`, since it runs long after the loop has ended. Separate loops
    // keep both scales of one group next to each other on the sheet.
    for (const auto scale : scales)
        sections.push_back ({ atScale ("Browser: list rows", scale), [scale] { return listRows (scale); } });
    for (const auto scale : scales)
        sections.push_back (
            { atScale ("Browser: text bars, headers, buttons, info label", scale), [scale] { return barsAndHeaders (scale); } });
    sections.push_back ({ "Browser: icons (normal; hover light grey, pressed white)", icons });
    sections.push_back ({ "Browser: popup menu",
                          []
                          {
                              // Rows are nested here because a row has one look and feel, and each
                              // scale needs its own. The inner row captions the menu's states and
                              // the outer one captions the scale; the two menus with the gap
                              // between them are 320 + 24 + 480 = 824 wide.
                              auto both = std::make_unique<GalleryRow>();
                              for (const auto scale : scales)
                                  both->add (tickedPopup (scale), atScale ("popup", scale));
                              // The lambda's return type is deduced from this line, so converting
                              // here makes it the component pointer that a section builder
                              // returns.
                              return std::unique_ptr<juce::Component> (std::move (both));
                          } });
    return sections;
}
} // namespace torvane::snapshot
