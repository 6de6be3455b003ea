# Debian's hardening, as dpkg-buildflags gives it with DEB_BUILD_MAINT_OPTIONS=hardening=+all, on
# every build without the sanitizers, written out so that the build needs no dpkg: fortified libc
# calls (in the optimised builds, the only ones where glibc fortifies), a strong stack protector,
# stack clash and control-flow protection, format strings that are not literals refused, a
# position-independent executable, and relocations read-only after immediate binding (full RELRO).
# The tests run on the same code as the package ships. The sanitizer build goes without: glibc's
# fortified calls bypass AddressSanitizer's interceptors, and it checks every access itself.
option(QM_HARDEN "Build with Debian's hardening flags (not with QM_SANITIZE)" ON)
if(QM_HARDEN AND NOT QM_SANITIZE)
  add_compile_definitions("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>")
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat
                      -Werror=format-security -fPIE)
  add_link_options(-pie LINKER:-z,relro LINKER:-z,now)
endif()

# A Release build is the same bytes from whatever folder it is made in: paths into the source and
# build folders are written relative to them (debug information, __FILE__). The build folder comes
# last, so that it is taken first where it lies inside the source folder.
add_compile_options("$<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                    "$<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
