/*
 * Drives the value bubble that appears beside a control, from the mouse press or parameter change
 * that shows it to the typed text that goes back. The fixture puts bound and unbound knobs on a
 * desktop window and registers them with the handler; most tests call the handler directly with
 * made-up mouse events, so no real pointer is needed. Updates made on the message thread act at
 * once, while those from other threads wait in a ring until the message loop is pumped. The last
 * test covers the helper that walks a component tree.
 */
#include <KV_Shared_Lib/gui/KV_ComponentHelpers.h>
#include <KV_Shared_Lib/gui/KV_TooltipHandler.h>
#include <gui/lookandfeel/Global.h>
#include <support/AllocationCounter.h>
#include <support/MessagePump.h>
#include <support/TestProcessor.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using kelvra::gui::TooltipClient;
using kelvra::gui::TooltipHandler;
using torvane::test::MessagePump;

namespace
{
// Paints a flat red background and records each call, so a test can tell from both pixels and
// counters that the bubble drew through its look and feel.
struct TipLookAndFeel : juce::LookAndFeel_V4, TooltipHandler::Tip::LookAndFeelMethods
{
    static constexpr int tipHeight = 46;
    int backgrounds = 0;
    float lastCornerSize = 0.0f;

    void drawTooltipBackground (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize) override
    {
        ++backgrounds;
        lastCornerSize = cornerSize;
        g.setColour (juce::Colours::red);
        g.fillRect (area);
    }

    int getTipHeight() override { return tipHeight; }
};

struct Knob : juce::Component, TooltipClient
{
    Knob() : TooltipClient (this) {}
};

/** A tree-bound client that records what the tip sends it. */
struct RecordingKnob : Knob
{
    // The override replaces the normal sending, so the tree keeps its value and only the text that
    // passed the filter lands here.
    juce::StringArray sent;
    void sendUpdate (juce::String text) override { sent.add (text); }
};

juce::AudioProcessorValueTreeState::ParameterLayout testLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "freq", 1 }, "Frequency",
                                                             juce::NormalisableRange<float> (20.0f, 20000.0f), 440.0f,
                                                             juce::AudioParameterFloatAttributes().withLabel ("Hz")));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                             juce::NormalisableRange<float> (-60.0f, 6.0f), 0.0f));
    return layout;
}

// The component serves as both event target and originator, with an empty position and no
// modifiers, so a test picks what was pressed purely by the component it passes.
juce::MouseEvent mouseOn (juce::Component& component, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             {},
             {},
             juce::MouseInputSource::defaultPressure,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             now,
             {},
             now,
             clicks,
             false };
}

// Member order matters: the JUCE initialiser comes first and so goes last, after every component.
// The handler is optional so that it can be built once the tree is complete and dropped before the
// tree is taken apart.
struct TipTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    torvane::test::TestProcessor processor;
    juce::AudioProcessorValueTreeState state { processor, nullptr, "parameter_data", testLayout() };
    TipLookAndFeel lookAndFeel;
    juce::Component root;
    juce::Component panel;
    Knob freqKnob, gainKnob, unboundKnob;
    RecordingKnob recordingKnob;
    juce::ValueTree settings { "settings" };
    std::optional<TooltipHandler> handler;

    TipTest()
    {
        root.setLookAndFeel (&lookAndFeel);
        root.setSize (800, 600);
        root.addAndMakeVisible (panel);
        panel.setBounds (0, 0, 800, 600);

        // Three kinds of binding: two knobs follow parameters, one follows a tree property, and
        // the unbound knob gets neither.
        freqKnob.tipParameter = state.getParameter ("freq");
        gainKnob.tipParameter = state.getParameter ("gain");
        recordingKnob.tipTree = settings;
        recordingKnob.tipProperty = "amount";
        recordingKnob.tipKey = "amount";
        settings.setProperty ("amount", 0.25, nullptr);

        panel.addAndMakeVisible (freqKnob);
        panel.addAndMakeVisible (gainKnob);
        panel.addAndMakeVisible (unboundKnob);
        // Sits directly under the root while the other knobs sit one level down in the panel, so
        // registration has to find clients at different depths.
        root.addAndMakeVisible (recordingKnob);
        freqKnob.setBounds (100, 100, 60, 60);
        // Centred at 775, 585: a tip placed 40 pixels further on would start at 815, 625, outside
        // the 800 by 600 root.
        gainKnob.setBounds (760, 570, 30, 30);
        unboundKnob.setBounds (300, 100, 60, 60);
        recordingKnob.setBounds (400, 300, 60, 60);

        root.addToDesktop (0);
        root.setVisible (true);

        handler.emplace (&root, &state);
        // Finds the clients present at this moment; a knob added later needs another call, as the
        // deleted-client test makes.
        handler->registerAllClients();
    }

    ~TipTest() override
    {
        // The handler goes first, while the root and the parameter state it was given still exist;
        // the look and feel is detached last, before its own destructor runs.
        handler.reset();
        root.removeFromDesktop();
        root.setLookAndFeel (nullptr);
    }

    TooltipHandler::Tip& tip() { return handler->getTip(); }

    void click (juce::Component& component)
    {
        handler->mouseDown (mouseOn (component));
        handler->mouseUp (mouseOn (component));
    }

    // Setting the label's text with a synchronous notification stands for a user finishing an
    // edit, so the result can be checked on the next line.
    void type (const juce::String& text) { tip().getLabel().setText (text, juce::sendNotificationSync); }
};
} // namespace

