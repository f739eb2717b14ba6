/*
 * Implements an image toggle whose state mirrors either a parameter or a property of a value tree.
 * A valid tree makes the button a tree listener whose clicks are written in clicked(); without
 * one, an attachment object carries values both ways. Layer changes arrive through a callback that
 * swaps the film strip's image, and painting draws the frame for the toggle state or for a
 * decorative override.
 */
#include "ToggleButton.h"

#include <constants/ParameterIds.h>
#include <constants/SkinCatalogue.h>
#include <gui/utils/Assets.h>
#include <midi/MidiCCManager.h>
#include <parameters/Parameters.h>

namespace torvane::components
{
namespace
{
    // The type is the index into this table, so the order must match the Type enumeration.
    constexpr const char* toggleImages[ToggleButton::numTypes] = {
        "buttons/one-led-black.png",
        "buttons/one-led-white.png",
        "buttons/arp-chord-enable.png",
        "buttons/velocity.png",
        "buttons/release-velocity.png",
        "buttons/timbre.png",
        "buttons/pressure.png",
        "buttons/sync.png",
        "buttons/sample-and-hold.png",
        "buttons/layer-a.png",
        "buttons/layer-b.png",
        "buttons/solo.png",
        "buttons/control.png",
        "buttons/arp.png",
        "buttons/chord.png",
        "buttons/layer.png",
        "buttons/small-layer-a.png",
        "buttons/small-layer-b.png",
        "buttons/lock.png",
        "buttons/lock-square.png",
        "buttons/sync-square.png",
        "buttons/loop.png",
        "buttons/crossfeed.png",
        "buttons/link.png",
        "buttons/retrigger.png",
    };

    /** Only the LED buttons and the arpeggiator and chord switches have layer-B artwork. */
    constexpr int lastTypeWithLayerBArtwork = ToggleButton::ArpChordEnable;
} // namespace

ToggleButton::FilmStripAssets ToggleButton::makeFilmStripAssets (int type)
{
    FilmStripAssets made;
    made.type = type;
    // A type outside the table gives an empty path, and the artwork test below also turns it down
    // for negative and too large values.
    made.imagePath = juce::isPositiveAndBelow (type, numTypes) ? juce::String (toggleImages[type]) : juce::String();
    made.layerBImagePath = constants::skin::getLayerBPath (made.imagePath);
    made.hasLayerBArtwork = juce::isPositiveAndNotGreaterThan (type, lastTypeWithLayerBArtwork);

    if (const auto* entry = constants::skin::find (made.imagePath))
        made.hasPressedFrames = entry->hasPressedFrames;

    return made;
}

ToggleButton::ToggleButton (const juce::String& id, int type, Parameters* parametersToUse, juce::ValueTree tree,
                            const juce::Identifier& property, int onValueToUse, std::optional<int> offValueToUse)
    : juce::ToggleButton (id.isNotEmpty() ? id : property.toString()),
      MidiMappableGuiBase (static_cast<juce::Component&> (*this)),
      LayeredParameter (id, parametersToUse),
      boundTree (std::move (tree)),
      assets (makeFilmStripAssets (type)),
      currentImagePath (assets.imagePath),
      filmStrip (*this, utils::assets::getImage (currentImagePath), numFrames, assets.hasPressedFrames),
      boundProperty (property),
      onValue (onValueToUse),
      offValue (offValueToUse)
{
    if (boundTree.isValid())
        boundTree.addListener (this);
    else
    {
        // Hold keeps its normal artwork even while layer B is edited, so this must be known before
        // the first colour update.
        isHold = paramId == parameter::ids::global::Hold;
        updateAttachment();
    }

    // A click leaves the toggle state as it was, so the click handlers can work out the new value
    // from the state before the click.
    setClickingTogglesState (false);
    // A click must not take the keys from the editor, which reads the held Alt key and plays notes.
    setWantsKeyboardFocus (false);
    setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());

    if (parameters != nullptr)
    {
        layerChangedCallback = [this] { updateLayerColourState(); };
        updateLayerColourState();
    }
}

ToggleButton::~ToggleButton()
{
    // The tree can outlive this button through other references, so the listener has to be
    // removed.
    boundTree.removeListener (this);
    attachment.reset();
}

void ToggleButton::setAttachment (const juce::String& id)
{
    isHold = id == parameter::ids::global::Hold;
    paramId = id;
    updateAttachment();
    updateLayerColourState();
}

void ToggleButton::updateAttachment()
{
    auto* parameter = parameters != nullptr && paramId.isNotEmpty() ? parameters->get (paramId, 0) : nullptr;

    if (parameter != nullptr)
    {
        // The old attachment goes first; otherwise the new one would be built while both were
        // listening to this button.
        attachment.reset();
        // Having an off value marks a radio button here: with an on value of 2, a click writes 2
        // whether the button is on or off.
        attachment =
            std::make_unique<attachments::ToggleButtonAttachment> (*this, *parameters, *parameter, onValue, offValue.has_value());
        helpers::followEditedLayer (*this, *this, *parameters, paramId);
    }

    updateLayerColourState();
}

void ToggleButton::updateLayerColourState()
{
    if (parameters == nullptr || ! assets.hasLayerBArtwork)
        return;

    const auto wanted =
        parameters->shouldUseLayerAccentColour (paramId) && parameters->activeLayerManager.selectedLayer.load() == 2 && ! isHold;
    // This avoids fetching the image and repainting when a layer change makes no difference to
    // this button.
    if (wanted == showsLayerB)
        return;

    const auto& path = wanted ? assets.layerBImagePath : assets.imagePath;
    // Leaving before showsLayerB changes keeps the flag in step with the image really shown.
    if (path.isEmpty())
        return;

    currentImagePath = path;
    showsLayerB = wanted;
    filmStrip.setImage (utils::assets::getImage (path), numFrames, assets.hasPressedFrames);
    repaint();
}

void ToggleButton::clicked (const juce::ModifierKeys&)
{
    // Parameter-bound buttons write through their attachment.
    if (boundProperty.isNull() || ! boundTree.isValid())
        return;

    const auto on = getToggleState();
    // With on value 3 and off value 1, a click writes 3 when off and 1 when on. Without an off
    // value it writes 1 or 0.
    const auto newValue = offValue.has_value() ? (on ? *offValue : onValue) : (on ? 0 : 1);

    // The write below skips this listener, so the button has to update its own state; other
    // buttons on the same property hear of the change. The null undo manager keeps the write out
    // of the undo history.
    setToggleState (newValue == onValue, juce::dontSendNotification);
    boundTree.setPropertyExcludingListener (this, boundProperty, newValue, nullptr);
}

void ToggleButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The tree's children report their changes here too.
    if (boundProperty.isNull() || property != boundProperty || tree != boundTree)
        return;

    setToggleState (static_cast<int> (boundTree[boundProperty]) == onValue, juce::dontSendNotification);
}

void ToggleButton::applyDecorativeState()
{
    filmStrip.useOwnValue = decorativeState.has_value();
    filmStrip.ownValue = decorativeState.value_or (false) ? 1.0f : 0.0f;
}

void ToggleButton::updateFilmStripForDecorativeState()
{
    applyDecorativeState();
    repaint();
}

void ToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Applying the override at each paint lets a directly assigned decorativeState show at the
    // next repaint.
    applyDecorativeState();
    filmStrip.paint (g);
}

void ToggleButton::paintOverChildren (juce::Graphics& g)
{
    if (isLearning())
        drawMidiCCNumber (g, getLocalBounds().toFloat(), static_cast<float> (getHeight()));
}
} // namespace torvane::components
