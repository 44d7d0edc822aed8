// The session sound's strip: its state line, five level meters and the keys
// that choose the sound. The drawer shows the compact form, one "Audio" key
// for the full source menu; the live dock's clock shows the four source keys
// and owns its menu, the song prompt and the meters' refresh.
#pragma once

#include <QPointF>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/update.h"

class QTimer;

namespace ov_model::model {
class Model;
}
namespace ov_ui {
class ElementScope;
}
namespace ov_ui::deck {
class DeckText;
namespace surfaces {
class SmokedGlass;
}
}  // namespace ov_ui::deck
namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell::monitor::fitting {
class FittedText;
}

namespace ov_views::shell::modulation {

class DrawerPort;
namespace style {
class DrawerKey;
}

// The model host as the drawer's views use it: nothing reaches the model
// after shut-down and no key sound plays under a dialog.
std::unique_ptr<DrawerPort> host_port(model_host::ModelHost& host);

namespace audio {

using PathAnswer = std::function<void(std::optional<std::filesystem::path>)>;
using PathPrompt = std::function<void(QWidget* window, PathAnswer answer)>;
// Asks for one existing file ("Choose") in a file dialog; any file, since
// the song's reader refuses what it cannot play.
PathPrompt file_dialog_prompt();

class Meter;

// "modulation/audio-in", drawn from the model it is given. The callbacks get
// the pointer's position in the window, where a menu opens.
class AudioInStrip final : public QWidget {
 public:
  struct Props {
    bool compact = true;
    std::function<void(QPointF at)> open_menu;                        // the compact "Audio" key
    std::function<void(std::uint8_t kind, QPointF at)> source_key;  // Movie, Input ▾, File…, Off by kind
  };
  explicit AudioInStrip(QWidget* parent = nullptr);
  ~AudioInStrip() override;
  void set(const ov_model::model::Model& model, Props props);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Props props_;
  ov_ui::deck::surfaces::SmokedGlass* panel_;
  QWidget* face_;
  ov_ui::deck::DeckText* title_;
  monitor::fitting::FittedText* status_;
  QWidget* meters_;
  std::array<Meter*, 5> meter_list_{};
  style::DrawerKey* key_;
  QWidget* source_row_;
  std::array<style::DrawerKey*, 4> source_keys_{};
};

// The live dock's strip over the model host.
class SoundStrip final : public QWidget {
 public:
  explicit SoundStrip(std::shared_ptr<model_host::ModelHost> host, QWidget* parent = nullptr);
  ~SoundStrip() override;
  void render();
  // At `at` in window pixels; only the live inputs when `inputs_only`.
  void open_menu(QPointF at, bool inputs_only);
  void choose(const std::string& item);  // empty: dismissed
  bool menu_open() const { return menu_.has_value(); }
  // Whether a meter refresh waits.
  bool refreshing() const;

  PathPrompt path_prompt = file_dialog_prompt();

 private:
  void choose_file();

  std::shared_ptr<model_host::ModelHost> host_;
  std::unique_ptr<DrawerPort> port_;
  AudioInStrip* strip_;
  std::unique_ptr<ov_ui::ElementScope> overlays_;
  std::optional<QPointF> menu_;
  bool inputs_only_ = false;
  QTimer* refresh_;
  ov_ui::Subscription subscription_;
};

}  // namespace audio
}  // namespace ov_views::shell::modulation
