// The look, setting, macro and trigger tools against a real model.
#include <algorithm>

#include "ov_model/model/model.h"
#include "tool_fixture.h"

namespace ov_mcp::testing {
namespace {

using ov_host::core::ParamId;

class SettingToolTest : public ToolTest {
 protected:
  // Reads the stored number by key, so a test can compare it with what the tool answered: maskType
  // is 2 here where the answer says Slot Mask.
  double value(std::string_view key) const { return model->value(key, false); }
};

TEST_F(SettingToolTest, SetSettingsReadsEachValueInKeyOrder) {
  const Outcome outcome =
      run(Tool::set_settings, Json::parse(R"({"settings":{"maskType":"slot mask","bloom":"2x"}})"));
  // One bad value does not make the call an error as long as another one was applied. "2x" is
  // refused whole; it is not read as 2.
  EXPECT_FALSE(outcome.is_error);
  const Json answer = Json::parse(first_text(outcome));
  EXPECT_EQ(answer["problems"], Json::array({"bloom: couldn't read 2x"}));
  EXPECT_EQ(answer["applied"].size(), 1u);
  EXPECT_EQ(answer["applied"][0]["key"], "maskType");
  // The option was given in lower case, and the answer uses the label as the schema spells it.
  EXPECT_EQ(answer["applied"][0]["value"], "Slot Mask");
  EXPECT_EQ(value("maskType"), 2);

  // 9 lies above the range of 0 to 6, so 6 is stored and the answer names the range. Members are
  // handled in key order, which puts bloom at 0 and flatScreen at 1.
  const Json clamped = json(Tool::set_settings, Json::parse(R"({"settings":{"bloom":9,"flatScreen":true}})"));
  EXPECT_EQ(clamped["applied"][0]["key"], "bloom");
  EXPECT_EQ(clamped["applied"][0]["clamped_to_range"], Json::array({0, 6}));
  EXPECT_EQ(value("bloom"), 6);
  EXPECT_FALSE(clamped["applied"][1].contains("clamped_to_range"));
  EXPECT_EQ(value("flatScreen"), 1);

  // A true given to a numeric setting counts as 1 and is not a problem.
  const Json boolean = json(Tool::set_settings, Json::parse(R"({"settings":{"bloom":true}})"));
  EXPECT_EQ(boolean["applied"][0]["value"], 1);
}

TEST_F(SettingToolTest, SetSettingsProblemsAndItsErrorFlag) {
  const Outcome unknown = run(Tool::set_settings, Json::parse(R"({"settings":{"bloomz":1,"degaussAt":3}})"));
  // Nothing was applied, and that is what turns the answer into an error. A trigger is refused
  // here even though its key exists.
  EXPECT_TRUE(unknown.is_error);
  const Json answer = Json::parse(first_text(unknown));
  EXPECT_EQ(answer["applied"], Json::array());
  EXPECT_EQ(answer["problems"],
            Json::array({"Unknown setting \"bloomz\"", "degaussAt is a trigger: use fire_trigger."}));

  // A value of the wrong JSON type is quoted as JSON text, and for a choice the valid options
  // follow.
  const Json choice = Json::parse(first_text(run(Tool::set_settings, Json::parse(R"({"settings":{"maskType":[1]}})"))));
  EXPECT_EQ(choice["problems"][0],
            "maskType: couldn't read [1] (options: None, Aperture Grille, Slot Mask, Shadow Mask)");
  EXPECT_EQ(text(Tool::set_settings, Json::parse(R"({"settings":{}})")),
            R"(Pass settings as an object, e.g. {"settings": {"bloom": 1.5, "maskType": "Slot Mask"}}.)");
  EXPECT_EQ(run(Tool::set_settings, Json::parse(R"({"settings":"bloom"})")).is_error, true);
}

// However many names a call gives, the answer names the first few that are
// no setting (in the order they are handled) and counts the rest, and any
// text it repeats is cut short.
TEST_F(SettingToolTest, SetSettingsNamesOnlyTheFirstUnknownSettings) {
  // Five is the number of names spelled out, so the cases sit below it, on it and just above it.
  // With 700 unknown names, 700 - 5 = 695 are only counted.
  const struct {
    std::size_t unknown;
    std::size_t name_bytes;
    const char* last_problem;
  } cases[] = {
      {3, 8, "Unknown setting \"zz0002zz\""},
      {5, 8, "Unknown setting \"zz0004zz\""},
      {6, 8, "and 1 more unknown setting"},
      {700, 8, "and 695 more unknown settings"},
      // 700 names of 10 kB each: the body is 7 MB, the answer stays small.
      {700, 10'000, "and 695 more unknown settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unknown) + " unknown names of " + std::to_string(c.name_bytes) + " bytes");
    Json settings = Json::object();
    for (std::size_t i = 0; i < c.unknown; ++i) {
      const std::string number = std::to_string(i);
      // Two letters, four digits and a filler of z: number 2 at 8 bytes gives zz0002zz. The zeros
      // make text order equal number order. name_bytes must be at least 6 and the number at most
      // four digits, or the unsigned subtractions wrap around.
      settings["zz" + std::string(4 - number.size(), '0') + number + std::string(c.name_bytes - 6, 'z')] = 1;
    }
    // A real setting among the unknown ones, to show that it is applied however many problems
    // stand beside it.
    settings["bloom"] = 2;
    const Outcome outcome = run(Tool::set_settings, Json{{"settings", settings}});
    const std::string answer_text = first_text(outcome);
    // Five names of 10,000 bytes would take 50,000 bytes if they were repeated in full, so this
    // limit only holds when they are cut.
    EXPECT_LT(answer_text.size(), 2000u);
    const Json answer = Json::parse(answer_text);
    EXPECT_EQ(answer["applied"][0]["key"], "bloom");
    const Json& problems = answer["problems"];
    // Up to five unknown names give one line each; beyond that there are five lines and a closing
    // count. So 3 gives 3, 6 gives 6, and 700 gives 6 too.
    ASSERT_EQ(problems.size(), std::min<std::size_t>(c.unknown, 5) + (c.unknown > 5));
    EXPECT_EQ(problems.back(), c.last_problem);
    const std::string first = problems.front();
    EXPECT_TRUE(first.starts_with("Unknown setting \"zz0000")) << first;
    // Only the 10,000-byte names come in here. They end in an ellipsis inside the closing quote,
    // while the 8-byte names appear whole.
    if (c.name_bytes > 80) {
      EXPECT_TRUE(first.ends_with("z…\"")) << first;
    }
    EXPECT_EQ(value("bloom"), 2);
  }
}

// More members than there are settings cannot be settings: refused before a
// single value changes, whatever the members are.
TEST_F(SettingToolTest, SetSettingsRefusesMoreMembersThanSettings) {
  const std::size_t count = ParamId::all().size();
  // The test adds 1 to this value and expects it back exactly, so the starting bloom must be at
  // least 1 below its maximum of 6, or clamping would change the sum.
  const double bloom = value("bloom");
  for (const std::size_t members : {count, count + 1, std::size_t{12'500}}) {
    SCOPED_TRACE(members);
    Json settings = Json::object();
    settings["bloom"] = bloom + 1;
    // Starts at 1 because bloom is already a member, so the object ends up with exactly the wanted
    // number.
    for (std::size_t i = 1; i < members; ++i) settings["nope" + std::to_string(i)] = 1;
    const Outcome outcome = run(Tool::set_settings, Json{{"settings", settings}});
    // Exactly as many members as there are settings is still accepted, although all but bloom are
    // unknown: the limit counts members and not known names.
    if (members <= count) {
      EXPECT_FALSE(outcome.is_error);
      EXPECT_EQ(value("bloom"), bloom + 1);
      (void)run(Tool::set_settings, Json::parse(R"({"settings":{"bloom":)" + std::to_string(bloom) + "}}"));
      // Bloom has just been put back, since the refused cases compare it with the starting value.
      // It was written with std::to_string, which gives six decimals, so a starting value with
      // more digits would not return exactly.
      continue;
    }
    EXPECT_TRUE(outcome.is_error);
    EXPECT_EQ(first_text(outcome), "Too many settings: " + std::to_string(members) + " given, and there are only " +
                                       std::to_string(count) + ".");
    // bloom was a valid member of the refused call, so its old value proves that the count is
    // checked before anything is applied.
    EXPECT_EQ(value("bloom"), bloom);
  }
}

// Values that look close to valid but are not: an empty or blank text picks
// no option, and a number too small for six digits is still a number.
TEST_F(SettingToolTest, SetSettingsReadsOptionsWholeAndTinyNumbersAsNumbers) {
  const std::string options = " (options: None, Aperture Grille, Slot Mask, Shadow Mask)";
  const struct {
    const char* settings;
    const char* problem;
  } refused[] = {
      {R"({"maskType":""})", "maskType: couldn't read "},
      {R"({"maskType":" "})", "maskType: couldn't read  "},
      {R"({"maskType":"grid"})", "maskType: couldn't read grid"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.settings);
    (void)run(Tool::set_settings, Json::parse(R"({"settings":{"maskType":"Shadow Mask"}})"));
    // maskType was set to Shadow Mask just before, in each pass, so the 3 checked below shows that
    // the refused value changed nothing.
    const Outcome outcome = run(Tool::set_settings, Json::parse(std::string(R"({"settings":)") + c.settings + "}"));
    EXPECT_TRUE(outcome.is_error);
    EXPECT_EQ(Json::parse(first_text(outcome))["problems"], Json::array({c.problem + options}));
    EXPECT_EQ(value("maskType"), 3);  // left as it was
  }

  // The smallest positive double. It must come back as it is, neither rounded to zero nor reported
  // as clamped.
  const Json tiny = json(Tool::set_settings, Json::parse(R"({"settings":{"bloom":5e-324}})"));
  EXPECT_EQ(tiny["applied"][0]["value"], 5e-324);
  EXPECT_FALSE(tiny["applied"][0].contains("clamped_to_range"));
}

TEST_F(SettingToolTest, SetSettingsNotesWhatHasNoEffectYet) {
  // The bloom's size does nothing without bloom; the note is read after every
  // member, so turning bloom on in the same call leaves none.
  const auto& hint = model->core->descriptor(ParamId::bloomRadius).activation_hint;
  const Json alone = json(Tool::set_settings, Json::parse(R"({"settings":{"bloomRadius":0.5}})"));
  EXPECT_EQ(alone["applied"][0]["inactive"], "No effect yet: " + hint + ".");
  // bloom sorts before bloomRadius, so entry 1 is the radius. The radius would be noted as idle if
  // the note were made before the whole call had been applied.
  const Json both = json(Tool::set_settings, Json::parse(R"({"settings":{"bloomRadius":0.4,"bloom":1}})"));
  EXPECT_FALSE(both["applied"][1].contains("inactive")) << both.dump();
}

TEST_F(SettingToolTest, ListSettingsMapsTheStagesOrExplainsSettings) {
  const Json stages = json(Tool::list_settings);
  EXPECT_EQ(stages["note"],
            "Stages are in signal order (source to screen). Call list_settings with a group or query for what each "
            "control does.");
  std::vector<std::string> names;
  for (const Json& stage : stages["stages"]) names.push_back(stage["name"]);
  // The stages of all families joined into one list, whose positions serve as the signal order for
  // the check below.
  std::vector<std::string> order;
  for (const auto& family : model->core->schema().families)
    order.insert(order.end(), family.stages.begin(), family.stages.end());
  std::size_t last = 0;
  for (const std::string& name : names) {
    // A stage that is not in the list gets the position past its end, so it may only come after
    // the listed ones. Several such stages share that position, which is why equal values are
    // allowed.
    const auto at = static_cast<std::size_t>(std::find(order.begin(), order.end(), name) - order.begin());
    EXPECT_GE(at, last) << name;  // signal order, unlisted stages last
    last = at;
  }
  const auto glass = std::find_if(stages["stages"].begin(), stages["stages"].end(),
                                  [](const Json& s) { return s["name"] == "Glass"; });
  ASSERT_NE(glass, stages["stages"].end());
  EXPECT_EQ((*glass)["about"], "The faceplate: glow, curvature, room light.");
  // A query of blanks is treated as no query and gives the stage map, not an empty search result.
  EXPECT_EQ(json(Tool::list_settings, Json{{"query", "   "}}), stages);

  const Json group = json(Tool::list_settings, Json{{"group", "glass"}});
  for (const Json& setting : group["settings"]) EXPECT_EQ(setting["group"], "Glass");
  // Needed beside the loop above, which would pass without checking anything if the group had no
  // settings.
  EXPECT_FALSE(group["settings"].empty());
  EXPECT_EQ(text(Tool::list_settings, Json{{"group", ""}}),
            "No settings match. Call list_settings with no arguments to see the stages.");
  std::vector<std::string> found;
  // The query is trimmed, matched without regard to case, and also found inside longer keys such
  // as blooming.
  const Json queried = json(Tool::list_settings, Json{{"query", " BLOOM "}});
  for (const Json& setting : queried["settings"]) found.push_back(setting["key"]);
  EXPECT_NE(std::find(found.begin(), found.end(), "blooming"), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), "bloomRadius"), found.end());
}

TEST_F(SettingToolTest, GetAndResetSettings) {
  // Without keys the tool refuses to act and names the look that resets everything, so leaving out
  // the list cannot wipe the picture.
  EXPECT_EQ(text(Tool::reset_settings), "List the keys to reset (apply_look \"Clean Slate\" resets everything).");
  (void)run(Tool::set_settings, Json::parse(R"({"settings":{"bloom":2}})"));
  // Here an empty list of keys is a valid request, and the bloom changed just before is in its
  // answer.
  const Json changed = json(Tool::get_settings, Json{{"keys", Json::array()}});
  const auto bloom = std::find_if(changed["settings"].begin(), changed["settings"].end(),
                                  [](const Json& s) { return s["key"] == "bloom"; });
  ASSERT_NE(bloom, changed["settings"].end());
  EXPECT_EQ((*bloom)["value"], 2);

  // A setting can also be asked for by its stage and label. The unknown key is reported beside the
  // result and does not fail the call.
  const Json some = json(Tool::get_settings, Json{{"keys", Json::array({"Glass: Bloom", "nope"})}});
  EXPECT_EQ(some["settings"][0]["key"], "bloom");
  EXPECT_EQ(some["unknown"], Json::array({"Unknown setting \"nope\""}));
  EXPECT_FALSE(json(Tool::get_settings, Json{{"keys", Json::array({"bloom"})}}).contains("unknown"));

  const Json reset = json(Tool::reset_settings, Json{{"keys", Json::array({"bloom", "nope"})}});
  EXPECT_EQ(reset["reset_to_neutral"], Json::array({"bloom"}));
  // Reset goes to the neutral value, which need not be the value of the current look.
  EXPECT_EQ(value("bloom"), model->neutral_values[ov_model::index(ParamId::bloom)]);
}

TEST_F(SettingToolTest, MacrosAreTheShapeMacrosOnly) {
  const auto& schema = model->core->schema();
  // The schema also holds macros with an index above 10. The tool takes only those from 0 to 10,
  // so a key from beyond them is needed to see it refused.
  const auto beyond =
      std::find_if(schema.macros.begin(), schema.macros.end(), [](const auto& m) { return m.index > 10; });
  ASSERT_NE(beyond, schema.macros.end());
  const Json answer =
      json(Tool::set_macros, Json::parse(R"({"amounts":{"Glitch":0.5,")" + beyond->key + R"(":0.2,"age":"x"}})"));
  EXPECT_EQ(answer["applied"].dump(), R"({"glitch":0.5})");
  // Two refused entries and then one line that lists the usable keys.
  ASSERT_EQ(answer["unknown"].size(), 3u);
  EXPECT_EQ(answer["unknown"][0], beyond->key);
  EXPECT_EQ(answer["unknown"][1], "age");
  const std::string keys = answer["unknown"][2];
  EXPECT_TRUE(keys.starts_with("(macros: ") && keys.find("glitch") != std::string::npos) << keys;
  // The list must not offer a key that the tool has just refused.
  EXPECT_EQ(keys.find(beyond->key), std::string::npos);
  EXPECT_EQ(text(Tool::set_macros, Json{{"amounts", Json::array()}}),
            R"(Pass amounts, e.g. {"amounts": {"glitch": 0.5}}. Keys are in get_status.)");
  // An amount above 1 is brought down to 1 and still applied.
  EXPECT_EQ(json(Tool::set_macros, Json::parse(R"({"amounts":{"glitch":3}})"))["applied"]["glitch"], 1);
}

TEST_F(SettingToolTest, TriggersFireByName) {
  EXPECT_EQ(run(Tool::fire_trigger, Json{{"name", "Degauss"}}), Outcome::text("Fired Degauss."));
  // Firing stores a time of zero or more in the setting; a negative one is described as no value.
  EXPECT_GE(value("degaussAt"), 0);
  // Case is ignored but blanks are not trimmed, so the leading space makes the name unknown.
  EXPECT_EQ(run(Tool::fire_trigger, Json{{"name", " degauss"}}),
            Outcome::error("Triggers: degauss, sync_kick, power_off."));
}

class LookToolTest : public ToolTest {};

TEST_F(LookToolTest, ListLooksFilters) {
  const Json all = json(Tool::list_looks);
  EXPECT_EQ(all["count"], model->looks.size());
  const auto categories = all["categories"];
  // The kind has to be in lower case, while the category below is matched whatever its case.
  EXPECT_EQ(text(Tool::list_looks, Json{{"kind", "Saved"}}), "kind is emulation, creative or saved.");
  EXPECT_EQ(json(Tool::list_looks, Json{{"kind", "saved"}})["count"], 0);
  const Json creative = json(Tool::list_looks, Json{{"kind", "creative"}});
  for (const Json& look : creative["looks"]) EXPECT_EQ(look["kind"], "creative");
  EXPECT_EQ(creative["categories"], categories);  // never filtered

  const std::string category = model->looks.front().category;
  std::string lowered = category;
  // The cast to unsigned char is required, as std::tolower is undefined for a negative char.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Json by_category = json(Tool::list_looks, Json{{"category", lowered}});
  EXPECT_GT(by_category["count"], 0);
  for (const Json& look : by_category["looks"]) EXPECT_EQ(look["category"], category);
}

TEST_F(LookToolTest, GetLookListsWhatItChanges) {
  // A reference into the model's looks, and adding a look may invalidate it. Its uses, the clone
  // included, come before the push_back.
  const auto& first = model->looks.front();
  const Json look = json(Tool::get_look, Json{{"name", " " + first.name + " "}});
  EXPECT_EQ(look["name"], first.name);
  EXPECT_EQ(look["note"],
            "Settings not listed are at their neutral value. Apply with apply_look, or copy individual values with "
            "set_settings.");
  // A firing time is no part of a look's picture, so it is not listed even if it differs from
  // neutral.
  for (const Json& setting : look["settings"]) EXPECT_NE(setting["key"], "degaussAt");

  // A look at the neutral picture lists nothing.
  auto neutral = first.clone();
  neutral.name = "Neutral Test";
  // Every value now equals the neutral one, so there is no difference left to list, whatever the
  // cloned look contained.
  neutral.values = model->neutral_values;
  model->looks.push_back(neutral);
  EXPECT_EQ(json(Tool::get_look, Json{{"name", "neutral test"}})["settings"], Json::array());
  // Blanks find no look; as a search they match every look.
  EXPECT_TRUE(text(Tool::get_look, Json{{"name", "  "}}).starts_with("No look called \"  \". Did you mean: "));
  EXPECT_EQ(text(Tool::get_look, Json{{"name", "zzzz"}}), "No look called \"zzzz\". Use list_looks to see them.");
}

TEST_F(LookToolTest, ApplyLookByNameOrAlias) {
  const auto aliased = std::find_if(model->looks.begin(), model->looks.end(),
                                    [](const auto& look) { return !look.aliases.empty() && !look.is_user; });
  ASSERT_NE(aliased, model->looks.end());
  // Name and alias are copied before the look is applied, so the checks do not depend on the
  // iterator staying valid through the call.
  const std::string name = aliased->name;
  std::string alias = aliased->aliases.front();
  for (char& c : alias) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The alias is sent in upper case and still found. The answer gives the look's own name, not the
  // alias.
  EXPECT_EQ(run(Tool::apply_look, Json{{"name", alias}}), Outcome::text("Applied " + name + "."));
  EXPECT_EQ(model->look().name, name);
  // Checks only the beginning, because suggestions may follow. Words that resemble a look are not
  // enough to apply one.
  const std::string missing = text(Tool::apply_look, Json{{"name", "vhs tape look that is not there"}});
  EXPECT_TRUE(missing.starts_with("No look called \"vhs tape look that is not there\".")) << missing;
}

TEST_F(LookToolTest, SaveExploreAndHistory) {
  EXPECT_EQ(run(Tool::save_look, Json{{"name", "  "}}), Outcome::error("Give the look a name."));
  // The name is trimmed before it is stored, so the look is later found as Mine, without the
  // blanks.
  EXPECT_EQ(run(Tool::save_look, Json{{"name", " Mine "}}), Outcome::text("Saved Mine to My Looks."));
  EXPECT_TRUE(std::any_of(model->looks.begin(), model->looks.end(),
                          [](const auto& look) { return look.is_user && look.name == "Mine"; }));

  EXPECT_EQ(text(Tool::explore, Json{{"mode", " mutate"}}),
            "mode is surprise (a fresh look) or mutate (a variation of this one).");
  // This core cannot mutate: the model's problem becomes the answer.
  EXPECT_EQ(run(Tool::explore, Json{{"mode", "Mutate"}}), Outcome::error("not available"));
  // The problem has been handed over in the answer, so it must not stay behind in the model's
  // status as well.
  EXPECT_FALSE(model->status.problem);
  (void)run(Tool::set_settings, Json::parse(R"({"settings":{"bloom":2}})"));

  EXPECT_EQ(run(Tool::history, Json{{"action", "UNDO"}}), Outcome::text("Done."));
  EXPECT_EQ(text(Tool::history, Json{{"action", "back"}}), "action is undo or redo.");
  while (!model->undo.undo_steps.empty()) model->dispatch(ov_model::intent::Undo{});
  // Read right before the call, so the difference counts only what this one undo request
  // dispatches.
  const std::size_t before = ui->dispatched;
  EXPECT_EQ(run(Tool::history, Json{{"action", "undo"}}), Outcome::error("Nothing to undo."));
  EXPECT_EQ(ui->dispatched, before + 1);  // only the dismissal of the problem message
}

}  // namespace
}  // namespace ov_mcp::testing
