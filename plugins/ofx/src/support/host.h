// The host's suites, fetched once when the host introduces itself, and the
// error that turns a failed host call into an action's status.
#pragma once

#include <exception>

#include "orvelune/ofx/api.h"

namespace orvelune::ofx {

struct HostSuites {
  const OfxPropertySuiteV1* property = nullptr;
  const OfxImageEffectSuiteV1* effect = nullptr;
  const OfxParameterSuiteV1* parameter = nullptr;
  const OfxMessageSuiteV1* message = nullptr;    // may be absent
  const OfxTimeLineSuiteV1* timeline = nullptr;  // may be absent
};

// Keeps the host and fetches its suites; a second call with the same host
// changes nothing.
void setHost(const OfxHost* host);
const HostSuites& suites();
// The suites the plug-in cannot work without are all there.
bool hostIsComplete();

// Raised by the support layer and the effects; the action returns `status`.
class StatusError : public std::exception {
 public:
  explicit StatusError(OfxStatus status) : status_(status) {}
  OfxStatus status() const { return status_; }
  const char* what() const noexcept override { return "OpenFX status"; }

 private:
  OfxStatus status_;
};

// Throws StatusError for anything but kOfxStatOK.
void check(OfxStatus status);

}  // namespace orvelune::ofx
