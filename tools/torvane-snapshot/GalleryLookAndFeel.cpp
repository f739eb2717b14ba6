// Gallery sections of the look and feels: the shared library's look (buttons, text editors, progress bars,
// popup items, alerts, window border), the header and footer look, and the instrument's look.

#include "Gallery.h"

#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>
#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>

#include <BinaryData.h>

namespace torvane::snapshot
{
namespace
{

    std::unique_ptr<juce::TextButton> textButton (const juce::String& text, int width, int height,
                                                  juce::Button::ButtonState state)
    {
        auto button = std::make_unique<juce::TextButton> (text);
        button->setSize (width, height);
        button->setState (state);
        return button;
    }

    std::unique_ptr<juce::Drawable> icon (const char* data, int size, juce::Colour colour)
    {
        auto drawable = juce::Drawable::createFromImageData (data, size_t (size));
        drawable->replaceColour (juce::Colours::black, colour);
        return drawable;
    }

    /** One popup-menu item of each kind, drawn by `lookAndFeel` on its menu background. */
    template <typename LookAndFeel>
    std::unique_ptr<GalleryRow> popupItems (int itemWidth, int itemHeight)
    {
        auto row = std::make_unique<GalleryRow>();
        auto lookAndFeel = std::make_unique<LookAndFeel>();
        auto* lf = lookAndFeel.get();
        auto heart = std::shared_ptr<juce::Drawable> (
            icon (BinaryData::heartfilled_svg, BinaryData::heartfilled_svgSize, kelvra::gui::GlobalStyleSheet::OffWhite));

        struct Item
        {
            const char* caption;
            bool separator, active, highlighted, ticked, subMenu, withIcon;
            const char* shortcut;
        };
        const Item items[] = {
            { "plain", false, true, false, false, false, false, "" },
            { "highlighted", false, true, true, false, false, false, "" },
            { "inactive", false, false, false, false, false, false, "" },
            { "inactive highlighted", false, false, true, false, false, false, "" },
            { "ticked", false, true, false, true, false, false, "" },
            { "ticked sub-menu", false, true, false, true, true, false, "" },
            { "icon ticked", false, true, false, true, false, true, "" },
            { "sub-menu highlighted", false, true, true, false, true, false, "" },
            { "shortcut", false, true, false, false, false, false, "Ctrl+S" },
            { "separator", true, true, false, false, false, false, "" },
        };

        for (const auto& item : items)
            row->add (paintedCell (itemWidth, itemHeight,
                                   [lf, item, heart] (juce::Graphics& g, juce::Rectangle<int> area)
                                   {
                                       lf->drawPopupMenuBackground (g, area.getWidth(), area.getHeight());
                                       lf->drawPopupMenuItem (g, area, item.separator, item.active, item.highlighted, item.ticked,
                                                              item.subMenu, "Menu item", item.shortcut,
                                                              item.withIcon ? heart.get() : nullptr, nullptr);
                                   }),
                      item.caption);

        row->setOwnedLookAndFeel (std::move (lookAndFeel));
        return row;
    }

    std::unique_ptr<juce::Component> globalButtons()
    {
        auto row = std::make_unique<GalleryRow>();
        for (const auto width : { 100, 400 })
        {
            row->add (textButton ("Cancel", width, 48, juce::Button::buttonNormal), juce::String (width) + " normal");
            row->add (textButton ("Cancel", width, 48, juce::Button::buttonOver), juce::String (width) + " highlighted");
            row->add (textButton ("Cancel", width, 48, juce::Button::buttonDown), juce::String (width) + " down");
        }
        row->setOwnedLookAndFeel (std::make_unique<kelvra::gui::GlobalLookAndFeel>());
        return row;
    }

    std::unique_ptr<juce::Component> globalEditorsAndBars()
    {
        auto row = std::make_unique<GalleryRow>();
        auto editor = std::make_unique<juce::TextEditor>();
        editor->setSize (300, 40);
        editor->setText ("Patch name");
        row->add (std::move (editor), "text editor");

        // Progress bars keep a reference to their value.
        static double progress[] = { 0.0, 0.45, 1.0, 0.6 };
        for (auto* value : { &progress[0], &progress[1], &progress[2] })
        {
            auto bar = std::make_unique<juce::ProgressBar> (*value);
            bar->setSize (300, 40);
            bar->setTextToDisplay (*value == 0.45 ? "Scanning 45%" : "");
            row->add (std::move (bar), "progress " + juce::String (*value));
        }

        auto square = std::make_unique<juce::ProgressBar> (progress[3]);
        square->setSize (60, 60);
        row->add (std::move (square), "square");

        auto* lf = new kelvra::gui::GlobalLookAndFeel();
        row->add (paintedCell (120, 60,
                               [lf] (juce::Graphics& g, juce::Rectangle<int> area)
                               {
                                   juce::ResizableWindow window ("window", false);
                                   lf->drawResizableWindowBorder (g, area.getWidth(), area.getHeight(), {}, window);
                               }),
                  "window border");
        row->setOwnedLookAndFeel (std::unique_ptr<juce::LookAndFeel> (lf));
        return row;
    }

    std::unique_ptr<juce::Component> globalAlerts()
    {
        auto row = std::make_unique<GalleryRow>();
        auto* lf = new kelvra::gui::GlobalLookAndFeel();
        const juce::String title = "Delete Collection";
        const juce::String message = "Are you sure you want to delete this collection? The patches stay on disk.";
        row->add (paintedCell (650, 320,
                               [=] (juce::Graphics& g, juce::Rectangle<int> area)
                               { lf->drawAlertComponentBase (g, area, title, message, {}, {}); }),
                  "alert");
        row->add (paintedCell (650, 320,
                               [=] (juce::Graphics& g, juce::Rectangle<int> area)
                               { lf->drawAlertWithTextbox (g, area, "Rename", "Enter a new name for the patch.", {}, {}); }),
                  "alert with text box");
        row->add (paintedCell (650, 320,
                               [=] (juce::Graphics& g, juce::Rectangle<int> area)
                               { lf->drawNotificationAlert (g, area, "Saved", "The layout was saved.", {}, {}); }),
                  "notification");
        row->setOwnedLookAndFeel (std::unique_ptr<juce::LookAndFeel> (lf));
        return row;
    }
} // namespace

GallerySections getLookAndFeelSections()
{
    return {
        { "Shared look: text buttons", globalButtons },
        { "Shared look: text editor, progress bars, window border", globalEditorsAndBars },
        { "Shared look: popup-menu items", [] { return popupItems<kelvra::gui::GlobalLookAndFeel> (240, 30); } },
        { "Shared look: alerts", globalAlerts },
    };
}
} // namespace torvane::snapshot
