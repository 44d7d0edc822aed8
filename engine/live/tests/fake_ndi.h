/* What the stand-in NDI runtime (fake_ndi.c) records, for the tests that
 * read it. The records it is given mirror the runtime's own layout. */
#ifndef ORVELUNE_FAKE_NDI_H
#define ORVELUNE_FAKE_NDI_H

#include <stdbool.h>
#include <stdint.h>

typedef struct {
  const char* p_ndi_name;
  const char* p_groups;
  bool clock_video;
  bool clock_audio;
} FakeNdiSendCreate;

typedef struct {
  int xres;
  int yres;
  uint32_t FourCC;
  int frame_rate_N;
  int frame_rate_D;
  float picture_aspect_ratio;
  int frame_format_type;
  int64_t timecode;
  uint8_t* p_data;
  int line_stride_in_bytes;
  const char* p_metadata;
  int64_t timestamp;
} FakeNdiVideoFrame;

typedef struct {
  bool on_program;
  bool on_preview;
} FakeNdiTally;

typedef struct {
  int creates;
  int destroys;
  int frames;
  int flushes;
  int connections;
  char name[256];
  bool groupsGiven;
  bool clockVideo;
  bool clockAudio;
  FakeNdiVideoFrame last;
  uint8_t firstBytes[4];
  FakeNdiTally tally;
} FakeNdiRecord;

#ifdef __cplusplus
#include <dlfcn.h>

// The record of the stand-in loaded from `library`, emptied.
inline FakeNdiRecord* fakeNdiRecord(const char* library) {
  // Opening the loaded library again gives the same instance.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  auto get = reinterpret_cast<FakeNdiRecord* (*)()>(dlsym(handle, "fake_ndi_record"));
  FakeNdiRecord* record = get != nullptr ? get() : nullptr;
  if (record != nullptr) *record = {};
  dlclose(handle);
  return record;
}
#endif

#endif
