/*
 * Holds the built-in looks as constant data, in which a look is a small piece of JSON laid over
 * another look that it refers to by name. A second table carries browsing details for the same
 * looks, and a third list puts some of them in a separate order. Names are the link between all
 * three, so renaming a look means changing its row in both tables, each base reference to it and
 * the ordered list if it appears there. The compile-time checks compare table lengths only.
 * Outside code reaches the data through the three accessors at the end, which return views and
 * parse nothing.
 */
#include "preset_table.h"

#include <array>

namespace orvelune::detail {
namespace {

// Overlays hold only what differs from the base (or from the default look).
constexpr std::string_view kCleanSlate = R"({
  "tapeWear": 0, "tracking": 0, "dropouts": 0, "headSwitch": 0, "timebase": 0,
  "videoInput": 0, "maskType": 0, "scanlines": 1200, "resolution": 1200,
  "sharpness": 0, "blooming": 0, "tubeGamma": 2.4, "convergence": 0,
  "convergenceRadial": 0, "diffusion": 0, "halation": 0, "curvature": 0,
  "cornerRadius": 0, "overscan": 0, "vignette": 0, "ambient": 0, "phosphors": 0,
  "whitePoint": 0, "feedbackZoom": 1, "feedbackRotate": 0, "feedbackHue": 0
})";

// Starts from the default look, not from Clean Slate, so keys left out here keep their defaults.
// It is the base of a large share of the table, and an edit reaches looks further down the chain
// as well: Filmed CRT (Grille) builds on it, Filmed CRT (Hot) on that, and Enhancer Titles on that
// in turn. An overlay wins key by key: Retro Console (Composite) replaces scanlines 480 with 240
// and resolution 350 with 300, but keeps maskType 2 and screenSize 27 from here. Check the derived
// looks by eye after changing a number.
constexpr std::string_view kLivingRoomTV = R"({
  "videoInput": 3, "ycSeparation": 0, "chromaBandwidth": 0.6, "noise": 0.03,
  "jitter": 0.05, "flicker": 0.01, "maskType": 2, "maskPitch": 0.7, "screenSize": 27,
  "scanlines": 480, "resolution": 350, "sharpness": 0.25, "spotSize": 0.24,
  "blooming": 0.35, "tubeGamma": 2.5, "convergence": 0.15, "convergenceRadial": 0.2,
  "diffusion": 0.10, "halation": 0.06, "curvature": 0.06, "cornerRadius": 0.03,
  "overscan": 0.04, "vignette": 0.2, "ambient": 0.004, "phosphors": 1, "whitePoint": 0
})";

// Laid over Clean Slate, so it has to switch the tube back on: scanlines go from 1200 to 480,
// resolution from 1200 to 400 and maskType from 0 to 2. The tape keys are not mentioned and stay
// at 0. The S-Video, RGB and monochrome variants and the camcorder looks descend from it. Traced
// through to CRT RGB, resolution runs 1200, 400, 450, 600 and videoInput runs 0, 3, 2, 0, while
// curvature 0.045 set here survives to the end because neither later overlay names it.
constexpr std::string_view kCRTComposite = R"({
  "videoInput": 3, "ycSeparation": 1, "chromaBandwidth": 0.8, "scanlines": 480,
  "resolution": 400, "maskType": 2, "maskPitch": 0.65, "screenSize": 21,
  "spotSize": 0.32, "blooming": 0.22, "sharpness": 0.12, "tubeGamma": 2.4,
  "phosphors": 1, "convergence": 0.06, "convergenceRadial": 0.08, "diffusion": 0.035,
  "halation": 0.025, "bloom": 0.18, "bloomRadius": 0.025, "bloomThreshold": 0.75,
  "curvature": 0.045, "cornerRadius": 0.028, "overscan": 0.025, "vignette": 0.08,
  "ambient": 0.001
})";

// Laid over CRT Composite, which supplies the tube, mask and glass; the keys here add the camera
// and the tape. Tape values start from the zeros of Clean Slate, so headSwitch goes from 0 to
// 0.18. VHS Tape builds on this and only sets footageSmear from 0.015 back to 0, which means a
// change here also moves looks based on VHS Tape, such as Home Video '89 and Killer Flicker. The
// resolution of 400 is set here in its own right, so editing that key in kCRTComposite does not
// carry through to these tape looks.
constexpr std::string_view kVHSCOnCRT = R"({
  "footageCamera": 9, "footageAutoExposure": 0.2, "footageExposureMemory": 5,
  "footageSmear": 0.015, "tapeFormat": 1, "tapeGenerations": 0, "tapeWear": 0.08,
  "dropouts": 0.01, "tracking": 0, "headSwitch": 0.18, "timebase": 0.05,
  "noise": 0.006, "jitter": 0.01, "scanMode": 1, "resolution": 400,
  "preSaturation": 0.97
})";

