// Plug-in bundles made on disk for the installer's tests: a folder in /tmp
// (whose parents only root can change, as the helper demands) with an
// apostrophe in its name, and bundles with the version a test asks for.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace ov_views::shell::setup::testing {

class PluginFolder {
 public:
  PluginFolder() {
    char pattern[] = "/tmp/ov-plugins-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    base_ = std::filesystem::path(made ? made : "/tmp");
    root = base_ / "it's root";
    carried = base_ / "Dan's build";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(carried);
  }
  ~PluginFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }
  PluginFolder(const PluginFolder&) = delete;
  PluginFolder& operator=(const PluginFolder&) = delete;

  std::filesystem::path installed() const { return root / "OFX" / "Plugins" / "Orvelune.ofx.bundle"; }
  std::filesystem::path included() const { return carried / "Orvelune.ofx.bundle"; }

  // A bundle with its binary holding `content` and an information list
  // with the versions given (none for none; no list at all when both are
  // absent and `plist` is false).
  static void bundle(const std::filesystem::path& at, const std::string& content,
                     std::optional<std::string> version, std::optional<std::string> build, bool plist = true) {
    std::filesystem::create_directories(at / "Contents" / "Linux-x86-64");
    std::ofstream(at / "Contents" / "Linux-x86-64" / "Orvelune.ofx") << content;
    if (!plist) return;
    std::ofstream list(at / "Contents" / "Info.plist");
    list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    list << "\t<key>CFBundleName</key>\n\t<string>Orvelune</string>\n";
    list << "\t<key>Size</key>\n\t<integer>3</integer>\n";
    if (version) list << "\t<key>CFBundleShortVersionString</key>\n\t<string>" << *version << "</string>\n";
    if (build) list << "\t<key>CFBundleVersion</key>\n\t<string>" << *build << "</string>\n";
    list << "</dict>\n</plist>\n";
  }
  static std::string binary(const std::filesystem::path& bundle) {
    std::ifstream in(bundle / "Contents" / "Linux-x86-64" / "Orvelune.ofx");
    std::string content;
    std::getline(in, content);
    return content;
  }

  std::filesystem::path root;
  std::filesystem::path carried;

 private:
  std::filesystem::path base_;
};

}  // namespace ov_views::shell::setup::testing
