"""The focus crawl against a deck that answers as told: a row of keys Tab goes
round, each doing what the case says when pressed (nothing, toggling itself,
opening a popover of its own keys, ending the program), Escape closing the
popover. The crawl must go round every stop once, tell a key that does
nothing, put back what a press changed, crawl what opens and tell where
Escape leaves the keys."""
import json
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import crawler  # noqa: E402

# Waits cut short: the fake deck answers at once, and a key that does
# nothing would wait the whole deadline.
crawler.PRESS_WAIT = 0.05
crawler.RESTORE_WAIT = 0.05
crawler.TAB_WAIT = 0.05
crawler.LATE_WAIT = 0.05
crawler.QUIET = 0.0
crawler.QUIET_LONGEST = 0.5


class FakeDeck:
    """One window "Orvelune" of keys in a row; `does` says what each key's
    press does: "nothing", "toggle", "opens" (a popover of two toggles
    whose Escape gives the keys back to the opener, or to `escape_to`),
    "held" (the choice shown and heard checked, which a press keeps),
    "start" (the movie to its start: each "previous" key, which does
    nothing, is then shown unavailable, and stays so),
    "section" (lit, it shows two keys of its own after it, and an undo key
    at the row's end), "ends" (the program), "taps" (it moves the beat of a
    clock beside the keys). `boxes`: where a key lies other than in the
    row, by name. A crop read "bare" is read with no ring drawn. The clock
    beats on its own for the first `beats` reads of the screen, or for ever
    with `beats` None. Started again, the deck shows its first key alone for
    `late` reads (a session it recovers comes into the view later), and the
    keys `off_again` shown unavailable, out of Tab's way."""

    def __init__(self, does, escape_to=None, boxes=None, beats=0, late=0, off_again=()):
        self.does, self.escape_to, self.boxes = dict(does), escape_to, dict(boxes or {})
        self.beats, self.late = beats, late
        self.off_again, self.off = set(off_again), set()
        self.beat, self.reads, self.rebuilding = 0, 0, 0
        self.folder = Path(tempfile.mkdtemp(prefix="crawler-test-"))
        self.capture = self.folder / "capture"
        self.capture.mkdir()
        self.generation, self.restarts, self.rounds, self.logged = 0, 0, [], []
        self.start()

    def start(self):
        self.keys = list(self.does)
        self.lit, self.disabled = set(), set()
        self.popover = None  # the opener whose popover is open
        self.focused = None
        self.running = True
        self.handles = {name: n + 1 for n, name in enumerate(self.keys)}

    # The crawl's session.

    def order(self):
        if self.rebuilding > 0:
            return self.keys[:1]
        if self.popover:
            return [f"{self.popover}/popover/a", f"{self.popover}/popover/b"]
        out = []
        for name in self.keys:
            if name in self.off:
                continue
            out.append(name)
            if name in self.lit and self.does[name] == "section":
                out += [f"{name}/x", f"{name}/y"]
        return out + (["undo"] if len(out) > len(self.keys) else [])

    def handle(self, name):
        if name not in self.handles:
            self.handles[name] = len(self.handles) + 1
        return self.handles[name]

    def stop(self, name):
        x = 10 + 80 * (self.order().index(name) if name in self.order() else 0)
        box = self.boxes.get(name, [x, 30, 60, 24])
        return {"handle": self.handle(name), "id": name, "class": "Key", "window": "Orvelune", "window_handle": 100,
                "x11": 7, "rect": box, "shown": box,
                "own": {"role": "push button", "name": name, "states": []},
                "heard": {"role": "push button", "name": name,
                          "states": ["checkable", "checked"] if self.does.get(name) == "held" else []},
                "contexts": ["Orvelune"] + (["OvPopover"] if "/popover/" in name else []),
                "clicks": True, "ancestors": [{"id": f"{self.popover}/popover"}] if "/popover/" in name else []}

    def focus(self, grabs=(), place=None):
        if not self.running:
            return None
        if place is not None:
            place = str(place)
            name = place[3:] if place.startswith("id:") else next(
                (n for n, h in self.handles.items() if str(h) == place), None)
            if name in self.order():
                self.focused = name
        grabbed = {}
        for name, target in grabs:
            (self.capture / f"{name}.png").write_text(f"{target}-{self.focused}")
            handle = str(target).split(" ")[0]
            of = self.focused if handle == "focus" else next((n for n, h in self.handles.items() if str(h) == handle),
                                                             None)
            rect = self.stop(of)["rect"] if of else [0, 0, 1, 1]
            grabbed[name] = {"file": f"{name}.png", "crop": rect, "rect": rect}
        return {"focus": self.stop(self.focused) if self.focused else None, "active": 100, "grabs": grabbed}

    def state(self):
        if not self.running:
            return None
        elements = {name: f"{name}\x1f\x1f{'c' if name in self.lit else ''}{'d' if name in self.disabled else ''}t\x1f"
                    for name in self.order()}
        elements.update({name: f"{name}\x1f\x1fd\x1f" for name in self.off})
        self.reads += 1
        self.rebuilding -= 1
        if self.beats is None or self.reads <= self.beats:
            self.beat += 1
        elements["clock"] = f"Tempo\x1fBeat {self.beat % 4 + 1} of 4\x1f\x1f"
        if self.popover:
            elements.update({name: f"{name}\x1f\x1f\x1f" for name in self.keys})
        focus = self.stop(self.focused) if self.focused else {}
        return {"focus": focus,
                "windows": [{"handle": 100, "title": "Orvelune", "class": "Deck", "popup": False, "adopted": True,
                             "overlays": [{"id": f"{self.popover}/popover"}] if self.popover else [],
                             "elements": elements, "stops": [self.handle(n) for n in self.order()],
                             "stop_ids": self.order()}]}

    def widgets(self):
        return {"screen": [0, 0, 1280, 800], "windows": []} if self.running else None

    def key(self, name):
        if not self.running:
            return
        order = self.order()
        if name == "Tab":
            self.focused = order[(order.index(self.focused) + 1) % len(order)] if self.focused in order else order[0]
        elif name in ("Return", "space"):
            if "/popover/" in str(self.focused):
                self.lit ^= {self.focused}
                return
            does = self.does.get(self.focused)
            if does in ("toggle", "section"):
                self.lit ^= {self.focused}
            elif does == "taps":
                self.beat += 1
            elif does == "start":
                self.disabled |= {n for n, d in self.does.items() if d == "previous"}
            elif does == "opens":
                self.popover, self.opener = self.focused, self.focused
                self.focused = self.order()[0]
            elif does == "ends":
                self.running = False
        elif name == "Escape" and self.popover:
            self.popover = None
            self.focused = self.escape_to or self.opener

    def restart(self):
        self.restarts += 1
        self.generation += 1
        self.start()
        self.rebuilding, self.off = self.late, self.off_again
        return True

    def judge(self, path):
        self.rounds.append(json.loads(path.read_text()))
        return []

    def sleep(self, seconds):
        pass

    def log(self, text):
        self.logged.append(text)

    def activate(self, window):
        pass

    def x_focus(self):
        return 7


