// The kernels of the analog signal path on their own: those with fixed
// arithmetic against a CPU reference, the others by what the equipment they
// model must do (a composite round trip keeps grey grey and hues in order,
// PAL turns a phase error into paleness where NTSC turns the hue, echoes
// and ghosts arrive where their delays put them, rings ring on the side
// their direction says, the sync places lines as its record asks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "kernel_harness.h"
#include "orvelune/features.glsl.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"
#include "pipeline_features.h"
#include "test_pictures.h"

namespace orvelune::gpu::testing {
namespace {

// The weights add up to one, so a grey pixel's luma is its own level: 0.5 in all three channels
// gives 0.5. The tests lean on this when they compare grey pictures with plain numbers.
double lumaOf(const float* c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }
// Picture hands out a pixel either as a pointer to its channels or as an array by value; this
// overload lets both be measured with the same weights.
double lumaOf(const std::array<float, 4>& c) { return lumaOf(c.data()); }
// The weights of this axis, and those of the Q axis below, add up to zero, so any grey gives 0 on
// both, and adding the same amount to all three channels changes neither.
double iOf(const float* c) { return 0.5959 * c[0] - 0.2746 * c[1] - 0.3213 * c[2]; }
double qOf(const float* c) { return 0.2115 * c[0] - 0.5227 * c[1] + 0.3112 * c[2]; }
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Colour with detail at every scale, a little beyond the usual range.
Picture busyPicture(std::uint32_t width, std::uint32_t height) {
  Picture p(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Red runs from -0.1 to 1.1, so a kernel that clamps its input to the usual range differs
      // from its reference. Alpha alternates between 0.25 and 0.75, which tells a kernel that
      // carries alpha through from one that writes 1.
      p.set(
          x, y,
          {0.5f + 0.6f * std::sin(0.21f * fx + 0.7f * fy), 0.5f + 0.5f * std::cos(0.05f * fx * fy),
           static_cast<float>((x * 7 + y * 13) % 11) / 10.0f, 0.25f + 0.5f * ((x + y) % 2)});
    }
  }
  return p;
}

Picture flat(std::uint32_t width, std::uint32_t height, std::array<float, 3> rgb) {
  Picture p(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) p.set(x, y, {rgb[0], rgb[1], rgb[2], 1.0f});
  }
  return p;
}

// ---- CPU references of the kernels with fixed arithmetic -------------------

// The notch separator on a composite line: a windowed cosine at the
// subcarrier, its response at DC taken out, for chroma; the rest is luma.
Picture notchReference(const Picture& in, const AnalogUniforms& u) {
  Picture out(in.width, in.height);
  // The window narrows and widens with the sampling rate so that it covers the same time. At 14.32
  // MHz sigma is 2.23 samples and the reach below is ceil(6.70) = 7, which makes 15 taps.
  const double sigma = std::clamp(0.156 * u.sampleMHz, 0.75, 16.0);
  const int reach = std::min(static_cast<int>(std::ceil(3.0 * sigma)), 48);
  for (int y = 0; y < static_cast<int>(in.height); ++y) {
    for (int x = 0; x < static_cast<int>(in.width); ++x) {
      double g = 0, gc = 0, sumC = 0, sumS = 0;
      for (int k = -reach; k <= reach; ++k) {
        const double w = std::exp(-0.5 * k * k / (sigma * sigma));
        const double c = std::cos(2.0 * std::numbers::pi * u.cyclesPerSample * k);
        // A tap beyond the line's end reads as zero signal, yet its weight still counts in g and
        // gc. The sums near the ends are therefore those of a line that goes black there, not of a
        // shorter window.
        const bool inside = x + k >= 0 && x + k < static_cast<int>(in.width);
        const double s = inside ? in.clamped(x + k, y)[0] : 0.0;
        g += w, gc += w * c, sumC += w * c * s, sumS += w * s;
      }
      // On a constant signal away from the ends sumC is gc times the level and sumS is g times it,
      // so the bracket is zero: a flat level yields no chroma. The factor of two makes up for a
      // squared cosine averaging one half, so a carrier comes out at about its full amplitude.
      const double chroma = 2.0 * (sumC - gc / g * sumS) / g;
      const double signal = in.clamped(x, y)[0];
      // Luma goes out in red and chroma in green, the layout the decoder reads. The trap sets how
      // much chroma is taken from luma: at 0.8 a fifth of it stays behind as a ripple.
      out.set(x, y, {static_cast<float>(signal - u.chromaTrap * chroma), static_cast<float>(chroma), 0.0f, 1.0f});
    }
  }
  return out;
}

// The receiver's final filter on lines that sync leaves in place: a
// Gaussian low-pass, peaked on luma against a softer copy.
Picture finalFilterReference(const Picture& in, const SignalUniforms& u) {
  Picture out(in.width, in.height);
  // The soft copy is two and a half times as wide as the main filter but never narrower than 1.2
  // samples, so there is something to peak against even with a tiny sigma. A sigma of 1.3 gives
  // 3.25 and a reach of 10.
  const double sigma = u.filterSigma, wide = std::max(2.5 * sigma, 1.2);
  const int reach = std::min(static_cast<int>(std::ceil(3.0 * wide)), 48);
  for (int y = 0; y < static_cast<int>(in.height); ++y) {
    for (int x = 0; x < static_cast<int>(in.width); ++x) {
      double narrow[3] = {0, 0, 0}, soft = 0, narrowWeight = 0, wideWeight = 0;
      // The window takes one tap more on the right than on the left: a reach of 10 covers offsets
      // -10 to 11. The extra tap is part of both the sums and the weights, so changing the bounds
      // here changes the expected values slightly.
      for (int j = x - reach; j <= x + reach + 1; ++j) {
        const double d = j - x;
        const double wn = std::exp(-0.5 * d * d / (sigma * sigma)), ww = std::exp(-0.5 * d * d / (wide * wide));
        // Samples off the line count as black with their full weight, so the picture fades towards
        // black at both ends.
        const bool inside = j >= 0 && j < static_cast<int>(in.width);
        const auto c = inside ? in.clamped(j, y) : std::array<float, 4>{};
        for (int ch = 0; ch < 3; ++ch) narrow[ch] += wn * c[ch];
        soft += ww * lumaOf(c);
        narrowWeight += wn, wideWeight += ww;
      }
      float c[3];
      for (int ch = 0; ch < 3; ++ch) c[ch] = static_cast<float>(narrow[ch] / narrowWeight);
      // The peaking is worked out on luma and added equally to the three channels, which sharpens
      // brightness without changing the differences between channels that carry the colour.
      const double peak = u.sharpness * (lumaOf(c) - soft / wideWeight);
      out.set(x, y, {static_cast<float>(c[0] + peak), static_cast<float>(c[1] + peak), static_cast<float>(c[2] + peak), 1.0f});
    }
  }
  return out;
}

// The NTSC decoder on separated luma and chroma, with the subcarrier's
// phase starting at zero on every line and chroma that stays below the
// chroma amplifier's rail.
Picture decodeReference(const Picture& in, const AnalogUniforms& u) {
  Picture out(in.width, in.height);
  const int reach = static_cast<int>(u.chromaRadius);
  for (int y = 0; y < static_cast<int>(in.height); ++y) {
    for (int x = 0; x < static_cast<int>(in.width); ++x) {
      // Only chroma is shifted by the delay; luma is read at x itself further down. The window is
      // centred on the fractional position while the taps sit on whole samples.
      const double centre = x - u.chromaDelay;
      const int mid = static_cast<int>(std::floor(centre + 0.5));
      double i = 0, q = 0, weights = 0;
      // With a delay of 0.3 and a reach of 6, sample 10 has its centre at 9.7 and mid at 10, so
      // the taps run from 3 to 16. The weights are taken from the fractional distance, so the
      // uneven bounds do not move the filter's centre.
      for (int j = mid - reach - 1; j <= mid + reach; ++j) {
        const double d = j - centre;
        const double w = std::exp(-0.5 * d * d / (u.chromaSigma * u.chromaSigma));
        // The angle is counted from the start of the line and not from the window's centre. That
        // is what makes the demodulation agree with a subcarrier of phase zero at sample 0 on
        // every line.
        const double a = 2.0 * std::numbers::pi * u.cyclesPerSample * j;
        const bool inside = j >= 0 && j < static_cast<int>(in.width);
        const double c = inside ? in.clamped(j, y)[1] : 0.0;
        i += w * c * std::cos(a), q += w * c * std::sin(a), weights += w;
      }
      // Multiplying a carrier by its own cosine or sine and averaging gives half its amplitude,
      // hence the two. Dividing by all the weights, including those of taps off the line, lets
      // colour fade at the ends.
      i *= 2.0 / weights, q *= 2.0 / weights;
      const double l = in.clamped(x, y)[0];
      out.set(x, y,
              {static_cast<float>(l + 0.956 * i + 0.619 * q), static_cast<float>(l - 0.272 * i - 0.647 * q),
               static_cast<float>(l - 1.106 * i + 1.703 * q), 1.0f});
    }
  }
  return out;
}


// Going through floor keeps the result in 0 to 1 for negative values as well: -0.25 gives 0.75.
// The remainder of a truncating division would give -0.25 and break the triangle wave that is
// built on it.
double fract(double v) { return v - std::floor(v); }

Picture foldTransferReference(const Picture& in, const AnalogUniforms& u) {
  Picture out(in.width, in.height);
  // Taps spread out as the grid grows, in whole steps: the division drops the fraction, so 40
  // samples give a step of 1, 802 give 2 and 1210 give 3. The maximum keeps a small grid from
  // getting a step of zero, which would read the same sample at every tap.
  const int sx = std::max(1, static_cast<int>(u.gridWidth) / 400);
  const int sy = std::max(1, static_cast<int>(u.lines) / 240);
  for (int y = 0; y < static_cast<int>(in.height); ++y) {
    for (int x = 0; x < static_cast<int>(in.width); ++x) {
      double sum = 0.0, weights = 0.0;
      for (int k = -2; k <= 2; ++k) {
        for (int j = -8; j <= 8; ++j) {
          // A Gaussian with a sigma of 4 taps across and a variance of 1.5 taps down. Distances
          // are counted in taps and not in samples, so the weights stay the same whatever the
          // steps are.
          const double w = std::exp(-0.5 * (j * j / 16.0 + 2.0 * k * k / 3.0));
          sum += w * lumaOf(in.clamped(x + j * sx, y + k * sy));
          weights += w;
        }
      }
      const double level = std::max(0.0, sum / weights);
      // A triangle wave of period two: it is 0 where the folded level is even and 1 where it is
      // odd. With 3.5 folds, a shift of 0.2 and a level of 0.5 the argument is 1.95, just short of
      // the second zero, and tri is 0.05.
      const double tri = 1.0 - std::abs(2.0 * fract((u.folds * level + u.foldShift) * 0.5) - 1.0);
      // A smooth step from 0.06 to 0.32 that multiplies the fold. It holds dark areas at black,
      // where the shift alone would otherwise lift them.
      const double t = std::clamp((level - 0.06) / 0.26, 0.0, 1.0);
      const double v = t * t * (3.0 - 2.0 * t) * tri;
      const auto c = in.clamped(x, y);
      const double yc = lumaOf(c);
      // Level comes from the blurred neighbourhood but colour from the sample itself: 35 % of its
      // distance from its own luma is added to the folded value, so a grey pixel stays grey.
      out.set(
          x, y,
          {static_cast<float>(v + 0.35 * (c[0] - yc)), static_cast<float>(v + 0.35 * (c[1] - yc)),
           static_cast<float>(v + 0.35 * (c[2] - yc)), 1.0f});
    }
  }
  return out;
}

