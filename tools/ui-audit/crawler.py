"""The focus crawl: from a way in (a scene's steps), Tab once round every view
the keyboard reaches and hold each stop to the interface's rules; press each
key with Return, then Space, and crawl what it opens in turn; Escape back out
of it.

The rules of one round (a name and role, a ring, inside its window, the
reading order, every control reached) are judged by the audit's checker over
what the round recorded (round.json and its crops); what a press did and
where Escape leaves the keys are judged here, as the crawl needs them to go
on.

A press that changes the view is put back as a person would: the key again
when it toggled, the choice lit before when it moved a choice, the undo key
when the model moved. When none does and the view crawled has gone, the
program is started again and the way to the view replayed.
"""

import json
import shutil
import threading
import time

# Roles of keys a press should act on.
KEY_ROLES = {"push button", "toggle button", "check box", "radio button", "page tab", "menu item", "link",
             "combo box"}
# Where the keys go into something that opened over the view.
LAYER_CONTEXTS = {"OvSheet", "OvPopover", "OvContextMenu", "SaveLookDialog", "ShortcutSheet"}
FOCUS_FILE = "focus.json"
STATE_FILE = "state.json"
# More stops than this to a round: Tab is caught in a loop.
MOST_STOPS = 400
# Seconds the program may take to be handed a key the crawl sent, on a busy
# machine: far above the slowest seen. The session's key() returns once the
# program has it (the hook counts the keys it takes), and only a key no
# window of the program had waits it out.
KEY_WAIT = 30.0
# Seconds a key the program has taken may take to show what it does, or to
# move the keys: what it does at once is there by then, and this leaves time
# for what comes a few turns of the event loop later (a window shown);
# only a key that does nothing waits it out.
PRESS_WAIT = 4.0
TAB_WAIT = 3.0
LATE_WAIT = 4.0
# A way of putting a change back that works shows at once: a wrong one is
# given up sooner than a key is.
RESTORE_WAIT = 3.0
# The interface is taken as settled once nothing but what moves on its own
# (a clock's beat) has changed for this long; a launch's previews being drawn
# may take much longer on a busy machine.
QUIET = 2.0
QUIET_LONGEST = 90.0
# Reads this far apart that agree: what a key did has settled; after this
# many, what still moves is taken as moving on its own.
SETTLE_GAP = 0.1
SETTLE_READS = 12


class Moving:
    """What changed on the screen with no key pressed (a clock's beat, a
    preview being drawn, a movie's time before it stopped): no sign of a
    press while it keeps moving, one again once it has been still a while."""

    def __init__(self, still_after=30.0):
        self.seen, self.still_after = {}, still_after

    def add(self, keys):
        now = time.monotonic()
        for key in keys:
            self.seen[key] = now

    def __contains__(self, key):
        at = self.seen.get(key)
        return at is not None and time.monotonic() - at < self.still_after

    def __iter__(self):
        return (key for key in list(self.seen) if key in self)

    def forget(self, keys):
        for key in keys:
            self.seen.pop(key, None)


class Claims:
    """What the crawls running side by side have taken on, per finish and
    size: each view is crawled and each key pressed by one of them."""

    def __init__(self):
        self.taken, self.lock = set(), threading.Lock()

    def claim(self, *key):
        with self.lock:
            if key in self.taken:
                return False
            self.taken.add(key)
            return True


# How far outside a stop its focus ring may reach.
RING_OUTSIDE = 3


def covers(mask, rect):
    """Whether the box `mask` holds all of where a ring round `rect` would
    lie (boxes as x, y, width, height)."""
    mx, my, mw, mh = mask
    x, y, w, h = rect
    o = RING_OUTSIDE
    return mx <= x - o and my <= y - o and x + w + o <= mx + mw and y + h + o <= my + mh


def stop_label(stop):
    name = ((stop.get("heard") or {}).get("name") or "").replace("\n", " ").replace("\t", " ")
    return f"{stop.get('id') or stop.get('class', '')} \"{name}\""


def is_key(stop):
    own = stop.get("own") or {}
    if own.get("role") in ("text", "slider", "dial", "spin button", "scroll bar"):
        return False
    return own.get("role") in KEY_ROLES or bool(stop.get("clicks"))


# Keys whose doing one press does not show in what the crawl reads: every
# look's preview drawn anew from the frame on screen (pictures, which the
# state does not read, and a minute or more to draw on a busy machine); a
# tap of the tempo, which sets it only with a next tap within two seconds
# and else moves the beat by less than one, seen or not as the beat falls.
# Pressed, and not judged by what shows.
NOT_TOLD_BY_ONE_PRESS = {"library/use-frame", "perform/toolbar-tap", "perform/tap", "perform/settings-tap"}

# Keys of one family (the rows of a list: looks, pads, destinations) are
# the same key over again: this many of each are pressed.
PRESSED_OF_A_FAMILY = 2