// Each row gives name, group, description, base name and overlay. An empty base means the default
// look. A base may stand later in the table: VHS Tape comes before VHS-C on CRT, so resolve bases
// by name and don't rely on earlier rows being done. Every chain ends at an empty base; keep new
// links free of cycles. Modulation keys are inherited like the rest: Sync Storm changes the shape,
// rate and depth of M1 but keeps target 13 from Broken Set. Inside the raw strings, a closing
// parenthesis directly followed by a quote would end the literal early.
constexpr std::array kPresets = std::to_array<DisplayPreset>({
    {"Clean Slate", "Start",
     "A neutral starting point: no tape, no tube and no glass, only the picture with every stage at rest.",
     "", kCleanSlate},
    {"Living Room TV", "Displays",
     "A family colour set across the room, fed composite video: slot mask, soft focus, a little bloom and curve.",
     "", kLivingRoomTV},
    {"Aperture-Grille TV", "Displays",
     "A flat-faced late-model set with fine vertical phosphor stripes and crisp, bright colour.",
     "", R"({
       "videoInput": 2, "chromaBandwidth": 1.2, "scanlines": 480, "scanMode": 1,
       "resolution": 450, "sharpness": 0.35, "contrast": 1.1, "saturation": 1.1, "spotSize": 0.22,
       "blooming": 0.25, "convergence": 0.08, "convergenceRadial": 0.12, "maskType": 1,
       "maskPitch": 0.55, "screenSize": 29, "damperWires": true, "whitePoint": 1,
       "curvature": 0.02, "cornerRadius": 0.01, "vignette": 0.12, "halation": 0.04, "bloom": 0.3,
       "bloomThreshold": 0.7, "bloomRadius": 0.05
     })"},
    {"Pro Monitor", "Displays",
     "A studio monitor fed RGB: tight convergence, sharp scanlines and accurate colour.",
     "", R"({
       "resolution": 800, "sharpness": 0.1, "spotSize": 0.2, "blooming": 0.15, "tubeGamma": 2.4,
       "convergence": 0.03, "convergenceRadial": 0.05, "maskType": 1, "maskPitch": 0.3,
       "screenSize": 20, "diffusion": 0.05, "halation": 0.03, "curvature": 0.03,
       "cornerRadius": 0.02, "overscan": 0.01, "vignette": 0.06, "ambient": 0.002
     })"},
    {"Reference Monitor", "Reference",
     "A calibrated reference display with flat glass and barely any tube character.",
     "", R"({
       "flatScreen": true, "scanlines": 1080, "resolution": 1000, "sharpness": 0, "spotSize": 0.5,
       "blooming": 0.05, "tubeGamma": 2.4, "convergence": 0, "convergenceRadial": 0.02,
       "maskType": 1, "maskPitch": 0.25, "screenSize": 24, "maskStrength": 0.35,
       "diffusion": 0.02, "halation": 0.01, "ambient": 0, "phosphors": 0
     })"},
    {"Arcade Cabinet", "Displays",
     "A cabinet monitor with thick dark scanlines, a coarse mask and punchy, saturated colour.",
     "", R"({
       "resolution": 320, "sharpness": 0.1, "contrast": 1.15, "saturation": 1.25,
       "rasterSampling": 1, "spotSize": 0.16, "blooming": 0.5, "convergence": 0.3,
       "convergenceRadial": 0.4, "maskType": 3, "maskPitch": 0.9, "screenSize": 25,
       "phosphorAge": 0.1, "bloom": 0.5, "bloomThreshold": 0.6, "bloomRadius": 0.06,
       "curvature": 0.1, "cornerRadius": 0.05, "vignette": 0.3, "ambient": 0.002
     })"},
    {"VGA Monitor", "Displays",
     "A nineties computer monitor: fine dot pitch, doubled lines and a slightly cool white.",
     "", R"({
       "scanlines": 480, "resolution": 700, "sharpness": 0.1, "rasterSampling": 1,
       "spotSize": 0.4, "blooming": 0.1, "tubeGamma": 2.3, "convergence": 0.1,
       "convergenceRadial": 0.25, "maskType": 3, "maskPitch": 0.28, "screenSize": 15,
       "phosphors": 3, "whitePoint": 1, "diffusion": 0.04, "halation": 0.02, "curvature": 0.04,
       "cornerRadius": 0.02, "overscan": 0.01, "vignette": 0.1
     })"},
    {"B&W TV", "Broadcast",
     "A black-and-white set with soft focus, blooming highlights and a bluish white.",
     "", R"({
       "videoInput": 3, "chromaTrap": 0.3, "saturation": 0, "phosphors": 4, "maskType": 0,
       "scanlines": 480, "scanMode": 1, "resolution": 280, "sharpness": 0.1, "spotSize": 0.35,
       "blooming": 0.6, "noise": 0.05, "jitter": 0.04, "flicker": 0.02, "diffusion": 0.15,
       "halation": 0.1, "curvature": 0.12, "cornerRadius": 0.08, "overscan": 0.06,
       "vignette": 0.35, "ambient": 0.008, "outTemperature": -0.08
     })"},
    {"VHS Tape", "Tape",
     "A home VHS recording played back on a CRT, without the camcorder's smear.",
     "VHS-C on CRT", R"({"footageSmear": 0})"},
    {"Worn Dub", "Tape",
     "A tape copied too many times: washed-out colour, tracking trouble and dropouts everywhere.",
     "", R"({
       "preContrast": 0.85, "preSaturation": 0.7, "tapeFormat": 2, "tapeWear": 0.7,
       "tracking": 0.3, "dropouts": 0.35, "headSwitch": 0.7, "timebase": 0.55,
       "tapeGenerations": 3, "tapeChromaBlend": true, "chromaLoss": 0.3, "videoInput": 3,
       "chromaBandwidth": 0.45, "noise": 0.06, "scanlines": 480, "scanMode": 1
     })"},
    // M1 sweeps the burst phase (destination 10) through a full turn: the hues cycle slowly.
    {"Dreamweapon-style", "Glitch",
     "A circuit-bent processor that melts the picture into slow, looping colour dreams.",
     "", R"({
       "saturation": 1.5, "videoInput": 3, "subcarrierDetune": 0.12, "drive": 1.15, "echo": 0.35,
       "echoDelay": 3, "smear": 0.6, "crossColor": 0.6, "lfoDepth": 0.35, "lfoRate": 0.15,
       "loopAmount": 0.5, "loopShift": 1.2, "loopHue": 35, "scanlines": 480, "bloom": 0.3,
       "mod1Target": 10, "mod1Shape": 2, "mod1Rate": 0.05, "mod1Depth": 1
     })"},
    // M1 drifts the horizontal hold (destination 13) as the set loses lock.
    {"Broken Set", "Broadcast",
     "A failing television that flickers, loses hold and tears as if about to give up.",
     "", R"({
       "videoInput": 3, "scanlines": 480, "noise": 0.08, "jitter": 0.3, "syncTear": 0.5,
       "syncLevel": 0.72, "pllTime": 30, "hum": 0.25, "flicker": 0.8, "flickerRate": 8,
       "blooming": 0.6, "convergence": 0.6, "convergenceRadial": 0.8, "phosphorAge": 0.4,
       "mod1Target": 13, "mod1Shape": 5, "mod1Rate": 0.2, "mod1Depth": 0.06
     })"},
    {"Green Terminal", "Displays",
     "A monochrome computer terminal with long-persistence green phosphor and crisp text lines.",
     "Clean Scanlines", R"({
       "phosphors": 5, "persistence": 0.4, "sharpness": 0.2, "contrast": 1.15, "spotSize": 0.26,
       "blooming": 0.3, "bloom": 0.6, "bloomThreshold": 0.5, "bloomRadius": 0.04,
       "diffusion": 0.05, "halation": 0.08, "curvature": 0.08, "cornerRadius": 0.06,
       "overscan": 0.02, "vignette": 0.25, "ambient": 0.003
     })"},
    {"Amber Terminal", "Displays",
     "The terminal again, with a warm amber phosphor and a shorter afterglow.",
     "Green Terminal", R"({"phosphors": 7, "persistence": 0.3})"},
    // M1 and M2 move the magnet slowly around the tube (destinations 92 and 93).
    {"Magnet TV", "Art History",
     "A magnet held against a black-and-white set, pulling the picture into sculptural distortions.",
     "B&W TV", R"({
       "magnet": 0.85, "magnetX": 0.5, "magnetY": 0.5, "magnetSize": 0.45, "mod1Target": 92,
       "mod1Shape": 5, "mod1Rate": 0.15, "mod1Depth": 0.35, "mod2Target": 93, "mod2Shape": 5,
       "mod2Rate": 0.12, "mod2Depth": 0.35
     })"},
    // M1 drives the wobble (destination 14) from the bass of the sound.
    {"Wobbulator", "Art History",
     "Deflection coils driven by a sound signal, so the picture warps and ripples in rhythm.",
     "B&W TV", R"({
       "hSize": 0.95, "vSize": 0.95, "wobble": 0.06, "wobbleFrequency": 6, "wobbleSpeed": 1.5,
       "mod1Target": 14, "mod1Shape": 6, "mod1Audio": 1, "mod1Depth": 0.5
     })"},
    {"Scan Processor", "Art History",
     "The picture redrawn as lines of light whose height follows the brightness.",
     "Clean Scanlines", R"({
       "deflection": 1, "lumaDeflect": 0.18, "lineSkip": 3, "zThreshold": 0.06, "contrast": 1.2,
       "blooming": 0.4, "phosphors": 4, "bloom": 0.6, "bloomThreshold": 0.4, "bloomRadius": 0.03
     })"},
    {"Image Processor", "Art History",
     "A modular image processor keying and colourising the picture in flat, saturated bands.",
     "Living Room TV", R"({
       "colorizer": 1, "colorBands": 5, "bandSoftness": 0.05, "colorizerHue": 30, "keyMode": 1,
       "keyLevel": 0.35, "keySoft": 0.02, "keyFill": 2, "keyMatteHue": -150, "saturation": 1.3
     })"},
    {"Solarize Colorizer", "Art History",
     "A solarising colouriser on a grille screen: the brightest tones fold back to dark while the midtones glow.",
     "Aperture-Grille TV", R"({
       "colorizer": 2, "preExposure": -0.5, "chromaDrive": 1.6, "chromaClip": 1
     })"},
    {"Feedback Tunnel", "Art History",
     "A camera pointed at its own monitor, spiralling the picture into an endless tunnel.",
     "Living Room TV", R"({
       "feedback": 0.88, "feedbackMode": 1, "feedbackZoom": 0.95, "feedbackRotate": 2.5,
       "feedbackHue": 4, "feedbackFocus": 0.003, "feedbackKey": 0.35
     })"},
    {"Scanimate Glow", "Art History",
     "Glowing, smeared animation in the manner of analogue computer graphics from seventies idents.",
     "Reference Monitor", R"({
       "colorizer": 3, "colorizerHue": -150, "edge": 0.45, "preGlow": 0.8,
       "preGlowThreshold": 0.4, "scanlines": 480, "contrast": 1.2, "wobble": 0.012,
       "wobbleFrequency": 2, "wobbleSpeed": 0.6, "persistence": 0.75, "bloom": 1.5,
       "bloomThreshold": 0.35, "bloomRadius": 0.1
     })"},
    {"Vertical Roll", "Art History",
     "A picture that has lost vertical hold and rolls endlessly through its frame bar.",
     "B&W TV", R"({"verticalRoll": 0.45, "hum": 0.12, "jitter": 0.08})"},
    {"70s Studio Camera", "Broadcast",
     "A seventies tube studio camera: comet tails on highlights, lag and warm colour.",
     "Living Room TV", R"({
       "footageCamera": 10, "footageLag": 0.6, "preTemperature": 0.25, "preSaturation": 0.85,
       "scanMode": 1, "bloom": 0.6, "bloomThreshold": 0.6, "bloomRadius": 0.08, "bloomHeat": 0.3
     })"},
    {"Security Camera", "Broadcast",
     "A low-resolution black-and-white surveillance feed at a choppy frame rate, noisy, flat and grey.",
     "B&W TV", R"({
       "footageCamera": 7, "posterizeTime": true, "inputFrameRate": 8, "resolution": 200,
       "contrast": 0.85, "brightness": 0.05, "noise": 0.2, "jitter": 0.08, "curvature": 0.08
     })"},
    {"Dead Channel", "Broadcast",
     "An untuned channel: snow, drifting sync and only a ghost of the picture.",
     "B&W TV", R"({
       "noise": 2.2, "noiseStreak": 0.4, "noiseDetail": 1, "snow": 0.3, "ghost": 0.4,
       "contrast": 0.8, "jitter": 0.4, "syncTear": 0.4, "syncLevel": 0.5, "verticalRoll": 0.15
     })"},
    {"Cable '85", "Tape",
     "Cable television taped off the air in the mid-eighties, with ghosting and soft colour.",
     "VHS Tape", R"({
       "footageCamera": 0, "footageAutoExposure": 0, "preSaturation": 0.85, "tapeFormat": 2,
       "tapeWear": 0.25, "chromaBandwidth": 0.5, "noise": 0.04, "ghost": 0.2, "hum": 0.05
     })"},
    // M1 hunts the exposure (destination 121); M2 and M3 shake the aim (301 and 302).
    {"TV on Camera (Phone)", "Camera",
     "A phone pointed at a television: moiré, rolling bands and hunting auto exposure.",
     "Aperture-Grille TV", R"({
       "camera": 2, "shutterAngle": 90, "rollingReadout": 25, "sensorMoire": 1,
       "cameraExposure": 0.3, "sensorMosaic": 0.4, "sensorResolution": 720, "cameraSharpen": 0.6,
       "sensorNoise": 0.4, "grainSize": 1.5, "lensFringe": 0.3, "cameraZoom": 1.1,
       "cameraAngleX": 8, "mod1Target": 121, "mod1Shape": 5, "mod1Rate": 0.35, "mod1Depth": 0.08,
       "mod2Target": 301, "mod2Shape": 5, "mod2Rate": 0.8, "mod2Depth": 0.015, "mod3Target": 302,
       "mod3Shape": 5, "mod3Rate": 0.7, "mod3Depth": 0.015
     })"},
    // M1 drifts the colour delay (destination 47), so colour wanders against brightness.
    {"Split Signal", "Displays",
     "A signal split into two paths that no longer agree, so colour and brightness drift apart.",
     "Living Room TV", R"({
       "chromaDelay": 300, "ghost": 0.3, "convergence": 1.2, "convergenceRadial": 0.8,
       "mod1Target": 47, "mod1Shape": 5, "mod1Rate": 0.25, "mod1Depth": 0.3
     })"},
    {"Low Light Tape", "Tape",
     "A camcorder tape shot in a dim room: heavy colour noise, grain and lag in the shadows.",
     "VHS Tape", R"({
       "footageChromaNoise": 1.5, "footageCamera": 5, "footageGrain": 0.5, "footageGain": 1.5,
       "footageAutoExposure": 0.5, "footageLag": 0.3, "preExposure": -1, "noise": 0.03
     })"},
    {"Camcorder Footage", "Tape",
     "Home camcorder footage on tape, with auto exposure, smear and a soft picture.",
     "VHS-C on CRT", R"({
       "footageCamera": 5, "footageFocus": 0.15, "footageAutoExposure": 0.5,
       "footageExposureMemory": 3, "footageSmear": 0.05, "preTemperature": 0.08, "tapeWear": 0.15
     })"},
    {"Web Rip", "Displays",
     "A video passed through the web too many times: compression blocks and smeared colour.",
     "Living Room TV", R"({
       "footageResolution": 180, "footageCompression": 1, "footageColorRes": 1,
       "footageBits": 0.3, "footageSharpen": 0.4
     })"},
    {"DV Tape", "Tape",
     "Early digital video from a DV camcorder, crisp but with blocky compression and bright edges.",
     "MiniDV on CRT", R"({
       "footageCompression": 0.35, "footageSharpen": 0.5, "footageAutoExposure": 0.25,
       "preSaturation": 1.1
     })"},
    {"Toy Camera", "Displays",
     "A cheap toy camera's tiny picture: very low resolution, blur and washed-out colour.",
     "Living Room TV", R"({
       "footageCamera": 8, "footageResolution": 120, "footagePixelate": true, "footageGrain": 0.3,
       "preSaturation": 0.6,
       "preContrast": 0.85, "preLift": 0.05, "vignette": 0.45
     })"},
    {"Filmed CRT", "Camera",
     "A television filmed by a camera close enough to see its phosphor dots.",
     "Living Room TV", R"({
       "maskType": 3, "screenSize": 6, "cellBloom": 0.3, "bloom": 0.4, "camera": 1,
       "sensorMoire": 0.3, "cameraExposure": 0.4, "lensSoftness": 0.15
     })"},
    {"Filmed CRT (Grille)", "Camera",
     "A filmed aperture-grille screen, its phosphor stripes softened by the camera's lens.",
     "Living Room TV", R"({
       "maskType": 1, "maskPitch": 0.6, "screenSize": 7, "maskLens": 0.4, "damperWires": true,
       "camera": 1, "sensorMoire": 0.25, "cameraExposure": 0.3, "lensSoftness": 0.3
     })"},
    {"TV on Camera (Film)", "Camera",
     "A television filmed at 24 frames a second, with a dark shutter bar rolling through it.",
     "Living Room TV", R"({
       "camera": 1, "shutterTiming": 1, "bandStrength": 0.65, "bandRoll": 0.35,
       "cameraExposure": 0.2, "lensSoftness": 0.2, "sensorNoise": 0.5, "grainSize": 2,
       "grainType": 1, "outTemperature": 0.1, "vignette": 0.3
     })"},
    // M2 swells the drive (destination 1) so the blobs pulse.
    {"Blob", "Glitch",
     "The bent processor in its blob setting: shapes melt into soft, pulsing colour blobs.",
     "Dreamweapon-style", R"({
       "resolution": 180, "chromaBandwidth": 0.3, "enhance": 0.6,
       "ringFrequency": 0.15, "ringQ": 6, "echo": 0.2, "echoDelay": 6, "smear": 0.7,
       "mod2Target": 1, "mod2Depth": 0.15
     })"},
    {"Sync Storm", "Glitch",
     "The broken set in a storm of sync trouble: tearing, rolling and flashing lines.",
     "Broken Set", R"({
       "syncTear": 0.9, "syncLevel": 0.35, "jitter": 0.6, "pllTime": 50, "verticalRoll": 0.6,
       "flicker": 1.2, "noise": 0.25, "noiseStreak": 0.6, "mod1Shape": 4, "mod1Rate": 3,
       "mod1Depth": 0.2
     })"},
    {"Retro Console (Composite)", "Gaming",
     "A home games console over composite video: still checkerboard artefacts, colour bleed and soft pixels.",
     "Living Room TV", R"({
       "scanlines": 240, "phaseSequence": 1, "resolution": 300, "chromaBandwidth": 0.5,
       "sharpness": 0.2
     })"},
    {"Retro Console (S-Video)", "Gaming",
     "The same console over S-Video: cleaner colour and sharper pixels on a home set.",
     "Living Room TV", R"({
       "videoInput": 2, "chromaBandwidth": 1.1, "scanlines": 240, "resolution": 380,
       "sharpness": 0.3, "rasterSampling": 1
     })"},
    {"Clean Scanlines", "Reference",
     "Visible scanlines and nothing else: a plain line structure without tube character.",
     "", R"({
       "resolution": 1000, "sharpness": 0, "rasterSampling": 1, "spotSize": 0.18, "blooming": 0.1,
       "tubeGamma": 2.4, "convergence": 0, "convergenceRadial": 0, "maskType": 0, "phosphors": 0,
       "diffusion": 0, "halation": 0, "curvature": 0, "cornerRadius": 0, "overscan": 0,
       "vignette": 0, "ambient": 0
     })"},
    {"Rainbow Crystal", "Circuit Bent",
     "A bent colour decoder crawling with rainbow crosstalk around every edge.",
     "Living Room TV", R"({
       "resolution": 450, "sharpness": 0.6, "saturation": 1.3, "chromaTrap": 0.3,
       "subcarrierDetune": 0.5, "crossColor": 2.2
     })"},
    // M1 sweeps the burst phase (destination 10) round the colour wheel.
    {"Color Wheel", "Circuit Bent",
     "A detuned subcarrier that rotates the hues, cycling colour across the picture.",
     "Living Room TV", R"({
       "saturation": 1.5, "subcarrierDetune": 0.06, "chromaDrive": 1.5, "mod1Target": 10,
       "mod1Shape": 2, "mod1Rate": 0.2, "mod1Depth": 1
     })"},
    // M1 squares the burst level (destination 11) across the killer threshold.
    {"Killer Flicker", "Circuit Bent",
     "A tape picture strobing between bright and dark while the colour killer snaps the colour on and off.",
     "VHS Tape", R"({
       "flicker": 1.6, "flickerRate": 10, "hum": 0.2, "burstLevel": 0.6, "killerThreshold": 0.45,
       "mod1Target": 11, "mod1Shape": 3, "mod1Rate": 3, "mod1Depth": 0.3
     })"},
    {"Neon Overdrive", "Circuit Bent",
     "Colour driven past its limits into glowing neon edges on a grille screen.",
     "Aperture-Grille TV", R"({
       "contrast": 1.5, "saturation": 2, "chromaDrive": 2.6, "edge": 0.6, "bloom": 1.6,
       "bloomThreshold": 0.3, "bloomHeat": 0.5
     })"},
    {"Archer Lines", "Circuit Bent",
     "Ringing that runs out from every edge in long, curved ridges.",
     "Living Room TV", R"({
       "enhance": 1.6, "ringFrequency": 1.2, "ringQ": 18, "enhanceDirection": 2,
       "enhanceProtect": 0.2, "ringLumaFM": 1.2
     })"},
    // M1 slides the fold contours (destination 166) through the tones.
    {"Hot Wire", "Circuit Bent",
     "The bent processor folding brightness back on itself into hot contour bands.",
     "Living Room TV", R"({
       "saturation": 1.3, "drive": 2.2, "clipMode": 2, "bendBoost": 6, "folds": 6,
       "foldShift": 0.5, "bloom": 0.5, "mod1Target": 166, "mod1Shape": 2, "mod1Rate": 0.15,
       "mod1Depth": 1
     })"},
    {"Neon Solarize", "Circuit Bent",
     "Solarised brightness in neon colour, turning the midtones into glowing outlines.",
     "Living Room TV", R"({
       "colorizer": 2, "edge": 0.85, "saturation": 2, "chromaDrive": 3.5, "chromaClip": 2,
       "bloom": 1.5, "bloomThreshold": 0.3
     })"},
    {"Lost H-Hold", "Circuit Bent",
     "A set that has lost horizontal hold, slanting and shearing the picture sideways.",
     "Living Room TV", R"({"hHold": 0.35, "pllTime": 40, "syncLevel": 0.8, "jitter": 0.1})"},
    // M1 jumps the frame hold (destination 60) at random.
    {"Frame Sync Rot", "Circuit Bent",
     "A failing frame synchroniser on a tape feed, stuttering, repeating and tearing frames.",
     "VHS Tape", R"({
       "syncTear": 0.25, "adcBits": 6, "bitRot": 0.5, "frameHold": 3, "mod1Target": 60,
       "mod1Shape": 4, "mod1Rate": 1.5, "mod1Depth": 0.3
     })"},
    {"Dream Smear", "Circuit Bent",
     "The dream processor smeared out into long, bleeding colour trails.",
     "Dreamweapon-style", R"({
       "saturation": 2, "chromaBandwidth": 0.3, "echo": 0.1, "echoDelay": 6, "smear": 0.65,
       "loopAmount": 1.1, "loopShift": 1.5, "loopHue": 25, "loopTrips": 6, "persistence": 0.5
     })"},
    {"Echo Stack", "Circuit Bent",
     "Echoes of every edge stacked beside it like a row of ghosts.",
     "Living Room TV", R"({"echoDelay": 1.8, "echoTaps": 10, "echoTapDecay": 0.92})"},
    // M1 jumps the noise (destination 48) like a loose plug.
    {"Bad Cable", "Circuit Bent",
     "A loose, badly shielded cable: ghosts, hum bars and noise.",
     "Living Room TV", R"({
       "noise": 0.2, "noiseStreak": 0.5, "ghost": 0.35, "jitter": 0.15, "syncLevel": 0.85,
       "hum": 0.3, "mod1Target": 48, "mod1Shape": 4, "mod1Rate": 2, "mod1Depth": 0.05
     })"},
    // M1 sways the tunnel's turn (destination 16).
    {"LSD Feedback", "Circuit Bent",
     "The feedback tunnel with every pass shifted in hue into acid colour.",
     "Feedback Tunnel", R"({
       "saturation": 2, "chromaDrive": 1.8, "feedback": 0.8, "feedbackZoom": 0.9,
       "feedbackRotate": -10, "feedbackHue": 60, "feedbackBlendMode": 2, "mod1Target": 16,
       "mod1Rate": 0.1, "mod1Depth": 0.04
     })"},
    {"Home Video '89", "Tape",
     "A late-eighties home video on the family VCR, warm and a little worn.",
     "VHS Tape", R"({
       "footageCamera": 5, "footageAutoExposure": 0.35, "preTemperature": 0.2,
       "preSaturation": 0.9, "tapeWear": 0.25, "dropouts": 0.04, "headSwitch": 0.35,
       "timebase": 0.15, "chromaBandwidth": 0.6, "screenSize": 25
     })"},
    {"Tape Capture (No TV)", "Tape",
     "A tape digitised straight from the deck: all the tape's damage but no screen.",
     "VHS Tape", R"({
       "tapeWear": 0.15, "dropouts": 0.03, "headSwitch": 0.5, "timebase": 0.12, "sharpness": 0,
       "spotSize": 0.7, "blooming": 0, "convergence": 0, "convergenceRadial": 0, "maskType": 0,
       "phosphors": 0, "flatScreen": true, "diffusion": 0, "halation": 0, "bloom": 0,
       "ambient": 0
     })"},
    {"Emergency Broadcast", "Broadcast",
     "An emergency bulletin on a black-and-white set, harsh, noisy and urgent.",
     "B&W TV", R"({
       "contrast": 1.4, "sharpness": 0.8, "slice": 0.3, "sliceLevel": 0.45, "noise": 0.25,
       "jitter": 0.12, "hum": 0.15, "flicker": 0.3, "flickerRate": 2, "bloom": 0.8,
       "bloomThreshold": 0.6
     })"},
    {"Rental Tape (3rd Gen)", "Tape",
     "A rental copy three generations down: soft, with smeared colour and tracking lines.",
     "VHS Tape", R"({
       "footageCamera": 0, "footageAutoExposure": 0, "preSaturation": 0.8, "tapeGenerations": 2,
       "tapeWear": 0.45, "tracking": 0.15, "dropouts": 0.05, "headSwitch": 0.35, "timebase": 0.2,
       "chromaBandwidth": 0.5
     })"},
    {"Late-Night Public Access", "Broadcast",
     "Local cable access after midnight: cheap cameras, wobbling sync and faded colour.",
     "Living Room TV", R"({
       "footageCamera": 5, "preTemperature": 0.1, "preSaturation": 0.7, "tapeFormat": 1,
       "tapeWear": 0.4, "tracking": 0.05, "dropouts": 0.05, "headSwitch": 0.4, "timebase": 0.5,
       "noise": 0.06, "ghost": 0.1, "scanMode": 1, "jitter": 0.12, "hum": 0.1
     })"},
    {"Screen Insert (Clean)", "Displays",
     "A clean CRT for footage shown on a screen inside the shot.",
     "Aperture-Grille TV", R"({
       "videoInput": 0, "scanMode": 0, "resolution": 600, "sharpness": 0.2, "contrast": 1,
       "saturation": 1, "convergence": 0.03, "convergenceRadial": 0.04, "damperWires": false,
       "whitePoint": 0, "bloom": 0, "curvature": 0, "cornerRadius": 0, "overscan": 0,
       "vignette": 0.04, "ambient": 0
     })"},
    {"Dreamy Glow", "Displays",
     "A soft set whose highlights melt into a wide, warm glow.",
     "Living Room TV", R"({
       "resolution": 280, "sharpness": 0.05, "preTemperature": 0.15, "blackLevel": 0.01,
       "diffusion": 0.3, "halation": 0.35, "halationRadius": 0.08, "bloom": 2.5,
       "bloomThreshold": 0.25, "bloomRadius": 0.25, "bloomFalloff": 0.8, "bloomHeat": 0.3,
       "rolloff": 0.5
     })"},
    // M1 and M2 drift the magnet across the screen (destinations 92 and 93).
    {"Degaussed Rainbow", "Glitch",
     "A set in the middle of degaussing: the picture shakes while rainbow stains sweep across it.",
     "Living Room TV", R"({
       "convergence": 0.8, "magnet": 0.3, "magnetSize": 0.6, "magnetization": 0.9,
       "wobble": 0.012, "wobbleFrequency": 3, "wobbleSpeed": 6, "mod1Target": 92, "mod1Shape": 5,
       "mod1Rate": 0.6, "mod1Depth": 0.5, "mod2Target": 93, "mod2Shape": 5, "mod2Rate": 0.45,
       "mod2Depth": 0.5
     })"},
    {"Portable 5\" TV", "Displays",
     "A tiny black-and-white portable with a small, rounded, blurry screen.",
     "B&W TV", R"({
       "screenSize": 5, "resolution": 200, "spotSize": 0.45, "noise": 0.15, "noiseStreak": 0.3,
       "ghost": 0.15, "jitter": 0.08, "flicker": 0.05, "curvature": 0.2, "cornerRadius": 0.12,
       "overscan": 0.08, "vignette": 0.45
     })"},
    // M1 kicks the cross-colour (destination 7) on the beat; M2 bends the hold (13) with
    // the bass.
    {"Beat Glitch", "Circuit Bent",
     "Rainbow crosstalk that jumps and bends with the beat of the music.",
     "Rainbow Crystal", R"({
       "jitter": 0.1, "mod1Target": 7, "mod1Shape": 6, "mod1Audio": 4, "mod1Depth": 0.5,
       "mod2Target": 13, "mod2Shape": 6, "mod2Audio": 1, "mod2Depth": 0.15
     })"},
    // M1 bends the hold (destination 13) line by line in a scrolling sine.
    {"Ripple Hold", "Circuit Bent",
     "Lines bending in slow ripples as the horizontal hold drifts.",
     "Living Room TV", R"({
       "pllTime": 20, "mod1Target": 13, "mod1Rate": 3, "mod1Depth": 1, "mod1Line": true,
       "mod1Scroll": 0.4
     })"},
    // M1 throws the hold (destination 13) line by line to random offsets.
    {"Sync Shred", "Circuit Bent",
     "Lines torn sideways into jagged strips as the sync breaks up.",
     "Living Room TV", R"({
       "jitter": 0.8, "syncTear": 0.7, "syncLevel": 0.6, "mod1Target": 13, "mod1Shape": 4,
       "mod1Rate": 40, "mod1Depth": 1, "mod1Line": true, "mod1Scroll": 2
     })"},
    {"Synth Plasma", "Video Synth",
     "A video synthesiser's plasma patterns mixed into the picture.",
     "Living Room TV", R"({
       "synthMix": 0.6, "synthShape": 4, "synthFreq": 3, "synthSpeed": 0.4, "synthColor": 1,
       "synthLumaFM": 1.5
     })"},
    // M1 opens and closes the iris (destination 159, the key level).
    {"Iris Wipe", "Video Synth",
     "A synthesiser wipe pattern that opens and closes over the picture like an iris.",
     "Living Room TV", R"({
       "keyMode": 5, "keySoft": 0.08, "keyFill": 1, "keyBorder": 0.02, "synthShape": 2,
       "synthFreq": 8, "synthColor": 0.8, "mod1Target": 159, "mod1Shape": 1, "mod1Rate": 0.2,
       "mod1Depth": 0.9
     })"},
    {"Key Bars", "Video Synth",
     "Synthesiser bars keyed over the picture on a grille screen.",
     "Aperture-Grille TV", R"({
       "keyMode": 7, "keyLevel": 0.55, "keySoft": 0.02, "keyFill": 2, "keyMatteHue": 160,
       "keyMatteSaturation": 0.9, "synthWave": 3, "synthFreq": 10, "synthSpeed": 0.3
     })"},
    {"Mono Promo", "Music Video",
     "A crisp, high-contrast black-and-white look for a promo.",
     "B&W TV", R"({
       "videoInput": 0, "preContrast": 1.25, "resolution": 520, "sharpness": 0.6,
       "contrast": 1.35, "noise": 0, "jitter": 0, "spotSize": 0.25, "bloom": 0.5,
       "bloomThreshold": 0.7
     })"},
    {"Ultraviolet Bars", "Music Video",
     "Saturated synthesiser bars in ultraviolet colour over an overdriven picture.",
     "Living Room TV", R"({
       "saturation": 2.6, "synthFreq": 90, "synthMix": 0.6, "synthSpeed": 0.6, "synthColor": 1,
       "synthHue": 60, "synthBlend": 2, "preTemperature": -0.4, "preTint": 0.3, "drive": 1.8,
       "chromaDrive": 2
     })"},
    // M1 flips the burst phase (destination 10) a half turn back and forth.
    {"Neon Flip", "Music Video",
     "Inverted neon colours flipping through the picture.",
     "Living Room TV", R"({
       "invert": true, "saturation": 1.6, "chromaDrive": 2, "chromaClip": 2, "bloom": 0.8,
       "mod1Target": 10, "mod1Shape": 3, "mod1Depth": 0.5
     })"},
    {"Burnout", "Music Video",
     "Highlights blown out into glowing white, as if the tube were burning in.",
     "Living Room TV", R"({
       "preExposure": 1, "contrast": 1.3, "blooming": 0.8, "halation": 0.25, "bloom": 2.5,
       "bloomThreshold": 0.4, "bloomRadius": 0.2, "bloomHeat": 0.6, "persistence": 0.3,
       "phosphorAge": 0.3
     })"},
    {"Rainbow Smear", "Music Video",
     "Colour smeared sideways into rainbow trails behind every edge.",
     "Living Room TV", R"({
       "saturation": 2, "chromaBandwidth": 0.2, "chromaDelay": 400, "subcarrierDetune": 0.2,
       "echo": 0.45, "echoDelay": 4, "smear": 0.75, "crossColor": 2.2
     })"},
    {"Signal Collapse", "Music Video",
     "A signal collapsing into crushed, high-contrast fragments.",
     "Living Room TV", R"({
       "contrast": 1.8, "drive": 2.8, "syncTear": 0.4,
       "adcBits": 3, "bitRot": 0.3, "pixelate": 0.5, "pixelateMask": 2, "pixelateCoverage": 0.4,
       "pixelateNoiseSpeed": 0.4
     })"},
    {"Contour Decoder", "Music Video",
     "A decoder that turns brightness into bright, saturated contour bands.",
     "Living Room TV", R"({
       "saturation": 2.2, "colorizer": 1, "colorBands": 7, "bandSoftness": 0, "chromaDrive": 2.2,
       "chromaClip": 1, "folds": 4
     })"},
    {"Ridge Lines", "Circuit Bent",
     "Enhancer ringing drawn into fine ridges along every edge.",
     "Living Room TV", R"({
       "enhance": 1.3, "ringFrequency": 4.2, "ringQ": 12, "enhanceDirection": 2,
       "enhanceProtect": 0.5
     })"},
    {"Carrier Stipple", "Circuit Bent",
     "A carrier pushed around by the picture, breaking it into a stippled texture of lines.",
     "Living Room TV", R"({
       "saturation": 0.3, "carrier": 0.8, "carrierFrequency": 2.5, "carrierPhase": 8,
       "carrierWidth": 0.2, "carrierGate": 0.15, "carrierNoise": 0.3, "carrierGrit": 0.5
     })"},
    {"Outline Echo", "Circuit Bent",
     "Outlines of the picture echoed outward in repeating contours.",
     "Living Room TV", R"({
       "saturation": 1.3, "edge": 0.8, "echoDelay": 1.2, "echoTaps": 6, "echoTapDecay": 0.8
     })"},
    // M1 swings the loop's hue turn (destination 169).
    {"Signal Loop", "Circuit Bent",
     "The signal looped back into itself so that shapes repeat and swirl.",
     "Living Room TV", R"({
       "saturation": 1.6, "loopAmount": 0.9, "loopShift": 4, "loopHue": 120, "loopTrips": 5,
       "mod1Target": 169,
       "mod1Rate": 0.08, "mod1Depth": 0.3
     })"},
    {"Ghost Signal", "Circuit Bent",
     "A faint, ghostly picture riding on a dark carrier, like a signal from far away.",
     "", R"({
       "contrast": 0.85, "brightness": -0.15, "saturation": 0.15, "videoInput": 3, "noise": 0.35,
       "noiseStreak": 0.3, "ghost": 0.45, "carrier": 0.4, "carrierBoost": 1, "carrierFrequency": 0.8,
       "carrierPhase": 4, "carrierWobble": 0.3, "carrierDrift": 0.3, "carrierLevel": 0.1,
       "carrierHalo": 0.4, "scanlines": 480, "persistence": 0.5, "bloom": 0.4
     })"},
    {"Neon Silhouette", "Circuit Bent",
     "The carrier stipple lit in neon, with figures reduced to glowing silhouettes.",
     "Carrier Stipple", R"({
       "colorizer": 4, "colorizerHue": -60, "colorizerHue2": 180, "saturation": 1.5, "slice": 0.8,
       "sliceLevel": 0.45, "carrierBoost": 3, "carrierHalo": 0.6, "bloom": 1.2,
       "bloomThreshold": 0.4
     })"},
    {"Spectrum Contours", "Circuit Bent",
     "Brightness contours coloured through the whole spectrum.",
     "Living Room TV", R"({
       "preExposure": 0.4, "colorizer": 3, "colorizerHue": -90, "contrast": 1.2, "saturation": 1.7
     })"},
    {"Hot Screen Fringes", "Camera",
     "A filmed grille screen so bright that its colour fringes bleed into the camera.",
     "Filmed CRT (Grille)", R"({
       "chromaDelay": 120, "convergence": 1.5, "convergenceRadial": 1.5, "bloom": 0.8,
       "bloomHeat": 0.4, "cameraExposure": 0.9, "lensFringe": 0.8
     })"},
    {"Circuit Interference", "Circuit Bent",
     "Interference from a neighbouring circuit crawling over the picture in patterns.",
     "Living Room TV", R"({
       "subcarrierDetune": 3, "hum": 0.18, "enhance": 0.5, "ringFrequency": 1.5, "ringQ": 8,
       "ringExcite": 0.7
     })"},
    {"Hi8 Camcorder", "Tape",
     "Hi8 camcorder footage: sharper than VHS, with a cool tint and light tape noise.",
     "CRT S-Video", R"({
       "footageCamera": 9, "footageAutoExposure": 0.2, "preTemperature": -0.1, "tapeFormat": 4,
       "tapeWear": 0.1, "dropouts": 0.02, "headSwitch": 0.2, "timebase": 0.08, "scanMode": 1
     })"},
    {"S-VHS Master", "Tape",
     "A first-generation S-VHS master, clean and detailed with only a hint of tape.",
     "CRT S-Video", R"({
       "tapeFormat": 5, "tapeWear": 0.03, "dropouts": 0.005, "headSwitch": 0.12, "timebase": 0.03,
       "scanMode": 1
     })"},
    {"Bedroom TV (VHS)", "Tape",
     "A VHS tape watched late at night on a small bedroom set.",
     "VHS Tape", R"({
       "footageCamera": 0, "footageAutoExposure": 0, "preTemperature": 0.1, "tapeWear": 0.2,
       "noise": 0.02, "brightness": 0.03, "screenSize": 14, "bloom": 0.35, "curvature": 0.09,
       "cornerRadius": 0.05, "vignette": 0.18, "ambient": 0
     })"},
    {"Enhancer Burn", "Circuit Bent",
     "A video enhancer turned all the way up until every edge burns with ringing.",
     "", R"({
       "contrast": 1.15, "sharpness": 1.2, "scanlines": 480, "videoInput": 3, "drive": 1.6,
       "enhance": 2.6, "ringFrequency": 2.2, "ringQ": 20, "ring2Present": true,
       "ring2Strength": 1.2, "ring2Frequency": 4.5, "ring2Q": 6, "ringCoupling": 0.4
     })"},
    {"Filmed CRT (Hot)", "Camera",
     "A filmed screen driven hot, with glowing highlights and colour bloom.",
     "Filmed CRT (Grille)", R"({
       "cellBloom": 0.6, "cellGlow": 0.5, "halation": 0.15, "bloom": 1.2, "bloomThreshold": 0.5,
       "bloomHeat": 0.5, "cameraExposure": 1.3
     })"},
    {"Filmed CRT (Close-Up)", "Camera",
     "A camera right against the glass, where the picture turns into glowing phosphor cells.",
     "Filmed CRT (Mono)", R"({
       "saturation": 1.1, "phosphors": 1, "maskType": 3, "maskPitch": 0.8, "screenSize": 4,
       "blackMatrix": 0.6, "phosphorTexture": 0.7, "cellBloom": 0.4, "cellGlow": 0.6,
       "cellGlowRadius": 0.3, "bloom": 0.5, "cameraExposure": 0.5, "cameraZoom": 3, "lensBlur": 6,
       "lensFocusWidth": 0.3
     })"},
    {"Enhancer Titles", "Circuit Bent",
     "Enhancer ringing on a hot filmed screen, made for bold titles and graphics.",
     "Filmed CRT (Hot)", R"({
       "contrast": 1.2, "enhance": 1.4, "ringFrequency": 2.8, "ringQ": 10, "enhanceDirection": 2,
       "enhanceProtect": 0.3, "ringColor": 0.6, "ringHuePositive": 40
     })"},
    {"Orvelune", "Music Video",
     "The house look: a warm, glowing tube with gentle tape and a touch of circuit-bent colour.",
     "", R"({
       "preTemperature": 0.12, "preGlow": 0.35, "tapeFormat": 1, "tapeWear": 0.15,
       "dropouts": 0.03, "headSwitch": 0.25, "timebase": 0.12, "videoInput": 3, "noise": 0.02,
       "crossColor": 0.6, "scanlines": 480, "scanMode": 1, "saturation": 1.15, "diffusion": 0.15,
       "halation": 0.12, "bloom": 0.9, "bloomThreshold": 0.5, "bloomRadius": 0.15,
       "bloomHeat": 0.35, "curvature": 0.08, "vignette": 0.25, "cellGlow": 0.2
     })"},
    {"Filmed Monochrome", "Camera",
     "A black-and-white set filmed by a camera, its scanlines and glass in plain view.",
     "B&W TV", R"({
       "spotSize": 0.25, "tubeShape": 1, "ambient": 0.015, "screenSurface": 0.3, "camera": 1,
       "cameraExposure": 0.2, "lensSoftness": 0.1, "sensorNoise": 0.25, "grainColor": 0
     })"},
    {"CRT Composite", "Displays",
     "A consumer CRT on composite input: dot crawl, soft colour and a slot mask.",
     "Clean Slate", kCRTComposite},
    {"CRT S-Video", "Displays",
     "The same CRT on S-Video: no dot crawl and sharper colour.",
     "CRT Composite", R"({"videoInput": 2, "chromaBandwidth": 1.2, "resolution": 450})"},
    {"CRT RGB", "Displays",
     "The same CRT fed RGB: the sharpest, cleanest picture the tube can show.",
     "CRT S-Video", R"({"videoInput": 0, "resolution": 600, "spotSize": 0.28})"},
    {"CRT Monochrome", "Displays",
     "A monochrome CRT on composite input with a white phosphor.",
     "CRT Composite", R"({
       "saturation": 0, "phosphors": 4, "maskType": 0, "resolution": 500, "spotSize": 0.28
     })"},
    {"VHS-C on CRT", "Tape",
     "VHS-C camcorder footage on a composite CRT, with camera smear and auto exposure.",
     "CRT Composite", kVHSCOnCRT},
    {"VHS-C Low Light", "Tape",
     "The VHS-C camcorder in a dim room: noise, smear and a lagging picture.",
     "VHS-C on CRT", R"({
       "footageGain": 1.2, "footageGrain": 0.35, "footageChromaNoise": 0.4,
       "footageAutoExposure": 0.45, "footageExposureMemory": 7, "footageSmear": 0.08,
       "footageLag": 0.25, "preExposure": -0.8
     })"},
    {"Video8 on CRT", "Tape",
     "Video8 camcorder footage on a composite CRT, a little sharper than VHS.",
     "VHS-C on CRT", R"({"tapeFormat": 3, "headSwitch": 0.12, "timebase": 0.04})"},
    {"MiniDV on CRT", "Tape",
     "MiniDV camcorder footage shown over S-Video on a CRT.",
     "CRT S-Video", R"({"footageCamera": 4, "scanMode": 1})"},
    {"Pickup Tube on CRT", "Tape",
     "Footage from an early tube camera on a CRT, with lag and glowing comet tails.",
     "VHS-C on CRT", R"({
       "footageCamera": 10, "footageSmear": 0, "footageLag": 0.45, "preContrast": 0.9,
       "bloom": 0.35
     })"},
    {"Wave Traces", "Circuit Bent",
     "The scan processor's lines lifted into a relief of waves by the picture's brightness.",
     "Scan Processor", R"({
       "lumaDeflect": 0.32, "lineSkip": 6, "zThreshold": 0, "wobble": 0.008,
       "wobbleFrequency": 10, "wobbleSpeed": 0.4
     })"},
    {"Signal Bend", "Circuit Bent",
     "The signal bent just short of breaking: folds, ringing and warm overdrive.",
     "Living Room TV", R"({
       "preTemperature": 0.15, "saturation": 1.2, "drive": 1.8, "driveBias": 0.1, "clipMode": 1,
       "overload": 0.3, "folds": 2, "clarity": 0.4, "enhance": 0.9, "ringFrequency": 2,
       "ringQ": 8, "crossColor": 0.6
     })"},
    {"Signal Wreck", "Circuit Bent",
     "The bent signal pushed past its edge into a wreck of folds and tearing.",
     "Signal Bend", R"({
       "drive": 3.2, "clipMode": 3, "overload": 0.7, "folds": 8, "ringInstability": 0.5,
       "echo": 0.5, "syncTear": 0.5
     })"},
    {"Signal Raster", "Circuit Bent",
     "The picture rebuilt from a raster of bent signal lines.",
     "Clean Slate", R"({
       "scanlines": 240, "lumaBend": 0.25, "carrier": 1, "carrierFrequency": 2.2,
       "carrierPhase": 10, "carrierLumaFM": 0.8, "carrierWidth": 0.25, "carrierLevel": 0.2,
       "carrierRedraw": true
     })"},
    {"Scan Portrait", "Circuit Bent",
     "The beam lines turned upright, drawing portraits in vertical strokes.",
     "Wave Traces", R"({
       "scanDirection": 1, "lumaDeflect": 0.04, "lumaDeflectX": 0.22, "lineSkip": 4, "wobble": 0
     })"},
    {"FM Signal", "Circuit Bent",
     "The picture frequency-modulated onto colour waves drawn over every line.",
     "Clean Slate", R"({"fmMod": 0.8, "fmOmega": 1.6, "fmLines": 0.3})"},
    {"FM Portrait", "Circuit Bent",
     "FM waves tuned for faces, with soft stripes that follow the light of the picture.",
     "Clean Slate", R"({
       "fmMod": 0.7, "fmWaves": 30, "fmOmega": 0.3, "fmPhase": 0.6, "fmLowpass2": true,
       "fmColorMode": 4
     })"},
    {"FM Lines", "Circuit Bent",
     "FM waves drawn as fine lines, turning the picture into an engraving.",
     "Clean Slate", R"({
       "contrast": 1.4, "brightness": 0.1, "saturation": 0, "fmMod": 0.75, "fmWaves": 160,
       "fmOmega": 1.2, "fmColorMode": 0, "fmLines": 1
     })"},
    {"Newsprint TV", "Print",
     "The picture printed as a coarse newspaper halftone.",
     "Clean Slate", R"({
       "scanlines": 480, "printStyle": 1, "printSize": 14, "printContrast": 1.3, "printPaper": 2
     })"},
    {"Two-Ink Zine", "Print",
     "A risograph zine printed in two inks with rough registration.",
     "Clean Slate", R"({
       "printStyle": 3, "printSize": 8, "printContrast": 1.4, "printInk": 1, "printGrain": 0.4,
       "printRegistration": 2.5
     })"},
    {"Stipple Study", "Print",
     "The picture drawn in fine stippled dots of ink.",
     "Clean Slate", R"({
       "printStyle": 2, "printSize": 4, "printContrast": 1.3, "printPaper": 0, "printGrain": 0.25
     })"},
    {"Pocket Dither", "Print",
     "A handheld game screen: chunky pixels in a few dithered shades of green.",
     "Clean Slate", R"({
       "footageResolution": 144, "footagePixelate": true, "printStyle": 4, "printSize": 6,
       "printContrast": 1.2, "printInk": 3
     })"},
    {"Contour Dashes", "Print",
     "The picture traced in dashed contour lines.",
     "Clean Slate", R"({
       "printStyle": 5, "printSize": 9, "printAngle": 20, "printContrast": 1.6
     })"},
    {"Region Monitor", "Art",
     "A tracking monitor that boxes the bright regions of the picture, linked and labelled with their coordinates.",
     "Clean Slate", R"({
       "preContrast": 1.2, "preSaturation": 0.5, "scanlines": 480, "regionStyle": 1,
       "regionMinArea": 0.5, "regionWidth": 4, "regionLinks": true, "regionLabels": 2,
       "regionLabelSize": 30
     })"},
    {"Liquid Feedback", "Art",
     "Edges flowing out of the picture in liquid feedback.",
     "Clean Slate", R"({
       "feedback": 0.9, "feedbackMode": 1, "feedbackStyle": 1, "feedbackHue": 8,
       "feedbackEdge": 0.5, "feedbackDiffuse": 3, "feedbackFlow": 1.2, "feedbackFade": 0.01,
       "feedbackDriftSpeed": 40
     })"},
    {"Smoke Trails", "Art",
     "Edges drifting away in soft trails like smoke.",
     "Clean Slate", R"({
       "preSaturation": 0.7, "feedback": 0.85, "feedbackMode": 1, "feedbackStyle": 1,
       "feedbackEdge": 0.3, "feedbackDiffuse": 8, "feedbackFlow": 0.7, "feedbackFade": 0.02,
       "feedbackDriftSpeed": 60
     })"},
    {"Soft Afterimage", "Art",
     "A gentle afterimage that lingers behind moving edges.",
     "Clean Slate", R"({
       "feedback": 0.6, "feedbackMode": 1, "feedbackStyle": 1, "feedbackEdge": 0.2,
       "feedbackDiffuse": 1, "feedbackFlow": 0, "feedbackFade": 0.05, "feedbackMotion": 0.5,
       "persistence": 0.4
     })"},
    {"Filmed CRT (Mono)", "Camera",
     "A monochrome screen filmed close enough to see its line structure.",
     "Clean Slate", R"({
       "saturation": 0, "phosphors": 4, "scanlines": 300, "resolution": 600, "spotSize": 0.12,
       "blooming": 0.3, "bloom": 0.3, "curvature": 0.05, "vignette": 0.2, "camera": 1,
       "cameraZoom": 2.2, "lensSoftness": 0.15, "sensorNoise": 0.3, "grainColor": 0
     })"},
    {"Velvet CRT", "Art",
     "A deep, velvety tube with dark blacks and soft, glowing colour.",
     "Clean Slate", R"({
       "preSaturation": 1.15, "blackLevel": -0.02, "scanlines": 480, "tubeGamma": 2.7,
       "spotSize": 0.3, "blooming": 0.3, "maskType": 1, "maskPitch": 0.5, "screenSize": 25,
       "phosphors": 1, "cellGlow": 0.3, "diffusion": 0.08, "halation": 0.05, "bloom": 0.6,
       "bloomThreshold": 0.5, "bloomRadius": 0.1, "rolloff": 0.4, "curvature": 0.04,
       "vignette": 0.15, "outSoftClipLow": 0.5
     })"},
    {"Signal Glow", "Art",
     "A glowing signal whose light bleeds through the scanlines and the glass.",
     "Clean Slate", R"({
       "preGlow": 1, "preGlowThreshold": 0.45, "preGlowSize": 0.6, "videoInput": 3,
       "saturation": 1.1, "scanlines": 480, "spotSize": 0.22, "maskType": 2, "phosphors": 1,
       "cellGlow": 0.4, "glowMask": 0.6, "diffusion": 0.25, "halation": 0.2,
       "halationRadius": 0.07, "bloom": 1, "bloomThreshold": 0.5, "curvature": 0.05,
       "vignette": 0.12
     })"},
});
// The array takes its length from its rows, so adding or deleting a look fails here until
// kDisplayPresetCount is changed to match. Only the length is compared. A misspelt base name, an
// unknown key or broken JSON inside an overlay still compiles, so load a new look once to see that
// it resolves.
static_assert(kPresets.size() == kDisplayPresetCount);