Picture encodeBandLimitReference(const Picture& in, const AnalogUniforms& u) {
  Picture out(in.width, in.height);
  for (int y = 0; y < static_cast<int>(in.height); ++y) {
    for (int x = 0; x < static_cast<int>(in.width); ++x) {
      const auto input = in.clamped(x, y);
      double c[3] = {input[0], input[1], input[2]};
      const double yc = lumaOf(input);
      if (u.lumaPrefilter == 1) {
        // Half a subcarrier cycle in samples, at least one. At 0.25 cycles a sample n is 2, and
        // the weights 0.5, 1, 1, 1, 0.5 span one whole cycle: on the carrier they give -0.5 + 0 +
        // 1 + 0 - 0.5 = 0, so it is removed while a flat level passes unchanged.
        const int n = std::max(1, static_cast<int>(std::lround(0.5 / u.cyclesPerSample)));
        double sum = 0.0;
        for (int k = -n; k <= n; ++k)
          sum += (std::abs(k) == n ? 0.5 : 1.0) * lumaOf(in.clamped(x + k, y));
        for (double& ch : c) ch += sum / (2 * n) - yc;
      } else if (u.lumaPrefilter != 0) {
        // The reach is three times the sigma below. At 14.32 MHz that is ceil(6.33) = 7 samples
        // for a sigma of 2.11, and high sampling rates are capped at 32.
        const int r = std::min(static_cast<int>(std::ceil(0.4417 * u.sampleMHz)), 32);
        const double sigma = 0.14723335 * u.sampleMHz,
                     omega = 2.0 * std::numbers::pi * u.cyclesPerSample;
        double g = 0, gc = 0, gcc = 0, gy = 0, gcy = 0;
        for (int k = -r; k <= r; ++k) {
          const double w = std::exp(-0.5 * k * k / (sigma * sigma)), cs = std::cos(omega * k);
          const double yk = lumaOf(in.clamped(x + k, y));
          g += w, gc += w * cs, gcc += w * cs * cs, gy += w * yk, gcy += w * cs * yk;
        }
        // The next two lines solve a weighted least-squares fit of a constant plus a cosine
        // centred on this sample. Beta takes out the part of the cosine that looks like a
        // constant, so a flat line gives an amplitude of zero and loses nothing.
        const double beta = 2.0 * gc / g;
        const double amplitude = (2.0 * gcy - beta * gy) / (2.0 * gcc - beta * gc);
        // The cosine is 1 at the centre tap, so the fitted amplitude is exactly what the carrier
        // contributes to this sample's luma. Taking it from all three channels leaves the colour
        // alone.
        for (double& ch : c) ch -= amplitude;
      }
      // PAL skips this step whatever the radius says, so its expected picture differs from the
      // input only by the luma prefilter. One of the test cases sets a radius together with PAL to
      // hold the kernel to that.
      if (u.encodeRadius != 0 && u.pal == 0) {
        const int r = static_cast<int>(u.encodeRadius);
        double si = 0, sq = 0, wi = 0, wq = 0;
        for (int k = -r; k <= r; ++k) {
          const auto ck = in.clamped(x + k, y);
          const double a = std::exp(-0.5 * k * k / (u.encodeSigmaI * u.encodeSigmaI));
          const double b = std::exp(-0.5 * k * k / (u.encodeSigmaQ * u.encodeSigmaQ));
          si += a * iOf(ck.data()), wi += a, sq += b * qOf(ck.data()), wq += b;
        }
        const double dI = si / wi - iOf(input.data()), dQ = sq / wq - qOf(input.data());
        c[0] += 0.956 * dI + 0.619 * dQ;
        c[1] += -0.272 * dI - 0.647 * dQ;
        c[2] += -1.106 * dI + 1.703 * dQ;
      }
      out.set(x, y,
              {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 1.0f});
    }
  }
  return out;
}

Picture lumaBendReference(const Picture& in, const BendUniforms& u) {
  Picture out(in.width, in.height);
  const int width = static_cast<int>(in.width);
  for (int y = 0; y < static_cast<int>(in.height); ++y) {
    const int above = std::min(y, 12);
    double norm = 0.0;
    for (int i = 0; i <= above; ++i) norm += std::pow(0.75, i);
    double s = 0.0, d = 0.0;
    // Both the smoothed level and the displacement start again at zero on each line, and each
    // sample needs the values left by the one before. The walk has to go from left to right.
    for (int x = 0; x < width; ++x) {
      double m = 0.0;
      for (int i = 0; i <= above; ++i) {
        const auto c = in.clamped(x, y - i);
        m += std::pow(0.75, i) * (u.mode == 0 ? lumaOf(c) : c[0]);
      }
      s = 0.85 * s + 0.15 * m / norm;
      // The displacement adds up along the line. On full white with an amount of 1 it settles into
      // growing by 0.125 a sample, so the read position slips one further sample every eight. The
      // level is clamped first, so values beyond the range bend no harder than white.
      d += 0.125 * u.amount * std::clamp(s, 0.0, 1.0);
      // A positive amount reads from further left and a negative one from further right. The
      // position is split with floor, so the fraction stays between 0 and 1 even when the read
      // falls before the start of the line.
      const double t = x - d, i = std::floor(t);
      const auto a = in.clamped(static_cast<int>(i), y), b = in.clamped(static_cast<int>(i) + 1, y);
      const double f = t - i;
      // Colour is interpolated at the displaced position, but alpha is that of the undisplaced
      // sample. The alternating alpha of the busy picture would expose a kernel that moves it too.
      out.set(x, y,
              {static_cast<float>(a[0] + f * (b[0] - a[0])),
               static_cast<float>(a[1] + f * (b[1] - a[1])),
               static_cast<float>(a[2] + f * (b[2] - a[2])), in.at(x, y)[3]});
    }
  }
  return out;
}

Picture carrierBlurReference(const Picture& in, const CarrierBlurUniforms& u) {
  Picture out(in.width, in.height);
  const int r = static_cast<int>(std::ceil(2.5 * u.radius));
  // Wide blurs skip taps to bound the work. A radius of 45 reaches 113 samples and steps by 2,
  // from -113 to 113, which takes 114 odd offsets and never the centre itself; the loop must start
  // at -r for the same taps to be met.
  const int step = std::max(1, r / 48);
  // The floor of 0.25 keeps the division defined when the radius is zero. In that case the reach
  // is zero as well, the single tap has weight 1 and the pass merely copies the control level.
  const double variance = std::max(static_cast<double>(u.radius) * u.radius, 0.25);
  for (int y = 0; y < static_cast<int>(in.height); ++y) {
    for (int x = 0; x < static_cast<int>(in.width); ++x) {
      double sum = 0.0, weights = 0.0;
      for (int k = -r; k <= r; k += step) {
        const double w = std::exp(-0.5 * k * k / variance);
        const auto c = u.axis == 1 ? in.clamped(x, y + k) : in.clamped(x + k, y);
        // The pass down the picture reads red whatever the mode, since a pass across has by then
        // put the same level in all three channels. Across, the mode picks luma or red.
        sum += w * (u.axis == 1 || u.mode != 0 ? c[0] : lumaOf(c));
        weights += w;
      }
      const float v = static_cast<float>(sum / weights);
      out.set(x, y, {v, v, v, 1.0f});
    }
  }
  return out;
}

// ---- running the kernels ----------------------------------------------------

class AnalogKernels : public KernelTest {
 protected:
  // The analog record of a composite set, for pictures `lines` high.
  static AnalogUniforms analogRecord(int standard, int input, int separation, std::uint32_t lines) {
    CRTParameters look = parametersFor("Living Room TV");
    // Noise is switched off because the tests compare decoded colours with fixed limits, and
    // random disturbance would eat into them.
    look.noise = 0.0f;
    look.colorStandard = standard;
    look.videoInput = input;
    look.ycSeparation = separation;
    AnalogUniforms u = smallPlan(look).analog;
    // Only the number of lines is replaced. The width stays what the plan chose, together with the
    // subcarrier and filter values worked out for it, so a picture sent through this record has to
    // be as wide as its gridWidth.
    u.lines = lines;
    return u;
  }

  // `kernel` from `input` into a new picture of the same size; `extra`
  // binds more (line-info, line records).
  template <class Record>
  Picture apply(const std::string& kernel, const Picture& input, const Record& record,
                std::uint32_t threadsX = 0, std::uint32_t threadsY = 0,
                const std::function<void(Bindings&)>& extra = {}) {
    // The thread counts default to one thread a sample. Kernels that work on runs of samples or on
    // whole lines need their own counts, since surplus threads or too few of them would cover the
    // wrong part of the picture.
    const TextureHandle out = blank(input.width, input.height);
    Bindings b;
    b.texture(0, upload(input)).texture(1, out).record(0, record).buffer(2, lineRecords());
    // Called after the usual bindings and before the run, so a test can supply the line
    // information or control pictures its kernel reads.
    if (extra) extra(b);
    // A failed run is reported with the kernel's name but does not stop the test; the picture
    // downloaded afterwards is then of no use, and further failures may follow from it.
    EXPECT_TRUE(
        run(kernel, b, threadsX ? threadsX : input.width, threadsY ? threadsY : input.height))
        << kernel;
    return download(out);
  }

  BufferHandle lineRecords() {
    // Nine zeros stand for an undisturbed line. They are uploaded on the first call and kept for
    // the fixture, which GoogleTest makes anew for each test.
    if (!noLineRecords_) noLineRecords_ = buffer(std::vector<float>(9, 0.0f));
    return noLineRecords_;
  }

  // A kernel and its threads across a line.
  struct Pass {
    // The kernel is held by its enumerator and not by its name, because the same value yields both
    // the function to run and the specialisation that goes with it.
    Kernel kernel;
    std::uint32_t threads;
  };

  // `merged` on `input` against `first` then `second`, each through the
  // pipeline the chain specialises for `u`: the same picture exactly.
  void expectOnePassDrawsTwo(Pass first, Pass second, Pass merged, TextureHandle input,
                             const AnalogUniforms& u, BufferHandle lines) {
    // Each pass gets the same record and line records but its own specialisation. The result of
    // the lookup is dereferenced directly, so only kernels that have a specialisation for this
    // record may be passed in.
    const auto pass = [&](Pass p, TextureHandle from, TextureHandle to) {
      Bindings b;
      b.texture(0, from).texture(1, to).record(0, u).buffer(2, lines);
      return run(kernelName(p.kernel), b, p.threads, u.lines, functionConstants(*specialisationFor(p.kernel, u)));
    };
    // All pictures take their size from the record, so the input must have that size too. The
    // intermediate picture lets the first kernel's output be read by the second without either
    // writing over its own source.
    const TextureHandle between = blank(u.gridWidth, u.lines), twice = blank(u.gridWidth, u.lines);
    const TextureHandle once = blank(u.gridWidth, u.lines);
    ASSERT_TRUE(pass(first, input, between));
    ASSERT_TRUE(pass(second, between, twice));
    ASSERT_TRUE(pass(merged, input, once));
    // The tolerance is zero: the merged kernel has to repeat the arithmetic of the two passes to
    // the last bit. A reordered sum in only one of them is enough to fail here.
    expectNear(download(once), download(twice), 0.0f);
  }

