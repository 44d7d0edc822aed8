// The Video out page over a fake engine host: what it shows of the outputs,
// screens and capabilities, the intents its keys send, the NDI name field,
// and what a modal dialog stops.
#include <QAccessible>
#include <QVBoxLayout>
#include <filesystem>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_views/shell/setup/output_page.h"
#include "ov_views/shell/setup/paragraph.h"
#include "setup_fixture.h"

namespace ov_views::shell::setup::testing {
namespace {

using ov_host::OutputFit;
using ov_host::OutputKind;
using output_page::OutputStatus;
using Install = ov_host::CameraInstallState::Kind;

// Tests the page at two levels: free functions that turn an output's state into a readout, and a
// whole page drawn over a fake host. A page test sets fields on the shared outputs host, calls
// open(), or redraw() after a later change, and then presses keys by widget id. What the keys sent
// is read back from the host's configured, output_height and calls, while opened links land in
// urls. Widget state is read through accessibility or the widget's own properties, so the tests
// see what the page shows rather than its private fields.
TEST(OutputStatusTest, EachOutputsReadout) {
  struct Case {
    const char* what;
    OutputStatus shown;
    OutputStatus expected;
  };
  ov_host::NdiState three_on_air;
  three_on_air.enabled = true;
  three_on_air.connections = 3;
  three_on_air.on_program = true;
  ov_host::NdiState refused;
  refused.enabled = true;
  // Switched on but carrying a problem: the case below expects the problem's text with both lights
  // off, so enabled alone does not light a readout.
  refused.problem = "NDI Runtime not installed";
  ov_host::DisplayState nowhere;
  nowhere.enabled = true;
  ov_host::DisplayState showing = nowhere;
  // The readout's name comes from matching this id against screens: "7" finds Projector and gives
  // "Showing on Projector".
  showing.active_screen_id = "7";
  ov_host::CameraState camera_on;
  camera_on.enabled = true;
  const std::vector<ov_host::Screen> screens = {{"7", "Projector", false}};
  // Each expected value is text, text_lit, lamp_lit. The two lights differ while an output is on
  // but reaches nobody: frame share {true, false} lights the text and leaves the lamp dark.
  const std::vector<Case> cases = {
      {"frame share off", output_page::frame_share_status({false, false}), {"Off", false, false}},
      {"frame share waiting", output_page::frame_share_status({true, false}), {"Waiting for an app", true, false}},
      {"frame share sending", output_page::frame_share_status({true, true}), {"Sending", true, true}},
      {"display nowhere", output_page::display_status(nowhere, screens), {"Display not connected", true, false}},
      {"display showing", output_page::display_status(showing, screens), {"Showing on Projector", true, true}},
      {"ndi on air", output_page::ndi_status(three_on_air, true), {"Sending to 3 \u00b7 on air", true, true}},
      {"ndi off without runtime", output_page::ndi_status({}, false), {"NDI Runtime not installed", false, false}},
      {"ndi refused", output_page::ndi_status(refused, false), {"NDI Runtime not installed", false, false}},
      {"camera not in build", output_page::camera_status(camera_on, {Install::Unavailable, ""}),
       {"Not in this build", false, false}},
      {"camera failed silently", output_page::camera_status(camera_on, {Install::Failed, ""}), {"", false, false}},
  };
  // Compared field by field, so a failure tells which part of the readout is wrong as well as
  // which case.
  for (const auto& c : cases) {
    EXPECT_EQ(c.shown.text, c.expected.text) << c.what;
    EXPECT_EQ(c.shown.text_lit, c.expected.text_lit) << c.what;
    EXPECT_EQ(c.shown.lamp_lit, c.expected.lamp_lit) << c.what;
  }
}

TEST(OutputStatusTest, ABlankNameIsTheProductsOwn) {
  // Blank covers more than ASCII: U+3000, the ideographic space, takes three bytes in UTF-8 and
  // still counts as blank together with a tab. A name with visible characters keeps its outer
  // spaces, so " Stage left " is sent untrimmed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Orvelune"}, {"   ", "Orvelune"}, {"\u3000\t", "Orvelune"}, {" Stage left ", " Stage left "}};
  for (const auto& [typed, sent] : cases) EXPECT_EQ(output_page::committed_ndi_name(typed), sent) << '"' << typed << '"';
}

// The engine host with screens, capabilities and a computer name to give.
class OutputHost : public model_host::testing::FeedbackHost {
 public:
  HostResult<std::vector<ov_host::Screen>> screens() override {
    // The base is asked first and its failure is passed on as it came, so a test can still make
    // this call fail. Only a successful answer is replaced by the test's own list.
    if (auto failed = FeedbackHost::screens(); !failed) return failed;
    return screen_list;
  }
  HostResult<std::vector<ov_host::OutputCapability>> output_capabilities() override {
    if (auto failed = FeedbackHost::output_capabilities(); !failed) return failed;
    return capabilities;
  }
  std::vector<ov_host::Screen> screen_list;
  std::vector<ov_host::OutputCapability> capabilities;
};

class OutputPageTest : public PageTest<output_page::OutputPage> {
 protected:
  void SetUp() override {
    // Given to the base before its SetUp runs, so that anything built there from host is built
    // over the same object the tests reach as outputs.
    host = outputs;
    SetupTest::SetUp();
  }
  output_page::OutputPage& open() {
    return open_with(
        [&] {
          // The callback for links only appends to urls, so a pressed link can be counted and
          // compared without opening a browser.
          return std::make_unique<output_page::OutputPage>(*model_host,
                                                           [this](const std::string& url) { urls.push_back(url); });
        },
        560, 1800);
  }
  bool lit(const std::string& id) {
    auto* key = widget(id);
    // A widget that is not there counts as unlit, so a false answer does not prove that the key
    // exists.
    return key && QAccessible::queryAccessibleInterface(key)->text(QAccessible::Value) == "On";
  }
  bool disabled(const std::string& id) {
    auto* key = widget(id);
    // As with lit(), a missing widget answers false here.
    return key && QAccessible::queryAccessibleInterface(key)->state().disabled;
  }
  // The status readout of an output's block.
  QString status(OutputKind kind) {
    // Indexed by the enumerator's value, so the order must match OutputKind: index 1 gives the id
    // "output/power/Ndi/block".
    const char* names[] = {"FrameShare", "Ndi", "VirtualCamera", "Display"};
    auto* block = widget(std::string("output/power/") + names[int(kind)] + "/block");
    if (!block) return "(none)";
    // Takes the first VfdText in the block, with its text as the widget holds it. That is upper
    // case: "Display not connected" from display_status is read here as "DISPLAY NOT CONNECTED".
    for (QWidget* child : block->findChildren<QWidget*>())
      if (auto* vfd = dynamic_cast<ov_ui::deck::lights::VfdText*>(child)) return vfd->props().text;
    return "(none)";
  }
  void type_name(const std::string& text) {
    auto& field = page->name_field();
    field.setFocus();
    // Selects the old name, so that the first key typed replaces it. An empty text has no such
    // key, hence the backspace below.
    ov_ui_testing::key_click(window.get(), "secondary-a");
    if (text.empty()) ov_ui_testing::key_click(window.get(), "backspace");
    for (const char c : text) {
      // Keys go by name, not by character: "Booth" begins with shift-b, and a blank is sent as
      // space.
      const std::string key = c == ' ' ? "space" : std::isupper(c) ? "shift-" + std::string(1, char(std::tolower(c))) : std::string(1, c);
      ov_ui_testing::key_click(window.get(), key);
    }
    settle();
  }
  std::vector<std::string> ndi_names() {
    std::vector<std::string> names;
    // Keeps order and repeats, because the tests count commits and not just the last name.
    for (const auto& config : outputs->configured)
      if (config.kind == OutputKind::Ndi) names.push_back(config.ndi_name);
    return names;
  }
  int calls(const std::string& operation) {
    return int(std::count(outputs->calls.begin(), outputs->calls.end(), operation));
  }

