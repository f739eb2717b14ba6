/*
 * Points one set of X-LFO and X-ADSR controls at whichever parameter is selected for modulation. A
 * new selection, a layer change and a loaded patch all lead to onSelectedParameterChanged(), which
 * checks the target, shows its name, binds both halves and passes the target to the clipboard. The
 * IDs of the modulation parameters are derived from the selected ID for each inlet. A target that
 * cannot be resolved leaves the existing bindings in place.
 */
#include "XmodPanel.h"

#include <PatchManager.h>
#include <constants/Colours.h>
#include <constants/Settings.h>
#include <gui/helpers/XmodTarget.h>
#include <gui/lookandfeel/Fonts.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

namespace torvane::panels
{
namespace
{
    using XlfoInlets = xmod::Xlfo::Inlets;
    using XadsrInlets = xmod::Xadsr::Inlets;
    constexpr int titleX = 130;
    constexpr int titleWidth = 80;
    // The name starts where the title ends, at 130 + 80 = 210, and runs up to the copy button at
    // 752, so it has 542 to fill.
    constexpr int nameX = titleX + titleWidth;
    constexpr int copyX = 752;
    constexpr int pasteX = 864;
    constexpr int clearX = 976;
} // namespace

XmodPanel::XmodPanel (Parameters& parametersToUse, InstanceSettings& instanceSettingsToUse, PatchManager& patchManagerToUse,
                      kelvra::gui::AlertManager& alertManager, dsp::DawSyncHandler& dawSyncHandler)
    : parameters (parametersToUse),
      instanceSettings (instanceSettingsToUse),
      patchManager (patchManagerToUse),
      xlfoPanel (parametersToUse),
      xadsrPanel (parametersToUse, dawSyncHandler, patchManagerToUse),
      copyButton ("copy", components::Button::Copy),
      pasteButton ("paste", components::Button::Paste),
      clearButton ("clear", components::Button::Clear),
      background ("backgrounds/xmod-panel.png"),
      titleLabel ("XmodTitle", "XMOD"),
      parameterNameLabel ("XmoddedParameter", {}),
      selectedParamId (DefaultTarget),
      titleColour (lookandfeel::colours::Accent),
      clipboard (parametersToUse, alertManager)
{
    // The background image sets the panel's size. This calls resized() at once, which is possible
    // because all the children are already constructed as members.
    setSize (background.getWidth(), background.getHeight());

    parameters.activeLayerManager.addLayerListener (this);
    instanceSettings.getTree().addListener (this);
    patchManager.addListener (this);

    updateTitleColour();
    titleLabel.setFont (lookandfeel::fonts::Title());
    titleLabel.setJustificationType (juce::Justification::centred);
    parameterNameLabel.setFont (lookandfeel::fonts::Title());
    parameterNameLabel.setJustificationType (juce::Justification::centredLeft);

    for (auto* child : std::initializer_list<juce::Component*> { &background, &xlfoPanel, &xadsrPanel, &copyButton, &pasteButton,
                                                                 &clearButton, &titleLabel, &parameterNameLabel })
        addAndMakeVisible (child);

    // The buttons name no target themselves: the clipboard uses the target ID that
    // onSelectedParameterChanged() last gave it.
    copyButton.onClick = [this] { clipboard.copy(); };
    pasteButton.onClick = [this] { clipboard.paste(); };
    clearButton.onClick = [this] { clipboard.clear(); };

    // Set directly because updateTitleColour() returns early when the layer's colour equals the
    // initial accent, and the label would then never receive it.
    titleLabel.setColour (juce::Label::textColourId, helpers::layerAccentColour (parameters, selectedParamId));
    onSelectedParameterChanged();
}

XmodPanel::~XmodPanel()
{
    // All three sources are only referenced here, so each registration made in the constructor is
    // undone before the panel goes.
    parameters.activeLayerManager.removeLayerListener (this);
    instanceSettings.getTree().removeListener (this);
    patchManager.removeListener (this);
}

void XmodPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The X-LFO half gets its fixed width first and the other half the remainder. Capping it at w
    // keeps that remainder from going negative in a narrow panel.
    const auto xlfo = juce::jmin (w, xlfoWidth);

    xlfoPanel.setBounds (0, 0, xlfo, h);
    xadsrPanel.setBounds (xlfo, 0, w - xlfo, h);
    background.setTopLeftPosition (0, 0);
    copyButton.setTopLeftPosition (copyX, headerY);
    pasteButton.setTopLeftPosition (pasteX, headerY);
    clearButton.setTopLeftPosition (clearX, headerY);
    titleLabel.setBounds (titleX, headerY, titleWidth, headerHeight);
    parameterNameLabel.setBounds (nameX, headerY, copyButton.getX() - nameX, headerHeight);
}

//======================================================================================================
void XmodPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The tree reports every property change, and the others do not affect the target.
    if (property != InstanceSettings::SelectedXmodParamId)
        return;

    selectedParamId = tree[property].toString();
    onSelectedParameterChanged();
}

void XmodPanel::onLayerChanged (int)
{
    // Done separately because onSelectedParameterChanged() can return before it reaches its own
    // colour update.
    updateTitleColour();
    onSelectedParameterChanged();
}

