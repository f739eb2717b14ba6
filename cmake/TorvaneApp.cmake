# The stand-alone application: a thin program over the GUI library, installed with a freedesktop desktop
# entry and icon.

if(TARGET torvane_gui)
    add_executable(Torvane "${CMAKE_SOURCE_DIR}/instrument/StandaloneApp.cpp")
    target_link_libraries(Torvane PRIVATE torvane_gui torvane_warnings)
    # The factory data the application reads when run from the build tree.
    add_dependencies(Torvane torvane_factory_patches)
    if(TARGET torvane_artwork)
        add_dependencies(Torvane torvane_artwork)
    endif()

    include(GNUInstallDirs)
    install(TARGETS Torvane RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    install(FILES "${CMAKE_SOURCE_DIR}/resources/app/torvane.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${CMAKE_SOURCE_DIR}/resources/app/torvane.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endif()
