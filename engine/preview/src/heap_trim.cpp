#include "heap_trim.h"

// Any C library header defines __GLIBC__; without one first the test below
// never sees it.
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "orvelune/exec/queue.h"

namespace orvelune::preview {

void trimHeapInBackground() {
#ifdef __GLIBC__
  static exec::SerialQueue queue(ORVELUNE_BUNDLE_ID ".heap-trim");
  queue.async([] { malloc_trim(0); });
#endif
}

}  // namespace orvelune::preview
