/*
 * Holds the fixed table of macros, with the id, key, label and help text of each, and hands it out
 * as a read-only view. It contains descriptions only: nothing here changes a look, so what a macro
 * does to the parameters has to be kept in step with the wording by hand. The table is built at
 * compile time, which means it needs no setup call and can be read from several threads at once.
 */
#include <array>

#include "orvelune/macros.h"

namespace orvelune {
namespace {

// The key string repeats the enumerator's name, while the label is free to differ: loop is shown
// as "Tunnel" and chaos as "Glitch Bend". In the help text (+) and (-) tell what turning the macro
// up or down does. Long texts are split into adjacent literals that the compiler joins without
// adding anything, so each piece must end with its own space. The closing number is 0 for the rows
// from age to tape and 1 from screen onward. The Ring, FM, Carrier and Glitch groups each have a
// Bend, a Tune and a Shape row.
constexpr std::array kMacros = std::to_array<MacroDescriptor>({
    {Macro::age, "age", "Age",
     "Years on the set and the tape: wear, noise, misconvergence, stains, bloom.", 0},
    {Macro::quality, "quality", "Quality",
     "Signal quality: sharper and cleaner (+) or softer, noisier, color bleeding (-).", 0},
    {Macro::glitch, "glitch", "Glitch",
     "Circuit-bent chaos: rainbow crosstalk, echoes, color jitter, tearing, a little overdrive.",
     0},
    {Macro::color, "color", "Color",
     "Bend the color decoder: starve the burst toward black and white (-), or detune and "
     "overdrive it into crawling rainbows and neon (+).",
     0},
    {Macro::glow, "glow", "Glow",
     "Highlights bloom and melt into a soft glow; light spills in the glass.", 0},
    {Macro::curve, "curve", "Curve", "Tube shape: bulging glass, rounded corners, dark edges.", 0},
    {Macro::scanlines, "scanlines", "Lines",
     "Scanline visibility: dark gaps (+) or smooth, filled-in picture (-).", 0},
    {Macro::loop, "loop", "Tunnel",
     "Camera feedback: trails, then spiralling tunnels (+); negative spins the other way.", 0},
    {Macro::bend, "bend", "Bend",
     "Pushes the bent circuits toward their edge, like turning a bent box's knobs into the sweet "
     "spot: the picture folds into contour lines, feeds back into itself, rings and overdrives "
     "(+). Negative calms every bend down.",
     0},
    {Macro::footage, "footage", "Footage",
     "How rough the footage itself is before it reaches the set: lower resolution, compression "
     "blocks, smeared color, soft focus, grain and color noise (+), like a camcorder, a DV rip or "
     "a phone video. Negative undoes footage damage a look adds.",
     0},
    {Macro::tape, "tape", "Tape",
     "How much tape is in the chain: more wear, wobble, head switching, dropouts and color bleed "
     "(+; puts a VHS deck in if the look has none), or a cleaner tape down to none at all (-).",
     0},
    {Macro::screen, "screen", "Screen",
     "How close you are to the glass: bigger phosphors and thicker lines (+), or a set across the "
     "room (-).",
     1},
    {Macro::halo, "halo", "Halo",
     "A tight glow drawn through the scanlines and phosphors, plus soft light scatter in the "
     "glass (+); negative takes them away.",
     1},
    {Macro::bloom, "bloom", "Bloom",
     "A wide, soft bloom around bright parts that keeps blacks black (+); negative takes it away.",
     1},
    {Macro::wear, "wear", "Wear",
     "Years on the set, the tape and the camera: noise, wear, misconvergence and rougher footage "
     "(+), or brand new with no tape (-).",
     1},
    {Macro::motion, "motion", "Motion",
     "Life in the picture: flicker, jitter, a rolling hum bar and wobble (+), or a rock-steady "
     "picture (-).",
     1},
    {Macro::chaos, "chaos", "Glitch Bend",
     "Circuit-bent trouble in stages: rainbow crosstalk, then echoes, then the picture loses sync "
     "and shears, then overdrive and ringing near the top (+); negative calms every bend.",
     1},
    {Macro::grain, "grain", "Grain",
     "Film grain over the picture (+); negative takes away the grain a look adds.", 1},
    {Macro::ringBend, "ringBend", "Ring Bend",
     "The enhancer, from sharpening to ringing that runs further from every edge and grows "
     "stronger until flat areas fill with interference (+); negative calms the ringing.",
     1},
    {Macro::ringTune, "ringTune", "Ring Tune",
     "Where the enhancer rings: low, wide bands that swallow the picture, up to fine ridges along "
     "every edge (Band 1 Frequency).",
     1},
    {Macro::ringShape, "ringShape", "Ring Shape",
     "How brightness retunes the ringing (Luma > Ring): down, bright areas ring lower; up, "
     "higher, and near the top the ringing turns unstable.",
     1},
    {Macro::fmBend, "fmBend", "FM Bend",
     "The picture frequency-modulates waves drawn over every line: they come on almost clean, "
     "then swing wider past Shape's setting and starve the demodulator until they take over the "
     "picture (+); negative calms it.",
     1},
    {Macro::fmTune, "fmTune", "FM Tune",
     "How many waves cross the screen, from a few wide stripes to a dense, fine texture (Waves).",
     1},
    {Macro::fmShape, "fmShape", "FM Shape",
     "How hard brightness bends the waves, from smooth stripes to a churning texture (Omega).", 1},
    {Macro::carrierBend, "carrierBend", "Carrier Bend",
     "A carrier drawn across every line, its phase pushed around by the picture: its lines appear "
     "in the brightest parts first and spread down into the shadows, then brighten and shear "
     "with the picture (+); negative calms it.",
     1},
    {Macro::carrierTune, "carrierTune", "Carrier Tune",
     "The carrier's frequency, from wide bars to fine lines (Carrier MHz).", 1},
    {Macro::carrierShape, "carrierShape", "Carrier Shape",
     "How far brightness shifts the carrier (Luma > Phase), from straight bars to rippling "
     "contours.",
     1},
    {Macro::glitchTune, "glitchTune", "Glitch Tune",
     "Where the echoes land, from close ghosts to far repeats (Echo us).", 1},
    {Macro::glitchShape, "glitchShape", "Glitch Shape",
     "Rainbow crosstalk, from clean color to crawling rainbows (X-Color).", 1},
});
// The array takes its size from the rows, so a macro added to the count without a row, or the
// reverse, stops the build. Only the number is checked: two swapped rows, or one row repeated in
// place of another, would still compile.
static_assert(kMacros.size() == kMacroCount);

}  // namespace

// The array converts to a span without copying. It has static storage, so callers may keep the
// span or pointers into it for as long as the program runs. Rows come in table order, so moving
// one changes the order in which callers see the macros.
std::span<const MacroDescriptor> macroDescriptors() { return kMacros; }

}  // namespace orvelune