  // Made with the fixture, which is new for each test, so a test can fill it before open() and no
  // recorded call carries over to the next one.
  std::shared_ptr<OutputHost> outputs = std::make_shared<OutputHost>();
  std::vector<std::string> urls;
};

TEST_F(OutputPageTest, TheScreenRowNeedsTwoScreens) {
  outputs->screen_list = {{"1", "Built-in", true}};
  open();
  EXPECT_EQ(widget("output/screen/0"), nullptr);
  EXPECT_EQ(widget("output/screens"), nullptr);

  outputs->screen_list.push_back({"42", "Projector", false});
  redraw();
  ASSERT_NE(widget("output/screen/0"), nullptr);
  // Id 0 belongs to neither screen in the list; its key is the lit one before a screen has been
  // chosen.
  EXPECT_TRUE(lit("output/screen/0"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("output/screen/1"))->text(QAccessible::Name),
            "Built-in (this one)");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("output/screen/42"))->text(QAccessible::Name), "Projector");

  press("output/screen/42");
  ASSERT_EQ(outputs->configured.size(), 1u);
  EXPECT_EQ(outputs->configured[0].kind, OutputKind::Display);
  EXPECT_EQ(outputs->configured[0].screen_id, "42");
  EXPECT_EQ(sounds(), std::vector<int>{2});
}

