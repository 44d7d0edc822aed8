// The host's suites, acquired through its broker for as long as one is in
// use, and the host handles that hold the hidden text parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orvelune/ae/sdk.h"

namespace orvelune::ae {

// Absent when the host has no broker, refuses the suite or hands back none;
// an acquired suite is released with this object.
template <class Suite>
class HostSuite {
 public:
  HostSuite(const PF_InData* in, const char* name, std::int32_t version) : name_(name), version_(version) {
    if (!in || !in->pica_basicP || !in->pica_basicP->AcquireSuite) return;
    const void* suite = nullptr;
    if (in->pica_basicP->AcquireSuite(name, version, &suite) != PF_Err_NONE || !suite) return;
    broker_ = in->pica_basicP;
    suite_ = static_cast<const Suite*>(suite);
  }
  ~HostSuite() {
    if (suite_) broker_->ReleaseSuite(name_, version_);
  }
  HostSuite(const HostSuite&) = delete;
  HostSuite& operator=(const HostSuite&) = delete;

  explicit operator bool() const { return suite_ != nullptr; }
  const Suite& operator*() const { return *suite_; }
  const Suite* operator->() const { return suite_; }

 private:
  const char* name_;
  std::int32_t version_;
  SPBasicSuite* broker_ = nullptr;
  const Suite* suite_ = nullptr;
};

using HandleSuite = HostSuite<PF_HandleSuite1>;

inline HandleSuite handleSuite(const PF_InData* in) { return {in, kPFHandleSuite, kPFHandleSuiteVersion}; }

// The text a hidden text parameter's handle holds; empty for no handle or
// one that cannot be locked.
std::string textOfHandle(const PF_HandleSuite1& suite, PF_Handle handle);
// A new handle holding `bytes`; null when the host cannot make one.
PF_Handle newHandleWith(const PF_HandleSuite1& suite, std::string_view bytes);
// A new handle holding the hidden text bytes of `text`.
PF_Handle newTextHandle(const PF_HandleSuite1& suite, std::string_view text);

}  // namespace orvelune::ae
