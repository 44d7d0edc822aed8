"""The audit driver's own parts that need no program: the movie and song it
makes, the windows' stacking it reads from the X server, the findings a
second run confirms, the order it runs launches in, and how it walks a
scene's steps and tips against a program that answers as told."""
import importlib.machinery
import importlib.util
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path
from types import SimpleNamespace

HERE = Path(__file__).resolve().parent
DRIVER = HERE.parent.parent.parent / "scripts" / "ui-audit"


def load_driver():
    loader = importlib.machinery.SourceFileLoader("ui_audit_driver", str(DRIVER))
    spec = importlib.util.spec_from_loader("ui_audit_driver", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


driver = load_driver()

# An ffmpeg that writes part of its output and is then cut off.
CUT_OFF = "#!/bin/sh\nfor last; do :; done\nprintf 'ftyp' > \"$last\"\nexit 255\n"
# One that writes its output whole.
WHOLE = "#!/bin/sh\nfor last; do :; done\nprintf 'a whole file' > \"$last\"\n"


class Media(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="ui-audit-driver-"))
        self.bin = self.work / "bin"
        self.bin.mkdir()
        self.path = os.environ["PATH"]
        os.environ["PATH"] = f"{self.bin}{os.pathsep}{self.path}"

    def tearDown(self):
        os.environ["PATH"] = self.path

    def ffmpeg(self, script):
        tool = self.bin / "ffmpeg"
        tool.write_text(script)
        tool.chmod(tool.stat().st_mode | stat.S_IXUSR)

    def test_a_run_cut_off_leaves_nothing_the_next_takes_as_made(self):
        for make, name in [(driver.make_clip, "clip.mp4"), (driver.make_song, "song.wav")]:
            with self.subTest(name):
                folder = self.work / ("out-" + name)
                self.ffmpeg(CUT_OFF)
                self.assertIsNone(make(folder))
                self.assertFalse((folder / name).exists())
                self.assertIsNone(make(folder), "the second run took the first one's remains as made")
                self.ffmpeg(WHOLE)
                self.assertEqual(make(folder), folder / name)
                self.assertEqual((folder / name).read_text(), "a whole file")
                self.assertEqual([p.name for p in folder.iterdir()], [name])

    def test_an_empty_file_left_by_an_older_run_is_made_again(self):
        folder = self.work / "out"
        folder.mkdir()
        (folder / "clip.mp4").write_bytes(b"")
        self.ffmpeg(WHOLE)
        self.assertEqual(driver.make_clip(folder), folder / "clip.mp4")
        self.assertEqual((folder / "clip.mp4").read_text(), "a whole file")


LISTING = """
xwininfo: Window id: 0x2b5 (the root window) (has no name)

  Root window id: 0x2b5 (the root window) (has no name)
  Parent window id: 0x0 (none)
     3 children:
     0x400021 "ORVELUNE Setup": ("orvelune" "orvelune")  600x400+100+100  +100+100
     0x400007 "Orvelune": ("orvelune" "orvelune")  1100x700+0+0  +0+0
     0x400001 (has no name): ()  1x1+-1+-1  +-1+-1
"""


class Stacking(unittest.TestCase):
    def test_the_listing_reads_bottom_to_top(self):
        self.assertEqual(driver.stacking_of(LISTING), [0x400001, 0x400007, 0x400021])

    def test_windows_take_the_servers_order(self):
        widgets = {"windows": [{"title": "Setup", "x11": 0x400021}, {"title": "Orvelune", "x11": 0x400007},
                               {"title": "tip", "x11": None}]}
        order = driver.stacking_of(LISTING)
        self.assertEqual([w["title"] for w in driver.stacked(widgets, order)["windows"]], ["Orvelune", "Setup", "tip"])
        # Nothing to go by: the program's own order stands.
        self.assertEqual(driver.stacked(widgets, []), widgets)

    def test_the_window_managers_list_reads_bottom_to_top(self):
        # As `xprop -notype` prints it: no "=" before the ids.
        listing = "_NET_CLIENT_LIST_STACKING: window id # 0x400007, 0x400021\n"
        self.assertEqual(driver.managed_stacking_of(listing), [0x400007, 0x400021])
        self.assertEqual(driver.managed_stacking_of("_NET_CLIENT_LIST_STACKING:  not found.\n"), [])


