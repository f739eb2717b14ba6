/*
 * Two settings pages, arpeggiator and chord, share a base that shows the edited layer in the title
 * and registers for layer changes. Each page hands its on/off rules to watch(), which runs them
 * once with 0 and then attaches them to the selected layer's parameters. When the edited layer
 * changes, onLayerChanged() renames the title and moves the same listeners to the new layer's
 * parameters. The rules keep the last state in flags and change alphas only when that state flips;
 * on the chord page three such flags together decide whether strum can be used.
 */
#include "ArpChordPanels.h"

#include <constants/Colours.h>
#include <constants/PanelLayout.h>
#include <constants/ParameterIds.h>
#include <gui/lookandfeel/Fonts.h>
#include <midi/MidiCCManager.h>

namespace torvane::panels
{
namespace
{
    namespace ids = parameter::ids;
    namespace pages = constants::layout::sidePages;
    using components::Dropdown;
    using components::Labeled;
    using components::Slider;
    using components::ToggleButton;

    Labeled<Slider> makeValueBox (const juce::String& caption, const juce::String& id, Parameters& parameters)
    {
        // The braces build the returned object in place, and the page's member is initialised from
        // it directly, so the control is never copied or moved.
        return { caption, components::Left, id, Slider::ValueBox, parameters };
    }

    Labeled<Dropdown> makeDropdown (const juce::String& caption, const juce::String& id, int type, Parameters& parameters)
    {
        return { caption, components::Left, id, type, parameters };
    }

    ToggleButton makeEnableButton (const juce::String& id, Parameters& parameters)
    {
        return { id, ToggleButton::ArpChordEnable, parameters, 1 };
    }

    /** Fits a labelled control to the page's column: its caption at the column's left, its value box (made
        compact where `compactBox`) ending at the column's right edge, so that it stays on the page's card. */
    template <class T>
    void fitToColumn (Labeled<T>& control, bool compactBox)
    {
        if (compactBox)
            control.control->setSize (pages::compactBoxWidth, pages::compactBoxHeight);
        // The width is the compact box plus the caption space plus the control's extra width, even
        // where the box keeps its own size, so that all fitted rows share one right edge rule.
        control.setSize (pages::compactBoxWidth + Labeled<T>::besideCaptionWidth + control.extraWidth, control.getHeight());
        // JUCE calls resized() from setSize() only when the size really changes. Without this
        // call, a box that was just made compact inside an unchanged outer size would keep its old
        // place.
        control.resized();
    }

