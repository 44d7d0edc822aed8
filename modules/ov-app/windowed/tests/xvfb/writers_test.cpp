// Every file the program writes is the file it names. Each writer (a still,
// a movie, a live recording, a session, a look) through each way in (the
// command line, the agent server, the window's panels, the render queue,
// orvelune-export) is given every kind of name; for each, either the answer
// names exactly the file on disk and the file is what its name says, or the
// refusal for that name comes in the same words wherever it was typed, and
// nothing else is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "interface_person.hpp"
#include "program_under_test.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using ov::program_test::agent_call;
using ov::program_test::by_id;
using ov::program_test::kDeck;
using ov::program_test::Person;
using ov::program_test::poll;
using ov::program_test::Program;
using ov::program_test::read;
using ov::program_test::run;
using ov::program_test::wait_for;
using ov::program_test::wait_for_file;

const std::string kExists = "The output already exists. Choose a new path or explicitly replace it.";
const std::string kNoFolder = "Could not create export working folder: No such file or directory";
const std::string kAbsolute = "Pass the absolute path to write.";

// What a writer puts in a file: a still, a movie in the codec its name
// takes, ProRes, a session, a look.
enum class Holds { Still, Movie, ProRes, Session, Look };

// How each kind of name is typed: `ext` is the extension the writer's own
// files take, for the names that are about something other than it.
struct Name {
  std::string kind;
  std::string typed;  // relative to the folder only for "relative"
};
// The written names share their stem with no other file of the folder, so
// that a panel's completion never offers one of those.
std::vector<Name> names(const fs::path& folder, const std::string& ext) {
  const auto at = [&](const std::string& name) { return (folder / name).string(); };
  return {{"png", at("named.png")},
          {"PNG", at("named.PNG")},
          {"mov", at("named.mov")},
          {"mp4", at("named.mp4")},
          {"MP4", at("named.MP4")},
          {"txt", at("named.txt")},
          {"none", at("plain")},
          {"existing", at("existing." + ext)},
          {"missing folder", at("nowhere/named." + ext)},
          {"folder", at("dir")},
          {"symlink", at("link." + ext)},
          {"relative", "rel." + ext}};
}

// The refusal every way in gives a name for what `holds` (none: written).
std::optional<std::string> name_refusal(Holds holds, const std::string& typed) {
  const std::string extension = fs::path(typed).extension().string();
  std::string lower = extension;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const std::string file = "A " + extension + " file";
  if (holds == Holds::Still) {
    if (lower.empty() || lower == ".png") return std::nullopt;
    return file + " can't hold a still picture: name it .png.";
  }
  if (lower.empty() || lower == ".mov") return std::nullopt;
  if (lower == ".mp4") {
    if (holds == Holds::Movie) return std::nullopt;
    return file + " can't hold ProRes: name it .mov.";
  }
  return file + " can't hold a movie: name it .mov.";
}