// One row for each look, in the same order as kPresets and with the name spelt identically,
// including the escaped quote in Portable 5" TV. The second and third columns are a family and a
// variant, both filled or both empty. Family is independent of base: Hot Wire is the "Fold"
// variant of Bent Processor but builds on Living Room TV, while Dream Smear builds on
// Dreamweapon-style and has no family. The bar-separated columns may be empty, so a splitter must
// cope with that. In the number column, the nonzero values run from 1 to 11 without repeats; the
// other rows hold 0.
constexpr std::array kInfo = std::to_array<PresetInfoRow>({
    {"Clean Slate", "", "", "Reference|Experimental", "Clean", 0, "neutral|blank|start|default"},
    {"Living Room TV", "", "", "Home Video|Music Video|Found Footage", "Warm|Soft", 0,
     "living room|family TV|consumer TV|CRT"},
    {"Aperture-Grille TV", "", "", "Music Video|Screen Insert", "Clean|Warm", 3,
     "aperture grille|vertical stripes|flat CRT"},
    {"Pro Monitor", "", "", "Reference|Broadcast|Screen Insert", "Clean", 7,
     "studio monitor|broadcast monitor|RGB monitor"},
    {"Reference Monitor", "", "", "Reference|Broadcast", "Clean", 0,
     "grading monitor|calibrated|reference"},
    {"Arcade Cabinet", "", "", "Retro Gaming|Music Video", "Graphic|Warm", 0,
     "arcade|coin-op|scanlines|low res"},
    {"VGA Monitor", "", "", "Retro Gaming|Screen Insert", "Clean", 0,
     "PC monitor|computer monitor|31 kHz|VGA"},
    {"B&W TV", "", "", "Found Footage|Broadcast|Home Video", "Monochrome|Soft|Worn", 0,
     "black and white|monochrome|grayscale|old TV"},
    {"VHS Tape", "", "", "Home Video|Found Footage|Music Video", "Worn|Warm|Soft", 5,
     "VHS SP|videotape|VCR|cassette"},
    {"Worn Dub", "", "", "Found Footage|Experimental", "Worn|Broken", 0,
     "dub|generation loss|copy of a copy|bootleg"},
    {"Dreamweapon-style", "Bent Processor", "Dream", "Music Video|Experimental",
     "Psychedelic|Moving", 0, "dream|bent processor|melting|trippy"},
    {"Broken Set", "Broken Set", "Flicker", "Experimental|Found Footage|Music Video",
     "Broken|Moving", 0, "Broken TV|faulty|dying set|flicker"},
    {"Green Terminal", "Terminal", "P31 Green", "Screen Insert|Retro Gaming",
     "Monochrome|Graphic", 11, "green screen|terminal|phosphor|computer"},
    {"Amber Terminal", "Terminal", "P3 Amber", "Screen Insert|Retro Gaming", "Monochrome|Warm",
     0, ""},
    {"Magnet TV", "", "", "Experimental|Music Video", "Monochrome|Moving|Psychedelic", 0,
     "magnet|distortion|video art|deflection"},
    {"Wobbulator", "", "", "Experimental|Music Video", "Moving|Monochrome|Psychedelic", 0,
     "wobble|deflection|raster manipulation|video art|audio reactive"},
    {"Scan Processor", "", "", "Experimental|Music Video", "Graphic|Moving", 0,
     "raster scan|beam lines|vector|relief"},
    {"Image Processor", "", "", "Experimental|Music Video", "Psychedelic|Graphic", 0,
     "colorizer|keyer|modular video|video art"},
    {"Solarize Colorizer", "", "", "Music Video|Experimental", "Psychedelic|Graphic", 0, ""},
    {"Feedback Tunnel", "Feedback", "Tunnel", "Music Video|Experimental", "Psychedelic|Moving",
     0, "video feedback|tunnel|infinite mirror|loop"},
    {"Scanimate Glow", "", "", "Music Video|Broadcast", "Graphic|Psychedelic", 0,
     "analog animation|station ident|glow|retro graphics"},
    {"Vertical Roll", "", "", "Experimental|Music Video", "Moving|Broken|Monochrome", 0,
     "V-hold|rolling|frame roll|hold"},
    {"70s Studio Camera", "", "", "Broadcast|Music Video", "Warm|Soft", 0,
     "tube camera|studio|70s TV|lag"},
    {"Security Camera", "", "", "Found Footage|Experimental", "Monochrome|Worn", 0,
     "CCTV|surveillance|security|low frame rate"},
    {"Dead Channel", "", "", "Experimental|Found Footage", "Broken|Monochrome|Moving", 0,
     "static|snow|no signal|untuned"},
    {"Cable '85", "", "", "Found Footage|Home Video|Broadcast", "Worn|Warm", 0,
     "cable TV|off-air|80s TV|recorded"},
    {"TV on Camera (Phone)", "TV on Camera", "Phone", "Found Footage|Screen Insert|Music Video",
     "Moving|Worn", 0, "phone filming TV|moire|screen recording|filmed TV"},
    {"Split Signal", "", "", "Experimental|Music Video", "Broken|Graphic", 0,
     "split|misregistration|offset|double"},
    {"Low Light Tape", "", "", "Home Video|Found Footage", "Worn|Soft", 0,
     "low light|dark|night|noisy"},
    {"Camcorder Footage", "", "", "Home Video|Found Footage", "Warm|Soft|Worn", 0,
     "camcorder|home movie|family video|VHS-C"},
    {"Web Rip", "", "", "Found Footage|Screen Insert", "Worn|Broken", 0,
     "compression|low bitrate|online video|blocky"},
    {"DV Tape", "", "", "Home Video|Found Footage|Music Video", "Clean|Worn", 0,
     "MiniDV|DV|digital video|2000s"},
    {"Toy Camera", "", "", "Experimental|Music Video", "Soft|Worn", 0,
     "toy|pixel camera|low res|lo-fi"},
    {"Filmed CRT", "Filmed CRT", "Dots", "Music Video|Screen Insert", "Warm|Soft", 0,
     "filmed TV|rephotographed|phosphor dots|screen macro"},
    {"Filmed CRT (Grille)", "Filmed CRT", "Grille", "Music Video|Screen Insert", "Warm|Soft", 0,
     "filmed TV|phosphor stripes|grille"},
    {"TV on Camera (Film)", "TV on Camera", "Film 24p", "Found Footage|Music Video",
     "Moving|Warm", 0, "shutter bar|filmed TV|24p|film camera"},
    {"Blob", "Bent Processor", "Blob", "Music Video|Experimental", "Psychedelic|Moving", 0, ""},
    {"Sync Storm", "Broken Set", "Storm", "Experimental|Music Video", "Broken|Moving", 0, ""},
    {"Retro Console (Composite)", "Retro Console", "Composite", "Retro Gaming", "Warm|Soft", 0,
     "console|composite|8-bit|16-bit|checkerboard"},
    {"Retro Console (S-Video)", "Retro Console", "S-Video", "Retro Gaming", "Clean|Warm", 0,
     "console|S-Video|16-bit|clean"},
    {"Clean Scanlines", "", "", "Reference|Retro Gaming|Screen Insert", "Clean|Graphic", 0, ""},
    {"Rainbow Crystal", "", "", "Music Video|Experimental", "Psychedelic|Broken", 0,
     "rainbow|cross color|crosstalk|circuit bent"},
    {"Color Wheel", "", "", "Music Video|Experimental", "Psychedelic|Moving", 0,
     "hue cycle|color cycling|detune|rainbow"},
    {"Killer Flicker", "", "", "Music Video|Experimental", "Broken|Moving", 0,
     "strobe|flicker|color killer|power failure"},
    {"Neon Overdrive", "", "", "Music Video|Experimental", "Psychedelic|Graphic", 0,
     "neon|overdrive|saturated|glow"},
    {"Archer Lines", "", "", "Music Video|Experimental", "Graphic|Psychedelic", 0,
     "ringing|ridges|edge lines|enhancer"},
    {"Hot Wire", "Bent Processor", "Fold", "Music Video|Experimental", "Psychedelic|Graphic", 0,
     ""},
    {"Neon Solarize", "", "", "Music Video|Experimental", "Psychedelic|Graphic", 0,
     "solarize|neon|inverted|outline"},
    {"Lost H-Hold", "", "", "Experimental|Music Video", "Broken|Moving", 0,
     "horizontal hold|H-hold|shear|tear"},
    {"Frame Sync Rot", "", "", "Experimental|Found Footage", "Broken|Moving", 0,
     "frame sync|TBC|stutter|freeze"},
    {"Dream Smear", "", "", "Music Video|Experimental", "Psychedelic|Soft|Moving", 0,
     "smear|trails|dream|melt"},
    {"Echo Stack", "", "", "Music Video|Experimental", "Psychedelic|Broken", 0,
     "echo|ghosts|repeats|delay"},
    {"Bad Cable", "", "", "Experimental|Found Footage", "Broken|Worn", 0, ""},
    {"LSD Feedback", "Feedback", "Acid", "Music Video|Experimental", "Psychedelic|Moving", 0, ""},
    {"Home Video '89", "", "", "Home Video|Found Footage", "Warm|Worn", 0,
     "home video|80s|family|VCR"},
    {"Tape Capture (No TV)", "", "", "Found Footage|Home Video|Music Video", "Worn|Warm", 6,
     "VHS capture|digitized tape|no CRT|raw tape"},
    {"Emergency Broadcast", "", "", "Broadcast|Found Footage", "Monochrome|Worn|Graphic", 0,
     "EAS|warning|alert|bulletin"},
    {"Rental Tape (3rd Gen)", "", "", "Found Footage|Home Video", "Worn|Soft", 0,
     "rental|video store|3rd generation|worn tape"},
    {"Late-Night Public Access", "", "", "Broadcast|Found Footage", "Worn|Warm", 0,
     "public access|local TV|cable access|late night"},
    {"Screen Insert (Clean)", "", "", "Screen Insert|Reference", "Clean", 0,
     "screen replacement|TV insert|clean CRT|comp"},
    {"Dreamy Glow", "", "", "Music Video|Home Video", "Soft|Warm", 0, "glow|dreamy|soft|bloom"},
    {"Degaussed Rainbow", "", "", "Music Video|Experimental", "Moving|Psychedelic|Broken", 0,
     "degauss|magnet stain|rainbow|wobble"},
    {"Portable 5\" TV", "", "", "Found Footage|Home Video", "Monochrome|Soft|Worn", 0,
     "portable|handheld TV|small screen|5 inch"},
    {"Beat Glitch", "", "", "Music Video|Experimental", "Psychedelic|Moving|Broken", 0,
     "beat|audio reactive|music|glitch"},
    {"Ripple Hold", "Line Bends", "Ripple", "Music Video|Experimental", "Moving|Broken", 0,
     "ripple|wave|line bend|wobble"},
    {"Sync Shred", "Line Bends", "Shred", "Music Video|Experimental", "Broken|Moving", 0,
     "shred|tear|sync|jagged"},
    {"Synth Plasma", "", "", "Music Video|Experimental", "Psychedelic|Moving|Graphic", 0,
     "plasma|video synth|patterns|oscillator"},
    {"Iris Wipe", "", "", "Music Video|Experimental", "Graphic|Moving", 0,
     "wipe|iris|shape|pattern"},
    {"Key Bars", "", "", "Music Video|Experimental", "Graphic|Psychedelic", 0,
     "key|bars|synth|stripes"},
    {"Mono Promo", "", "", "Music Video", "Monochrome|Graphic", 8,
     "black and white|promo|contrast|mono"},
    {"Ultraviolet Bars", "", "", "Music Video", "Psychedelic|Graphic|Moving", 0,
     "UV|bars|violet|synth"},
    {"Neon Flip", "", "", "Music Video", "Psychedelic|Graphic", 0, "neon|invert|flip|negative"},
    {"Burnout", "", "", "Music Video", "Warm|Soft", 0, "blown out|overexposed|burn|hot"},
    {"Rainbow Smear", "", "", "Music Video", "Psychedelic|Moving", 0,
     "smear|rainbow trails|chroma bleed|streak"},
    {"Signal Collapse", "", "", "Music Video|Experimental", "Broken|Graphic", 0,
     "collapse|crushed|breakdown|contrast"},
    {"Contour Decoder", "", "", "Music Video|Experimental", "Psychedelic|Graphic", 0,
     "contours|bands|posterize|decoder"},
    {"Ridge Lines", "", "", "Music Video|Experimental", "Graphic|Psychedelic", 0,
     "ridges|ringing|enhancer|lines"},
    {"Carrier Stipple", "", "", "Music Video|Experimental", "Graphic|Monochrome", 0,
     "carrier|stipple|texture|lines"},
    {"Outline Echo", "", "", "Music Video|Experimental", "Graphic|Psychedelic", 0,
     "outline|echo|contour|repeat"},
    {"Signal Loop", "", "", "Music Video|Experimental", "Psychedelic|Moving", 0,
     "loop|feedback|swirl|repeat"},
    {"Ghost Signal", "", "", "Music Video|Experimental", "Soft|Monochrome|Moving", 9,
     "ghost|faint|distant|apparition"},
    {"Neon Silhouette", "", "", "Music Video|Experimental", "Graphic|Psychedelic", 0,
     "silhouette|neon|outline|carrier"},
    {"Spectrum Contours", "", "", "Music Video|Experimental", "Psychedelic|Graphic", 0,
     "spectrum|contours|rainbow|bands"},
    {"Hot Screen Fringes", "", "", "Music Video|Screen Insert", "Warm|Psychedelic", 0,
     "fringes|filmed TV|hot|bleed"},
    {"Circuit Interference", "", "", "Experimental|Music Video", "Broken|Moving", 0,
     "interference|moire|hum|patterns"},
    {"Hi8 Camcorder", "", "", "Home Video|Found Footage", "Clean|Worn", 0,
     "Hi8|Video8|camcorder|90s"},
    {"S-VHS Master", "", "", "Home Video|Broadcast", "Clean|Warm", 0,
     "S-VHS|master|high band|first generation"},
    {"Bedroom TV (VHS)", "", "", "Home Video|Found Footage", "Warm|Soft|Worn", 0,
     "bedroom|small TV|VCR|late night"},
    {"Enhancer Burn", "", "", "Music Video|Experimental", "Graphic|Broken", 0,
     "enhancer|sharpener|ringing|detail"},
    {"Filmed CRT (Hot)", "Filmed CRT", "Hot", "Music Video|Screen Insert", "Warm|Soft", 0,
     "filmed TV|hot|glow|bloom"},
    {"Filmed CRT (Close-Up)", "Filmed CRT", "Close-Up", "Music Video|Screen Insert",
     "Warm|Graphic", 4, "macro|close-up|phosphor cells|filmed TV"},
    {"Enhancer Titles", "", "", "Music Video|Broadcast", "Graphic|Warm", 0,
     "titles|text|enhancer|ringing"},
    {"Orvelune", "", "", "Music Video|Experimental|Screen Insert", "Warm|Psychedelic|Soft", 1,
     "signature|house look|glow"},
    {"Filmed Monochrome", "", "", "Music Video|Found Footage", "Monochrome|Soft", 0,
     "filmed TV|black and white|monochrome|rephotographed"},
    {"CRT Composite", "", "", "Reference|Screen Insert|Retro Gaming", "Clean|Warm", 0,
     "composite|CRT|consumer TV|RCA"},
    {"CRT S-Video", "", "", "Reference|Screen Insert|Retro Gaming", "Clean", 0,
     "S-Video|Y/C|CRT"},
    {"CRT RGB", "", "", "Reference|Screen Insert|Retro Gaming", "Clean", 0,
     "RGB|SCART|CRT|clean"},
    {"CRT Monochrome", "", "", "Reference|Screen Insert", "Monochrome|Clean", 0,
     "monochrome|black and white|CRT|white phosphor"},
    {"VHS-C on CRT", "", "", "Home Video|Found Footage", "Warm|Worn", 0,
     "VHS-C|compact VHS|camcorder|home video"},
    {"VHS-C Low Light", "", "", "Home Video|Found Footage", "Worn|Soft", 0,
     "low light|VHS-C|dark|night"},
    {"Video8 on CRT", "", "", "Home Video|Found Footage", "Warm|Worn", 0,
     "Video8|8mm|camcorder|home video"},
    {"MiniDV on CRT", "", "", "Home Video|Found Footage", "Clean|Worn", 0,
     "MiniDV|DV|digital video|camcorder"},
    {"Pickup Tube on CRT", "", "", "Found Footage|Broadcast", "Warm|Soft|Worn", 0,
     "pickup tube|tube camera|vidicon|lag"},
    {"Wave Traces", "Beam Lines", "Relief", "Music Video|Experimental", "Graphic|Moving", 0,
     "relief|lines|waveform|scan"},
    {"Signal Bend", "Signal", "Bend", "Music Video|Experimental", "Psychedelic|Broken", 10,
     "bend|circuit bent|overdrive|fold"},
    {"Signal Wreck", "Signal", "Wreck", "Music Video|Experimental", "Broken|Psychedelic", 0,
     "wreck|destroyed|broken|overdrive"},
    {"Signal Raster", "", "", "Music Video|Experimental", "Graphic|Broken", 0,
     "raster|lines|grid|scan"},
    {"Scan Portrait", "Beam Lines", "Vertical", "Music Video|Experimental", "Graphic|Moving", 0,
     "vertical lines|portrait|strokes|scan"},
    {"FM Signal", "FM Link", "Color", "Music Video|Experimental", "Psychedelic|Graphic", 0,
     "FM|frequency modulation|waves|link"},
    {"FM Portrait", "FM Link", "Portrait", "Music Video|Experimental", "Graphic|Soft", 0,
     "FM|portrait|stripes|waves"},
    {"FM Lines", "FM Link", "Lines", "Music Video|Experimental", "Graphic|Monochrome", 0,
     "FM|lines|engraving|waves"},
    {"Newsprint TV", "", "", "Music Video|Experimental", "", 0, "halftone|newspaper|dots|print"},
    {"Two-Ink Zine", "", "", "Music Video|Experimental", "", 0,
     "two-ink|duotone|zine|risograph"},
    {"Stipple Study", "", "", "Experimental|Music Video", "", 0, "stipple|dots|pen|drawing"},
    {"Pocket Dither", "", "", "Retro Gaming|Experimental", "", 0,
     "dither|handheld|four shades|pixel"},
    {"Contour Dashes", "", "", "Experimental|Music Video", "", 0, "contours|dashes|lines|map"},
    {"Region Monitor", "", "", "Experimental|Music Video", "", 0,
     "tracking|boxes|blob tracking|surveillance"},
    {"Liquid Feedback", "Edge Flow", "Liquid", "Music Video|Experimental", "Psychedelic|Moving",
     0, "liquid|flow|edges|feedback"},
    {"Smoke Trails", "Edge Flow", "Smoke", "Music Video|Experimental", "Soft|Moving", 0,
     "smoke|trails|drift|flow"},
    {"Soft Afterimage", "Edge Flow", "Afterimage", "Music Video|Experimental", "Soft|Moving", 0,
     "afterimage|ghost|persistence|trails"},
    {"Filmed CRT (Mono)", "Filmed CRT", "Mono", "Music Video|Screen Insert", "Monochrome|Soft", 0,
     "filmed TV|monochrome|close|scanlines"},
    {"Velvet CRT", "", "", "Music Video|Screen Insert", "Soft|Warm", 0,
     "velvet|deep blacks|soft|glow"},
    {"Signal Glow", "", "", "Music Video|Experimental", "Soft|Warm|Psychedelic", 2,
     "glow|halo|bloom|light"},
});
// Together with the assert on kPresets this forces both tables to the same length, so a look added
// to one cannot be forgotten in the other. It does not compare names or order: two swapped rows
// would pass, and code that pairs the tables by position would then attach the wrong details.
// Insert a new row at the same place in both.
static_assert(kInfo.size() == kDisplayPresetCount);

