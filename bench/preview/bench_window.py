#!/usr/bin/env python3
"""The real window under its own Xvfb, playing a generated 1280 x 720 clip
through a look at the default window size, and each figure against its goal:

  presented / submitted, pictures a second, submit-to-present, the interface
  thread's event latency while the picture renders and where the process's
  time goes, a knob's move to the first picture that shows it, the first
  picture after launch (warm), resident memory over the run and what holds
  it.

A third of the way into each run the bench drags a knob of the simple
panel (the pointer through xdotool) up and back down, a move every 0.1 s;
the program's statistics tell when each change of the look reached the
renderer and when the first picture showing it was presented. Each move is
split into where it waited (the picture under way, a tick, other GPU work
and pipeline builds, its own picture on the GPU, the way to the screen),
and counted in pictures: how many reached the screen from the change to
the first that shows it.

The interface thread's latency is the round trip of a window-manager ping:
the toolkit answers it from the interface thread's event loop, so while
that thread is busy or blocked the answer waits with every other event.

  bench_window.py [--app PATH] [--seconds N] [--preset NAME] [--runs N] [--display N]
                  [--compare PATH] [--json PATH] [--profile]
                  [--soak-minutes N [--sample-seconds S]] [--heaptrack]

--soak-minutes runs each program once for that long, the movie looping and
the library open, samples resident memory and what holds it every
--sample-seconds (30), and reports minute 3 and the last minute against the
memory goals: at most 1.2 GB at minute 3, and flat (within 5 %) after.

--heaptrack runs each program once more under heaptrack for --seconds,
stops it there at once, so that everything still allocated counts as held,
and tells the heap's blocks by what holds them: the software device's
textures and buffers, its pipelines, the decoder, the interface. Under
heaptrack the program runs several times slower, its pipelines' builds
most of all, so whatever waits behind a build shows larger than in a plain
run.

With --compare the two programs run alternately, --runs times each, so that
the load of a shared machine falls on both alike; the load is printed with
every run.
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import random
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_APP = os.path.join(HERE, "..", "..", "build", "test", "bin", "orvelune")
CLIP_SECONDS = 10
# Long enough for the library's first thumbnails to have compiled theirs.
WARM_SECONDS = 30


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def free_display():
    for _ in range(100):
        n = random.randint(40, 99)
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise SystemExit("bench-window: no free display between 40 and 99")


def nodes(tree):
    if isinstance(tree, dict):
        yield tree
        for child in tree.get("children", []):
            yield from nodes(child)
    elif isinstance(tree, list):
        for child in tree:
            yield from nodes(child)


class Dump:
    """Asks the program for its interface dump and reads it."""

    def __init__(self, process, path):
        self.process = process
        self.path = path

    def ready(self):
        # Until the program catches the signal, the signal would end it.
        try:
            with open(f"/proc/{self.process.pid}/status") as f:
                for line in f:
                    if line.startswith("SigCgt:"):
                        return bool(int(line.split()[1], 16) & (1 << 9))
        except OSError:
            pass
        return False

    def read(self, timeout=3.0):
        if not self.ready():
            time.sleep(0.1)
            return None
        before = os.stat(self.path).st_mtime_ns if os.path.exists(self.path) else 0
        self.process.send_signal(10)  # SIGUSR1
        end = time.monotonic() + timeout
        while time.monotonic() < end and self.process.poll() is None:
            if os.path.exists(self.path) and os.stat(self.path).st_mtime_ns != before:
                try:
                    with open(self.path) as f:
                        return list(nodes(json.load(f).get("windows", [])))
                except ValueError:
                    pass  # caught half written
            time.sleep(0.02)
        return None


# The knob the bench turns while the picture runs: the glow, which every
# look with a screen has. Its first move builds the pipelines of the look's
# new glow; the warming run turns it too, so that the driver has compiled
# them before, as after any earlier turn on the machine.
KNOB_ID = "simple/halo/knob"
# Its drag: this many moves of this many pixels, up and then back down,
# one every this many seconds.
KNOB_MOVES = 40
KNOB_STEP_PX = 3
KNOB_MOVE_SECONDS = 0.1


class KnobDrag:
    """Turns a knob of the simple panel by dragging it with the pointer, a
    move at a time, and keeps when each move was sent: the program's
    statistics tell when the look changed and when the first picture that
    showed it was presented, on the same clock."""

    def __init__(self, display, dump, start_after):
        self.env = dict(os.environ, DISPLAY=f":{display}")
        self.dump = dump
        self.start_after = start_after
        self.moves = []  # monotonic seconds, as each move had been sent
        self.done = False
        self.next_move = None
        self.sent = 0

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def step(self, elapsed, window):
        if self.done or window is None or elapsed < self.start_after or not shutil.which("xdotool"):
            return
        now = time.monotonic()
        if self.next_move is None:
            found = self.dump.read()
            if found is None:
                return
            rect = next((n["rect"] for n in found if n.get("id") == KNOB_ID and n.get("rect")), None)
            if rect is None:
                self.done = True
                return
            # The dump's places are the window's own.
            self.xdotool("mousemove", "--window", str(window), str(rect["x"] + rect["width"] // 2),
                         str(rect["y"] + rect["height"] // 2), "mousedown", "1")
            self.next_move = time.monotonic() + KNOB_MOVE_SECONDS
            return
        if now < self.next_move:
            return
        if self.sent == KNOB_MOVES:
            self.xdotool("mouseup", "1")
            self.done = True
            return
        dy = -KNOB_STEP_PX if self.sent < KNOB_MOVES // 2 else KNOB_STEP_PX
        # Taken before the move goes out: xdotool returns after the program
        # may already have taken the move, and a time taken then would pair
        # it with the change of the move after it.
        self.moves.append(time.monotonic())
        self.xdotool("mousemove_relative", "--", "0", str(dy))
        self.sent += 1
        self.next_move = now + KNOB_MOVE_SECONDS


def move_changes(moves, document):
    """For each move of the knob, when it was sent, when the look's change it
    made reached the renderer and when the first picture showing it was
    presented; a move that changed nothing within a second counts for none."""
    changes = sorted((c["changed"], c["presented"]) for c in (document or {}).get("look_changes", []))
    for sent in moves:
        change = next(((changed, shown) for changed, shown in changes if changed >= sent), None)
        if change is None or change[0] - sent > 1.0 or change[1] is None:
            continue
        yield sent, change[0], change[1]


def knob_latencies(moves, document):
    """For each move, from when it was sent to when the first picture
    showing its change was presented."""
    return [shown - sent for sent, _, shown in move_changes(moves, document)]


# A knob's move, from when it was sent to when the first picture showing
# it was presented, in the order the parts come: the first picture encoded
# after the change is the one that shows it.
MOVE_PARTS = [
    "to the renderer",
    "waiting for the picture under way",
    "waiting for a tick and the movie frame",
    "encoding the look",
    "committing",
    "behind other GPU work and pipeline builds",
    "the look on the GPU",
    "back to the interface thread",
    "on to the screen",
]


def move_breakdowns(moves, document):
    """Each move's latency in seconds and its parts (MOVE_PARTS), for the
    moves whose every time is known."""
    pictures = (document or {}).get("pictures", [])
    result = []
    for sent, changed, shown in move_changes(moves, document):
        index = next((i for i, p in enumerate(pictures) if p["encoding"] >= changed), None)
        if index is None:
            continue
        picture = pictures[index]
        times = [picture.get(k) for k in ("encoding", "committing", "committed", "gpu_start", "gpu_end", "heard")]
        if any(t is None for t in times) or times[-1] > shown:
            continue
        encoding, committing, committed, gpu_start, gpu_end, heard = times
        before = pictures[index - 1].get("heard") if index > 0 else None
        under_way = max(changed, min(before, encoding)) if before is not None and before > changed else changed
        stops = [sent, changed, under_way, encoding, committing, committed, gpu_start, gpu_end, heard, shown]
        result.append((shown - sent, [max(0.0, b - a) for a, b in zip(stops, stops[1:])]))
    return result


def move_line(breakdowns, share):
    """The mean parts (ms) of the moves at or past the `share` percentile of
    latency."""
    if not breakdowns:
        return None
    limit = percentile([latency for latency, _ in breakdowns], share)
    slow = [parts for latency, parts in breakdowns if latency >= limit]
    return {name: 1000 * statistics.mean(parts[i] for parts in slow) for i, name in enumerate(MOVE_PARTS)}, len(slow)


def pictures_to_move(moves, document):
    """For each move, the pictures presented from its change up to the first
    that shows it, that one included: 1 when it is the next picture, 2 when
    a picture already under way came first."""
    shown_times = sorted(f["presented_time"] for f in (document or {}).get("frames", []) if f.get("presented_time"))
    return [sum(1 for t in shown_times if changed < t <= shown) for _, changed, shown in move_changes(moves, document)]


def drag_gpu(moves, document):
    """The look's median GPU time (ms) over the pictures of the three
    seconds before the knob moved, while it moved, and the three seconds
    after: a move's pictures may cost more than the look's."""
    if not moves:
        return None
    spans = {"before": (moves[0] - 3, moves[0]), "while": (moves[0], moves[-1] + 0.2),
             "after": (moves[-1] + 0.2, moves[-1] + 3.2)}
    pictures = [p for p in (document or {}).get("pictures", []) if p.get("gpu_start") and p.get("gpu_end")]
    result = {}
    for name, (a, b) in spans.items():
        times = [1000 * (p["gpu_end"] - p["gpu_start"]) for p in pictures if a <= p["gpu_start"] < b]
        result[name] = statistics.median(times) if times else float("nan")
    return result


def make_clip(folder):
    clip = os.path.join(folder, "clip.mp4")
    if not os.path.exists(clip):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        f"testsrc2=size=1280x720:rate=30:duration={CLIP_SECONDS}",
                        "-c:v", "libx264", "-pix_fmt", "yuv420p", clip], check=True)
    return clip


class XEvent(ctypes.Structure):
    # The client-message member of the event union, padded to its size.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class Pinger:
    """The toolkit answers a ping to the root with substructure redirection
    as its mask, so the bench selects that and, with no window manager
    running, does a manager's part: it lets the program's windows map and
    move as they ask."""
    CLIENT_MESSAGE = 33
    MAP_REQUEST = 20
    CONFIGURE_REQUEST = 23
    SUBSTRUCTURE = (1 << 19) | (1 << 20)

    def __init__(self, display):
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(XEvent)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint]
        # The window goes away as the program quits; a ping to it then fails.
        handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore = handler(lambda display, error: 0)
        x.XSetErrorHandler(self.ignore)
        self.x = x
        self.dpy = x.XOpenDisplay(f":{display}".encode())
        if not self.dpy:
            raise SystemExit("bench-window: cannot open the display")
        self.root = x.XDefaultRootWindow(self.dpy)
        self.protocols = x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping = x.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        x.XSelectInput(self.dpy, self.root, self.SUBSTRUCTURE)
        self.fd = x.XConnectionNumber(self.dpy)
        self.sequence = 1
        self.reset()

    def reset(self):
        self.sent = {}
        self.latencies = []

    def send(self, window):
        event = XEvent()
        event.type = self.CLIENT_MESSAGE
        event.window = window
        event.message_type = self.protocols
        event.format = 32
        event.data[0] = self.ping
        event.data[1] = self.sequence
        event.data[2] = window
        self.sent[self.sequence] = time.monotonic()
        self.sequence += 1
        self.x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.dpy)

    def receive(self, timeout):
        readable, _, _ = select.select([self.fd], [], [], timeout)
        now = time.monotonic()
        while self.x.XPending(self.dpy):
            event = XEvent()
            self.x.XNextEvent(self.dpy, ctypes.byref(event))
            raw = ctypes.string_at(ctypes.addressof(event), 64)
            if event.type == self.MAP_REQUEST:
                self.x.XMapWindow(self.dpy, int.from_bytes(raw[40:48], "little"))
            elif event.type == self.CONFIGURE_REQUEST:
                left, top, width, height = (int.from_bytes(raw[i:i + 4], "little", signed=True)
                                            for i in (48, 52, 56, 60))
                self.x.XMoveResizeWindow(self.dpy, int.from_bytes(raw[40:48], "little"), left, top,
                                         max(1, width), max(1, height))
            elif (event.type == self.CLIENT_MESSAGE and event.message_type == self.protocols
                    and event.data[0] == self.ping):
                sent = self.sent.pop(event.data[1], None)
                if sent is not None:
                    self.latencies.append(now - sent)
        self.x.XFlush(self.dpy)

    def unanswered(self, now):
        return [now - sent for sent in self.sent.values()]


def main_window(display, pid):
    env = dict(os.environ, DISPLAY=f":{display}")
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                           capture_output=True, text=True).stdout.split()
    best, best_area = None, 0
    for window in found:
        shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                               capture_output=True, text=True).stdout
        fields = dict(line.split("=", 1) for line in shape.split() if "=" in line)
        area = int(fields.get("WIDTH", 0)) * int(fields.get("HEIGHT", 0))
        if area > best_area:
            best, best_area = int(window), area
    return best


def rss_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def smaps_regions(pid):
    """Each mapping of the process as (start, end, permissions, path, resident
    MiB); nothing when the process is gone."""
    region = None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                parts = line.split()
                if "-" in parts[0] and len(parts) >= 5 and ":" in parts[3]:
                    start, end = (int(v, 16) for v in parts[0].split("-"))
                    region = (start, end, parts[1], parts[5] if len(parts) >= 6 else "")
                elif parts[0] == "Rss:" and region:
                    yield (*region, int(parts[1]) / 1024)
                    region = None
    except OSError:
        return


def memory_holders(pid):
    """Resident memory by what is mapped: the heap (the software GPU's
    textures and the decoder's frames live there), anonymous maps, shared
    memory with the X server, and program code."""
    holders = {}
    for _, _, _, path, mib in smaps_regions(pid):
        if path == "[heap]":
            name = "heap"
        elif path == "":
            name = "anonymous maps"
        elif path.startswith("/dev/shm") or path.startswith("/SYSV") or path.startswith("/memfd"):
            name = "shared memory"
        elif ".so" in path or path.endswith("orvelune"):
            name = "code and libraries"
        elif path.startswith("["):
            name = "stacks and other"
        else:
            name = "files"
        holders[name] = holders.get(name, 0) + mib
    return holders


ARENA_SPAN = 64 << 20


def anonymous_holders(pid):
    """The anonymous maps split by what made them: the C library's
    per-thread arenas (each a 64 MiB-aligned span, holding small blocks:
    compiled pipelines' data, the toolkit's, the decoder's, and whatever
    they freed but the arena keeps), code compiled at run time (the software
    device's pipelines), and the rest: large blocks mapped on their own, as
    a software device's textures and buffers and the decoded frames are."""
    held = {"C library arenas": 0.0, "compiled code": 0.0, "large blocks and the rest": 0.0}
    for start, end, permissions, path, mib in smaps_regions(pid):
        if path:
            continue
        if "x" in permissions:
            held["compiled code"] += mib
        elif start % ARENA_SPAN == 0:
            # Neighbouring maps of the same kind are merged: past whole
            # arenas, the rest is something else.
            share = min(1.0, (end - start) // ARENA_SPAN * ARENA_SPAN / (end - start)) or 1.0
            held["C library arenas"] += mib * share
            held["large blocks and the rest"] += mib * (1 - share)
        else:
            held["large blocks and the rest"] += mib
    return held


def thread_times(pid):
    """CPU seconds by thread name; the interface thread has the process id."""
    times = {}
    ticks = os.sysconf("SC_CLK_TCK")
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                stat = f.read()
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            fields = stat[stat.rindex(")") + 2:].split()
            seconds = (int(fields[11]) + int(fields[12])) / ticks
            key = "interface thread" if tid == str(pid) else name
            times[key] = times.get(key, 0) + seconds
    except OSError:
        pass
    return times


def percentile(values, share):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def interface_profile(path):
    """Where the interface thread's time goes, from a perf recording of its
    processor samples and of each time it left the processor: running (its
    busiest functions), waiting for a core, idle in the event loop, or
    blocked, by the program's own frames that blocked it."""
    report = subprocess.run(["perf", "report", "-i", path, "--no-children", "--sort", "dso,sym", "--stdio",
                             "-g", "none"], capture_output=True, text=True).stdout
    rows = [line.strip() for line in report.splitlines() if line.strip() and not line.startswith("#")]
    script = subprocess.run(["perf", "script", "-i", path, "--no-inline", "-F", "time,event,ip,sym,dso"],
                            capture_output=True, text=True).stdout
    events = []  # (time, leaving the processor?, frames)
    for block in script.split("\n\n"):
        lines = [line.strip() for line in block.strip().splitlines()]
        if not lines or ":" not in lines[0]:
            continue
        try:
            when = float(lines[0].split(":")[0])
        except ValueError:
            continue
        frames = []
        for line in lines[1:]:
            parts = line.split(None, 1)
            if len(parts) == 2:
                symbol, _, dso = parts[1].rpartition(" (")
                frames.append((symbol, dso.rstrip(")")))
        events.append((when, "sched_switch" in lines[0], frames))
    spans = {"running": 0.0, "waiting for a core": 0.0, "idle in the event loop": 0.0, "blocked": 0.0}
    blocked = {}
    for (when, leaving, frames), following in zip(events, events[1:]):
        span = following[0] - when
        if not leaving:
            spans["running"] += span
            continue
        symbols = [symbol for symbol, _ in frames]
        if any("irqentry_exit" in s or "asm_sysvec" in s for s in symbols[:6]):
            spans["waiting for a core"] += span
            continue
        ours = [symbol for symbol, dso in frames if "orvelune" in os.path.basename(dso)
                and not symbol.startswith(("std::", "main", "[unknown]"))]
        loop = next((i for i, s in enumerate(symbols) if "g_main_context" in s or "QEventDispatcher" in s), None)
        first_ours = next((i for i, (s, d) in enumerate(frames) if s in ours), None)
        if loop is not None and (first_ours is None or loop < first_ours):
            spans["idle in the event loop"] += span
            continue
        spans["blocked"] += span
        # The innermost named frame past the C libraries says what it waited in.
        wait = next((s for s, d in frames if not s.startswith("[") and not d.startswith("[")
                     and not os.path.basename(d).startswith(("libc.", "libstdc++", "libpthread"))), "?")
        key = " < ".join(short(s) for s in ours[:3]) or "outside the program"
        key = f"{key} (in {short(wait)})"
        blocked[key] = blocked.get(key, 0.0) + span
    total = sum(spans.values()) or float("nan")
    summary = ", ".join(f"{name} {100 * seconds / total:.0f}%" for name, seconds in spans.items())
    where = [f"{1000 * seconds:7.0f} ms  {name}" for name, seconds in
             sorted(blocked.items(), key=lambda kv: -kv[1])[:8]]
    return {"summary": f"over {total:.1f} s: {summary}", "busiest": rows[:10], "blocked": where}


def short(symbol):
    """A function's name without its arguments or namespaces."""
    name = symbol.split("(")[0]
    return name.replace("orvelune::", "").replace("(anonymous namespace)::", "")


def run_once(app, clip, preset, seconds, display, home, pinger, profile=False, sample_every=1.0, on_sample=None,
             extra_env=None, knob=False):
    # Each run starts as the first after an install but for the caches: a
    # session left by the run before (the knob turned it) would open with
    # the offer to recover it.
    for entry in os.listdir(home):
        if entry != ".cache":
            path = os.path.join(home, entry)
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    stats = os.path.join(home, "stats.json")
    dump_path = os.path.join(home, "dump.json")
    if knob:
        extra_env = dict(extra_env or {}, ORVELUNE_QA_UI_DUMP=dump_path)
    env = dict(os.environ, DISPLAY=f":{display}", HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
               QT_QPA_PLATFORM="xcb", **(extra_env or {}))
    started = time.monotonic()
    process = subprocess.Popen([app, "--open", clip, "--preset", preset, "--stats-json", stats,
                                "--quit-after", str(seconds)], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pinger.reset()
    # A third of the way in, once the picture runs at its pace.
    drag = KnobDrag(display, Dump(process, dump_path), max(8.0, seconds / 3)) if knob else None
    window = None
    rss = []
    holders = {}
    anonymous = {}
    times = {}
    samples = []
    next_ping = next_sample = time.monotonic()
    recorder = None
    recording = os.path.join(home, "interface.perf")
    while process.poll() is None:
        now = time.monotonic()
        if profile and recorder is None and now - started > 5.0 and shutil.which("perf"):
            # Each switch away from the processor with its stack says where
            # the thread waited; the samples between say when it ran again.
            recorder = subprocess.Popen(["perf", "record", "-q", "-t", str(process.pid), "-o", recording,
                                         "--call-graph", "dwarf,12288", "-m", "1024", "-e", "cpu-clock/freq=199/",
                                         "-e", "sched:sched_switch", "--", "sleep", str(max(2, min(8, seconds // 2)))],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if window is None and now - started > 1.0:
            window = main_window(display, process.pid)
        if window is not None and now >= next_ping:
            pinger.send(window)
            next_ping = now + 0.05
        if now >= next_sample:
            value = rss_mib(process.pid)
            if value is not None:
                rss.append((now - started, value))
                holders = memory_holders(process.pid) or holders
                anonymous = anonymous_holders(process.pid)
                times = thread_times(process.pid) or times
                samples.append({"t": now - started, "rss": value, "holders": holders, "anonymous": anonymous})
                if on_sample:
                    on_sample(process, samples[-1])
            next_sample = now + sample_every
        if drag is not None:
            drag.step(now - started, window)
        pinger.receive(0.01)
        if now - started > seconds + 60:
            process.kill()
    # Pings still waiting as the program quit met its teardown, not the
    # picture; they are counted apart.
    waited = pinger.unanswered(time.monotonic())
    hot = []
    if recorder is not None:
        recorder.wait()
        hot = interface_profile(recording)
        os.remove(recording)
    try:
        with open(stats) as f:
            document = json.load(f)
    except (OSError, ValueError):
        document = None
    return {"document": document, "latencies": pinger.latencies, "unanswered": len(waited), "rss": rss,
            "holders": holders, "anonymous": anonymous, "times": times, "wall": time.monotonic() - started,
            "hot": hot, "samples": samples, "seconds": seconds, "knob_moves": drag.moves if drag else []}


def before_quit(result):
    """The memory samples taken before the program began to quit: one taken
    in its teardown reads memory already given back."""
    samples = result["samples"]
    first = (result["document"] or {}).get("launch_to_first_frame_ms")
    if first is None:
        return samples
    quit_at = first / 1000 + result["seconds"] - 1.0
    return [s for s in samples if s["t"] <= quit_at] or samples


def drag_interval(moves, presented):
    """The median interval between pictures presented while the knob moved:
    the glow the bench turns up makes each picture dearer than before."""
    if not moves:
        return float("nan")
    times = sorted(f["presented_time"] for f in presented if moves[0] <= f["presented_time"] <= moves[-1])
    gaps = [b - a for a, b in zip(times, times[1:])]
    return 1000 * statistics.median(gaps) if gaps else float("nan")


def figures(result):
    document = result["document"] or {}
    frames = document.get("frames", [])
    submitted = len(frames)
    presented = [f for f in frames if f.get("presented_time")]
    # Pictures never heard of were still on their way as the program quit.
    in_flight = sum(1 for f in frames if f.get("presented_time") is None)
    duration = document.get("duration_s") or float("nan")
    delays = [f["presented_time"] - f["submitted_time"] for f in presented]
    rss = result["rss"]
    at = lambda t: next((v for s, v in rss if s >= t), rss[-1][1] if rss else float("nan"))
    kept = before_quit(result)
    return {
        "submitted": submitted,
        "presented": len(presented),
        "in_flight": in_flight,
        "ratio": len(presented) / (submitted - in_flight) if submitted > in_flight else float("nan"),
        "fps": len(presented) / duration if duration else float("nan"),
        "delay_median_ms": 1000 * statistics.median(delays) if delays else float("nan"),
        "delay_p90_ms": 1000 * percentile(delays, 0.9),
        "latency_median_ms": 1000 * percentile(result["latencies"], 0.5),
        "latency_p95_ms": 1000 * percentile(result["latencies"], 0.95),
        "latency_max_ms": 1000 * max(result["latencies"], default=float("nan")),
        "pings": len(result["latencies"]),
        "unanswered": result["unanswered"],
        "first_presented_ms": document.get("launch_to_first_presented_ms"),
        "drawable_unavailable": document.get("counters", {}).get("drawable_unavailable"),
        "gpu_ms_median": statistics.median(document["gpu_ms"]) if document.get("gpu_ms") else float("nan"),
        "rss_5s_mib": at(5),
        "rss_end_mib": kept[-1]["rss"] if kept else float("nan"),
        "holders": kept[-1]["holders"] if kept else result["holders"],
        "anonymous": kept[-1]["anonymous"] if kept else result["anonymous"],
        "engine_memory": document.get("memory_bytes", {}),
        "gpu_work": document.get("gpu_work", {}),
        "cycle": picture_cycle(document),
        "duration_s": duration,
        "times": result["times"],
        "wall": result["wall"],
        "hot": result["hot"],
        "knob_ms": [1000 * v for v in knob_latencies(result.get("knob_moves", []), document)],
        "knob_moves": len(result.get("knob_moves", [])),
        "knob_parts": move_breakdowns(result.get("knob_moves", []), document),
        "drag_gpu_ms": drag_gpu(result.get("knob_moves", []), document),
        "knob_pictures": pictures_to_move(result.get("knob_moves", []), document),
        "drag_interval_ms": drag_interval(result.get("knob_moves", []), presented),
        "interval_ms": 1000 * duration / len(presented) if presented else float("nan"),
    }


# A preview picture's frame, from the interface thread hearing that the one
# before it was done to hearing that it is, in the order the parts come.
CYCLE_PARTS = [
    ("waiting for a tick", "heard_before", "tick"),
    ("movie frame and conversion", "tick", "encoding"),
    ("encoding the look", "encoding", "committing"),
    ("committing", "committing", "committed"),
    ("behind other GPU work", "committed", "gpu_start"),
    ("the look on the GPU", "gpu_start", "gpu_end"),
    ("back to the interface thread", "gpu_end", "heard"),
]


def picture_cycle(document):
    """Where a picture's interval goes: the median of each part of the
    frame over the pictures whose every time is known, and the median
    interval itself."""
    pictures = document.get("pictures", [])
    parts = {name: [] for name, _, _ in CYCLE_PARTS}
    intervals = []
    for before, picture in zip(pictures, pictures[1:]):
        times = dict(picture, heard_before=before.get("heard"))
        if any(times.get(key) is None for _, a, b in CYCLE_PARTS for key in (a, b)):
            continue
        # A tick before the last picture was heard did not wait for it.
        times["tick"] = max(times["tick"], times["heard_before"])
        intervals.append(times["heard"] - times["heard_before"])
        for name, a, b in CYCLE_PARTS:
            parts[name].append(max(0.0, times[b] - times[a]))
    if not intervals:
        return None
    return {"pictures": len(intervals), "interval_ms": 1000 * statistics.median(intervals),
            "parts_ms": {name: 1000 * statistics.mean(values) for name, values in parts.items()},
            "interval_mean_ms": 1000 * statistics.mean(intervals)}


LIVE_WORK = ("Orvelune engine", "Orvelune decode", "Orvelune present")


def device_shares(work, duration):
    """The share of the run the device spent on the live picture (its look,
    the movie frame's conversion, the present), on thumbnails, on anything
    else, and idle; a software device runs one command buffer at a time."""
    if not work or not duration or duration != duration:
        return {}
    seconds = {label: done["seconds"] for label, done in work.items()}
    live = {label.replace("Orvelune ", ""): seconds.get(label, 0.0) for label in LIVE_WORK}
    thumbnails = sum(v for label, v in seconds.items() if label.startswith("Orvelune thumbnail"))
    other = sum(seconds.values()) - sum(live.values()) - thumbnails
    return {"live pictures": sum(live.values()) / duration,
            "live parts": {name: value / duration for name, value in live.items()},
            "thumbnails": thumbnails / duration, "other": other / duration,
            "idle": max(0.0, 1 - sum(seconds.values()) / duration)}


def verdict(ok):
    return "meets" if ok else "MISSES"


def anonymous_line(held):
    return ", ".join(f"{name} {mib:.0f}" for name, mib in held.items())


def ours_line(memory):
    # What the program counts itself at its quit: the renderer's GPU memory
    # (a software device keeps it in the anonymous maps): textures idle in
    # the engine's pool, the largest frame's working textures, the
    # thumbnails' pool; and the C library's heap: small blocks in use, freed
    # ones it holds, large blocks mapped on their own.
    return ", ".join(f"{name.replace('_', ' ')} {bytes / 2**20:.0f}" for name, bytes in memory.items())


def report(label, f, seconds, load_before):
    interval_ms = 1000 / 12
    first = f["first_presented_ms"]
    print(f"{label}: {seconds} s, load {load_before}")
    print(f"  presented / submitted  {f['presented']} / {f['submitted']} - {f['in_flight']} in flight at the end"
          f" = {f['ratio']:.2f}"
          f"  goal >= 0.95: {verdict(f['ratio'] >= 0.95)}")
    print(f"  pictures a second      {f['fps']:.1f}  goal >= 12: {verdict(f['fps'] >= 12)}"
          f"  (engine GPU {f['gpu_ms_median']:.0f} ms median, drawable refused {f['drawable_unavailable']})")
    print(f"  submit to present      median {f['delay_median_ms']:.0f} ms, p90 {f['delay_p90_ms']:.0f} ms"
          f"  goal < {interval_ms:.0f} ms: {verdict(f['delay_median_ms'] < interval_ms)}")
    print(f"  interface latency      median {f['latency_median_ms']:.0f} ms, p95 {f['latency_p95_ms']:.0f} ms,"
          f" max {f['latency_max_ms']:.0f} ms over {f['pings']} pings"
          f" ({f['unanswered']} unanswered at the quit)"
          f"  goal p95 <= 50 ms: {verdict(f['latency_p95_ms'] <= 50)}")
    if f["knob_moves"]:
        knob, goal = f["knob_ms"], 2 * f["interval_ms"]
        p95 = percentile(knob, 0.95)
        print(f"  knob to picture        median {percentile(knob, 0.5):.0f} ms,"
              f" p95 {p95:.0f} ms over {len(knob)} of {f['knob_moves']} moves"
              f"  goal p95 <= two intervals ({goal:.0f} ms): {verdict(p95 <= goal)}"
              f"  (pictures {f['drag_interval_ms']:.0f} ms apart while it moved)")
        if f["knob_pictures"]:
            counts = f["knob_pictures"]
            within = sum(1 for n in counts if n <= 2)
            print(f"    pictures to a move     {within} of {len(counts)} moves in the next picture or the one after"
                  f" (next {counts.count(1)}, the one after {counts.count(2)}, later {len(counts) - within})")
        if f["drag_gpu_ms"]:
            gpu = f["drag_gpu_ms"]
            print(f"    the look on the GPU    {gpu['before']:.0f} ms before the knob moved, {gpu['while']:.0f} ms while,"
                  f" {gpu['after']:.0f} ms after (medians)")
        for title, share in (("all moves", 0.0), ("the slowest 5 %", 0.95)):
            line = move_line(f["knob_parts"], share)
            if line:
                parts, count = line
                print(f"    a move, {title} ({count}): " + ", ".join(f"{name} {ms:.0f}" for name, ms in parts.items())
                      + " (ms, averages)")
    print(f"  first picture          {first if first is None else round(first)} ms after launch"
          f"  goal <= 2000 ms warm: {verdict(first is not None and first <= 2000)}")
    growth = f["rss_end_mib"] - f["rss_5s_mib"]
    print(f"  resident memory        {f['rss_5s_mib']:.0f} MiB at 5 s, {f['rss_end_mib']:.0f} MiB at the end"
          f" ({growth:+.0f} MiB)  goal <= 1229 MiB at 3 min: {verdict(f['rss_end_mib'] <= 1229)}")
    held = ", ".join(f"{name} {mib:.0f}" for name, mib in sorted(f["holders"].items(), key=lambda kv: -kv[1]))
    print(f"    held by (MiB)        {held}")
    print(f"    anonymous maps (MiB) {anonymous_line(f['anonymous'])}")
    if f["engine_memory"]:
        print(f"    of which ours (MiB)  {ours_line(f['engine_memory'])}")
    if f["gpu_work"]:
        # One software device runs every queue's work in turn, so what else
        # it runs is time the live picture waits.
        work = sorted(f["gpu_work"].items(), key=lambda kv: -kv[1]["seconds"])
        spent = ", ".join(f"{label.replace('Orvelune ', '')} {done['seconds']:.1f} s ({done['count']})"
                          for label, done in work[:6])
        print(f"  GPU time by work       {spent} (seconds, buffers)")
        shares = device_shares(f["gpu_work"], f["duration_s"])
        if shares:
            live = ", ".join(f"{name} {100 * share:.0f}" for name, share in shares["live parts"].items())
            print(f"  the device's time      live pictures {100 * shares['live pictures']:.0f} % ({live}),"
                  f" thumbnails {100 * shares['thumbnails']:.0f} %, other {100 * shares['other']:.0f} %,"
                  f" idle {100 * shares['idle']:.0f} % of the {f['duration_s']:.0f} s")
    if f.get("cycle"):
        cycle = f["cycle"]
        parts = ", ".join(f"{name} {ms:.0f}" for name, ms in cycle["parts_ms"].items())
        print(f"  a picture's interval   {cycle['interval_mean_ms']:.0f} ms on average"
              f" (median {cycle['interval_ms']:.0f}) over {cycle['pictures']} pictures: {parts} (ms, averages)")
    busiest = sorted(f["times"].items(), key=lambda kv: -kv[1])[:6]
    wall = f["wall"]
    spent = ", ".join(f"{name} {100 * s / wall:.0f}%" for name, s in busiest)
    print(f"  CPU by thread          {spent} (of one core, over {wall:.0f} s)")
    if f["hot"]:
        print(f"  where the interface thread's time goes, {f['hot']['summary']}")
        print("    blocked in, longest first:")
        for row in f["hot"]["blocked"]:
            print(f"    {row}")
        print("    running in, busiest first:")
        for row in f["hot"]["busiest"]:
            print(f"    {row}")


# Whose a live block is, by the frames of its allocation's stack, first match
# first: a software device's texture or buffer is a block of the heap, and so
# is all a compiled pipeline keeps.
HEAP_HOLDERS = [
    ("textures and buffers", ("Device::newTexture", "Device::newBuffer", "detail::makeTexture", "detail::makeBuffer")),
    ("pipelines", ("VkPipeline_T", "newComputePipeline", "newRenderPipeline")),
    ("decoder", ("VideoDecoder", "PixelBuffer", "av_malloc", "avcodec_", "X420Converter")),
    ("interface", ("libQt6", "ov_ui::", "ov_views::")),
]


def heap_holders(recording):
    """The blocks still held when the recording stopped, by holder (MiB)."""
    text = subprocess.run(["heaptrack_print", "-f", recording, "--print-peaks", "0", "--print-allocators", "0",
                           "--print-temporary", "0", "--print-leaks", "1", "--peak-limit", "100",
                           "--sub-peak-limit", "1000000"], capture_output=True, text=True).stdout
    units = {"B": 1 / 2**20, "K": 1 / 1024, "M": 1, "G": 1024}
    held = {name: 0.0 for name, _ in HEAP_HOLDERS}
    held["other"] = 0.0
    block, frames = None, []

    def count():
        if block is None:
            return
        stack = "\n".join(frames)
        name = next((n for n, marks in HEAP_HOLDERS if any(m in stack for m in marks)), "other")
        held[name] += block

    # Each top entry is an allocating function; the entries under it, which
    # end in "from:", are its callers' stacks with what they hold.
    for line in text.splitlines():
        words = line.split()
        if len(words) >= 5 and words[1:3] == ["leaked", "over"]:
            count()
            size = words[0]
            block = None
            if line.endswith("from:") and size[-1] in units:
                block = float(size[:-1]) * units[size[-1]]
            elif line.endswith("from:"):
                block = float(size) * units["B"]
            frames = []
        else:
            frames.append(line)
    count()
    return held


def heaptrack_run(app, clip, preset, seconds, display, home):
    recording = os.path.join(home, "heap")
    env = dict(os.environ, DISPLAY=f":{display}", HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
               QT_QPA_PLATFORM="xcb")
    tracer = subprocess.Popen(["heaptrack", "-o", recording, app, "--open", clip, "--preset", preset], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    # Killed, not quit: what the teardown would free is what it holds now.
    found = subprocess.run(["pgrep", "-P", str(tracer.pid)], capture_output=True, text=True).stdout.split()
    for pid in found:
        try:
            if os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(app):
                os.kill(int(pid), 9)
        except OSError:
            pass
    try:
        tracer.wait(timeout=300)
    except subprocess.TimeoutExpired:
        tracer.kill()
    files = [os.path.join(home, f) for f in os.listdir(home) if f.startswith("heap.")]
    held = heap_holders(files[0]) if files else {}
    for f in files:
        os.remove(f)
    return held


SOAK_CHECK_S = 180
SOAK_FLAT_SHARE = 0.05


def soak(app, clip, preset, minutes, every, display, home, pinger):
    """One long run: resident memory and its holders every `every` seconds,
    printed as they come, and the library's tiles counted at minute 3 so the
    figure is known to be taken with the library open."""
    import bench_thumbnails  # the library's tiles; it imports this module
    dump_path = os.path.join(home, "dump.json")
    seen = {"tiles": None, "tries": 0}

    def on_sample(process, sample):
        if not sample["rss"]:
            return  # before the program has its memory
        held = ", ".join(f"{name} {mib:.0f}" for name, mib in
                         sorted(sample["holders"].items(), key=lambda kv: -kv[1]) if mib >= 1)
        t = int(sample["t"])
        print(f"  {t // 60:3d}:{t % 60:02d}  {sample['rss']:6.0f} MiB  ({held})  load {load()}")
        sys.stdout.flush()
        # A busy interface thread may miss the dump's moment: asked again at
        # the next few samples.
        if not seen["tiles"] and sample["t"] >= SOAK_CHECK_S and seen["tries"] < 4:
            seen["tries"] += 1
            try:
                found = Dump(process, dump_path).read(timeout=10.0) or []
            except OSError:
                found = []
            seen["tiles"] = len(bench_thumbnails.tiles(found))

    result = run_once(app, clip, preset, minutes * 60, display, home, pinger, sample_every=every,
                      on_sample=on_sample, extra_env={"ORVELUNE_QA_UI_DUMP": dump_path})
    result["tiles"] = seen["tiles"]
    return result


def soak_report(label, result, minutes, load_before):
    samples = before_quit(result)
    at_check = next((s for s in samples if s["t"] >= SOAK_CHECK_S), None)
    last = samples[-1] if samples else None
    document = result["document"] or {}
    print(f"{label}: soak of {minutes} min, load {load_before} at the start, {load()} at the end")
    if at_check is None or last is None:
        print("  the run ended before minute 3")
        return {}
    tiles = result["tiles"]
    print(f"  library                {tiles or 'no'} tiles shown from minute 3"
          f"{'' if tiles else '  (NOT OPEN: the figures do not count)'}")
    frames = document.get("frames", [])
    duration = document.get("duration_s") or float("nan")
    print(f"  movie                  {len(frames)} pictures over {duration:.0f} s"
          f" ({len(frames) / duration:.1f} a second), looping a {CLIP_SECONDS} s clip")
    print(f"  resident memory        {at_check['rss']:.0f} MiB at minute {at_check['t'] / 60:.1f}"
          f"  goal <= 1229 MiB: {verdict(at_check['rss'] <= 1229)}")
    change = (last["rss"] - at_check["rss"]) / at_check["rss"]
    print(f"                         {last['rss']:.0f} MiB at minute {last['t'] / 60:.1f}, {100 * change:+.1f} %"
          f" since minute 3  goal within {100 * SOAK_FLAT_SHARE:.0f} %:"
          f" {verdict(abs(change) <= SOAK_FLAT_SHARE)}")
    for name in sorted(last["holders"], key=lambda n: -last["holders"][n]):
        before = at_check["holders"].get(name, 0)
        print(f"    {name:<26} {before:6.0f} -> {last['holders'][name]:6.0f} MiB")
    for name, mib in last.get("anonymous", {}).items():
        before = at_check.get("anonymous", {}).get(name, 0)
        print(f"      {name:<24} {before:6.0f} -> {mib:6.0f} MiB")
    if document.get("memory_bytes"):
        print(f"    of which ours at the end (MiB)  {ours_line(document['memory_bytes'])}")
    return {"rss_minute_3_mib": at_check["rss"], "rss_end_mib": last["rss"], "change": change,
            "tiles": tiles, "samples": samples}


def main():
    parser = argparse.ArgumentParser(description="The real window's preview against its goals.")
    parser.add_argument("--app", default=DEFAULT_APP)
    parser.add_argument("--compare", help="a second program, run alternately with --app")
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--preset", default="Living Room TV")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--display", type=int, help="the Xvfb display to start (a free one between 40 and 99)")
    parser.add_argument("--json", help="write every run's figures here")
    parser.add_argument("--profile", action="store_true", help="record where the interface thread's time goes")
    parser.add_argument("--soak-minutes", type=int, help="one long run of each program for the memory goals")
    parser.add_argument("--sample-seconds", type=float, default=30, help="the soak's sampling interval")
    parser.add_argument("--heaptrack", action="store_true",
                        help="one more run of each program under heaptrack: what holds the heap's blocks")
    options = parser.parse_args()

    work = os.path.join(tempfile.gettempdir(), "orvelune-bench-window")
    os.makedirs(work, exist_ok=True)
    clip = make_clip(work)
    display = options.display or free_display()
    server = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    # One connection for the whole bench: only one client may redirect the root.
    pinger = Pinger(display)
    apps = [("app", options.app)] + ([("compare", options.compare)] if options.compare else [])
    results = []
    try:
        for label, app in apps:
            # A first run warms the caches of each program's home, as any
            # earlier start would: the software device keeps each kernel it
            # compiles at first use in the driver's shader cache there, the
            # thumbnails' as well as the live look's, and a run that compiled
            # them itself measured the compiling more than the picture.
            home = os.path.join(work, f"home-{label}-{os.getpid()}")
            shutil.rmtree(home, ignore_errors=True)
            os.makedirs(home)
            # It turns the knob too: the looks it passes through are kernels of
            # their own, which a first turn on a machine compiles.
            run_once(app, clip, options.preset, min(options.seconds, WARM_SECONDS), display, home, pinger,
                     knob=True)
        for run in range(0 if options.soak_minutes else options.runs):
            for label, app in apps:
                load_before = load()
                home = os.path.join(work, f"home-{label}-{os.getpid()}")
                f = figures(run_once(app, clip, options.preset, options.seconds, display, home, pinger,
                                     options.profile, knob=True))
                report(f"{label} run {run + 1} ({os.path.basename(app)})", f, options.seconds, load_before)
                results.append({"label": label, "app": app, "run": run + 1, "load": load_before, **f})
                sys.stdout.flush()
        for label, app in apps if options.heaptrack else []:
            if not shutil.which("heaptrack"):
                print("heaptrack is not installed (scripts/deps installs it)")
                break
            held = heaptrack_run(app, clip, options.preset, options.seconds, display,
                                 os.path.join(work, f"home-{label}-{os.getpid()}"))
            total = sum(held.values())
            print(f"{label} ({os.path.basename(app)}): heap blocks held after {options.seconds} s, {total:.0f} MiB"
                  f" (heaptrack): " + ", ".join(f"{name} {mib:.0f}" for name, mib in held.items()))
            sys.stdout.flush()
        for label, app in apps if options.soak_minutes else []:
            load_before = load()
            print(f"{label} ({os.path.basename(app)}): resident memory every {options.sample_seconds:.0f} s")
            result = soak(app, clip, options.preset, options.soak_minutes, options.sample_seconds, display,
                          os.path.join(work, f"home-{label}-{os.getpid()}"), pinger)
            f = soak_report(f"{label} ({os.path.basename(app)})", result, options.soak_minutes, load_before)
            results.append({"label": label, "app": app, "load": load_before, **f})
            sys.stdout.flush()
    finally:
        server.terminate()
        server.wait()
        for label, _ in apps:
            shutil.rmtree(os.path.join(work, f"home-{label}-{os.getpid()}"), ignore_errors=True)
    if options.json:
        with open(options.json, "w") as out:
            json.dump(results, out, indent=1)


if __name__ == "__main__":
    main()