def crawl(deck, claims=None, depth=None):
    run = crawler.Crawl(deck, claims or crawler.Claims(), depth)
    run.crawl("crawl/test")
    return run


def rules(found):
    return sorted((line.split("\t")[1].split(" ")[0], line.split("\t")[2]) for line in found)


class Crawling(unittest.TestCase):
    def test_tab_goes_round_every_stop_once_with_the_screen_round_each(self):
        deck = FakeDeck({"a": "toggle", "b": "toggle", "c": "toggle"})
        crawl(deck, depth=0)
        stops = deck.rounds[0]["stops"]
        self.assertEqual([s["id"] for s in stops], ["a", "b", "c"])
        for stop in stops:
            self.assertIn("with_keys", stop, stop["id"])
            self.assertIn("without_keys", stop, stop["id"])
        # The picture with the keys elsewhere is taken while the next stop
        # has them, whose own ring is left out of it.
        self.assertEqual(stops[0]["elsewhere"], [[84, 24, 72, 36]])

    def test_a_stop_under_the_ring_of_the_next_is_pictured_with_no_ring_drawn(self):
        # Masking the next stop's ring would leave nothing of this one's to
        # see: an outline laid over its control, the last key of a sheet
        # that is a stop itself, Tab going round from it to the sheet.
        cases = [
            ("an outline over its control", {"a": "toggle", "outline": "toggle", "b": "toggle"},
             {"outline": [167, 30, 63, 24], "b": [170, 30, 60, 24]}, "outline"),
            ("a sheet's last key", {"sheet": "toggle", "a": "toggle", "b": "toggle"},
             {"sheet": [0, 0, 400, 120]}, "b"),
        ]
        for name, does, boxes, under in cases:
            with self.subTest(name):
                deck = FakeDeck(does, boxes=boxes)
                crawl(deck, depth=0)
                stops = {s["id"]: s for s in deck.rounds[0]["stops"]}
                self.assertEqual(set(stops), set(does))
                for id, stop in stops.items():
                    # The fake's crop tells how it was read: "TARGET-FOCUS".
                    read = (deck.folder / "round-0" / stop["without_keys"]["file"]).read_text()
                    self.assertEqual(read.split("-")[0].endswith(" bare"), id == under, f"{id}: {read}")
                    self.assertEqual("elsewhere" in stop, id != under, id)

    def test_a_key_that_does_nothing_is_found_and_what_a_toggle_did_is_put_back(self):
        deck = FakeDeck({"a": "toggle", "b": "nothing", "c": "toggle"})
        run = crawl(deck)
        self.assertEqual(rules(run.found), [("b", "press")])
        self.assertEqual(deck.lit, set(), "a toggle left lit")
        self.assertEqual(deck.restarts, 0)

    def test_a_key_whose_doing_shows_otherwise_is_no_key_that_does_nothing(self):
        # The choice that holds already; the previews drawn anew, which the
        # crawl does not read; a tap of the tempo, told only by the next.
        # Previous frame, which going to the start before left unavailable.
        for first in [{"a": "held"}, {"library/use-frame": "nothing"}, {"perform/toolbar-tap": "nothing"},
                      {"a": "start", "c": "previous"}]:
            with self.subTest(list(first)[-1]):
                run = crawl(FakeDeck(dict(first, b="nothing")))
                self.assertEqual(rules(run.found), [("b", "press")])

    def test_what_a_key_opens_is_crawled_and_escape_gives_the_keys_back(self):
        deck = FakeDeck({"a": "opens", "b": "toggle"})
        run = crawl(deck)
        self.assertEqual(run.found, [])
        self.assertEqual([[s["id"] for s in r["stops"]] for r in deck.rounds],
                         [["a", "b"], ["a/popover/a", "a/popover/b"]])
        self.assertIsNone(deck.popover)
        self.assertEqual(deck.lit, set(), "the popover's toggles left lit")

    def test_escape_that_leaves_the_keys_elsewhere_is_found(self):
        deck = FakeDeck({"a": "toggle", "b": "opens"}, escape_to="a")
        run = crawl(deck, depth=1)
        self.assertEqual(rules(run.found), [("b", "escape")])
        self.assertIn("leaves the keys on a, not on it", run.found[0])

    def test_the_stops_a_press_brings_are_gone_over_run_by_run_from_the_stop_before_each(self):
        # The undo key lies more stops away than Tab is followed out of a
        # run.
        deck = FakeDeck({"a": "section", "b": "nothing", "c": "nothing", "d": "nothing", "e": "nothing"})
        crawl(deck, depth=1)
        self.assertEqual(len(deck.rounds), 2)
        stops = deck.rounds[1]["stops"]
        self.assertEqual([s["id"] for s in stops if not s.get("boundary")], ["a/x", "a/y", "undo"])
        self.assertEqual([s["id"] for s in stops if s.get("run")], ["a", "e"])
        self.assertEqual(deck.lit, set(), "the section left open")

    def test_a_key_that_ends_the_program_starts_it_again_and_the_crawl_goes_on(self):
        # Started again, the view may stand still a while before what it
        # recovers comes: the keys after are pressed once it has.
        for late in (0, 30):
            with self.subTest(late=late):
                deck = FakeDeck({"a": "ends", "b": "nothing", "c": "opens"}, late=late)
                run = crawl(deck)
                self.assertEqual(deck.restarts, 1)
                self.assertEqual(rules(run.found), [("b", "press")])
                self.assertEqual([r["stops"][0]["id"] for r in deck.rounds], ["a", "c/popover/a"])
        # A key of the way in shown unavailable this time is back all the
        # same: the crawl does not wait for it.
        deck = FakeDeck({"a": "ends", "b": "nothing", "c": "nothing"}, off_again={"c"})
        run = crawl(deck)
        self.assertFalse([line for line in deck.logged if "without" in line], deck.logged)

    def test_what_moved_on_its_own_and_stands_still_now_tells_a_press(self):
        # The clock beat through the start (a movie played), then stopped:
        # the tap that moves it does something; on a clock that beats on,
        # a key that does nothing is found all the same.
        cases = [("stopped", 6, [("b", "press")]), ("beating on", None, [("a", "press"), ("b", "press")])]
        for name, beats, found in cases:
            with self.subTest(name):
                run = crawl(FakeDeck({"a": "taps", "b": "nothing"}, beats=beats))
                self.assertEqual(rules(run.found), found)

    def test_crawls_side_by_side_press_each_key_once(self):
        claims = crawler.Claims()
        first, second = FakeDeck({"a": "nothing", "b": "opens"}), FakeDeck({"a": "nothing", "b": "opens"})
        found = crawl(first, claims).found + crawl(second, claims).found
        self.assertEqual(rules(found), [("a", "press")])
        self.assertEqual(len(second.rounds), 1, "the popover crawled twice")


