# Resources compiled into the program, as JUCE binary data in `torvane_resources` (header
# "TorvaneBinaryData.h", namespace `TorvaneBinaryData`; a file "Name.ext" becomes `Name_ext`).

# A static library `target` of JUCE binary data packed from SOURCES into DIRECTORY, with the header HEADER_NAME
# in the namespace NAMESPACE. It is packed again only when one of the files or their list changes, and its
# sources compile again only when their packed bytes change: the list is rewritten at configure time only
# when it differs, juceaide leaves an unchanged file alone, and a stamp records the packing.
# (juce_add_binary_data rewrites its list at every configure run, so every run of ./scripts/setup packed again.)
function(torvane_add_binary_data target)
    cmake_parse_arguments(arg "" "HEADER_NAME;NAMESPACE;DIRECTORY" "SOURCES" ${ARGN})
    file(MAKE_DIRECTORY "${arg_DIRECTORY}")
    set(input_list "${arg_DIRECTORY}/input_file_list")
    list(JOIN arg_SOURCES "\n" input_text)
    file(CONFIGURE OUTPUT "${input_list}" CONTENT "${input_text}\n" @ONLY)

    set(packed "${arg_DIRECTORY}/${arg_HEADER_NAME}")
    list(LENGTH arg_SOURCES count)
    foreach(index RANGE 1 ${count})
        list(APPEND packed "${arg_DIRECTORY}/BinaryData${index}.cpp")
    endforeach()

    set(stamp "${arg_DIRECTORY}/packed.stamp")
    add_custom_command(
        OUTPUT "${stamp}"
        BYPRODUCTS ${packed}
        COMMAND juce::juceaide binarydata "${arg_NAMESPACE}" "${arg_HEADER_NAME}" "${arg_DIRECTORY}" "${input_list}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS "${input_list}" ${arg_SOURCES}
        COMMENT "Packing ${target}"
        VERBATIM)
    add_custom_target(${target}_packing DEPENDS "${stamp}")

    add_library(${target} STATIC ${packed})
    add_dependencies(${target} ${target}_packing)
    target_include_directories(${target} INTERFACE "${arg_DIRECTORY}")
    target_compile_features(${target} PRIVATE cxx_std_17)
endfunction()

torvane_add_binary_data(torvane_resources
    HEADER_NAME TorvaneBinaryData.h
    NAMESPACE TorvaneBinaryData
    DIRECTORY "${CMAKE_BINARY_DIR}/resource_data"
    SOURCES
        "${CMAKE_SOURCE_DIR}/resources/reverb/Slapback.xml"
        "${CMAKE_SOURCE_DIR}/resources/reverb/Small.xml"
        "${CMAKE_SOURCE_DIR}/resources/reverb/Medium.xml"
        "${CMAKE_SOURCE_DIR}/resources/reverb/Large.xml"
        "${CMAKE_SOURCE_DIR}/resources/reverb/Huge.xml")

target_link_libraries(torvane_engine PRIVATE torvane_resources)

# The one typeface of editor and artwork: Liberation Sans (metrics of Helvetica, SIL Open Font License),
# regular, bold and italic, read from the system's fonts-liberation2 at build time; no copy lives in the
# repository.
find_file(TORVANE_FONT_REGULAR LiberationSans-Regular.ttf
    PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation NO_DEFAULT_PATH)
find_file(TORVANE_FONT_BOLD LiberationSans-Bold.ttf
    PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation NO_DEFAULT_PATH)
find_file(TORVANE_FONT_ITALIC LiberationSans-Italic.ttf
    PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation NO_DEFAULT_PATH)
if(NOT TORVANE_FONT_REGULAR OR NOT TORVANE_FONT_BOLD OR NOT TORVANE_FONT_ITALIC)
    message(FATAL_ERROR "Liberation Sans not found: install the Debian package fonts-liberation2")
endif()

# The editor's binary data `BinaryData` (header "BinaryData.h"): the typeface, every icon SVG in
# resources/icons (drop a file in, it is picked up), the application icon the stand-alone window shows and
# the logos that torvane-skin draws at build time (drawn again when the tool changes; what is packed from them
# compiles again only when their bytes change).
file(GLOB TORVANE_ICON_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/icons/*.svg")
list(SORT TORVANE_ICON_FILES)

set(torvane_logo_dir "${CMAKE_BINARY_DIR}/logos")
set(TORVANE_LOGO_FILES "${torvane_logo_dir}/KVwhite.png" "${torvane_logo_dir}/KVgrey.png" "${torvane_logo_dir}/KVsettings.png")
add_custom_command(
    OUTPUT ${TORVANE_LOGO_FILES}
    COMMAND torvane-skin --logos "${torvane_logo_dir}"
    DEPENDS torvane-skin
    COMMENT "Drawing the logos"
    VERBATIM)

torvane_add_binary_data(BinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    DIRECTORY "${CMAKE_BINARY_DIR}/binary_data"
    SOURCES
        "${TORVANE_FONT_REGULAR}" "${TORVANE_FONT_BOLD}" "${TORVANE_FONT_ITALIC}" ${TORVANE_ICON_FILES}
        "${CMAKE_SOURCE_DIR}/resources/app/torvane.svg" ${TORVANE_LOGO_FILES})
if(TARGET torvane_gui)
    target_link_libraries(torvane_gui PUBLIC BinaryData)
endif()