def families(stops):
    """Each stop's family: keys of one class and role whose ids differ only
    where a list numbers or names its rows ("look/builtin:VHS Tape/apply",
    "perform/set-strip/pads/pad-3"), or siblings under one path with only
    the last part of their ids their own."""
    def masked(stop):
        parts = [("*" if any(c.isdigit() or c in ": " for c in part) else part)
                 for part in (stop.get("id") or "").split("/")]
        return (stop.get("class"), (stop.get("own") or {}).get("role"), "/".join(parts))
    out = [masked(stop) for stop in stops]
    counts = {}
    for family in out:
        counts[family] = counts.get(family, 0) + 1
    by_parent = {}
    for at, stop in enumerate(stops):
        if counts[out[at]] == 1 and "/" in (stop.get("id") or ""):
            by_parent.setdefault((out[at][0], out[at][1], stop["id"].rsplit("/", 1)[0]), []).append(at)
    for (cls, role, parent), members in by_parent.items():
        if len(members) >= 4:
            for at in members:
                out[at] = (cls, role, parent + "/*")
    return out


def unavailable(stop):
    return "disabled" in (stop.get("own") or {}).get("states", [])


def chosen(stop):
    """A choice that is chosen already (the lit one of a row, the selected
    tab, page or look): pressed, it has nothing to do."""
    states = (stop.get("heard") or {}).get("states", [])
    return "selected" in states or (bool(stop.get("row")) and "checked" in states)


# ---- What a press did -------------------------------------------------------

class State:
    """What the screen shows, from the hook's state probe: each window, the
    overlays open in it, and each named element with what it shows."""

    def __init__(self, probe):
        self.probe = probe or {}
        self.shown = {}
        self.windows = {}   # title: the window
        self.stops = {}     # title: the handles Tab goes round
        self.stop_ids = {}  # title: each of those handles' element id
        for window in self.probe.get("windows", []):
            title = window.get("title", "")
            self.windows[title] = window
            self.stops[title] = window.get("stops", [])
            self.stop_ids[title] = dict(zip(self.stops[title], window.get("stop_ids", [])))
            self.shown[("window", title)] = (window.get("class"), window.get("popup"))
            if window.get("layout"):
                self.shown[("layout", title)] = window["layout"]
            for overlay in window.get("overlays", []):
                self.shown[("overlay", title, overlay.get("id") or overlay.get("class", ""))] = True
            for element, value in window.get("elements", {}).items():
                self.shown[(title, element)] = value
            for layer in window.get("layers", []):
                if layer.get("context") in LAYER_CONTEXTS:
                    self.shown[("layer", title, layer["id"])] = layer["context"]
        # What the program asked the desktop to open (a web page, a folder).
        for at, url in enumerate(self.probe.get("opened", [])):
            self.shown[("opened", str(at))] = url
        self.focus = self.probe.get("focus") or {}

    def ids(self, title):
        return {key[1].split("#")[0] for key in self.shown if len(key) == 2 and key[0] == title}

    def has(self, what):
        return what in self.shown

    def part(self, key, at):
        value = self.shown.get(key)
        parts = value.split("\x1f") if isinstance(value, str) else []
        return parts[at] if len(parts) > at else ""

    def flags(self, key):
        return self.part(key, 2)

    def setting(self, key):
        """What a stop is set to: its value and its lamp, lit choice and
        availability, or None when it is not there."""
        return (self.part(key, 1), self.flags(key)) if key in self.shown else None


def differences(before, after, volatile=()):
    """What shows differently in `after` than in `before`, leaving out what
    changes on its own (`volatile`)."""
    keys = set(before.shown) | set(after.shown)
    return sorted((k for k in keys if before.shown.get(k) != after.shown.get(k) and k not in volatile), key=str)


class Outcome:
    """What a key did: "opened" a window, an overlay or something over the
    view that took the keys (`what`, a key of State.shown saying which),
    "changed" what shows, or "nothing"."""

    def __init__(self, kind, what=None, changed=()):
        self.kind, self.what, self.changed = kind, what, list(changed)

    def name(self):
        if not self.what:
            return ""
        if self.what[0] == "window":
            return "the window " + (self.what[1] or "with no title")
        return self.what[-1]

    def __repr__(self):
        return f"Outcome({self.kind!r}, {self.what!r})"


def telling(keys, before, after, pressed=None):
    """Of the changed `keys`, those that tell what a press did: windows and
    overlays, stops come or gone or set otherwise, the pressed key itself,
    and what is not a stop (a message). Another stop's legend or picture
    changing (a look's preview drawn) is no sign of the press."""
    def stop(state, key):
        return "t" in state.flags(key)
    return [k for k in keys if k[0] in ("window", "overlay", "layer") or k == pressed or
            not (stop(before, k) or stop(after, k)) or before.setting(k) != after.setting(k)]


