// Gallery sections of the look and feels: the shared library's look (buttons, text editors, progress bars,
// popup items, alerts, window border), the header and footer look, and the instrument's look.

#include "Gallery.h"

#include <KV_Shared_Lib/gui/KV_DrawableButton.h>
#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>
#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>
#include <KV_Shared_Lib/gui/KV_HeaderComponent_LookAndFeel.h>

#include <constants/Colours.h>
#include <gui/lookandfeel/Global.h>

#include <BinaryData.h>

namespace torvane::snapshot
{
namespace
{

    // Forces the button's state directly, so hovered and pressed looks can be drawn without a
    // mouse.
    std::unique_ptr<juce::TextButton> textButton (const juce::String& text, int width, int height,
                                                  juce::Button::ButtonState state)
    {
        auto button = std::make_unique<juce::TextButton> (text);
        button->setSize (width, height);
        button->setState (state);
        return button;
    }

    // Recolouring replaces exact black, so parts of the drawing in other colours keep them. The
    // data must be in a format JUCE can parse, because the result is used straight away.
    std::unique_ptr<juce::Drawable> icon (const char* data, int size, juce::Colour colour)
    {
        auto drawable = juce::Drawable::createFromImageData (data, size_t (size));
        drawable->replaceColour (juce::Colours::black, colour);
        return drawable;
    }

    // The look is captured by reference and used when the cell is painted, so it must live as long
    // as the cell. The callers here ensure this by handing the same look to the row that holds the
    // cell.
    std::unique_ptr<juce::Component> windowBorder (juce::LookAndFeel& lookAndFeel, int height)
    {
        return paintedCell (120, height,
                            [&lookAndFeel] (juce::Graphics& g, juce::Rectangle<int> area)
                            {
                                // The drawing method needs a window argument, so a temporary one
                                // is made for the call; false keeps it off the desktop.
                                juce::ResizableWindow window ("window", false);
                                lookAndFeel.drawResizableWindowBorder (g, area.getWidth(), area.getHeight(), {}, window);
                            });
    }

