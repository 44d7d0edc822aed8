#include "remote_bridges.h"

#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/services.h"

namespace ov_app {

namespace {

using ov_views::model_host::RemoteControls;
using ov_views::model_host::RemoteLaunch;

// The views reach the bridges through the services record; the bridges
// themselves stay with the start-up.
struct Bridges {
  std::unique_ptr<RemoteControls> controls;
  ~Bridges() { ov_views::shell::services_global().set({}); }
};

// A control block that deletes nothing: the views keep weak handles to the
// bridges, and a handle aliased on an empty pointer would expire at once.
template <class T>
std::shared_ptr<T> unowned(T& bridge) {
  return std::shared_ptr<T>(&bridge, [](T*) {});
}

}  // namespace

std::shared_ptr<void> start_remote_bridges(ModelHost& host, const BridgeLaunch& launch,
                                           ov_views::model_host::RemoteServices services) {
  auto bridges = std::make_shared<Bridges>();
  bridges->controls = RemoteControls::start(host, host.prefs(),
                                            RemoteLaunch{launch.osc_test, launch.osc_test_feedback, launch.mcp_test},
                                            std::move(services));
  RemoteControls& controls = *bridges->controls;
  ov_views::shell::services_global().set({unowned(controls.midi()), unowned(controls.osc()), unowned(controls.agents())});
  return bridges;
}

}  // namespace ov_app
