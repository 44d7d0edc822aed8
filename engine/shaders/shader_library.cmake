# orvelune_add_shader_library(<target> NAMESPACE <ns> FUNCTION <name> SOURCES <files…>)
#
# Compiles each GLSL 4.50 kernel (.comp, .vert, .frag) to SPIR-V, validates it,
# checks its declared bindings against what the SPIR-V uses and embeds the lot
# as a static library whose header <target>/<name>.h declares
# `const orvelune::gpu::ShaderLibrary& <ns>::<name>()`.
include_guard(GLOBAL)

find_program(ORVELUNE_GLSLANG glslangValidator REQUIRED)
find_program(ORVELUNE_SPIRV_VAL spirv-val REQUIRED)

add_executable(orvelune_embed_spirv ${CMAKE_CURRENT_LIST_DIR}/tools/embed_spirv.cpp)
set(ORVELUNE_SHADER_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/include CACHE INTERNAL "")

function(orvelune_add_shader_library target)
  cmake_parse_arguments(S "" "NAMESPACE;FUNCTION" "SOURCES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(MAKE_DIRECTORY ${out}/include/${target})
  set(pairs)
  set(spirv_files)
  foreach(source ${S_SOURCES})
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(name ${source} NAME)
    set(spv ${out}/${name}.spv)
    add_custom_command(
      OUTPUT ${spv}
      COMMAND ${ORVELUNE_GLSLANG} --quiet --target-env vulkan1.2
              -I${ORVELUNE_SHADER_INCLUDE_DIR} --depfile ${spv}.d -o ${spv} ${source}
      COMMAND ${ORVELUNE_SPIRV_VAL} --target-env vulkan1.2 ${spv}
      DEPENDS ${source}
      DEPFILE ${spv}.d
      COMMENT "Compiling kernel ${name}"
      VERBATIM)
    list(APPEND pairs ${source} ${spv})
    list(APPEND spirv_files ${spv})
  endforeach()
  set(cpp ${out}/${S_FUNCTION}.cpp)
  set(header ${out}/include/${target}/${S_FUNCTION}.h)
  add_custom_command(
    OUTPUT ${cpp} ${header}
    COMMAND orvelune_embed_spirv --namespace ${S_NAMESPACE} --function ${S_FUNCTION}
            --cpp ${cpp} --header ${header} ${pairs}
    DEPENDS orvelune_embed_spirv ${spirv_files} ${S_SOURCES}
    COMMENT "Embedding shader library ${target}"
    VERBATIM)
  add_library(${target} STATIC ${cpp} ${header})
  target_include_directories(${target} PUBLIC ${out}/include)
  target_link_libraries(${target} PUBLIC orvelune_gpu_layer)
endfunction()
