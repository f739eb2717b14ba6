/*
 * Fills the frame with the body of the effect its slot parameter names. The frame's slot listener
 * calls onSelectedFxChanged(), which moves currentFxPanel to the new body, and onLockChange() then
 * works on whichever body that pointer names. The pointer starts at the empty body and is never
 * null.
 */
#include "FxSlotPanel.h"

namespace torvane::panels
{
FxSlotPanel::FxSlotPanel (Parameters& parametersToUse, InstanceSettings& instanceSettings, const juce::Identifier& lockProperty,
                          const juce::String& enableAId, const juce::String& enableBId, const juce::String& slotId)
    : FxBasePanel (parametersToUse, instanceSettings, lockProperty, enableAId, enableBId, slotId),
      chorusPanel (parametersToUse),
      phaserPanel (parametersToUse),
      filterFxPanel (parametersToUse),
      distortionPanel (parametersToUse),
      compressorPanel (parametersToUse),
      tremoloPanel (parametersToUse)
{
    // Above the frame's background, switches and selector; below the lock overlay and toggle.
    for (auto* body : std::initializer_list<juce::Component*> { &noFxPanel, &chorusPanel, &phaserPanel, &filterFxPanel,
                                                                &distortionPanel, &compressorPanel, &tremoloPanel })
        addChildComponent (body);

    // This has to come last. It leads to onSelectedFxChanged(), which needs the bodies, and the
    // base constructor could not reach this class's override.
    deliverSlotValues();
}

FxSlotPanel::~FxSlotPanel() = default;

components::FxBase& FxSlotPanel::getFxPanel (components::FxBase::FxType type)
{
    switch (type)
    {
        case components::FxBase::Chorus: return chorusPanel;
        case components::FxBase::Phaser: return phaserPanel;
        case components::FxBase::Distortion: return distortionPanel;
        case components::FxBase::Filter: return filterFxPanel;
        case components::FxBase::Tremolo: return tremoloPanel;
        case components::FxBase::Compressor: return compressorPanel;
        case components::FxBase::None:
        default: return noFxPanel;
    }
}

void FxSlotPanel::onSelectedFxChanged (components::FxBase::FxType type)
{
    currentFxPanel->setVisible (false);

    // A value no choice gives keeps the body shown.
    if (juce::isPositiveAndBelow (static_cast<int> (type), components::FxBase::numTypes))
        currentFxPanel = &getFxPanel (type);

    // A body takes the frame's size here, when it is shown; resized() does not pass later size
    // changes on to it.
    currentFxPanel->setBounds (getLocalBounds());
    currentFxPanel->setVisible (true);
}

void FxSlotPanel::onLockChange (bool locked)
{
    // The frame's slot parameter and switches are locked along with the shown effect; the hidden
    // effects' parameters are left alone.
    FxBasePanel::onLockChange (locked);
    currentFxPanel->onLockChange (locked);
}
} // namespace torvane::panels
