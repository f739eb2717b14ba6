/*
 * Drives the arpeggiator and chord pages through real parameters and checks their titles, dimming
 * and enabled state. The tests set parameters and select a layer with helpers inherited from the
 * fixture, and the pages are expected to follow without being told directly. Building the pages is
 * a separate step: state set before it tests what a page reads when it is created, and state set
 * after it tests how the page reacts to changes. Dimming shows as an alpha of one half.
 */
#include <gui/panels/ArpChordPanels.h>

#include <constants/Colours.h>
#include <constants/PanelLayout.h>
#include <constants/ParameterIds.h>
#include <midi/MidiCCManager.h>

#include <gui/support/ControlFixture.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;

    struct PagesTest : ControlFixture
    {
        // Held by pointer so that a test can choose when a page is created, and can replace it
        // while the parameters keep their values.
        std::unique_ptr<panels::ArpPanel> arp;
        std::unique_ptr<panels::ChordsPanel> chords;

        void build()
        {
            window.setSize (constants::layout::mainPanelWidth, constants::layout::mainPanelHeight);
            arp = std::make_unique<panels::ArpPanel> (parameters);
            chords = std::make_unique<panels::ChordsPanel> (parameters);
            // Both pointers are converted to the common base because a braced list needs a single
            // element type.
            for (auto* page : { static_cast<juce::Component*> (arp.get()), static_cast<juce::Component*> (chords.get()) })
            {
                window.addAndMakeVisible (page);
                // Both pages get the same bounds, so the one added later, chords, lies on top. A
                // test that clicks on the arpeggiator page has to hide it first.
                page->setBounds (constants::layout::sections::keyboardSide);
            }
        }

        ~PagesTest() override
        {
            // The pages go first, while the inherited window and parameters they are attached to
            // still exist.
            arp.reset();
            chords.reset();
        }

        void setLearning (bool on) const { parameters.midiCCManager->setLearnMode (on); }

        static void expectTitle (panels::SidePage& page, const juce::String& text, juce::Colour colour)
        {
            EXPECT_EQ (page.getTitle().getText(), text);
            EXPECT_EQ (page.getTitle().findColour (juce::Label::textColourId), colour);
        }
    };
} // namespace

TEST_F (PagesTest, TitlesNameTheEditedLayerInItsAccent)
{
    build();
    expectTitle (*arp, "ARPEGGIO A", lookandfeel::colours::Accent);
    expectTitle (*chords, "CHORD A", lookandfeel::colours::Accent);

    // Layers count from 1, so 2 selects layer B. The existing pages must change both the letter
    // and the colour of their titles.
    selectLayer (2);
    expectTitle (*arp, "ARPEGGIO B", juce::Colour (0xFFFF8A2D));
    expectTitle (*chords, "CHORD B", juce::Colour (0xFFFF8A2D));

    selectLayer (1);
    expectTitle (*arp, "ARPEGGIO A", lookandfeel::colours::Accent);
}

TEST_F (PagesTest, PagesBuiltWhileLayerBIsEditedStartOnLayerB)
{
    selectLayer (2);
    // The layers are given opposite values so that a page reading the wrong layer would show a
    // bright control instead of a dimmed one.
    setReal (ids::arp::Enable, 1, 1.0f);
    setReal (ids::arp::Enable, 2, 0.0f);
    build();

    expectTitle (*arp, "ARPEGGIO B", juce::Colour (0xFFFF8A2D));
    expectTitle (*chords, "CHORD B", juce::Colour (0xFFFF8A2D));
    // Layer B's arpeggiator is off, whatever layer A says.
    EXPECT_FLOAT_EQ (arp->gate.getAlpha(), 128.0f / 255.0f);
}

TEST_F (PagesTest, ArpSwitchDimsTheSettingsAndLearnShowsThemBright)
{
    setReal (ids::arp::Enable, 1, 1.0f);
    build();
    const std::vector<juce::Component*> settings { &arp->rate, &arp->octave,  &arp->gate,  &arp->swing,
                                                   &arp->mode, &arp->pattern, &arp->chance };
    // Checks the settings together, then makes sure the title and the switch stay fully bright.
    // The switch must remain so, since it is what turns the arpeggiator back on. The tolerance is
    // one 8-bit alpha step.
    const auto expectAlpha = [&] (float alpha)
    {
        for (auto* control : settings)
            EXPECT_NEAR (control->getAlpha(), alpha, 1.0f / 255.0f);
        EXPECT_FLOAT_EQ (arp->getTitle().getAlpha(), 1.0f);
        EXPECT_FLOAT_EQ (arp->enableButton.getAlpha(), 1.0f);
    };

    expectAlpha (1.0f);
    setReal (ids::arp::Enable, 1, 0.0f);
    expectAlpha (0.5f);

    // Learn mode brightens the settings without touching the switch, so the dimming has to return
    // when it ends.
    setLearning (true);
    expectAlpha (1.0f);
    setLearning (false);
    expectAlpha (0.5f);

    setReal (ids::arp::Enable, 1, 1.0f);
    expectAlpha (1.0f);
}