// What a file is, read back: "png", "session", "look", or the container and
// the first video stream's codec ("qt prores", "mp4 h264"); empty when it is
// none of these.
std::string read_back(const fs::path& file) {
  const std::string bytes = read(file);
  if (bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") return "png";
  if (const json document = json::parse(bytes, nullptr, false); document.is_object()) {
    if (document.contains("lookID")) return "session";
    if (document.contains("schema")) return "look";
    return "";
  }
  const fs::path probed = file.parent_path() / "probe.txt";
  const std::string command = "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name:format_tags=major_brand "
                              "-of csv=p=0 '" + file.string() + "' >'" + probed.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return "";
  std::string text = read(probed);
  const std::string codec = text.substr(0, text.find('\n'));
  const bool quicktime = text.find("qt  ") != std::string::npos;
  return (quicktime ? "qt " : "mp4 ") + codec;
}

// The kind of file that a name of `holds` is expected to read back as.
std::string expected_file(Holds holds, const std::string& typed) {
  if (holds == Holds::Still) return "png";
  if (holds == Holds::Session) return "session";
  if (holds == Holds::Look) return "look";
  std::string lower = fs::path(typed).extension().string();
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (holds == Holds::Movie && lower == ".mp4") return "mp4 h264";
  return "qt prores";
}

// What a way in answered: its words, and whether it says it wrote a file.
struct Answer {
  std::string said;
  bool wrote = false;
};

// The name the deck's element `id` is heard by, while it is shown.
std::optional<std::string> deck_name(Person& person, const std::string& id) {
  const auto ui = person.look();
  const json* deck = ui ? ui->window(kDeck) : nullptr;
  const json* element = deck ? by_id(*deck, id) : nullptr;
  if (!element) return std::nullopt;
  return (*element)["name"].get<std::string>();
}

class WritersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null && command -v xdotool >/dev/null && "
                    "command -v curl >/dev/null") != 0)
      GTEST_SKIP() << "needs ffmpeg, ffprobe, xdotool and curl";
    folder = fs::path(std::getenv("HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder / "dir");
    ASSERT_TRUE(run("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 '" + (folder / "card.png").string() +
                    "'"));
    ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 1));
    for (const char* name : {"existing.png", "existing.mov", "existing.orvelune", "existing.json", "elsewhere.txt"})
      std::ofstream(folder / name) << "kept";
    for (const char* name : {"link.png", "link.mov"}) fs::create_symlink(folder / "elsewhere.txt", folder / name);
    ::setenv("ORVELUNE_QA_UI_DUMP", (folder / "ui.json").c_str(), 1);
  }

  // Every file below the folder with its contents, but for what the test
  // and the programs keep for themselves.
  std::map<std::string, std::string> contents() const {
    static const std::set<std::string> own{"call.json", "answer.json", "ui.json", "windows.txt", "size.txt",
                                           "output.txt", "probe.txt", "status.json"};
    std::map<std::string, std::string> found;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      const std::string extension = it->path().extension().string();
      if (own.contains(name) || extension == ".out" || extension == ".err" || name.ends_with("-ready.json")) continue;
      const fs::path relative = fs::relative(it->path(), folder);
      found[relative.string()] = it->is_symlink() ? "-> " + fs::read_symlink(it->path()).string()
                                 : it->is_directory() ? "(folder)"
                                                      : read(it->path());
    }
    return found;
  }

  fs::path resolved(const std::string& typed) const {
    return fs::path(typed).is_absolute() ? fs::path(typed) : folder / typed;
  }

  // One way in of one writer.
  struct Way {
    std::string ext;  // its own files' extension
    Holds holds;
    std::function<Answer(const Name&)> attempt;
    // The refusal each name gets; none when the name is written.
    std::function<std::optional<std::string>(const Name&)> refusal;
    // What it says when it wrote the file named.
    std::function<std::string(const Name&)> success;
    // The file written for a name; the name itself unless given.
    std::function<fs::path(const Name&)> written = {};
    // The kinds of name it takes; every kind unless given.
    std::set<std::string> kinds = {};
  };

  // Every cell of the way: the refusal given in its words with nothing
  // written, or the file it says it wrote, read back as what its name says,
  // and nothing else.
  void check(const Way& way) {
    for (const Name& name : names(folder, way.ext)) {
      if (!way.kinds.empty() && !way.kinds.contains(name.kind)) continue;
      SCOPED_TRACE(name.kind + ": " + name.typed);
      const auto before = contents();
      const Answer answer = way.attempt(name);
      auto after = contents();
      if (const auto refused = way.refusal(name)) {
        EXPECT_FALSE(answer.wrote);
        EXPECT_EQ(answer.said, *refused);
        EXPECT_EQ(after, before) << "something was written";
        continue;
      }
      const fs::path file = way.written ? way.written(name) : resolved(name.typed);
      EXPECT_TRUE(answer.wrote) << answer.said;
      EXPECT_EQ(answer.said, way.success(name));
      EXPECT_EQ(read_back(file), expected_file(way.holds, name.typed));
      after.erase(fs::relative(file, folder).string());
      EXPECT_EQ(after, before) << "more was written than the file named";
      fs::remove(file);
    }
  }

  // The refusals of the command line and orvelune-export, which read a
  // relative name from the folder they run in.
  static std::optional<std::string> export_refusal(Holds holds, const Name& name) {
    if (name.kind == "existing" || name.kind == "folder" || name.kind == "symlink") return kExists;
    if (name.kind == "missing folder") return kNoFolder;
    return name_refusal(holds, name.typed);
  }
  // The agent's: the same, and a relative name has no folder to be read from.
  static std::optional<std::string> agent_refusal(Holds holds, const Name& name) {
    if (name.kind == "relative") return kAbsolute;
    return export_refusal(holds, name);
  }

  // The program with its window and agent server on `media`.
  std::unique_ptr<Program> window(const std::string& media) {
    auto program = std::make_unique<Program>(
        folder,
        std::vector<std::string>{"--open", media, "--preview-size", "64x48", "--window-frame", "0,0,1280,800",
                                 "--mcp-test", port(), "--dump-text", "window-ready.json"},
        "window");
    EXPECT_TRUE(wait_for_file(folder / "window-ready.json")) << program->err();
    return program;
  }
  std::string port() {
    if (port_.empty()) port_ = ov::program_test::free_port();
    return port_;
  }
  std::string port_;
  std::string call(const std::string& tool, const json& arguments) {
    return agent_call(folder, port(), tool, arguments);
  }
  json status() { return json::parse(call("get_status", json::object()), nullptr, false); }

  // A command line's outcome: its one line, and whether it ended well.
  Answer command(const std::vector<std::string>& args, const std::string& name) {
    Program ran(folder, args, name);
    const auto status = ran.wait(240s);
    Answer answer;
    answer.wrote = status && *status == 0;
    std::string text = answer.wrote ? read(folder / (name + ".out")) : ran.err();
    // The first line; what the window says about sound and the like is not
    // the answer.
    for (std::string prefix : {"orvelune: ", "orvelune-export: "})
      if (text.starts_with(prefix)) text.erase(0, prefix.size());
    answer.said = text.substr(0, text.find('\n'));
    return answer;
  }

  // The window's panel for a file: waits for it, types `path` into its name
  // field and saves.
  bool answer_panel(Person& person, const std::string& path) {
    std::string panel;
    const bool shown = wait_for([&] {
      const auto ui = person.look();
      if (!ui) return false;
      for (const std::string& title : ui->titles())
        if (title != kDeck && !title.empty()) panel = title;
      return !panel.empty();
    });
    const bool answered = shown && person.press(panel, "ctrl+a") && person.type(panel, path) &&
                          person.press(panel, "Return") && wait_for([&] {
                            const auto ui = person.look();
                            return ui && ui->titles() == std::vector<std::string>{kDeck};
                          });
    if (!answered) snapshot("panel-not-answered");
    return answered;
  }
  // What the deck's status strip says, once it says something other than
  // `before` and than the wait for a picture being drawn.
  std::string strip_after(Person& person, const std::string& before) {
    std::vector<std::string> seen;
    const std::string said = poll(
        [&] {
          std::string now = deck_name(person, "monitor/status-message").value_or("(no strip)");
          if (seen.empty() || seen.back() != now) seen.push_back(now);
          return now;
        },
        [&](const std::string& now) {
          return !now.empty() && now != "(no strip)" && now != before && now != "Rendering preview";
        },
        120s);
    if (said.empty() || said == before || said == "Rendering preview" || said == "(no strip)")
      ADD_FAILURE() << "the strip said only: " << ::testing::PrintToString(seen);
    return said;
  }
  // A picture of the screen where the person was left, for the one who reads
  // a failure: in the build's test folder, which outlives the test.
  void snapshot(const std::string& name) {
    const char* kept = std::getenv("ORVELUNE_TEST_TMP");
    const fs::path shot = fs::path(kept != nullptr ? kept : folder.parent_path().c_str()) /
                          (folder.filename().string() + "-" + name + ".png");
    (void)run("ffmpeg -v error -y -f x11grab -video_size 1920x1080 -i \"$DISPLAY\" -frames:v 1 '" + shot.string() +
              "'");
    ADD_FAILURE() << "the screen then: " << shot.string();
  }

  fs::path folder;
};

