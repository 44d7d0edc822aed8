// Session validation reads the parameter table through the core service.
#pragma once

#include <memory>

#include "ov_model/model/bank.h"
#include "ov_model/session/catalog.h"

namespace ov_model {

// Answers session validation by table position: param_at turns the index into a ParamId, and the
// core supplies key, group and range. The shared pointer keeps the core alive and must not be
// null, because both queries dereference it.
class CoreCatalog : public session::ParameterCatalog {
 public:
  explicit CoreCatalog(std::shared_ptr<const Core> core) : core_(std::move(core)) {}

  session::ParameterInfo descriptor(std::size_t index) const override {
    const ParamDesc& desc = core_->descriptor(param_at(index));
    return {desc.key, desc.group, desc.minimum, desc.maximum};
  }
  std::size_t modulator_count() const override { return static_cast<std::size_t>(core_->schema().modulator_count); }

 private:
  std::shared_ptr<const Core> core_;
};

}  // namespace ov_model