class Displays(unittest.TestCase):
    def test_a_display_is_held_while_its_server_runs(self):
        locks = Path(tempfile.mkdtemp(prefix="ui-audit-driver-"))
        gone = os.fork()
        if gone == 0:
            os._exit(0)
        os.waitpid(gone, 0)
        cases = [("no lock", None, False), ("a running server's", str(os.getpid()), True),
                 ("an ended server's", str(gone), False), ("one being written", "", True)]
        for number, (name, holder, held) in enumerate(cases):
            with self.subTest(name):
                if holder is not None:
                    (locks / f".X{number}-lock").write_text(f"{holder:>10}\n")
                self.assertEqual(driver.display_held(number, locks), held)


class Failing(unittest.TestCase):
    @unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "no Xvfb or xdotool")
    def test_an_audit_whose_servers_cannot_start_has_not_run(self):
        work = Path(tempfile.mkdtemp(prefix="ui-audit-driver-"))
        for tool in ["orvelune", "orvelune-ui-audit-check"]:
            (work / "bin").mkdir(exist_ok=True)
            (work / "bin" / tool).write_text("#!/bin/sh\nexit 0\n")
            (work / "bin" / tool).chmod(0o755)
        # A display number no one uses, held by this test.
        number = 60000 + os.getpid() % 5000
        lock = Path(f"/tmp/.X{number}-lock")
        lock.write_text(f"{os.getpid():>10}\n")
        try:
            ran = subprocess.run([sys.executable, str(DRIVER), "--build", str(work), "--out", str(work / "out"),
                                  "--displays", f"{number}-{number}", "--scene", "simple", "--finish", "black",
                                  "--size", "1280x800"], capture_output=True, text=True,
                                 env=dict(os.environ, PATH=f"{work / 'bin'}{os.pathsep}{os.environ['PATH']}"))
        finally:
            lock.unlink()
        self.assertEqual(ran.returncode, 2, ran.stdout + ran.stderr)
        self.assertIn("no X server could start", ran.stderr)


class Managing(unittest.TestCase):
    def test_a_window_manager_that_ends_before_it_announces_itself_is_started_again(self):
        work = Path(tempfile.mkdtemp(prefix="ui-audit-driver-"))
        # The first one ends at once; the second announces itself.
        (work / "openbox").write_text(f"#!/bin/sh\n[ -e {work}/tried ] || {{ touch {work}/tried; exit 1; }}\n"
                                      f"touch {work}/up\nsleep 30\n")
        (work / "xprop").write_text(f"#!/bin/sh\n[ -e {work}/up ] && echo 'window id # 0x1'\nexit 0\n")
        for tool in ("openbox", "xprop"):
            (work / tool).chmod(0o755)
        path = os.environ["PATH"]
        os.environ["PATH"] = f"{work}{os.pathsep}{path}"
        server = driver.XServer.__new__(driver.XServer)
        server.number, server.manager = 0, None
        try:
            server.manage(True)
            self.assertIsNone(server.manager.poll())
        finally:
            os.environ["PATH"] = path
            if server.manager is not None:
                server.manager.kill()
                server.manager.wait()


class Turning(unittest.TestCase):
    def test_a_server_is_taken_again_once_its_program_has_gone(self):
        gone = []
        servers = [driver.XServer.__new__(driver.XServer) for _ in range(2)]
        for number, server in enumerate(servers):
            server.number = number
            server.leaving = SimpleNamespace(gone=lambda number=number: gone.append(number))
        turns = driver.Turns(servers)
        self.assertEqual([turns.next().free().number for _ in range(3)], [0, 1, 0])
        self.assertEqual(gone, [0, 1])


class Confirming(unittest.TestCase):
    def test_a_finding_holds_when_the_second_run_saw_it_whatever_its_measures(self):
        found = {"scene": ["contrast\twin\tlabel\t\"A\"\t1.9:1", "cut\twin\tkey\t\"B\"\t4 px"],
                 "scene/menu": ["overlap\twin\trow\t\"C\"\t3 px"], "scene/tip x": []}
        again = {"scene": ["contrast\twin\tlabel\t\"A\"\t2.1:1"]}
        kept, dropped = driver.confirmed(found, again)
        self.assertEqual(kept, {"scene": ["contrast\twin\tlabel\t\"A\"\t1.9:1"], "scene/menu": [], "scene/tip x": []})
        self.assertEqual(dropped, {"scene": ["cut\twin\tkey\t\"B\"\t4 px"], "scene/menu": ["overlap\twin\trow\t\"C\"\t3 px"],
                                   "scene/tip x": []})


def scene(name, steps):
    return SimpleNamespace(name=name, steps=[tuple(step) for step in steps])


