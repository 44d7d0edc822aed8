// The full look as one flat list of After Effects parameter slots: the quick
// controls, every stage layout grouped in families, the eight modulators,
// audio, moments and a few trailing topics, with lookups from a parameter,
// a macro or a fixed control to its host index. A slot's position is its
// host index minus one; its identifier follows the Halden table's id rule.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "orvelune/macros.h"
#include "orvelune/parameters.h"

namespace orvelune::ae {

enum class SlotKind : std::uint8_t {
  Topic = 0,
  TopicEnd = 1,
  Setting = 2,
  Macro = 3,
  Look = 4,
  SourceB = 5,
  Button = 6,
  AudioStart = 7,
  AudioPath = 8,
  AudioLayer = 9,
  LookName = 10,
};

enum class Action : std::uint8_t {
  None,
  PreviousLook,
  NextLook,
  Surprise,
  Mutate,
  ResetToLook,
  StartFromScratch,
  MomentNow,
  MomentClear,
  ChooseAudio,
  ClearAudio,
  SaveLook,
};

struct Slot {
  SlotKind kind = SlotKind::Topic;
  std::string label;  // at most 31 bytes
  std::string text;   // Button: the caption, at most 63 bytes
  std::uint32_t id = 0;
  std::uint32_t param = 0;      // Setting and moment buttons: the ParamId
  std::uint32_t macro = 0;      // Macro: the Macro value
  Action action = Action::None;
  std::uint32_t modulator = 0;  // the topic of modulator 1 … 8
  bool open = false;            // Topic: starts expanded
};

// Built once, with its index.
std::span<const Slot> slots();

// Host indices; 0 when there is no such slot.
int indexOf(ParamId id);
int indexOf(Macro macro);
int lookIndex();
int sourceBIndex();
int audioPathIndex();
int lookNameIndex();
int audioStartIndex();
int chooseAudioIndex();
int audioLayerIndex();

// The look popup: each entry of the full look menu as "category - name".
const std::string& lookMenu();
int lookCount();
// Position of the built-in "Living Room TV" in the look menu, or 0.
int startLook();
double startValue(const ParamDescriptor& d);

}  // namespace orvelune::ae
