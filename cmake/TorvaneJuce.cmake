# JUCE's modules compiled once into one static library. Every target of ours links
# `torvane_juce` and sees JUCE's headers, defines and system libraries through it.

add_library(torvane_juce_config INTERFACE)
target_compile_definitions(torvane_juce_config INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="Torvane"
    JUCE_ALSA=1
    # Tests and torvane-snapshot pump messages with runDispatchLoopUntil, which needs it; the instrument runs no modal loop.
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

add_library(torvane_juce STATIC)
target_link_libraries(torvane_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_basics
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_gui_basics
        juce::juce_graphics
        juce::juce_data_structures
        juce::juce_events
        juce::juce_core
    PUBLIC
        torvane_juce_config
        juce::juce_recommended_config_flags
        # Debian's juce_graphics decodes images with the system libpng and libjpeg, which its module
        # metadata does not list.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# The module targets are INTERFACE libraries that would compile JUCE into every consumer;
# consumers get only their include paths and defines, from this one library.
target_include_directories(torvane_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:torvane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(torvane_juce INTERFACE
    $<TARGET_PROPERTY:torvane_juce,COMPILE_DEFINITIONS>)
set_target_properties(torvane_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# Warnings for our own code only.
add_library(torvane_warnings INTERFACE)
target_compile_options(torvane_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
