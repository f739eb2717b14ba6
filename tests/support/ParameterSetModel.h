#pragma once

#include "TestProcessor.h"

#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>
#include <parameters/Parameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::test
{
/** The parameter set with everything it is built on, in the order the instrument's processor builds it,
    headless. Test fixtures and harnesses derive from it. */
struct ParameterSetModel
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    dsp::DawSyncHandler dawSyncHandler;
    InstanceSettings instanceSettings;
    UserSettings userSettings;
    juce::UndoManager undoManager;
    TestProcessor processor;
    Parameters parameters { processor, instanceSettings, userSettings, undoManager, dawSyncHandler };
};
} // namespace torvane::test