class Ordering(unittest.TestCase):
    def test_earlier_times_are_read_from_what_an_earlier_run_wrote(self):
        path = Path(tempfile.mkdtemp(prefix="ui-audit-driver-")) / "timings.txt"
        self.assertEqual(driver.earlier_times(path), {})
        path.write_text("black\t1100x700\tmenu-bar\t31.8 s (start 1.1, wait 25.5)\n"
                        "silver\t1280x800\tsimple\t5.0 s\n"
                        "a line cut short\n"
                        "silver\t1280x800\tbroken\tsoon s\n")
        self.assertEqual(driver.earlier_times(path), {("black", "1100x700", "menu-bar"): 31.8,
                                                      ("silver", "1280x800", "simple"): 5.0})

    def test_the_longest_launches_go_first(self):
        short, long, tips = scene("short", [("key", "a")]), scene("long", [("key", "a")] * 12), scene(
            "tips", [("tips", "header/")])
        launches = [("silver", (1280, 800), s) for s in (short, long, tips)]
        cases = [
            ("by their steps, a tour of tips longest", {}, ["tips", "long", "short"]),
            ("by what they took before", {("silver", "1280x800", "short"): 90.0,
                                          ("silver", "1280x800", "tips"): 10.0}, ["short", "long", "tips"]),
        ]
        for name, times, order in cases:
            with self.subTest(name):
                self.assertEqual([s.name for _, _, s in driver.longest_first(launches, times)], order)


class FakeProgram:
    """A program whose deck holds keys with tips, side by side; a tip opens
    after the pointer has rested on its key for `wake` reads and lingers
    `linger` reads after the pointer left."""

    def __init__(self, keys, wake=2, linger=2):
        self.keys, self.wake, self.linger = keys, wake, linger
        self.over, self.rested, self.tip, self.lingering = None, 0, None, 0
        self.heard = []

    def element(self, i, name):
        return {"id": name, "visible": [100 * i, 0, 50, 20], "tip": "card"}

    def xdotool(self, display, *words):
        self.heard.append(words)
        if words[0] == "mousemove":
            x = int(words[-2])
            over = next((name for i, name in enumerate(self.keys) if 100 * i <= x < 100 * i + 50), None)
            if over != self.over and self.tip:
                self.lingering = self.linger
            self.over, self.rested = over, 0
        return True

    def probe(self, settle=0.0, windows_only=False):
        """The widgets a moment later; the windows alone hold none."""
        if self.tip and self.tip != "tip of " + str(self.over):
            self.lingering -= 1
            if self.lingering < 0:
                self.tip = None
        if self.over is not None and not self.tip:
            self.rested += 1
            if self.rested >= self.wake:
                self.tip = "tip of " + self.over
        return self.snapshot(windows_only=windows_only)

    def snapshot(self, settle=0.0, windows_only=False):
        elements = [] if windows_only else [self.element(i, k) for i, k in enumerate(self.keys)]
        windows = [{"title": "Orvelune", "elements": elements}]
        if self.tip:
            windows.append({"title": "", "popup": True, "tip_card": True, "elements": [{"text": self.tip}]})
        return {"windows": windows}

    def running(self):
        return True

    def stop(self):
        pass


