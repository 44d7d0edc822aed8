#include "ov_ui/question.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <optional>

#include "ov_ui_testing/input.h"

namespace ov_ui {
namespace {

// The deck asks; the person was at a side window, or went on to another
// one before answering, or the deck asks again before the first is answered.
TEST(Question, AnsweredTheKeyboardGoesBackToTheWindowItWasAskedFrom) {
  auto deck = std::make_unique<QWidget>();
  auto side = std::make_unique<QWidget>();
  auto other = std::make_unique<QWidget>();
  for (QWidget* window : {deck.get(), side.get(), other.get()}) {
    window->resize(200, 100);
    window->show();
  }
  const auto active = [] {
    QApplication::processEvents();
    return QApplication::activeWindow();
  };

  ov_ui_testing::show_active(side.get());
  std::optional<Question> asked(deck.get());
  ASSERT_EQ(active(), deck.get()) << "the question takes the keyboard";
  asked.reset();
  EXPECT_EQ(active(), side.get());

  ov_ui_testing::show_active(side.get());
  asked.emplace(deck.get());
  ov_ui_testing::show_active(other.get());
  asked.reset();
  EXPECT_EQ(active(), other.get()) << "the person went on meanwhile";

  ov_ui_testing::show_active(side.get());
  asked.emplace(deck.get());
  ASSERT_EQ(active(), deck.get());
  std::optional<Question> again(deck.get());
  asked.reset();
  EXPECT_EQ(active(), deck.get()) << "another question still stands";
  again.reset();
  EXPECT_EQ(active(), side.get());

  ov_ui_testing::show_active(deck.get());
  asked.emplace(deck.get());
  asked.reset();
  EXPECT_EQ(active(), deck.get()) << "asked with the keyboard on the deck";
}

}  // namespace
}  // namespace ov_ui