// The kinds of name a person can type into the window's panels: the others
// are the panel's own business (it asks before replacing, and opens folders).
const std::set<std::string> kTypedInPanels{"png", "PNG", "mov", "mp4", "MP4", "txt", "none"};

// A ProRes movie's refusals where another codec could be chosen.
std::optional<std::string> prores_refusal(const Name& name) {
  auto refused = name_refusal(Holds::ProRes, name.typed);
  if (refused && refused->ends_with("can't hold ProRes: name it .mov."))
    refused->replace(refused->size() - 1, 1, ", or choose H.264 or HEVC.");
  return refused;
}

std::string file_name(const std::string& typed) { return fs::path(typed).filename().string(); }

TEST_F(WritersTest, StillsFromTheCommandLine) {
  int run_number = 0;
  check({"png", Holds::Still,
         [&](const Name& name) {
           return command({"--open", "card.png", "--export", name.typed}, "still" + std::to_string(run_number++));
         },
         [](const Name& name) { return export_refusal(Holds::Still, name); },
         [](const Name& name) { return "exported " + name.typed; }});
  // A still has one form: a codec for it is no choice.
  const Answer coded = command({"--open", "card.png", "--codec", "h264", "--export", "coded.png"}, "coded");
  EXPECT_EQ(coded.said, "--codec is for movies: a still is written as a 16-bit PNG");
  EXPECT_FALSE(fs::exists(folder / "coded.png"));
}

