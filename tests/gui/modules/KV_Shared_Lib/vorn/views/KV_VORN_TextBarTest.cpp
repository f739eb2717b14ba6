/*
 * Checks how the text bar limits its length, announces edits, switches its placeholder and paints
 * its face. The fixture records each edit twice, through a JUCE listener and through the bar's own
 * callback, and comparing the two records shows what is announced before and after a cut. Both
 * arrive asynchronously, so a test must settle before reading them.
 */
#include <KV_Shared_Lib/vorn/views/KV_VORN_LookAndFeel.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_TextBar.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

namespace
{
using kelvra::vorn::TextBar;
using torvane::test::MessagePump;

// Stores the text as it stands when the notification arrives, not when the edit was made, so a cut
// made in between would show.
struct ChangeRecorder : juce::TextEditor::Listener
{
    void textEditorTextChanged (juce::TextEditor& editor) override { heard.add (editor.getText()); }
    juce::StringArray heard;
};

class BrowserTextBar : public ::testing::Test
{
protected:
    BrowserTextBar()
    {
        bar.addListener (&recorder);
        bar.onTextChanged = [this] { reported.add (bar.getText()); };
    }

    // Detaches while both objects still exist: the recorder is declared after the bar and is
    // therefore destroyed before it.
    ~BrowserTextBar() override { bar.removeListener (&recorder); }

    /** Lets the asynchronous change notifications arrive. */
    void settle() { MessagePump::run (50); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TextBar bar;
    ChangeRecorder recorder;
    juce::StringArray reported;
};
} // namespace

TEST_F (BrowserTextBar, TheCharacterOverTheLimitIsCutBeforeTheOwnerHears)
{
    const juce::String fifteen ("abcdefghijklmno");
    bar.maxCharacters = 15;
    bar.setText (fifteen, true);
    settle();
    // Filling the bar was itself reported, so both records are emptied to leave just the effect of
    // the extra character.
    recorder.heard.clear();
    reported.clear();

    // The caret decides which character is lost. With "p" at the end, the sixteenth character is
    // "p" itself; inserted earlier, it would push out "o".
    bar.moveCaretToEnd();
    bar.insertTextAtCaret ("p");
    settle();

    EXPECT_EQ (bar.getText(), fifteen);
    // The cut is a text change of its own, so the listener is told twice: first with 16
    // characters, then with 15.
    EXPECT_EQ (recorder.heard, juce::StringArray (fifteen + "p", fifteen)) << "listeners hear both";
    EXPECT_EQ (reported, juce::StringArray (fifteen)) << "the owner hears only the kept text";
}

TEST_F (BrowserTextBar, APasteOverTheLimitKeepsItsStart)
{
    bar.maxCharacters = 50;
    // Seventy characters, of which the first fifty, five whole runs of the digits, are kept.
    const auto pasted = juce::String::repeatedString ("0123456789", 7);
    bar.insertTextAtCaret (pasted);
    settle();

    EXPECT_EQ (bar.getText(), pasted.substring (0, 50));
    EXPECT_EQ (reported, juce::StringArray (pasted.substring (0, 50)));
    EXPECT_FALSE (bar.showPlaceholder);

    bar.setText ({}, true);
    settle();
    EXPECT_TRUE (bar.showPlaceholder);
}

TEST_F (BrowserTextBar, WithoutALimitAnyLengthStays)
{
    const auto text = juce::String::repeatedString ("x", 500);
    bar.setText (text, true);
    settle();
    EXPECT_EQ (bar.getText(), text);
    // No cut follows, so the single edit gives a single report.
    EXPECT_EQ (reported.size(), 1);
}

TEST_F (BrowserTextBar, OffersNoContextMenu)
{
    juce::PopupMenu menu;
    // JUCE's own text editor would add its cut, copy and paste items in this call.
    bar.addPopupMenuItems (menu, nullptr);
    EXPECT_EQ (menu.getNumItems(), 0);
    EXPECT_FALSE (bar.isPopupMenuEnabled());
}

TEST_F (BrowserTextBar, ReturnEndsEditingWithoutALineBreak)
{
    EXPECT_FALSE (bar.getReturnKeyStartsNewLine());
    EXPECT_TRUE (bar.isMultiLine());
}

TEST_F (BrowserTextBar, TakesTheBrowserFontAndDrawsItsFace)
{
    kelvra::vorn::LookAndFeel lookAndFeel;
    lookAndFeel.scale = 1.5f;
    bar.browserLookAndFeel = &lookAndFeel;
    // Setting the pointer alone does not change the font; this call picks it up. The expected 45
    // is a height of 30 at scale 1.5.
    bar.lookAndFeelApplied();
    EXPECT_FLOAT_EQ (bar.getFont().getHeight(), 45.0f);

    bar.setSize (300, 60);
    // Starts fully transparent, so a corner that paint leaves alone still has alpha 0.
    juce::Image image (juce::Image::ARGB, 300, 60, true);
    {
        juce::Graphics g (image);
        bar.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (150, 30).getARGB(), 0xff676767u);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
}
