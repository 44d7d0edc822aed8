// The accessibility capture behind the dumps, over elements made here, and
// the dumps of a deck window.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QWidget>
#include <limits>
#include <nlohmann/json.hpp>

#include "deck_fixture.h"
#include "ov_views/accessibility/capture.h"

namespace ov_views::accessibility {
namespace {

// An element that answers as it is told, down to a value that is a number
// and a child that is an ancestor.
class FakeElement : public QAccessibleInterface, public QAccessibleValueInterface {
 public:
  bool isValid() const override { return true; }
  // Null until a test sets the widget. A widget set here lets an element without a name of its own
  // still be labelled, by that widget's window title.
  QObject* object() const override { return widget; }
  QWindow* window() const override { return nullptr; }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  // Even an element listed in another's children answers null here, so nothing can be learnt about
  // the tree by climbing it.
  QAccessibleInterface* parent() const override { return nullptr; }
  // QList::value gives null for an index out of range, so a bad index yields no child instead of
  // failing.
  QAccessibleInterface* child(int index) const override { return children.value(index); }
  int childCount() const override { return int(children.size()); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return int(children.indexOf(const_cast<QAccessibleInterface*>(child)));
  }
  // Just the name and the value are answered. Other kinds of text come back as a null string, as
  // does a name or value that no test has set.
  QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? name : t == QAccessible::Value ? shown : QString(); }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return frame; }
  QAccessible::Role role() const override { return QAccessible::Grouping; }
  QAccessible::State state() const override { return {}; }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast is needed because the value interface is the second base and lies at another
    // address than this; a plain this passed through void* would be read as the wrong type.
    // Without a number the element offers no value interface at all.
    return type == QAccessible::ValueInterface && number ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
  }
  QVariant currentValue() const override { return number ? QVariant(*number) : QVariant(); }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return {}; }
  QVariant minimumValue() const override { return {}; }
  QVariant minimumStepSize() const override { return {}; }

  QWidget* widget = nullptr;
  QString name;
  QString shown;
  std::optional<double> number;
  QRect frame;
  // Not owned. The list may hold an ancestor or the element itself, which is how a test builds a
  // loop.
  QList<QAccessibleInterface*> children;
};

// The element at (110, 220) with the origin (100, 200) must come out at (10, 20), its size
// untouched. The numeric child has no shown text, so its value is the number as text, "0.25".
TEST(Capture, ReadsLabelsValuesFramesAndChildren) {
  QWidget titled;
  titled.setWindowTitle("Preview");
  FakeElement root, titled_child, numeric, loop;
  root.name = "Deck";
  root.frame = QRect(110, 220, 1400, 900);
  titled_child.widget = &titled;  // no name: its title is its label
  titled_child.frame = QRect(120, 230, 10, 10);
  numeric.number = 0.25;
  numeric.name = "";
  numeric.frame = QRect(100, 200, 0, 0);
  loop.name = "Back";
  loop.frame = QRect(100, 200, 0, 0);
  // Followed blindly, these two entries would make the walk endless. The expected node for "Back"
  // has an empty list of children.
  loop.children = {&root, &loop};  // leads back into the tree
  root.children = {&titled_child, &numeric, &loop};

  const Json node = capture_detail::collect(root, QPointF(100, 200));
  // Comparing the dumped text also fixes the order of the keys, which a comparison of JSON values
  // by name might let pass.
  EXPECT_EQ(node.dump(),
            R"({"role":"group","label":"Deck","value":null,"frame":[10.0,20.0,1400.0,900.0],"children":[)"
            R"({"role":"group","label":"Preview","value":null,"frame":[20.0,30.0,10.0,10.0],"children":[]},)"
            R"({"role":"group","label":"","value":"0.25","frame":[0.0,0.0,0.0,0.0],"children":[]},)"
            R"({"role":"group","label":"Back","value":null,"frame":[0.0,0.0,0.0,0.0],"children":[]}]})");
}

