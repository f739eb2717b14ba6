# Two libraries of our own:
#   torvane_engine - constants, parameter model, engine, processor and patch state; no GUI code,
#                    so tests, tools and benchmarks link it headless.
#   torvane_gui    - editor, controls, panels, browser views and the stand-alone host.
# Sources are found by folder: a file belongs to the GUI library when it lives in one of the
# GUI folders below, to the engine library otherwise.

set(TORVANE_GUI_PATH_REGEX
    "/modules/KV_Shared_Lib/(gui|standalone|vorn/views)/|/instrument/(gui|browser)/|/instrument/PluginEditor\\.")

file(GLOB_RECURSE TORVANE_ALL_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/modules/*.cpp"
    "${CMAKE_SOURCE_DIR}/modules/*.h"
    "${CMAKE_SOURCE_DIR}/instrument/*.cpp"
    "${CMAKE_SOURCE_DIR}/instrument/*.h")

set(TORVANE_ENGINE_SOURCES "")
set(TORVANE_GUI_SOURCES "")
foreach(source IN LISTS TORVANE_ALL_SOURCES)
    if(source MATCHES "${TORVANE_GUI_PATH_REGEX}")
        list(APPEND TORVANE_GUI_SOURCES "${source}")
    else()
        list(APPEND TORVANE_ENGINE_SOURCES "${source}")
    endif()
endforeach()

add_library(torvane_engine STATIC ${TORVANE_ENGINE_SOURCES})
target_include_directories(torvane_engine PUBLIC
    "${CMAKE_SOURCE_DIR}/modules"
    "${CMAKE_SOURCE_DIR}/instrument")
# The archive's PNG images are decoded through libpng directly (JUCE 7.0.5's loader cannot survive a damaged one).
find_package(PNG REQUIRED)
target_link_libraries(torvane_engine
    PUBLIC torvane_juce
    PRIVATE torvane_warnings PNG::PNG)

if(TORVANE_GUI_SOURCES)
    add_library(torvane_gui STATIC ${TORVANE_GUI_SOURCES})
    target_link_libraries(torvane_gui
        PUBLIC torvane_engine
        PRIVATE torvane_warnings)
endif()

# Factory data (image archive, factory patches): installed under the prefix's share folder, or made in the
# build tree's share/torvane by the build itself.
include(GNUInstallDirs)
target_compile_definitions(torvane_engine PRIVATE
    TORVANE_INSTALL_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/torvane"
    TORVANE_BUILD_DIR="${CMAKE_BINARY_DIR}")

# The factory patches the build places beside the image archive (the archive installs with its tool).
install(DIRECTORY "${CMAKE_BINARY_DIR}/share/torvane/Patches"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/torvane"
    OPTIONAL)
