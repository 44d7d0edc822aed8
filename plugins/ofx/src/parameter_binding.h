// Ties the full effect's host parameters to the look record: reads the look
// of a time (keyframes, trigger times and Shape knobs included), writes a
// look back in three ways, dims parameters that have no effect and names
// each modulator's group after what it does. A look parameter the host left
// out, or whose value it will not give, reads as the page would have started
// it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "orvelune/look.h"
#include "orvelune/macros.h"
#include "support/params.h"

namespace orvelune::ofx {

class ImageEffect;

class ParameterBinding {
 public:
  explicit ParameterBinding(ImageEffect& effect);

  // Enabled states and modulator labels for the look at `time`; talks to the
  // host only about what changed since the last call.
  void refreshEnabled(double time);
  CRTParameters valuesAt(double time) const;      // with the Shape knobs
  CRTParameters baseValuesAt(double time) const;  // without them
  // One look parameter as the host holds it at `time`: a toggle's 0 or 1, a
  // choice's index, a number.
  double parameterAt(ParamId id, double time) const;
  void resetShape();  // unkeyed knobs to 0
  bool hasAnimation() const;
  // Writes every parameter without keyframes and centres the unkeyed knobs.
  void setUnanimated(const CRTParameters& look);
  // Removes every keyframe and centres the knobs.
  void clearAnimation();
  void setAll(const CRTParameters& look);
  // A trigger time's "Now" (at `seconds`) or "Clear" button; false for any
  // other name.
  bool handleButton(const std::string& name, double time, double seconds);

 private:
  // The handle of parameter i, whichever kind it is; none when left out.
  Param* param(std::size_t i) const;
  void write(std::size_t i, double value);

  std::vector<std::unique_ptr<IntParam>> booleans_;
  std::vector<std::unique_ptr<DoubleParam>> doubles_;
  std::vector<std::unique_ptr<IntParam>> choices_;
  std::vector<signed char> enabled_;
  std::array<std::unique_ptr<DoubleParam>, kMacroCount> shapes_;
  std::array<std::unique_ptr<Param>, 8> modulatorGroups_;
  std::array<std::string, 8> summaries_;
};

}  // namespace orvelune::ofx
