/* Stands in for the camera helper: notes each start in the file named by
 * FAKE_CAMERA_STARTS, then runs until it is signalled, or ends at once when
 * FAKE_CAMERA_ENDS_AT_ONCE is set. */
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
  if (getenv("FAKE_CAMERA_ENDS_AT_ONCE") != NULL) return 1;
  for (;;) pause();
}
