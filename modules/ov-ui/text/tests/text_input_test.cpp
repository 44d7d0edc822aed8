/*
 * Tests a text input through an owner that holds its text, as an application view would. The
 * fixture's callback records events and copies changed text into the props, but does not render; a
 * test calls render() when the owner's state should reach the input. Typing therefore flows from
 * the editor to an event to the props, and changes from outside flow back through render(). The
 * later tests look at the drawn field, through its pixels and through the painted text listener.
 */
#include "ov_ui/text_input/text_input.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QGraphicsEffect>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/painted_text.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/fake_scheduler.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"

namespace ov_ui::text_input {
namespace {

using namespace ov_ui_testing;
using Kind = TextInputEvent::Kind;

TextInputEvent changed(std::string text) { return {Kind::Changed, std::move(text)}; }
TextInputEvent submitted(std::string text) { return {Kind::Submitted, std::move(text)}; }
const TextInputEvent kEscaped{Kind::Escaped, {}};
const TextInputEvent kFocused{Kind::Focused, {}};
const TextInputEvent kBlurred{Kind::Blurred, {}};

}  // namespace

// Lets a failed comparison print events readably, as in Changed("ab"). It stands outside the
// unnamed namespace because googletest finds it by argument-dependent lookup in the event type's
// own namespace.
void PrintTo(const TextInputEvent& event, std::ostream* out) {
  // Indexed by the numeric value of the kind, so the names have to stay in the order of the
  // enumerators.
  static constexpr const char* kNames[] = {"Changed", "Submitted", "Escaped", "Focused", "Blurred"};
  *out << kNames[int(event.kind)] << "(\"" << event.text << "\")";
}

namespace {

// An owner as views are: it keeps the text it is told and renders the input
// by element id with it.
class Input : public ::testing::Test {
 protected:
  // Renders once before showing, so the input exists when the window is activated. Events caused
  // by that activation are thrown away, and tests start with an empty list.
  Input() {
    kit();
    window->resize(260, 40);
    layout = new QVBoxLayout(window.get());
    scope = std::make_unique<ElementScope>(window.get(), layout);
    props.id = "library/search";
    props.label = "Search looks";
    props.placeholder = "Search";
    // Stores the text without rendering, so the input keeps running on its own text until a test
    // calls render().
    props.on_event = std::make_shared<TextInputCallback>([this](const TextInputEvent& event) {
      events.push_back(event);
      if (event.kind == Kind::Changed) props.text = event.text;
    });
    render();
    show_active(window.get());
    // Activation focuses the first tab stop; the tests start from no focus.
    if (auto* focused = window->focusWidget()) focused->clearFocus();
    events.clear();
  }