// JSON has no infinity, so the endless width becomes null while the other three numbers stay. The
// 0.1 must not grow into a long fraction.
TEST(Capture, FramesAreShortAndNullWhereNotFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(frame_json(QRectF(12.3, -4, inf, 0.1)).dump(), "[12.3,-4.0,null,0.1]");
}

// "Status" comes out twice, once as label and once as value. The box without a frame gives no text
// itself, yet its child is still reached and gives "150%". Null or empty texts and the child that
// is a plain string add nothing.
TEST(Capture, TextNodesTakeLabelsThenValuesWhereAFrameIs) {
  const Json tree = Json::parse(R"({"role":"group","label":"Status","value":"Status","frame":[0,0,10,10],
    "children":[{"label":"hidden box","value":"","frame":null,"children":[
                   {"label":"","value":"150%","frame":[1,2,3,4],"children":[]}]},
                 {"label":null,"value":null,"frame":[5,5,5,5],"children":[]},
                 "not a node"]})");
  Json out = Json::array();
  text_nodes(tree, out);
  EXPECT_EQ(out.dump(), R"([{"text":"Status","frame":[0,0,10,10]},{"text":"Status","frame":[0,0,10,10]},)"
                        R"({"text":"150%","frame":[1,2,3,4]}])");
}

}  // namespace
}  // namespace ov_views::accessibility

namespace ov_views::shell::testing {
namespace {

using accessibility::Json;

// The texts of a text dump.
std::vector<std::string> texts(const Json& dump) {
  std::vector<std::string> out;
  // Reads the first window alone, so the dump must hold at least one.
  for (const auto& entry : dump["windows"][0]["text"]) out.push_back(entry["text"]);
  return out;
}
bool contains(const std::vector<std::string>& all, const std::string& text) {
  return std::find(all.begin(), all.end(), text) != all.end();
}

TEST_F(DeckTest, DumpsTheWindowsTreeAndTexts) {
  Deck& shown_deck = open({40, 30, 1400, 900});
  // The dump is asked for only after accessibility has been switched on for this deck.
  ASSERT_TRUE(ov_ui::update([&] { return shown_deck.activate_accessibility(); }));
  auto tree = ov_ui::update([&] { return shown_deck.accessibility_dump(); });
  ASSERT_TRUE(tree) << tree.error();
  const Json& window = (*tree)["windows"][0];
  EXPECT_EQ(window["id"], "deck");
  EXPECT_EQ(window["frame"], Json::parse("[40.0,30.0,1400.0,900.0]"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : window["tree"].items()) keys.push_back(key);
  // The order is part of what is checked, as the keys are collected in the order they are
  // iterated.
  EXPECT_EQ(keys, (std::vector<std::string>{"role", "label", "value", "frame", "children"}));

  auto text = ov_ui::update([&] { return shown_deck.text_dump(); });
  ASSERT_TRUE(text) << text.error();
  const auto all = texts(*text);
  // The named regions are there; the source and the mode read NO INPUT.
  for (const char* name : {"Deck", "Header", "Picture", "NO INPUT"}) EXPECT_TRUE(contains(all, name)) << name;
  // An exact count, so a text captured twice fails as surely as one that is missing.
  EXPECT_EQ(std::count(all.begin(), all.end(), "NO INPUT"), 2);

  ov_ui::update([&] { (void)windows->toggle_viewer(); });
  // The picture-only window is looked up after this, once the toggle has taken effect.
  settle();
  auto viewer = ov_ui::update([&] { return windows->viewer_window()->root_as<Deck>()->accessibility_dump(); });
  ASSERT_TRUE(viewer);
  EXPECT_EQ((*viewer)["windows"][0]["id"], "viewer");
  // The picture-only window's root, which holds the keys there, is heard
  // as the picture it shows.
  QAccessibleInterface* picture = ov_ui::update(
      [&] { return QAccessible::queryAccessibleInterface(windows->viewer_window()->root_as<Deck>()); });
  // Stops the test here, since the next lines use the pointer.
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->role(), QAccessible::Graphic);
  EXPECT_EQ(picture->text(QAccessible::Name), "Picture Only");
}

}  // namespace
}  // namespace ov_views::shell::testing
