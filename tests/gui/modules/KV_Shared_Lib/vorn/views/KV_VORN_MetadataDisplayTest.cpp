/*
 * Tests the two views above the patch lists: the display of a patch's metadata and the row of
 * macro knobs. Both listen to the library tree. A test adds a patch node, sets its properties and
 * then turns its selected property true, and the view copies the values into its labels. The two
 * differ on removal, where the display clears its values and the macro captions stay. Both need
 * the browser's look and feel applied before they can measure or draw text.
 */
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_LookAndFeel.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_MacroSection.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_MetadataDisplay.h>

#include <gtest/gtest.h>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using kelvra::vorn::MacroSection;
using kelvra::vorn::MetadataDisplay;

/** A patch library with no file behind it, and the browser look and feel handed to a view the way the
    browser hands it over. */
class BrowserTopBand : public ::testing::Test
{
protected:
    // First member, so JUCE is running before the look and feel and the library are built and
    // until after they are gone.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    kelvra::vorn::LookAndFeel lookAndFeel;
    kelvra::vorn::MDL_Manager library { nullptr, juce::File() };

    // The returned node refers to the same data as the one in the library, so a property set on it
    // later reaches the library's listeners. The path is made up and points to no file.
    juce::ValueTree addPatch (const juce::String& name)
    {
        juce::ValueTree node (ids::MdlChildID);
        node.setProperty (ids::nameID, name, nullptr).setProperty (ids::pathID, "/patches/" + name + ".xml", nullptr);
        library.mdLib.appendChild (node, nullptr);
        return node;
    }

    // The pointer is set before lookAndFeelApplied so that the view finds it there. The recursive
    // call then covers the child components. It may be called again on the same view, for example
    // after a change of scale.
    template <typename View>
    void applyLookAndFeel (View& view)
    {
        view.setLookAndFeel (&lookAndFeel);
        view.browserLookAndFeel = &lookAndFeel;
        view.lookAndFeelApplied();
        view.applyLookAndFeelRecursively (&view);
    }

    // Setting a property to the value it already has sends no notification. To select the same
    // patch again, a test must first set it to false.
    static void select (juce::ValueTree node) { node.setProperty (ids::selectedID, true, nullptr); }
};

/** A display laid out at the width of the editor's browser band. */
class MetadataDisplayTest : public BrowserTopBand
{
protected:
    MetadataDisplayTest()
    {
        applyLookAndFeel (display);
        display.setSize (1300, 120);
    }

    // Built after the library it points to, which belongs to the base class, and destroyed before
    // it.
    MetadataDisplay display { &library };
};

// Empty slots are included, so an index here is also the index of the label.
juce::StringArray tagTexts (const MetadataDisplay& display)
{
    juce::StringArray texts;
    for (const auto& tag : display.tagLabels)
        texts.add (tag.getText());
    return texts;
}
} // namespace

TEST_F (MetadataDisplayTest, MeasuresTextAsDrawnAtEveryFontSize)
{
    display.nameLabel.setText ("Warm Evening Pad", juce::dontSendNotification);
    for (const auto scale : { 1.0f, 1.5f })
    {
        // The look and feel applied again after the font size changed must not scale the width twice.
        lookAndFeel.scale = scale;
        // On the second pass the labels already carry a font from the first. A width built on that
        // font would be scaled by 1.5 twice and miss the tolerance of 2 % by far.
        applyLookAndFeel (display);
        const auto drawn = lookAndFeel.getRegularFont().getStringWidthFloat ("Warm Evening Pad");
        EXPECT_NEAR (display.nameLabel.getTextWidth(), drawn, 0.02f * drawn) << "at scale " << scale;
    }
}

