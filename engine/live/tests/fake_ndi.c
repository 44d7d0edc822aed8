/* A stand-in for the NDI runtime: the six functions the output uses, which
 * record what they were given, plus a few of its own for the tests. Built
 * three ways: complete, without NDIlib_send_get_tally, and with an
 * initialisation that fails. */
#include <stdbool.h>
#include <stdint.h>
#include <string.h>

typedef struct {
  const char* p_ndi_name;
  const char* p_groups;
  bool clock_video;
  bool clock_audio;
} SendCreate;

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
} VideoFrame;

typedef struct {
  bool on_program;
  bool on_preview;
} Tally;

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
  VideoFrame last;
  uint8_t firstBytes[4];
  Tally tally;
} FakeNdiRecord;

static FakeNdiRecord record;
static int sender;

bool NDIlib_initialize(void) {
#ifdef FAKE_NDI_INIT_FAILS
  return false;
#else
  return true;
#endif
}

void* NDIlib_send_create(const SendCreate* settings) {
  record.creates++;
  strncpy(record.name, settings->p_ndi_name ? settings->p_ndi_name : "", sizeof record.name - 1);
  record.groupsGiven = settings->p_groups != NULL;
  record.clockVideo = settings->clock_video;
  record.clockAudio = settings->clock_audio;
  return &sender;
}

void NDIlib_send_destroy(void* s) {
  (void)s;
  record.destroys++;
}

void NDIlib_send_send_video_async_v2(void* s, const VideoFrame* frame) {
  (void)s;
  if (frame == NULL) {
    record.flushes++;
    return;
  }
  record.frames++;
  record.last = *frame;
  if (frame->p_data != NULL) memcpy(record.firstBytes, frame->p_data, 4);
}

int NDIlib_send_get_no_connections(void* s, uint32_t timeout) {
  (void)s;
  (void)timeout;
  return record.connections;
}

#ifndef FAKE_NDI_WITHOUT_TALLY
bool NDIlib_send_get_tally(void* s, Tally* tally, uint32_t timeout) {
  (void)s;
  (void)timeout;
  *tally = record.tally;
  return true;
}
#endif

FakeNdiRecord* fake_ndi_record(void) { return &record; }