void XmodPanel::patchChanged (kelvra::vorn::PatchManager*)
{
    // The selection is the same, but binding again makes both halves take up the loaded Sync and
    // amount.
    onSelectedParameterChanged();
}

void XmodPanel::updateTitleColour()
{
    const auto colour = helpers::layerAccentColour (parameters, selectedParamId);
    // The cached colour spares a repaint when the new layer or target has the same accent.
    if (colour == titleColour)
        return;

    titleColour = colour;
    titleLabel.setColour (juce::Label::textColourId, colour);
    repaint();
}

//======================================================================================================
void XmodPanel::onSelectedParameterChanged()
{
    // The modulation lookup goes by the ID without its layer. An empty second part means the ID
    // names no layer, so it is used whole.
    const auto base = Parameters::parseLayeredParamId (selectedParamId).second;
    if (helpers::findXmoddedParameter (parameters, base.isEmpty() ? selectedParamId : base) == nullptr)
        return;

    // The full ID, so that an ID fixed to a layer stays on that layer.
    auto* target = parameters.get (selectedParamId, 0);
    if (target == nullptr)
        return;

    // The name comes from the parameter itself, cut to maximumNameLength and put in capitals for
    // display only.
    parameterNameLabel.setText (target->getName (maximumNameLength).toUpperCase(), juce::dontSendNotification);

    bindXlfo();
    bindXadsr();

    // Set only once both halves are bound, so copy, paste and clear act on the target the controls
    // show.
    clipboard.targetParamId = selectedParamId;
    updateTitleColour();
}

void XmodPanel::bindXlfo()
{
    // Derives the ID of one inlet from the selected target, so each control below differs only in
    // the inlet it asks for.
    const auto id = [this] (XlfoInlets inlet) { return parameters.getXlfoParamId (selectedParamId, inlet); };

    xlfoPanel.retrigger.setAttachment (id (XlfoInlets::Retrigger));
    xlfoPanel.sync.setAttachment (id (XlfoInlets::Sync));
    xlfoPanel.amount.control->setAttachment (id (XlfoInlets::Amount));
    xlfoPanel.rate.control->setAttachment (id (XlfoInlets::Rate));
    // The fade-in control is bound to the inlet called Intro.
    xlfoPanel.fadeIn.control->setAttachment (id (XlfoInlets::Intro));
    xlfoPanel.sampleAndHold.control->setAttachment (id (XlfoInlets::SampleAndHold));
    xlfoPanel.noise.control->setAttachment (id (XlfoInlets::Noise));
    xlfoPanel.phase.control->setAttachment (id (XlfoInlets::Phase));
    xlfoPanel.lock.control->setAttachment (id (XlfoInlets::PhaseLock));
    // The scope takes the target's own ID, not that of an inlet.
    xlfoPanel.scope.setAttachment (selectedParamId);

    // Comes after the attachments, so that a Sync update refreshes a fade-in already bound to the
    // new target.
    xlfoPanel.followTarget (parameters.get (id (XlfoInlets::Sync), 0), parameters.get (id (XlfoInlets::Amount), 0));
}

void XmodPanel::bindXadsr()
{
    const auto id = [this] (XadsrInlets inlet) { return parameters.getXadsrParamId (selectedParamId, inlet); };

    xadsrPanel.loop.setAttachment (id (XadsrInlets::Loop));
    xadsrPanel.sync.setAttachment (id (XadsrInlets::Sync));
    xadsrPanel.amount.control->setAttachment (id (XadsrInlets::Amount));
    xadsrPanel.velocity.control->setAttachment (id (XadsrInlets::Velocity));
    xadsrPanel.delay.control->setAttachment (id (XadsrInlets::Delay));
    xadsrPanel.attack.control->setAttachment (id (XadsrInlets::Attack));
    xadsrPanel.attackCurve.control->setAttachment (id (XadsrInlets::AttackCurve));
    xadsrPanel.decay.control->setAttachment (id (XadsrInlets::Decay));
    xadsrPanel.decayCurve.control->setAttachment (id (XadsrInlets::DecayCurve));
    xadsrPanel.sustain.control->setAttachment (id (XadsrInlets::Sustain));
    xadsrPanel.release.control->setAttachment (id (XadsrInlets::Release));
    xadsrPanel.releaseCurve.control->setAttachment (id (XadsrInlets::ReleaseCurve));
    // Like the scope, the editor is given the target itself and not a single inlet.
    xadsrPanel.editor.setAttachment (selectedParamId);

    auto* sync = parameters.get (id (XadsrInlets::Sync), 0);
    // A new target's Sync only switches the time ranges; its stored times stay as they are.
    if (sync != nullptr)
        xadsrPanel.lastSyncState = juce::roundToInt (sync->getValue()) != 0;
    // Must follow the line that stores the state. Moving from a free target to a synced one would
    // otherwise look like a switch from false to true and convert the new target's times; with
    // true already stored, onSyncChanged() sees no change.
    xadsrPanel.followTarget (sync, parameters.get (id (XadsrInlets::Amount), 0));
}
} // namespace torvane::panels
