/*
 * Sets up the delay's knobs, switches and headings on top of the common effect panel and adds two
 * behaviours of its own. Both time knobs are told to work as timebase sliders governed by the sync
 * parameter. For linking, each time knob gets a second attachment to the other side's parameter,
 * and a listener on the link parameter switches both attachments on or off together. Locking
 * passes a fixed list of parameter ids to the shared lock function.
 */
#include "DelayPanel.h"

#include <constants/Mappings.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <parameters/Parameters.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

namespace
{
    // A new delay setting must be added here too, or the panel's lock will not cover it.
    const juce::StringArray lockedIds { ids::delay::TimeLeft, ids::delay::TimeRight,      ids::delay::ModFrequency,
                                        ids::delay::ModDepth, ids::delay::HighPassFilter, ids::delay::Feedback,
                                        ids::delay::Level,    ids::delay::Sync,           ids::delay::Link,
                                        ids::delay::Crossfeed };

    const juce::Point<int> timeLinePosition { 56, 57 };
    // The switches stand left of the lower knobs; the link between the two times.
    constexpr int switchColumn = 38;
    constexpr int syncTop = 168;
    constexpr int crossfeedTop = 208;
    const juce::Point<int> linkPosition { 88, 66 };
} // namespace

DelayPanel::DelayPanel (Parameters& parametersToUse, InstanceSettings& instanceSettings)
    : FxBasePanel (parametersToUse, instanceSettings, InstanceSettings::LockFx3, ids::fx::DelayEnableA, ids::fx::DelayEnableB,
                   {}),
      timeLeft ("LEFT", ids::delay::TimeLeft, parametersToUse),
      timeRight ("RIGHT", ids::delay::TimeRight, parametersToUse),
      modFrequency ("FREQ", ids::delay::ModFrequency, parametersToUse),
      modDepth ("DEPTH", ids::delay::ModDepth, parametersToUse),
      highPassFilter ("HPF", ids::delay::HighPassFilter, parametersToUse),
      feedback ("FB", ids::delay::Feedback, parametersToUse),
      level ("LEVEL", ids::delay::Level, parametersToUse),
      sync (ids::delay::Sync, parametersToUse),
      crossfeed (ids::delay::Crossfeed, components::ToggleButton::Crossfeed, parametersToUse, 1),
      link (ids::delay::Link, components::ToggleButton::Link, parametersToUse, 1),
      timeBindingLine (bindingLinePath),
      modBindingLine (bindingLinePath)
{
    setBackground (backgroundPath);

    // Looked up once, because both time knobs depend on the same sync switch.
    auto* syncParameter = parameters.get (ids::delay::Sync, 0);
    for (auto* time : { &timeLeft, &timeRight })
        time->control->setIsTimebaseSlider (true, utils::mappings::fx::DelayTimeNotch, syncParameter);

    styleHeading (timeLabel, "TIME");
    styleHeading (modLabel, "MOD");
    setFixedName ("Delay");

    for (auto* child : std::initializer_list<juce::Component*> { &timeLeft, &timeRight, &modFrequency, &modDepth, &highPassFilter,
                                                                 &feedback, &level, &sync, &crossfeed, &link, &timeLabel,
                                                                 &modLabel, &timeBindingLine, &modBindingLine })
        addAndMakeVisible (child);

    // Runs last, as it attaches to the finished knobs and then sets their names again.
    setupLinking();
}

DelayPanel::~DelayPanel() = default;

void DelayPanel::setupLinking()
{
    // Without a main state the attachments are still made, but with no undo manager.
    auto* undoManager = parameters.mainState != nullptr ? parameters.mainState->undoManager : nullptr;
    auto* left = parameters.get (ids::delay::TimeLeft, 0);
    auto* right = parameters.get (ids::delay::TimeRight, 0);

    // Linking needs both times: if either parameter is missing, neither attachment is made and the
    // link listener below has nothing to switch.
    if (left != nullptr && right != nullptr)
    {
        // The pairs are crossed on purpose: the left parameter goes to the right knob here, and
        // the right parameter to the left knob below. While linked, turning the left knob writes
        // the left time through the knob's own binding and the right time through the second
        // attachment.
        linkedTimeLeftAttachment = std::make_unique<kelvra::gui::SliderAttachment> (left, *timeRight.control, undoManager);
        linkedTimeRightAttachment = std::make_unique<kelvra::gui::SliderAttachment> (right, *timeLeft.control, undoManager);
    }

    // An attachment names its slider after its parameter; learn knows a knob by its name, so each keeps its own.
    timeLeft.setName (ids::delay::TimeLeft);
    timeLeft.control->setName (ids::delay::TimeLeft);
    timeRight.setName (ids::delay::TimeRight);
    timeRight.control->setName (ids::delay::TimeRight);

    linkListener.attachToValueTreeParameter (
        parameters.get (ids::delay::Link, 0),
        [this] (float value)
        {
            // Both directions change together, so the knobs cannot be linked one way only. The
            // pointers are null when a time parameter was missing.
            for (auto* link : { linkedTimeLeftAttachment.get(), linkedTimeRightAttachment.get() })
                if (link != nullptr)
                    link->enabled = value != 0.0f;
        });
}

void DelayPanel::resized()
{
    FxBasePanel::resized();

    timeLeft.setGlobalPosition (wideColumns[0], topRow);
    timeRight.setGlobalPosition (wideColumns[1], topRow);
    modFrequency.setGlobalPosition (wideColumns[2], topRow);
    modDepth.setGlobalPosition (wideColumns[3], topRow);
    // The lower row starts at the second column; the space below the left time knob belongs to the
    // sync and crossfeed switches, which stand 40 apart at 168 and 208.
    highPassFilter.setGlobalPosition (wideColumns[1], bottomRow);
    feedback.setGlobalPosition (wideColumns[2], bottomRow);
    level.setGlobalPosition (wideColumns[3], bottomRow);
    sync.setGlobalPosition (switchColumn, syncTop);
    crossfeed.setGlobalPosition (switchColumn, crossfeedTop);
    link.setGlobalPosition (linkPosition.x, linkPosition.y);
    timeBindingLine.setGlobalPosition (timeLinePosition.x, timeLinePosition.y);
    modBindingLine.setGlobalPosition (modLinePosition.x, modLinePosition.y);
    // The headings are placed from their binding lines, so the lines must already be in position.
    placeHeading (timeLabel, timeBindingLine);
    placeHeading (modLabel, modBindingLine);
}

void DelayPanel::onLockChange (bool locked)
{
    // The layer switches stay free.
    components::setParametersLocked (parameters, lockedIds, locked);
}
} // namespace torvane::panels
