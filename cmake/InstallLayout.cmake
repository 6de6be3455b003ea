# Where `cmake --install` puts the game, below the prefix: the executable in QM_INSTALL_BINDIR and
# its read-only data in QM_INSTALL_DATADIR (a Debian package sets games and share/games/quartzmeadow).
# The executable finds its data by the path between the two (QM_DATA_FROM_EXECUTABLE), taken from
# its own place at run time, so an installed tree still runs when moved elsewhere.
include(GNUInstallDirs)
set(QM_APPLICATION_ID "com.vorn.quartzmeadow")
set(QM_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING "Folder of the executable, below the install prefix")
set(QM_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/quartzmeadow" CACHE STRING
    "Folder of the game's data, below the install prefix")
foreach(folder QM_INSTALL_BINDIR QM_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${folder}}")
    message(FATAL_ERROR "${folder} is a folder below the install prefix, not the absolute ${${folder}}")
  endif()
endforeach()
cmake_path(RELATIVE_PATH QM_INSTALL_DATADIR BASE_DIRECTORY "${QM_INSTALL_BINDIR}"
           OUTPUT_VARIABLE QM_DATA_FROM_EXECUTABLE)

# The version is the game's own constant, read from its source.
file(STRINGS "${PROJECT_SOURCE_DIR}/src/config/app/Constants.h" version_line REGEX "VERSION = \"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" QM_VERSION "${version_line}")
# The day this version was released, as its metadata and manual page give it.
set(QM_RELEASE_DATE "2026-12-15")

# The application's icon at the sizes of the desktop's icon theme, drawn by the asset generator.
set(QM_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(QM_ICON_SIZES 16 24 32 48 64 128 256 512)
list(TRANSFORM QM_ICON_SIZES PREPEND "${QM_ICON_DIR}/" OUTPUT_VARIABLE QM_ICON_FILES)
list(TRANSFORM QM_ICON_FILES APPEND ".png")
