/* Stands in for the camera helper: notes each start in the file named by
 * FAKE_CAMERA_STARTS, then runs until it is signalled, or ends at once when
 * FAKE_CAMERA_ENDS_AT_ONCE is set (with FAKE_CAMERA_ENDS_AT_ONCE's number as
 * its status when it is one). */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(void) {
  const char* starts = getenv("FAKE_CAMERA_STARTS");
  if (starts != NULL) {
    FILE* file = fopen(starts, "a");
    if (file != NULL) {
      fprintf(file, "%d\n", (int)getpid());
      fclose(file);
    }
  }
  const char* ends = getenv("FAKE_CAMERA_ENDS_AT_ONCE");
  if (ends != NULL) return atoi(ends) > 0 ? atoi(ends) : 1;
  for (;;) pause();
}
