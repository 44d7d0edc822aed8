/*
 * Checks the thermal source against a made-up sysfs tree. The fixture gives each test its own
 * temporary root, add() writes a zone's attribute files there, and the tests compare what state()
 * returns for that tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ov_thermal/thermal.h"

namespace ov_thermal {
namespace {

namespace fs = std::filesystem;

struct Trip {
  std::string type;
  long long millidegrees;
};

struct Zone {
  std::string temp;  // as the kernel writes it, without the line break
  std::vector<Trip> trips;
};

class SysfsThermalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("ORVELUNE_TEST_TMP");
    // The random suffix keeps test runs that share the base folder apart.
    root = fs::path(base ? base : fs::temp_directory_path().c_str()) /
           ("thermal-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  void add(const std::string& name, const Zone& zone) {
    const fs::path dir = root / name;
    fs::create_directories(dir);
    std::ofstream(dir / "temp") << zone.temp << '\n';
    // Trips are numbered from zero without gaps, because the reader stops at the first missing
    // index.
    for (std::size_t i = 0; i < zone.trips.size(); ++i) {
      const std::string prefix = "trip_point_" + std::to_string(i) + "_";
      std::ofstream(dir / (prefix + "type")) << zone.trips[i].type << '\n';
      std::ofstream(dir / (prefix + "temp")) << zone.trips[i].millidegrees << '\n';
    }
  }

  fs::path root;
};

const std::vector<Trip> kLaptop = {{"active", 60000}, {"passive", 85000}, {"hot", 95000}, {"critical", 105000}};

TEST_F(SysfsThermalTest, TheHottestZoneAgainstItsOwnTripsDecides) {
  struct Case {
    const char* name;
    std::vector<Zone> zones;
    ThermalState expected;
  };
  // 85000 sits exactly on the passive trip and already counts as Serious. 96000 has passed active,
  // passive and hot, and the highest of their states is again Serious.
  const std::vector<Case> cases = {
      {"below every trip", {{"45000", kLaptop}}, ThermalState::Nominal},
      {"a fan runs", {{"61000", kLaptop}}, ThermalState::Fair},
      {"throttling", {{"85000", kLaptop}}, ThermalState::Serious},
      {"hot", {{"96000", kLaptop}}, ThermalState::Serious},
      {"critical", {{"105000", kLaptop}}, ThermalState::Critical},
      {"the hotter of two zones", {{"45000", kLaptop}, {"90000", kLaptop}}, ThermalState::Serious},
      {"a disabled trip counts for nothing", {{"50000", {{"critical", 0}, {"hot", -273000}}}}, ThermalState::Nominal},
      {"an unreadable temperature", {{"unavailable", kLaptop}}, ThermalState::Nominal},
      {"a zone without trips", {{"120000", {}}}, ThermalState::Nominal},
  };
  for (const Case& c : cases) {
    // Zones of the case before must go: a leftover thermal_zone1 at 90000 would make the next case
    // Serious.
    fs::remove_all(root);
    fs::create_directories(root);
    for (std::size_t i = 0; i < c.zones.size(); ++i) add("thermal_zone" + std::to_string(i), c.zones[i]);
    EXPECT_EQ(sysfs_thermal(root)->state(), c.expected) << c.name;
  }
}

TEST_F(SysfsThermalTest, CoolingDevicesAndAMissingFolderReadNominal) {
  // At 120000 these trips would read Critical, so Nominal shows that the folder's name kept it
  // out.
  add("cooling_device0", {"120000", kLaptop});
  EXPECT_EQ(sysfs_thermal(root)->state(), ThermalState::Nominal);
  EXPECT_EQ(sysfs_thermal(root / "absent")->state(), ThermalState::Nominal);
}

}  // namespace
}  // namespace ov_thermal