TEST_F (TipTest, APressShowsTheValueBesideTheKnobInsideTheRoot)
{
    // The knob spans 100 to 160 on both axes, so its centre is 130 and the tip's corner belongs at
    // 170.
    handler->mouseDown (mouseOn (freqKnob));

    EXPECT_TRUE (tip().isVisible());
    EXPECT_EQ (handler->getCurrentClient(), &freqKnob);
    EXPECT_TRUE (tip().getLabel().getText().startsWith ("440"));
    EXPECT_TRUE (tip().getLabel().getText().endsWith ("Hz"));
    // 40 pixels right of and below the knob's centre.
    EXPECT_EQ (tip().getPosition(), juce::Point<int> (170, 170));
    EXPECT_GE (tip().getWidth(), TooltipHandler::minimumTipWidth);
    EXPECT_EQ (tip().getHeight(), TipLookAndFeel::tipHeight);

    // Near the corner the tip is moved wholly inside the root.
    handler->mouseDown (mouseOn (gainKnob));
    EXPECT_EQ (handler->getCurrentClient(), &gainKnob);
    EXPECT_TRUE (root.getLocalBounds().contains (tip().getBounds()));

    // A press on the tip keeps it; a press on anything that is not a client hides it.
    handler->mouseDown (mouseOn (tip().getLabel()));
    EXPECT_TRUE (tip().isVisible());
    // This knob is a client by type, but with no parameter or tree bound it counts as none.
    handler->mouseDown (mouseOn (unboundKnob));
    EXPECT_FALSE (tip().isVisible());

    // Brings the tip back first; otherwise the press on the panel would find it already hidden and
    // prove nothing.
    handler->mouseDown (mouseOn (freqKnob));
    handler->mouseDown (mouseOn (panel));
    EXPECT_FALSE (tip().isVisible());
}

TEST_F (TipTest, TheBubbleDrawsThroughItsLookAndFeel)
{
    click (freqKnob);
    // Taking a snapshot paints the tip synchronously, so the counter and the pixels can be read
    // without pumping messages.
    const auto image = tip().createComponentSnapshot (tip().getLocalBounds());

    EXPECT_GT (lookAndFeel.backgrounds, 0);
    EXPECT_EQ (lookAndFeel.lastCornerSize, 2.0f);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::red);
    EXPECT_EQ (tip().getLabel().findColour (juce::Label::textColourId),
               lookAndFeel.findColour (juce::TooltipWindow::textColourId));

    root.setSize (900, 700); // the font follows the tip height
    // Half of the 46 pixel tip height.
    EXPECT_EQ (tip().getLabel().getFont().getHeight(), 23.0f);
}