TEST_F(WritersTest, StillsFromTheAgent) {
  auto program = window("card.png");
  check({"png", Holds::Still,
         [&](const Name& name) {
           const std::string said = call("export", {{"path", name.typed}});
           return Answer{said, said.starts_with("Saved ")};
         },
         [](const Name& name) { return agent_refusal(Holds::Still, name); },
         [](const Name& name) { return "Saved " + file_name(name.typed) + "."; }});
  EXPECT_EQ(call("export", {{"path", (folder / "coded.png").string()}, {"codec", "h264"}}),
            "codec is for movies: a still is written as a 16-bit PNG.");
  EXPECT_FALSE(fs::exists(folder / "coded.png"));
}

// The panel gives a name without an extension the one of what it saves.
TEST_F(WritersTest, StillsSavedFromTheWindow) {
  auto program = window("card.png");
  Person person(*program, folder);
  std::string before;
  check({"png", Holds::Still,
         [&](const Name& name) {
           Answer answer;
           if (!person.press(kDeck, "ctrl+e") || !answer_panel(person, name.typed)) return answer;
           answer.said = before = strip_after(person, before);
           answer.wrote = answer.said.starts_with("Saved ");
           return answer;
         },
         [](const Name& name) { return name_refusal(Holds::Still, name.typed); },
         [](const Name& name) { return "Saved " + file_name(name.typed) + (name.kind == "none" ? ".png" : ""); },
         [&](const Name& name) { return resolved(name.typed + (name.kind == "none" ? ".png" : "")); }, kTypedInPanels});
}

TEST_F(WritersTest, MoviesFromTheCommandLine) {
  int run_number = 0;
  check({"mov", Holds::Movie,
         [&](const Name& name) {
           return command({"--open", "clip.mp4", "--export", name.typed}, "movie" + std::to_string(run_number++));
         },
         [](const Name& name) { return export_refusal(Holds::Movie, name); },
         [](const Name& name) { return "exported " + name.typed; }});
}

TEST_F(WritersTest, MoviesFromTheAgent) {
  auto program = window("clip.mp4");
  check({"mov", Holds::Movie,
         [&](const Name& name) {
           const std::string said = call("export", {{"path", name.typed}});
           if (!said.starts_with("Exporting the movie to ")) return Answer{said, false};
           json now;
           EXPECT_TRUE(wait_for([&] { return (now = status()).is_object() && !now.contains("export_progress"); }));
           if (now.contains("export_failed")) return Answer{now["export_failed"].get<std::string>(), false};
           return Answer{said, true};
         },
         [](const Name& name) { return agent_refusal(Holds::Movie, name); },
         [&](const Name& name) {
           return "Exporting the movie to " + resolved(name.typed).string() + ". Check get_status for export_progress.";
         }});
}