TEST_F(OutputPageTest, ADisplayShowingNowhereCannotBeIdentified) {
  outputs->output.display.enabled = true;
  open();
  EXPECT_EQ(status(OutputKind::Display), "DISPLAY NOT CONNECTED");
  EXPECT_TRUE(disabled("output/Identify"));
  press("output/Identify");
  EXPECT_EQ(calls("identify_display"), 0);

  // This id is not in screen_list, which is empty here. Identify depends on an active screen being
  // reported, not on finding its name.
  outputs->output.display.active_screen_id = "5";
  redraw();
  EXPECT_FALSE(disabled("output/Identify"));
  press("output/Identify");
  EXPECT_EQ(calls("identify_display"), 1);
}

TEST_F(OutputPageTest, HeightsFitsAndSwitchesSendTheirIntents) {
  // 1000 matches none of the offered heights, so no key may light, not even the nearest. A height
  // of 0 is what lights Source.
  outputs->output.height = 1000;
  open();
  for (const char* id : {"output/720", "output/1080", "output/1440", "output/2160", "output/Source"})
    EXPECT_FALSE(lit(id)) << id;
  outputs->output.height = 0;
  redraw();
  EXPECT_TRUE(lit("output/Source"));

  press("output/1440");
  EXPECT_EQ(outputs->output_height, 1440u);
  press("output/VirtualCamera/fit/Stretch");
  // back() on an empty vector is undefined, so the test has to stop here if nothing was sent.
  ASSERT_FALSE(outputs->configured.empty());
  EXPECT_EQ(outputs->configured.back().kind, OutputKind::VirtualCamera);
  EXPECT_EQ(outputs->configured.back().fit, OutputFit::Stretch);
  press("output/power/FrameShare");
  EXPECT_EQ(outputs->configured.back().kind, OutputKind::FrameShare);
  EXPECT_TRUE(outputs->configured.back().enabled);
  // One entry per press, in order: the height and the fit each give 2, switching an output on
  // gives 3.
  EXPECT_EQ(sounds(), (std::vector<int>{2, 2, 3}));
}

TEST_F(OutputPageTest, TheNameFieldCommitsOnEnterAndOnLeaving) {
  open();
  EXPECT_EQ(page->name_field().editor().buffer.text, "Orvelune");
  type_name("");
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  // The fallback is written back into the field as well as sent, so the page and the host agree on
  // the name.
  EXPECT_EQ(page->name_field().editor().buffer.text, "Orvelune");
  EXPECT_EQ(ndi_names(), std::vector<std::string>{"Orvelune"});

  // Enter, then leaving the field: two commits of the same name.
  outputs->configured.clear();
  type_name(" Stage ");
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  // Moving the focus to any other widget is what leaves the field; the key itself is not pressed.
  widget("output/720")->setFocus();
  settle();
  EXPECT_FALSE(page->name_field().hasFocus());
  EXPECT_EQ(ndi_names(), (std::vector<std::string>{" Stage ", " Stage "}));
}