  // Composite (or another input) through the set: encoder, separator and
  // the decoder named.
  Picture throughTheSet(const Picture& picture, const AnalogUniforms& u,
                        const std::string& decoder = "chromaDecode") {
    // A record with a frame period goes to the counting encoder, others to the plain one. The
    // separator then splits the encoded line into luma and chroma, which is the form either
    // decoder expects.
    const Picture encoded =
        apply(u.framePeriod ? "analogEncodeCounted" : "analogEncode", picture, u);
    return apply(decoder, apply("ycSeparate", encoded, u), u);
  }

 private:
  BufferHandle noLineRecords_;
};

TEST_F(AnalogKernels, FixedArithmeticMatchesItsReference) {
  // Starting from an all-zero record leaves the kernel with only the fields set here, so the
  // reference need not model anything else.
  AnalogUniforms analog{};
  analog.folds = 3.5f;
  analog.foldShift = 0.2f;
  struct FoldCase {
    std::uint32_t width, height;
  } folds[] = {{40, 30}, {802, 6}, {1210, 3}, {12, 484}};  // steps of one, two and three across, two down
  for (const auto& c : folds) {
    analog.gridWidth = c.width;
    analog.lines = c.height;
    const Picture in = busyPicture(c.width, c.height);
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // The thread count across comes from the same helper the kernel's callers share, because a
    // thread here does not stand for one sample. The count down is one for each line.
    expectNear(apply("foldTransfer", in, analog, foldThreadsAcross(c.width), c.height),
               foldTransferReference(in, analog), 1e-4f);
  }

  const Picture in = busyPicture(64, 12);
  AnalogUniforms band{};
  band.gridWidth = in.width;
  band.lines = in.height;
  // Four samples to a subcarrier cycle at 14.32 MHz, which puts the carrier at 3.58 MHz. The box
  // prefilter then has a half width of exactly two samples.
  band.cyclesPerSample = 0.25f;
  band.sampleMHz = 14.32f;
  band.encodeSigmaI = 1.5f;
  band.encodeSigmaQ = 3.0f;
  struct BandCase {
    const char* name;
    std::uint32_t prefilter, radius, pal;
  } bands[] = {{"box prefilter", 1, 0, 0},
               {"least-squares notch", 2, 0, 0},
               {"I and Q narrowed", 0, 9, 0},
               {"notch and I and Q", 2, 9, 0},
               {"PAL keeps its chroma", 2, 9, 1}};
  for (const auto& c : bands) {
    band.lumaPrefilter = c.prefilter;
    band.encodeRadius = c.radius;
    band.pal = c.pal;
    SCOPED_TRACE(c.name);
    expectNear(apply("encodeBandLimit", in, band), encodeBandLimitReference(in, band), 1e-4f);
  }

  const Picture lines = busyPicture(48, 20);
  // One bend steers by luma to one side, the other by red to the opposite side at full strength,
  // so both modes and both signs of the displacement are met.
  for (const BendUniforms bend : {BendUniforms{48, 20, 0, 0.7f}, BendUniforms{48, 20, 1, -1.0f}}) {
    SCOPED_TRACE("bend mode " + std::to_string(bend.mode));
    // The kernel gets one thread a line, since each sample depends on the state left by the one
    // before it and a line cannot be split up.
    expectNear(apply("lumaBend", lines, bend, lines.height, 1), lumaBendReference(lines, bend),
               1e-4f);
  }

  struct BlurCase {
    const char* name;
    CarrierBlurUniforms u;
  } blurs[] = {{"control picture", {64, 12, 0, 0, 0.0f}},
               {"across, luma", {64, 12, 0, 0, 3.0f}},
               {"across, red", {64, 12, 1, 0, 2.5f}},
               {"down", {64, 12, 0, 1, 1.7f}},
               {"wide: every other tap", {64, 12, 0, 0, 45.0f}}};
  for (const auto& c : blurs) {
    SCOPED_TRACE(c.name);
    expectNear(apply("carrierBlur", in, c.u), carrierBlurReference(in, c.u), 1e-4f);
  }
}

// ---- composite and its relatives --------------------------------------------

constexpr int kNtsc = 0, kPal = 1;
// These follow the values of the look's video input; 0, which is RGB, has no constant here. Only
// composite carries luma and chroma on one wire, so only there does the choice of separator
// matter.
constexpr int kComponent = 1, kSVideo = 2, kComposite = 3;
constexpr int kSeparations = 6;

// Interior samples: away from the line's ends, where the blanking meets the
// picture.
constexpr std::uint32_t kMargin = 60;

// The separator, the decoder and the final filter work a run of
// neighbouring samples a thread; every sample of a run, the short last one
// of a line included, is what it would be on its own.
TEST_F(AnalogKernels, LineFiltersMatchTheirReferencesAlongTheLine) {
  // The thread counts below round up, so the last run of a line may be short. With a run of 8,
  // say, 45 samples would take 6 threads, the last of them holding only 5 samples.
  const Picture line = busyPicture(45, 3);
  AnalogUniforms u{};
  u.gridWidth = line.width;
  u.lines = line.height;
  u.mode = 3;  // composite
  u.combStride = 1;
  u.cyclesPerSample = 0.25f;
  u.sampleMHz = 14.32f;
  u.chromaTrap = 0.8f;
  u.chromaSigma = u.chromaSigmaQ = 2.0f;
  u.chromaRadius = 6;
  u.chromaDelay = 0.3f;
  const auto threads = [&](std::uint32_t run) { return (line.width + run - 1) / run; };
  expectNear(apply("ycSeparate", line, u, threads(kSeparateRun)), notchReference(line, u), 1e-4f);

  // The decoder is fed a made-up separated picture and not the separator's output, so an error in
  // one kernel cannot hide or cause one in the other.
  Picture separated(line.width, line.height);
  for (std::uint32_t y = 0; y < line.height; ++y) {
    for (std::uint32_t x = 0; x < line.width; ++x) {
      const auto c = line.clamped(static_cast<int>(x), static_cast<int>(y));
      // The green of the busy picture lies between 0 and 1, so the chroma lies between -0.15 and
      // 0.15. That keeps it under the amplifier's limit, which the reference does not model.
      separated.set(x, y, {c[0], 0.3f * c[1] - 0.15f, 0.0f, 1.0f});
    }
  }
  expectNear(apply("chromaDecode", separated, u, threads(kDecodeRun)), decodeReference(separated, u), 1e-4f);

  SignalUniforms filter{};
  filter.gridWidth = line.width;
  filter.gridHeight = line.height;
  filter.filterSigma = 1.3f;
  filter.sharpness = 0.5f;
  // The filter's two line textures get a one-texel picture, as the record here asks for no
  // displacement and the reference assumes lines that stay in place.
  const TextureHandle unused = upload(Picture(1, 1));
  const auto lineTextures = [&](Bindings& b) { b.texture(6, unused).texture(7, unused); };
  expectNear(apply("signalFilter", line, filter, threads(kFilterRun), line.height, lineTextures),
             finalFilterReference(line, filter), 1e-4f);
}

TEST_F(AnalogKernels, TheSetKeepsGreyFreeOfColour) {
  constexpr std::uint32_t kLines = 8;
  for (int standard : {kNtsc, kPal}) {
    for (int input : {kSVideo, kComposite}) {
      for (int separation = 0; separation < kSeparations; ++separation) {
        const AnalogUniforms u = analogRecord(standard, input, separation, kLines);
        Picture ramp(u.gridWidth, kLines);
        for (std::uint32_t y = 0; y < kLines; ++y) {
          for (std::uint32_t x = 0; x < u.gridWidth; ++x) {
            const float v = 0.1f + 0.8f * x / u.gridWidth + (y == 3 ? 0.2f : 0.0f);
            ramp.set(x, y, {v, v, v, 1.0f});
          }
        }
        for (const Picture& grey : {flat(u.gridWidth, kLines, {0.5f, 0.5f, 0.5f}), ramp}) {
          const Picture out = throughTheSet(grey, u);
          double worst = 0.0;
          for (std::uint32_t y = 0; y < kLines; ++y) {
            // The margin is added on the left side of the comparison because the widths are
            // unsigned: subtracting it from a narrow grid would wrap round to a huge bound.
            for (std::uint32_t x = kMargin; x + kMargin < u.gridWidth; ++x) {
              const float* c = out.at(x, y);
              // One worst value is kept over both axes and all inner samples, so a single coloured
              // sample fails the case; an average would let it through.
              worst = std::max({worst, std::abs(iOf(c)), std::abs(qOf(c))});
            }
          }
          EXPECT_LT(worst, 0.01) << "standard " << standard << ", input " << input
                                 << ", separation " << separation;
        }
      }
    }
  }
}

struct Bar {
  double hue, saturation;  // of the decoded colour in the I/Q plane
};

// The hue and saturation at the middle of each of the seven coloured 75 %
// bars after `decode`.
std::vector<Bar> barsThrough(const std::function<Picture(const Picture&)>& decode,
                             std::uint32_t width, std::uint32_t lines) {
  // Six bars in the order yellow, cyan, green, magenta, red, blue. White and black are left out
  // since they have no hue to compare. Callers index the result in this order: entry 2 is green.
  static const float colours[6][3] = {{1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                      {1, 0, 1}, {1, 0, 0}, {0, 0, 1}};
  Picture bars(width, lines);
  const std::uint32_t barWidth = width / 6;
  for (std::uint32_t y = 0; y < lines; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // The width rarely divides by six, and the minimum gives the left-over samples to the last
      // bar. At 754 samples a bar is 125 wide, and samples 750 to 753 join blue instead of reading
      // past the table.
      const float* c = colours[std::min<std::uint32_t>(x / barWidth, 5)];
      bars.set(x, y, {0.75f * c[0], 0.75f * c[1], 0.75f * c[2], 1.0f});
    }
  }
  const Picture out = decode(bars);
  std::vector<Bar> result;
  for (std::uint32_t b = 0; b < 6; ++b) {
    double i = 0.0, q = 0.0;
    // Two lines at the top and two at the bottom are left out, as separators that use neighbouring
    // lines have none to draw on there. The picture needs more than four lines, or nothing would
    // be summed and the division below would fail.
    for (std::uint32_t y = 2; y + 2 < lines; ++y) {
      // Each bar is read at its middle sample, as far as possible from the colour transitions at
      // its sides. In a 754-sample picture that is 62, 187, 312 and so on.
      const float* c = out.at(b * barWidth + barWidth / 2, y);
      i += iOf(c), q += qOf(c);
    }
    result.push_back({degrees(std::atan2(q, i)), std::hypot(i, q) / (lines - 4)});
  }
  return result;
}

// The remainder brings the difference into -180 to 180 degrees, so hues on either side of zero
// count as close: 350 against 10 gives -20, not 340.
double hueDifference(double a, double b) { return std::remainder(a - b, 360.0); }

