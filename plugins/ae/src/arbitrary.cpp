/*
 * Answers the host's requests on arbitrary-data values, choosing one of two value formats by the
 * request's identifier. The audio path is a fixed 1024-byte tagged record, read from its handle
 * through readAudioPath, which turns anything malformed into the zero record. The hidden texts
 * vary in length and go through text helpers instead. Both callbacks follow one pattern: read the
 * source into a local copy, then build a new handle or fill the host's buffer from that copy. No
 * state is kept between requests.
 */
#include "arbitrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host_suites.h"
#include "orvelune/ae/halden_slots.h"

namespace orvelune::ae {

namespace {

constexpr char kAudioTag[4] = {'A', 'U', 'P', '1'};
constexpr std::size_t kAudioTextBytes = kAudioPathBytes - sizeof kAudioTag - 1;

AudioPathRecord zeroRecord() {
  AudioPathRecord record{};
  std::memcpy(record.data(), kAudioTag, sizeof kAudioTag);
  return record;
}

// Relies on a zero byte after the tag, which the reserved last byte of a record provides. The view
// points into the record, so with a temporary record it is valid only inside the same full
// expression, as in the callers below.
std::string_view textOf(const AudioPathRecord& record) { return record.data() + sizeof kAudioTag; }

void storeHandle(PF_ArbitraryH* slot, PF_Handle handle) {
  if (slot) *slot = handle;
}

// The view spans all 1024 bytes. One made from the pointer alone would end at the first zero and
// lose the padding that readAudioPath needs to accept the record as whole.
PF_Handle recordHandle(const PF_HandleSuite1& suite, const AudioPathRecord& record) {
  return newHandleWith(suite, std::string_view(record.data(), record.size()));
}

// "%s" into a buffer of `size` bytes, cut and terminated.
void print(std::string_view text, char* buffer, A_u_long size) {
  if (!buffer || size == 0) return;
  // Cuts at the first zero byte, if there is one, and copies because a string_view need not be
  // terminated while %s needs a terminator.
  const std::string copy(text.substr(0, text.find('\0')));
  std::snprintf(buffer, size, "%s", copy.c_str());
}

PF_Err audioPathCallback(const PF_HandleSuite1& suite, PF_ArbParamsExtra& request) {
  auto& u = request.u;
  switch (request.which_function) {
    case PF_Arbitrary_NEW_FUNC:
      storeHandle(u.new_func_params.arbPH, recordHandle(suite, zeroRecord()));
      return PF_Err_NONE;
    case PF_Arbitrary_DISPOSE_FUNC:
      if (u.dispose_func_params.arbH) suite.host_dispose_handle(u.dispose_func_params.arbH);
      return PF_Err_NONE;
    case PF_Arbitrary_COPY_FUNC:
      // Copying through readAudioPath and not byte for byte means that a missing, short or
      // untagged source yields a valid zero record.
      storeHandle(u.copy_func_params.dst_arbPH, recordHandle(suite, readAudioPath(suite, u.copy_func_params.src_arbH)));
      return PF_Err_NONE;
    case PF_Arbitrary_FLAT_SIZE_FUNC:
      if (u.flat_size_func_params.flat_data_sizePLu) *u.flat_size_func_params.flat_data_sizePLu = kAudioPathBytes;
      return PF_Err_NONE;
    case PF_Arbitrary_FLATTEN_FUNC: {
      // Checked before a byte is written, since the whole record is copied whatever the path's
      // length: a buffer of 1023 bytes is refused even for a short path.
      if (u.flatten_func_params.buf_sizeLu < kAudioPathBytes || !u.flatten_func_params.flat_dataPV) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
      }
      const AudioPathRecord record = readAudioPath(suite, u.flatten_func_params.arbH);
      std::memcpy(u.flatten_func_params.flat_dataPV, record.data(), record.size());
      return PF_Err_NONE;
    }
    case PF_Arbitrary_UNFLATTEN_FUNC: {
      AudioPathRecord record = zeroRecord();
      const auto* flat = static_cast<const char*>(u.unflatten_func_params.flat_dataPV);
      // The size is tested before the tag so that memcmp never reads past a short buffer. Data
      // that fails a test is not an error: the value falls back to the zero record.
      if (flat && u.unflatten_func_params.buf_sizeLu >= kAudioPathBytes &&
          std::memcmp(flat, kAudioTag, sizeof kAudioTag) == 0) {
        // Leaves out the last byte, which stays zero from zeroRecord(), so flat data without a
        // terminator still gives a bounded text.
        std::memcpy(record.data(), flat, kAudioPathBytes - 1);
      }
      storeHandle(u.unflatten_func_params.arbPH, recordHandle(suite, record));
      return PF_Err_NONE;
    }
    case PF_Arbitrary_INTERP_FUNC:
      // Takes the left key's path and ignores the right key, because two paths have no value in
      // between.
      storeHandle(u.interp_func_params.interpPH, recordHandle(suite, readAudioPath(suite, u.interp_func_params.left_arbH)));
      return PF_Err_NONE;
    case PF_Arbitrary_COMPARE_FUNC:
      if (u.compare_func_params.compareP) {
        // Compares texts and not whole records, so bytes after the terminator don't matter. Both
        // temporary records live until the end of this statement, which keeps the two views valid.
        const bool equal = textOf(readAudioPath(suite, u.compare_func_params.a_arbH)) ==
                           textOf(readAudioPath(suite, u.compare_func_params.b_arbH));
        *u.compare_func_params.compareP = equal ? PF_ArbCompare_EQUAL : PF_ArbCompare_NOT_EQUAL;
      }
      return PF_Err_NONE;
    case PF_Arbitrary_PRINT_SIZE_FUNC:
      // One more than the text, for the terminator: a path of 20 characters reports 21, the
      // smallest buffer that print() fills without cutting.
      if (u.print_size_func_params.print_sizePLu) {
        *u.print_size_func_params.print_sizePLu =
            static_cast<A_u_long>(textOf(readAudioPath(suite, u.print_size_func_params.arbH)).size() + 1);
      }
      return PF_Err_NONE;
    case PF_Arbitrary_PRINT_FUNC:
      print(textOf(readAudioPath(suite, u.print_func_params.arbH)), u.print_func_params.print_bufferPC,
            u.print_func_params.print_sizeLu);
      return PF_Err_NONE;
    case PF_Arbitrary_SCAN_FUNC: {
      AudioPathRecord record = zeroRecord();
      if (u.scan_func_params.bufPC) {
        // With 5000 bytes to scan, n is 1019: bytes 4 to 1022 are filled and byte 1023 stays zero.
        const std::size_t n = std::min<std::size_t>(u.scan_func_params.bytes_to_scanLu, kAudioTextBytes);
        std::memcpy(record.data() + sizeof kAudioTag, u.scan_func_params.bufPC, n);
      }
      storeHandle(u.scan_func_params.arbPH, recordHandle(suite, record));
      return PF_Err_NONE;
    }
    default:
      return PF_Err_UNRECOGNIZED_PARAM_TYPE;
  }
}

}  // namespace

