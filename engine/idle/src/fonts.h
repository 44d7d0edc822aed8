// The fonts of the idle pictures: the interface font (the variable Archivo
// shipped with the application) and the system's heavy monospaced font.
#pragma once

#include <filesystem>

#include "typeface.h"

namespace orvelune::idle {

// Archivo at a size, a weight ('wght') and a width ('wdth'). Without the
// font file: the system's sans-serif, heavy from weight 800 on (semibold
// below) and expanded.
Font archivoFont(double size, double weight, double width);

// The system's monospaced font, heavy.
Font monospacedFont(double size);

// The application's copy of the interface font, or empty when none is
// found: next to the program (../share/orvelune/Fonts), then in the source
// tree the build came from.
std::filesystem::path archivoFile();

}  // namespace orvelune::idle
