// The reference guide window on the offscreen platform over a model host
// whose fake engine renders banded pictures, one band height per look.
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <fstream>

#include "model_host_fixture.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/guides/reference_guide.h"
#include "ov_views/shell/setup/appearance.h"

namespace ov_views::shell::guides::reference {
namespace {

using setup::appearance::AppearanceSettings;

// Encodes a PNG whose colour switches every period rows: with 3, rows 0 to 2 are dark, 3 to 5
// light, and so on. The period must not be zero, as it divides y.
std::vector<std::uint8_t> banded(int period, int width = 64, int height = 48) {
  QImage image(width, height, QImage::Format_RGBA8888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixelColor(x, y, (y / period) % 2 ? QColor(230, 200, 120) : QColor(20, 30, 60));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// Renders set i with bands i + 1 rows high; holds the reply when asked to.
class GuideHost : public model_host::testing::FeedbackHost {
 public:
  ov_host::HostResult<void> render_current_frame(std::span<const ov_host::Values> sets, std::uint32_t width,
                                                 std::uint32_t height, ov_host::RenderedImagesDone done) override {
    // The requested size is only recorded for the tests; the pictures are 64 by 48 whatever was
    // asked for, so band heights stay comparable between calls.
    sizes.push_back({width, height});
    ov_host::RenderedImages images;
    for (std::size_t i = 0; i < sets.size(); ++i) images.push_back(banded(int(i) + 1, 64, 48));
    if (hold) {
      // Copies of the callback and the pictures are kept, so the reply can be delivered after this
      // call has returned. The call itself still reports success.
      held = [done, images] { done(images); };
      return {};
    }
    done(images);
    return {};
  }
  std::vector<PixelSize> sizes;
  bool hold = false;
  std::function<void()> held;
};

// Drives a real ReferenceGuideWindow with the file panel and the background work replaced by
// immediate calls, so a test needs only settle() between an action and its checks.
class ReferenceGuideTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    // A function static registers the fonts once per process, however many tests use the fixture.
    static const bool fonts = [] {
      (void)ov_ui::deck::register_fonts();
      return true;
    }();
    (void)fonts;
    ov_ui_testing::kit();
    // Also done in TearDown(), because one test switches the finish to Black and the setting would
    // otherwise carry over to the next.
    AppearanceSettings::reset_for_testing();
    host = guide_host;
    make();
    // A 16:9 movie, from which the 640 by 360 render size expected below follows.
    model().media = ov_host::MediaInfo{.kind = ov_host::MediaKind::Movie, .width = 1920, .height = 1080};
    // The reference: bands four rows high, the third look's texture.
    reference_path = folder / "reference.png";
    // Period 3 is what GuideHost draws for the set at index 2, so that candidate has the same
    // texture as the reference.
    const auto bytes = banded(3, 64, 48);
    std::ofstream(reference_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The panel notes its message and answers at once with next_answer, so a test sets that before
    // choose_reference(). The last argument runs each job on the spot, which leaves no thread to
    // wait for.
    window = std::make_unique<ReferenceGuideWindow>(
        *model_host,
        [this](std::string_view message, std::function<void(PanelAnswer)> answer) {
          asked.emplace_back(message);
          answer(next_answer);
        },
        std::weak_ptr<secondary_menus::DeckWindows>{}, [](std::function<void()> job) { job(); });
    window->resize(840, 740);
    window->show();
    settle();
  }
  void TearDown() override {
    // The window goes first, while the model host it was given by reference still exists.
    window.reset();
    AppearanceSettings::reset_for_testing();
    ModelHostTest::TearDown();
  }
  // Work done by the scheduler may post Qt events and the other way round, so both are run in turn
  // for three rounds before released objects are collected.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      scheduler->run_ready();
      QApplication::processEvents();
    }
    ov_ui_testing::collect_released();
  }
  template <class T>
  T* find(const char* id) {
    // Looks up by object name and type, and gives null when there is no such child.
    return window->findChild<T*>(id);
  }

