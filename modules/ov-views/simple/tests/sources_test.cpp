// The source picker's actions and content, the record key's label and the
// output switches, over a real model host with the model's fake host.
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>

#include "ov_model/model/intent.h"
#include "ov_ui/keys.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/ink.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_ui_testing/spoken.h"
#include "ov_views/shell/outputs/output_switches.h"
#include "ov_views/shell/sources/source_button.h"
#include "ov_views/shell/sources/source_button_view.h"
#include "ov_views/shell/sources/source_rules.h"
#include "panel_fixture.h"
#include "source_picker.h"

namespace ov_views::shell::sources {
namespace {

using ov_host::LiveKind;
using ov_host::LiveSource;
using Strings = std::vector<std::string>;
using simple::testing::describe;

// The fixture puts a real SourceButton and SourcePicker over the model host and records what the
// button asks for through the callbacks given to create. Tests edit the model or the fake host in
// place, press the button's methods, then read the picker through find, text_of or all_texts,
// which set it again first. Each intent is logged as text and then still dispatched, so the model
// moves on as it would in the program.
class SourcesTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    // The deleter does nothing because model_host stays the owner. This pointer keeps nothing
    // alive, so whatever holds a copy must be gone before model_host is.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    button = SourceButton::create(
        shared,
        [this](QWidget*, const std::string& prompt, std::function<void(OpenAnswer)> answered) {
          prompts.push_back(prompt);
          // The answer is kept, not given, so a test decides when the open panel answers and with
          // what.
          pending = std::move(answered);
        },
        [this](ov_model::Intent sent) {
          // Everything is read from the intent before the dispatch below moves it away.
          lines.push_back(describe(sent));
          if (auto* open = std::get_if<ov_model::intent::OpenMedia>(&sent.value)) opened.push_back(open->path);
          // StartLive is nested inside Services, so it takes two steps to reach; other Services
          // intents leave `started` alone.
          if (auto* services = std::get_if<ov_model::intent::Services>(&sent.value))
            if (auto* start = std::get_if<ov_model::intent::services::StartLive>(&services->intent))
              started.emplace_back(start->source.id, start->as_source_b);
          model_host->dispatch_system(std::move(sent));
        });
    picker = std::make_unique<SourcePicker>();
  }
  // The reverse of SetUp: the picker lets go of the button, the button of the host, and only then
  // does the base fixture tear down.
  void TearDown() override {
    picker.reset();
    button.reset();
    shared.reset();
    ModelHostTest::TearDown();
  }

  // Hands over the log and leaves it empty, so each check sees only what was sent since the last
  // one. A bare call throws away what the setup of a step sent.
  Strings sent() { return std::exchange(lines, {}); }
  template <class T = QWidget>
  T* find(const std::string& id) {
    // The model is edited without any notice to the picker, so it is set again before each search.
    // A null result therefore means the element is absent for the model as it is now.
    picker->set(button);
    ov_ui_testing::collect_released();
    return picker->findChild<T*>(QString::fromStdString(id));
  }
  // Joins the texts found below an element with " | "; the element's own text is not read. A
  // missing element gives "(none)", which shows up in a failed comparison where a null pointer
  // would crash.
  QString text_of(const std::string& id) {
    auto* widget = find(id);
    if (!widget) return "(none)";
    QStringList texts;
    for (QWidget* child : widget->findChildren<QWidget*>())
      if (!child->isVisibleTo(picker.get())) continue;
      else if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child)) texts << text->props().text;
      else if (auto* label = dynamic_cast<QLabel*>(child)) texts << label->text();
    return texts.join(" | ");
  }
  // The visible texts of the picker, in layout order.
  QStringList all_texts() {
    picker->set(button);
    QStringList texts;
    // The order is the one in which findChildren walks the widget tree. The check of the group
    // counts relies on a count coming straight after its title here.
    for (QWidget* widget : picker->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(picker.get())) continue;
      if (auto* deck = dynamic_cast<ov_ui::deck::DeckText*>(widget)) texts << deck->props().text;
      if (auto* label = dynamic_cast<QLabel*>(widget)) texts << label->text();
    }
    return texts;
  }
  void show_sources(std::vector<LiveSource> sources) { host->sources = std::move(sources); }

  std::shared_ptr<model_host::ModelHost> shared;
  std::shared_ptr<SourceButton> button;
  std::unique_ptr<SourcePicker> picker;
  Strings lines;
  Strings prompts;
  Strings opened;
  // The id of each source started live, with true when it was started as source B.
  std::vector<std::pair<std::string, bool>> started;
  // Empty until the button asks for a file. Tests take it out with std::exchange, so a later check
  // that it is set proves a new request.
  std::function<void(OpenAnswer)> pending;
};

