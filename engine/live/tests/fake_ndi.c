/* A stand-in for the NDI runtime: the six functions the output uses, which
 * record what they were given, plus a few of its own for the tests. Built
 * three ways: complete, without NDIlib_send_get_tally, and with an
 * initialisation that fails. */
#include <string.h>

#include "fake_ndi.h"

static FakeNdiRecord record;
static int sender;

bool NDIlib_initialize(void) {
#ifdef FAKE_NDI_INIT_FAILS
  return false;
#else
  return true;
#endif
}

void* NDIlib_send_create(const FakeNdiSendCreate* settings) {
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

void NDIlib_send_send_video_async_v2(void* s, const FakeNdiVideoFrame* frame) {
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
bool NDIlib_send_get_tally(void* s, FakeNdiTally* tally, uint32_t timeout) {
  (void)s;
  (void)timeout;
  *tally = record.tally;
  return true;
}
#endif

FakeNdiRecord* fake_ndi_record(void) { return &record; }