  std::shared_ptr<GuideHost> guide_host = std::make_shared<GuideHost>();
  std::filesystem::path reference_path;
  // Takes one of three kinds of answer in these tests: a path for a chosen file, NoFile for a
  // cancelled panel, or a string for a failure to show it.
  PanelAnswer next_answer;
  std::vector<std::string> asked;
  std::unique_ptr<ReferenceGuideWindow> window;
};

// Follows one reference from choice to applied look: ranking, selection, the explicit apply, then
// selection by keyboard and the black finish.
TEST_F(ReferenceGuideTest, AChosenReferenceRanksTheFocusLooksAndAppliesOnlyOnRequest) {
  next_answer = reference_path;
  window->choose_reference();
  settle();
  EXPECT_EQ(asked, std::vector<std::string>{"Choose a reference frame. Nothing is uploaded."});
  ASSERT_TRUE(window->reference_image());
  ASSERT_EQ(guide_host->sizes, (std::vector<PixelSize>{PixelSize{640, 360}}));
  // Bound by reference on purpose: the later checks of s.selected read the window's present state,
  // not a copy from this moment.
  const Suggestions& s = window->suggestions();
  ASSERT_EQ(s.candidates.size(), 8u);
  // Bands three rows high came from the third set: the second look.
  EXPECT_EQ(s.candidates.front().look.name, "CRT S-Video");
  EXPECT_EQ(s.selected, s.candidates.front().look.id);
  EXPECT_TRUE(find<QWidget>(("reference/candidate/" + s.candidates.front().look.id).c_str()));
  const std::string before = model().looks[model().look_index].id;
  // The best match is selected but not yet applied, so the model still has its earlier look.
  EXPECT_NE(before, *s.selected);

  // A dialog up in the deck window keeps the look.
  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, {}));
  // The claimed modal must turn this request away; the same call after release_modal() goes
  // through.
  window->apply_look();
  EXPECT_EQ(model().looks[model().look_index].id, before);
  model_host->release_modal(&dialog);
  window->apply_look();
  EXPECT_EQ(model().looks[model().look_index].id, *s.selected);
  EXPECT_TRUE(s.selected);  // the window keeps its selection

  // Each suggestion is heard as an option with its state, and is selected
  // from the keyboard as a deck key is pressed.
  QWidget* second = find<QWidget>(("reference/candidate/" + s.candidates[1].look.id).c_str());
  ASSERT_NE(second, nullptr);
  QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(second);
  EXPECT_EQ(heard->role(), QAccessible::ListItem);
  EXPECT_EQ(heard->text(QAccessible::Name).toStdString(), s.candidates[1].look.name);
  EXPECT_FALSE(heard->state().selected);
  // Keyboard input needs an active window with the focus on the suggestion, so both are arranged
  // before the space key is sent.
  ov_ui_testing::show_active(window.get());
  second->setFocus();
  ov_ui_testing::key_click(window.get(), "space");
  settle();
  EXPECT_EQ(s.selected, s.candidates[1].look.id);
  // The same widget is asked again after the selection, which shows that its accessible state
  // changes in place.
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(second)->state().selected);

  ov_ui_testing::save_png(window.get(), "reference-guide-silver");
  ASSERT_TRUE(AppearanceSettings::set_mode(*model_host, setup::appearance::FinishMode::Black));
  settle();
  ov_ui_testing::save_png(window.get(), "reference-guide-black");
}

// Goes through an unreadable file, a cancelled panel and a panel that fails, always after a good
// reference, so that there is something to lose.
TEST_F(ReferenceGuideTest, FailuresLeaveTheReferenceAndCancellingChangesNothing) {
  next_answer = reference_path;
  window->choose_reference();
  settle();
  const Image first = window->reference_image();
  ASSERT_TRUE(first);

  const auto garbage = folder / "not-a-picture.png";
  // The name ends in .png but the content is plain text, so a check of the extension alone would
  // let it through.
  std::ofstream(garbage) << "plain text";
  next_answer = garbage;
  window->choose_reference();
  settle();
  EXPECT_EQ(window->reference_image(), first);
  EXPECT_EQ(window->suggestions().message,
            "This image could not be read. Choose a PNG, JPEG or another supported still image.");
  // The eight suggestions from the first reference stay on offer beside the error message.
  EXPECT_EQ(window->suggestions().candidates.size(), 8u);

  next_answer = NoFile{};
  window->choose_reference();
  settle();
  EXPECT_EQ(window->reference_image(), first);
  // A string answer is shown as the message word for word.
  next_answer = std::string("The panel could not be shown.");
  window->choose_reference();
  settle();
  EXPECT_EQ(window->suggestions().message, "The panel could not be shown.");
}

// Counts entries in sizes, where each one stands for a render request to the host.
TEST_F(ReferenceGuideTest, OnlyAMediaChangeRefreshesAndAClosedWindowDropsItsPass) {
  next_answer = reference_path;
  window->choose_reference();
  settle();
  ASSERT_EQ(guide_host->sizes.size(), 1u);
  // Editing a parameter changes the model but not the media, so the count must stay at one.
  model_host->dispatch_system(ov_model::intent::EditParameter{2.5, param("bloom")});
  settle();
  EXPECT_EQ(guide_host->sizes.size(), 1u);

  // Set before the media change, so that the second pass is still waiting for its reply when the
  // window closes.
  guide_host->hold = true;
  model().media.width = 1080;
  model().media.height = 1920;
  // Stopping the live input says the media changed.
  model_host->dispatch_system(ov_model::intent::Services{ov_model::intent::services::StopLive{}});
  settle();
  ASSERT_EQ(guide_host->sizes.size(), 2u);
  // The portrait frame is limited by height: 384 * 1080 / 1920 = 216.
  ASSERT_EQ(guide_host->sizes.back(), (PixelSize{216, 384}));
  EXPECT_TRUE(window->suggestions().rendering);
  // Closing comes before the reply on purpose: the callback kept in held must cope with a window
  // that is gone.
  window.reset();
  guide_host->held();
  settle();  // the reply finds no window
}

}  // namespace
}  // namespace ov_views::shell::guides::reference