def state(elements, overlays=(), focus=None, stops=(), layers=(), opened=(), layout="60x24 60x24"):
    return crawler.State({"focus": focus or {}, "opened": list(opened), "windows": [
        {"title": "Orvelune", "class": "Deck", "overlays": [{"id": o} for o in overlays], "elements": elements,
         "stops": list(stops), "layers": [{"id": i, "context": c} for i, c in layers], "layout": layout}]})


class Telling(unittest.TestCase):
    def test_what_a_press_did_is_told_from_the_screen_before_and_after(self):
        key = {"handle": 1, "id": "save", "window": "Orvelune"}
        before = state({"save": "Save\x1f\x1ft\x1f", "status": "\x1f\x1f\x1fReady"}, focus=key)
        cases = [
            ("nothing", before, "nothing", None),
            ("a message", state({"save": "Save\x1f\x1ft\x1f", "status": "\x1f\x1f\x1fSaved."}, focus=key),
             "changed", None),
            ("a popover", state({"save": "Save\x1f\x1ft\x1f", "status": "\x1f\x1f\x1fReady"}, ["save/popover"],
                                focus=key), "opened", ("overlay", "Orvelune", "save/popover")),
            ("a sheet", state({"save": "Save\x1f\x1ft\x1f", "status": "\x1f\x1f\x1fReady", "sheet": "",
                               "sheet/name": "Name\x1f\x1ft\x1f"},
                              focus={"handle": 9, "id": "sheet/name", "window": "Orvelune",
                                     "ancestors": [{"id": "sheet"}], "contexts": ["Orvelune", "OvSheet"]},
                              layers=[("sheet", "OvSheet")]), "opened", ("layer", "Orvelune", "sheet")),
            ("an entry opened in place", state({"save": "Save\x1f\x1ft\x1f", "status": "\x1f\x1f\x1fReady",
                                                "save/editor": "Name\x1f\x1ft\x1f"},
                                               focus={"handle": 9, "id": "save/editor", "window": "Orvelune",
                                                      "ancestors": [{"id": "save"}],
                                                      "contexts": ["Orvelune", "OvTextEditor"]}),
             "opened", ("Orvelune", "save/editor")),
            ("a web page handed to the desktop", state({"save": "Save\x1f\x1ft\x1f", "status": "\x1f\x1f\x1fReady"},
                                                        focus=key, opened=["https://example.org/"]), "changed", None),
            ("the controls laid out larger", state({"save": "Save\x1f\x1ft\x1f", "status": "\x1f\x1f\x1fReady"},
                                                    focus=key, layout="72x30 72x30"), "changed", None),
            ("the keys on a row it added", state({"save": "Save\x1f\x1ft\x1f", "status": "\x1f\x1f\x1fReady",
                                                  "route/1": "Route\x1f\x1ft\x1f"},
                                                 focus={"handle": 9, "id": "route/1", "window": "Orvelune",
                                                        "contexts": ["Orvelune"]}), "changed", None),
        ]
        for name, after, kind, what in cases:
            with self.subTest(name):
                done = crawler.outcome(before, after)
                self.assertEqual((done.kind, done.what), (kind, what))

    def test_only_what_a_person_works_with_is_put_back(self):
        before = state({"copy": "Copy\x1f\x1ft\x1f", "knob": "Glow\x1f30\x1ft\x1f", "status": "\x1f\x1f\x1fReady"})
        after = state({"copy": "Copied\x1f\x1ft\x1f", "knob": "Glow\x1f40\x1ft\x1f", "status": "\x1f\x1f\x1fDone"})
        changed = crawler.differences(before, after)
        self.assertEqual([k[1] for k in crawler.what_matters(changed, before, after)], ["knob"])

    def test_a_choice_already_chosen_is_not_pressed(self):
        chosen = {"row": {"name": "Seam"}, "heard": {"states": ["checkable", "checked"]}}
        self.assertTrue(crawler.chosen(chosen))
        self.assertFalse(crawler.chosen(dict(chosen, heard={"states": ["checkable"]})))
        self.assertFalse(crawler.chosen({"heard": {"states": ["checked"]}}))


if __name__ == "__main__":
    sys.exit(unittest.main())