class Walking(unittest.TestCase):
    def run_of(self, program, steps=(), only=None):
        run = driver.Run.__new__(driver.Run)
        run.args, run.display, run.size, run.only = SimpleNamespace(), 0, (1280, 800), only
        run.server = SimpleNamespace(number=0, leaving=None)
        run.scene = scene("scene", steps)
        run.spent = driver.Spent()
        run.spent.sleep = lambda seconds: None
        run.program, run.found, run.checking, run.toured = program, {}, [], set()
        run.work = Path(tempfile.mkdtemp(prefix="ui-audit-driver-"))
        (run.work / "program.log").write_text("")
        run.out = run.work / "out"
        run.checks = []

        def check(view, widgets, tips_only=False):
            if run.wanted(view):
                tips = [w["elements"][0]["text"] for w in widgets["windows"] if w.get("tip_card")]
                run.checks.append((view, tips))
                run.found[view] = []
        run.check = check
        self.xdotool = driver.xdotool
        driver.xdotool = program.xdotool
        return run

    def tearDown(self):
        driver.xdotool = self.xdotool

    def test_each_tip_is_checked_with_the_tip_that_opened_for_it(self):
        for linger in (0, 3):
            with self.subTest(linger=linger):
                program = FakeProgram(["a", "b", "c"], linger=linger)
                run = self.run_of(program)
                run.tour_tips(program.probe(), ["a", "b", "c"])
                self.assertEqual(run.checks, [("scene/tip a", ["tip of a"]), ("scene/tip b", ["tip of b"]),
                                              ("scene/tip c", ["tip of c"])])

    def test_a_list_scrolled_on_has_only_its_new_tips_looked_at(self):
        program = FakeProgram(["a", "b"])
        run = self.run_of(program, [("tips", "a"), ("scroll", "b", 4), ("tips", "a", "b")])
        run.play()
        self.assertEqual([view for view, _ in run.checks if "tip" in view], ["scene/tip a", "scene/tip b"])
        self.assertIn(("click", "--repeat", "4", "--delay", "40", "5"), program.heard)

    def test_a_tip_that_never_opens_is_a_finding(self):
        program = FakeProgram(["a"], wake=10 ** 6)
        run = self.run_of(program)
        clock = iter(range(0, 100, 1))
        monotonic = driver.time.monotonic
        driver.time.monotonic = lambda: next(clock)
        try:
            run.tour_tips(program.probe(), ["a"])
        finally:
            driver.time.monotonic = monotonic
        self.assertEqual(list(run.found), ["scene/tip a"])
        self.assertIn("no tip showed", run.found["scene/tip a"][0])

    def test_what_a_step_aims_at_is_read_from_the_widgets_after_the_step_before(self):
        for before in [[], [("key", "x")], [("capture", "one")], [("tips", "a")]]:
            with self.subTest(before=before):
                program = FakeProgram(["a", "b"])
                run = self.run_of(program, before + [("click", "b"), ("key", "y")])
                run.play()
                self.assertNotIn("scene", {view for view, found in run.found.items() if found})
                self.assertIn(("click", "1"), program.heard)
                self.assertEqual(program.heard[-1][:1], ("key",))

    def test_a_second_run_ends_with_the_last_view_it_confirms(self):
        cases = [
            ("a capture", [("key", "a"), ("capture", "one"), ("key", "b"), ("capture", "two"), ("key", "c")],
             {"scene/one"}, [("scene/one", [])], ["a"]),
            ("a tip", [("key", "a"), ("tips", "a", "b", "c"), ("key", "b")], {"scene/tip b"},
             [("scene/tip b", ["tip of b"])], ["a"]),
            ("the scene's end", [("key", "a"), ("capture", "one"), ("key", "b")], {"scene"}, [("scene", [])],
             ["a", "b"]),
        ]
        for name, steps, only, checks, keys in cases:
            with self.subTest(name):
                program = FakeProgram(["a", "b", "c"])
                run = self.run_of(program, steps, only)
                run.play()
                self.assertEqual(run.checks, checks)
                self.assertEqual([words[-1] for words in program.heard if words[0] == "key"], keys)

    def test_each_time_a_scene_expects_a_target_is_a_view_of_its_own(self):
        steps = [("expect", "a", "shown"), ("key", "x"), ("expect", "c", "shown"), ("expect", "a", "shown"),
                 ("key", "y")]
        for name, only, found, keys in [
            ("first run", None, {"scene/a shown": [], "scene/c shown": ["c"], "scene/a shown 2": [], "scene": []},
             ["x", "y"]),
            # Confirming the first time alone ends there, the second goes on.
            ("confirming", {"scene/c shown"}, {"scene/c shown": ["c"]}, ["x"]),
            ("confirming the second time", {"scene/a shown 2"}, {"scene/a shown 2": []}, ["x"]),
        ]:
            with self.subTest(name):
                program = FakeProgram(["a", "b"])
                run = self.run_of(program, steps, only)
                run.play()
                self.assertEqual({view: [line.split("\t")[2] for line in lines] for view, lines in run.found.items()},
                                 found)
                self.assertEqual([words[-1] for words in program.heard if words[0] == "key"], keys)


class Expecting(unittest.TestCase):
    def test_a_target_is_told_from_what_the_screen_shows_of_it(self):
        def key(name, **fields):
            return dict({"id": name, "visible": [0, 0, 20, 10]}, **fields)
        widgets = {"windows": [{"elements": [
            key("lit", on=True), key("dark", on=False), key("plain"), key("gave-way", visible=[0, 0, 0, 0], on=True),
            key("under", under_overlay=True), key("twice", visible=[0, 0, 0, 0], on=False), key("twice", on=True),
        ]}]}
        cases = [("lit", "on", None), ("lit", "off", "has its lamp on"), ("dark", "off", None),
                 ("dark", "on", "has its lamp off"), ("plain", "on", "tells no lamp"), ("plain", "shown", None),
                 ("gave-way", "gone", None), ("gave-way", "on", "is not on screen"), ("under", "gone", None),
                 ("missing", "shown", "is not on screen"), ("plain", "gone", "is on screen"), ("twice", "on", None),
                 ("twice", "off", "has its lamp on")]
        for target, state, wrong in cases:
            with self.subTest(target=target, state=state):
                self.assertEqual(driver.unlike(widgets, target, state), wrong)


