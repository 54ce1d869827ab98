# Dear ImGui 1.86 compiled into the program with our own configuration: 32-bit
# characters (the emoji we draw lie beyond U+FFFF) and the FreeType rasteriser.
if(NOT EXISTS "${KORVANE_IMGUI_DIR}/imgui.cpp")
  message(FATAL_ERROR "Dear ImGui not found in ${KORVANE_IMGUI_DIR}; run scripts/setup")
endif()
# Exactly 1.86: the widgets, layout and keyboard navigation use imgui_internal.h,
# whose contents change from version to version.
file(STRINGS "${KORVANE_IMGUI_DIR}/imgui.h" _imgui_version REGEX "^#define IMGUI_VERSION_NUM +[0-9]+")
if(NOT _imgui_version MATCHES " 18600$")
  message(FATAL_ERROR "Dear ImGui 1.86 is needed; ${KORVANE_IMGUI_DIR}/imgui.h says: ${_imgui_version}")
endif()
find_package(Freetype REQUIRED)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
find_package(OpenGL REQUIRED)

set(_im "${KORVANE_IMGUI_DIR}")
set(KORVANE_IMGUI_CORE_SOURCES
  ${_im}/imgui.cpp ${_im}/imgui_draw.cpp ${_im}/imgui_tables.cpp ${_im}/imgui_widgets.cpp
  ${_im}/misc/freetype/imgui_freetype.cpp ${_im}/misc/cpp/imgui_stdlib.cpp)

# korvane_imgui(name [sources...]): the ImGui core with our configuration plus
# the extra sources given (the backends, for the program).
function(korvane_imgui name)
  add_library(${name} STATIC ${KORVANE_IMGUI_CORE_SOURCES} ${ARGN})
  target_include_directories(${name} SYSTEM PUBLIC ${_im} ${_im}/backends ${_im}/misc/freetype ${_im}/misc/cpp)
  target_compile_definitions(${name} PUBLIC IMGUI_USE_WCHAR32 IMGUI_ENABLE_FREETYPE IMGUI_DISABLE_OBSOLETE_FUNCTIONS)
  target_compile_options(${name} PRIVATE -w)
  target_link_libraries(${name} PUBLIC Freetype::Freetype)
  if(KORVANE_TEST_HOOKS)
    # ImGui's own checks end the process as a broken rule does (src/ui/imgui_config.h).
    target_compile_definitions(${name} PUBLIC IMGUI_USER_CONFIG="ui/imgui_config.h")
    target_link_libraries(${name} PUBLIC korvane_core)
  endif()
endfunction()

korvane_imgui(imgui ${_im}/backends/imgui_impl_glfw.cpp ${_im}/backends/imgui_impl_opengl3.cpp)
# The OpenGL backend's own loader declares what the system's GL header (read by
# the GLFW backend) declares differently: it is compiled on its own.
set_source_files_properties(${_im}/backends/imgui_impl_opengl3.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_link_libraries(imgui PUBLIC PkgConfig::GLFW OpenGL::GL ${CMAKE_DL_LIBS})
if(KORVANE_TEST_HOOKS)
  # Item hooks, so a test build of the program can report its widgets.
  target_compile_definitions(imgui PUBLIC IMGUI_ENABLE_TEST_ENGINE)
  target_sources(imgui PRIVATE ${CMAKE_SOURCE_DIR}/src/ui/item_hooks.cpp)
  target_include_directories(imgui PRIVATE ${CMAKE_SOURCE_DIR}/src)
endif()