TEST_F (TipTest, TypedValuesPassTheUnitFilter)
{
    const struct
    {
        // A leading number is not enough: "50 %" is dropped whole, while "  12.5 ms " loses its
        // blanks and unit. Note values such as "1/8D" pass unchanged.
        const char* typed;
        const char* sent; // null: ignored
    } cases[] = {
        { "440 Hz", "440" }, { "1/8D", "1/8D" },  { "1/16T", "1/16T" }, { "-3.5 dB", nullptr },
        { "abc", nullptr },  { "50 %", nullptr }, { "", nullptr },      { "  12.5 ms ", "12.5" },
    };

    click (recordingKnob);

    for (const auto& c : cases)
    {
        // Without this, text from an earlier case would still be in the list and spoil the check
        // that ignored input sends nothing.
        recordingKnob.sent.clear();
        type (c.typed);

        if (c.sent != nullptr)
        {
            EXPECT_EQ (recordingKnob.sent, juce::StringArray (c.sent)) << c.typed;
        }
        else
        {
            EXPECT_TRUE (recordingKnob.sent.isEmpty()) << c.typed;
        }
    }
}

TEST_F (TipTest, ATypedValueReachesTheParameterOrTheTree)
{
    click (freqKnob);
    type ("1000 Hz");
    // The tolerance covers the rounding of a float that goes to the normalised range and back.
    EXPECT_NEAR (state.getRawParameterValue ("freq")->load(), 1000.0f, 0.01f);
    EXPECT_TRUE (tip().getLabel().getText().startsWith ("1000"));
    EXPECT_TRUE (tip().isVisible());

    // Neither added to the root nor registered: reading and writing the bound property works
    // without the handler.
    Knob treeKnob;
    treeKnob.tipTree = settings;
    treeKnob.tipProperty = "amount";
    // Receives the raw property value, so 0.25 becomes "25 %".
    treeKnob.tipFormatter = [] (float value) { return juce::String (value * 100.0f, 0) + " %"; };
    EXPECT_EQ (treeKnob.getTipContents(), "25 %");
    treeKnob.sendUpdate ("0.5");
    EXPECT_EQ ((double) settings["amount"], 0.5);
}

TEST_F (TipTest, ADeletedClientStopsBeingCurrent)
{
    auto doomed = std::make_unique<Knob>();
    // Shares the parameter with the gain knob, so two clients are registered under one ID and
    // deleting this one must leave the other.
    doomed->tipParameter = state.getParameter ("gain");
    root.addAndMakeVisible (*doomed);
    doomed->setBounds (10, 10, 20, 20);
    // The fixture registered its clients before this knob existed.
    handler->registerAllClients();

    click (*doomed);
    EXPECT_EQ (handler->getCurrentClient(), doomed.get());

    doomed.reset();
    EXPECT_EQ (handler->getCurrentClient(), nullptr);
    EXPECT_TRUE (tip().isVisible()); // the bubble is not touched
    type ("-6"); // nothing to apply it to
    // Still the default: with no current client the typed -6 goes nowhere.
    EXPECT_EQ (state.getRawParameterValue ("gain")->load(), 0.0f);
    handler->update ("gain"); // the gain knob alone is left in the entry
    EXPECT_EQ (handler->getCurrentClient(), &gainKnob);
}

TEST_F (TipTest, ParameterChangesMoveTheBubbleExceptDuringAPatchLoad)
{
    // From here until the matching patchChanged call, updates are ignored, so loading a patch does
    // not make the bubble jump from knob to knob.
    handler->prePatchChange (nullptr);
    handler->update ("freq");
    EXPECT_FALSE (tip().isVisible());

    handler->patchChanged (nullptr);
    handler->update ("freq");
    EXPECT_TRUE (tip().isVisible());
    EXPECT_EQ (handler->getCurrentClient(), &freqKnob);

    // While the bubble settles only the current client follows its parameter.
    handler->update ("gain");
    EXPECT_EQ (handler->getCurrentClient(), &freqKnob);
}