TEST_F(SourcesTest, OpeningStartsDiscoveryAndTheInputKeyToggles) {
  button->present(LiveSlot::B);
  EXPECT_TRUE(button->open());
  EXPECT_EQ(button->slot(), LiveSlot::B);
  // Opening asks for the sources once, whichever slot it is for.
  EXPECT_EQ(sent(), (Strings{"sources"}));
  button->press_input();  // closes without asking again
  EXPECT_FALSE(button->open());
  EXPECT_TRUE(sent().empty());
  button->press_input();
  EXPECT_TRUE(button->open());
  // The Input key opens the picker for slot A, even though the last opening was for B.
  EXPECT_EQ(button->slot(), LiveSlot::A);
  EXPECT_EQ(sent(), (Strings{"sources"}));
  button->dismissed();
  EXPECT_FALSE(button->open());
}

TEST_F(SourcesTest, EmptyGroupsSayWhyAndTheScreenRequestGoesAtOnce) {
  const QStringList shown = all_texts();
  for (const char* expected : {"No cameras or capture devices",
                               "No other programs are publishing a frame-sharing stream", "Capture a screen or window…",
                               "INPUT"})
    EXPECT_TRUE(shown.contains(expected)) << expected;
  const auto cameras = shown.indexOf("CAMERAS & CAPTURE");
  // A missing title would give -1, and the next check would then read the first text of the picker
  // as the count.
  ASSERT_GE(cameras, 0);
  EXPECT_EQ(shown.value(cameras + 1), "0");
  EXPECT_EQ(shown.value(shown.indexOf("FRAME SHARING") + 1), "0");
  EXPECT_FALSE(find("source/stop-help")->isVisibleTo(picker.get()));  // nothing to stop

  button->request_screens();
  EXPECT_EQ(sent(), (Strings{"sources"}));
  // The request row goes on the request itself: this test has put no screens into the model.
  EXPECT_EQ(find("source/request-screens"), nullptr);
}

TEST_F(SourcesTest, RowsGroupByKindAndWindowsWaitForTheDisclosure) {
  show_sources({{LiveKind::Camera, "cam0", "Desk camera", "USB"}, {LiveKind::FrameShare, "fs1", "Painter", "App"}});
  // The model is put in the state that follows a request for screens, with one display and one
  // window listed.
  model().live.include_screen_sources = true;
  model().live.screen_sources = {{LiveKind::Display, "0", "Screen 1", "1920 × 1080"},
                                 {LiveKind::Window, "77", "Terminal", "xterm"}};
  model().sources.screen_sources_requested = true;
  EXPECT_NE(find("source/Camera/cam0"), nullptr);
  EXPECT_NE(find("source/FrameShare/fs1"), nullptr);
  EXPECT_NE(find("source/Display/0"), nullptr);
  EXPECT_EQ(find("source/empty/cameras"), nullptr);
  // The display has its row at once, while windows stay folded behind a single row that gives
  // their count until toggle_windows opens it.
  EXPECT_EQ(text_of("source/windows").toStdString(), "1 windows");
  EXPECT_EQ(find("source/Window/77"), nullptr);
  button->toggle_windows();
  EXPECT_NE(find("source/Window/77"), nullptr);

  button->present(LiveSlot::B);
  // Drops the "sources" intent that opening has just logged.
  sent();
  // The picker was opened for slot B, so the choice must close it and start window 77 with the
  // source B flag set, giving {"77", true}.
  button->choose({LiveKind::Window, "77", "Terminal", "xterm"});
  EXPECT_FALSE(button->open());
  EXPECT_EQ(started, (std::vector<std::pair<std::string, bool>>{{"77", true}}));
}