def outcome(before, after, volatile=(), pressed=None):
    """What a press did, from what shows before and after it; `pressed`:
    the State key of the stop pressed."""
    changed = telling(differences(before, after, volatile), before, after, pressed)
    for key in changed:
        if key[0] == "window" and after.has(key) and not before.has(key):
            return Outcome("opened", key, changed)
    for key in changed:
        if key[0] in ("overlay", "layer") and after.has(key) and not before.has(key):
            return Outcome("opened", key, changed)
    # The keys gone into something that was not there and holds them (an
    # entry opened in place).
    focus = after.focus
    title = focus.get("window", "")
    gained = set(focus.get("contexts", [])) - set(before.focus.get("contexts", []))
    if focus and focus.get("handle") != before.focus.get("handle") and focus.get("id") and \
            (title, focus["id"]) not in before.shown and gained & (LAYER_CONTEXTS | {"OvTextEditor"}):
        new = [a["id"] for a in focus.get("ancestors", []) if a.get("id") and (title, a["id"]) not in before.shown]
        return Outcome("opened", (title, new[-1] if new else focus["id"]), changed)
    if changed:
        return Outcome("changed", None, changed)
    return Outcome("nothing")


def what_matters(keys, before, after):
    """Of the changed `keys`, those the crawl must put back: windows,
    overlays and the stops Tab goes round (whether they are there, their
    values, lamps and lit choices); a message, or a key's legend that says
    what it just did, is left as it is."""
    return [k for k in keys if k[0] in ("window", "overlay", "layer") or
            (("t" in before.flags(k) or "t" in after.flags(k)) and before.setting(k) != after.setting(k))]


def describe(keys):
    """A few of the changed elements, for the log."""
    names = list(dict.fromkeys(k[-1] for k in keys if k[-1]))
    return ", ".join(names[:4]) + (f" and {len(names) - 4} more" if len(names) > 4 else "")


# ---- The crawl ---------------------------------------------------------------

class Round:
    """One Tab round of a view as recorded: its stops in order, each with
    the crops of the screen round it with the keys on it and elsewhere."""

    def __init__(self, view, folder):
        self.view, self.folder = view, folder
        self.stops, self.stuck = [], False
        # The stop outside the stops gone over that Tab took the keys to.
        self.left = None
        # What Tab changed where it did not move the keys.
        self.stepped = []
        folder.mkdir(parents=True, exist_ok=True)

    def json(self, screen, controls):
        return {"view": self.view, "screen": screen, "stuck": self.stuck, "stops": self.stops, "controls": controls}


