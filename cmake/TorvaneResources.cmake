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
