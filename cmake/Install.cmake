# Installing Dorvane for one user, and its desktop integration.
#
# The default prefix is ~/.local, a portable install: "Dorvan.ini" lives beside the program,
# in a folder the user can write (a program under /usr keeps each user's settings in
# ~/.config/dorvane instead, as the Debian package does). The real binary goes to lib/dorvane/
# (its settings file lands there too), bin/dorvane links to it, and the desktop entry, the icons,
# the AppStream metainfo and the manual page go where desktops look for them under the prefix.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install prefix" FORCE)
endif()

if(NOT TARGET dorvane)
    return()
endif()

set(DORVANE_APP_ID org.dorvane.Dorvane)
set(_data ${CMAKE_SOURCE_DIR}/data)

# Every shared library the program uses is a system one, so it needs no run path. Otherwise the
# build tree's binary gets an empty run path padded for rewriting at install, which makes the
# loader look for Qt in the current folder first (slower, and unsafe), and the installed one
# Qt's default $ORIGIN run path, a search of the program's own folder before the system's.
set_target_properties(dorvane PROPERTIES INSTALL_RPATH "" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS dorvane RUNTIME DESTINATION lib/dorvane)

foreach(size 16 24 32 48)
    install(FILES ${_data}/icons/dorvane-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME dorvane.png)
endforeach()
install(FILES ${_data}/dorvane.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_data}/${DORVANE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_data}/dorvane.1 DESTINATION share/man/man1)

# The link and the desktop entry are made at install time, so that `cmake --install --prefix`
# and DESTDIR are honoured; both are recorded in install_manifest.txt for uninstalling (like
# every installed file, without DESTDIR).
install(CODE [[
    set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    file(MAKE_DIRECTORY "${_root}/bin")
    file(CREATE_LINK ../lib/dorvane/dorvane "${_root}/bin/dorvane" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/bin/dorvane")
    message(STATUS "Installing: ${_root}/bin/dorvane -> ../lib/dorvane/dorvane")

    # Exec names the installed program by its full path, so the entry works without ~/.local/bin
    # on PATH; a path that would need quoting in a desktop entry falls back to the PATH lookup.
    set(_exec "${CMAKE_INSTALL_PREFIX}/bin/dorvane")
    if(NOT _exec MATCHES "^[A-Za-z0-9/._+-]+$")
        set(_exec dorvane)
    endif()
]])
install(CODE "set(_desktop_in \"${_data}/${DORVANE_APP_ID}.desktop.in\")
    set(_desktop share/applications/${DORVANE_APP_ID}.desktop)")
install(CODE [[
    file(READ "${_desktop_in}" _entry)
    string(REPLACE "@DORVANE_EXEC@" "${_exec}" _entry "${_entry}")
    file(WRITE "${_root}/${_desktop}" "${_entry}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${_desktop}")
    message(STATUS "Installing: ${_root}/${_desktop}")
]])
