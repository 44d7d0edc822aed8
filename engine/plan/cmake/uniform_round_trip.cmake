# orvelune_uniform_round_trip_kernels(<header> <out dir> <kernels var> <table header>)
#
# Writes one compute kernel per uniform record of <header> that copies a
# record from buffer 0 into buffer 1 member by member, and a C++ table of the
# records' names and sizes. A GPU test runs them to prove that the C++ and
# GLSL declarations agree byte for byte on a real device.
function(orvelune_uniform_round_trip_kernels header out kernels_var table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} lines)
  set(kernels)
  set(entries "")
  set(record "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^struct ([A-Za-z0-9_]+) {$")
      set(record ${CMAKE_MATCH_1})
      set(copies "")
    elseif(record AND line MATCHES "^  [A-Za-z0-9_]+ ([A-Za-z0-9_]+)(\\[[0-9]+\\])?;")
      string(APPEND copies "  copy.${CMAKE_MATCH_1} = source.${CMAKE_MATCH_1};\n")
    elseif(record AND line STREQUAL "};")
      set(kernel ${out}/copy${record}.comp)
      file(CONFIGURE OUTPUT ${kernel} CONTENT
"// copy${record}: copies one ${record} member by member.
// buffer 0 source ${record} read
// buffer 1 copy ${record} readwrite
#version 450
#extension GL_GOOGLE_include_directive : require
#include \"orvelune/kernel.glsl\"
#include \"orvelune/uniforms.glsl.h\"

OV_THREADGROUP(1, 1, 1)

layout(std430, set = 0, binding = 32) readonly buffer Source { ${record} source; };
layout(std430, set = 0, binding = 33) buffer Copy { ${record} copy; };

void main() {
  if (gl_GlobalInvocationID.x != 0) return;
${copies}}
" @ONLY)
      list(APPEND kernels ${kernel})
      string(APPEND entries "    {\"copy${record}\", sizeof(${record})},\n")
      set(record "")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${table} CONTENT
"// The uniform records with their round-trip kernels.
#pragma once

#include <cstddef>

#include \"orvelune/uniforms.glsl.h\"

namespace orvelune::gpu::testing {

struct RoundTripRecord {
  const char* kernel;
  std::size_t size;
};

inline constexpr RoundTripRecord kRoundTripRecords[] = {
${entries}};

}  // namespace orvelune::gpu::testing
" @ONLY)
  set(${kernels_var} ${kernels} PARENT_SCOPE)
endfunction()
