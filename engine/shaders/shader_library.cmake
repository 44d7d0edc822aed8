# orvelune_add_shader_library(<target> NAMESPACE <ns> FUNCTION <name> SOURCES <files…>
#                             [FRAGMENT_TWINS <kernels…>] [UNROLLED <kernels…>])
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

# One shader compiled to `spv` and validated; the rest are glslang's
# options (a stage, definitions) followed by spirv-val's after VALIDATE.
function(orvelune_compile_shader source spv comment)
  cmake_parse_arguments(C "" "" "VALIDATE" ${ARGN})
  add_custom_command(
    OUTPUT ${spv}
    COMMAND ${ORVELUNE_GLSLANG} --quiet --target-env vulkan1.2 ${C_UNPARSED_ARGUMENTS}
            -I${ORVELUNE_SHADER_INCLUDE_DIR} --depfile ${spv}.d -o ${spv} ${source}
    COMMAND ${ORVELUNE_SPIRV_VAL} --target-env vulkan1.2 ${C_VALIDATE} ${spv}
    DEPENDS ${source}
    DEPFILE ${spv}.d
    COMMENT "${comment}"
    VERBATIM)
endfunction()

# Kernels named in FRAGMENT_TWINS are also compiled as fragment shaders
# (OV_FRAGMENT defined) under the name <kernel>Fragment, and those named in
# UNROLLED with OV_UNROLLED defined under the name <kernel>Unrolled.
function(orvelune_add_shader_library target)
  cmake_parse_arguments(S "" "NAMESPACE;FUNCTION" "SOURCES;FRAGMENT_TWINS;UNROLLED" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(MAKE_DIRECTORY ${out}/include/${target})
  set(pairs)
  set(spirv_files)
  foreach(source ${S_SOURCES})
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(name ${source} NAME)
    set(spv ${out}/${name}.spv)
    orvelune_compile_shader(${source} ${spv} "Compiling kernel ${name}")
    list(APPEND pairs ${source} ${spv})
    list(APPEND spirv_files ${spv})
    get_filename_component(stem ${source} NAME_WE)
    if(stem IN_LIST S_FRAGMENT_TWINS)
      set(twin ${out}/${stem}Fragment.frag.spv)
      orvelune_compile_shader(${source} ${twin} "Compiling kernel ${name} as a fragment shader"
                              -S frag -DOV_FRAGMENT=1 VALIDATE --uniform-buffer-standard-layout)
      list(APPEND pairs ${source} ${twin})
      list(APPEND spirv_files ${twin})
    endif()
    if(stem IN_LIST S_UNROLLED)
      set(unrolled ${out}/${stem}Unrolled.comp.spv)
      orvelune_compile_shader(${source} ${unrolled} "Compiling kernel ${name} with its loops unrolled"
                              -DOV_UNROLLED=1)
      list(APPEND pairs ${source} ${unrolled})
      list(APPEND spirv_files ${unrolled})
    endif()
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
