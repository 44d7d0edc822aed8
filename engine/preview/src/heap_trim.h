// The C library keeps the pages of the blocks a process frees for its own
// later use, in the arena of whichever thread freed them. Where much has just
// been let go (a software device's pipelines and its compiler's working
// memory live in such blocks) the free pages are handed back to the system,
// off the calling thread: only free pages go, so nothing in use moves.
#pragma once

namespace orvelune::preview {

void trimHeapInBackground();

}  // namespace orvelune::preview