TEST_F (TipTest, TheHideTimeoutFollowsTheSetting)
{
    EXPECT_EQ (handler->getHideTimeout(), 2000);
    // The setting is an index counted from 0, giving one second more than its number: 0 is 1000 ms
    // and 4 is 5000 ms. It may also arrive as text.
    EXPECT_EQ (TooltipHandler::hideTimeoutForSetting (0), 1000);
    EXPECT_EQ (TooltipHandler::hideTimeoutForSetting (1), 2000);
    EXPECT_EQ (TooltipHandler::hideTimeoutForSetting (juce::var ("4")), 5000);

    handler->setHideTimeout (TooltipHandler::hideTimeoutForSetting (0));
    click (freqKnob);
    // A loaded machine may pump longer than the timeout: wait for the bubble to show, then to hide.
    EXPECT_TRUE (MessagePump::runUntil ([&] { return tip().isVisible(); }, 20000));
    EXPECT_TRUE (MessagePump::runUntil ([&] { return ! tip().isVisible(); }, 20000));

    // While its text is edited the bubble stays. Another test's window on the shared display may hold the
    // focus, which ends the edit at once: only a sitting that kept editing past the timeout counts.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        click (freqKnob);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return tip().isVisible(); }, 20000));
        tip().getLabel().showEditor();
        // Longer than the 1000 ms timeout set above, so a bubble that ignored the editing would be
        // gone by now.
        MessagePump::run (1600);
        const auto keptEditing = tip().getLabel().isBeingEdited();
        if (keptEditing)
        {
            EXPECT_TRUE (tip().isVisible());
        }
        // True discards the editor's text, so ending the edit sends no value to the knob.
        tip().getLabel().hideEditor (true);
        if (keptEditing)
            return;
    }
    GTEST_SKIP() << "the shared display never left this window the keyboard focus";
}