TEST_F (MetadataDisplayTest, StartsWithCaptionsOnlyAndShowsTheSelectedPatch)
{
    // The captions are set by the constructor, while the value labels stay empty until a patch is
    // selected.
    EXPECT_EQ (display.nameCaption.getText(), "Patch Name");
    EXPECT_EQ (display.authorCaption.getText(), "Patch Author");
    EXPECT_EQ (display.notesCaption.getText(), "Patch Notes");
    EXPECT_EQ (display.tagsCaption.getText(), "Patch Tags");
    EXPECT_TRUE (display.nameLabel.getText().isEmpty());
    EXPECT_FALSE (display.notesExpandedLabel.isVisible());

    auto node = addPatch ("Warm Pad");
    node.setProperty (ids::authorID, "Jane Doe", nullptr)
        .setProperty (ids::notesID, "Mod wheel opens the filter.\r\nAftertouch adds vibrato.", nullptr)
        .setProperty (ids::categoryID, "Pad,", nullptr)
        .setProperty ("types0", "  Warm ", nullptr)
        .setProperty ("timbres0", "Soft", nullptr);

    // A selection that turns false, or another property turning true, is no selection.
    node.setProperty (ids::selectedID, false, nullptr);
    // The value alone is not enough: the display must also check which property has changed.
    node.setProperty (ids::alphaID, true, nullptr);
    EXPECT_TRUE (display.nameLabel.getText().isEmpty());

    select (node);
    EXPECT_EQ (display.nameLabel.getText(), "Warm Pad");
    EXPECT_EQ (display.authorLabel.getText(), "Jane Doe");
    // The label holds only the first line, without the carriage return. The expanded label keeps
    // the whole text with its line breaks.
    EXPECT_EQ (display.notesLabel.getText(), "Mod wheel opens the filter.");
    EXPECT_EQ (display.notesExpandedLabel.getText(), node[ids::notesID].toString());

    // Category, the empty plain "types" slot, then the numbered type and timbre; commas and spaces gone.
    const auto texts = tagTexts (display);
    EXPECT_EQ (texts[0], "Pad");
    EXPECT_EQ (texts[1], "");
    EXPECT_EQ (texts[2], "Warm");
    EXPECT_EQ (texts[3], "Soft");
    EXPECT_TRUE (texts[4].isEmpty());

    const auto& emptySlot = display.tagLabels[1];
    // An empty slot still takes 10 pixels in the row, so the tag after it starts 10 pixels to the
    // right of the one before it.
    EXPECT_EQ (emptySlot.getWidth(), 10);
    EXPECT_EQ (display.tagLabels[0].getX(), 390);
    EXPECT_EQ (emptySlot.getX(), display.tagLabels[0].getRight());
    EXPECT_EQ (display.tagLabels[2].getX(), emptySlot.getRight());
    // A tag is as wide as its text plus 25 pixels, rounded to whole pixels.
    EXPECT_EQ (display.tagLabels[0].getWidth(), juce::roundToInt (display.tagLabels[0].getTextWidth() + 25.0f));
    EXPECT_EQ (display.tagLabels[0].getY(), 84);
    EXPECT_EQ (display.tagLabels[0].getHeight(), 30);
}

TEST_F (MetadataDisplayTest, KeepsTheFirstTwentyTagsAndHidesThoseThatDoNotFit)
{
    // Wide enough for twenty tags, so only the limit on their number can drop any.
    display.setSize (3000, 120);

    auto node = addPatch ("Many Tags");
    node.setProperty (ids::categoryID, "Pad", nullptr);
    for (int i = 0; i < 10; ++i)
        node.setProperty ("types" + juce::String (i), "type" + juce::String (i), nullptr)
            .setProperty ("timbres" + juce::String (i), "timbre" + juce::String (i), nullptr);
    select (node);

    // 22 entries: the category, the empty plain "types", ten types and ten timbres; the last two are dropped.
    const auto texts = tagTexts (display);
    // Slot 0 is the category, 1 the empty one, 2 to 11 hold type0 to type9, and 12 to 19 hold
    // timbre0 to timbre7. That leaves timbre8 and timbre9 without a slot.
    EXPECT_EQ (texts[0], "Pad");
    EXPECT_EQ (texts[11], "type9");
    EXPECT_EQ (texts[19], "timbre7");
    for (const auto& tag : display.tagLabels)
        EXPECT_TRUE (tag.isVisible());

    // Narrowed, the first tag that would pass the edge goes with every tag after it.
    display.setSize (800, 120);
    // Becomes the index of the first hidden tag and stays -1 until one is found. Before it the
    // tags must end within 800 pixels. From it on they must be hidden, even a short one that might
    // still fit.
    int firstHidden = -1;
    for (int i = 0; i < MetadataDisplay::maxTags; ++i)
    {
        const auto& tag = display.tagLabels[(size_t) i];
        if (firstHidden < 0 && ! tag.isVisible())
            firstHidden = i;
        if (firstHidden < 0)
            EXPECT_LE (tag.getRight(), 800) << "tag " << i;
        else
            EXPECT_FALSE (tag.isVisible()) << "tag " << i;
    }
    ASSERT_GT (firstHidden, 0);
    // Hidden tags keep their bounds, so the first of them can be checked to have really crossed
    // the edge.
    EXPECT_GT (display.tagLabels[(size_t) firstHidden].getRight(), 800);

    // Widening brings the tags back without a new selection, so the layout must show them as well
    // as hide them.
    display.setSize (3000, 120);
    EXPECT_TRUE (display.tagLabels[19].isVisible());
}