TEST_F(AnalogKernels, ColourBarsKeepTheirHues) {
  constexpr std::uint32_t kLines = 12;
  // The identity function measures the bars as sent, using the same sampling and averaging as for
  // the received ones. Its width need not match the set's grid, because bars are found by their
  // share of the width.
  const auto sent = barsThrough([](const Picture& p) { return p; }, 754, kLines);
  for (int standard : {kNtsc, kPal}) {
    for (int input : {kComponent, kSVideo, kComposite}) {
      for (int separation = 0; separation < kSeparations; ++separation) {
        // Without composite there is nothing to separate, so the other inputs run once, with
        // separation 0.
        if (input != kComposite && separation > 0) continue;
        const AnalogUniforms u = analogRecord(standard, input, separation, kLines);
        const auto received =
            barsThrough([&](const Picture& p) { return throughTheSet(p, u); }, u.gridWidth, kLines);
        for (std::size_t b = 0; b < sent.size(); ++b) {
          SCOPED_TRACE("standard " + std::to_string(standard) + ", input " + std::to_string(input) +
                       ", separation " + std::to_string(separation) + ", bar " + std::to_string(b));
          // Hue may be off by up to six degrees and saturation by 12 %, whatever the separator.
          // The limits leave room for the filters' own losses, so this catches a wrong axis or
          // gain and not small drifts.
          EXPECT_LT(std::abs(hueDifference(received[b].hue, sent[b].hue)), 6.0);
          EXPECT_NEAR(received[b].saturation / sent[b].saturation, 1.0, 0.12);
        }
      }
    }
  }
}

// A subcarrier phase error turns every hue on an NTSC set; a PAL set's
// line-alternating axis cancels the turn and leaves paler colour.
TEST_F(AnalogKernels, APhaseErrorTurnsNtscHuesButFadesPal) {
  constexpr std::uint32_t kLines = 12;
  constexpr double kError = 30.0;
  for (int standard : {kNtsc, kPal}) {
    AnalogUniforms u = analogRecord(standard, kComposite, 0, kLines);
    // The undisturbed set is the yardstick here, not the bars as sent, so the small hue and gain
    // errors of normal decoding do not count against the phase error.
    const auto clean =
        barsThrough([&](const Picture& p) { return throughTheSet(p, u); }, u.gridWidth, kLines);
    u.chromaBent = 1;
    // The record holds the phase in radians: 30 degrees become 0.524. It is set together with
    // chromaBent, which was off for the clean decoding.
    u.burstPhase = static_cast<float>(kError * std::numbers::pi / 180.0);
    const auto turned =
        barsThrough([&](const Picture& p) { return throughTheSet(p, u); }, u.gridWidth, kLines);
    for (std::size_t b = 0; b < clean.size(); ++b) {
      const double turn = hueDifference(turned[b].hue, clean[b].hue);
      const double paler = turned[b].saturation / clean[b].saturation;
      if (standard == kNtsc) {
        // Only the size of the turn is checked, not its direction. The saturation has to stay
        // within 3 %, which tells a turned hue from a faded one.
        EXPECT_NEAR(std::abs(turn), kError, 3.0) << "bar " << b;
        EXPECT_NEAR(paler, 1.0, 0.03) << "bar " << b;
      } else {
        EXPECT_LT(std::abs(turn), 3.0) << "bar " << b;
        // PAL averages a vector turned by +30 degrees with one turned by -30. The sideways parts
        // cancel and the cosine remains, so the colour keeps 0.866 of its strength.
        EXPECT_NEAR(paler, std::cos(kError * std::numbers::pi / 180.0), 0.03) << "bar " << b;
      }
    }
  }
}

// Broadcast NTSC's phase comes round every other frame; a console's
// three-frame sequence every third.
TEST_F(AnalogKernels, PhaseSequencesRepeatWithTheirPeriod) {
  constexpr std::uint32_t kLines = 4;
  CRTParameters look = parametersFor("Living Room TV");
  const Picture picture = busyPicture(754, kLines);
  struct Case {
    const char* kernel;
    int sequence, period;
  } cases[] = {{"analogEncode", 0, 2}, {"analogEncodeCounted", 4, 3}};
  for (const auto& c : cases) {
    look.phaseSequence = c.sequence;
    std::vector<Picture> frames;
    // The loop includes its upper bound, giving one picture more than the period: frames 5, 6 and
    // 7 for a period of two, 5 to 8 for three. The last is then the first one's partner in the
    // next round.
    for (std::int64_t f = 5; f <= 5 + c.period; ++f) {
      AnalogUniforms u = smallPlan(look, f).analog;
      u.lines = kLines;
      // Noise changes from frame to frame and would spoil the comparison of pictures that ought to
      // repeat. It is cleared in the record, since this look did not come through analogRecord.
      u.noise = 0.0f;
      frames.push_back(apply(c.kernel, picture, u));
    }
    SCOPED_TRACE(c.kernel);
    expectNear(frames.back(), frames.front(), 1e-5f);
    // Without this check an encoder whose phase never moved would pass the repeat test above.
    EXPECT_NE(frames[1].pixels, frames[0].pixels);
  }
}

TEST_F(AnalogKernels, AutomaticColourControlFollowsTheBurst) {
  constexpr std::uint32_t kLines = 8;
  AnalogUniforms u = analogRecord(kNtsc, kComposite, 0, kLines);
  // Entry 2 is the green bar. Its saturation with a normal burst serves as the unit for the cases
  // that follow, so it has to be measured before chromaBent is switched on.
  const double sent =
      barsThrough([&](const Picture& p) { return throughTheSet(p, u); }, u.gridWidth, kLines)[2]
          .saturation;
  u.chromaBent = 1;
  struct Case {
    // The gain goes as drive over burst: a burst of 2 halves the colour, 0.8 raises it to 1.25,
    // and a drive of 1.3 passes straight through. A burst of 0.1 does not give ten times the
    // colour but none, because the colour killer cuts in.
    float burst, drive;
    double saturation;
  } cases[] = {{2.0f, 1.0f, 0.5}, {0.8f, 1.0f, 1.25}, {1.0f, 1.3f, 1.3}, {0.1f, 1.0f, 0.0}};
  for (const auto& c : cases) {
    u.burstLevel = c.burst;
    u.chromaDrive = c.drive;
    const double got =
        barsThrough([&](const Picture& p) { return throughTheSet(p, u); }, u.gridWidth, kLines)[2]
            .saturation;
    EXPECT_NEAR(got / sent, c.saturation, 0.05) << "burst " << c.burst << ", drive " << c.drive;
  }
}

// Broadcast NTSC decodes Q narrower than I: a Q step takes longer.
TEST_F(AnalogKernels, SplitQDecodesQNarrower) {
  constexpr std::uint32_t kLines = 4;
  AnalogUniforms u = analogRecord(kNtsc, kComposite, 0, kLines);
  u.chromaSigmaQ = 3.0f * u.chromaSigma;
  // The radius has to grow with the wider sigma or Q would be cut off before its tails: a sigma of
  // 2 makes Q's 6 and needs 18 taps either side. It is capped at 40.
  u.chromaRadius = std::min(40u, static_cast<std::uint32_t>(std::ceil(3.0f * u.chromaSigmaQ)));
  // Measures how many samples a chroma step takes to rise. Exactly one of i and q may be other
  // than zero, since the result is scaled by that one.
  auto rise = [&](double i, double q) {
    Picture step(u.gridWidth, kLines);
    for (std::uint32_t y = 0; y < kLines; ++y) {
      for (std::uint32_t x = 0; x < u.gridWidth; ++x) {
        const double a = x < u.gridWidth / 2 ? 0.0 : 1.0;
        // Y 0.5 with the chroma (I, Q) switched on halfway.
        const double ci = a * i, cq = a * q;
        // Luma stays at 0.5 on both sides of the step, so what is seen to rise comes from the
        // chroma path and not from luma leaking into it.
        step.set(x, y,
                 {static_cast<float>(0.5 + 0.956 * ci + 0.619 * cq),
                  static_cast<float>(0.5 - 0.272 * ci - 0.647 * cq),
                  static_cast<float>(0.5 - 1.106 * ci + 1.703 * cq), 1.0f});
      }
    }
    const Picture out = throughTheSet(step, u, "chromaDecodeSplitQ");
    // Samples from 10 % to 90 % of the way up.
    int low = -1, high = -1;
    for (std::uint32_t x = kMargin; x + kMargin < u.gridWidth; ++x) {
      const float* c = out.at(x, 1);
      // Dividing by the requested amount brings either axis to a rise from 0 to 1, so the same two
      // thresholds serve for both.
      const double v = i != 0.0 ? iOf(c) / i : qOf(c) / q;
      // Only the first crossing of each level is kept, so ripple after the edge cannot move the
      // result. The margins keep the line's own ends from being taken for the step.
      if (low < 0 && v > 0.1) low = static_cast<int>(x);
      if (high < 0 && v > 0.9) high = static_cast<int>(x);
    }
    return high - low;
  };
  // Q was given three times the sigma of I, yet only twice the rise time is asked for. The encoder
  // and separator add their own softness to both, which brings the ratio down.
  EXPECT_GT(rise(0.0, 0.2), 2 * rise(0.2, 0.0));
}

// ---- the bent box's line circuits -------------------------------------------

Picture impulse(std::uint32_t width, std::uint32_t lines, std::uint32_t at) {
  Picture p = flat(width, lines, {0.0f, 0.0f, 0.0f});
  // The sample is white on every line, so kernels that look at other lines see the same spike
  // there and a line can be judged alone.
  for (std::uint32_t y = 0; y < lines; ++y) p.set(at, y, {1.0f, 1.0f, 1.0f, 1.0f});
  return p;
}

AnalogUniforms rgbBox(std::uint32_t width, std::uint32_t lines) {
  AnalogUniforms u{};
  u.gridWidth = width;
  u.lines = lines;
  u.drive = 1.0f;
  // The clip levels are set well outside 0 to 1, so the test signals, the lowest of which is -0.4,
  // are not cut off and the expected sums hold. All other fields stay zero, which leaves the
  // remaining circuits off.
  u.clipLow = -0.45f;
  u.clipHigh = 1.35f;
  u.cyclesPerSample = 0.25f;
  return u;
}