    bool isOn (float value)
    {
        return value != 0.0f;
    }
} // namespace

//======================================================================================================================
SidePage::SidePage (Parameters& params, const juce::String& pageWord)
    : MidiLearnAlphaPanel (*params.midiCCManager),
      parameters (params),
      title (pageWord),
      background ("backgrounds/arp-chord.png"),
      word (pageWord)
{
    title.setFont (lookandfeel::fonts::Title());
    title.setJustificationType (juce::Justification::centred);
    // A first title only. The page's own onLayerChanged() cannot be reached from this constructor,
    // so each page calls it with the selected layer at the end of its own constructor.
    showLayer (Parameters::Enums::A);
    parameters.activeLayerManager.addLayerListener (this);
}

SidePage::~SidePage()
{
    // Pairs with the registration in the constructor, so the manager keeps no pointer to a
    // destroyed page.
    parameters.activeLayerManager.removeLayerListener (this);
}

void SidePage::updateAlphas (float a)
{
    for (auto* control : dimmedControls)
        control->setAlpha (a);
}

void SidePage::showLayer (int layer)
{
    // Every value other than B is shown as A. With the word "CHORD", layer B gives "CHORD B" in
    // the layer B accent.
    const auto layerB = layer == Parameters::Enums::B;
    title.setText (word + " " + (layerB ? "B" : "A"), juce::dontSendNotification);
    title.setColour (juce::Label::textColourId, layerB ? lookandfeel::colours::AccentLayerB : lookandfeel::colours::Accent);
    repaint();
}

void SidePage::follow (kelvra::AsyncAudioParameterListener& listener, const juce::String& id, int layer)
{
    if (auto* parameter = parameters.get (id, layer))
        listener.swapAttachedParameter (parameter);
}

void SidePage::watch (kelvra::AsyncAudioParameterListener& listener, const juce::String& id, std::function<void (float)> rule)
{
    // Must come before the move below, which gives the rule away. On the arpeggiator page arpOn
    // starts true, so 0 turns it false and dims the controls; a following 1 brightens them, and a
    // following 0 returns early with the dimmed state already right. If the parameter is missing,
    // the page stays in this state.
    rule (0.0f);
    if (auto* parameter = parameters.get (id, parameters.activeLayerManager.selectedLayer.load()))
        listener.attachToValueTreeParameter (parameter, std::move (rule));
}

void SidePage::placeTitle()
{
    title.setBounds (pages::title);
    background.setGlobalPosition (constants::layout::sections::arpChordBackground.x,
                                  constants::layout::sections::arpChordBackground.y);
}

//======================================================================================================================
ArpPanel::ArpPanel (Parameters& params)
    : SidePage (params, "ARPEGGIO"),
      enableButton (makeEnableButton (ids::arp::Enable, params)),
      rate (makeDropdown ("RATE", ids::arp::Rate, Dropdown::ShortText, params)),
      octave (makeDropdown ("OCTAVE", ids::arp::Octave, Dropdown::ShortText, params)),
      gate (makeValueBox ("GATE", ids::arp::GateLength, params)),
      swing (makeValueBox ("SWING", ids::arp::Swing, params)),
      mode (makeDropdown ("MODE", ids::arp::Mode, Dropdown::ArpMode, params)),
      pattern (makeDropdown ("PATTERN", ids::arp::Pattern, Dropdown::ShortText, params)),
      chance (makeValueBox ("CHANCE", ids::arp::Chance, params))
{
    // Filled before watch(), which runs the on/off rule at once and with it sets the alpha of the
    // controls listed here.
    dimmedControls = { &rate, &octave, &gate, &swing, &mode, &pattern, &chance };

    // JUCE paints children in the order they are added, so the background has to come first to lie
    // behind the rest.
    for (auto* child : std::initializer_list<juce::Component*> { &background, &title, &enableButton, &rate, &octave, &gate,
                                                                 &swing, &mode, &pattern, &chance })
        addAndMakeVisible (child);

    watch (enableListener, ids::arp::Enable, [this] (float v) { arpSwitched (v); });
    // Replaces the base constructor's layer A title with the layer that is really selected; a
    // change made before this page registered is not reported to it.
    onLayerChanged (parameters.activeLayerManager.selectedLayer.load());
}

ArpPanel::~ArpPanel() = default;

void ArpPanel::resized()
{
    placeTitle();
    enableButton.setGlobalPosition (pages::enableButton.x, pages::enableButton.y);
    int row = 0;
    // The counter goes up after each use, so the order of the calls is the order on the page: rate
    // lands at arpTop, octave one pitch lower and chance, the seventh, at arpTop + 6 *
    // arpRowPitch.
    const auto placeRow = [&row] (auto& control)
    { control.setGlobalPosition (pages::controlsX, pages::arpTop + row++ * pages::arpRowPitch); };
    placeRow (rate);
    placeRow (octave);
    placeRow (gate);
    placeRow (swing);
    placeRow (mode);
    placeRow (pattern);
    placeRow (chance);
    fitToColumn (rate, false);
    fitToColumn (octave, true);
    fitToColumn (gate, true);
    fitToColumn (swing, true);
    fitToColumn (mode, false);
    fitToColumn (pattern, false);
    fitToColumn (chance, true);
}

void ArpPanel::onLayerChanged (int layer)
{
    showLayer (layer);
    follow (enableListener, ids::arp::Enable, layer);
}

void ArpPanel::arpSwitched (float value)
{
    // Only a flip between on and off goes further, so repeated values leave the alphas alone.
    if (isOn (value) == arpOn)
        return;

    arpOn = isOn (value);
    setRestingAlpha (arpOn ? brightAlpha : dimmedAlpha);
}

//======================================================================================================================
ChordsPanel::ChordsPanel (Parameters& params)
    : SidePage (params, "CHORD"),
      chordType (makeDropdown ("CHORD", ids::chords::Mode, Dropdown::ShortText, params)),
      enableButton (makeEnableButton (ids::chords::Enable, params)),
      strum (makeValueBox ("STRUM", ids::chords::Strum, params)),
      position (ids::chords::Position, Slider::ValueBox, params)
{
    dimmedControls = { &chordType, &strum, &position };

    for (auto* child :
         std::initializer_list<juce::Component*> { &background, &title, &enableButton, &chordType, &strum, &position })
        addAndMakeVisible (child);

    // Each call runs its rule at once while the other flags still hold their starting values. The
    // first finds arpOn and positionZero true and blocks strum; the second clears arpOn and frees
    // it again; the third changes nothing, because positionZero is already true.
    watch (chordsListener, ids::chords::Enable, [this] (float v) { chordsSwitched (v); });
    watch (arpListener, ids::arp::Enable, [this] (float v) { arpSwitched (v); });
    watch (positionListener, ids::chords::Position, [this] (float v) { positionChanged (v); });
    onLayerChanged (parameters.activeLayerManager.selectedLayer.load());
}

ChordsPanel::~ChordsPanel() = default;

void ChordsPanel::resized()
{
    placeTitle();
    enableButton.setGlobalPosition (pages::enableButton.x, pages::enableButton.y);
    chordType.setGlobalPosition (pages::controlsX, pages::chordTop);
    strum.setGlobalPosition (pages::controlsX, pages::chordTop + pages::chordRowPitch);
    // Not fitted to the column like the other two: it has no caption, and fitToColumn() takes
    // labelled controls only.
    position.setGlobalPosition (pages::controlsX, pages::chordTop + 2 * pages::chordRowPitch);
    fitToColumn (chordType, false);
    fitToColumn (strum, true);
}

void ChordsPanel::updateAlphas (float a)
{
    SidePage::updateAlphas (a);
    // Leaving learn must not leave a blocked strum drawn as if it could act.
    if (! isLearning())
        applyStrumRule();
}

void ChordsPanel::onLayerChanged (int layer)
{
    showLayer (layer);
    follow (chordsListener, ids::chords::Enable, layer);
    follow (arpListener, ids::arp::Enable, layer);
    follow (positionListener, ids::chords::Position, layer);
}

void ChordsPanel::chordsSwitched (float value)
{
    if (isOn (value) == chordsOn)
        return;

    chordsOn = isOn (value);
    setRestingAlpha (chordsOn ? brightAlpha : dimmedAlpha);
    // Has to follow setRestingAlpha(): strum is one of the dimmed controls, and its own rule must
    // have the last word on its alpha.
    applyStrumRule();
}

void ChordsPanel::arpSwitched (float value)
{
    if (isOn (value) == arpOn)
        return;

    arpOn = isOn (value);
    applyStrumRule();
}

void ChordsPanel::positionChanged (float value)
{
    // The cast drops the fraction, so 0.4 still counts as zero and 1.0 does not.
    const auto zero = static_cast<int> (value) == 0;
    if (zero == positionZero)
        return;

    positionZero = zero;
    applyStrumRule();
}

void ChordsPanel::applyStrumRule()
{
    // Chords that run before a running arpeggiator reach it as one chord: there is nothing to strum. The rule
    // holds even during learn, which shows strum bright only until the next rule fires.
    const auto blocked = arpOn && positionZero;
    strum.setEnabled (! blocked);
    // Strum is bright only when chords are on and it is not blocked. With chords on and the
    // arpeggiator running, position 0 disables and dims it, while position 1 enables and brightens
    // it. With chords off and the arpeggiator off it is dimmed but still enabled, so it can be set
    // in advance.
    strum.setAlpha (blocked || ! chordsOn ? dimmedAlpha : brightAlpha);
}
} // namespace torvane::panels