TEST_F (MetadataDisplayTest, AnyRemovalClearsTheValues)
{
    auto shown = addPatch ("Shown");
    shown.setProperty (ids::authorID, "Jane Doe", nullptr)
        .setProperty (ids::notesID, "Notes", nullptr)
        .setProperty (ids::categoryID, "Pad", nullptr);
    auto other = addPatch ("Other");
    select (shown);
    ASSERT_EQ (display.nameLabel.getText(), "Shown");

    // Only the message is sent and the node stays in the tree. It concerns the other patch, not
    // the one shown, and the display is cleared all the same.
    library.triggerNodeRemovedMessage (other);
    EXPECT_TRUE (display.nameLabel.getText().isEmpty());
    EXPECT_TRUE (display.authorLabel.getText().isEmpty());
    EXPECT_TRUE (display.notesLabel.getText().isEmpty());
    EXPECT_TRUE (tagTexts (display).joinIntoString ("").isEmpty());
    EXPECT_EQ (display.tagsCaption.getText(), "Patch Tags");
}

TEST_F (MetadataDisplayTest, HoverExpandsOnlyAFirstLineWiderThanItsLabel)
{
    display.browserLookAndFeel = nullptr;
    auto node = addPatch ("Hover");
    // The second line is far wider than the label and the first is short. Nothing may expand,
    // since only the first line counts.
    node.setProperty (ids::notesID, juce::String ("Short.\n") + juce::String::repeatedString ("A long second line. ", 40),
                      nullptr)
        .setProperty (ids::categoryID, "Pad", nullptr);
    select (node);

    // Without the browser's look and feel nothing can be measured, so nothing expands.
    display.onPatchNotesHover (true);
    EXPECT_FALSE (display.notesExpandedLabel.isVisible());

    applyLookAndFeel (display);
    display.onPatchNotesHover (true);
    EXPECT_FALSE (display.notesExpandedLabel.isVisible());
    EXPECT_TRUE (display.tagLabels[0].isVisible());

    // Setting the selection to false first lets the next select count as a change. Without it the
    // display would keep the old notes.
    node.setProperty (ids::selectedID, false, nullptr);
    node.setProperty (ids::notesID, juce::String::repeatedString ("A long first line. ", 40) + "\nSecond.", nullptr);
    select (node);
    // From here on the hover goes through the label's own callbacks, which shows that they are
    // connected to the display.
    display.notesLabel.onMouseEnter();
    EXPECT_TRUE (display.notesExpandedLabel.isVisible());
    EXPECT_TRUE (display.notesLabel.barOnly);
    EXPECT_FALSE (display.tagsCaption.isVisible());
    for (const auto& tag : display.tagLabels)
        EXPECT_FALSE (tag.isVisible());
    // Both start with the opposite of a label that ignores clicks or with a neutral value, so the
    // result must come from the call. The expanded label has to let the mouse through to what lies
    // beneath it.
    bool takesClicks = true, childrenTakeClicks = false;
    display.notesExpandedLabel.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);

    display.notesLabel.onMouseExit();
    EXPECT_FALSE (display.notesExpandedLabel.isVisible());
    EXPECT_FALSE (display.notesLabel.barOnly);
    EXPECT_TRUE (display.tagsCaption.isVisible());
    EXPECT_TRUE (display.tagLabels[0].isVisible());
}

