# `make package`: a Debian package of the program. It installs under
# /usr/lib/merdiva_edu_app (the program and data/app.so beside it, as the
# program expects), a launcher in /usr/bin, a desktop entry that also handles
# merdiva: links, the icon in the hicolor theme, and declares the packages it
# needs at run time as computed when the package is made (package_dependencies.cmake).

if(WIN32)
    # Windows: the program folder as the program expects it, ready for an
    # installer (README, "Windows"): the program, data/app.so, the Qt runtime
    # and QML modules that windeployqt copies, and the video engine's DLL with
    # the libraries it loads.
    set(MERDIVA_MPV_DLL "" CACHE FILEPATH "libmpv-2.dll to ship beside the program")
    install(TARGETS merdiva_edu_app RUNTIME DESTINATION .)
    install(TARGETS app RUNTIME DESTINATION data LIBRARY DESTINATION data)
    if(MERDIVA_MPV_DLL)
        install(FILES ${MERDIVA_MPV_DLL} DESTINATION .)
    endif()
    set(deploy_arguments --release --no-translations
        --qmldir "${PROJECT_SOURCE_DIR}/app" --qmldir "${PROJECT_SOURCE_DIR}/host")
    find_program(MERDIVA_WINDEPLOYQT windeployqt HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
    if(NOT MERDIVA_WINDEPLOYQT)
        # A cross build's Qt comes without windeployqt (qttools): our stand-in lays
        # the folder out alike, taking the DLLs from Qt, the libraries found by
        # pkg-config, the video engine's folder and the compiler's runtime.
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
            OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
            OUTPUT_VARIABLE winpthread OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        set(dll_dirs ${SQLITE3_PREFIX}/bin ${ZLIB_PREFIX}/bin)
        if(MERDIVA_MPV_DLL)
            get_filename_component(mpv_dir ${MERDIVA_MPV_DLL} DIRECTORY)
            list(APPEND dll_dirs ${mpv_dir})
        endif()
        get_filename_component(libgcc_dir ${libgcc} DIRECTORY)
        get_filename_component(winpthread_dir ${winpthread} DIRECTORY)
        list(APPEND dll_dirs ${libgcc_dir} ${winpthread_dir})
        list(REMOVE_DUPLICATES dll_dirs)
        set(MERDIVA_WINDEPLOYQT bash ${PROJECT_SOURCE_DIR}/scripts/windows/deploy-qt.sh)
        list(APPEND deploy_arguments --qt "${QT6_INSTALL_PREFIX}")
        foreach(dir IN LISTS dll_dirs)
            list(APPEND deploy_arguments --dll-dir "${dir}")
        endforeach()
    endif()
    list(JOIN MERDIVA_WINDEPLOYQT "\" \"" deploy_command)
    list(JOIN deploy_arguments "\" \"" deploy_command_arguments)
    install(CODE "execute_process(COMMAND \"${deploy_command}\" \"${deploy_command_arguments}\"
        \"\${CMAKE_INSTALL_PREFIX}/merdiva_edu_app.exe\" COMMAND_ERROR_IS_FATAL ANY)")
    # The installer's recipe (NSIS), for `make windows-package`.
    set(MERDIVA_ICON_ICO ${MERDIVA_ICON_DIR}/merdiva_edu_app.ico)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/merdiva.nsi.in ${CMAKE_BINARY_DIR}/merdiva.nsi @ONLY)
    return()
endif()

set(MERDIVA_INSTALL_DIR lib/merdiva_edu_app)
set(MERDIVA_DOC_DIR share/doc/merdiva-edu-app)

install(TARGETS merdiva_edu_app RUNTIME DESTINATION ${MERDIVA_INSTALL_DIR})
install(TARGETS app LIBRARY DESTINATION ${MERDIVA_INSTALL_DIR}/data)

# The launcher: a link, so the program still finds data/ beside its real path.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
file(CREATE_LINK ../lib/merdiva_edu_app/merdiva_edu_app ${CMAKE_BINARY_DIR}/package/merdiva_edu_app SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/package/merdiva_edu_app DESTINATION bin)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/merdiva-academy.desktop DESTINATION share/applications)
foreach(size ${MERDIVA_ICON_THEME_SIZES})
    install(FILES ${MERDIVA_ICON_DIR}/${size}/merdiva_edu_app.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/host/icon/merdiva_edu_app.svg DESTINATION share/icons/hicolor/scalable/apps)

# Debian's documentation: the copyright, the changelog and the manual page,
# compressed as the policy asks.
find_program(MERDIVA_GZIP gzip REQUIRED)
foreach(text changelog merdiva_edu_app.1)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/${text}.gz
        COMMAND ${MERDIVA_GZIP} -9n -c ${CMAKE_CURRENT_LIST_DIR}/${text} > ${CMAKE_BINARY_DIR}/package/${text}.gz
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${text} VERBATIM)
endforeach()
add_custom_target(merdiva_package_docs ALL
    DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz ${CMAKE_BINARY_DIR}/package/merdiva_edu_app.1.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_SOURCE_DIR}/app/assets/fonts/OFL.txt
              ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${MERDIVA_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/package/merdiva_edu_app.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME merdiva-edu-app)
set(CPACK_PACKAGE_VERSION ${MERDIVA_VERSION_TEXT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Merdiva desktop client team <desktop@merdiva.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Merdiva Academy learning platform")
set(CPACK_PACKAGE_DESCRIPTION "Students sign in with their mobile number, watch the video lessons of\ntheir courses, download PDF lessons, read their notifications and recover\na forgotten password. Arabic and English.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Links and PDFs open in the desktop's default programs through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
# Directories and files owned by root whatever the building user is.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What the shared libraries do not show: the QML modules and Qt plug-ins the
# program loads at run time, resolved to their packages when cpack runs.
set(MERDIVA_PACKAGE_QML_SOURCES ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/host)
set(MERDIVA_QT_PLUGINS_DIR ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
set(MERDIVA_QT_QML_DIR ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML})
pkg_get_variable(MERDIVA_MPV_LIBDIR mpv libdir)
set(MERDIVA_MPV_LIBRARY ${MERDIVA_MPV_LIBDIR}/libmpv.so.2)
set(MERDIVA_QML_IMPORT_SCANNER ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}/qmlimportscanner)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_dependencies.cmake.in ${CMAKE_BINARY_DIR}/package/dependencies.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package/dependencies.cmake)
include(CPack)
