// The display output's window: a borderless black X window covering one
// screen, above the others, without a pointer, into which BGRA frames are
// put through shared memory. Escape is reported while the window takes keys.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "orvelune/exec/queue.h"

namespace orvelune::live {

class OVLDisplayWindow {
 public:
  // A window on `xDisplay` (not shown yet); its Escape callback runs on
  // `mainQueue`. None with the reason in `error`.
  static std::unique_ptr<OVLDisplayWindow> create(const std::string& xDisplay,
                                                  std::shared_ptr<exec::Queue> mainQueue, std::string* error = nullptr);
  ~OVLDisplayWindow();
  OVLDisplayWindow(const OVLDisplayWindow&) = delete;
  OVLDisplayWindow& operator=(const OVLDisplayWindow&) = delete;

  std::uint32_t windowID() const;

  // On the main screen the window takes keys (Escape); elsewhere it stays
  // above everything without taking the focus from the application.
  void setTakesKeys(bool takesKeys);
  bool takesKeys() const;
  void setOnEscape(std::function<void()> callback);

  void setFrame(int x, int y, int width, int height);
  // Maps the window above the others; with `activate` it also takes the
  // keyboard focus.
  void show(bool activate);
  void hide();
  bool visible() const;

  // Puts a BGRA picture (rows top to bottom) into the window; `presented`
  // runs on the window's own thread once the X server has read it.
  void present(const std::uint8_t* bgra, std::size_t bytesPerRow, int width, int height,
               std::function<void()> presented);
  // Shows (or, with none, removes) the identify label over the picture.
  void setLabel(std::optional<std::string> text);
  const std::optional<std::string>& label() const;

  struct Impl;

 private:
  explicit OVLDisplayWindow(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

}  // namespace orvelune::live