TEST_F(SourcesTest, RowsWithTheCurrentNameAreAllCurrent) {
  model().sources.live.source_a = LiveSource{LiveKind::Camera, "a", "Capture", ""};
  struct Case {
    LiveSource source;
    bool current;
  };
  const Case cases[] = {
      {{LiveKind::Camera, "a", "Capture", ""}, true},
      {{LiveKind::FrameShare, "other", "Capture", ""}, true},
      {{LiveKind::Camera, "a", "capture", ""}, false},
  };
  // Only the name decides, and its case counts: "Capture" of another kind and id is current too,
  // while "capture" with the very same kind and id is not.
  for (const Case& c : cases) EXPECT_EQ(is_current(model(), LiveSlot::A, c.source), c.current) << c.source.name;
  // Slot B has no live source here, so the row that is current for A is not current for B.
  EXPECT_FALSE(is_current(model(), LiveSlot::B, cases[0].source));
  // A row's id is built from the kind and the source id, which keeps two sources of the same name
  // apart.
  EXPECT_EQ(row_id(cases[1].source), "source/FrameShare/other");
}

// Every stop Tab makes in the picker is a key or a row a screen reader
// names, and the arrows walk the same stops, as in a menu.
TEST_F(SourcesTest, TheArrowsWalkThePickersNamedStopsAsTabDoes) {
  show_sources({{LiveKind::Camera, "cam0", "Desk camera", "USB"}});
  model().live.include_screen_sources = true;
  model().live.screen_sources = {{LiveKind::Display, "0", "Screen 1", "1920 × 1080"}};
  model().sources.screen_sources_requested = true;
  picker->set(button);
  picker->resize(360, 480);
  // QApplication::focusWidget reports focus in the active window only, so the picker has to be
  // shown and active before keys are sent.
  ov_ui_testing::show_active(picker.get());
  ov_ui_testing::collect_released();
  const auto order = ov_ui::tab_order(picker.get());
  std::vector<std::string> ids;
  for (QWidget* stop : order) {
    ids.push_back(stop->objectName().toStdString());
    // The stop's id is added just before this check, so ids.back() names the stop that failed.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name).isEmpty()) << ids.back();
  }
  // The checks below read the second stop and the last but one, so a short list must end the test
  // here.
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(ids.front(), "source/file");
  EXPECT_EQ(ids[1], "source/Camera/cam0") << "nothing between the file key and the first row";
  order.front()->setFocus(Qt::TabFocusReason);
  // Focus starts on stop 0, and each Down must land on exactly the next stop of the Tab order, so
  // a stop skipped or visited twice fails at its own id.
  for (std::size_t i = 1; i < order.size(); ++i) {
    ov_ui_testing::key_click(picker.get(), "down");
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << ids[i];
  }
  // The loop ends on the last stop, so one Up must land on the one before it: with five stops,
  // index 3.
  ov_ui_testing::key_click(picker.get(), "up");
  EXPECT_EQ(QApplication::focusWidget(), order[order.size() - 2]);
}

// Opened by a click the popover holds the keys itself: Down goes on to the
// picker's first stop, as in a menu nothing lit lights the first item.
TEST_F(SourcesTest, TheFirstDownInTheOpenPopoverReachesTheFirstStop) {
  ov_ui_testing::kit();
  QWidget window;
  window.resize(900, 800);
  // The window owns the view and is a local, so both are gone before TearDown drops the host that
  // the view uses.
  auto* view = new SourceButtonView(shared, {}, &window);
  view->move(20, 10);
  ov_ui_testing::show_active(&window);
  ov_ui::update([&] { view->button().press_input(); });
  // Three rounds, because work done in one round can post events that only the next one delivers.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    ov_ui_testing::collect_released();
  }
  QWidget* popover = QApplication::focusWidget();
  ASSERT_NE(popover, nullptr);
  // The focused widget must contain the picker, not lie inside it. This shows that no stop of the
  // picker has the focus yet, so the first Down below starts from outside.
  ASSERT_NE(popover->findChild<QWidget*>("source/picker"), nullptr) << popover->objectName().toStdString();
  const auto focused = [] {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing";
  };
  ov_ui::update([&] { ov_ui_testing::key_click(&window, "down"); });
  EXPECT_EQ(focused(), "source/file");
  ov_ui::update([&] { ov_ui_testing::key_click(&window, "down"); });
  EXPECT_NE(focused(), "source/file") << "the next Down goes on";
}

