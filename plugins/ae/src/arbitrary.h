// The host's requests on arbitrary-data values: the two hidden text
// parameters (identifier 3) and, for any other identifier, the audio path
// record. Every value lives in a host handle.
#pragma once

#include <array>

#include "orvelune/ae/sdk.h"

namespace orvelune::ae {

inline constexpr A_short kHaldenTextArbId = 3;
inline constexpr std::size_t kAudioPathBytes = 1024;

// "AUP1", then a NUL-terminated path of at most 1019 bytes, zero-filled.
using AudioPathRecord = std::array<char, kAudioPathBytes>;

PF_Err arbitraryCallback(PF_InData* in, PF_ArbParamsExtra* request);
PF_Err haldenTextCallback(const PF_HandleSuite1& suite, PF_ArbParamsExtra& request);
// The zero record unless the handle holds at least a whole tagged record.
AudioPathRecord readAudioPath(const PF_HandleSuite1& suite, PF_Handle handle);

}  // namespace orvelune::ae