AudioPathRecord readAudioPath(const PF_HandleSuite1& suite, PF_Handle handle) {
  AudioPathRecord record = zeroRecord();
  if (!handle) return record;
  const void* bytes = suite.host_lock_handle(handle);
  // No unlock on this path, because the lock gave nothing to release.
  if (!bytes) return record;
  // The size comes first so that the tag test and the copy stay within the handle's memory.
  if (suite.host_get_handle_size(handle) >= kAudioPathBytes && std::memcmp(bytes, kAudioTag, sizeof kAudioTag) == 0) {
    std::memcpy(record.data(), bytes, kAudioPathBytes - 1);
    record[kAudioPathBytes - 1] = '\0';
  }
  // Reached whether or not the record matched, so a successful lock is paired with one unlock.
  suite.host_unlock_handle(handle);
  return record;
}

PF_Err haldenTextCallback(const PF_HandleSuite1& suite, PF_ArbParamsExtra& request) {
  auto& u = request.u;
  switch (request.which_function) {
    case PF_Arbitrary_NEW_FUNC:
      storeHandle(u.new_func_params.arbPH, newTextHandle(suite, ""));
      return PF_Err_NONE;
    case PF_Arbitrary_DISPOSE_FUNC:
      if (u.dispose_func_params.arbH) suite.host_dispose_handle(u.dispose_func_params.arbH);
      return PF_Err_NONE;
    case PF_Arbitrary_COPY_FUNC:
      storeHandle(u.copy_func_params.dst_arbPH, newTextHandle(suite, textOfHandle(suite, u.copy_func_params.src_arbH)));
      return PF_Err_NONE;
    case PF_Arbitrary_FLAT_SIZE_FUNC:
      // Encodes the text just to measure it. FLATTEN encodes again with the same function, so both
      // sizes agree as long as the value doesn't change between the two requests.
      if (u.flat_size_func_params.flat_data_sizePLu) {
        *u.flat_size_func_params.flat_data_sizePLu =
            static_cast<A_u_long>(haldenTextBytes(textOfHandle(suite, u.flat_size_func_params.arbH)).size());
      }
      return PF_Err_NONE;
    case PF_Arbitrary_FLATTEN_FUNC: {
      const std::string bytes = haldenTextBytes(textOfHandle(suite, u.flatten_func_params.arbH));
      if (u.flatten_func_params.buf_sizeLu < bytes.size() || !u.flatten_func_params.flat_dataPV) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
      }
      std::memcpy(u.flatten_func_params.flat_dataPV, bytes.data(), bytes.size());
      return PF_Err_NONE;
    }
    case PF_Arbitrary_UNFLATTEN_FUNC:
      storeHandle(u.unflatten_func_params.arbPH,
                  newTextHandle(suite, haldenTextFrom(u.unflatten_func_params.flat_dataPV,
                                                      u.unflatten_func_params.buf_sizeLu)));
      return PF_Err_NONE;
    case PF_Arbitrary_INTERP_FUNC:
      // A text holds until the next keyframe.
      storeHandle(u.interp_func_params.interpPH, newTextHandle(suite, textOfHandle(suite, u.interp_func_params.left_arbH)));
      return PF_Err_NONE;
    case PF_Arbitrary_COMPARE_FUNC:
      if (u.compare_func_params.compareP) {
        const bool equal = textOfHandle(suite, u.compare_func_params.a_arbH) ==
                           textOfHandle(suite, u.compare_func_params.b_arbH);
        *u.compare_func_params.compareP = equal ? PF_ArbCompare_EQUAL : PF_ArbCompare_NOT_EQUAL;
      }
      return PF_Err_NONE;
    case PF_Arbitrary_PRINT_SIZE_FUNC:
      if (u.print_size_func_params.print_sizePLu) {
        *u.print_size_func_params.print_sizePLu =
            static_cast<A_u_long>(textOfHandle(suite, u.print_size_func_params.arbH).size() + 1);
      }
      return PF_Err_NONE;
    case PF_Arbitrary_PRINT_FUNC:
      print(textOfHandle(suite, u.print_func_params.arbH), u.print_func_params.print_bufferPC,
            u.print_func_params.print_sizeLu);
      return PF_Err_NONE;
    case PF_Arbitrary_SCAN_FUNC: {
      std::string text;
      if (const char* scanned = u.scan_func_params.bufPC) {
        const std::size_t count = u.scan_func_params.bytes_to_scanLu;
        // Stops at a zero byte inside the range, else takes the whole range: "ab", a zero and a
        // count of 8 give 2 characters. memchr looks no further than count, so the buffer needs no
        // terminator.
        const void* end = std::memchr(scanned, '\0', count);
        text.assign(scanned, end ? static_cast<std::size_t>(static_cast<const char*>(end) - scanned) : count);
      }
      storeHandle(u.scan_func_params.arbPH, newTextHandle(suite, text));
      return PF_Err_NONE;
    }
    default:
      return PF_Err_UNRECOGNIZED_PARAM_TYPE;
  }
}

PF_Err arbitraryCallback(PF_InData* in, PF_ArbParamsExtra* request) {
  // Held in a local for the whole request, because the callbacks receive only a reference to the
  // suite.
  const HandleSuite suite = handleSuite(in);
  if (!suite || !request) return PF_Err_BAD_CALLBACK_PARAM;
  return request->id == kHaldenTextArbId ? haldenTextCallback(*suite, *request) : audioPathCallback(*suite, *request);
}

}  // namespace orvelune::ae
