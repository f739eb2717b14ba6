#include <engine/EngineBinding.h>
#include <engine/GlobalTuningProvider.h>
#include <engine/ModulationDestinations.h>
#include <engine/Synth.h>

#include <constants/ParameterIds.h>
#include <parameters/XmoddedParameter.h>

#include "support/ParameterSetModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace torvane::synth
{
namespace
{
    namespace ids = parameter::ids;

    struct EngineBinding : test::ParameterSetModel, testing::Test
    {
        juce::String idOf (const ParameterBase& bound) const
        {
            for (auto* parameter : processor.getParameters())
                if (dynamic_cast<const ParameterBase*> (parameter) == &bound)
                    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                        return withId->getParameterID();

            return {};
        }
    };
} // namespace

// Building a layer resolves every binding of the layer, its ten voices, its expression sources and the
// modulation tables; any ID that does not answer throws here rather than reading 0 while playing.
TEST_F (EngineBinding, EveryEngineBindingResolvesForBothLayers)
{
    GlobalTuningProvider tuning;
    const ModulationDestinations destinations { parameters };

    for (const auto layer : { Parameters::Enums::A, Parameters::Enums::B })
        EXPECT_NO_THROW (Synth (parameters, dawSyncHandler, instanceSettings, userSettings, destinations, layer, tuning))
            << "layer " << layer;
}

TEST_F (EngineBinding, APerLayerIdBindsThatLayersCopyAndAGlobalIdItself)
{
    EXPECT_EQ (idOf (bindParameter (parameters, ids::filter::Cutoff, 1)), "L1FilterCutoff");
    EXPECT_EQ (idOf (bindParameter (parameters, ids::filter::Cutoff, 2)), "L2FilterCutoff");
    EXPECT_EQ (idOf (bindParameter (parameters, ids::layers::Mode, 2)), "LayerMode");
}

TEST_F (EngineBinding, AMissingIdAMissingLayerOrAMisplacedRowFailsAtOnce)
{
    EXPECT_THROW (bindParameter (parameters, "NoSuchParameter", 1), std::logic_error);
    // "0 = the edited layer" is the editor's; the engine must say which layer it plays.
    EXPECT_THROW (bindParameter (parameters, ids::filter::Cutoff, 0), std::logic_error);
    EXPECT_THROW (bindParameter (parameters, ids::filter::Cutoff, 3), std::logic_error);

    const std::array<BindingRow, 2> swapped { { { 1, ids::filter::Cutoff }, { 0, ids::filter::Resonance } } };
    EXPECT_THROW (resolveBindings<ParameterBase> (parameters, swapped, 1), std::logic_error);

    // A switch is no per-voice modulated parameter.
    const std::array<BindingRow, 1> wrongKind { { { 0, ids::osc1::Sawtooth } } };
    EXPECT_THROW (resolveBindings<XmoddedParameterPoly> (parameters, wrongKind, 1), std::logic_error);
}

TEST_F (EngineBinding, ASwitchWithOneIdPerLayerTakesLayerBsOnLayerB)
{
    const std::array<BindingRow, 1> delay { { { 0, ids::fx::DelayEnableA, &ids::fx::DelayEnableB } } };

    EXPECT_EQ (idOf (*resolveBindings<ParameterBase> (parameters, delay, 1)[0]), "FxDelayEnableA");
    EXPECT_EQ (idOf (*resolveBindings<ParameterBase> (parameters, delay, 2)[0]), "FxDelayEnableB");
}
} // namespace torvane::synth
