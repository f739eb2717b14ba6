# Resources compiled into the program, as JUCE binary data in `torvane_resources` (header
# "TorvaneBinaryData.h", namespace `TorvaneBinaryData`; a file "Name.ext" becomes `Name_ext`).

set(TORVANE_RESOURCE_FILES
    "${CMAKE_SOURCE_DIR}/resources/reverb/Slapback.xml"
    "${CMAKE_SOURCE_DIR}/resources/reverb/Small.xml"
    "${CMAKE_SOURCE_DIR}/resources/reverb/Medium.xml"
    "${CMAKE_SOURCE_DIR}/resources/reverb/Large.xml"
    "${CMAKE_SOURCE_DIR}/resources/reverb/Huge.xml")

juce_add_binary_data(torvane_resources
    HEADER_NAME TorvaneBinaryData.h
    NAMESPACE TorvaneBinaryData
    SOURCES ${TORVANE_RESOURCE_FILES})

# JUCE regenerates only when the list of files changes; an edited file must rebuild too.
set(torvane_resource_dir "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_torvane_resources/JuceLibraryCode")
add_custom_command(OUTPUT "${torvane_resource_dir}/TorvaneBinaryData.h" APPEND DEPENDS ${TORVANE_RESOURCE_FILES})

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
# the logos that torvane-skin draws at build time.
# juce_add_binary_data wants every file present at configure time, so the logos need a command of our own.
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

set(TORVANE_BINARY_DATA_FILES
    "${TORVANE_FONT_REGULAR}" "${TORVANE_FONT_BOLD}" "${TORVANE_FONT_ITALIC}" ${TORVANE_ICON_FILES} "${CMAKE_SOURCE_DIR}/resources/app/torvane.svg"
    ${TORVANE_LOGO_FILES})

set(torvane_binary_data_dir "${CMAKE_BINARY_DIR}/binary_data")
file(MAKE_DIRECTORY "${torvane_binary_data_dir}")
list(JOIN TORVANE_BINARY_DATA_FILES "\n" torvane_binary_data_list)
file(WRITE "${torvane_binary_data_dir}/input_file_list" "${torvane_binary_data_list}\n")

set(torvane_binary_data_outputs "${torvane_binary_data_dir}/BinaryData.h")
list(LENGTH TORVANE_BINARY_DATA_FILES torvane_binary_data_count)
foreach(index RANGE 1 ${torvane_binary_data_count})
    list(APPEND torvane_binary_data_outputs "${torvane_binary_data_dir}/BinaryData${index}.cpp")
endforeach()

add_custom_command(
    OUTPUT ${torvane_binary_data_outputs}
    COMMAND juce::juceaide binarydata BinaryData BinaryData.h "${torvane_binary_data_dir}" "${torvane_binary_data_dir}/input_file_list"
    DEPENDS "${torvane_binary_data_dir}/input_file_list" ${TORVANE_BINARY_DATA_FILES}
    COMMENT "Packing the typeface, icons and logos"
    VERBATIM)

add_library(BinaryData STATIC ${torvane_binary_data_outputs})
target_include_directories(BinaryData INTERFACE "${torvane_binary_data_dir}")
target_compile_features(BinaryData PRIVATE cxx_std_17)
if(TARGET torvane_gui)
    target_link_libraries(torvane_gui PUBLIC BinaryData)
endif()
