// libFuzzer harnesses that follow a file past its reader into what the instrument does with it, on one
// processor built once under a private home. One source, three programs (TORVANE_FUZZ_ACTION):
//   layout      the input is a controller layout's tree (JUCE's binary form): validated and applied as the
//               editor's menu does, played with controllers, undone
//   patch-load  the input is a patch file: loaded as the browser loads a chosen patch, then played
//   library     the input is the patch library's tree (binary form): read as at start-up
// The trees are compressed here, so the fuzzer works on their structure; the size-scaling recipe
// (FuzzScaling.h) reaches the kinds' caps.
#include "FuzzScaling.h"

#include <PluginProcessor.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/utils/KV_BoundedRead.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <midi/MidiCCManager.h>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace
{
namespace bounded = kelvra::bounded;

struct Instrument
{
    Instrument()
    {
        // Every per-user file below a private folder, so no run reads or writes the user's own.
        home =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvane-fuzz-" + juce::String (::getpid()));
        home.deleteRecursively();
        for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            ::setenv (variable, home.getChildFile (variable).getFullPathName().toRawUTF8(), 1);

        // Only the user's own (empty) patch folder: no factory patch is read at start.
        juce::ValueTree list ("GlobalDirectoryList");
        list.setProperty ("Dir0", torvane::utils::paths::getUserPatchFolder().getFullPathName(), nullptr);
        juce::ValueTree browserState ("VORN_Props");
        browserState.appendChild (list, nullptr);
        juce::ValueTree props ("props");
        props.appendChild (browserState, nullptr);
        KV_GzipHandler::writeValueTreeToFile (props, torvane::utils::paths::getPluginPropertiesFile());

        processor = std::make_unique<PluginProcessor>();
        processor->prepareToPlay (48000.0, blockSize);
        audio.setSize (2, blockSize);
    }

    /** One block with a controller message on each of the first controllers. */
    void play()
    {
        juce::MidiBuffer midi;
        for (int cc = 0; cc < 8; ++cc)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 64 + cc), cc);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor->processBlock (audio, midi);
        processor->parameters.midiCCManager->handlePendingCalls();
    }

    static constexpr int blockSize = 256;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home;
    std::unique_ptr<PluginProcessor> processor;
    juce::AudioBuffer<float> audio;
};

Instrument* instrument = nullptr;

/** The binary tree as the instrument stores it: a zlib stream. */
void writeCompressed (const std::vector<juce::uint8>& tree, const juce::File& file)
{
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed, 1, 0);
        zip.write (tree.data(), tree.size());
    }
    file.getParentDirectory().createDirectory();
    file.replaceWithData (compressed.getData(), compressed.getDataSize());
}

std::size_t contentCap (bounded::FileKind kind)
{
    return bounded::limitsOf (kind).contentBytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    instrument = new Instrument();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& processor = *instrument->processor;

#if TORVANE_FUZZ_ACTION == 1 // layout
    const auto input = torvane::fuzz::expand (data, size, contentCap (bounded::FileKind::controllerLayout));
    auto& manager = *processor.parameters.midiCCManager;
    const auto file = torvane::utils::paths::getControllerLayoutsFolder().getChildFile ("Fuzz.kvcc");
    writeCompressed (input, file);
    if (const auto layout = manager.validateFile (file); layout.isValid() && manager.applyLayout (layout).wasOk())
    {
        instrument->play();
        manager.getCCNumberForParam ("FilterCutoff");
        processor.undoManager.undo();
    }
    manager.removeAllMappings();
#elif TORVANE_FUZZ_ACTION == 2 // patch-load
    const auto input =
        torvane::fuzz::expand (data, size, static_cast<std::size_t> (bounded::limitsOf (bounded::FileKind::patch).fileBytes));
    const auto file = torvane::utils::paths::getUserPatchFolder().getChildFile ("Fuzz.xml");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (input.data(), input.size());
    if (processor.patchManager.handlePatchLoad (file.getFullPathName()))
        instrument->play();
#elif TORVANE_FUZZ_ACTION == 3 // library
    // Recipes stop at the properties file's inflated cap: a library of the library's own (256 MB) takes
    // longer than the timeout under the sanitizer whatever the reader does.
    const auto input = torvane::fuzz::expand (data, size, contentCap (bounded::FileKind::properties));
    auto& library = processor.patchManager.getLibraryManager();
    writeCompressed (input, library.libraryFile);
    library.populateVTFromFile();
    library.mdLib.getNumChildren();
#else
    #error "TORVANE_FUZZ_ACTION must name the harness's action"
#endif

    processor.undoManager.clearUndoHistory();
    return 0;
}