// Each copy shows as a jump where it arrives (the delay lines repeat
// changes; the level between them settles slowly).
TEST_F(AnalogKernels, GhostsAndEchoesArriveWhereTheirDelaysPutThem) {
  constexpr std::uint32_t kWidth = 120, kLines = 2, kAt = 20;
  const Picture spike = impulse(kWidth, kLines, kAt);
  AnalogUniforms u = rgbBox(kWidth, kLines);
  struct Case {
    const char* name;
    const char* kernel;
    std::function<void(AnalogUniforms&)> set;
    // Rises, not levels, are listed because the level between copies drifts slowly. Half a sample
    // of delay puts 0.25 on each of samples 32 and 33, which reads as a rise of 0.25, then 0, then
    // a fall of 0.25.
    std::vector<std::pair<std::uint32_t, float>> jumps;  // sample, rise from the one before
  } cases[] = {
      {"ghost",
       "analogEncode",
       [](AnalogUniforms& a) { a.ghost = 0.3f, a.ghostDelay = 10.0f; },
       {{kAt, 1.0f}, {kAt + 10, 0.3f}, {kAt + 20, 0.0f}}},
      {"echo loop",
       "lineProcess",
       [](AnalogUniforms& a) { a.echoOn = 1, a.echo = 0.5f, a.echoDelay = 12.0f; },
       {{kAt, 1.0f}, {kAt + 12, 0.5f}, {kAt + 24, 0.25f}, {kAt + 36, 0.125f}, {kAt + 30, 0.0f}}},
      // Half a sample late: the echo spreads over two samples.
      {"echo loop, fractional delay",
       "lineProcess",
       [](AnalogUniforms& a) { a.echoOn = 1, a.echo = 0.5f, a.echoDelay = 12.5f; },
       {{kAt + 12, 0.25f}, {kAt + 13, 0.0f}, {kAt + 14, -0.25f}}},
      {"tapped delay",
       "lineProcess",
       [](AnalogUniforms& a) {
         // Each tap is the one before times the decay: 0.4, 0.2, 0.1. With three taps nothing
         // arrives at the fourth place, unlike the loop, which feeds on its own output and keeps
         // halving.
         a.echoTaps = 3, a.tapGain = 0.4f, a.tapDecay = 0.5f, a.echoDelay = 10.0f;
       },
       {{kAt, 1.0f}, {kAt + 10, 0.4f}, {kAt + 20, 0.2f}, {kAt + 30, 0.1f}, {kAt + 40, 0.0f}}},
  };
  for (const auto& c : cases) {
    AnalogUniforms record = u;
    c.set(record);
    // The line processor walks a line with one thread, so it gets a thread for each line; the
    // encoder gets one for each sample. The comparison with a std::string compares the text and
    // not the pointers.
    const bool walker = c.kernel == std::string("lineProcess");
    const TextureHandle lineInfo = blank(kLines + 1, 1);
    const Picture out = apply(c.kernel, spike, record, walker ? kLines : kWidth,
                              walker ? 1 : kLines, [&](Bindings& b) { b.texture(6, lineInfo); });
    for (const auto& [x, jump] : c.jumps) {
      EXPECT_NEAR(out.at(x, 1)[0] - out.at(x - 1, 1)[0], jump, 0.015f) << c.name << " at " << x;
    }
    // The sample just before the spike must be exactly zero: a circuit with delays alone cannot
    // answer ahead of its input.
    EXPECT_EQ(out.at(kAt - 1, 1)[0], 0.0f) << c.name << ": nothing arrives early";
  }
}

// A signal pushed below black reaches towards sync level; the line says so.
TEST_F(AnalogKernels, LineProcessingReportsFalseSync) {
  constexpr std::uint32_t kWidth = 64, kLines = 3;
  Picture picture = flat(kWidth, kLines, {0.5f, 0.5f, 0.5f});
  // The dip at -0.4 is on the middle line only and stays above the clip level of -0.45, so the
  // full depth reaches the detector. The lines above and below serve as controls.
  for (std::uint32_t x = 10; x < 40; ++x) picture.set(x, 1, {-0.4f, -0.4f, -0.4f, 1.0f});
  AnalogUniforms u = rgbBox(kWidth, kLines);
  u.smear = 0.5f;
  const TextureHandle lineInfo = blank(kLines + 1, 1);
  apply("lineProcess", picture, u, kLines, 1, [&](Bindings& b) { b.texture(6, lineInfo); });
  const Picture info = download(lineInfo);
  // The third channel of a line's texel holds its false sync. The undisturbed lines have to give
  // exactly zero, or the sync pass would pull them as well. The processed picture itself is not
  // looked at.
  EXPECT_EQ(info.at(0, 0)[2], 0.0f);
  EXPECT_GT(info.at(1, 0)[2], 0.1f);
  EXPECT_EQ(info.at(2, 0)[2], 0.0f);
}

TEST_F(AnalogKernels, RingsRingOnTheSideTheirDirectionSays) {
  constexpr std::uint32_t kSize = 48, kEdge = 24;
  Picture across(kSize, kSize), down(kSize, kSize);
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      // Both pictures step from 0.2 to 0.7 at sample 24, one along x and one along y, so a ring
      // along the wrong axis finds nothing to ring on.
      const float a = x < kEdge ? 0.2f : 0.7f, b = y < kEdge ? 0.2f : 0.7f;
      across.set(x, y, {a, a, a, 1.0f});
      down.set(x, y, {b, b, b, 1.0f});
    }
  }
  AnalogUniforms u = rgbBox(kSize, kSize);
  u.enhanceOn = 1;
  // The coefficients of a resonator with poles at radius 0.8 and angle 0.6: twice the radius times
  // the cosine gives 1.32, and the radius squared gives 0.64. It swings about once in ten samples
  // and loses a fifth of its height at each, so the ring dies out within the picture.
  u.ringA1 = u.ringA1V = 2.0f * 0.8f * std::cos(0.6f);
  u.ringA2 = u.ringA2V = 0.64f;
  u.enhanceGain = u.enhanceGainV = 0.4f;
  struct Case {
    std::uint32_t direction;
    bool columns;
    bool before, after;  // where the picture changes, along the walk
  } cases[] = {{0, false, false, true},
               {1, false, true, false},
               {2, false, true, true},
               {3, true, false, true},
               {4, true, true, false}};
  for (const auto& c : cases) {
    u.enhanceDir = c.direction;
    const Picture& in = c.columns ? down : across;
    const Picture out = apply("enhanceAxis", in, u, kSize, 1);
    // Looks for any change along line or column 5 over a half-open range. The calls below leave
    // out samples 23 and 24, where the step itself lies and either side might be touched.
    auto changed = [&](std::uint32_t from, std::uint32_t to) {
      double most = 0.0;
      for (std::uint32_t s = from; s < to; ++s) {
        const std::uint32_t x = c.columns ? 5 : s, y = c.columns ? s : 5;
        most = std::max(most, std::abs(static_cast<double>(out.at(x, y)[0]) - in.at(x, y)[0]));
      }
      return most > 1e-4;
    };
    EXPECT_EQ(changed(0, kEdge - 1), c.before) << "direction " << c.direction;
    EXPECT_EQ(changed(kEdge + 1, kSize), c.after) << "direction " << c.direction;
  }

  // A second band adds its ring to the first's picture; a coupled band also
  // hears the first band's ring and leaves its own.
  u.enhanceDir = 0;
  const TextureHandle input = upload(across), out = blank(kSize, kSize);
  const TextureHandle driver = blank(kSize, kSize), response = blank(kSize, kSize);
  // Every call draws into the same output picture, and accumulating adds to what the last call
  // left there. The order of the calls below is therefore part of the test and must not be
  // changed.
  auto band = [&](const char* kernel, std::uint32_t accumulate, float coupling, float gain,
                  bool swapped = false) {
    AnalogUniforms b = u;
    b.ringAccumulate = accumulate;
    b.ringCoupling = coupling;
    b.enhanceGain = gain;
    Bindings bindings;
    bindings.texture(0, input).texture(1, out).record(0, b);
    // Slot 17 is the ring a coupled band listens to and slot 18 the one it leaves behind. Swapping
    // them hands the first band's response to the second as its driver, with no copying.
    bindings.texture(17, swapped ? response : driver).texture(18, swapped ? driver : response);
    EXPECT_TRUE(run(kernel, bindings, kSize, 1));
    return download(out);
  };
  const Picture first = band("enhanceAxis", 0, 0.0f, 0.4f);
  // This call lands on the picture just drawn by the first band. The next one does not accumulate,
  // so it starts over from the input and shows the second band alone.
  const Picture both = band("enhanceAxis", 1, 0.0f, 0.2f);
  const Picture second = band("enhanceAxis", 0, 0.0f, 0.2f);
  for (std::uint32_t x = 0; x < kSize; ++x) {
    // Each band's picture is the input plus its ring, so adding two of them counts the input
    // twice; one copy is taken away again.
    EXPECT_NEAR(both.at(x, 3)[0], first.at(x, 3)[0] + second.at(x, 3)[0] - across.at(x, 3)[0],
                1e-4f)
        << x;
  }
  // The driver is still blank, so the coupling has nothing to add and the ring left in the
  // response has to be that of the uncoupled band. The output now holds the first band's picture
  // for the accumulating calls to build on.
  band("enhanceAxisCoupled", 0, 0.5f, 0.4f);
  const Picture ring = download(response);
  for (std::uint32_t x = 0; x < kSize; ++x) {
    EXPECT_NEAR(ring.at(x, 3)[0], first.at(x, 3)[0] - across.at(x, 3)[0], 1e-4f) << x;
  }
  // The next band, coupled and on its own, on top of the same picture.
  const Picture heard = band("enhanceAxisCoupled", 1, 0.5f, 0.2f, true);
  // Drawn on top of the coupled result, so subtracting that result below leaves the second band's
  // own ring, just as subtracting the first picture from it leaves the coupled one.
  const Picture alone = band("enhanceAxis", 1, 0.0f, 0.2f);
  double apart = 0.0;
  for (std::uint32_t x = kEdge; x < kSize; ++x) {
    const double coupled = heard.at(x, 3)[0] - first.at(x, 3)[0];
    const double own = alone.at(x, 3)[0] - heard.at(x, 3)[0];
    apart = std::max(apart, std::abs(coupled - own));
  }
  // The two rings have to differ visibly somewhere after the edge. Were the driver ignored, they
  // would agree apart from rounding.
  EXPECT_GT(apart, 0.01);
}

// ---- sync and timebase ------------------------------------------------------

SyncUniforms quietSync(std::uint32_t lines) {
  // The zeroed fields are the disturbances: jitter, tape, missed sync and false sync are all off,
  // and each test switches on only what it is about.
  SyncUniforms s{};
  s.lines = lines;
  s.frameIndex = 9;
  s.pllTime = 8.0f;
  s.waveDetail = 2.0f;
  return s;
}

class SyncKernels : public AnalogKernels {
 protected:
  Picture timing(const SyncUniforms& s, float falseSync = 0.0f) {
    Picture before(s.lines + 1, 1);
    // Seeds each line's texel with a false-sync level and a marker of 0.25 in the fourth channel.
    // The pass rewrites the texture in place, so the marker shows whether it keeps what is not its
    // own.
    for (std::uint32_t y = 0; y < s.lines; ++y) before.set(y, 0, {0.0f, 0.0f, falseSync, 0.25f});
    const TextureHandle info = upload(before);
    // A single thread walks the whole field, since where a line lands depends on the state the
    // line above it left.
    EXPECT_TRUE(run("syncTimebase", Bindings{}.texture(6, info).record(0, s), 1, 1));
    return download(info);
  }
};

