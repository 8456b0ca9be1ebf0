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
# Headers are included as "<folder>/<file>.h". Each library offers only its own
# folder for that, through an include root in the build tree that holds one
# link to it; a library sees the folders of the libraries it links and no
# others, so including a header of a higher layer fails to compile.
function(skarvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(target skarvo_${name})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE skarvo_flags)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