TEST_F (MetadataDisplayTest, PaintsBarsAndTextOnlyWhereThereIsText)
{
    auto node = addPatch ("Painted Patch");
    node.setProperty (ids::categoryID, "Pad", nullptr);
    select (node);

    const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    const auto bar = lookAndFeel.getBackgroundColour().brighter (0.1f);
    const auto name = display.nameLabel.getBounds();
    // Sampled two pixels from the left edge, where the bar is visible beside the text.
    EXPECT_EQ (image.getPixelAt (name.getX() + 2, name.getCentreY()), bar);
    // The empty author label draws no bar.
    const auto author = display.authorLabel.getBounds();
    EXPECT_NE (image.getPixelAt (author.getX() + 2, author.getCentreY()), bar);
}

//======================================================================================================
using MacroSectionTest = BrowserTopBand;

namespace
{
// Knob order from left to right, so index 0 belongs to the first macro.
juce::StringArray captions (const MacroSection& section)
{
    juce::StringArray texts;
    for (const auto& knob : section.knobs)
        texts.add (knob.label.getText());
    return texts;
}
} // namespace

TEST_F (MacroSectionTest, CaptionsFollowSelectionsButNotRemovals)
{
    MacroSection section (&library, 0);
    applyLookAndFeel (section);
    // Before any selection the captions are in capitals. A selected patch without a label gives
    // "Macro 1" instead, so the two states can be told apart.
    EXPECT_EQ (captions (section), juce::StringArray ({ "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" }));

    auto labelled = addPatch ("Labelled");
    // Labels 1 and 4 are missing and label 3 is empty. A missing and an empty label must both fall
    // back to the numbered caption.
    labelled.setProperty (ids::macroLabel2ID, "Cutoff", nullptr).setProperty (ids::macroLabel3ID, "", nullptr);
    labelled.setProperty (ids::selectedID, false, nullptr);
    EXPECT_EQ (captions (section)[0], "MACRO 1");

    select (labelled);
    EXPECT_EQ (captions (section), juce::StringArray ({ "Macro 1", "Cutoff", "Macro 3", "Macro 4" }));

    library.triggerNodeRemovedMessage (labelled);
    // Unlike the metadata display, the section keeps its last captions when a patch is removed.
    EXPECT_EQ (captions (section)[1], "Cutoff");

    auto full = addPatch ("Full");
    for (size_t i = 0; i < 4; ++i)
        full.setProperty (ids::macroLabelID[i], "M" + juce::String ((int) i), nullptr);
    select (full);
    EXPECT_EQ (captions (section), juce::StringArray ({ "M0", "M1", "M2", "M3" }));
}

TEST_F (MacroSectionTest, KnobsAreUnboundRotariesLaidOutInEighths)
{
    MacroSection section (&library, 0);
    section.setSize (800, 200);

    ASSERT_EQ (section.knobs.size(), 4u);
    // A width of 800 gives eighths of 100. The knobs sit on the odd ones, 100, 300, 500 and 700,
    // each moved one pixel to the right.
    const int centres[] = { 101, 301, 501, 701 };
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& knob = section.knobs[i];
        EXPECT_EQ (knob.slider.getName(), "Macro" + juce::String ((int) i + 1));
        EXPECT_EQ (knob.slider.getComponentID(), juce::String ((int) i + 1));
        EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob.slider.getRange(), juce::Range<double> (0.0, 1.0));
        EXPECT_FALSE (knob.slider.hasTipSource());
        // No parameter is attached, so the sliders keep their plain range from 0 to 1.
        EXPECT_EQ (knob.attachment, nullptr);
        EXPECT_EQ (knob.slider.getBounds().getCentre(), juce::Point<int> (centres[i], 80)) << i;
        EXPECT_EQ (knob.slider.getWidth(), 160);
        EXPECT_EQ (knob.slider.getHeight(), 160);
        // The label is 40 high around y = 175, so it runs from 155 to 195 and overlaps the lowest
        // five pixels of the slider's bounds, which end at 160.
        EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (160, 40).withCentre ({ centres[i], 175 })) << i;
    }

    // Tiny sections give no negative sizes.
    section.setSize (3, 2);
    for (const auto& knob : section.knobs)
        EXPECT_GE (knob.slider.getWidth(), 0);
}
