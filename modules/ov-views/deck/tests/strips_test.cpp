// The strips round the picture: labels cut to their room, the program
// strip's words and next texts, and the source and status strips on the
// deck as the model changes under them.
#include "deck_fixture.h"
#include "ov_views/shell/monitor/fitted_labels.h"
#include "ov_views/shell/monitor/fitting.h"
#include "ov_views/shell/monitor/info_strip.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/tooltip.h"
#include <QHBoxLayout>
#include <QHelpEvent>
#include <functional>
#include "ov_ui_testing/screenshot.h"
#include "ov_osc/bridge.h"
#include "ov_views/model_host/osc_port.h"
#include "ov_views/shell/monitor/status_lamps.h"
#include "ov_views/shell/outputs/output_switches.h"
#include "ov_views/shell/services.h"
#include "program_strip.h"
#include "strips.h"

namespace ov_views::shell::testing {
namespace {

namespace intent = ov_model::intent;
namespace pc = ov_model::perform_controller;
namespace session = ov_model::session;

// An identifier spelt by its name's first sixteen bytes.
session::Id id(std::string_view name) {
  session::Id::Bytes bytes{};
  for (std::size_t i = 0; i < name.size() && i < bytes.size(); ++i) bytes[i] = std::uint8_t(name[i]);
  return session::Id(bytes);
}

// Each UTF-16 unit is 1 wide, "…" too.
float units(const std::string& text) { return float(QString::fromStdString(text).size()); }

TEST(Fitting, TextsAreCutByWholeCharacters) {
  struct Case {
    const char* text;
    int width;
    bool middle;
    const char* shown;
  };
  const Case cases[] = {
      {"CLIP.MOV", 8, false, "CLIP.MOV"},
      {"CLIP.MOV", 5, false, "CLIP…"},
      {"CLIP.MOV", 1, false, "…"},
      {"CLIP.MOV", 0, false, ""},
      {"CLIP.MOV", 8, true, "CLIP.MOV"},
      {"CLIP.MOV", 6, true, "CLI…OV"},
      {"CLIP.MOV", 5, true, "CL…OV"},
      {"CLIP.MOV", 3, true, "C…V"},
      {"CLIP.MOV", 2, true, ""},
      {"AB", 1, true, ""},
  };
  for (const Case& c : cases) {
    const std::string shown = c.middle ? monitor::fitting::middle_truncated(c.text, float(c.width), units)
                                       : monitor::fitting::tail_text(c.text, 1, float(c.width), units);
    EXPECT_EQ(shown, c.shown) << c.text << " in " << c.width << (c.middle ? " middle" : "");
  }
  // A letter with its combining accent is never split.
  EXPECT_EQ(monitor::fitting::tail_text("Cafe\u0301 noir", 1, 6, units), "Cafe\u0301…");
}

TEST(Fitting, ShowsTheFirstArrangementThatFitsElseTheLastCentred) {
  ov_ui_testing::kit();
  monitor::fitting::HorizontalFit fit;
  std::vector<QWidget*> arrangements;
  for (int natural : {300, 200, 120}) {
    auto* each = new QWidget;
    each->setMinimumSize(natural, 10);
    each->setMaximumSize(natural, 10);
    arrangements.push_back(each);
  }
  fit.set_alternatives(arrangements);
  fit.show();
  struct Case {
    int width;
    std::size_t chosen;
    int x;
  };
  for (const Case c : {Case{400, 0, 0}, Case{300, 0, 0}, Case{250, 1, 0}, Case{150, 2, 0}, Case{100, 2, -10}}) {
    fit.resize(c.width, 20);
    QApplication::processEvents();
    EXPECT_EQ(fit.chosen(), arrangements[c.chosen]) << c.width;
    EXPECT_EQ(fit.chosen()->x(), c.x) << c.width;
    for (QWidget* each : arrangements) EXPECT_EQ(each->isVisibleTo(&fit), each == fit.chosen()) << c.width;
  }
}

// A strip sets its texts and picks again at once, before Qt has run the
// shown arrangement's queued layout request: that one must not be measured
// with what it held before.
TEST(Fitting, TheShownArrangementIsMeasuredWithWhatItHoldsNow) {
  ov_ui_testing::kit();
  monitor::fitting::HorizontalFit fit;
  // Held a layout deep, as the status strip's message in its glass.
  auto* wide = new QWidget;
  auto* glass = new QWidget(wide);
  (new QHBoxLayout(wide))->addWidget(glass);
  auto* content = new QWidget(glass);
  content->setFixedSize(100, 10);
  (new QHBoxLayout(glass))->addWidget(content);
  auto* narrow = new QWidget;
  narrow->setFixedSize(50, 10);
  fit.set_alternatives({wide, narrow});
  fit.resize(150, 20);
  fit.show();
  QApplication::processEvents();
  ASSERT_EQ(fit.chosen(), wide);
  content->setFixedSize(200, 10);
  fit.refit();
  EXPECT_EQ(fit.chosen(), narrow);
}

class ProgramTextTest : public ModelHostTest {
 public:
  using ModelHostTest::model;
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
  }
  session::Cue cue(const char* key, const char* name) {
    session::Cue made;
    made.id = id(key);
    made.name = name;
    return made;
  }
  // Session looks a, b and c and a performance of steps over them.
  session::PerformDocument& perform(std::vector<const char*> steps) {
    auto& s = model().state.session;
    s.cues = std::vector<session::Cue>{cue("a", "Amber"), cue("b", "Blue"), cue("c", "Cyan")};
    s.perform_document.emplace();
    for (std::size_t i = 0; i < steps.size(); ++i)
      s.perform_document->steps.push_back(
          session::PerformStep{id("s" + std::to_string(i)), id(steps[i]), {}, {}});
    return *s.perform_document;
  }
  session::LookEvent event(const char* cue_id, double time) {
    session::LookEvent made;
    made.cue_id = id(cue_id);
    made.time = time;
    return made;
  }
  // A still just opened, its first picture not up yet.
  void file_opened() {
    model().media.kind = ov_host::MediaKind::Still;
    model().media.generation = 3;
    model().status.picture_on_its_way = true;
    model().awaited_media = 3;
  }
  // Arrange over a movie whose playhead is at `time`.
  void arrange_movie(double time) {
    auto& document = perform({});
    document.workspace = "arrange";
    document.events = {event("a", 10), event("b", 20)};
    model().media.kind = ov_host::MediaKind::Movie;
    model().transport.emplace();
    model().transport->time = time;
  }
};

TEST_F(ProgramTextTest, TheWordFollowsTheFirstStateThatApplies) {
  struct Case {
    const char* what;
    std::function<void(ProgramTextTest&)> setup;
    const char* word;
  };
  const Case cases[] = {
      {"nothing", [](ProgramTextTest&) {}, "READY"},
      {"session looks only", [](ProgramTextTest& t) { t.perform({}); }, "DIRECT"},
      {"steps, not running", [](ProgramTextTest& t) { t.perform({"a", "b"}); }, "READY"},
      {"steps by hand",
       [](ProgramTextTest& t) {
         t.perform({"a", "b"});
         t.model().perform.current_step = id("s0");
       },
       "BY HAND"},
      {"steps on hits",
       [](ProgramTextTest& t) {
         t.perform({"a"});
         t.model().perform.current_step = id("s0");
         t.model().perform.driver = pc::AdvanceDriver::Hits;
       },
       "ON HITS"},
      {"held while recording",
       [](ProgramTextTest& t) {
         t.model().perform.program_held = true;
         t.model().perform.recording = true;
       },
       "RECORDING"},
      {"held", [](ProgramTextTest& t) { t.model().perform.program_held = true; }, "HELD"},
      {"arrange over a paused movie", [](ProgramTextTest& t) { t.arrange_movie(0); }, "STOPPED"},
      {"arrange over a playing movie",
       [](ProgramTextTest& t) {
         t.arrange_movie(0);
         t.model().transport->playing = true;
       },
       "SET"},
      {"steps on beats, the clock paused",
       [](ProgramTextTest& t) {
         t.perform({"a"});
         t.model().perform.current_step = id("s0");
         t.model().perform.driver = pc::AdvanceDriver::Beats;
         t.model().perform.clock_paused = true;
       },
       "WAITING"},
      {"arrange over a still",
       [](ProgramTextTest& t) {
         t.arrange_movie(0);
         t.model().media.kind = ov_host::MediaKind::Still;
       },
       "NO MEDIA"},
      {"a file's first picture on its way", [](ProgramTextTest& t) { t.file_opened(); }, "RENDERING"},
      {"steps, not running, the file's picture on its way",
       [](ProgramTextTest& t) {
         t.perform({"a", "b"});
         t.file_opened();
       },
       "RENDERING"},
      {"session looks only, the file's picture on its way",
       [](ProgramTextTest& t) {
         t.perform({});
         t.file_opened();
       },
       "DIRECT"},
      {"held, the file's picture on its way",
       [](ProgramTextTest& t) {
         t.model().perform.program_held = true;
         t.file_opened();
       },
       "HELD"},
      {"a chosen look's picture on its way over a file's",
       [](ProgramTextTest& t) {
         t.model().media.kind = ov_host::MediaKind::Still;
         t.model().status.picture_on_its_way = true;
       },
       "READY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.setup(*this);
    EXPECT_EQ(program_text(model()).word, c.word);
  }
}

TEST_F(ProgramTextTest, NextTexts) {
  struct Case {
    const char* what;
    std::function<void(ProgramTextTest&)> setup;
    std::optional<QString> next;
  };
  const auto running = [](ProgramTextTest& t, std::vector<const char*> steps, const char* at,
                          pc::SequenceOrder order) {
    t.perform(std::move(steps));
    t.model().perform.current_step = id(at);
    t.model().perform.order = order;
  };
  const Case cases[] = {
      {"no performance", [](ProgramTextTest&) {}, std::nullopt},
      {"in order from the last step",
       [&](ProgramTextTest& t) { running(t, {"a", "b", "c"}, "s2", pc::SequenceOrder::Forward); },
       QStringLiteral("NEXT  1 · Amber")},
      {"back and forth at the last step",
       [&](ProgramTextTest& t) { running(t, {"a", "b", "c"}, "s2", pc::SequenceOrder::PingPong); },
       QStringLiteral("NEXT  2 · Blue")},
      {"random", [&](ProgramTextTest& t) { running(t, {"a", "b"}, "s0", pc::SequenceOrder::Random); },
       QStringLiteral("NEXT  Random step")},
      {"one step", [&](ProgramTextTest& t) { running(t, {"c"}, "s0", pc::SequenceOrder::Forward); },
       QStringLiteral("NEXT  1 · Cyan")},
      {"a step of a look that is gone",
       [&](ProgramTextTest& t) { running(t, {"a", "x"}, "s0", pc::SequenceOrder::Forward); },
       QStringLiteral("NEXT  2 · Look")},
      {"launched by hand, no step running",
       [](ProgramTextTest& t) {
         t.perform({"a", "b", "c"});
         t.model().state.session.selected_cue_id = id("b");
       },
       QStringLiteral("NEXT  3 · Cyan")},
      {"arrange at an event", [](ProgramTextTest& t) { t.arrange_movie(10); }, QStringLiteral("NEXT  Blue at 0:20.000")},
      {"arrange past the last event", [](ProgramTextTest& t) { t.arrange_movie(25); },
       QStringLiteral("NEXT  Last change holds")},
      {"arrange over a still", [](ProgramTextTest& t) {
         t.arrange_movie(0);
         t.model().media.kind = ov_host::MediaKind::Still;
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.setup(*this);
    const ProgramText text = program_text(model());
    EXPECT_EQ(text.next, c.next);
    EXPECT_FALSE(text.queued);
  }
  EXPECT_EQ(set_time(65.25), "1:05.250");
}

TEST_F(ProgramTextTest, AQueuedLaunchComesFirstWhenItsLookExists) {
  perform({"a", "b"});
  model().perform.current_step = id("s0");
  model().perform.pending_launch = pc::PendingLaunch{4, id("c")};
  ProgramText text = program_text(model());
  EXPECT_EQ(text.next, QStringLiteral("QUEUED  Cyan"));
  EXPECT_TRUE(text.queued);
  model().perform.pending_launch = pc::PendingLaunch{4, id("gone")};
  text = program_text(model());
  EXPECT_EQ(text.next, QStringLiteral("NEXT  2 · Blue"));
  EXPECT_FALSE(text.queued);
}

// The tip the pointer resting on the middle of `widget` brings up, found as
// Qt finds it: from the innermost widget there that hears the pointer.
QString tip_at(QWidget* widget) {
  if (QWidget* card = ov_ui::deck::shown_tooltip()) card->hide();
  const QPoint global = widget->mapToGlobal(widget->rect().center());
  QWidget* top = widget->window();
  QWidget* under = top->childAt(top->mapFromGlobal(global));
  if (!under) under = top;
  QHelpEvent rest(QEvent::ToolTip, under->mapFromGlobal(global), global);
  QApplication::sendEvent(under, &rest);
  const QWidget* card = ov_ui::deck::shown_tooltip();
  return card ? card->accessibleName() : QString();
}

class StripsTest : public DeckTest {
 protected:
  // The element of that id in the arrangement the strip shows.
  template <class W = QWidget>
  W* visible(const char* id) const {
    for (QWidget* found : main_window->findChildren<QWidget*>(id))
      if (auto* typed = dynamic_cast<W*>(found); typed && found->isVisibleTo(main_window)) return typed;
    return nullptr;
  }
  QString text(const char* id) const {
    const auto* shown = visible<ov_ui::deck::DeckText>(id);
    return shown ? shown->props().text : QStringLiteral("<none>");
  }
  // Redraws the deck after the test changed the model under it.
  void redraw() {
    toggled = !toggled;
    set_preference(ov_prefs::Key::libraryWidth, ov_prefs::PrefValue::of_double(toggled ? 240 : 236));
  }
  void run_live(double latency) {
    auto& live = model().sources.live;
    live.live = true;
    live.source_a = ov_host::LiveSource{ov_host::LiveKind::Camera, "cam", "Desk Camera", ""};
    live.width = 1920.7;
    live.height = 1080.2;
    live.latency_ms = latency;
    live.latency_peak_ms = 12.4;
    redraw();
  }
  // Clicks where the window would send the pointer, so that a key covered
  // by a part that lets the pointer through, or deaf itself, is found out.
  void click(const char* id) {
    auto* key = visible(id);
    ASSERT_NE(key, nullptr) << id;
    QWidget* top = key->window();
    const QPoint at = key->mapTo(top, key->rect().center());
    QWidget* hit = top->childAt(at);
    ASSERT_NE(hit, nullptr) << id;
    ov_ui_testing::mouse_click(hit, hit->mapFrom(top, at));
    settle();
  }
  static bool disabled(QWidget* key) {
    auto* node = key ? QAccessible::queryAccessibleInterface(key) : nullptr;
    return node != nullptr && node->state().disabled;
  }
  bool toggled = false;
};

TEST_F(StripsTest, TheSourceStripSaysWhereThePictureComesFrom) {
  open();
  EXPECT_EQ(text("monitor/source-name"), "NO INPUT");
  EXPECT_EQ(visible("monitor/source-size"), nullptr);
  load_still("/Movies/clip.mov", 1280, 720);
  EXPECT_EQ(text("monitor/source-name"), "CLIP.MOV");
  EXPECT_EQ(text("monitor/source-size"), "1280 × 720");
  EXPECT_EQ(visible("monitor/live-flip"), nullptr);

  struct Case {
    double latency;
    const char* shown;  // none: no latency element
  };
  for (const Case c : {Case{0.4, nullptr}, Case{0.5, "1 MS"}, Case{7.6, "8 MS"}}) {
    run_live(c.latency);
    EXPECT_EQ(visible("monitor/source-name"), nullptr);
    EXPECT_EQ(name_of(visible("monitor/live-source-name")), "LIVE · Desk Camera");
    if (c.shown) {
      EXPECT_EQ(text("monitor/live-latency"), c.shown);
      EXPECT_TRUE(tip_at(visible("monitor/live-latency")).startsWith("Typical latency from the source's screen"))
          << tip_at(visible("monitor/live-latency")).toStdString();
    } else {
      EXPECT_EQ(visible("monitor/live-latency"), nullptr) << c.latency;
    }
  }
  EXPECT_EQ(text("monitor/source-size"), "1920 × 1080");
  // Every key of the strip shows its help where the pointer rests.
  for (const char* id : {"monitor/looks", "monitor/live-flip", "monitor/live-mirror", "monitor/split", "monitor/hold-b"})
    EXPECT_FALSE(tip_at(visible(id)).isEmpty()) << id;
  click("monitor/live-mirror");
  EXPECT_EQ(deck_host->orientation, (std::pair<bool, bool>{false, true}));
}

TEST_F(StripsTest, ANarrowWindowCutsTheNameAndDropsTheSize) {
  open({0, 0, 1100, 700});
  load_still("/Movies/" + std::string(150, 'n') + ".mov", 1920, 1080);
  const auto* name = visible<monitor::fitting::FittedText>("monitor/source-name");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->props().text.contains(QStringLiteral("…"))) << name->props().text.toStdString();
  EXPECT_TRUE(name->props().text.endsWith(QStringLiteral(".MOV"))) << name->props().text.toStdString();
  EXPECT_EQ(visible("monitor/source-size"), nullptr);
}

TEST_F(StripsTest, TheCompareKeysActOnWhatTheStripShowed) {
  open();
  load_still("/p/a.png");
  click("monitor/split");
  EXPECT_TRUE(model_host->model().state.split_on);
  EXPECT_EQ(name_of(visible("monitor/hold-b")), "Hold B");
  click("monitor/hold-b");
  ASSERT_TRUE(model_host->model().state.compare_values.has_value());
  EXPECT_EQ(name_of(visible("monitor/hold-b")), "B Held");
  click("monitor/hold-b");
  EXPECT_FALSE(model_host->model().state.compare_values.has_value());
  click("monitor/looks");
  EXPECT_FALSE(shown("deck/sidebar"));
}

TEST_F(StripsTest, TheStatusStripShowsThePreviewStateAndTheMessage) {
  open();
  // Room for the messages whole beside the lamps and readouts.
  main_window->resize(1700, 800);
  EXPECT_EQ(text("monitor/preview-status"), "NO INPUT");
  EXPECT_EQ(visible("monitor/zoom"), nullptr);
  auto* fit = visible("monitor/fit");
  ASSERT_NE(fit, nullptr);
  EXPECT_TRUE(disabled(fit));
  // A problem without media shows the status text instead.
  model().status.status = "Exported look · Night";
  model().status.problem = "Could not read the clip";
  redraw();
  EXPECT_EQ(text("monitor/status-message"), "EXPORTED LOOK · NIGHT");

  load_still("/p/a.png");
  model().status.problem = "Could not read the clip";
  redraw();
  EXPECT_EQ(text("monitor/status-message"), "Could not read the clip");
  EXPECT_EQ(text("monitor/zoom"), "100%");
  EXPECT_TRUE(disabled(visible("monitor/fit")));
  dispatch(intent::SetZoom{0.5, 0.5, 2.5});
  EXPECT_EQ(text("monitor/zoom"), "250%");
  EXPECT_FALSE(disabled(visible("monitor/fit")));
  EXPECT_EQ(name_of(visible("monitor/zoom")), "Zoom 250%");
  click("monitor/fit");
  EXPECT_EQ(model_host->model().zoom.zoom, 1.0);

  // Held, the original shows; let go, the look is back.
  auto* original = visible("monitor/original");
  ASSERT_NE(original, nullptr);
  ov_ui_testing::mouse_press(original, original->rect().center());
  settle();
  EXPECT_TRUE(model_host->model().shows_original);
  ov_ui_testing::mouse_release(original, original->rect().center());
  settle();
  EXPECT_FALSE(model_host->model().shows_original);
}

TEST_F(StripsTest, TheProgramStripFollowsThePerformanceAndCancelsAQueuedLaunch) {
  open();
  auto& s = model().state.session;
  session::Cue night;
  night.id = id("n");
  night.name = "Night";
  s.cues = std::vector<session::Cue>{night};
  model().perform.pending_launch = pc::PendingLaunch{4, id("n")};
  redraw();
  auto* strip = visible("perform/program-strip");
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(name_of(strip).startsWith("On screen: ")) << name_of(strip).toStdString();
  EXPECT_TRUE(name_of(strip).endsWith(". DIRECT")) << name_of(strip).toStdString();
  click("perform/cancel-queue");
  EXPECT_FALSE(model_host->model().perform.pending_launch.has_value());
  EXPECT_EQ(visible("perform/cancel-queue"), nullptr);
}

// An inspector that keeps the controls it was asked to show.
class RevealingInspector : public QWidget, public DeckPart {
 public:
  void reveal_control(ov_schema::ParamId param) override { revealed.push_back(param); }
  std::vector<ov_schema::ParamId> revealed;
};

class StatusLampsTest : public StripsTest {
 protected:
  void SetUp() override {
    parts.controls = [this](const DeckPartContext&) {
      inspector = new RevealingInspector;
      return inspector.data();
    };
    parts.output_lamps = [](const DeckPartContext& context) -> QWidget* {
      return new outputs::OutputLamps(context.model_host, context.parent);
    };
    StripsTest::SetUp();
  }
  void TearDown() override {
    services_global().set({});
    StripsTest::TearDown();
  }
  // A receiver on a port of the system's choosing that advertises nothing.
  void start_osc() {
    ov_osc::bridge::Options options;
    options.advertiser = [](std::uint16_t)
        -> ov_core::Result<std::unique_ptr<ov_osc::bridge::Registration>, std::string> {
      return ov_core::err(std::string("no advertising in tests"));
    };
    options.print_error = [](const std::string&) {};
    osc = ov_osc::bridge::OscController::start(std::make_shared<model_host::OscHostPort>(*model_host), prefs,
                                               ov_osc::bridge::OscSettings::test(0, std::nullopt), options);
    services_global().set({nullptr, osc, nullptr});
  }
  // A change of the shown look's values, which the lamps redraw for.
  void touch_look(double value) {
    dispatch(intent::SetBaseParameter{*ov_schema::ParamId::from_key("verticalRoll"), value, {}});
  }
  QPointer<RevealingInspector> inspector;
  std::shared_ptr<ov_osc::bridge::OscController> osc;
};

TEST_F(StatusLampsTest, TheLampsAndReadoutsSitInTheStatusStripAndTheLampsOpenTheirControls) {
  open();
  auto* strip = main_window->findChild<QWidget*>("monitor/status-strip");
  ASSERT_NE(strip, nullptr);
  // The preview status, the lamps, the frame-share lamp and the readouts, in
  // this order.
  int left = -1;
  for (const char* id :
       {"monitor/preview-status", "monitor/status-lamps", "output/lamp/SYPHON", "monitor/engine-readouts"}) {
    auto* shown = visible(id);
    ASSERT_NE(shown, nullptr) << id;
    ASSERT_TRUE(strip->isAncestorOf(shown)) << id;
    const int x = shown->mapTo(strip, QPoint()).x();
    EXPECT_GT(x, left) << id;
    left = x;
  }
  EXPECT_EQ(name_of(visible("monitor/fps")), "Frames processed by the engine per second");
  model().sources.output.frame_share = {true, true};
  redraw();
  EXPECT_EQ(ov_ui::deck::tooltip_of(*visible("monitor/output-lamps")), QStringLiteral("Frame share: sending"));
  for (const char* finish : {"black", "silver"}) {
    ASSERT_TRUE(bool(model_host->set_finish(finish)));
    settle();
    ov_ui_testing::save_png(main_window, std::string("deck-status-lamps-") + finish);
  }

  struct Case {
    const char* lamp;
    bool reveals;
  };
  for (const Case c : {Case{"COLOR", true}, Case{"TAPE", true}, Case{"MOD", false}}) {
    SCOPED_TRACE(c.lamp);
    ASSERT_NE(inspector, nullptr);
    inspector->revealed.clear();
    click((std::string("monitor/lamp/") + c.lamp).c_str());
    if (c.reveals) {
      const auto target = monitor::status_lamps::lamp_target(c.lamp);
      ASSERT_TRUE(target.has_value());
      EXPECT_EQ(inspector->revealed, std::vector{*ov_schema::ParamId::from_key(target->param)});
    } else {
      EXPECT_TRUE(inspector->revealed.empty());
    }
  }
}

TEST_F(StatusLampsTest, TheOscLampFollowsTheReceiver) {
  open();
  EXPECT_EQ(name_of(visible("monitor/lamp/OSC")), "OSC off (Setup)");
  start_osc();
  ASSERT_TRUE(osc->settings().enabled);
  touch_look(0.25);
  EXPECT_EQ(name_of(visible("monitor/lamp/OSC")), "OSC on (lights when messages arrive)");
  services_global().set({});
  osc.reset();
  touch_look(0.5);
  EXPECT_EQ(name_of(visible("monitor/lamp/OSC")), "OSC off (Setup)");
}

// The one lamp row and the one readout row move between the arrangements.
TEST_F(StatusLampsTest, ANarrowerStripDropsTheLampsBeforeTheReadouts) {
  struct Case {
    int width;  // of the window
    bool lamps;
  };
  open();
  for (const Case c : {Case{1100, false}, Case{1400, true}, Case{1100, false}}) {
    SCOPED_TRACE(c.width);
    main_window->resize(c.width, 600);
    redraw();
    EXPECT_NE(visible("monitor/original"), nullptr);
    EXPECT_EQ(visible("monitor/status-lamps") != nullptr, c.lamps);
    EXPECT_NE(visible("monitor/engine-readouts"), nullptr);
  }
}

// The part of `widget` its ancestors' edges leave showing, in its own
// coordinates.
QRect unclipped(const QWidget* widget) {
  QRect shown = widget->rect();
  QPoint offset;
  for (const QWidget* w = widget; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
    offset += w->pos();
    shown &= w->parentWidget()->rect().translated(-offset);
  }
  return shown;
}

// A readout widens with its number (a frame of seconds while the kernels
// compile): the strip takes an arrangement with room for it rather than cut
// it, and the first again once it narrows.
TEST_F(StatusLampsTest, AReadoutThatWidensIsArrangedAgainNotCut) {
  const auto frames = [&](double milliseconds, int count) {
    for (int i = 0; i < count; ++i) {
      clock->advance(0.3);
      dispatch(intent::EngineEvent{ov_host::event::FrameTimed{milliseconds}});
    }
    settle();
  };
  StatusStrip strip(*model_host);
  auto* readouts = new monitor::info_strip::EngineReadouts(*model_host);
  strip.set_views(nullptr, nullptr, readouts);
  StatusStripProps props;
  props.mode_word = QStringLiteral("PROCESSED");
  props.has_picture = true;
  strip.set(props);
  strip.show();
  frames(34.0, 1);
  // The narrowest strip that shows the readouts of a quick frame.
  for (int width = 100; width < 2000 && !readouts->isVisible(); width += 2) {
    strip.resize(width, 30);
    settle();
  }
  ASSERT_TRUE(readouts->isVisible());
  // One slow frame takes the smoothed time to five digits; many quick
  // ones bring it back to two.
  struct Case {
    double milliseconds;
    int frames;
  };
  for (const Case c : {Case{200000.0, 1}, Case{34.0, 60}}) {
    SCOPED_TRACE(c.milliseconds);
    frames(c.milliseconds, c.frames);
    if (readouts->isVisible()) {
      EXPECT_GE(readouts->width(), readouts->sizeHint().width());
      EXPECT_EQ(unclipped(readouts), readouts->rect());
    }
  }
  EXPECT_TRUE(readouts->isVisible());
}

// A long message takes the room the strip leaves it, cut with "…" where it
// would pass its box, and the lamps and readouts stay; once it goes the
// strip is as before.
TEST_F(StatusLampsTest, ALongMessageIsCutWithAnEllipsisBesideTheReadouts) {
  struct Case {
    int width;  // of the window
    std::optional<std::string> message;
    bool lamps;
    bool cut;
  };
  const std::string restored = "Restored source to VHS tape after the camera stopped sending frames";
  open();
  for (const Case& c : {Case{1700, std::nullopt, true, false}, Case{1700, std::string(200, 'W'), true, true},
                        Case{1700, std::nullopt, true, false}, Case{1700, std::string("Saved"), true, false},
                        Case{1100, restored, false, true}, Case{1500, restored, true, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + ": " + c.message.value_or("no message"));
    main_window->resize(c.width, 600);
    model().status.status = c.message;
    redraw();
    EXPECT_NE(visible("monitor/original"), nullptr);
    EXPECT_EQ(visible("monitor/status-lamps") != nullptr, c.lamps);
    EXPECT_EQ(visible("monitor/output-lamps") != nullptr, c.lamps);
    auto* readouts = visible("monitor/engine-readouts");
    ASSERT_NE(readouts, nullptr);
    EXPECT_EQ(unclipped(readouts), readouts->rect());
    if (!c.message) continue;
    const auto* message = visible<ov_ui::deck::DeckText>("monitor/status-message");
    ASSERT_NE(message, nullptr);
    const QString shown = message->props().text;
    const QString whole = QString::fromStdString(*c.message).toUpper();
    EXPECT_EQ(tip_at(const_cast<ov_ui::deck::DeckText*>(message)), QString::fromStdString(*c.message))
        << "read whole on its tip";
    if (c.cut) {
      EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
      EXPECT_GT(shown.size(), 6) << "room for a few letters at least";
      EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
    } else {
      EXPECT_EQ(shown, whole);
    }
    const float drawn = ov_ui::deck::deck_text_width(shown, message->props().font, message->props().tracking);
    EXPECT_LE(drawn, float(message->width()));
    EXPECT_EQ(unclipped(message), message->rect());
  }
}

// Why a finish switch waits for the next launch fits the strip whole in the
// smallest window, beside the picture keys and readouts.
TEST_F(StripsTest, TheFinishSwitchsReasonShowsWholeAt1100) {
  open({0, 0, 1100, 700});
  load_still("/p/a.png");
  model().status.status = "Saved";
  redraw();
  settle();
  for (const char* why : {"Black from next launch (--finish)", "Silver from next launch (--finish)"}) {
    SCOPED_TRACE(why);
    model().status.status = why;
    redraw();
    settle();
    const auto* message = visible<ov_ui::deck::DeckText>("monitor/status-message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->props().text, QString::fromUtf8(why).toUpper());
  }
}

// A look chosen while the renderer holds its picture back (seconds on a
// busy machine): the strip says the picture is on its way until a picture
// of the values set last is shown, and a look that had to be drawn smaller
// says so once for each look chosen.
class LookPictureTest : public StripsTest {
 protected:
  void frame(bool latest, bool smaller = false) { picture_drawn(latest, smaller); }
  void another_look() {
    const auto& looks = model().looks;
    dispatch(intent::General{intent::general::ApplyLookById{looks[(model().look_index + 1) % looks.size()].id}});
  }
  bool on_its_way() const { return text("monitor/status-message") == "RENDERING PREVIEW"; }
};

TEST_F(LookPictureTest, AChosenLooksPictureIsOnItsWayUntilTheRendererShowsIt) {
  open();
  main_window->resize(1700, 800);
  // No picture: nothing is on its way.
  another_look();
  EXPECT_FALSE(on_its_way());
  load_still("/p/a.png");
  frame(true);
  dispatch(intent::General{intent::general::AddCue{"Intro"}});
  ASSERT_TRUE(model().state.session.cues && !model().state.session.cues->empty());
  const session::Id cue = model().state.session.cues->front().id;
  // The session look holds what the picture shows already.
  dispatch(intent::Perform{pc::Intent{pc::intent::LaunchPad{cue}}});
  EXPECT_FALSE(on_its_way());

  struct Case {
    const char* name;
    std::function<void()> choose;
  };
  const Case cases[] = {
      {"library look after the session look", [&] { another_look(); }},
      {"session look", [&] { dispatch(intent::Perform{pc::Intent{pc::intent::LaunchPad{cue}}}); }},
      {"next look", [&] { dispatch(intent::General{intent::general::StepLook{1}}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.choose();
    EXPECT_TRUE(on_its_way()) << text("monitor/status-message").toStdString();
    // A picture of the values before is not the look's.
    frame(false);
    EXPECT_TRUE(on_its_way());
    frame(true);
    EXPECT_FALSE(on_its_way());
  }
  // A problem is still told first.
  another_look();
  model().status.problem = "Could not read the clip";
  redraw();
  EXPECT_EQ(text("monitor/status-message"), "Could not read the clip");
}

TEST_F(LookPictureTest, ALookDrawnSmallerIsToldOnceForEachLookChosen) {
  // Whole in the smallest window, beside the picture keys and readouts.
  open({0, 0, 1100, 700});
  load_still("/p/a.png");
  const QString told = QStringLiteral("LESS DETAIL TO SAVE MEMORY");
  another_look();
  frame(true, true);
  EXPECT_EQ(text("monitor/status-message"), told);
  model().status.status.reset();
  redraw();
  // The next frames of the same look, and one of an older look, say nothing.
  frame(true, true);
  frame(false, true);
  EXPECT_NE(text("monitor/status-message"), told);
  another_look();
  frame(false, true);
  EXPECT_NE(text("monitor/status-message"), told);
  frame(true, true);
  EXPECT_EQ(text("monitor/status-message"), told);
}

// A file opened while the renderer holds its first picture back (seconds
// on a busy machine, the idle card still up): the strip says the picture is
// on its way until a frame of the file is shown; a message told since is
// newer and shows over it, whole beside the readouts in the smallest window.
// The program strip does not call the black picture ready meanwhile.
TEST_F(StripsTest, AnOpenedFilesFirstPictureIsOnItsWayUntilItIsShown) {
  const QString waiting = QStringLiteral("RENDERING PREVIEW");
  const QString hdr = QStringLiteral("HDR MOVIE: CONVERTED TO SDR (REC. 709) FOR THE LOOK AND EXPORTS");
  const ov_host::MediaInfo still{ov_host::MediaKind::Still, 1920, 1080};
  const ov_host::MediaInfo movie{ov_host::MediaKind::Movie, 1920, 1080, false, 10, 25};
  ov_host::MediaInfo hdr_movie = movie;
  hdr_movie.hdr = true;
  struct Step {
    const char* what;
    std::function<void()> act;
    QString told;  // empty: no message
    bool pending;  // the file's first picture is not up yet
    bool whole = true;  // else too long for the smallest window, and cut
  };
  const auto opens = [this](ov_host::MediaInfo info) {
    return [this, info] { open_media(info, info.kind == ov_host::MediaKind::Movie ? "/p/a.mov" : "/p/a.png"); };
  };
  // A file opened earlier whose picture is up.
  const auto shows = [this](ov_host::MediaInfo info) {
    return [this, info] {
      open_media(info);
      media_ready();
      picture_drawn(true);
    };
  };
  const auto tells = [this](std::optional<std::string> message) {
    return [this, message] {
      model().status.status = message;
      redraw();
    };
  };
  const auto ready = [this] { media_ready(); };
  const auto drawn = [this](bool latest) { return [this, latest] { picture_drawn(latest); }; };
  const std::vector<Step> cases[] = {
      {{"a still at launch", opens(still), waiting, true},
       {"ready", ready, waiting, true},
       {"a frame of older values", drawn(false), waiting, true},
       {"shown", drawn(true), {}, false}},
      {{"a movie up", shows(movie), {}, false},
       {"another movie", opens(movie), waiting, true},
       {"a frame of the movie that played on", drawn(true), waiting, true},
       {"ready", ready, waiting, true},
       {"shown", drawn(true), {}, false}},
      {{"a still up", shows(still), {}, false},
       {"an older message", tells("Saved"), QStringLiteral("SAVED"), false},
       {"another still", opens(still), waiting, true},
       {"a message told since", tells("Black from next launch (--finish)"),
        QStringLiteral("BLACK FROM NEXT LAUNCH (--FINISH)"), true},
       {"it goes", tells(std::nullopt), waiting, true},
       {"shown", [&] { ready(), drawn(true)(); }, {}, false}},
      {{"an HDR movie, its word told with it", opens(hdr_movie), hdr, true, false},
       {"it goes", tells(std::nullopt), waiting, true},
       {"shown", [&] { ready(), drawn(true)(); }, {}, false}},
  };
  open({0, 0, 1100, 700});
  for (const auto& steps : cases) {
    SCOPED_TRACE(steps.front().what);
    tells(std::nullopt)();
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      const auto* message = visible<monitor::fitting::FittedText>("monitor/status-message");
      EXPECT_EQ(message ? message->whole() : QString(), step.told);
      if (message && step.whole) EXPECT_EQ(message->props().text, step.told);
      auto* strip = visible("perform/program-strip");
      ASSERT_NE(strip, nullptr);
      EXPECT_TRUE(name_of(strip).endsWith(step.pending ? ". RENDERING" : ". READY")) << name_of(strip).toStdString();
    }
  }
}

}  // namespace
}  // namespace ov_views::shell::testing