TEST_F (PagesTest, LayerSwitchReadsTheOtherLayersSwitches)
{
    setReal (ids::arp::Enable, 1, 1.0f);
    setReal (ids::arp::Enable, 2, 0.0f);
    build();
    EXPECT_FLOAT_EQ (arp->gate.getAlpha(), 1.0f);

    selectLayer (2);
    EXPECT_NEAR (arp->gate.getAlpha(), 0.5f, 1.0f / 255.0f);

    // Layer A's switch no longer reaches the page while layer B is edited.
    setReal (ids::arp::Enable, 1, 0.0f);
    // Both switches are now the reverse of their starting values. Alpha 1 can only come from layer
    // B, because layer A is off.
    setReal (ids::arp::Enable, 2, 1.0f);
    EXPECT_FLOAT_EQ (arp->gate.getAlpha(), 1.0f);
}

TEST_F (PagesTest, StrumFollowsArpPositionAndChords)
{
    // Strum is disabled only when the arpeggiator is on at position 0. It is bright only when it
    // is enabled and chords are on. So { 0, 0, 0 } is enabled but dimmed, while { 1, 0, 1 } is
    // dimmed although chords are on, because strum is blocked.
    struct Case
    {
        float arpEnable, position, chordsEnable;
        bool enabled;
        float alpha;
    };
    // Position 0 is PRE-ARP: with the arpeggiator on there is nothing to strum.
    const Case cases[] = {
        { 0, 0, 0, true, 0.5f },  { 0, 0, 1, true, 1.0f },  { 0, 1, 0, true, 0.5f }, { 0, 1, 1, true, 1.0f },
        { 1, 0, 0, false, 0.5f }, { 1, 0, 1, false, 0.5f }, { 1, 1, 0, true, 0.5f }, { 1, 1, 1, true, 1.0f },
    };

    build();
    // One run goes through the cases in turn without resetting the parameters, so each case also
    // tests the change from the one before it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("arp ") + juce::String (c.arpEnable) + " position " + juce::String (c.position) + " chords "
                      + juce::String (c.chordsEnable));
        setReal (ids::arp::Enable, 1, c.arpEnable);
        setReal (ids::chords::Position, 1, c.position);
        setReal (ids::chords::Enable, 1, c.chordsEnable);
        EXPECT_EQ (chords->strum.isEnabled(), c.enabled);
        EXPECT_NEAR (chords->strum.getAlpha(), c.alpha, 1.0f / 255.0f);

        // The same state reached by building the page afresh.
        chords.reset();
        chords = std::make_unique<panels::ChordsPanel> (parameters);
        EXPECT_EQ (chords->strum.isEnabled(), c.enabled);
        EXPECT_NEAR (chords->strum.getAlpha(), c.alpha, 1.0f / 255.0f);
    }
}

TEST_F (PagesTest, EnableButtonSwitchesTheEditedLayersArpeggiator)
{
    setReal (ids::arp::Enable, 1, 0.0f);
    selectLayer (2);
    setReal (ids::arp::Enable, 2, 0.0f);
    build();
    chords->setVisible (false); // the pages share one place
    auto& mouse = showWindow();

    // Layer B is the edited one, so the click must reach its switch and leave layer A's at 0.
    mouse.click (mouse.centreOf (arp->enableButton));
    EXPECT_EQ (real (ids::arp::Enable, 2), 1.0f);
    EXPECT_EQ (real (ids::arp::Enable, 1), 0.0f);
    EXPECT_FLOAT_EQ (arp->rate.getAlpha(), 1.0f);
}

TEST_F (PagesTest, BlockedStrumDimsAgainWhenLearnEnds)
{
    setReal (ids::arp::Enable, 1, 1.0f);
    setReal (ids::chords::Position, 1, 0.0f);
    setReal (ids::chords::Enable, 1, 1.0f);
    build();
    ASSERT_FALSE (chords->strum.isEnabled());

    // Chords are on here and only the arpeggiator's position blocks strum. A page that looked at
    // the chords switch alone when learn mode ends would leave the control at full brightness.
    setLearning (true);
    EXPECT_FLOAT_EQ (chords->strum.getAlpha(), 1.0f);
    setLearning (false);
    EXPECT_NEAR (chords->strum.getAlpha(), 0.5f, 1.0f / 255.0f);
}
} // namespace torvane::test