// The file key closes the picker and opens the panel over the window; the
// panel cancelled with Escape hands the keyboard back to the Input key,
// which opened the picker, as the picker's own Escape does.
TEST_F(SourcesTest, TheOpenPanelCancelledGivesTheKeysBackToTheInputKey) {
  QWidget window;
  window.resize(900, 800);
  QPointer<QDialog> panel;
  auto* view = new SourceButtonView(
      shared,
      [&panel](QWidget* over, const std::string&, std::function<void(OpenAnswer)> answered) {
        // As the platform's panel: modal over the window, answering once.
        panel = new QDialog(over->window());
        // Closing deletes the dialog, which turns the QPointer null. The check after Escape
        // therefore takes either a null or a hidden panel.
        panel->setAttribute(Qt::WA_DeleteOnClose);
        // Escape in a QDialog emits rejected, which is passed on as an answer without files, the
        // same as a cancel.
        QObject::connect(panel, &QDialog::rejected, panel, [answered] { answered(std::nullopt); });
        panel->open();
      },
      &window);
  view->move(20, 10);
  ov_ui_testing::show_active(&window);
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  };
  QWidget* input = window.findChild<QWidget*>("header/source");
  ASSERT_NE(input, nullptr);
  // The key has the focus before the picker opens, which makes it the place the keyboard must come
  // back to.
  input->setFocus(Qt::TabFocusReason);
  ov_ui::update([&] { view->button().press_input(); });
  settle();
  ASSERT_TRUE(view->button().open());
  ov_ui::update([&] { ov_ui_testing::key_click(&window, "down"); });
  ASSERT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), "source/file");
  ov_ui::update([&] { ov_ui_testing::key_click(&window, "enter"); });
  settle();
  ASSERT_TRUE(panel);
  // The picker closes as the panel opens, before there is any answer.
  EXPECT_FALSE(view->button().open());
  ov_ui::update([&] { ov_ui_testing::key_click(panel, "escape"); });
  settle();
  EXPECT_TRUE(!panel || !panel->isVisible());
  // Asks the window, not the application, for its focus widget, so the check does not depend on
  // the window being active again after the dialog.
  EXPECT_EQ(window.focusWidget(), input);
}

TEST_F(SourcesTest, SlotBNamesItsFileAndOffersClear) {
  // The byte 0xff is never valid in UTF-8, though a file name on Linux may hold it. The label must
  // show the replacement character U+FFFD in its place, written below as its three UTF-8 bytes.
  model().state.source_b_path = std::filesystem::path("/clips/mask\xff.mov");
  button->present(LiveSlot::B);
  EXPECT_EQ(current_label(model(), LiveSlot::B), "mask\xEF\xBF\xBD.mov");
  // With a file in slot B the stop key reads CLEAR, and its help text shows although nothing is
  // live.
  EXPECT_EQ(text_of("source/stop").toStdString(), "CLEAR");
  EXPECT_TRUE(find("source/stop-help")->isVisibleTo(picker.get()));
  EXPECT_FALSE(current_label(model(), LiveSlot::A).has_value());  // a file in A gives no label
}