TEST_F(SyncKernels, SyncPlacesEveryLine) {
  constexpr std::uint32_t kLines = 60;
  // Nothing disturbs the sync: every line stays put, what it holds besides
  // timing stays.
  const Picture quiet = timing(quietSync(kLines));
  for (std::uint32_t y = 0; y < kLines; ++y) {
    // Compared exactly and not within a tolerance: with nothing wrong, even a tiny offset would
    // mean that later passes resample every line for no reason.
    EXPECT_EQ(quiet.at(y, 0)[0], 0.0f) << y;
    EXPECT_EQ(quiet.at(y, 0)[1], 0.0f) << y;
    EXPECT_EQ(quiet.at(y, 0)[3], 0.25f) << y;
  }

  // A lost hold: the oscillator runs free, each line further off than the
  // one before, wrapped into the whole line.
  SyncUniforms lost = quietSync(kLines);
  lost.syncMiss = 1.0f;
  lost.hHold = 0.03f;
  lost.hPhaseStart = 0.4f;
  const Picture rolling = timing(lost);
  int wraps = 0;
  for (std::uint32_t y = 1; y < kLines; ++y) {
    const float step = rolling.at(y, 0)[0] - rolling.at(y - 1, 0)[0];
    EXPECT_LE(std::abs(rolling.at(y, 0)[0]), 0.605f);
    // Positions stay within 0.605 either way, while the drift from line to line is small. A jump
    // of more than 0.6 can thus only be the wrap from one end of the range to the other.
    if (std::abs(step) > 0.6f) {
      ++wraps;
    } else {
      EXPECT_NEAR(step, rolling.at(1, 0)[0] - rolling.at(0, 0)[0], 1e-5f) << y;
    }
  }
  // Makes sure the field did wrap at least once, since otherwise the limits above would say
  // nothing about wrapping.
  EXPECT_GT(wraps, 0);

  // Jitter moves lines at random; the flywheel's lag does not follow it.
  SyncUniforms jittery = quietSync(kLines);
  jittery.jitter = 1.0f;
  const Picture jitter = timing(jittery);
  double spread = 0.0;
  // The sizes of the offsets are added up, not the offsets themselves, which would largely cancel
  // between lines moved left and lines moved right.
  for (std::uint32_t y = 0; y < kLines; ++y) spread += std::abs(jitter.at(y, 0)[0]);
  EXPECT_GT(spread / kLines, 0.004);

  // False sync from the line's own signal pulls the line.
  SyncUniforms bent = quietSync(kLines);
  bent.falseSyncGain = 0.06f;
  EXPECT_NE(timing(bent, 0.5f).at(kLines / 2, 0)[0], 0.0f);
  // The gain alone must not move a line: with no false sync in the texel the result is exactly
  // zero, which ties the pull above to the signal.
  EXPECT_EQ(timing(bent, 0.0f).at(kLines / 2, 0)[0], 0.0f);
}

TEST_F(SyncKernels, TheTapesOwnTimingGoesWhereItIsApplied) {
  constexpr std::uint32_t kLines = 60;
  SyncUniforms s = quietSync(kLines);
  s.tapeOn = 1;
  s.headSwitch = 1.0f;
  s.headSwitchLines = 10.0f;
  for (std::uint32_t shiftPass : {1u, 0u}) {
    // With this on, the tape's timing is left in the second channel for the shift pass to apply to
    // the signal; off, it becomes part of the sync displacement in the first. It must end up in
    // just one of them or the lines would move twice.
    s.signalShift = shiftPass;
    const Picture t = timing(s);
    for (std::uint32_t y = 0; y < kLines; ++y) {
      const bool switched = y >= kLines - 10;
      EXPECT_EQ(t.at(y, 0)[1] != 0.0f, shiftPass && switched) << y;
    }
    // The bottom lines skew with the switch either way: through the shift
    // pass, or with the sync's own displacement.
    const float bottom =
        shiftPass ? t.at(kLines - 1, 0)[1] : t.at(kLines - 1, 0)[0] - t.at(kLines - 12, 0)[0];
    EXPECT_GT(std::abs(bottom), 0.02f) << shiftPass;
    // After the switch the flywheel starts the field off: the top lines bend.
    EXPECT_NE(t.at(0, 0)[0], 0.0f);
    // The bend has to shrink between the top line and the middle of the field, which shows the
    // flywheel catching up again instead of the whole picture being moved.
    EXPECT_LT(std::abs(t.at(kLines / 2, 0)[0]), std::abs(t.at(0, 0)[0]));
  }
}

TEST_F(AnalogKernels, TimebaseShiftMovesEachLineByItsTapeTiming) {
  constexpr std::uint32_t kWidth = 100, kLines = 3;
  const Picture spike = impulse(kWidth, kLines, 40);
  Picture info(kLines + 1, 1);
  // The second channel is a share of the width: 0.1 of 100 samples is 10. The 0.3 in the first
  // channel is the sync's displacement, which this kernel must leave alone; adding it would put
  // the spike 30 samples further off.
  info.set(1, 0, {0.3f, 0.1f, 0.0f, 0.0f});  // line 1: ten samples later
  const TextureHandle lineInfo = upload(info);
  const Picture out = apply("timebaseShift", spike, rgbBox(kWidth, kLines), 0, 0,
                            [&](Bindings& b) { b.texture(6, lineInfo); });
  EXPECT_NEAR(out.at(40, 0)[0], 1.0f, 1e-5f);
  EXPECT_NEAR(out.at(50, 1)[0], 1.0f, 1e-5f);
  EXPECT_NEAR(out.at(40, 1)[0], 0.0f, 1e-5f);
  EXPECT_NEAR(out.at(40, 2)[0], 1.0f, 1e-5f);
}

TEST_F(AnalogKernels, ClearingLineInfoZeroesEveryTexel) {
  // No channel starts at zero, alpha included since flat sets it to 1, so a channel the kernel
  // forgets keeps its old value and shows up in the exact comparison.
  const TextureHandle info = upload(flat(13, 1, {0.5f, -2.0f, 3.0f}));
  ASSERT_TRUE(run("clearLineInfo", Bindings{}.texture(6, info), 13, 1));
  expectNear(download(info), Picture(13, 1), 0.0f);
}

// ---- tape -------------------------------------------------------------------

TEST_F(AnalogKernels, TapeRecordsColourLateAndLumaSoft) {
  constexpr std::uint32_t kLines = 4;
  CRTParameters look = parametersFor("VHS Tape");
  AnalogUniforms u = smallPlan(look).analog;
  u.lines = kLines;
  // Everything random or tied to a place on the tape is off, which leaves the record's filters and
  // the chroma delay as the only things acting on the steps.
  u.tapeNoise = u.dropouts = u.tracking = u.headSwitchLines = u.chromaLoss = 0.0f;
  const std::uint32_t width = u.gridWidth, edge = width / 2;

  const Picture grey = flat(width, kLines, {0.5f, 0.5f, 0.5f});
  // Grey has to come through unchanged along the whole line, its ends included: the filters pass a
  // constant level at a gain of one.
  expectNear(apply("tapeDeck", grey, u), grey, 1e-4f);

  // Grey to a red of the same luma: where the colour arrives against where
  // a luma step arrives.
  Picture colourStep(width, kLines), lumaStep(width, kLines);
  for (std::uint32_t y = 0; y < kLines; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const bool right = x >= edge;
      // The red's luma is 0.299 x 0.8 + 0.701 x 0.35 = 0.485 against 0.5 for the grey, so nearly
      // all of this step is in the colour.
      colourStep.set(x, y,
                     right ? std::array<float, 4>{0.8f, 0.35f, 0.35f, 1.0f}
                           : std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f});
      const float v = right ? 0.8f : 0.2f;
      lumaStep.set(x, y, {v, v, v, 1.0f});
    }
  }
  // Finds the first sample at or past halfway between the levels near the two ends of the line.
  // Taking both levels from the output itself makes the position independent of any gain the deck
  // applies. The -1 means the edge was not found.
  auto halfway = [&](const Picture& p, auto measure) {
    const double low = measure(p.at(kMargin, 1)), high = measure(p.at(width - kMargin, 1));
    for (std::uint32_t x = kMargin; x + kMargin < width; ++x) {
      if ((measure(p.at(x, 1)) - low) / (high - low) >= 0.5) return static_cast<double>(x);
    }
    return -1.0;
  };
  const Picture colour = apply("tapeDeck", colourStep, u);
  const Picture luma = apply("tapeDeck", lumaStep, u);
  const double chromaAt = halfway(colour, [](const float* c) { return iOf(c); });
  const double lumaAt = halfway(luma, [](const float* c) { return lumaOf(c); });
  // Luma is softened as well, so the delay is measured between the two edges and not from where
  // the input steps. The allowance of 1.5 samples covers positions found in whole samples and the
  // different shapes of the edges.
  EXPECT_NEAR(chromaAt - lumaAt, u.tapeChromaDelay, 1.5);
  // The luma edge is no longer a step; the playback peaking overshoots it.
  double peak = 0.0;
  for (std::uint32_t x = edge; x < edge + 20; ++x) peak = std::max(peak, lumaOf(luma.at(x, 1)));
  // Beyond the edge the luma has to rise above its final 0.8, while the first sample after the
  // edge is still below it: an edge that is both softened and peaked.
  EXPECT_GT(peak, 0.8 + 1e-3);
  EXPECT_LT(lumaOf(luma.at(edge, 1)), 0.8 - 1e-3);
}

TEST_F(AnalogKernels, TapeDamageStaysWhereItBelongs) {
  constexpr std::uint32_t kLines = 100;
  AnalogUniforms u = smallPlan(parametersFor("VHS Tape")).analog;
  u.lines = kLines;
  u.tapeNoise = u.dropouts = u.chromaLoss = 0.0f;
  u.tracking = 0.5f;
  u.trackingPos = 0.5f;
  u.headSwitchLines = 8.0f;
  const Picture grey = flat(u.gridWidth, kLines, {0.5f, 0.5f, 0.5f});
  const Picture out = apply("tapeDeck", grey, u);
  // A line counts as disturbed when a single sample strays more than 0.02 from the grey, wherever
  // along the line the damage falls.
  auto disturbed = [&](std::uint32_t y) {
    double most = 0.0;
    for (std::uint32_t x = 0; x < u.gridWidth; ++x)
      most = std::max(most, std::abs(lumaOf(out.at(x, y)) - 0.5));
    return most > 0.02;
  };
  EXPECT_FALSE(disturbed(5));          // the top
  EXPECT_TRUE(disturbed(50));          // the mistracking band
  EXPECT_FALSE(disturbed(80));         // between band and switch
  EXPECT_TRUE(disturbed(kLines - 2));  // the head switch
}