// The export review's panel, in the format it offers first: ProRes 422 HQ.
TEST_F(WritersTest, MoviesExportedFromTheWindow) {
  auto program = window("clip.mp4");
  Person person(*program, folder);
  std::string before;
  check({"mov", Holds::ProRes,
         [&](const Name& name) {
           Answer answer;
           const bool reviewed = person.press(kDeck, "ctrl+r") && wait_for([&] {
             const auto ui = person.look();
             const json* deck = ui ? ui->window(kDeck) : nullptr;
             return deck && by_id(*deck, "export/choose");
           });
           if (!reviewed) {
             snapshot("no-review");
             return answer;
           }
           if (!person.click(kDeck, "export/choose") || !answer_panel(person, name.typed)) return answer;
           // Read off the strip alone: an agent's call would dismiss the problem it shows.
           answer.said = before = strip_after(person, before);
           answer.wrote = answer.said.starts_with("Rendered ");
           return answer;
         },
         prores_refusal,
         [](const Name& name) { return "Rendered " + file_name(name.typed) + (name.kind == "none" ? ".mov" : ""); },
         [&](const Name& name) { return resolved(name.typed + (name.kind == "none" ? ".mov" : "")); }, kTypedInPanels});
}

TEST_F(WritersTest, MoviesFromTheRenderQueue) {
  auto program = window("card.png");
  const std::string clip = (folder / "clip.mp4").string();
  check({"mov", Holds::ProRes,
         [&](const Name& name) {
           const std::string said = call("enqueue_renders", {{"jobs", {{{"source", clip}, {"destination", name.typed}}}}});
           if (!json::parse(said, nullptr, false).is_object()) return Answer{said, false};
           json job;
           EXPECT_TRUE(wait_for([&] {
             const json queue = json::parse(call("get_render_queue", json::object()), nullptr, false);
             if (!queue.is_object() || queue["jobs"].empty()) return false;
             job = queue["jobs"].back();
             return job["state"] != "waiting" && job["state"] != "rendering";
           }));
           (void)call("control_render_queue", {{"action", "clear_finished"}});
           if (job["state"] != "completed") return Answer{job.value("error", std::string()), false};
           return Answer{job["destination"].get<std::string>(), true};
         },
         [&](const Name& name) -> std::optional<std::string> {
           // The queue's own words for a path it can't take.
           const fs::path file = resolved(name.typed);
           if (name.kind == "relative") return "Every job needs absolute source and destination paths.";
           if (name.kind == "existing" || name.kind == "folder" || name.kind == "symlink")
             return "Choose a new output path: " + file.string();
           if (name.kind == "missing folder") return "Output folder does not exist: " + file.parent_path().string();
           return prores_refusal(name);
         },
         [](const Name& name) { return name.typed; }});
}

TEST_F(WritersTest, MoviesFromTheExportTool) {
  int run_number = 0;
  const std::string tool = (fs::path(ORVELUNE_PROGRAM).parent_path() / "orvelune-export").string();
  check({"mov", Holds::Movie,
         [&](const Name& name) {
           const std::string out = "tool" + std::to_string(run_number++);
           const int status = std::system(("cd '" + folder.string() + "' && '" + tool + "' clip.mp4 '" + name.typed +
                                           "' >" + out + ".out 2>" + out + ".err")
                                              .c_str());
           Answer answer;
           answer.wrote = status == 0;
           std::string text = read(folder / (out + (answer.wrote ? ".out" : ".err")));
           // Progress is drawn in place with carriage returns before the line.
           if (const auto at = text.rfind("orvelune-export: "); at != std::string::npos) text = text.substr(at + 17);
           answer.said = text.substr(0, text.find('\n'));
           return answer;
         },
         [](const Name& name) { return export_refusal(Holds::Movie, name); },
         [](const Name& name) { return name.typed; }});
  const std::string help = "cd '" + folder.string() + "' && '" + tool + "' --help >help.out 2>help.err";
  EXPECT_EQ(std::system(help.c_str()), 0);
  EXPECT_TRUE(read(folder / "help.out").starts_with("usage: orvelune-export ")) << read(folder / "help.err");
}

TEST_F(WritersTest, LiveRecordingsFromTheCommandLine) {
  int run_number = 0;
  ::setenv("ORVELUNE_QA_LAUNCH_DEADLINE", "180", 1);
  check({"mov", Holds::ProRes,
         [&](const Name& name) {
           Answer answer = command({"--live", "display", "--preview-size", "64x48", "--record-live", name.typed,
                                    "--record-seconds", "1"},
                                   "record" + std::to_string(run_number++));
           // Success is quiet: the file is the answer.
           if (answer.wrote) answer.said = name.typed;
           return answer;
         },
         [](const Name& name) -> std::optional<std::string> {
           if (name.kind == "existing" || name.kind == "folder" || name.kind == "symlink")
             return name.typed + " already exists";
           if (name.kind == "missing folder") return kNoFolder;
           return name_refusal(Holds::ProRes, name.typed);
         },
         [](const Name& name) { return name.typed; }});
  ::unsetenv("ORVELUNE_QA_LAUNCH_DEADLINE");
}

