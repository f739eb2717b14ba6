// The audio processor owns the main tree's parameters, the parameter set owns the tree state and the
// queue they point to: either may be destroyed first. Run under AddressSanitizer to see the difference.

#include <constants/ParameterIds.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>

#include "support/MessagePump.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ids = torvane::parameter::ids;

namespace torvane
{
namespace
{
    struct Surroundings
    {
        juce::ScopedJuceInitialiser_GUI juce;
        dsp::DawSyncHandler dawSyncHandler;
        InstanceSettings instanceSettings;
        UserSettings userSettings;
        juce::UndoManager undoManager;
    };

    std::unique_ptr<Parameters> makeParameters (Surroundings& s, juce::AudioProcessor& processor)
    {
        return std::make_unique<Parameters> (processor, s.instanceSettings, s.userSettings, s.undoManager, s.dawSyncHandler);
    }

    juce::RangedAudioParameter* findInProcessor (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() == id)
                return ranged;
        return nullptr;
    }
} // namespace

TEST (ParametersLifetimeTest, ProcessorParametersStayUsableAfterTheParameterSetIsGone)
{
    Surroundings s;
    auto processor = std::make_unique<test::TestProcessor>();
    auto parameters = makeParameters (s, *processor);
    EXPECT_GT (s.dawSyncHandler.getNumListeners(), 0);

    parameters.reset();
    EXPECT_EQ (s.dawSyncHandler.getNumListeners(), 0) << "modulators left registered with the tempo handler";

    // Hosts may still touch the processor's parameters: set them (which queues them) and read texts
    // that used to consult the parameter set.
    for (const auto* id : { "L1Osc2Freq", "L1LfoFrequency", "DelayTimeL", "L2FilterCutoff", "PhaserRate", "ChorusDpth" })
    {
        auto* parameter = findInProcessor (*processor, id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (0.3f);
        EXPECT_FALSE (parameter->getText (0.3f, 0).isEmpty()) << id;
        parameter->getValueForText ("1/4");
    }

    EXPECT_EQ (findInProcessor (*processor, "L1LfoFrequency")->getText (0.0f, 0), "0.05 Hz");
    test::MessagePump::run (50);
    s.dawSyncHandler.triggerNotification();

    processor.reset();
}

TEST (ParametersLifetimeTest, ParameterSetLetsGoOfTheMainTreeWhenTheProcessorGoesFirst)
{
    Surroundings s;
    auto processor = std::make_unique<test::TestProcessor>();
    auto parameters = makeParameters (s, *processor);
    parameters->setLocked (ids::chorus::Depth, true, 0);

    processor.reset();

    EXPECT_FALSE (parameters->hasMainTree());
    EXPECT_EQ (s.dawSyncHandler.getNumListeners(), 0) << "deleted modulators left registered with the tempo handler";
    s.dawSyncHandler.triggerNotification();

    // The internal parameters live on with the set.
    EXPECT_EQ (parameters->get (ids::chorus::Depth), nullptr);
    EXPECT_EQ (parameters->getValue (ids::chorus::Depth), 0.0f);
    ASSERT_NE (parameters->get (ids::global::SelectedLayer), nullptr);
    parameters->setLocked (ids::chorus::Depth, false, 0);
    parameters->get (ids::global::SelectedLayer)->setValueNotifyingHost (1.0f);
    EXPECT_EQ (parameters->activeLayerManager.selectedLayer.load(), 2);

    // The tree state's timer must not visit deleted parameters.
    test::MessagePump::run (250);

    parameters.reset();
}

TEST (ParametersLifetimeTest, ProcessorOwningTheParameterSetShutsDownCleanly)
{
    /** The instrument's arrangement: the tempo handler, then the parameter set, as members. */
    struct OwningProcessor : test::TestProcessor
    {
        explicit OwningProcessor (Surroundings& s)
            : parameters (*this, s.instanceSettings, s.userSettings, s.undoManager, dawSyncHandler)
        {
        }

        dsp::DawSyncHandler dawSyncHandler;
        Parameters parameters;
    };

    Surroundings s;
    auto processor = std::make_unique<OwningProcessor> (s);
    EXPECT_EQ (processor->getParameters().size(), 2418);
    processor.reset();
}
} // namespace torvane