class Crawl:
    """The crawl of one launch. `session` reads the program and acts on it
    (focus, state, widgets, key, sleep, restart, judge, log, folder,
    capture, generation); `claims` is shared by the launches of one finish
    and size; `depth`: how many presses deep what opens is crawled (None:
    all the way)."""

    def __init__(self, session, claims, depth=None):
        self.session, self.claims, self.depth = session, claims, depth
        self.found = []  # "view\tstop\trule\tdetail"
        self.rounds = 0
        # The way from the way in to the view crawled now: each opener's
        # stop, the key that opened it and a test of a State that it shows.
        self.path = []
        self.volatile = Moving()
        # Whether the last press opened a view no crawl had gone round.
        self.opened_new = False
        # The window the X server was last seen to give the keys to.
        self.keys_window = None
        # The stops the way in showed, by window and id, once settled: a
        # start again is the same view only once all of them are back.
        self.way_in = None

    # -- reading

    def focus(self, grabs=(), place=None):
        return self.session.focus(grabs, place)

    def state(self):
        probe = self.session.state()
        return None if probe is None else State(probe)

    def settle(self, before=None, until=None, wait=None):
        """The state once it has stopped changing; with `before`, once it
        differs from it (or `until` holds of it), or `wait` seconds on (a
        key's wait when None)."""
        limit = time.monotonic() + (PRESS_WAIT if wait is None else wait)
        now = self.state()
        while now is not None and before is not None and time.monotonic() < limit:
            if (until(now) if until else differences(before, now, self.volatile)):
                break
            self.session.sleep(0.05)
            now = self.state()
        for _ in range(SETTLE_READS):
            if now is None:
                return None
            self.session.sleep(SETTLE_GAP)
            again = self.state()
            if again is None:
                return None
            moved = differences(now, again, self.volatile)
            if not moved:
                return again
            if before is None:
                # Nothing was pressed: what moved, moves on its own.
                self.volatile.add(moved)
            now = again
        return now

    def quiet(self):
        """Waits until the interface has settled after a start: the previews
        of the looks drawn, and what keeps moving known for moving."""
        limit = time.monotonic() + QUIET_LONGEST
        last = self.state()
        calm_since, moves = time.monotonic(), {}
        while last is not None and time.monotonic() < limit:
            self.session.sleep(0.25)
            now = self.state()
            if now is None:
                return
            moved = differences(last, now, self.volatile)
            for key in moved:
                moves[key] = moves.get(key, 0) + 1
            self.volatile.add(key for key, n in moves.items() if n >= 3)
            if any(key not in self.volatile for key in moved):
                calm_since = time.monotonic()
            elif time.monotonic() - calm_since >= QUIET:
                return
            last = now

    def learn_volatile(self):
        """What changes on the screen with no key pressed (a clock, a meter,
        a preview still being drawn) is no sign of a press."""
        first = self.state()
        self.session.sleep(0.6)
        second = self.state()
        if first is not None and second is not None:
            self.volatile.add(differences(first, second))

    def moving_now(self, keys):
        """Of `keys`, taken as moving on its own, those seen moving still
        with no key pressed, over QUIET seconds and a few reads (a clock
        beats at least that often); None once the program has ended."""
        limit = time.monotonic() + QUIET
        last, moving, reads = self.state(), set(), 0
        while last is not None and (reads < 4 or time.monotonic() < limit) and len(moving) < len(keys):
            self.session.sleep(SETTLE_GAP)
            now = self.state()
            if now is None:
                return None
            moving |= {k for k in keys if last.shown.get(k) != now.shown.get(k)}
            last, reads = now, reads + 1
        return None if last is None else moving

    def add(self, view, stop, rule, detail):
        self.found.append(f"{view}\t{stop}\t{rule}\t{detail}")
        # In the log too, so that a crawl cut short still tells it.
        self.log(f"found: {view}\t{stop}\t{rule}\t{detail}")

    def log(self, text):
        self.session.log(text)

    # -- one round

    def walk_runs(self, view, order, within):
        """Tabs over each run of the stops `within` in Tab's `order` (a
        press brought them: a stage's controls, an undo key far away), from
        the stop before each; one round of them all, or None once the
        program has ended."""
        outside = [at for at, handle in enumerate(order) if handle not in within]
        if not outside or len(outside) == len(order):
            return self.walk(view, None, within)
        # Tab goes round: a run may go on past the last stop to the first.
        order = order[outside[0]:] + order[:outside[0]]
        round_, at = None, 1
        while at < len(order):
            if order[at] not in within:
                at += 1
                continue
            end = at
            while end < len(order) and order[end] in within:
                end += 1
            round_ = self.walk(view, str(order[at - 1]), set(order[at:end]), round_)
            if round_ is None:
                return None
            at = end
        return round_

    def walk(self, view, begin=None, within=None, into=None):
        """Tabs round the view from where the keys are (from the stop
        `begin` when given), recording each stop; with `within` (handles),
        only while the keys stay on those; `into`: a round the stops are
        added to. The round, or None once the program has ended."""
        if into is None:
            folder = self.session.folder / f"round-{self.rounds}"
            self.rounds += 1
            round_ = Round(view, folder)
        else:
            round_ = into
        start = self.focus(place=begin)
        if start is None:
            return None
        at_start = self.state()
        previous = start.get("focus")
        outside = 0
        if previous and within is not None and (begin is not None or previous["handle"] in within):
            # Where the keys are is the round's first stop: Tab's step from
            # there is read, the stop itself judged in its own view.
            round_.stops.append(dict(previous, generation=self.session.generation, run=True,
                                     boundary=previous["handle"] not in within))
            if within == {previous["handle"]}:
                # The one stop a press brought (an entry opened in place):
                # Tab would only take the keys out of it, which closes it.
                return round_
            if previous["handle"] in within:
                self.keep_crop(self.focus([("with", "focus")]) or {}, "with", round_, len(round_.stops) - 1,
                               previous)
        for _ in range(MOST_STOPS):
            grabs = [("with", "focus")]
            if round_.stops:
                grabs.append(("without", round_.stops[-1]["handle"]))
            self.session.key("Tab")
            now = self.wait_focus(previous["handle"] if previous else None, grabs)
            if now is None:
                return None
            stop = now.get("focus")
            if round_.stops:
                self.keep_without(now, round_, stop)
            if stop is None:
                break
            if previous is not None and stop["handle"] == previous["handle"]:
                if not round_.stops:
                    # Tab does not move the keys: the round is the one stop.
                    round_.stops.append(dict(stop, generation=self.session.generation))
                    round_.stuck = True
                # Where Tab steps through a row of choices instead (a
                # search's scopes), the keys reach that row.
                after = self.state()
                if at_start is not None and after is not None:
                    round_.stepped += [k[1].split("#")[0] for k in differences(at_start, after, self.volatile)
                                      if len(k) == 2 and k[0] != "window"]
                break
            if any(s["handle"] == stop["handle"] for s in round_.stops if not s.get("boundary")):
                break
            round_.stops.append(dict(stop, generation=self.session.generation))
            self.keep_crop(now, "with", round_, len(round_.stops) - 1, stop)
            previous = stop
            if within is not None:
                if stop["handle"] in within:
                    outside = 0
                    continue
                # A stop of the view around, gone round with that view:
                # here it stands only for where Tab went.
                round_.stops[-1]["boundary"] = True
                round_.left = round_.left or stop
                outside += 1
                # Tab may pass a stop or two on its way to those left.
                if outside > 3 or not within - {s["handle"] for s in round_.stops}:
                    break
        return round_

    def wait_focus(self, before, grabs):
        """The focus once a Tab has moved it from `before` and the screen
        round the stops has settled; the same focus at the deadline."""
        limit = time.monotonic() + TAB_WAIT
        now = self.focus(grabs)
        while now is not None and before is not None and self.handle(now) == before and time.monotonic() < limit:
            self.session.sleep(0.03)
            now = self.focus(grabs)
        # The hook reads each crop until two reads agree.
        return now

    @staticmethod
    def handle(focus):
        stop = (focus or {}).get("focus")
        return stop["handle"] if stop else None

    def keep_crop(self, focus, name, round_, index, stop_now):
        """The probe's crop `name` kept as the stop `index`'s picture with
        the keys on it ("with") or elsewhere ("without")."""
        grab = (focus.get("grabs") or {}).get(name)
        if not grab:
            return
        kept = f"stop-{index}-{name}.png"
        try:
            shutil.copy(self.session.capture / grab["file"], round_.folder / kept)
        except OSError:
            return
        record = round_.stops[index]
        entry = dict(grab, file=kept)
        if name == "with":
            record["with_keys"] = entry
            return
        record["without_keys"] = entry
        # The stop that has the keys now draws its own ring there.
        if stop_now and stop_now["handle"] != record["handle"]:
            x, y, w, h = stop_now["rect"]
            record["elsewhere"] = [[x - 6, y - 6, w + 12, h + 12]]

    def keep_without(self, focus, round_, stop_now):
        """The last stop's picture with the keys gone on to `stop_now`;
        where the ring that stop draws would lie over all of where the last
        one's does (an outline laid over its control, a sheet round its
        keys), the picture is read again with no ring drawn at all."""
        index = len(round_.stops) - 1
        record = round_.stops[index]
        self.keep_crop(focus, "without", round_, index, stop_now)
        # Where the last stop lies now: Tab may have scrolled it on.
        rect = (record.get("without_keys") or {}).get("rect")
        if not rect or not any(covers(mask, rect) for mask in record.get("elsewhere", [])):
            return
        bare = self.focus([("without", f"{record['handle']} bare")])
        if bare and (bare.get("grabs") or {}).get("without"):
            del record["elsewhere"]
            self.keep_crop(bare, "without", round_, index, None)

    def judge(self, round_, widgets, known=None):
        path = round_.folder / "round.json"
        screen = widgets.get("screen") if widgets else None
        path.write_text(json.dumps(round_.json(screen, controls_of(round_, widgets, known)), indent=1))
        self.found += self.session.judge(path)

    # -- a view and what it opens

    def crawl(self, view, level=0, present=None, begin=None, within=None, press=True, known=None, walked=None,
              order=None):
        """Walks the view's round and judges it, then presses its keys.
        `present`: whether the view still shows, from a State; `begin`,
        `within`: the round goes over the stops `within` from the one
        `begin`, those a press brought; `known`: the element ids shown
        before it. False once the crawl cannot go on."""
        if level == 0:
            self.quiet()
            if self.way_in is None:
                now = self.state()
                self.way_in = stop_ids(now) if now is not None else set()
        widgets = self.session.widgets()
        if widgets is None:
            return False
        if within is not None and order is not None:
            round_ = self.walk_runs(view, order, within)
        else:
            round_ = self.walk(view, begin, within)
        if round_ is None:
            return False
        self.judge(round_, widgets, known)
        self.log(f"{view}: {len(round_.stops)} stops")
        if walked is not None:
            walked(round_)
        if not press or (self.depth is not None and level >= self.depth):
            return True
        self.learn_volatile()
        start = self.state()
        if start is None:
            return False
        layers = {k for k in start.shown if k[0] in ("window", "overlay", "layer")}
        pressed, opening, restored = {}, {}, False
        for stop, family in zip(round_.stops, families(round_.stops)):
            if not is_key(stop) or unavailable(stop) or chosen(stop) or \
                    (within is not None and stop["handle"] not in within):
                continue
            # A family's keys are pressed on while each opens a view of its
            # own (the stages of a chain, the pages of a window).
            pressed[family] = pressed.get(family, 0) + 1
            if pressed[family] > PRESSED_OF_A_FAMILY and not opening.get(family, False):
                continue
            if not self.claims.claim("press", stop.get("window", ""), stop.get("id") or stop_label(stop)):
                continue
            now = self.state()
            if now is None:
                return False
            if not self.clear_layers(now, layers):
                return False
            now = self.state()
            if now is None:
                return False
            if present is not None and not present(now) and not self.back_to_view():
                self.log(f"{view}: lost, the rest of its keys left")
                return True
            if not restored and stop.get("id") and stop["id"] not in now.ids(stop.get("window", "")):
                # A press before left the view otherwise than it was: it is
                # taken from the start again, once.
                restored = True
                self.log(f"{view}: {stop_label(stop)} is gone from the view, taken again from the start")
                if not self.again(len(self.path)):
                    return False
            self.opened_new = False
            if not self.press(view, stop, level):
                return False
            opening[family] = self.opened_new
        return True

    def clear_layers(self, now, layers):
        """Closes what opened over the view since its keys began to be
        pressed and was not closed (a question that came late): each key is
        pressed on the view as it was."""
        for _ in range(3):
            extra = [k for k in now.shown if k[0] in ("window", "overlay", "layer") and k not in layers]
            if not extra:
                return True
            self.log(f"left open: {describe(extra)}, closed with Escape")
            self.session.key("Escape")
            now = self.settle(now)
            if now is None:
                return False
        return self.again(len(self.path))

    def place(self, stop):
        """The keys on `stop`, as Tab leaves them; False when it is gone."""
        if stop.get("generation") == self.session.generation and stop.get("handle") is not None:
            target = str(stop["handle"])
        elif stop.get("id"):
            target = "id:" + stop["id"]
        else:
            return False
        now = self.focus(place=target) or {}
        here = now.get("focus") or {}
        # The keys go to the window the X server gives them to, which the
        # window manager gives a window as asked: asked of it once for each
        # window the crawl comes to.
        window = (self.session.generation, here.get("window_handle"))
        if here.get("x11") and (now.get("active") != here.get("window_handle") or
                                (window != self.keys_window and self.session.x_focus() != here["x11"])):
            self.session.activate(here["x11"])
            now = self.focus() or {}
            here = now.get("focus") or {}
        self.keys_window = window
        return here.get("id") == stop.get("id") and (bool(stop.get("id")) or here.get("handle") == stop["handle"])

    def press(self, view, stop, level):
        """Presses `stop` with Return, then Space when Return did nothing,
        and judges what happened; False once the crawl cannot go on."""
        label = stop_label(stop)
        if not self.place(stop):
            self.log(f"{view}: {label} is not there to press")
            return True
        # What shows now: the press before it was settled and put back.
        before = self.state()
        if before is None:
            return False
        done, used = Outcome("nothing"), None
        pressed = (stop.get("window", ""), stop.get("id", ""))
        if "d" in before.flags(pressed):
            # A press before left it unavailable, and shown so (the movie
            # gone to its start for Previous frame).
            self.log(f"{view}: {label} is unavailable now, not pressed")
            return True
        # What is seen moving on its own still as the press is judged.
        moves = set()

        def told(state):
            return bool(telling(differences(before, state, self.volatile), before, state, pressed))
        for key in ("Return", "space", None):
            if key is not None:
                self.session.key(key)
            # What shows late on a busy machine is looked for once more
            # before a key is said to do nothing.
            after = self.settle(before, until=told, wait=PRESS_WAIT if key else LATE_WAIT)
            if after is None:
                # The key ended the program: a person sees that.
                self.log(f"{view}: {label} {key} ended the program")
                return self.again()
            done = outcome(before, after, self.volatile, pressed)
            masked = [k for k in differences(before, after) if k in self.volatile and k not in moves]
            if done.kind == "nothing" and masked:
                # What moved a while ago (a movie played by a press before,
                # a view being drawn as the crawl came to it) and stands
                # still now moves no more on its own: what the press changed
                # of it tells, before Space would press a toggle back.
                moving = self.moving_now(masked)
                if moving is None:
                    return self.again()
                self.volatile.forget(set(masked) - moving)
                self.volatile.add(moving)
                moves |= moving
                done = outcome(before, after, self.volatile, pressed)
            used = key or used
            if done.kind != "nothing":
                break
        self.log(f"{view}: {label} {used}: {done.kind} {done.name()} ({describe(done.changed)})")
        if done.kind == "nothing":
            # What did change, taken as moving on its own or as no sign of
            # the press: where to look when a key said to do nothing does.
            unread = differences(before, after)
            if unread:
                self.log(f"  beside it: {describe(unread)}")
            if "checked" in (stop.get("heard") or {}).get("states", []):
                # The choice that holds already, shown and heard so (a mode
                # key lit for the mode shown): pressed, it stays.
                return True
            if stop.get("id") in NOT_TOLD_BY_ONE_PRESS:
                return True
            self.add(view, label, "press", "Return and Space do nothing a person can see (no window, popover, "
                     "sheet, message or change), and it is not shown unavailable")
            return True
        if done.kind == "opened":
            return self.opened(view, stop, label, used, before, after, done, level)
        return self.changed(view, stop, label, used, before, after, done, level)

    def opened(self, view, stop, label, used, before, after, done, level):
        what = done.what
        inner = f"{view} › {stop.get('id') or label}"
        # The toolkit's own windows (a file dialog) are not the program's
        # views: Escape out of them is, all the same.
        own = what[0] != "window" or after.windows.get(what[1], {}).get("adopted", False)
        self.path.append((stop, used, lambda state: state.has(what)))
        try:
            if own and (self.depth is None or level + 1 <= self.depth) and self.claims.claim("view", what):
                self.opened_new = True
                # A window is gone round whole; what opened inside one, over
                # the stops it brought.
                within = None
                if what[0] != "window":
                    title = after.focus.get("window", "")
                    within = set(after.stops.get(title, [])) - set(before.stops.get(title, []))
                layer = what[0] == "overlay" or bool(set(after.focus.get("contexts", [])) & LAYER_CONTEXTS)

                def walked(round_):
                    # A popover, a menu or a sheet keeps the keys while open.
                    if layer and round_.left is not None and self.state_has(what):
                        self.add(inner, stop_label(round_.left), "order",
                                 f"Tab takes the keys out of {done.name()} to here, and it stays open behind them")
                        self.place(round_.stops[0])
                if not self.crawl(inner, level + 1, present=lambda state: state.has(what), within=within,
                                  known=None if within is None else before.ids(after.focus.get("window", "")),
                                  walked=walked):
                    return False
                if not self.state_has(what) and not self.back_to_view():
                    # What it opened was closed from inside: no Escape to try.
                    return True
                # Escape from where the keys were as it opened, not from
                # wherever the crawl inside left them.
                first = after.focus
                if first.get("handle") or first.get("id"):
                    self.place(dict(first, generation=self.session.generation if first.get("handle") else -1))
            return self.escape(view, stop, label, before, done)
        finally:
            self.path.pop()

    def state_has(self, what):
        now = self.state()
        return now is not None and now.has(what)

    def escape(self, view, stop, label, before, done):
        """Escape out of what `stop` opened: it closes and the keys come back
        to `stop`; then the view is as it was, or put back."""
        self.session.key("Escape")
        now = self.settle(before, until=lambda state: not state.has(done.what))
        if now is None:
            return self.again(len(self.path) - 1)
        if now.has(done.what):
            self.add(view, label, "escape", f"Escape does not close what it opened ({done.name()})")
            # Left open, it would lie over every stop still to press.
            return self.again(len(self.path) - 1)
        focus = now.focus
        if not self.back_on_opener(stop, focus, now):
            where = f"{focus.get('id') or 'an unnamed element'}" if focus else "nothing"
            window = focus.get("window", "")
            elsewhere = f" in {window}" if window and window != stop.get("window") else ""
            self.add(view, label, "escape",
                     f"Escape from what it opened ({done.name()}) leaves the keys on {where}{elsewhere}, not on it")
        return self.put_back(stop, None, before, now, done.changed, upto=len(self.path) - 1)

    def back_on_opener(self, stop, focus, now):
        """Whether the keys are back on `stop`, or, where what it opened
        took it away (a popover that closed as a window opened from it), on
        the opener of the view it was in."""
        def on(opener):
            return focus.get("handle") == opener.get("handle") or \
                (opener.get("id") and focus.get("id") == opener["id"])
        if on(stop):
            return True
        if stop.get("id") and stop["id"] in now.ids(stop.get("window", "")):
            return False
        return any(on(opener) for opener, _, _ in self.path[:-1])

    def changed(self, view, stop, label, used, before, after, done, level):
        """A key that changed the view where it is. The stops it brought are
        gone round and judged; when it lit itself (a page, a tab, a choice
        of what to show) their keys are pressed too, as a view of its own.
        Then it is put back."""
        title = stop.get("window", "")
        new = set(after.stops.get(title, [])) - set(before.stops.get(title, []))
        key = (title, stop["id"]) if stop.get("id") else None
        # Lit, selected or opened out: a page, a tab, a section. A key that
        # only made the undo key available brought no view.
        lit = key is not None and len(new) >= 2 and \
            any(f in after.flags(key) and f not in before.flags(key) for f in "cse")
        if new and self.claims.claim("view", title, stop.get("id") or label, "in place"):
            self.opened_new = True
            order = after.stops.get(title, [])
            inner = f"{view} › {stop.get('id') or label}"
            deeper = lit and (self.depth is None or level + 1 <= self.depth)

            def shows(state):
                return any(f in state.flags(key) for f in "cse")
            self.path.append((stop, used, shows if deeper else None))
            try:
                # A stop that was there before under another id (a pad
                # given a look) was gone round with the view.
                renamed = {i for h, i in after.stop_ids.get(title, {}).items() if h not in new}
                if not self.crawl(inner, level + 1, within=new, present=shows if deeper else None,
                                  press=deeper, known=before.ids(title) | renamed, order=order):
                    return False
            finally:
                self.path.pop()
            after = self.state()
            if after is None:
                return False
        return self.put_back(stop, used, before, after, done.changed)

    def put_back(self, stop, used, before, after, changed, upto=None):
        """`changed`: what the press changed, of which what matters is put
        back; the rest of the screen may have moved on its own meanwhile.
        `upto`: as for recover."""
        keys = what_matters(changed, before, after)

        def restored(state):
            return all(before.setting(k) == state.setting(k) for k in keys)

        if restored(after):
            return True
        for attempt in self.ways_back(stop, used, before, after):
            attempt()
            now = self.settle(after, until=restored, wait=RESTORE_WAIT)
            if now is None:
                return self.again(upto)
            if restored(now):
                return True
            after = now
        self.log(f"left changed: {describe([k for k in keys if before.setting(k) != after.setting(k)])}")
        return self.recover(upto)

    def ways_back(self, stop, used, before, after):
        ways = []
        own = (stop.get("window", ""), stop.get("id", ""))
        if used and stop.get("id") and before.setting(own) != after.setting(own):
            # It toggled itself: pressed again, it goes back.
            def again():
                if self.place(stop):
                    self.session.key(used)
            ways.append(again)
        # A choice moved: the one lit before, lit again.
        for key in what_matters(differences(before, after, self.volatile), before, after):
            if len(key) == 2 and key[0] != "window" and before.has(key) and after.has(key):
                was, now = before.flags(key), after.flags(key)
                if ("c" in was and "c" not in now) or ("s" in was and "s" not in now):
                    def choose(element=key[1].split("#")[0]):
                        if self.place({"id": element}):
                            self.session.key("Return")
                    ways.append(choose)
        ways.append(lambda: self.session.key("ctrl+z"))
        return ways

    def recover(self, upto=None):
        """The view left changed: the crawl goes on where the view is still
        there; else its opener is pressed again, and failing that the
        program starts again and takes the way back. `upto`: how many of the
        openers on the way lead to the view (all of them when None; one
        fewer when what the last opened was closed)."""
        level = len(self.path) if upto is None else upto
        now = self.state()
        if now is None:
            return self.again(level)
        shows = self.path[level - 1][2] if level > 0 else None
        if shows is None or shows(now) or self.reopen(level):
            return True
        return self.again(level)

    def reopen(self, level):
        """The view the first `level` openers lead to shown again by its
        opener, where that still stands in the view before it (a choice in
        a list closes the list)."""
        if level <= 0:
            return False
        stop, key, shows = self.path[level - 1]
        if shows is None or not self.place(stop):
            return False
        before = self.state()
        self.session.key(key)
        now = self.settle(before, until=shows)
        return now is not None and shows(now)

    def back_to_view(self):
        """The view crawled now, shown again after something closed it."""
        if self.reopen(len(self.path)):
            return True
        if not self.again():
            return False
        now = self.state()
        return now is not None and (not self.path or self.path[-1][2] is None or self.path[-1][2](now))

    def rebuilt(self):
        """Waits until the program started again shows every stop the way
        in showed the first time: a session it recovers, a movie it opens,
        may come into the view well after the view has stood still a
        while. False once the program has ended."""
        limit = time.monotonic() + QUIET_LONGEST
        while True:
            now = self.state()
            if now is None:
                return False
            # A key shown unavailable is there, out of Tab's way (the movie
            # stopped on its first frame this time).
            missing = {k for k in (self.way_in or set()) - stop_ids(now) if "d" not in now.flags(k)}
            if not missing:
                return True
            if time.monotonic() > limit:
                self.log(f"started again without {describe(sorted(missing))}")
                return True
            self.session.sleep(0.25)

    def again(self, upto=None):
        """The program started again, and the way back to the view the first
        `upto` openers lead to (all of them when None) taken as far as it
        goes: a view it cannot reach again is told lost where it is
        crawled. False when not even the way in can be taken."""
        want = len(self.path) if upto is None else upto
        self.log("started again: the way back to " + (stop_label(self.path[want - 1][0]) if want else "the way in"))
        if not self.session.restart() or not self.rebuilt():
            return False
        self.quiet()
        for stop, key, shows in self.path[:want]:
            if shows is None:
                # A press that brought stops without making a view of them.
                continue
            if not self.place(dict(stop, generation=-1)):
                self.log(f"replay: {stop_label(stop)} is not there")
                return True
            before = self.state()
            self.session.key(key)
            now = self.settle(before, until=shows)
            if now is None or not shows(now):
                self.log(f"replay: {stop_label(stop)} did not show its view again")
                return True
        return True


