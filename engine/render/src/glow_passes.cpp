// The tube and its glows. Without glows the tube draws the finished picture
// at once. With them it first draws the light leaving the glass (the
// emission) over as much of the output as the glows need; the glass
// diffusion and halation, the bloom and the phosphor-cell glow spread it,
// and the tube composite puts the picture together.
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "display_geometry.h"
#include "display_passes.h"

namespace orvelune::gpu {

namespace {

struct Emission {
  TextureHandle texture;
  Region area;  // in output pixels
};

// Where the glows read emission, in output pixels, and where the tube's
// region lies inside it.
Region emissionArea(const FramePlan& plan, TubeUniforms& tube, const Region& tubeRegion,
                    std::uint32_t outW, std::uint32_t outH) {
  const std::uint32_t x = tubeRegion.x, y = tubeRegion.y;
  Region area;
  if (plan.glassOn || plan.bloomOn) {
    // The glass and the bloom are small grids over the whole output.
    area = {0, 0, outW, outH};
  } else {
    // The composite's soft lens and colour fringes read this far past the
    // region, and the cell glow its blur's radius further.
    const std::uint32_t m = lensMargin(tube, outW, outH);
    std::uint32_t mx = m, my = m;
    if (plan.cellGlowOn) {
      mx += plan.cellGlowH.radius;
      my += plan.cellGlowV.radius;
    }
    const std::uint32_t ex = x > mx ? x - mx : 0, ey = y > my ? y - my : 0;
    area = {ex, ey, std::min(x + tubeRegion.width + mx, outW) - ex,
            std::min(y + tubeRegion.height + my, outH) - ey};
  }
  tube.emissionOffsetX = x - area.x;
  tube.emissionOffsetY = y - area.y;
  return area;
}

// A chain's reach: its blurs' radii, and the few texels that its halved
// grids' boxes and their reading between texels add.
std::uint32_t radiusSum(const GlowUniforms* passes, std::initializer_list<int> which) {
  std::uint32_t sum = 12;
  for (int i : which) sum += passes[i].radius;
  return sum;
}

Span unite(Span a, Span b) { return {std::min(a.first, b.first), std::max(a.end, b.end)}; }

// The emission-only tube pass over the band of the emission area that the
// glows need.
void encodeEmission(Frame& frame, FrameContext& context, DisplayFrame& display,
                    const Emission& emission, Size glass, Size bloom) {
  const FramePlan& plan = context.plan;
  const TubeUniforms& tube = display.tube;
  const Region& region = display.tubeRegion;
  const Region& area = emission.area;
  Region band{0, 0, area.width, area.height};
  if ((plan.glassOn || plan.bloomOn) && !plan.cellGlowOn) {
    std::uint32_t rx = 0, ry = 0;
    if (tube.diffusion > 0.0f || tube.glassDust > 0.0f) {
      rx = radiusSum(plan.glassGlow.data(), {0, 2, 4});
      ry = radiusSum(plan.glassGlow.data(), {1, 3, 5});
    }
    if (tube.halation > 0.0f) {
      // The halation may widen the tightest diffusion level.
      rx = std::max(rx, radiusSum(plan.glassHalo.data(), {0}) + plan.glassGlow[0].radius);
      ry = std::max(ry, radiusSum(plan.glassHalo.data(), {1}) + plan.glassGlow[1].radius);
    }
    const std::uint32_t outW = context.outWidth, outH = context.outHeight;
    const std::uint32_t m = lensMargin(tube, outW, outH) + 2;
    Span columns = rowBand(m, region.x, region.width, outW, glass.width, rx);
    Span rows = rowBand(m, region.y, region.height, outH, glass.height, ry);
    if (plan.bloomOn) {
      const GlowUniforms* b = plan.bloomGlow.data();
      columns = unite(columns,
                      rowBand(m, region.x, region.width, outW, bloom.width, radiusSum(b, {0, 2, 4, 6})));
      rows = unite(rows,
                   rowBand(m, region.y, region.height, outH, bloom.height, radiusSum(b, {1, 3, 5, 7})));
    }
    band = {columns.first, rows.first, columns.end - columns.first, rows.end - rows.first};
  }
  TubeUniforms emit = tube;
  emit.originX = area.x;
  emit.originY = area.y;
  emit.regionWidth = area.width;
  emit.regionHeight = area.height;
  emit.emitOnly = 1;
  emit.emissionOffsetX = band.x;
  emit.emissionOffsetY = band.y;
  bindTubeInputs(frame, context, display);
  frame.setTexture(display.tubeTarget, 1);
  frame.setTexture(emission.texture, 13);
  dispatchTube(frame, context, display, emit, band.width, band.height);
}

// The texels a strip blur thread and a halving glow blur thread blur along
// its direction, and a plain one (the kernels' kRun).
constexpr std::uint32_t kGlowBlurRun = 8, kGlowPlainRun = 4;
// The tallest grid the strip blurs hold (their kStripRows), and the rows of
// threads in their groups of kGlowBlurRun columns.
constexpr std::uint32_t kGlowStripRows = 320;
constexpr std::uint32_t kGlowStripThreadRows = 8;

// The shared memory a strip blur's group holds: three floats for each
// texel of its strip.
constexpr std::uint32_t kGlowStripBytes = kGlowStripRows * kGlowBlurRun * 12;

// Whether the strip blurs hold a grid `height` tall on this device: one
// that gives a work group less shared memory blurs in two passes.
bool stripHolds(const Frame& frame, std::uint32_t height) {
  return height <= kGlowStripRows && frame.device().info().maxThreadgroupMemory >= kGlowStripBytes;
}

// A separable glow blur on `from`'s grid or, `halve`d, on its grid halved.
// A grid the strip blurs hold takes one pass, each group a strip of columns
// the grid's height; a taller one two passes through a scratch picture,
// the pass down running its threads kGlowPlainRun texels apart down the
// columns. Both are logged so.
TextureHandle blur2(Frame& frame, TextureHandle from, const GlowUniforms& h, const GlowUniforms& v,
                    Size size, bool halve) {
  const TextureHandle to = frame.workingTexture(size.width, size.height);
  if (!from || !to) return to;
  if (stripHolds(frame, size.height)) {
    frame.setTexture(from, 0);
    frame.setTexture(to, 1);
    frame.setBytes(v, 1);
    const std::uint32_t strips = (size.width + kGlowBlurRun - 1) / kGlowBlurRun;
    frame.dispatch(halve ? Kernel::glowReduceBlurStrip : Kernel::glowBlurStrip, h, strips * kGlowBlurRun,
                   kGlowStripThreadRows);
    frame.wroteRuns((size.height + kGlowStripThreadRows - 1) / kGlowStripThreadRows);
    frame.runsGoDown();
    return to;
  }
  const TextureHandle scratch = frame.workingTexture(size.width, size.height);
  frame.dispatchImage(halve ? Kernel::glowReduceBlur : Kernel::glowBlur, from, scratch, h, size.width,
                      size.height, halve ? kGlowBlurRun : kGlowPlainRun);
  const std::uint32_t runs = (size.height + kGlowPlainRun - 1) / kGlowPlainRun;
  frame.dispatchImage(Kernel::glowBlur, scratch, to, v, size.width * kGlowPlainRun, runs, kGlowPlainRun);
  frame.runsGoDown();
  return to;
}

// `from` on a grid halved to `half`.
TextureHandle reduce(Frame& frame, TextureHandle from, Size half) {
  const TextureHandle reduced = frame.workingTexture(half.width, half.height);
  frame.setTexture(from, 0);
  frame.setTexture(reduced, 1);
  frame.dispatch(Kernel::glowReduce, kNoUniforms, sizeof kNoUniforms, half.width, half.height);
  return reduced;
}

// A level of a glow chain on a grid `factor` times smaller than the glow
// grid (the combine reads it between its texels), with the Gaussian width
// of the light it holds, in glow-grid texels.
struct Level {
  TextureHandle texture;
  Size size;
  std::uint32_t factor = 1;
  double width = 0.0;
};

// The variance, in glow-grid texels squared, that reading a level of this
// factor between its texels adds on average; a reduced level holds that much
// less, so that it reads back as the wide blur.
double readSpread(std::uint32_t factor) { return factor > 1 ? (2.0 * factor * factor + 1.0) / 12.0 : 0.0; }

// The widening of a level by one separable blur. A blur much wider than the
// grid, of light already smoothed over a few texels, runs on a grid halved
// once or twice: the light it drops above the smaller grid's limit is
// already gone, the small grid's boxes and the combine's reading spread it a
// known amount that the blur leaves out, and its taps shrink by the factor
// in both directions.
std::uint32_t reduction(const Level& from, double sigma, Size grid) {
  std::uint32_t factor = from.factor;
  while (true) {
    const std::uint32_t next = 2 * factor;
    if (next > 4 || 2.0 * from.width < next || sigma < next || grid.width < 16 * next ||
        grid.height < 16 * next) {
      return factor;
    }
    factor = next;
  }
}

// A widening planned: the level it makes (without its texture), the halvings
// of the source's grid before it (the last is the blur's own) and its blurs.
struct Widening {
  Level level;
  std::uint32_t halvings = 0;
  GlowUniforms across{}, down{};
};

Widening planWidening(const Level& from, const GlowUniforms& h, const GlowUniforms& v, Size grid) {
  const double sigma = h.sigmaTexels;
  const std::uint32_t factor = reduction(from, sigma, grid);
  Widening w{{{}, from.size, factor, std::sqrt(from.width * from.width + sigma * sigma)}, 0, h, v};
  // What the source holds beyond its light's own spread.
  double spread = -readSpread(from.factor);
  for (std::uint32_t f = from.factor; f < factor; f *= 2) {
    ++w.halvings;
    w.level.size = {(w.level.size.width + 1) / 2, (w.level.size.height + 1) / 2};
    spread += 0.25 * f * f;
  }
  if (factor > 1) {
    const double variance = sigma * sigma - readSpread(factor) - spread;
    const double scaled = std::sqrt(std::max(variance, 0.09)) / factor;
    for (GlowUniforms* u : {&w.across, &w.down}) {
      u->radius = std::max(static_cast<std::uint32_t>(std::ceil(u->radius * scaled / sigma)), 1u);
      u->sigmaTexels = static_cast<float>(scaled);
    }
  }
  return w;
}

Level widen(Frame& frame, const Level& from, const Widening& w) {
  TextureHandle source = from.texture;
  // The halvings before the last run alone.
  Size size = from.size;
  for (std::uint32_t k = 1; k < w.halvings; ++k) {
    size = {(size.width + 1) / 2, (size.height + 1) / 2};
    source = reduce(frame, source, size);
  }
  Level level = w.level;
  level.texture = blur2(frame, source, w.across, w.down, level.size, w.halvings > 0);
  return level;
}

Level widen(Frame& frame, const Level& from, const GlowUniforms& h, const GlowUniforms& v, Size grid) {
  return widen(frame, from, planWidening(from, h, v, grid));
}

// Two widenings of one level. Where both halve its grid once onto a grid the
// strip blurs hold, they run as one pass.
std::pair<Level, Level> widenBoth(Frame& frame, const Level& from, const Widening& a, const Widening& b) {
  const Size size = a.level.size;
  if (a.halvings != 1 || b.halvings != 1 || !stripHolds(frame, size.height)) {
    return {widen(frame, from, a), widen(frame, from, b)};
  }
  std::pair<Level, Level> levels{a.level, b.level};
  levels.first.texture = frame.workingTexture(size.width, size.height);
  levels.second.texture = frame.workingTexture(size.width, size.height);
  if (!from.texture || !levels.first.texture || !levels.second.texture) return levels;
  frame.setTexture(from.texture, 0);
  frame.setTexture(levels.first.texture, 1);
  frame.setTexture(levels.second.texture, 2);
  frame.setBytes(a.down, 1);
  const GlowUniforms second[2] = {b.across, b.down};
  frame.setBytes(second, sizeof second, 3);
  const std::uint32_t strips = (size.width + kGlowBlurRun - 1) / kGlowBlurRun;
  frame.dispatch(Kernel::glowReduceBlurStripPair, a.across, 2 * strips * kGlowBlurRun, kGlowStripThreadRows);
  frame.wroteRuns((size.height + kGlowStripThreadRows - 1) / kGlowStripThreadRows);
  frame.runsGoDown();
  return levels;
}

// The texels the combine's threads sum along a row (its kRun).
constexpr std::uint32_t kCombineRun = 8;

// How the combine's runs read the levels (its kCount: two bits a level, the
// first lowest): 1 a level of the output's size, 2 or 3 one two or four
// times narrower; none where any level is otherwise.
std::int32_t combineReadings(const Frame& frame, std::initializer_list<TextureHandle> levels, Size size) {
  std::int32_t readings = 0, shift = 0;
  for (TextureHandle level : levels) {
    const auto info = frame.device().textureInfo(level);
    if (!info || info->width == 0 || info->height == 0) return kAnyCount;
    const double factor = std::round(static_cast<double>(size.width) / info->width);
    const bool same = info->width == size.width && info->height == size.height;
    if (!same && factor != 2.0 && factor != 4.0) return kAnyCount;
    readings |= (same ? 1 : factor == 2.0 ? 2 : 3) << shift;
    shift += 2;
  }
  return readings;
}

TextureHandle combine(Frame& frame, const BloomUniforms& weights, TextureHandle a, TextureHandle b,
                      TextureHandle c, TextureHandle d, Size size) {
  const TextureHandle out = frame.workingTexture(size.width, size.height);
  frame.setTexture(a, 10);
  frame.setTexture(b, 11);
  frame.setTexture(c, 12);
  frame.setTexture(d, 14);
  frame.setTexture(out, 1);
  Specialisation s;
  s.count = combineReadings(frame, {a, b, c, d}, size);
  frame.dispatch(frame.specialised(Kernel::bloomCombine, s), "bloomCombine", &weights, sizeof weights,
                 (size.width + kCombineRun - 1) / kCombineRun, size.height);
  frame.wroteRuns(kCombineRun);
  return out;
}

struct Glows {
  TextureHandle diffusion, scattered, bloom;
};

// The samples a glass cell takes across and down (glowFromEmission's count):
// half a sample a pixel it covers, from 1 to 12. None where the ratio of the
// sizes comes too near a whole number of samples for the kernel's own
// arithmetic to be sure to agree.
std::int32_t glassSamples(Size emission, Size glass) {
  std::int32_t count = 0;
  for (const auto& [from, to, scale] : {std::tuple{emission.width, glass.width, 1},
                                       std::tuple{emission.height, glass.height, 16}}) {
    const double half = 0.5 * static_cast<double>(from) / static_cast<double>(std::max(to, 1u));
    if (std::abs(half - std::round(half)) < 1e-3) return kAnyCount;
    count += scale * std::clamp(static_cast<std::int32_t>(std::ceil(half)), 1, 12);
  }
  return count;
}

// The glass: light scattered in the faceplate (three widening levels) and
// reflected inside it (halation), on the glass grid. The composite's sum of
// them is made here on the small grid, so that it reads one grid instead of
// three; the diffusion alone stays for the dust, which it lights.
void encodeGlass(Frame& frame, const FramePlan& plan, const TubeUniforms& tube, TextureHandle emission,
                 Size emissionSize, Size size, Glows& glows) {
  const TextureHandle g = frame.workingTexture(size.width, size.height);
  frame.setTexture(emission, 0);
  frame.setTexture(g, 1);
  Specialisation samples;
  samples.count = glassSamples(emissionSize, size);
  frame.dispatch(frame.specialised(Kernel::glowFromEmission, samples), "glowFromEmission", kNoUniforms,
                 sizeof kNoUniforms, size.width, size.height);
  const auto& pass = plan.glassGlow;
  TextureHandle a, b, c, halo;
  const bool diffuse = tube.diffusion > 0.0f || tube.glassDust > 0.0f;
  const Level emitted{g, size, 1, 0.0};
  // A wide halation is the tightest diffusion level widened by the rest of
  // its spread (Gaussians add their variances): that level is smooth enough
  // to widen on a halved grid, the emission is not.
  const GlowUniforms* h = plan.glassHalo.data();
  const double tightSigma = pass[0].sigmaTexels;
  const double rest = std::sqrt(std::max(h[0].sigmaTexels * h[0].sigmaTexels - tightSigma * tightSigma, 0.0));
  const bool wideHalo = tube.halation > 0.0f && reduction({{}, size, 1, tightSigma}, rest, size) > 1;
  Level tight;
  if (diffuse || wideHalo) tight = widen(frame, emitted, pass[0], pass[1], size);
  std::optional<Widening> haloFromTight;
  if (wideHalo) {
    GlowUniforms across = h[0], down = h[1];
    for (GlowUniforms* u : {&across, &down}) {
      u->radius = static_cast<std::uint32_t>(std::ceil(u->radius * rest / u->sigmaTexels));
      u->sigmaTexels = static_cast<float>(rest);
    }
    haloFromTight = planWidening(tight, across, down, size);
  }
  if (diffuse) {
    a = tight.texture;
    const Widening wider = planWidening(tight, pass[2], pass[3], size);
    Level level;
    if (haloFromTight) {
      // The next level and the halation both widen the tightest level.
      Level widened;
      std::tie(level, widened) = widenBoth(frame, tight, wider, *haloFromTight);
      halo = widened.texture;
    } else {
      level = widen(frame, tight, wider);
    }
    b = level.texture;
    level = widen(frame, level, pass[4], pass[5], size);
    c = level.texture;
  } else if (haloFromTight) {
    halo = widen(frame, tight, *haloFromTight).texture;
  }
  if (tube.halation > 0.0f && !wideHalo) halo = widen(frame, emitted, h[0], h[1], size).texture;
  if (tube.glassDust > 0.0f) glows.diffusion = combine(frame, plan.glassBloom, a, b, c, c, size);
  if (tube.glowOn == 0u) return;
  // The diffusion less its tight core, which stays in place, and the
  // halation, each at its strength.
  const BloomUniforms& levels = plan.glassBloom;
  const float diffusion = a ? tube.diffusion : 0.0f;
  BloomUniforms scattered{};
  scattered.weightA = diffusion * (levels.weightA - tube.diffusionCoreWeight);
  scattered.weightB = diffusion * levels.weightB;
  scattered.weightC = diffusion * (levels.weightC + levels.weightD);
  scattered.weightD = halo ? tube.halation : 0.0f;
  const TextureHandle ran = a ? a : halo;
  glows.scattered = combine(frame, scattered, a ? a : ran, b ? b : ran, c ? c : ran, halo ? halo : ran, size);
}

// The emission texels a bloom cell may touch along an axis, where few
// enough to read them all (bloomSource's count): a cell spans the ratio of
// the two sizes, and so touches at most one more texel than its whole part
// and one for rounding.
std::int32_t bloomSpan(Size emission, Size bloom) {
  const float ratio = std::max(static_cast<float>(emission.width) / static_cast<float>(std::max(bloom.width, 1u)),
                               static_cast<float>(emission.height) / static_cast<float>(std::max(bloom.height, 1u)));
  const float span = std::floor(ratio) + 2.0f;
  return span <= 4.0f ? static_cast<std::int32_t>(span) : kAnyCount;
}

// The bloom: what stands above the threshold, widened in four levels and
// summed for the composite without the share of the tightest, which stays
// in place.
void encodeBloom(Frame& frame, const FramePlan& plan, const TubeUniforms& tube, TextureHandle emission,
                 Size emissionSize, Size size, Glows& glows) {
  Level level[5];
  level[0] = {frame.workingTexture(size.width, size.height), size, 1, 0.0};
  frame.setTexture(emission, 0);
  frame.setTexture(level[0].texture, 1);
  Specialisation span;
  span.count = bloomSpan(emissionSize, size);
  frame.dispatch(frame.specialised(Kernel::bloomSource, span), "bloomSource", &plan.bloom, sizeof plan.bloom,
                 size.width, size.height);
  for (std::size_t k = 0; k < 4; ++k) {
    level[k + 1] = widen(frame, level[k], plan.bloomGlow[2 * k], plan.bloomGlow[2 * k + 1], size);
  }
  BloomUniforms weights = plan.bloom;
  weights.weightA -= tube.bloomCoreWeight;
  glows.bloom = combine(frame, weights, level[1].texture, level[2].texture, level[3].texture,
                        level[4].texture, size);
}

// The texels a cell-glow blur thread blurs along its direction (the
// kernels' kRun).
constexpr std::uint32_t kCellGlowRun = 8, kCellGlowAcrossRun = 16;

// The texels a cell-glow blur's run reads past either end (the kernels'
// cellGlowReach), which a look fixes, so that their tap loops unroll; up to
// kCellGlowFixedReach, past which the loops stay as they are.
constexpr std::int32_t kCellGlowFixedReach = 16;
std::int32_t cellGlowReach(const CellGlowUniforms& u) {
  const std::int32_t count = static_cast<std::int32_t>(std::min(u.tapCount, 256u));
  const std::int32_t reach = std::max(2 * count - 1, std::min(2 * count, static_cast<std::int32_t>(u.radius)));
  return reach > 0 && reach <= kCellGlowFixedReach ? reach : kAnyCount;
}

// The cell-glow blur's buffer 3: the cells' glow strength, and whether the
// pass sheds it from the emission or gives it back, where its pipeline
// leaves that to the record.
struct CellGlowShare {
  float cellGlow;
  std::uint32_t shed, give;
};

// The glow of each lit phosphor cell into the dark around it, worked into
// the emission over the part of it the composite reads.
TextureHandle encodeCellGlow(Frame& frame, FrameContext& context, const DisplayFrame& display,
                             const Emission& emission) {
  const FramePlan& plan = context.plan;
  const TubeUniforms& tube = display.tube;
  const std::uint32_t ew = emission.area.width, eh = emission.area.height;
  const std::uint32_t m2 = lensMargin(tube, context.outWidth, context.outHeight) + 2;
  const std::uint32_t reachX = m2 + plan.cellGlowH.radius, reachY = m2 + plan.cellGlowV.radius;
  const std::uint32_t ox = tube.emissionOffsetX, oy = tube.emissionOffsetY;
  const std::uint32_t cx = ox > reachX ? ox - reachX : 0, cy = oy > reachY ? oy - reachY : 0;
  const std::uint32_t width = std::min(ox + display.tubeRegion.width + reachX, ew) - cx;
  const std::uint32_t height = std::min(oy + display.tubeRegion.height + reachY, eh) - cy;
  // The area's corner, then its size, since work-groups overshoot it.
  const std::uint32_t origin[4] = {cx, cy, width, height};
  frame.setBytes(origin, sizeof origin, 1);
  const TextureHandle across = frame.workingTexture(ew, eh, PixelFormat::RGBA16Float);
  const TextureHandle glowed = frame.workingTexture(ew, eh, PixelFormat::RGBA16Float);
  if (!across || !glowed) return emission.texture;
  frame.setTexture(emission.texture, 13);
  // The blur across sheds each cell's share of its light as it reads the
  // emission; the blur down gives the spread back to it as it stores.
  auto blur = [&](Kernel kernel, std::uint32_t run, const CellGlowUniforms& u, TextureHandle from,
                  TextureHandle to, std::uint32_t paths, std::uint32_t w, std::uint32_t h) {
    const CellGlowShare share{tube.cellGlow, (paths & kCellGlowShed) ? 1u : 0u, (paths & kCellGlowGive) ? 1u : 0u};
    frame.setBytes(share, 3);
    frame.setTexture(from, 0);
    frame.setTexture(to, 1);
    Specialisation s;
    s.features = paths;
    s.count = cellGlowReach(u);
    frame.dispatch(frame.specialised(kernel, s), kernelName(kernel), &u, sizeof u, (w + run - 1) / run, h);
    frame.wroteRuns(run);
  };
  // Each blur thread takes a run of texels along its direction.
  blur(Kernel::cellGlowBlurAcross, kCellGlowAcrossRun, plan.cellGlowH, emission.texture, across,
       kCellGlowShed | kCellGlowKeep, width, height);
  const std::uint32_t runs = (height + kCellGlowRun - 1) / kCellGlowRun;
  blur(Kernel::cellGlowBlur, kCellGlowRun, plan.cellGlowV, across, glowed, kCellGlowRead | kCellGlowGive,
       width * kCellGlowRun, runs);
  frame.runsGoDown();
  return glowed;
}

}  // namespace

void encodeTubeAndGlows(Frame& frame, FrameContext& context, DisplayFrame& display) {
  const FramePlan& plan = context.plan;
  TubeUniforms& tube = display.tube;
  const Region& region = display.tubeRegion;
  if (!display.tubeTarget) return;

  if (!plan.glassOn && !plan.bloomOn && !plan.cellGlowOn && !tube.opticsOn) {
    // The tube writes the picture directly; its emission output is the same
    // texture and stays unwritten.
    bindTubeInputs(frame, context, display);
    frame.setTexture(display.tubeTarget, 1);
    frame.setTexture(display.tubeTarget, 13);
    dispatchTube(frame, context, display, tube, region.width, region.height);
    return;
  }

  const std::uint32_t outW = context.outWidth, outH = context.outHeight;
  Emission emission;
  emission.area = emissionArea(plan, tube, region, outW, outH);
  emission.texture =
      frame.workingTexture(emission.area.width, emission.area.height, PixelFormat::RGBA16Float);
  if (!emission.texture) return;
  const Size glass = glowGrid(emission.area.width, emission.area.height, outH, plan.glassHeight);
  const Size bloom = glowGrid(emission.area.width, emission.area.height, outH, plan.bloomHeight);
  encodeEmission(frame, context, display, emission, glass, bloom);

  Glows glows{};
  const Size emissionSize{emission.area.width, emission.area.height};
  if (plan.glassOn) encodeGlass(frame, plan, tube, emission.texture, emissionSize, glass, glows);
  if (plan.bloomOn) encodeBloom(frame, plan, tube, emission.texture, emissionSize, bloom, glows);
  // Glows that did not run read one that did, or a texel of their format,
  // so that the composite always has something valid bound; it weighs them
  // by zero.
  TextureHandle ran = glows.scattered ? glows.scattered : glows.bloom;
  if (!ran) ran = frame.workingTexture(1, 1);
  for (TextureHandle* glow : {&glows.diffusion, &glows.scattered, &glows.bloom}) {
    if (!*glow) *glow = ran;
  }
  if (plan.cellGlowOn) emission.texture = encodeCellGlow(frame, context, display, emission);

  bindTubeInputs(frame, context, display);
  frame.setTexture(display.tubeTarget, 1);
  frame.setTexture(emission.texture, 13);
  frame.setTexture(glows.diffusion, 3);
  frame.setTexture(glows.scattered, 4);
  frame.setTexture(glows.bloom, 9);
  frame.drawNextFrom(tube.viewport ? Origin{} : Origin{tube.originX, tube.originY});
  frame.dispatch(Kernel::tubeComposite, tube, region.width, region.height);
}

}  // namespace orvelune::gpu
