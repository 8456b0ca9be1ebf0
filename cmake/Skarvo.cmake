# Shared build settings and the helper that turns a source folder into a library.

option(SKARVO_WERROR "Turn compiler warnings into errors" OFF)

# skarvo_flags: the warning and floating-point flags, linked privately by every
# library, program, test, benchmark and fuzz target, so none is built without them.
add_library(skarvo_flags INTERFACE)
target_compile_options(skarvo_flags INTERFACE -Wall -Wextra -Wformat=2 -Wno-format-nonliteral
  # Reproducible floating point: the same inputs give the same frames everywhere.
  # GCC 12 -O2 SLP vectorisation was seen to drop a float rounding between
  # double expressions; keep the scalar code that means what it says.
  -ffp-contract=off -fno-fast-math -fno-tree-slp-vectorize)
if(SKARVO_WERROR)
  target_compile_options(skarvo_flags INTERFACE -Werror)
endif()

if(SKARVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# skarvo_library(<name> [DEPS targets...])
# Builds every .cpp of the calling folder into skarvo_<name>. A folder without
# sources yet becomes an interface library, so the layering holds from the start.
function(skarvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(target skarvo_${name})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE skarvo_flags)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
