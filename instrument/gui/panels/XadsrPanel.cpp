/*
 * Lays out a target's envelope controls around the editor and switches its four times between free
 * and synced operation. The controls start unbound, and the X-Mod panel attaches them to a target.
 * Sync changes end in onSyncChanged(), which compares the new state with the last one and checks
 * the patch-loading flag to decide whether the times are converted. The patch manager sets that
 * flag before a load and clears it after.
 */
#include "XadsrPanel.h"

#include <PatchManager.h>

namespace torvane::panels
{
namespace
{
    using components::Dropdown;
    using components::Slider;
    using components::ToggleButton;
    constexpr int below = components::Below;
    constexpr int left = components::Left;
    constexpr int on = 1;
} // namespace

XadsrPanel::XadsrPanel (Parameters& parametersToUse, dsp::DawSyncHandler& dawSyncHandler, PatchManager& patchManagerToUse)
    : XmodSectionPanel (parametersToUse, Title),
      patchManager (patchManagerToUse),
      loop (EmptyParamId, ToggleButton::Loop, parametersToUse, on),
      sync (EmptyParamId, ToggleButton::SyncSquare, parametersToUse, on),
      amount ("AMOUNT", below, EmptyParamId, Slider::BipolarArc, parametersToUse),
      velocity ("VELOCITY", below, EmptyParamId, Slider::BipolarArc, parametersToUse),
      delay ("DELAY", left, EmptyParamId, Dropdown::Text, parametersToUse),
      attack ("ATTACK", left, EmptyParamId, Dropdown::Text, parametersToUse),
      attackCurve ("CURVE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      decay ("DECAY", left, EmptyParamId, Dropdown::Text, parametersToUse),
      decayCurve ("CURVE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      sustain ("SUSTAIN", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      release ("RELEASE", left, EmptyParamId, Dropdown::Text, parametersToUse),
      releaseCurve ("CURVE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      editor (parametersToUse, dawSyncHandler)
{
    patchManager.addListener (this);

    // Called from this constructor because the overrides use the controls, which do not exist yet
    // while the base class is being built.
    startListening();

    for (auto* widened : { &amount, &velocity })
        widened->setSize (widened->getWidth() + wideningOfAmounts, widened->getHeight());

    // Gives each time's menu one entry per beat division; onSyncChanged() decides whether the menu
    // is offered.
    for (auto* time : times())
        time->control->numItems = components::XadsrEditor::numBeatDivisions;

    for (auto* child :
         std::initializer_list<juce::Component*> { &titleLabel, &loop, &sync, &amount, &delay, &velocity, &attack, &attackCurve,
                                                   &decay, &decayCurve, &sustain, &release, &releaseCurve, &editor })
        addAndMakeVisible (child);
}

XadsrPanel::~XadsrPanel()
{
    patchManager.removeListener (this);
}

std::array<components::Labeled<components::Dropdown>*, 4> XadsrPanel::times()
{
    return { &delay, &attack, &decay, &release };
}

void XadsrPanel::resized()
{
    const auto w = getWidth();
    // A narrow panel leaves the editor no width rather than a negative one.
    const auto editorWidth = juce::jmax (w - delay.getWidth() - editorLeft - 2 * columnSpacing, 0);
    // The second spacing becomes the right margin. With a panel 600 wide and times 100 wide, the
    // editor gets 600 - 100 - 118 - 40 = 342 and the column starts at 480, ending 20 short of the
    // edge.
    const auto column = editorLeft + editorWidth + columnSpacing;

    // Measured from the right edge: 126 less the width of 110 leaves a margin of 16, the same as
    // at the top.
    titleLabel.setBounds (w - 126, 16, 110, 30);
    loop.setTopLeftPosition (22, 56);
    sync.setTopLeftPosition (64, 56);
    placeAt (amount, 24, 90);
    placeAt (velocity, 24, 168);
    placeAt (delay, column, 56);
    placeAt (attack, column, 84);
    placeAt (attackCurve, column, 104);
    placeAt (decay, column, 132);
    placeAt (decayCurve, column, 152);
    placeAt (sustain, column, 180);
    placeAt (release, column, 208);
    placeAt (releaseCurve, column, 228);
    editor.setBounds (editorLeft, 56, editorWidth, 192);
}

void XadsrPanel::updateAlphas (float a)
{
    // The amount and the title are left out and keep their own alpha.
    setAlphas ({ &loop, &sync, &velocity, &delay, &attack, &attackCurve, &decay, &decayCurve, &sustain, &release, &releaseCurve,
                 &editor },
               a);
}

void XadsrPanel::onSyncChanged (float value)
{
    const auto synced = value != 0.0f;
    // Only a change the user makes converts the times: a patch load or a new target brings its own.
    const auto convert = ! (lastSyncState.has_value() && *lastSyncState == synced) && ! patchLoading;

    for (auto* time : times())
    {
        time->control->updateText();
        time->control->menuEnabled = synced;
    }

    for (auto* time : times())
        editor.updateSliderRange (*time->control, synced, convert);

    // Stored during a patch load as well, so the next change is compared with the loaded state.
    lastSyncState = synced;
}
} // namespace torvane::panels