def stop_ids(state):
    """The stops Tab goes round in `state`, by window and id."""
    return {(title, i) for title, ids in state.stop_ids.items() for i in ids.values() if i}


def controls_of(round_, widgets, known=None):
    """The controls on screen in the round's window (inside the popover or
    menu the round goes round, when it does) that a person can click: each
    should be a stop of the round. `known`: element ids that were there
    before the press that brought the round, whose stops other rounds
    went over."""
    if not round_.stops or not widgets:
        return []
    first = round_.stops[0]
    title = first.get("window", "")
    for window in widgets.get("windows", []):
        if window.get("title") != title:
            continue
        # A round inside a popover or a menu: its panel bounds it.
        ancestors = {a.get("id") for a in first.get("ancestors", [])}
        panels = [e for e in window.get("elements", []) if e.get("surface") and e.get("id") in ancestors]
        scope = panels[0]["visible"] if panels else None
        # A key's legend is painted: an element of its own under the key's id.
        legends = {}
        for element in window.get("elements", []):
            if element.get("text") and element.get("id"):
                legends.setdefault(element["id"], element["text"])
        out = []
        for element in window.get("elements", []):
            if not element.get("interactive") or not element.get("enabled", True) or element.get("under_overlay"):
                continue
            # A scroll bar is the pointer's; the keys scroll a panel from
            # its stops.
            if element.get("role") == "scroll bar" or element.get("covered_by"):
                continue
            x, y, w, h = element.get("visible", [0, 0, 0, 0])
            if w < 4 or h < 4 or (known is not None and element.get("id", "") in known):
                continue
            if any(element.get("id", "").rsplit("/", 1)[0] == changed.rsplit("/", 1)[0] for changed in round_.stepped
                   if "/" in changed):
                continue
            if scope is not None:
                sx, sy, sw, sh = scope
                if not (sx <= x and sy <= y and x + w <= sx + sw and y + h <= sy + sh):
                    continue
            out.append({"id": element.get("id", ""), "class": element.get("class", ""), "rect": element["rect"],
                        "name": element.get("text") or legends.get(element.get("id"), "")})
        return out
    return []
