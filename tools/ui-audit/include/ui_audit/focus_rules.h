// The rules every focus stop keeps, over what the focus crawl recorded of
// one Tab round of a view: each stop as a screen reader hears it, where it
// lies and what of it is shown, and the screen round it with the keys on it
// and off it. Pressing and Escape are judged by the crawl as it goes.
#pragma once

#include <QImage>
#include <QRect>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui_audit/checks.h"

namespace ui_audit {

struct StopFinding {
  int stop = -1;     // its place in the round; -1: `who` says what
  std::string rule;  // "name", "ring", "inside", "order"
  std::string detail;
  std::string who;
};

// A name a screen reader says and a role that says what the stop is (no
// filler, no bare panel), its value where it sets one, its checked state
// where it is one of a row of choices or a toggle. `heard`: the accessible
// object announced ("name", "role", "value", "states"); `row`: the row of
// choices the stop belongs to, if any ("name").
std::optional<std::string> unheard(const Json& heard, const Json& row = nullptr);

// The ring: what changes on screen round the stop when it takes the keys,
// from the crop with the keys on it (`focused`) to the one with the keys
// elsewhere (`unfocused`), both of the same place round the stop, `stop` its
// box in them. Enough of it to go round the stop once must stand at 3:1
// against what it replaced. `elsewhere`: boxes whose pixels tell of another
// stop's ring, left out.
std::optional<std::string> ringless(const QImage& focused, const QImage& unfocused, const QRect& stop,
                                    const std::vector<QRect>& elsewhere = {});

// Whole inside its window and the panels round it, on the screen, and not
// under another view. `stop`: "rect", "shown", "frame", "covered_by".
std::optional<std::string> cut_stop(const Json& stop, const QRect& screen);

// Tab going back against the reading order: to the left along a line, or
// up a column. `boxes` in the round's order; the step from the last back to
// the first is the round's end.
std::vector<StopFinding> against_reading(const std::vector<QRect>& boxes);

// The controls on screen (each "id", "rect", "name") that no stop of the
// round is: a person can click them and never reach them by Tab.
std::vector<StopFinding> unreached(const Json& stops, const Json& controls);

// Every rule over one round as the crawl wrote it (round.json in `folder`,
// with the crops beside it): its "stops" (those marked "boundary" belong to
// the view round it, and stand only for where Tab went; one marked "run"
// starts a run of its own, not a step from the stop before), "controls",
// "screen" and whether Tab was "stuck" on its first stop.
std::vector<StopFinding> judge_round(const Json& round, const std::filesystem::path& folder);

// "view\tstop\trule\tdetail", the stop by its element id and what a screen
// reader hears of it.
std::string format_stop(const Json& round, const StopFinding& finding);

}  // namespace ui_audit