class TipTargets(unittest.TestCase):
    def test_a_view_over_a_key_hides_its_tip_unless_it_lets_the_pointer_through(self):
        def key(name, **fields):
            return dict({"id": name, "tip": "card", "visible": [0, 0, 20, 10]}, **fields)
        widgets = {"windows": [{"elements": [
            key("stage/a"),
            key("stage/b", covered_by="chain/shades", pointer_through=True),
            key("stage/c", covered_by="sheet"),
            key("stage/d", under_overlay=True),
            key("stage/e", visible=[0, 0, 0, 0]),
            key("other/f"),
        ]}, {"popup": True, "elements": [key("stage/g")]}]}
        self.assertEqual([name for name, _ in driver.tip_targets(widgets, ["stage/"])], ["stage/a", "stage/b"])

    def test_a_key_over_the_same_place_as_the_holder_of_its_tip_is_one_visit(self):
        widgets = {"windows": [{"elements": [
            {"id": "source/header-help", "tip": "card", "visible": [0, 0, 90, 24], "parent": -1},
            {"id": "header/source", "tip": "card", "visible": [0, 0, 90, 24], "parent": 0},
            {"id": "header/source/lamp", "tip": "card", "visible": [4, 8, 8, 8], "parent": 0},
        ]}]}
        self.assertEqual([name for name, _ in driver.tip_targets(widgets, ["source/", "header/"])],
                         ["source/header-help", "header/source/lamp"])


class SlowKeys:
    """A program on a busy machine: it is handed each key sent `late` reads
    of its key count after the key was sent, or never with `late` None; it
    ends after `ends` reads when given."""

    def __init__(self, late, ends=None):
        self.late, self.ends = late, ends
        self.taken, self.waiting, self.reads = 0, [], 0

    def xdotool(self, display, *words):
        if words[0] == "key":
            self.waiting += [self.late] * len([w for w in words[1:] if not w.startswith("--")])
        return True

    def ask(self, name, probe=None):
        self.reads += 1
        if self.ends is not None and self.reads > self.ends:
            return None
        self.waiting = [None if n is None else n - 1 for n in self.waiting]
        while self.waiting and self.waiting[0] is not None and self.waiting[0] <= 0:
            self.waiting.pop(0)
            self.taken += 1
        return {"keys": self.taken}


class TakingKeys(unittest.TestCase):
    def launch(self, program):
        launch = driver.CrawlLaunch.__new__(driver.CrawlLaunch)
        launch.display, launch.program, launch.keys_taken = 0, program, 0
        launch.probes, launch.probe_seconds, launch.began = {}, 0.0, 0.0
        launch.spent = driver.Spent()
        launch.spent.sleep = lambda seconds: None
        launch.out = Path(tempfile.mkdtemp(prefix="ui-audit-keys-"))
        self.addCleanup(shutil.rmtree, launch.out, True)
        self.xdotool, driver.xdotool = driver.xdotool, program.xdotool
        self.addCleanup(setattr, driver, "xdotool", self.xdotool)
        return launch

    def test_a_key_is_done_with_once_the_program_has_it(self):
        for late, keys in [(1, ["Tab"]), (40, ["Tab"]), (25, ["shift+Tab", "Escape"])]:
            with self.subTest(late=late, keys=keys):
                program = SlowKeys(late)
                launch = self.launch(program)
                launch.key(*keys)
                self.assertEqual(program.taken, len(keys), "the keys are read after the program took them")
                launch.key("Return")
                self.assertEqual(program.taken, len(keys) + 1, "the count goes on from the last told")

    def test_a_key_no_window_had_or_a_program_that_ended_does_not_hold_the_crawl(self):
        wait = driver.crawler.KEY_WAIT
        driver.crawler.KEY_WAIT = 0.2
        self.addCleanup(setattr, driver.crawler, "KEY_WAIT", wait)
        for program, told in [(SlowKeys(None), True), (SlowKeys(1000, ends=3), False)]:
            with self.subTest(ends=program.ends):
                launch = self.launch(program)
                launch.key("Tab")
                self.assertEqual(program.taken, 0)
                log = launch.out / "crawl.log"
                self.assertEqual(log.exists() and "not taken" in log.read_text(), told)


if __name__ == "__main__":
    sys.exit(unittest.main())