TEST_F(SourcesTest, FilesGoToTheirSlotAndCancelsDoNothing) {
  struct Case {
    LiveSlot slot;
    OpenAnswer answer;
    Strings sent;
  };
  // Slot A gets two files to show that only the first is used. A cancelled panel (nullopt) and an
  // answer with an empty list both send nothing.
  const Case cases[] = {
      {LiveSlot::A, Strings{"/clips/a.mov", "/clips/b.mov"}, {"other"}},
      {LiveSlot::B, Strings{"/clips/b.mov"}, {"other"}},
      {LiveSlot::A, std::nullopt, {}},
      {LiveSlot::B, Strings{}, {}},
  };
  for (const Case& c : cases) {
    button->present(c.slot);
    // Drops the "sources" intent of the opening, so that only what the answer causes is compared.
    sent();
    button->open_file(nullptr);
    EXPECT_FALSE(button->open());
    ASSERT_TRUE(pending);
    // Taking the callback out leaves `pending` empty, so the ASSERT above proves in each round
    // that the button asked again.
    std::exchange(pending, {})(c.answer);
    EXPECT_EQ(sent(), c.sent);
  }
  // Both slots log their file as "other", so this list tells them apart: a.mov alone went out as
  // OpenMedia, neither the second file for A nor the one for B.
  EXPECT_EQ(opened, (Strings{"/clips/a.mov"}));
  EXPECT_EQ(prompts.front(), "Open Media");

  // The button gone, the answer is dropped.
  button->open_file(nullptr);
  // The answer comes after the button has gone, as that of a panel left open can. The callback
  // must cope with that and send nothing.
  button.reset();
  std::exchange(pending, {})(Strings{"/clips/c.mov"});
  EXPECT_TRUE(sent().empty());
}

TEST_F(SourcesTest, ADialogDropsEveryIntentButThePickerStillCloses) {
  QWidget dialog;
  // While the dialog holds the modal claim, intents must not get through. The log is filled before
  // the host's dispatch, so an empty log shows that they were held back before they reached the
  // fixture's callback.
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  button->press_input();
  button->stop();
  button->press_record(false);
  EXPECT_FALSE(button->open());
  EXPECT_TRUE(sent().empty());
  // Released before the dialog goes out of scope, since the claim was made with its address.
  model_host->release_modal(&dialog);
}

TEST(RecordKey, LabelsByState) {
  struct Case {
    bool recording;
    bool finishing;
    double seconds;
    const char* label;
  };
  // Seconds are cut, not rounded: 59.9 reads 0:59. A negative or NaN time reads 0:00. Minutes do
  // not turn into hours: 3725 is 62 × 60 + 5, so 62:05. Finishing wins over the time, whether or
  // not recording is still set.
  const Case cases[] = {
      {false, false, 0, "Record Output"},   {true, false, -1, "Stop Output 0:00"},
      {true, false, NAN, "Stop Output 0:00"}, {true, false, 59.9, "Stop Output 0:59"},
      {true, false, 60, "Stop Output 1:00"}, {true, false, 3725, "Stop Output 62:05"},
      {true, true, 12, "Finishing…"},       {false, true, 12, "Finishing…"},
  };
  for (const Case& c : cases) {
    ov_host::RecordingState state;
    state.recording = c.recording;
    state.finishing = c.finishing;
    state.seconds = c.seconds;
    EXPECT_EQ(record_label(state), c.label);
  }
}

TEST_F(SourcesTest, SwitchesReadTheOutputStateAndSendTheNewState) {
  using ov_host::OutputKind;
  auto& output = model().sources.output;
  // The two flags are enabled and has_clients: on, with no program reading yet.
  output.frame_share = {true, false};
  auto entries = outputs::switch_entries(model(), {}, {});
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].status, "Waiting for an app");
  output.frame_share.has_clients = true;
  EXPECT_EQ(outputs::switch_entries(model(), {}, {})[2].status, "Sending");
  output.frame_share.enabled = false;
  EXPECT_EQ(outputs::switch_entries(model(), {}, {})[2].status, "Off");  // clients ignored while off
  EXPECT_EQ(outputs::switch_entries(model(), {}, {})[1].status, "NDI Runtime not installed");
  EXPECT_TRUE(outputs::switch_entries(model(), {}, {})[3].missing);
  EXPECT_EQ(outputs::lamp_text(true, false), "Frame share: on, no program reading");
  // The second argument says that a program is reading; while the output is off it makes no
  // difference to the text.
  EXPECT_EQ(outputs::lamp_text(false, true), "Frame share off (Setup)");

  outputs::OutputSwitches switches(shared);
  auto* share = switches.findChild<QWidget*>("output/switch/FrameShare");
  ASSERT_NE(share, nullptr);
  ov_ui_testing::mouse_click(share, share->rect().center());
  ASSERT_FALSE(host->configured.empty());
  // A click asks for the opposite of the present state. Sharing was left off above, so the request
  // must be for on.
  EXPECT_EQ(host->configured.back().kind, OutputKind::FrameShare);
  EXPECT_TRUE(host->configured.back().enabled);

  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  const auto before = host->configured.size();
  // The same click under a modal claim must not reach the host, so the number of requests stays as
  // it was.
  ov_ui_testing::mouse_click(share, share->rect().center());
  EXPECT_EQ(host->configured.size(), before);
  model_host->release_modal(&dialog);
}