// The deck records a line in stretches, each thread a run of samples: a
// line longer than a stretch, moved by a distance that is no multiple of
// either, gives each sample the same colour wherever it lands, with the
// colour's delay inside a stretch's margin and beyond it.
TEST_F(AnalogKernels, TapeRecordsASampleTheSameWhereverItsLineStarts) {
  constexpr std::uint32_t kLines = 3, kWidth = 1300, kShift = 37, kEdge = 200;
  AnalogUniforms u = smallPlan(parametersFor("VHS Tape")).analog;
  u.lines = kLines;
  // These effects may depend on where a sample lies on the line, and the test moves samples along
  // it; only the filtering has to be independent of position.
  u.tapeNoise = u.dropouts = u.tracking = u.headSwitchLines = u.chromaLoss = 0.0f;
  u.tapeChromaBlend = 1;
  const Picture line = testing::noisePicture(kWidth, kLines, 5);
  Picture moved(kWidth - kShift, kLines);
  for (std::uint32_t y = 0; y < kLines; ++y) {
    // Sample x of the shorter picture is sample x + 37 of the longer one. The same content
    // therefore meets the boundaries of runs and stretches in different places.
    for (std::uint32_t x = 0; x < moved.width; ++x) std::copy_n(line.at(x + kShift, y), 4, moved.at(x, y));
  }
  // Cuts 200 samples off both ends, where the filters and a delay of up to 90 samples reach past
  // the line. That leaves 1263 - 400 = 863 samples that see the same neighbours in both pictures.
  auto middle = [&](const Picture& p, std::uint32_t from) {
    Picture m(moved.width - 2 * kEdge, kLines);
    for (std::uint32_t y = 0; y < kLines; ++y) {
      for (std::uint32_t x = 0; x < m.width; ++x) std::copy_n(p.at(from + kEdge + x, y), 4, m.at(x, y));
    }
    return m;
  };
  // The list is built before the loop starts, so it keeps the look's own delay even though the
  // body overwrites that field.
  for (const float delay : {u.tapeChromaDelay, 90.0f}) {
    SCOPED_TRACE(delay);
    u.tapeChromaDelay = delay;
    u.gridWidth = line.width;
    const Picture whole = apply("tapeDeck", line, u, (line.width + kTapeRun - 1) / kTapeRun);
    u.gridWidth = moved.width;
    const Picture part = apply("tapeDeck", moved, u, (moved.width + kTapeRun - 1) / kTapeRun);
    // With the shift of 37 the second crop starts at 237, so both hold the same source samples. A
    // small tolerance is left because the sums may be rounded differently in the two positions.
    expectNear(middle(part, 0), middle(whole, kShift), 1e-4f);
  }
}

// The unrolled deck reads the luma taps on its own run from what it cached
// itself instead of from the stretch it shares, and weighs each sample's
// taps from its own window: a tap taken from the wrong sample of the run,
// or of the chroma read past the stretch's cache, would show here.
TEST_F(AnalogKernels, TapeReadsItsOwnRunAsItsStretchHoldsIt) {
  constexpr std::uint32_t kLines = 2, kWidth = 1700;
  AnalogUniforms u = smallPlan(parametersFor("VHS Tape")).analog;
  u.gridWidth = kWidth;
  u.lines = kLines;
  const TextureHandle line = upload(testing::noisePicture(kWidth, kLines, 5));
  for (const float delay : {u.tapeChromaDelay, 90.0f}) {
    SCOPED_TRACE(delay);
    u.tapeChromaDelay = delay;
    // The long delay also turns on the chroma blend, so the two rounds cover both settings of it
    // as well as both ways of reaching the chroma.
    u.tapeChromaBlend = delay > 64.0f ? 1 : 0;
    const Specialisation s = *specialisationFor(Kernel::tapeDeck, u);
    // The unrolled deck is written for a number of taps known when its pipeline is built. A look
    // that leaves the count open would not put it to the test, so the test stops here.
    ASSERT_NE(s.count, kAnyCount);
    const auto record = [&](const char* function) {
      const TextureHandle out = blank(kWidth, kLines);
      Bindings b;
      b.texture(0, line).texture(1, out).record(0, u);
      // Both functions get the same constants, record and input, so the function's name is the
      // only difference between the two pictures.
      EXPECT_TRUE(run(function, b, (kWidth + kTapeRun - 1) / kTapeRun, kLines, functionConstants(s)));
      return download(out);
    };
    expectNear(record("tapeDeckUnrolled"), record("tapeDeck"), 0.0f);
  }
}

// ---- ring carrier -----------------------------------------------------------

TEST_F(AnalogKernels, TheRingCarrierDrawsItsWaveAtItsFrequency) {
  constexpr std::uint32_t kWidth = 200, kLines = 3;
  const Picture control = flat(kWidth, kLines, {0.5f, 0.5f, 0.5f});
  CarrierUniforms c{};
  c.gridWidth = kWidth;
  c.lines = kLines;
  c.cyclesPerSample = 0.05f;  // a crest every 20 samples
  c.width = 0.2f;
  c.boost = 1.0f;
  c.amount = 1.0f;
  c.redraw = 1;
  c.syncLock = 1.0f;
  c.controlAlpha = 1.0f;
  c.gate = 0.0f;
  c.windowHigh = 1.5f;
  c.windowSoftness = 0.06f;
  const TextureHandle controlTexture = upload(control);
  // The control picture is bound twice, to the slot of the plain control and to that of its
  // spread; being flat, it is its own blur.
  const Picture out =
      apply("ringCarrier", flat(kWidth, kLines, {0.1f, 0.1f, 0.1f}), c, kLines, 1,
            [&](Bindings& b) { b.texture(7, controlTexture).texture(15, controlTexture); });
  std::vector<std::uint32_t> crests;
  for (std::uint32_t x = 1; x + 1 < kWidth; ++x) {
    const float v = out.at(x, 1)[0];
    // Strictly above the left neighbour but only level with the right one, so a crest shared by
    // two equal samples counts once. The threshold of 0.2 keeps out ripples near the base line.
    if (v > out.at(x - 1, 1)[0] && v >= out.at(x + 1, 1)[0] && v > 0.2f) crests.push_back(x);
  }
  // 200 samples at 20 a crest hold ten of them; eight are enough, as the ends may lose one.
  // Without this check an empty list would pass the loop below.
  ASSERT_GE(crests.size(), 8u);
  for (std::size_t i = 1; i < crests.size(); ++i) EXPECT_EQ(crests[i] - crests[i - 1], 20u);

  // Outside its window of control levels it draws nothing.
  c.gate = 0.7f;
  const Picture gated =
      apply("ringCarrier", flat(kWidth, kLines, {0.1f, 0.1f, 0.1f}), c, kLines, 1,
            [&](Bindings& b) { b.texture(7, controlTexture).texture(15, controlTexture); });
  // The control level of 0.5 is now below the gate of 0.7. The result is zero and not the input's
  // 0.1, because with redraw on the carrier replaces the picture instead of adding to it.
  for (std::uint32_t x = 0; x < kWidth; ++x) EXPECT_NEAR(gated.at(x, 1)[0], 0.0f, 1e-3f) << x;
}

using Settings = std::vector<std::pair<const char*, double>>;

// The built-in look `name` with `settings` changed.
CRTParameters lookWith(const char* name, const Settings& settings) {
  CRTParameters look = parametersFor(name);
  for (const auto& [key, value] : settings) {
    const auto id = findParam(key);
    if (!id) {
      // An unknown name fails the test but lets it go on. Without this a mistyped setting would
      // leave the look unchanged, and the test would pass without covering the path it names.
      ADD_FAILURE() << "no parameter " << key;
      continue;
    }
    // Settings are applied in order, so a later entry for the same parameter wins. The glow test
    // counts on this to override its defaults.
    setValue(look, *id, value);
  }
  return look;
}

// Nine offsets a line: every channel of every line moved a little where
// `modulated`, none otherwise.
std::vector<float> lineOffsets(std::uint32_t lines, bool modulated) {
  std::vector<float> offsets(9 * lines, 0.0f);
  if (modulated) {
    for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = 0.05f * static_cast<float>(i % 7);
  }
  return offsets;
}

// The encoder that scans the picture itself draws what the scan onto the
// grid and the encoder reading it back draw, through the pipelines
// specialised for the records, as the chain runs them.
TEST_F(AnalogKernels, TheScanningEncoderDrawsWhatTheScanThenTheEncoderDraw) {
  struct Case {
    const char* paths;
    Settings settings;
  };
  const Case cases[] = {
      {"composite, noise, sparkles", {{"noise", 0.3}, {"snow", 0.6}}},
      {"a ghost reaching back past the line's start", {{"ghost", 0.5}}},
      {"crisp sampling on RGB", {{"rasterSampling", 1}, {"videoInput", 0}}},
      {"S-Video, input grade, slicer, tint",
       {{"videoInput", 2}, {"preExposure", 0.5}, {"slice", 0.3}, {"hue", 10}}},
      {"component, a test signal", {{"videoInput", 1}, {"signalSource", 1}}},
  };
  const Picture source = busyPicture(160, 120);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths);
    // Both paths below take their records from this one plan, noise included, so even the random
    // parts have to come out the same.
    const FramePlan plan = smallPlan(lookWith("Living Room TV", c.settings));
    const std::uint32_t width = plan.gridWidth, lines = plan.lines;
    const BufferHandle lineRecords = buffer(plan.lineRecords);
    const TextureHandle input = upload(source);

    // The long way round first: the scan writes the grid, and the encoder reads it back sample by
    // sample.
    const TextureHandle grid = blank(width, lines), encoded = blank(width, lines);
    Bindings scan, encode;
    scan.texture(0, input).texture(1, grid).record(0, plan.signal);
    ASSERT_TRUE(run("signalResample", scan, width, lines,
                    functionConstants(*specialisationFor(Kernel::signalResample, plan.signal))));
    encode.texture(0, grid).texture(1, encoded).record(0, plan.analog).buffer(2, lineRecords);
    ASSERT_TRUE(run("analogEncode", encode, width, lines,
                    functionConstants(*specialisationFor(Kernel::analogEncode, plan.analog))));

    const TextureHandle scanned = blank(width, lines);
    Bindings both;
    // The merged encoder reads the source picture itself and so needs the scan's record as well,
    // in slot 1. Its specialisation combines the choices of both records.
    both.texture(0, input).texture(1, scanned).record(0, plan.analog).record(1, plan.signal);
    both.buffer(2, lineRecords);
    ASSERT_TRUE(run("analogEncodeScanned", both, width, lines,
                    functionConstants(scannedEncodeSpecialisation(plan.analog, plan.signal))));
    expectNear(download(scanned), download(encoded), 0.0f);
  }
}

