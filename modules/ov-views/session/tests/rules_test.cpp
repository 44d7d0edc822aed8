/*
 * Checks the text rules for paths and URLs with tables of input and expected result, needing no
 * model or window. They cover the name a session is saved under, the name and stem taken from a
 * path, and the sorting of an incoming URL or path into session, media, setup page or nothing.
 * Letter case in a row is deliberate, as the rules differ on it.
 */
#include <gtest/gtest.h>

#include "ov_views/shell/session_ui/rules.h"

namespace ov_views::shell::session_ui {
namespace {

// The match is case-sensitive, so "b.ORVELUNE" gains a second extension. A file named just
// ".orvelune" has no extension yet and gains one, and an extension on a folder does not count.
TEST(SessionPath, EnsuresTheExtensionExactlyAndOnlyOnTheFileName) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/x/b.orvelune", "/x/b.orvelune"},
      {"/x/b.ORVELUNE", "/x/b.ORVELUNE.orvelune"},
      {"/x/.orvelune", "/x/.orvelune.orvelune"},
      {"/x/Show.mov", "/x/Show.mov.orvelune"},
      {"/x/Show", "/x/Show.orvelune"},
      {"/x.orvelune/Show", "/x.orvelune/Show.orvelune"},
      {"Show.orvelune", "Show.orvelune"},
  };
  for (const auto& c : cases) EXPECT_EQ(session_path(c.path), c.expected) << c.path;
}

// The two differ on "..", which has no name but keeps its stem. A trailing slash leaves both
// empty, and the invalid byte \xff becomes U+FFFD, written as EF BF BD.
TEST(FileNames, NameAndStemOfTheLastComponent) {
  const struct {
    const char* path;
    const char* name;
    const char* stem;
  } cases[] = {
      {"/a/clip.final.mov", "clip.final.mov", "clip.final"},
      {"/a/.hidden", ".hidden", ".hidden"},
      {"/a/plain", "plain", "plain"},
      {"/a/..", "", ".."},
      {"/a/", "", ""},
      {"", "", ""},
      {"/a/b\xff.mov", "b\xef\xbf\xbd.mov", "b\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_name(c.path), c.name) << c.path;
    EXPECT_EQ(file_stem(c.path), c.stem) << c.path;
  }
}

// File URLs are percent-decoded, with a malformed "%zz" kept as it stands, and need lower-case
// "file" and ".orvelune". Bare paths must be absolute, are not decoded, and accept the extension
// in capitals.
TEST(ParseUrl, SessionFilesPagesAndEverythingElse) {
  const UrlTarget updates = SetupPage::Updates;
  const UrlTarget ignored = Ignored{};
  const auto session = [](const char* path) { return UrlTarget(SessionFile{path}); };
  // The app's own scheme is matched without regard to case, and "updates" is found as host, as
  // path or straight after the colon, with query and fragment cut off.
  const struct {
    const char* url;
    UrlTarget expected;
  } cases[] = {
      {"file:///Users/a/My%20Show.orvelune", session("/Users/a/My Show.orvelune")},
      {"file://localhost/Users/a/Show.orvelune", session("/Users/a/Show.orvelune")},
      {"file:///a/%e2%9c%93%zz.orvelune", session("/a/\xe2\x9c\x93%zz.orvelune")},
      {"file:///a/bad%ff.orvelune", session("/a/bad\xef\xbf\xbd.orvelune")},
      {"file:///a/Show%2eorvelune", session("/a/Show.orvelune")},
      {"file:///Users/a/Show.ORVELUNE", ignored},
      {"file:///Users/a/clip.mov", MediaFile{"/Users/a/clip.mov"}},
      {"file:///Users/a/My%20Clip.mp4", MediaFile{"/Users/a/My Clip.mp4"}},
      {"FILE:///Users/a/Show.orvelune", ignored},
      {"/Users/a/Show.ORVELUNE", session("/Users/a/Show.ORVELUNE")},
      {"/Users/a/My%20Show.orvelune", session("/Users/a/My%20Show.orvelune")},
      {"/Users/a/.orvelune", ignored},
      {"/Users/a/clip.mov", MediaFile{"/Users/a/clip.mov"}},
      {"/Users/a/look.json", MediaFile{"/Users/a/look.json"}},
      {"clip.mov", ignored},
      {"ORVELUNE:///Updates?x=1", updates},
      {"orvelune://plugin/anything", updates},
      {"orvelune://updates#top", updates},
      {"Orvelune:///updates", updates},
      {"orvelune:///updates", updates},
      {"orvelune:updates", updates},
      {"orvelune://", ignored},
      {"orvelune://osc", ignored},
      {"http://example.org/a.orvelune", ignored},
      {"", ignored},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_url(c.url), c.expected) << c.url;
}

}  // namespace
}  // namespace ov_views::shell::session_ui