TEST_F(OutputPageTest, WithoutTheRuntimeThePageOffersIt) {
  // Failures are keyed by operation name. Without a computer name the route falls back to "This
  // computer", followed by the NDI name in brackets.
  outputs->failures["computer_name"] = {ov_host::HostErrorKind::Unavailable, "no name"};
  open();
  EXPECT_EQ(status(OutputKind::Ndi), "NDI RUNTIME NOT INSTALLED");
  EXPECT_EQ(widget("output/ndi/note"), nullptr);
  ASSERT_NE(widget("output/NDI Runtime"), nullptr);
  press("output/NDI Runtime");
  press("output/NDI Tools");
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_TRUE(urls[1].ends_with("/tools/"));
  EXPECT_TRUE(text_of("output/receivers/3/route").contains("This computer (Orvelune)"));

  // The capability removes the offer of the runtime, and erasing the failure brings back the
  // computer's name; both need the redraw to show.
  outputs->capabilities = {{OutputKind::Ndi, true}};
  outputs->failures.erase("computer_name");
  redraw();
  EXPECT_EQ(widget("output/NDI Runtime"), nullptr);
  EXPECT_TRUE(text_of("output/ndi/note").contains("\u201cStudio (Orvelune)\u201d"));
  EXPECT_EQ(text_of("output/receivers/3/route"), "NDI \u2192 Studio (Orvelune)");
}

TEST_F(OutputPageTest, TheCameraFollowsItsInstallState) {
  open();
  EXPECT_TRUE(disabled("output/power/VirtualCamera"));
  EXPECT_TRUE(text_of("output/camera/note").startsWith("This build doesn't include the camera."));
  EXPECT_EQ(widget("output/Remove camera"), nullptr);

  model().services.camera_install = {Install::Installed, ""};
  // The install state lives in the model's services, while the host's camera is a separate
  // optional that records the removal. The key needs the first and the check below the second.
  outputs->camera.emplace();
  redraw();
  EXPECT_FALSE(disabled("output/power/VirtualCamera"));
  EXPECT_TRUE(text_of("output/camera/note").startsWith("Shows up as a camera"));
  press("output/Remove camera");
  EXPECT_EQ(outputs->camera->calls, std::vector<std::string>{"remove"});

  model().services.camera_install = {Install::NeedsApproval, ""};
  redraw();
  EXPECT_EQ(widget("output/Open System Settings"), nullptr);
}

TEST_F(OutputPageTest, AModalDialogStopsEveryChangeButNotTheLinks) {
  // Gives Identify a screen to act on, so that its zero calls below come from the dialog and not
  // from a disabled key.
  outputs->output.display.active_screen_id = "5";
  open();
  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  for (const char* id : {"output/power/Ndi", "output/1080", "output/Display/fit/Fill", "output/Identify"}) press(id);
  type_name("Booth");
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  EXPECT_TRUE(outputs->configured.empty());
  EXPECT_FALSE(outputs->output_height);
  EXPECT_EQ(calls("identify_display"), 0);
  // Typing still reaches the buffer; only the commit is held back, and the typed text is not
  // reverted.
  EXPECT_EQ(page->name_field().editor().buffer.text, "Booth");
  EXPECT_EQ(sounds(), std::vector<int>{});
  press("output/ndi-link");
  EXPECT_EQ(urls.size(), 1u);
  // The claim was made with the address of a local, so it has to end before dialog is destroyed.
  model_host->release_modal(&dialog);
}

TEST_F(OutputPageTest, ShowFolderMakesTheFolderAndOpensItsEncodedAddress) {
  // The local hides the fixture's member of the same name even within its own initialiser, hence
  // this->.
  const auto folder = this->folder / "Videos #1" / "100%" / "Orvelune";
  model().services.recordings_folder = folder.string();
  open();
  press("output/Show folder");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_TRUE(urls[0].starts_with("file:///"));
  // An unescaped # would start a fragment and a bare % an escape, so "Videos #1/100%" has to
  // become "Videos%20%231/100%25".
  EXPECT_NE(urls[0].find("Videos%20%231/100%25/Orvelune"), std::string::npos) << urls[0];

  // A folder that cannot be made opens nothing.
  model().services.recordings_folder = "/proc/no/such/place";
  // The proc file system takes no new directories, not even from root, so this fails whoever runs
  // the test and the count stays at 1.
  redraw();
  press("output/Show folder");
  EXPECT_EQ(urls.size(), 1u);
}

TEST_F(OutputPageTest, Screenshots) {
  outputs->screen_list = {{"1", "Built-in", true}, {"42", "Projector", false}};
  outputs->output.frame_share = {true, true};
  outputs->output.ndi.enabled = true;
  outputs->output.height = 1080;
  open();
  // Shrinks the tall test window to the height its content asks for, so the picture has no empty
  // space below the page.
  window->resize(560, window->sizeHint().height());
  settle();
  shoot(window.get(), "setup-output-silver");
  go_black();
  shoot(window.get(), "setup-output-black");
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