  // One frame of the owner: the scope looks the child up by id, and the same id must lead to the
  // same input for focus, caret and undo to survive a second render.
  TextInput& render() {
    scope->begin();
    auto& made = scope->child<TextInput>(props.id);
    made.set_props(props);
    scope->end();
    return made;
  }
  TextInput& input() { return *window->findChild<TextInput*>("library/search"); }
  text_editor::TextEditorView& editor_view() { return input().editor_view(); }
  // Drops the Focused event, so a test's expectations start with what it does next.
  void focus_editor() {
    editor_view().setFocus();
    events.clear();
  }
  // Sends one key per byte, so the text has to be ASCII.
  void type(std::string_view text) {
    for (const char c : text) key_click(window.get(), std::string(1, c));
  }
  // The glyph's widget is found even while it is hidden, which is why tests ask for its visibility
  // and not its existence.
  QWidget* clear_glyph() { return window->findChild<QWidget*>("library/search/clear"); }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QVBoxLayout* layout = nullptr;
  // Declared after the window, so it is destroyed before the window and its layout.
  std::unique_ptr<ElementScope> scope;
  TextInputProps props;
  std::vector<TextInputEvent> events;
};

TEST_F(Input, SearchStyleEventSequences) {
  editor_view().setFocus();
  EXPECT_EQ(events, std::vector{kFocused});
  events.clear();
  type("ab");
  EXPECT_EQ(events, (std::vector{changed("a"), changed("ab")}));

  events.clear();
  key_click(window.get(), "enter");
  // In the search style enter submits and gives up focus, in that order, while the text stays.
  EXPECT_EQ(events, (std::vector{submitted("ab"), kBlurred}));
  EXPECT_EQ(window->focusWidget(), nullptr);
  EXPECT_EQ(input().editor().buffer.text, "ab");

  focus_editor();
  key_click(window.get(), "escape");
  // Escape clears the text before it reports itself, so the owner hears the empty text first. When
  // there is nothing to clear, as in the last step, no change is sent.
  EXPECT_EQ(events, (std::vector{changed(""), kEscaped, kBlurred}));
  EXPECT_EQ(input().editor().buffer.text, "");
  EXPECT_EQ(window->focusWidget(), nullptr);

  focus_editor();
  key_click(window.get(), "escape");
  EXPECT_EQ(events, (std::vector{kEscaped, kBlurred}));
}

// In the plain style enter and escape are reported but neither blurs nor clears. The clear glyph
// stays hidden although there is text, and the field is not announced as a search field.
TEST_F(Input, PlainStyleKeepsFocusAndText) {
  props.plain = true;
  props.text = "name";
  render();
  focus_editor();
  key_click(window.get(), "enter");
  key_click(window.get(), "escape");
  EXPECT_EQ(events, (std::vector{submitted("name"), kEscaped}));
  EXPECT_EQ(window->focusWidget(), &editor_view());
  EXPECT_EQ(input().editor().buffer.text, "name");
  EXPECT_EQ(clear_glyph()->isVisible(), false);
  auto* node = QAccessible::queryAccessibleInterface(&editor_view());
  ASSERT_TRUE(node);
  EXPECT_FALSE(node->state().searchEdit);
  EXPECT_EQ(editor_view().objectName(), "library/search/editor");
}

TEST_F(Input, ACompositionTakesEnterAndEscape) {
  focus_editor();
  preedit(&editor_view(), "ka");
  key_click(window.get(), "enter");  // commits
  preedit(&editor_view(), "x");
  key_click(window.get(), "escape");  // cancels
  // Both keys are used up by the composition: enter keeps "ka" and escape drops "x". Nothing is
  // submitted, and focus stays put.
  EXPECT_EQ(events, std::vector{changed("ka")});
  EXPECT_EQ(window->focusWidget(), &editor_view());
}

// Rendering must tell an echo of the input's own text from a real change by the owner. Treating
// the echo as new would throw the caret to the end and lose the undo steps on each keystroke.
TEST_F(Input, TheOwnersTextReconcilesWithTheKeptText) {
  focus_editor();
  type("abc");
  key_click(window.get(), "left");
  render();  // the owner passes back "abc", which it was told
  EXPECT_EQ(input().editor().buffer.selection, (text_editor::ByteRange{2, 2}));
  EXPECT_FALSE(input().editor().buffer.undo_stack.empty());

  events.clear();
  props.text = "other";  // changed from outside
  render();
  // Text coming from the owner is not reported back to it. The caret goes to the end of "other",
  // 5, and the undo steps are dropped because they belong to the replaced text.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(input().editor().buffer.text, "other");
  EXPECT_EQ(input().editor().buffer.selection, (text_editor::ByteRange{5, 5}));
  EXPECT_TRUE(input().editor().buffer.undo_stack.empty());
}

TEST_F(Input, TheClearGlyph) {
  EXPECT_FALSE(clear_glyph()->isVisible());
  props.text = "tape";
  render();
  ASSERT_TRUE(clear_glyph()->isVisible());
  auto* node = QAccessible::queryAccessibleInterface(clear_glyph());
  EXPECT_EQ(node->text(QAccessible::Name), "Clear search");

  focus_editor();
  mouse_click(clear_glyph(), QPoint(5, 5));
  // A single change and no Blurred event show that clicking the glyph did not take focus from the
  // editor, even for a moment.
  EXPECT_EQ(events, std::vector{changed("")});
  EXPECT_EQ(window->focusWidget(), &editor_view());
  render();
  EXPECT_FALSE(clear_glyph()->isVisible());

  props.text = "tape";
  // A disabled input hides the glyph even though it has text to clear.
  props.disabled = true;
  render();
  EXPECT_FALSE(clear_glyph()->isVisible());
}

TEST_F(Input, DisablingWhileFocusedReleasesFocusOnce) {
  // Has to be in place before the render that disables the input, so that the deferred report
  // waits here until run_ready().
  ScopedFakeScheduler scheduler;
  focus_editor();
  type("ab");
  preedit(&editor_view(), "cd");
  events.clear();
  props.disabled = true;
  render();
  EXPECT_TRUE(events.empty());  // after the frame
  scheduler->run_ready();
  EXPECT_EQ(events, std::vector{kBlurred});
  // Disabling drops the unfinished composition "cd" and keeps the committed "ab".
  EXPECT_EQ(input().editor().buffer.text, "ab");
  EXPECT_FALSE(input().editor().buffer.marked);
  EXPECT_EQ(window->focusWidget(), nullptr);
  EXPECT_TRUE(input().graphicsEffect());
  EXPECT_TRUE(tab_order(window.get()).empty());
  // Rendering again while still disabled must not report a second blur.
  render();
  scheduler->run_ready();
  EXPECT_EQ(events, std::vector{kBlurred});
}

TEST_F(Input, LosingFocusClosesTheEditMenu) {
  focus_editor();
  // Nothing here sets mouse_enabled: the input turns it on for its editor, which as a bare editor
  // would ignore the right button.
  mouse_click(&editor_view(), QPoint(4, 6), Qt::RightButton);
  ASSERT_TRUE(input().editor().menu_anchor);
  editor_view().clearFocus();
  EXPECT_FALSE(input().editor().menu_anchor);
  EXPECT_EQ(events, std::vector{kBlurred});
}

// WCAG's contrast of two colours as the screen shows them.
double contrast(QColor a, QColor b) {
  const auto luminance = [](QColor c) {
    // Undoes the sRGB curve, since luminance is a weighted sum of linear light. Very dark values
    // use the straight segment.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // Putting the lighter colour on top makes the order of the arguments irrelevant. Equal colours
  // give 1; black and white give 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The field is dark in either finish: what is typed in it, and the
// placeholder standing for it, read light on it whatever ink the window
// around it gives its text.
TEST_F(Input, TextAndPlaceholderReadOnTheDarkField) {
  // Typed text is held to a higher ratio than the placeholder, which is drawn fainter. Both are
  // tried under black and white window ink, which must not leak into the field.
  struct Case {
    const char* text;
    QColor window_ink;
    double at_least;
  };
  for (const Case& c : {Case{"WWWWWWWW", Qt::black, 7.0}, Case{"", Qt::black, 4.5}, Case{"WWWWWWWW", Qt::white, 7.0},
                        Case{"", Qt::white, 4.5}}) {
    SCOPED_TRACE(std::string(c.text) + " in a window inked " + c.window_ink.name().toStdString());
    QPalette palette = window->palette();
    palette.setColor(QPalette::WindowText, c.window_ink);
    window->setPalette(palette);
    props.text = c.text;
    props.placeholder = "MMMMMMMM";
    render();
    // Lets the pending events from the palette, text and layout changes run before the picture is
    // taken.
    QApplication::processEvents();
    const QImage shot = input().grab().toImage();
    const QRect inside = editor_view().geometry();
    // Samples the field's background near the right edge, which the eight letters are expected not
    // to reach.
    QColor ground = shot.pixelColor(inside.right() - 2, inside.center().y());
    QColor ink = ground;
    // Searches the left half for the pixel that differs most from the background. Glyph edges are
    // blended with it, so the strongest pixel is the closest to the real ink. If nothing were
    // drawn, the ratio would stay at 1 and fail.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x < inside.left() + inside.width() / 2; ++x)
        if (const QColor at = shot.pixelColor(x, y); contrast(at, ground) > contrast(ink, ground)) ink = at;
    EXPECT_GE(contrast(ink, ground), c.at_least) << ink.name().toStdString() << " on " << ground.name().toStdString();
  }
}

std::vector<PaintedText> told;
// Replaces the list on each report, so `told` holds what the latest paint said and does not build
// up.
void hear(const QWidget&, std::vector<PaintedText> texts) { told = std::move(texts); }

// The audit reads the field's line as it is drawn: typed text in full ink,
// which scrolls when long; a placeholder fainter, ending in an ellipsis when
// it is too long for the field.
TEST_F(Input, TellsTheAuditTheLineItDraws) {
  painted_text_listener = hear;
  struct Case {
    std::string text, placeholder;
    bool placeholder_shown, opaque, elided;
  };
  const std::string longest(80, 'M');
  for (const Case& c : {Case{"VHS", "Search", false, true, false}, Case{"", "Search", true, false, false},
                        Case{longest, "Search", false, true, false}, Case{"", longest, true, false, true}}) {
    SCOPED_TRACE(c.text + " / " + c.placeholder);
    // Without this, a repaint that reported nothing would pass on the list left by the case
    // before.
    told.clear();
    props.text = c.text;
    props.placeholder = c.placeholder;
    render();
    editor_view().repaint();
    ASSERT_EQ(told.size(), 1u);
    const std::string whole = c.placeholder_shown ? c.placeholder : c.text;
    // The text before the ellipsis must be an unchanged beginning of the placeholder. Typed text
    // is reported whole even at 80 letters, because it scrolls instead of being cut.
    if (c.elided) {
      EXPECT_TRUE(told[0].text.endsWith(QChar(0x2026))) << told[0].text.toStdString();
      EXPECT_TRUE(whole.starts_with(told[0].text.chopped(1).toStdString())) << told[0].text.toStdString();
    } else {
      EXPECT_EQ(told[0].text.toStdString(), whole);
    }
    EXPECT_EQ(told[0].color.alphaF() > 0.99, c.opaque);
    EXPECT_FALSE(told[0].wider);
    // For the long line this means the reported box is limited to the visible part and is not the
    // full width of the text.
    EXPECT_TRUE(QRectF(editor_view().rect()).contains(told[0].box));
    EXPECT_GT(told[0].box.width(), 0);
  }
  // The listener is global, so it is taken off again before other tests paint.
  painted_text_listener = nullptr;
}

TEST_F(Input, Screenshots) {
  props.text = "VHS tape";
  render();
  focus_editor();
  save_png(window.get(), "text-input-focused");
  // Without focus and with empty text, the next picture shows the field at rest with its
  // placeholder.
  editor_view().clearFocus();
  props.text.clear();
  render();
  save_png(window.get(), "text-input-placeholder");
  props.plain = true;
  props.text = "Orvelune Out";
  render();
  save_png(window.get(), "text-input-plain");
  props.plain = false;
  props.disabled = true;
  render();
  save_png(window.get(), "text-input-disabled");
}

}  // namespace
}  // namespace ov_ui::text_input