// Sessions and looks keep their own extension: a name without it gets it
// after the whole name, and the status names the file written.
TEST_F(WritersTest, SessionsAndLooksSavedFromTheWindow) {
  auto program = window("card.png");
  Person person(*program, folder);
  std::string before;
  const auto saved = [&](const std::function<bool()>& open_panel, const std::string& said) {
    return [&, open_panel, said](const Name& name) {
      Answer answer;
      if (!open_panel() || !answer_panel(person, name.typed)) return answer;
      answer.said = before = strip_after(person, before);
      answer.wrote = answer.said.starts_with(said);
      return answer;
    };
  };
  const auto with = [](const std::string& extension) {
    return [extension](const std::string& typed) { return typed.ends_with(extension) ? typed : typed + extension; };
  };
  const auto session = with(".orvelune");
  check({"orvelune", Holds::Session, saved([&] { return person.press(kDeck, "alt+ctrl+s"); }, "Saved session "),
         [](const Name&) { return std::nullopt; },
         [&](const Name& name) { return "Saved session " + file_name(session(name.typed)); },
         [&](const Name& name) { return resolved(session(name.typed)); }, kTypedInPanels});
  const auto look = with(".json");
  check({"json", Holds::Look,
         saved([&] { return person.choose(kDeck, "Looks › Export Look…").empty(); }, "Exported look · "),
         [](const Name&) { return std::nullopt; },
         [&](const Name& name) { return "Exported look · " + file_name(look(name.typed)); },
         [&](const Name& name) { return resolved(look(name.typed)); }, kTypedInPanels});
}

// The agent and the window record into the recordings folder under a name
// of the program's: what they answer is that file, whole once said saved.
TEST_F(WritersTest, LiveRecordingsFromTheAgentAndTheWindow) {
  const fs::path recordings = fs::path(std::getenv("HOME")) / "Videos" / "Orvelune";
  auto program = window("card.png");
  ASSERT_EQ(call("start_live_source", {{"kind", "display"}}), "Live: Display 1.");
  Person person(*program, folder);
  // The record key counts the seconds of frames written: stopped before one
  // is, on a busy machine, a recording holds nothing.
  const auto a_second_recorded = [&] {
    const std::string label = deck_name(person, "header/record-output").value_or("");
    return !label.empty() && !label.ends_with("0:00") && label.find(':') != std::string::npos;
  };
  const auto recorded = [&](const std::function<bool()>& start, const std::function<bool()>& stop) {
    const std::string before = status().value("last_recording", std::string());
    EXPECT_TRUE(start());
    EXPECT_TRUE(wait_for([&] { return status().value("recording", std::string()) == "recording"; }));
    EXPECT_TRUE(wait_for(a_second_recorded));
    EXPECT_TRUE(stop());
    std::string saved;
    EXPECT_TRUE(wait_for([&] { return (saved = status().value("last_recording", std::string())) != before; }));
    return fs::path(saved);
  };
  std::string stopped;
  const fs::path by_agent = recorded([&] { return call("record", {{"action", "start"}}) == "Recording."; },
                                     [&] {
                                       stopped = call("record", {{"action", "stop"}});
                                       return true;
                                     });
  EXPECT_TRUE(stopped == "Stopped. Saved " + by_agent.string() + "." ||
              stopped == "Stopping. The recording is being finished in Videos/Orvelune: get_status lists it as "
                         "last_recording once it is saved.")
      << stopped;
  EXPECT_EQ(by_agent.parent_path(), recordings);
  EXPECT_EQ(read_back(by_agent), "qt prores");

  const fs::path by_window = recorded([&] { return person.click(kDeck, "header/record-output"); },
                                      [&] { return person.click(kDeck, "header/record-output"); });
  EXPECT_EQ(by_window.parent_path(), recordings);
  EXPECT_EQ(read_back(by_window), "qt prores");
  EXPECT_EQ(strip_after(person, ""), "Saved " + by_window.filename().string());
}

}  // namespace
