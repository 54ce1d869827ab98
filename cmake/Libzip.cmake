# libzip as the target korvane_libzip, linked statically everywhere. On Linux
# its package name carries a soname that differs between the Debian releases
# the .deb installs on (libzip4, libzip5), so it is built here from Debian's
# source package, which scripts/setup unpacks, with deflate (zlib) alone: that
# is all a JAR or a natives archive uses. The Windows build takes the static
# library scripts/windows-libraries made.
if(WIN32)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
  add_library(korvane_libzip ALIAS PkgConfig::LIBZIP)
  return()
endif()
if(NOT EXISTS "${KORVANE_LIBZIP_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "libzip's sources not found in ${KORVANE_LIBZIP_DIR}; run scripts/setup")
endif()
include(ExternalProject)
find_package(ZLIB REQUIRED)
set(_zip_prefix "${CMAKE_BINARY_DIR}/libzip")
set(_zip_library "${_zip_prefix}/lib/libzip.a")
ExternalProject_Add(libzip_static
  SOURCE_DIR "${KORVANE_LIBZIP_DIR}"
  BINARY_DIR "${_zip_prefix}/build"
  INSTALL_DIR "${_zip_prefix}"
  CMAKE_ARGS
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_OSSFUZZ=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  BUILD_BYPRODUCTS "${_zip_library}"
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
# The imported target's header folder has to exist when the build is configured.
file(MAKE_DIRECTORY "${_zip_prefix}/include")
add_library(korvane_libzip STATIC IMPORTED GLOBAL)
set_target_properties(korvane_libzip PROPERTIES
  IMPORTED_LOCATION "${_zip_library}"
  INTERFACE_INCLUDE_DIRECTORIES "${_zip_prefix}/include"
  INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
add_dependencies(korvane_libzip libzip_static)
