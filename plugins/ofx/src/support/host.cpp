/*
 * Keeps the current host and its suite table in file-wide state that the rest of the support layer
 * reads through suites(). setHost() has to run before the suites are used; until then the pointers
 * are null and hostIsComplete() is false. check() turns a bad status into a StatusError.
 */
#include "host.h"

namespace orvelune::ofx {

namespace {
const OfxHost* gHost = nullptr;
HostSuites gSuites;

template <class Suite>
const Suite* fetch(const OfxHost* host, const char* name, int version) {
  return static_cast<const Suite*>(host->fetchSuite(host->host, name, version));
}
}  // namespace

void setHost(const OfxHost* host) {
  if (host == gHost) return;
  gHost = host;
  // Emptied before fetching, so a new host without a suite does not inherit the previous host's
  // pointer.
  gSuites = {};
  if (!host || !host->fetchSuite) return;
  gSuites.property = fetch<OfxPropertySuiteV1>(host, kOfxPropertySuite, 1);
  gSuites.effect = fetch<OfxImageEffectSuiteV1>(host, kOfxImageEffectSuite, 1);
  gSuites.parameter = fetch<OfxParameterSuiteV1>(host, kOfxParameterSuite, 1);
  gSuites.message = fetch<OfxMessageSuiteV1>(host, kOfxMessageSuite, 1);
  gSuites.timeline = fetch<OfxTimeLineSuiteV1>(host, kOfxTimeLineSuite, 1);
}

const HostSuites& suites() { return gSuites; }

bool hostIsComplete() { return gSuites.property && gSuites.effect && gSuites.parameter; }

void check(OfxStatus status) {
  if (status != kOfxStatOK) throw StatusError(status);
}

}  // namespace orvelune::ofx
