// Running tempo, beat position and confidence from a channel's onset
// strengths: an autocorrelation estimate every half second with a preference
// for 120 BPM, then a phase lock to the onsets.
#pragma once

#include <cstdint>
#include <vector>

#include "fft.h"
#include "history.h"

namespace orvelune::detail {

// A new estimate replaces the tempo at once when none is known, nudges it when
// close, and otherwise must repeat: four agreeing estimates, eight for a jump
// to about half or double, which are the usual octave mistakes.
struct TempoHysteresis {
  double tempo = 0.0;
  double candidate = 0.0;
  int candidateCount = 0;

  // Returns true when the tempo was updated (the beat phase follows then).
  bool update(double estimate);
};

struct TempoReading {
  double tempo = 0.0;
  double beatPosition = 0.0;
  double confidence = 0.0;  // as shown in the frame
};

class TempoTracker {
 public:
  TempoTracker();

  // Strengths of the current frame; both 0 for a silent frame.
  void addOnset(double onset, double phase);

  // Ends the frame: advances the beat, estimates when due.
  TempoReading advance();

 private:
  void estimate();
  double correlation(double lag) const;

  BoundedHistory<double> onsets_;
  BoundedHistory<double> phases_;
  std::int64_t framesAnalysed_ = 0;
  double beatPosition_ = 0.0;
  double confidence_ = 0.0;
  TempoHysteresis hysteresis_;

  Autocorrelation autocorrelation_;
  std::vector<double> detrended_;
  std::vector<double> lagSums_;
  double energy_ = 0.0;
};

// d[i] = max(x[i] − mean of x over i ± 25, 0).
void detrend(const double* x, std::size_t n, std::vector<double>& out);

}  // namespace orvelune::detail
