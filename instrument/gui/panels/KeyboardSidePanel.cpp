/*
 * Builds the panel beside the keyboard: three pages for wheels, arpeggiator and chords, and the
 * fixed controls for bend range, octave and pan. The tab buttons and the bend lock do not act on
 * the panel directly. They are bound to properties of the instance settings tree, and
 * valueTreePropertyChanged() turns a change there into a page switch or a parameter lock, so a
 * click and a restored setting take the same path.
 */
#include "KeyboardSidePanel.h"

#include "Placement.h"

#include <constants/PanelLayout.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>

namespace torvane::panels
{
namespace
{
    namespace ids = parameter::ids;
    using components::ToggleButton;

    // These are the two values given to the lock toggle. The stored one is read back as a bool, so
    // the unlocked value has to stay zero.
    constexpr int unlocked = 0;
    constexpr int locked = 1;
    constexpr int pagedAreaOutline = 0;
    // Depth zero hides the paged area's built-in tab bar, since the panel's own buttons choose the
    // page.
    constexpr int noTabBar = 0;
    constexpr float spreadArtScale = 0.75f;
} // namespace

PitchModPanel::PitchModPanel (Parameters& parameters)
    : pitchWheel (ids::global::PitchBend, components::Wheel::Pitch, parameters),
      modWheel (ids::global::ModWheel, components::Wheel::Mod, parameters)
{
    addAndMakeVisible (pitchWheel);
    addAndMakeVisible (modWheel);
}

PitchModPanel::~PitchModPanel() = default;

// Besides running on a size change, this is called by placeShownPage() when the page comes back
// into view.
void PitchModPanel::resized()
{
    placeFromLayout (pitchWheel, "pitch wheel");
    placeFromLayout (modWheel, "mod wheel");
}

//======================================================================================================================
KeyboardSidePanel::KeyboardSidePanel (Parameters& params, InstanceSettings& settings)
    : parameters (params),
      instanceSettings (settings),
      controlTab (InstanceSettings::KeyboardSideTab, ToggleButton::Control, settings.getTree(), static_cast<int> (wheelsPage),
                  static_cast<int> (wheelsPage)),
      arpTab (0, InstanceSettings::KeyboardSideTab, ToggleButton::Arp, settings.getTree(), static_cast<int> (arpPage),
              static_cast<int> (arpPage)),
      chordTab (1, InstanceSettings::KeyboardSideTab, ToggleButton::Chord, settings.getTree(), static_cast<int> (chordPage),
                static_cast<int> (chordPage)),
      lowerPitchBend (ids::controls::PitchBendLower, components::SegmentDisplay::PitchBendRange, params),
      upperPitchBend (ids::controls::PitchBendUpper, components::SegmentDisplay::PitchBendRange, params),
      lowerLockOverlay (settings.getTree(), InstanceSettings::PitchBendLock),
      upperLockOverlay (settings.getTree(), InstanceSettings::PitchBendLock),
      pitchBendLockButton (InstanceSettings::PitchBendLock, ToggleButton::Lock, settings.getTree(), locked, unlocked),
      octaveLeds (ids::controls::OctaveTranspose, components::Slider::BlackLeft, params),
      panMode (ids::controls::PanMode, components::IncButton::TwoLedTwoStatesBlack, params),
      panSpread (ids::controls::PanSpread, components::Slider::BlackLeft, params),
      wheels (params),
      arp (params),
      chords (params)
{
    // Registering reports later changes only. A tab or lock already stored in the tree takes
    // effect here when the property is next sent.
    instanceSettings.getTree().addListener (this);

    // The button stands for the page and its LEDs for the enable parameter, so the two can differ:
    // the arp page may be open while the arp is off.
    arpTab.attachLedsToParam (parameters, ids::arp::Enable);
    chordTab.attachLedsToParam (parameters, ids::chords::Enable);

    // The spread knob stands where its frame, drawn whole, would reach over the keyboard's bezel and touch the
    // PAN MODE legend: its artwork is drawn at three quarters, round the same centre.
    panSpread.filmStrip.artScale = spreadArtScale;

    const auto tabColour = juce::Colours::transparentBlack;
    for (auto* page : std::initializer_list<juce::Component*> { &wheels, &arp, &chords })
        pages.addChildComponent (page);
    // The order gives the indices 0, 1 and 2, which have to match the page values the tab buttons
    // store. The final false keeps the paged area from deleting the pages, which are members.
    pages.addTab ("Control", tabColour, &wheels, false);
    pages.addTab ("Arp", tabColour, &arp, false);
    pages.addTab ("Chord", tabColour, &chords, false);
    pages.setTabBarDepth (noTabBar);
    pages.setOutline (pagedAreaOutline);

    // Later children lie on top. The pages cover the whole panel and so come first; each lock
    // overlay follows the display it covers, and the lock button follows the overlays so that it
    // can still be clicked.
    for (auto* child : std::initializer_list<juce::Component*> { &pages, &controlTab, &arpTab, &chordTab, &lowerPitchBend,
                                                                 &upperPitchBend, &lowerLockOverlay, &upperLockOverlay,
                                                                 &pitchBendLockButton, &octaveLeds, &panMode, &panSpread })
        addAndMakeVisible (child);
}

KeyboardSidePanel::~KeyboardSidePanel()
{
    // A ValueTree keeps its listeners per object, so the removal has to go through the same object
    // as the registration. Without it the tree would call a destroyed panel.
    instanceSettings.getTree().removeListener (this);
}

void KeyboardSidePanel::placeShownPage()
{
    // The paged area takes a page out of the component tree while another shows, so a page can only find the
    // design space its controls are placed in once it is shown again.
    if (auto* page = pages.getCurrentContentComponent())
        page->resized();
}

void KeyboardSidePanel::resized()
{
    pages.setBounds (getLocalBounds());
    // If the paged area keeps its size, setBounds() lays nothing out again, so the shown page is
    // placed explicitly.
    placeShownPage();
    placeFromLayout (controlTab, "control tab");
    placeFromLayout (arpTab, "arp tab");
    placeFromLayout (chordTab, "chord tab");
    placeFromLayout (lowerPitchBend, "lower pitch-bend range");
    placeFromLayout (upperPitchBend, "upper pitch-bend range");
    // The overlays copy the displays' bounds and so have to come after the displays are placed.
    lowerLockOverlay.setBounds (lowerPitchBend.getBounds());
    upperLockOverlay.setBounds (upperPitchBend.getBounds());
    placeFromLayout (pitchBendLockButton, "pitch-bend lock");
    placeFromLayout (octaveLeds, "octave");
    placeFromLayout (panMode, "pan mode");
    placeFromLayout (panSpread, "pan spread");
}

// Changes to any other property of the settings are ignored.
void KeyboardSidePanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == InstanceSettings::KeyboardSideTab)
    {
        // An index the paged area does not have shows no page.
        pages.setCurrentTabIndex (static_cast<int> (tree[property]));
        // This follows the switch so that it lays out the new page; when no page is shown it does
        // nothing.
        placeShownPage();
    }
    else if (property == InstanceSettings::PitchBendLock)
    {
        // The lock holds the ranges of both layers, so a layer switch cannot leave one locked for good.
        const auto lock = static_cast<bool> (tree[property]);
        parameters.setLocked (ids::controls::PitchBendLower, lock, 0);
        parameters.setLocked (ids::controls::PitchBendUpper, lock, 0);
    }
}
} // namespace torvane::panels