// The picker in its popover under the Input key: every line of an empty
// group is whole, and the list is as tall as its groups while they fit.
TEST_F(SourcesTest, ThePopoverShowsTheWholeList) {
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  };
  QWidget window;
  window.resize(900, 800);
  auto* view = new SourceButtonView(shared, {}, &window);
  view->move(20, 10);
  window.show();
  settle();
  view->button().press_input();
  settle();
  auto* list = window.findChild<QWidget*>("source/list");
  auto* content = window.findChild<QWidget*>("source/list/content");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(content, nullptr);
  // The finish is shared by the whole program. Silver comes last and so stays set afterwards, the
  // same finish the redraw test puts back.
  for (auto finish : {ov_ui::deck::Finish::Black, ov_ui::deck::Finish::Silver}) {
    ov_ui::deck::Theme::set_finish(finish);
    view->render();
    settle();
    ov_ui_testing::save_png(&window, std::string("source-picker-") + (ov_ui::deck::is_dark(finish) ? "black" : "silver"));
    // The list lies on the picker's own dark ground, its titles readable.
    SCOPED_TRACE(ov_ui::deck::is_dark(finish) ? "black" : "silver");
    auto* whole = window.findChild<QWidget*>("source/picker");
    const QImage drawn = ov_ui_testing::grab(whole);
    // A pixel just inside the list's corner stands for the ground, mapped into the picker's
    // coordinates because the picture is of the picker.
    const QColor ground = drawn.pixelColor(content->mapTo(whole, QPoint(4, 4)));
    // A contrast near 1 means that the two colours almost match, so the ground has to be this dark
    // one in the silver finish as well.
    EXPECT_LT(ov_ui_testing::contrast(ground, QColor(0x13, 0x14, 0x17)), 1.1) << ground.name().toStdString();
    for (QWidget* child : content->findChildren<QWidget*>())
      if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child); text && text->isVisibleTo(whole)) {
        const QString shown = text->props().text;
        EXPECT_GE(ov_ui_testing::contrast(text->props().color, ground), 4.5) << shown.toStdString();
      }
  }
  // A screen reader hears each group's heading with its count, as written.
  using ov_ui_testing::Spoken;
  // The titles are drawn in capitals but spoken in ordinary case. The third heading has no count
  // here, where no screens have been asked for.
  EXPECT_EQ(ov_ui_testing::spoken(content, {QAccessible::Heading}),
            (std::vector<Spoken>{{QAccessible::Heading, "Cameras & capture, 0"},
                                 {QAccessible::Heading, "Frame sharing, 0"},
                                 {QAccessible::Heading, "Screens & windows"}}));
  // A scroll bar whose maximum is 0 has nowhere to go, which means that the content fits the list.
  EXPECT_EQ(static_cast<QScrollArea*>(list)->verticalScrollBar()->maximum(), 0);
  // Nor does the popover scroll the picker as a whole.
  QWidget* picker_widget = window.findChild<QWidget*>("source/picker");
  for (QWidget* up = picker_widget->parentWidget(); up; up = up->parentWidget())
    if (auto* area = dynamic_cast<QScrollArea*>(up)) {
      EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "the popover gives the picker " << area->viewport()->height()
                                                         << " of " << picker_widget->height() << " px";
    }
  // Each line within its box, and the box within the list.
  for (const char* id : {"source/empty/cameras", "source/empty/servers", "source/request-screens"}) {
    auto* line = window.findChild<QWidget*>(id);
    ASSERT_NE(line, nullptr) << id;
    // heightForWidth gives the height that the wrapped text needs at the label's present width; a
    // lower label would cut off its last line.
    for (auto* label : line->findChildren<QLabel*>())
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << id;
    EXPECT_TRUE(line->parentWidget()->rect().contains(line->geometry())) << id;
    // The box around the line is mapped into the content's coordinates, where its right edge can
    // be compared with the width that the list shows.
    const QRect box(line->parentWidget()->mapTo(content, QPoint()), line->parentWidget()->size());
    EXPECT_LE(box.right(), static_cast<QScrollArea*>(list)->viewport()->width()) << id;
  }

  // A list longer than the picker may be scrolls inside it.
  std::vector<LiveSource> cameras;
  // The names are all the same and only the ids differ, so twelve separate rows are needed to
  // outgrow the list.
  for (int i = 0; i < 12; ++i) cameras.push_back({LiveKind::Camera, std::to_string(i), "Camera", "USB"});
  show_sources(cameras);
  view->render();
  settle();
  // The picker stops growing at its limit and the list inside it takes up the rest, so now its
  // scroll bar must have a range.
  EXPECT_LE(window.findChild<QWidget*>("source/picker")->height(), 500);
  EXPECT_GT(static_cast<QScrollArea*>(list)->verticalScrollBar()->maximum(), 0);
}

