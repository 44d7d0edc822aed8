// Ties the compact effect's host parameters to the Halden control record,
// and keeps them consistent after every change: the menu shows the look the
// hidden parameters name, knobs move to where a newly picked look sets them,
// groups that are not custom show what the look and the knobs give, custom
// settings survive while their group is off, and controls without effect
// are disabled. A parameter the host left out, or whose value it will not
// give, reads as the page starts it, or as the look gives it: a knob stays at
// the look's home, a group follows the look.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/plugin/halden.h"
#include "support/clips.h"
#include "support/params.h"

namespace orvelune::ofx {

class ImageEffect;

class HaldenBinding {
 public:
  explicit HaldenBinding(ImageEffect& effect);

  void enableControls();
  HaldenControls controlsAt(double time) const;
  CRTParameters valuesAt(double time) const;
  // Brings the other parameters in line after the user changed `name`.
  bool handleChange(const std::string& name, double time);

  void restoreGroup(HaldenGroup group, double time);
  void saveGroup(HaldenGroup group, double time);
  void putGroupHome(HaldenGroup group, double time);
  void pickLook();
  void reconcileLook();
  void putKnobsHome(double time);

 private:
  // One look parameter as a host parameter of its own kind.
  struct Setting {
    ParamId id;
    std::unique_ptr<DoubleParam> number;
    std::unique_ptr<IntParam> choice;   // choices
    std::unique_ptr<IntParam> toggle;   // Booleans
    std::string name;
    Param* param() const;  // none when the host left it out
    // None when the host left it out or will not say.
    std::optional<double> at(double time) const;
    void write(double value);  // nothing without a parameter
    bool hasKeys() const { return param() && param()->hasKeys(); }
  };
  struct Group {
    std::unique_ptr<IntParam> custom;
    std::vector<Setting> settings;
    std::unique_ptr<IntParam> savedFlag;
    std::vector<std::unique_ptr<DoubleParam>> savedCopies;
  };

  Setting fetchSetting(ImageEffect& effect, ParamId id);
  // The group's own values when it is custom at `time` and the host gives
  // every one of them; none when it follows the look.
  std::optional<std::vector<double>> customValues(const Group& group, double time) const;
  bool isCustom(const Group& group, double time) const { return customValues(group, time).has_value(); }
  // The values the look and the knobs give the group's settings.
  std::vector<double> homeValues(HaldenGroup group, double time) const;
  double loopValue(std::size_t i, double time) const;
  Group& group(HaldenGroup g) { return groups_[static_cast<std::size_t>(g)]; }
  const Group& group(HaldenGroup g) const { return groups_[static_cast<std::size_t>(g)]; }

  std::unique_ptr<IntParam> lookMenu_;
  std::unique_ptr<IntParam> look_;
  std::unique_ptr<StringParam> lookName_;
  std::unique_ptr<StringParam> lookSettings_;
  std::unique_ptr<IntParam> variation_;
  std::unique_ptr<DoubleParam> amount_;
  std::unique_ptr<IntParam> flatScreen_;
  std::unique_ptr<DoubleParam> mix_;
  std::unique_ptr<IntParam> bend_;
  std::unique_ptr<Clip> source_;
  std::array<std::unique_ptr<DoubleParam>, kHaldenKnobCount> knobs_;
  std::array<Group, kHaldenGroupCount> groups_;
  std::vector<Setting> loop_;
};

}  // namespace orvelune::ofx