TEST_F (TipTest, ItsEditorTypesInTheTipsColourWhereTheValueStood)
{
    // The editor's look: white text on a dark bubble whose scheme draws selected text black.
    torvane::lookandfeel::Global editorLook;
    root.setLookAndFeel (&editorLook);
    // A fixed text keeps the two pictures comparable: both show the same characters whatever the
    // property holds.
    recordingKnob.tipFormatter = [] (float) { return juce::String ("20000.0 Hz"); };
    click (recordingKnob);
    ASSERT_TRUE (tip().isVisible());

    // The light pixels of the middle rows, between the bubble's rims (a 3-pixel line 1.5 pixels in).
    const auto lightPixels = [this]
    {
        // Draws the tip as it is at the time of the call, so the same lambda measures it before
        // and during the edit.
        const auto image = tip().createComponentSnapshot (tip().getLocalBounds());
        juce::Rectangle<int> box;
        int count = 0;
        for (int y = 16; y < image.getHeight() - 16; ++y)
            for (int x = 5; x < image.getWidth() - 5; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                {
                    // The first light pixel starts the box and each later one widens it; the count
                    // is raised within the test itself.
                    box = count++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
                }
        return std::pair { count, box };
    };
    const auto [shownCount, shown] = lightPixels();
    ASSERT_GT (shownCount, 0) << "the value shows in the tip's colour";

    tip().getLabel().showEditor();
    ASSERT_NE (tip().getLabel().getCurrentTextEditor(), nullptr);
    const auto [editedCount, edited] = lightPixels();
    tip().getLabel().hideEditor (true);

    // Selected text drawn black would leave too few light pixels to pass half the earlier count.
    EXPECT_GT (editedCount, shownCount / 2) << "the selected old value is drawn light, not black";
    EXPECT_NEAR (edited.getX(), shown.getX(), 3) << "the value keeps its place, clear of the left rim";
    EXPECT_NEAR (edited.getRight(), shown.getRight(), 3);
    EXPECT_NEAR (edited.getCentreY(), shown.getCentreY(), 3);
    // The editor look is local to this test and dies before the fixture, so the root must stop
    // using it first.
    root.setLookAndFeel (&lookAndFeel);
}

TEST_F (TipTest, AFullRingKeepsItsQueueAndDropsTheNewID)
{
    // Off the message thread IDs are only queued; 8191 of the 8192 slots are usable.
    std::thread audio (
        [&]
        {
            // Fills 8190 slots with an ID that no client has; "freq" then takes the 8191st and
            // "gain" finds the ring full.
            for (int i = 0; i < TooltipHandler::ringCapacity - 2; ++i)
                handler->update ("unknown");
            handler->update ("freq"); // the last one that fits
            handler->update ("gain"); // dropped
        });
    audio.join();

    // Nothing has been pumped yet, so the queue still holds all it accepted and the bubble has not
    // moved.
    EXPECT_EQ (handler->getNumQueuedUpdates(), TooltipHandler::ringCapacity - 1);
    EXPECT_FALSE (tip().isVisible());

    ASSERT_TRUE (MessagePump::runUntil ([&] { return handler->getNumQueuedUpdates() == 0; }, 20000));
    // The last ID accepted decides the current client; had "gain" overwritten an entry, the gain
    // knob could be current instead.
    EXPECT_EQ (handler->getCurrentClient(), &freqKnob);
}

TEST_F (TipTest, QueuingFromAnotherThreadNeitherAllocatesNorLocks)
{
    // Starts at a failing value, so the test cannot pass unless the thread really stores its
    // count.
    std::size_t allocations = 1;
    // Building a string from a literal allocates, so it is done before counting starts; copying a
    // JUCE string only raises a reference count.
    const juce::String parameterID ("freq"); // as a parameter hands it over: shared, not copied
    std::thread audio (
        [&]
        {
            // Opened inside the thread, so the cost of starting the thread is not counted.
            torvane::test::ScopedAllocationCounter counter;
            for (int i = 0; i < 100; ++i)
                handler->parameterChanged (parameterID, 0.5f);
            allocations = counter.getCount();
        });
    audio.join();

    EXPECT_EQ (allocations, 0u);
    // Equal IDs are not merged: each of the 100 calls takes a slot.
    EXPECT_EQ (handler->getNumQueuedUpdates(), 100);
}

TEST_F (TipTest, ValuesSetOnAnotherThreadReachTheBubble)
{
    // Run under ThreadSanitizer too: the parameter listener runs on the setting thread.
    auto* parameter = state.getParameter ("freq");
    std::atomic<bool> done { false };
    std::thread audio (
        [&]
        {
            // The fixed seed gives the same series of values on every run.
            juce::Random random (7);
            for (int i = 0; i < 2000; ++i)
                parameter->setValueNotifyingHost (random.nextFloat());
            parameter->setValueNotifyingHost (0.5f);
            done = true;
        });

    // Pumps while the other thread is still setting values, so the queue is drained and filled at
    // the same time; waiting for the thread first would lose that overlap.
    while (! done)
        MessagePump::run (5);
    audio.join();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return handler->getNumQueuedUpdates() == 0; }, 20000));
    MessagePump::run (10);

    EXPECT_TRUE (tip().isVisible());
    // Compared with the knob's present contents, so a bubble left on an earlier value of the
    // series would fail.
    EXPECT_EQ (tip().getLabel().getText(), freqKnob.getTipContents());
}

TEST (ComponentHelpers, CallOnAllChildrenWalksDepthFirst)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component root, a, a1, a2, b;
    juce::Label label;
    // The children are added without being made visible, so the walk must not depend on
    // visibility.
    root.addChildComponent (a);
    a.addChildComponent (a1);
    a1.addChildComponent (label);
    a.addChildComponent (a2);
    root.addChildComponent (b);
    a.setName ("a");
    a1.setName ("a1");
    a2.setName ("a2");
    b.setName ("b");
    label.setName ("label");

    juce::StringArray seen;
    kelvra::ComponentHelpers::callOnAllChildren<juce::Component> (&root, [&] (juce::Component* c) { seen.add (c->getName()); });
    // Each parent comes before its children and a branch is finished before the next begins, so
    // the label precedes a2. The root itself is not visited.
    EXPECT_EQ (seen.joinIntoString (" "), "a a1 label a2 b");

    seen.clear();
    // The type filters what is reported, not where the walk goes: the label is found although its
    // parents a1 and a are not labels.
    kelvra::ComponentHelpers::callOnAllChildren<juce::Label> (&root, [&] (juce::Label* c) { seen.add (c->getName()); });
    EXPECT_EQ (seen.joinIntoString (" "), "label");
}