// A hand-made order that differs from the table: CRT Composite leads here but stands late in
// kPresets. Entries are plain names, so each must match a table name character for character, such
// as "Screen Insert (Clean)" with its parentheses. The length is written out, unlike in the tables
// above. A 25th name without raising it fails to compile, but removing a name without lowering it
// compiles and leaves an empty string at the end, which matches no look. Neither duplicates nor
// unknown names are checked.
constexpr std::array<std::string_view, 24> kEmulationOrder = {
    "CRT Composite",   "CRT S-Video",        "CRT RGB",
    "CRT Monochrome",  "VHS-C on CRT",       "VHS Tape",
    "Video8 on CRT",   "Hi8 Camcorder",      "MiniDV on CRT",
    "S-VHS Master",    "VHS-C Low Light",    "Pickup Tube on CRT",
    "Living Room TV",  "Aperture-Grille TV", "Pro Monitor",
    "Reference Monitor", "Arcade Cabinet",   "VGA Monitor",
    "Green Terminal",  "Amber Terminal",     "Screen Insert (Clean)",
    "Filmed Monochrome", "Camcorder Footage", "DV Tape",
};

}  // namespace

// The arrays have internal linkage, so these accessors are the way in from other source files. The
// span refers to static constant data and stays valid for the whole run. Since the array is
// constexpr, it is ready before any dynamic initialisation and can be read from another file's
// static initialisers. A row holds only its own overlay, so a caller that wants the full look has
// to follow the base names and apply the overlays from the root down: for Amber Terminal that is
// Clean Scanlines, Green Terminal, then its own, taking phosphors from 0 to 5 to 7.
std::span<const DisplayPreset> presetTable() { return kPresets; }
// Has the same length and row order as presetTable(), so index i refers to the same look in both.
// Matching by name gives the same pairing and does not depend on the order staying aligned.
std::span<const PresetInfoRow> presetInfoTable() { return kInfo; }
// Returns names, not rows or indices, so the caller looks each one up in presetTable(). The list
// covers 24 looks, not the whole table, and can't be used to enumerate everything.
std::span<const std::string_view> emulationPresetNames() { return kEmulationOrder; }

}  // namespace orvelune::detail