// The lamp dims while the output is off and lights its name only while an
// app receives, which the host may still report after the output went off.
TEST_F(SourcesTest, TheFrameShareLampFollowsTheOutput) {
  outputs::OutputLamps lamps(shared);
  EXPECT_EQ(lamps.objectName(), "monitor/output-lamps");
  auto* lamp = lamps.findChild<QWidget*>("output/lamp/SYPHON");
  ASSERT_NE(lamp, nullptr);
  auto* name = lamp->findChild<ov_ui::deck::lights::VfdText*>();
  ASSERT_NE(name, nullptr);
  struct Case {
    bool on, received;
    double opacity;
    const char* hint;
  };
  // The flags act separately: `on` sets the opacity, `received` lights the name. In the third case
  // the output is off with an app still reported, so the name is lit but the lamp is drawn at 0.35
  // and the hint says off.
  for (const Case c :
       {Case{true, false, 1.0, "Frame share: on, no program reading"}, Case{true, true, 1.0, "Frame share: sending"},
        Case{false, true, 0.35, "Frame share off (Setup)"}, Case{false, false, 0.35, "Frame share off (Setup)"}}) {
    SCOPED_TRACE(c.hint);
    model().sources.output.frame_share = {c.on, c.received};
    // The model was changed in place, so the lamps are drawn again by hand.
    lamps.render();
    const auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(lamp->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), c.opacity);
    // All the properties of the name are compared, and c.received is the only one that differs
    // between the cases.
    EXPECT_EQ(name->props(), ov_ui::deck::lights::VfdText::deck_text({"SHARE", 10, 1, 600, c.received, true}));
    EXPECT_EQ(ov_ui::deck::tooltip_of(lamps), QString(c.hint));
  }
}

TEST_F(SourcesTest, TheSwitchesRedrawOnlyWhenWhatTheyShowChanged) {
  outputs::OutputSwitches switches(shared);
  // A reference into the model, so the steps change what the switches read without sending
  // anything. The steps build on each other: sharing stays on once it has been turned on.
  auto& share = model().sources.output.frame_share;
  struct Step {
    const char* what;
    std::function<void()> change;
    bool redraws;
  } steps[] = {
      {"an unrelated event", [] {}, false},
      {"sharing on", [&] { share.enabled = true; }, true},
      {"nothing new", [] {}, false},
      {"an app receiving", [&] { share.has_clients = true; }, true},
      {"the finish", [] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Black); }, true},
  };
  double zoom = 1;
  for (const auto& s : steps) {
    const std::size_t before = switches.draws();
    s.change();
    // The zoom goes 2, 4, 2, 4, 2, so each step dispatches a real change that has nothing to do
    // with the switches. It brings them the news of the model without being a reason to redraw.
    zoom = zoom == 2 ? 4 : 2;
    model_host->dispatch_system(ov_model::intent::SetZoom{0.5, 0.5, zoom});
    QApplication::processEvents();
    // The difference must be exact: a step that changes what is shown costs one draw, not two, and
    // the others cost none.
    EXPECT_EQ(switches.draws() - before, s.redraws ? 1u : 0u) << s.what;
  }
  // The finish outlives the test, so it is put back for those that run after it.
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

}  // namespace
}  // namespace ov_views::shell::sources