    /** One popup-menu item of each kind, drawn by `lookAndFeel` on its menu background. */
    template <typename LookAndFeel>
    std::unique_ptr<GalleryRow> popupItems (int itemWidth, int itemHeight)
    {
        auto row = std::make_unique<GalleryRow>();
        row->setBackground (juce::Colours::black);
        auto lookAndFeel = std::make_unique<LookAndFeel>();
        // The cells call the look through this plain pointer when they paint. It stays valid after
        // the move at the end of the function, since moving a unique_ptr changes the owner and not
        // the object's address.
        auto* lf = lookAndFeel.get();
        // Shared by the cells' callbacks, which run after this function has returned; the drawable
        // lives until the last of them is gone.
        auto heart = std::shared_ptr<juce::Drawable> (
            icon (BinaryData::heartfilled_svg, BinaryData::heartfilled_svgSize, kelvra::gui::GlobalStyleSheet::OffWhite));

        struct Item
        {
            // The caption labels the cell in the gallery. The text drawn inside is the same for
            // each item, so differences between cells come from the flags, the shortcut and the
            // icon.
            const char* caption;
            bool separator, active, highlighted, ticked, subMenu, withIcon;
            const char* shortcut;
        };
        // Some entries combine flags to show how they interact: "inactive highlighted" has active
        // false and highlighted true, and "icon ticked" asks for a tick and an icon together.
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
                                       // The background is painted first so that the item lies on
                                       // top of it.
                                       lf->drawPopupMenuBackground (g, area.getWidth(), area.getHeight());
                                       // Items without an icon pass a null pointer. The last
                                       // argument, the text colour, is null as well, which leaves
                                       // the choice of colour to the look.
                                       lf->drawPopupMenuItem (g, area, item.separator, item.active, item.highlighted, item.ticked,
                                                              item.subMenu, "Menu item", item.shortcut,
                                                              item.withIcon ? heart.get() : nullptr, nullptr);
                                   }),
                      item.caption);

        // Must follow the loop's use of the pointer's target and hand over the same object: the
        // row then keeps the look alive for the painting callbacks.
        row->setOwnedLookAndFeel (std::move (lookAndFeel));
        return row;
    }

    std::unique_ptr<juce::Component> globalButtons()
    {
        auto row = std::make_unique<GalleryRow>();
        // Two widths at one height, times three states, give six buttons that show how the look
        // copes with a short and a stretched button.
        for (const auto width : { 100, 400 })
        {
            row->add (textButton ("Cancel", width, 48, juce::Button::buttonNormal), juce::String (width) + " normal");
            row->add (textButton ("Cancel", width, 48, juce::Button::buttonOver), juce::String (width) + " highlighted");
            row->add (textButton ("Cancel", width, 48, juce::Button::buttonDown), juce::String (width) + " down");
        }
        // The buttons are given no look of their own; JUCE components in that position use the one
        // of their parent.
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
        // The array is static because the bars in the returned row go on reading it after this
        // function has ended. The fourth value, 0.6, is left for the square bar below.
        for (auto* value : { &progress[0], &progress[1], &progress[2] })
        {
            auto bar = std::make_unique<juce::ProgressBar> (*value);
            bar->setSize (300, 40);
            // Setting a text replaces the percentage that a bar prints by default. The exact
            // comparison with 0.45 works because the value is that same literal, stored and read
            // back without arithmetic.
            bar->setTextToDisplay (*value == 0.45 ? "Scanning 45%" : "");
            row->add (std::move (bar), "progress " + juce::String (*value));
        }

        // Equal width and height is a case of its own, since a look may pick another shape for it,
        // as JUCE's V4 look does with its circular bar.
        auto square = std::make_unique<juce::ProgressBar> (progress[3]);
        square->setSize (60, 60);
        row->add (std::move (square), "square");

        // Held as a plain pointer because the border cell needs a reference to the look before the
        // row takes ownership two lines further on. No other owner may be added.
        auto* lf = new kelvra::gui::GlobalLookAndFeel();
        row->add (windowBorder (*lf, 60), "window border");
        row->setOwnedLookAndFeel (std::unique_ptr<juce::LookAndFeel> (lf));
        return row;
    }

    std::unique_ptr<juce::Component> globalAlerts()
    {
        auto row = std::make_unique<GalleryRow>();
        // Kept as the concrete type, since the alert methods called below are not part of the
        // juce::LookAndFeel interface.
        auto* lf = new kelvra::gui::GlobalLookAndFeel();
        const juce::String title = "Delete Collection";
        const juce::String message = "Are you sure you want to delete this collection? The patches stay on disk.";
        // Captures by copy: the pointer and both strings are locals, and the callback runs after
        // they have gone out of scope. The three alerts share one cell size so they can be
        // compared.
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
    std::unique_ptr<juce::Component> headerControls()
    {
        namespace Style = kelvra::gui::GlobalStyleSheet;
        auto row = std::make_unique<GalleryRow>();
        row->setBackground (Style::MediumGrey);

        // Captures the row by reference, which holds because the lambda is called within this
        // function and not stored.
        const auto iconButton =
            [&] (const char* data, int size, juce::Button::ButtonState state, bool on, const juce::String& caption)
        {
            auto button = std::make_unique<kelvra::gui::DrawableButton> (data, size_t (size), juce::Colours::white,
                                                                         Style::OffWhite, Style::OffWhite);
            button->setSize (50, 50);
            // The flag on has two effects: it makes the button a toggle and switches it on. With
            // false the button stays a plain one, so its look depends on the state set below.
            button->setClickingTogglesState (on);
            button->setToggleState (on, juce::dontSendNotification);
            button->setState (state);
            row->add (std::move (button), caption);
        };
        iconButton (BinaryData::settings_svg, BinaryData::settings_svgSize, juce::Button::buttonNormal, false, "normal");
        iconButton (BinaryData::settings_svg, BinaryData::settings_svgSize, juce::Button::buttonOver, false, "hovered");
        iconButton (BinaryData::settings_svg, BinaryData::settings_svgSize, juce::Button::buttonDown, false, "pressed");
        iconButton (BinaryData::browse_svg, BinaryData::browse_svgSize, juce::Button::buttonNormal, true, "toggled on");

        // The first entry names the tuple type and the others are converted to it. The values
        // cover a positive and a negative fraction, a negative number whose whole part is zero, a
        // disabled slider and one just 20 wide.
        for (const auto& [value, enabled, width] :
             { std::tuple { 12.7, true, 80 }, { -3.5, true, 80 }, { -0.4, true, 80 }, { 120.0, false, 80 }, { 5.0, true, 20 } })
        {
            auto slider = std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
            // The range has to be set before the value, because a slider clamps its value to the
            // range. Within JUCE's default of 0 to 10, 12.7 would become 10 and -3.5 would become
            // 0.
            slider->setRange (-1000.0, 1000.0);
            slider->setValue (value, juce::dontSendNotification);
            slider->setEnabled (enabled);
            slider->setSize (width, 40);
            // The caption shows one decimal, so the disabled slider is labelled "120.0 disabled".
            row->add (std::move (slider), juce::String (value, 1) + (enabled ? "" : " disabled"));
        }

        auto text = std::make_unique<juce::TextButton> ("MPE");
        text->setSize (110, 40);
        text->setState (juce::Button::buttonOver);
        row->add (std::move (text), "text button");

        row->setOwnedLookAndFeel (std::make_unique<kelvra::gui::HeaderComponent_LookAndFeel>());
        return row;
    }
    std::unique_ptr<juce::Component> instrumentControls()
    {
        auto row = std::make_unique<GalleryRow>();
        row->setBackground (torvane::lookandfeel::colours::DarkGrey);
        // The tooltip and border cells below use this pointer both now, for measuring, and later,
        // for painting. The row takes ownership at the end.
        auto* lf = new torvane::lookandfeel::Global();

        // Naming the pair type once fixes it for the list, and the caption is then chosen from the
        // state.
        for (const auto& [text, state] : { std::pair { "Init", juce::Button::buttonNormal },
                                           { "Init", juce::Button::buttonOver },
                                           { "Init", juce::Button::buttonDown } })
            row->add (textButton (text, 120, 36, state),
                      state == juce::Button::buttonNormal     ? "button"
                          : state == juce::Button::buttonOver ? "hovered"
                                                              : "pressed");

        // An editor that is merely drawn has no keyboard focus, so its focused outline colour
        // would not show. The second pass therefore gives the ordinary outline the accent colour
        // to stand for the focused look.
        for (const auto focused : { false, true })
        {
            auto editor = std::make_unique<juce::TextEditor>();
            editor->setSize (220, 40);
            editor->setText ("440 Hz");
            editor->setColour (juce::TextEditor::outlineColourId, torvane::lookandfeel::colours::Grey);
            editor->setColour (juce::TextEditor::focusedOutlineColourId, torvane::lookandfeel::colours::Accent);
            if (focused)
                editor->setColour (juce::TextEditor::outlineColourId, torvane::lookandfeel::colours::Accent);
            row->add (std::move (editor), focused ? "text editor, focused colour" : "text editor");
        }

        for (const auto* tip : { "Cutoff", "Sets how far the filter envelope moves the cutoff frequency when a key is pressed" })
        {
            // The look measures the tip and the cell takes that size. The 4000 by 4000 area leaves
            // plenty of room, so the tip is not squeezed by a screen edge; the position of the
            // result is ignored.
            const auto bounds = lf->getTooltipBounds (tip, {}, { 0, 0, 4000, 4000 });
            row->add (paintedCell (bounds.getWidth(), bounds.getHeight(),
                                   [lf, text = juce::String (tip)] (juce::Graphics& g, juce::Rectangle<int> area)
                                   { lf->drawTooltip (g, text, area.getWidth(), area.getHeight()); }),
                      "tooltip " + juce::String (bounds.getWidth()) + " x " + juce::String (bounds.getHeight()));
        }

        // Calls the background method by itself, so the bubble appears without text.
        row->add (paintedCell (160, 46,
                               [lf] (juce::Graphics& g, juce::Rectangle<int> area)
                               { lf->drawTooltipBackground (g, area.toFloat(), 2.0f); }),
                  "value-tip bubble");
        row->add (windowBorder (*lf, 46), "window border");
        row->setOwnedLookAndFeel (std::unique_ptr<juce::LookAndFeel> (lf));
        return row;
    }
} // namespace

GallerySections getLookAndFeelSections()
{
    // Entries that need no arguments name their function directly, while popupItems is wrapped in
    // a lambda to fix its look type and item size. Nothing is built until a section's function is
    // called.
    return {
        { "Shared look: text buttons", globalButtons },
        { "Shared look: text editor, progress bars, window border", globalEditorsAndBars },
        { "Shared look: popup-menu items", [] { return popupItems<kelvra::gui::GlobalLookAndFeel> (240, 30); } },
        { "Shared look: alerts", globalAlerts },
        { "Header and footer look: icon buttons, number sliders, text button", headerControls },
        { "Header and footer look: popup-menu items",
          [] { return popupItems<kelvra::gui::HeaderComponent_LookAndFeel> (300, 40); } },
        { "Instrument look: buttons, text editors, tooltips, value-tip bubble, window border", instrumentControls },
        { "Instrument look: popup-menu items", [] { return popupItems<torvane::lookandfeel::Global> (300, 46); } },
    };
}
} // namespace torvane::snapshot