// On a loop trip it draws what the scan, the loop's mix with the trip
// before and the encoder draw one after another, as does the encoder that
// mixes on the scan when the scan is on the grid.
TEST_F(AnalogKernels, TheLoopingEncoderDrawsWhatTheScanTheMixThenTheEncoderDraw) {
  struct Case {
    const char* paths;
    const char* look;
    Settings settings;
  };
  const Case cases[] = {
      {"composite, the loop's hue turned", "Dream Smear", {}},
      {"composite, noise, sparkles, the loop delayed past the line's start",
       "Signal Loop",
       {{"noise", 0.3}, {"snow", 0.6}, {"loopShift", 8}}},
      {"S-Video, the loop's gain past one, a tinted picture", "Signal Loop",
       {{"videoInput", 2}, {"loopAmount", 1.6}, {"hue", 10}}},
  };
  const Picture source = busyPicture(160, 120);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths);
    const FramePlan plan = smallPlan(lookWith(c.look, c.settings));
    // Stops when the look does not loop, since the loop record would then not describe a mix and
    // the comparison would say little.
    ASSERT_TRUE(plan.loopOn);
    const std::uint32_t width = plan.gridWidth, lines = plan.lines;
    const BufferHandle lineRecords = buffer(plan.lineRecords);
    const TextureHandle input = upload(source);
    // The trip before is an output of the chain and therefore has the grid's size, unlike the
    // source picture, which still has to be scanned.
    const TextureHandle before = upload(busyPicture(width, lines));

    const TextureHandle grid = blank(width, lines), mixed = blank(width, lines), encoded = blank(width, lines);
    Bindings scan, mix, encode;
    scan.texture(0, input).texture(1, grid).record(0, plan.signal);
    ASSERT_TRUE(run("signalResample", scan, width, lines,
                    functionConstants(*specialisationFor(Kernel::signalResample, plan.signal))));
    // The mix comes between the scan and the encoder: the loop feeds back into the signal before
    // it is encoded, so swapping the passes would give another picture.
    mix.texture(0, grid).texture(1, mixed).texture(7, before).record(0, plan.loop);
    ASSERT_TRUE(run("loopMix", mix, width, lines));
    encode.texture(0, mixed).texture(1, encoded).record(0, plan.analog).buffer(2, lineRecords);
    ASSERT_TRUE(run("analogEncode", encode, width, lines,
                    functionConstants(*specialisationFor(Kernel::analogEncode, plan.analog))));

    const TextureHandle looped = blank(width, lines);
    Bindings all;
    all.texture(0, input).texture(1, looped).texture(7, before).record(0, plan.analog).record(1, plan.signal);
    all.buffer(2, lineRecords).record(3, plan.loop);
    ASSERT_TRUE(run("analogEncodeLooped", all, width, lines,
                    functionConstants(scannedEncodeSpecialisation(plan.analog, plan.signal))));
    expectNear(download(looped), download(encoded), 0.0f);

    // And on the scan that trips showing the same frame share.
    const TextureHandle shared = blank(width, lines);
    Bindings mixOnGrid;
    // This encoder starts from the grid that was scanned above, so it needs no scan record; the
    // loop record stays in slot 3 as for the fully merged one.
    mixOnGrid.texture(0, grid).texture(1, shared).texture(7, before).record(0, plan.analog);
    mixOnGrid.buffer(2, lineRecords).record(3, plan.loop);
    ASSERT_TRUE(run("analogEncodeMixed", mixOnGrid, width, lines,
                    functionConstants(*specialisationFor(Kernel::analogEncodeMixed, plan.analog))));
    expectNear(download(shared), download(encoded), 0.0f);
  }
}

// With the pre-glow on, it draws what the glow's composite and the encoder
// draw one after another.
TEST_F(AnalogKernels, TheGlowingEncoderDrawsWhatTheGlowsCompositeThenTheEncoderDraw) {
  struct Case {
    const char* paths;
    Settings settings;
  };
  const Case cases[] = {
      {"composite, noise, sparkles", {{"noise", 0.3}, {"snow", 0.6}}},
      {"S-Video, a strong wide glow", {{"videoInput", 2}, {"preGlow", 1.5}, {"preGlowSize", 0.8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths);
    Settings settings = {{"preGlow", 0.6}, {"preGlowThreshold", 0.3}};
    // The case's settings go in after the shared ones and override them: the second case raises
    // the glow from 0.6 to 1.5.
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    const FramePlan plan = smallPlan(lookWith("Living Room TV", settings));
    ASSERT_TRUE(plan.preGlowOn);
    const std::uint32_t width = plan.gridWidth, lines = plan.lines;
    const BufferHandle lineRecords = buffer(plan.lineRecords);
    const TextureHandle grid = upload(busyPicture(width, lines));
    // A glow of another size than the grid, enlarged between its texels.
    const TextureHandle glow = upload(busyPicture(width / 4 + 3, lines / 2 + 1));

    const TextureHandle glowed = blank(width, lines), encoded = blank(width, lines);
    Bindings composite, encode;
    composite.texture(0, grid).texture(1, glowed).texture(7, glow).record(0, plan.preGlow);
    ASSERT_TRUE(run("preGlowComposite", composite, width, lines));
    encode.texture(0, glowed).texture(1, encoded).record(0, plan.analog).buffer(2, lineRecords);
    ASSERT_TRUE(run("analogEncode", encode, width, lines,
                    functionConstants(*specialisationFor(Kernel::analogEncode, plan.analog))));

    const TextureHandle both = blank(width, lines);
    Bindings merged;
    merged.texture(0, grid).texture(1, both).texture(7, glow).record(0, plan.analog);
    // Slot 3 holds the glow's record here, where the looping encoders have the loop's. Each merged
    // encoder has its second stage's record there.
    merged.buffer(2, lineRecords).record(3, plan.preGlow);
    ASSERT_TRUE(run("analogEncodeGlowed", merged, width, lines,
                    functionConstants(*specialisationFor(Kernel::analogEncodeGlowed, plan.analog))));
    expectNear(download(both), download(encoded), 0.0f);
  }
}

TEST_F(AnalogKernels, TheEncodingTapeDeckDrawsWhatTheDeckThenTheEncoderDraw) {
  struct Case {
    const char* paths;
    Settings settings;
    // The encoder's drive modulated on every line.
    bool lineModulated = false;
  };
  const Case cases[] = {
      {"composite, every tape path, noise, sparkles",
       {{"tapeChromaBlend", 1}, {"chromaLoss", 0.5}, {"tapeWear", 0.5}, {"tracking", 1}, {"headSwitch", 1},
        {"dropouts", 1}, {"noise", 0.3}, {"snow", 0.6}}},
      {"RGB, the drive on each line", {{"videoInput", 0}, {"noise", 0.3}}, true},
      {"PAL composite, the drive on each line", {{"colorStandard", 1}, {"noise", 0.3}}, true},
      {"S-Video, no tape paths", {{"videoInput", 2}, {"tapeWear", 0}, {"tracking", 0}, {"dropouts", 0}}},
      {"component, noise", {{"videoInput", 1}, {"noise", 0.3}}},
  };
  const Picture source = busyPicture(160, 120);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths);
    const FramePlan plan = smallPlan(lookWith("VHS Tape", c.settings));
    AnalogUniforms u = plan.analog;
    // Only the drive's bit is set, so the other eight offsets of a line are in the buffer but must
    // have no effect.
    if (c.lineModulated) u.lineMod = 1u << 1;  // the drive
    // The deck, alone or merged, works a run of samples a thread, and the count rounds up so that
    // the end of the line is covered. The plain encoder keeps one thread a sample.
    const std::uint32_t width = u.gridWidth, runs = (width + kTapeRun - 1) / kTapeRun;
    const TextureHandle grid = blank(width, u.lines);
    Bindings scan;
    scan.texture(0, upload(source)).texture(1, grid).record(0, plan.signal);
    ASSERT_TRUE(run("signalResample", scan, width, u.lines));
    expectOnePassDrawsTwo({Kernel::tapeDeck, runs}, {Kernel::analogEncode, width}, {Kernel::tapeDeckEncode, runs},
                          grid, u, buffer(lineOffsets(u.lines, c.lineModulated)));
  }
}

TEST_F(AnalogKernels, TheSeparatingDecoderDrawsWhatTheSeparatorThenTheDecoderDraw) {
  struct Case {
    const char* paths;
    Settings settings;
    // Cross colour from its line modulator alone, on every line.
    bool lineModulated = false;
    float chromaDelay = 0.0f;  // samples
  };
  const Case cases[] = {
      {"notch, colour killer", {}},
      {"comb, cross colour from the lines", {{"ycSeparation", 1}}, true},
      {"sharp notch, chroma late by the most", {{"ycSeparation", 2}}, false, 31.0f},
      {"three-line comb, chroma early by the most", {{"ycSeparation", 3}}, false, -31.0f},
      {"2D comb, bent burst, jitter, slips",
       {{"ycSeparation", 4}, {"burstPhase", 20}, {"burstJitter", 0.3}, {"burstSlip", 0.5}}},
      {"adaptive comb, cross colour, a wide band",
       {{"ycSeparation", 5}, {"crossColor", 0.5}, {"chromaBandwidth", 0.1}}},
  };
  // Wider than two stretches of a work group (1536 samples), and not a
  // multiple of one.
  constexpr std::uint32_t kWidth = 4500, kLines = 4;
  const Picture signal = testing::noisePicture(kWidth, kLines, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths);
    AnalogUniforms u = smallPlan(lookWith("Living Room TV", c.settings)).analog;
    // The planned width is replaced to get a line that spans several stretches: 4500 / 1536 is
    // 2.93, so there are two full ones and a partial third, and taps cross the joins between them.
    u.gridWidth = kWidth;
    u.lines = kLines;
    u.chromaDelay = c.chromaDelay;
    if (c.lineModulated) {
      u.lineMod = 1u << 4;  // cross colour
      // With the fixed amount at zero, any cross colour can only come from the line modulator. A
      // merged kernel that tests the fixed amount alone would leave it out.
      u.crossColor = 0.0f;
    }
    ASSERT_EQ(u.mode, 3u);
    ASSERT_EQ(u.pal, 0u);
    ASSERT_EQ(u.chromaSigmaQ, u.chromaSigma);
    // The separator and the decoder have run lengths of their own, so each needs its own thread
    // count. The merged kernel is dispatched by the decoder's.
    const std::uint32_t separated = (kWidth + kSeparateRun - 1) / kSeparateRun;
    const std::uint32_t decoded = (kWidth + kDecodeRun - 1) / kDecodeRun;
    expectOnePassDrawsTwo({Kernel::ycSeparate, separated}, {Kernel::chromaDecode, decoded},
                          {Kernel::ycSeparateDecode, decoded}, upload(signal), u,
                          buffer(lineOffsets(kLines, c.lineModulated)));
  }
}

// Without a chroma delay the unrolled separating decoder reads the chroma of
// its own run from itself instead of from the stretch it shares: a tap taken
// from the wrong sample of the run would show here.
TEST_F(AnalogKernels, TheSeparatingDecoderReadsItsOwnRunAsItsStretchHoldsIt) {
  constexpr std::uint32_t kWidth = 1700, kLines = 2;
  AnalogUniforms u = smallPlan(lookWith("Living Room TV", {})).analog;
  u.gridWidth = kWidth;
  u.lines = kLines;
  // The delay has to be zero for the feature checked below to be chosen: only then do the chroma
  // taps of a sample lie around the sample itself.
  u.chromaDelay = 0.0f;
  const Specialisation s = *specialisationFor(Kernel::ycSeparateDecode, u);
  ASSERT_NE(s.features & kDecodeInPlace, 0u);
  ASSERT_NE(s.count, kAnyCount);
  Specialisation shared = s;
  // Clearing this one bit sends the same function back to the shared stretch. Everything else, the
  // tap count included, stays equal, so any difference comes from where the chroma is read.
  shared.features &= ~kDecodeInPlace;
  const TextureHandle signal = upload(testing::noisePicture(kWidth, kLines, 5));
  const auto decode = [&](const Specialisation& with) {
    const TextureHandle out = blank(kWidth, kLines);
    Bindings b;
    b.texture(0, signal).texture(1, out).record(0, u).buffer(2, buffer(lineOffsets(kLines, false)));
    EXPECT_TRUE(run("ycSeparateDecodeUnrolled", b, (kWidth + kDecodeRun - 1) / kDecodeRun, kLines,
                    functionConstants(with)));
    return download(out);
  };
  // Both routes read the same values and add them in the same order, so not even the last bit may
  // differ.
  expectNear(decode(s), decode(shared), 0.0f);
}

}  // namespace
}  // namespace orvelune::gpu::testing
