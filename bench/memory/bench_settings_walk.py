#!/usr/bin/env python3
"""Resident memory of the real window over a random walk of settings, a
movie playing: before the walk, as its last change is sent, and a minute
later with the interface idle. Each walk runs in a program of its own:

  agent   random in-range values of number settings, one distinct
          combination a call, through the agent server's set_settings
  osc     parameter changes through OSC (/orvelune/norm/KEY, random values)
  mixed   OSC packets of every kind: parameters by value, by position and by
          option name, switches, macros, the look amount, looks by name and
          next, undo and redo, bundles of several, unknown addresses and
          broken packets
  explore the agent's explore tool, Surprise me and Mutate in turn
  heaviest  the heaviest built-in look applied once (--heaviest-look)
  file    the settings of a saved look applied once (--look-file)

  bench_settings_walk.py [--app PATH] [--display N] [--walks agent,osc,mixed,explore,heaviest,file]
                         [--agent-settings 5000] [--osc-changes 50000]
                         [--mixed-packets 20000] [--explore-calls 1000 [--explore-interval 0.3]]
                         [--heaviest-look NAME] [--look-file PATH]
                         [--rate 1000] [--later 60] [--every 10]
                         [--rounds 1 [--pause 30]] [--seed 1] [--look NAME] [--keep-walk-settings]
                         [--settle 40] [--settle-builds 15 [--settle-builds-limit 240]]
                         [--ceiling MIB] [--json PATH] [--trace PATH [--trace-every 2]] [--heaptrack]

The display is taken as given (an Xvfb of the caller's, started here when
none serves it). The program starts on --look, and the walk waits until
no code has been compiled for --settle-builds seconds (the library's
thumbnails compile their looks' kernels, for minutes on a loaded machine).
After the walk (the "after" figure) the agent applies that look again, as a
person would go back to a look, and the figure a minute later says what the
walk left behind; with
--keep-walk-settings the walk's last settings stay on instead. Resident
memory is sampled every --every seconds of that minute; when the last look's
pipelines are still being built (a new compiled map each), the minute runs
from the last of them, and the bench says when that was. Each figure is the
process's VmRSS; beside it the number of
executable anonymous mappings (code the software device compiled) and the
peak resident size (VmHWM). Last, the program is sent SIGTERM and the time it
takes to end is the quit's.
"""
import argparse
import http.client
import json
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "preview"))
from bench_window import anonymous_holders  # noqa: E402
DEFAULT_APP = os.path.join(HERE, "..", "..", "build", "test", "bin", "orvelune")
# Long enough for the first look's pipelines and the library's thumbnails.
SETTLE_SECONDS = 40


def status_field(pid, name):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def compiled_maps(pid):
    count = 0
    try:
        with open(f"/proc/{pid}/maps") as f:
            for line in f:
                parts = line.split()
                if len(parts) == 5 and "x" in parts[1]:
                    count += 1
    except OSError:
        pass
    return count


def sample(pid):
    return {"rss": status_field(pid, "VmRSS"), "peak": status_field(pid, "VmHWM"), "compiled": compiled_maps(pid)}


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def anonymous_held(pid):
    """Resident MiB of the anonymous maps by what made them: code the
    software device compiled, the C library's arenas, and the rest (large
    blocks mapped on their own: textures, buffers, decoded frames)."""
    held = anonymous_holders(pid)
    return {"compiled_mib": held["compiled code"], "arenas_mib": held["C library arenas"],
            "large_mib": held["large blocks and the rest"]}


class Trace:
    """Samples the program every --trace-every seconds from the walk's start
    to its quit, each row the seconds since the walk's last change (negative
    while it runs), resident memory, the compiled maps and the anonymous
    maps' holders."""

    def __init__(self, path, pid, every):
        self.rows = []
        self.path = path
        self.pid = pid
        self.every = every
        self.ended = None
        self.started = time.monotonic()
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping.wait(self.every):
            self.rows.append({"since_start": round(time.monotonic() - self.started, 1), "load": load(),
                              **sample(self.pid), **anonymous_held(self.pid)})

    def stop(self):
        self.stopping.set()
        self.thread.join()
        ended = (self.ended or time.monotonic()) - self.started
        for row in self.rows:
            row["t"] = round(row["since_start"] - ended, 1)
        if self.path:
            with open(self.path, "w") as f:
                json.dump(self.rows, f, indent=1)


def make_clip(folder):
    clip = os.path.join(folder, "clip.mp4")
    if not os.path.exists(clip):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=1280x720:rate=30:duration=10", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                        clip], check=True)
    return clip


# ---- OSC -------------------------------------------------------------------

def osc_text(text):
    data = text.encode() + b"\0"
    return data + b"\0" * (-len(data) % 4)


def osc_message(address, *arguments):
    tags = ","
    payload = b""
    for a in arguments:
        if isinstance(a, bool):
            tags += "T" if a else "F"
        elif isinstance(a, int):
            tags += "i"
            payload += struct.pack(">i", a)
        elif isinstance(a, float):
            tags += "f"
            payload += struct.pack(">f", a)
        else:
            tags += "s"
            payload += osc_text(a)
    return osc_text(address) + osc_text(tags) + payload


def osc_bundle(*messages):
    body = b"".join(struct.pack(">i", len(m)) + m for m in messages)
    return osc_text("#bundle") + struct.pack(">Q", 1) + body


# ---- the agent ---------------------------------------------------------------

class Agent:
    def __init__(self, port):
        self.port = port
        self.connection = None
        self.id = 0

    def call(self, tool, arguments, timeout=120):
        self.id += 1
        body = json.dumps({"jsonrpc": "2.0", "id": self.id, "method": "tools/call",
                           "params": {"name": tool, "arguments": arguments}})
        for attempt in range(2):
            try:
                if self.connection is None:
                    self.connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
                self.connection.request("POST", "/mcp", body, {"Content-Type": "application/json"})
                answer = json.loads(self.connection.getresponse().read())
                return answer.get("result", {}).get("content", [{}])[0].get("text")
            except (OSError, http.client.HTTPException, ValueError):
                self.connection = None
                if attempt:
                    return None
        return None


def settings_table(agent):
    """Every setting the agent lists: key, type, range or options."""
    stages = json.loads(agent.call("list_settings", {}))["stages"]
    table = []
    for stage in stages:
        listed = agent.call("list_settings", {"group": stage["name"]})
        try:
            table += json.loads(listed)["settings"]
        except (TypeError, ValueError, KeyError):
            pass
    return table


# ---- the program ---------------------------------------------------------------

def descendant_running(root, app):
    """The process under `root` (or `root` itself) that runs `app`."""
    wanted = os.path.realpath(app)
    queue = [root]
    while queue:
        pid = queue.pop(0)
        try:
            if os.path.realpath(f"/proc/{pid}/exe") == wanted:
                return pid
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                queue += [int(child) for child in f.read().split()]
        except OSError:
            pass
    return None


class Program:
    def __init__(self, app, clip, display, home, agent_port, osc_port, look, heaptrack=None):
        for entry in os.listdir(home):
            if entry != ".cache":
                path = os.path.join(home, entry)
                shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
        env = dict(os.environ, DISPLAY=f":{display}", HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   QT_QPA_PLATFORM="xcb")
        self.log = open(os.path.join(home, "program.log"), "w")
        wrap = ["heaptrack", "-o", heaptrack] if heaptrack else []
        self.app = app
        self.process = subprocess.Popen([*wrap, app, "--open", clip, "--preset", look, "--mcp-test", str(agent_port), "--osc-test",
                                         str(osc_port), "--window-frame", "0,0,1280,800"], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.agent = Agent(agent_port)
        self.osc_port = osc_port

    def wait_ready(self, seconds=300):
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.process.poll() is None:
            if self.agent.call("get_status", {}, timeout=10) is not None:
                self.pid = descendant_running(self.process.pid, self.app)
                return self.pid is not None
            time.sleep(0.5)
        return False

    def quit(self, limit=120):
        """Seconds from SIGTERM to the program's end; None past `limit`."""
        started = time.monotonic()
        try:
            os.kill(self.pid, 15)
        except OSError:
            return None
        while time.monotonic() - started < limit:
            if self.process.poll() is not None or not os.path.exists(f"/proc/{self.pid}"):
                return time.monotonic() - started
            try:
                with open(f"/proc/{self.pid}/stat") as f:
                    if f.read().split(") ")[-1].startswith("Z"):
                        return time.monotonic() - started
            except OSError:
                return time.monotonic() - started
            time.sleep(0.05)
        return None

    def stop(self):
        # Killed, not quit: under heaptrack, what the teardown would free is
        # what it holds now.
        if getattr(self, "pid", None) and self.pid != self.process.pid:
            try:
                os.kill(self.pid, 9)
            except OSError:
                pass
            try:
                self.process.wait(timeout=600)
            except subprocess.TimeoutExpired:
                pass
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


class Ceiling(Exception):
    """The program passed the resident size the bench may let it reach on a
    shared machine."""


def check_ceiling(program, limit):
    rss = status_field(program.pid, "VmRSS")
    if limit and rss and rss > limit:
        raise Ceiling()


def agent_walk(program, count, rng, limit):
    """One number setting a call, each to a value never sent before."""
    numbers = [s for s in settings_table(program.agent)
               if s.get("type") == "number" and "min" in s and "max" in s and s["max"] > s["min"]]
    if not numbers:
        raise SystemExit("bench-settings-walk: the agent lists no number settings")
    refused = 0
    sent = 0
    try:
        for sent in range(1, count + 1):
            s = rng.choice(numbers)
            value = round(rng.uniform(s["min"], s["max"]), 6)
            answer = program.agent.call("set_settings", {"settings": {s["key"]: value}})
            if answer is None or "rror" in answer[:80]:
                refused += 1
            if program.process.poll() is not None:
                break
            if sent % 50 == 0:
                check_ceiling(program, limit)
    except Ceiling:
        return {"sent": sent, "refused": refused, "ceiling": True}
    return {"sent": sent, "refused": refused}


def explore_walk(program, count, interval, limit):
    """Surprise me and Mutate in turn, `interval` seconds apart."""
    refused = 0
    sent = 0
    try:
        for sent in range(1, count + 1):
            answer = program.agent.call("explore", {"mode": "surprise" if sent % 2 else "mutate"})
            if answer is None or "rror" in answer[:80]:
                refused += 1
            if program.process.poll() is not None:
                break
            if sent % 20 == 0:
                check_ceiling(program, limit)
            time.sleep(interval)
    except Ceiling:
        return {"sent": sent, "refused": refused, "ceiling": True}
    return {"sent": sent, "refused": refused}


def look_file_settings(path):
    with open(path) as f:
        settings = json.load(f)
    settings.pop("schema", None)
    return settings


def apply_once(program, arguments, tool="set_settings"):
    answer = program.agent.call(tool, arguments, timeout=120)
    return {"sent": 1, "refused": 0 if answer and "rror" not in answer[:80] else 1}


def osc_keys(program):
    table = settings_table(program.agent)
    numbers = [s["key"] for s in table if s.get("type") == "number"]
    choices = [(s["key"], s["options"]) for s in table if s.get("type") == "choice" and s.get("options")]
    switches = [s["key"] for s in table if s.get("type") == "bool"]
    return numbers, choices, switches


def send_paced(program, packets, rate, limit):
    out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    started = time.monotonic()
    sent = 0
    try:
        for packet in packets:
            out.sendto(packet, ("127.0.0.1", program.osc_port))
            sent += 1
            if sent % 50 == 0:
                ahead = sent / rate - (time.monotonic() - started) if rate else 0
                if ahead > 0:
                    time.sleep(ahead)
            if sent % 500 == 0:
                check_ceiling(program, limit)
    except Ceiling:
        return {"sent": sent, "ceiling": True}
    finally:
        out.close()
    return {"sent": sent}


def osc_walk(program, count, rng, rate, limit):
    numbers, _, _ = osc_keys(program)
    packets = (osc_message(f"/orvelune/norm/{rng.choice(numbers)}", rng.random()) for _ in range(count))
    return send_paced(program, packets, rate, limit)


MACROS = ["age", "quality", "glitch", "color", "glow", "curve", "scanlines", "loop", "bend", "footage", "tape"]
LOOKS = ["Living Room TV", "VHS Tape", "Clean Slate", "FM Signal", "Filmed CRT (Close-Up)", "Aperture-Grille TV"]


def mixed_packets(count, rng, numbers, choices, switches):
    def one():
        kind = rng.random()
        if kind < 0.35:
            return osc_message(f"/orvelune/norm/{rng.choice(numbers)}", rng.random())
        if kind < 0.50:
            return osc_message(f"/orvelune/param/{rng.choice(numbers)}", rng.uniform(-2, 5))
        if kind < 0.58 and choices:
            key, options = rng.choice(choices)
            return osc_message(f"/orvelune/param/{key}", rng.choice(options))
        if kind < 0.63 and switches:
            return osc_message(f"/orvelune/param/{rng.choice(switches)}", rng.randint(0, 1))
        if kind < 0.70:
            return osc_message(f"/orvelune/macro/{rng.choice(MACROS)}", rng.random())
        if kind < 0.73:
            return osc_message("/orvelune/amount", rng.random())
        if kind < 0.74:
            return osc_message("/orvelune/look", rng.choice(LOOKS))
        if kind < 0.75:
            return osc_message("/orvelune/look", float(rng.randint(1, 123)))
        if kind < 0.77:
            return osc_message("/orvelune/look/next", 1.0)
        if kind < 0.80:
            return osc_message(rng.choice(["/orvelune/undo", "/orvelune/redo"]), 1.0)
        if kind < 0.88:
            return osc_bundle(*(osc_message(f"/orvelune/norm/{rng.choice(numbers)}", rng.random())
                                for _ in range(rng.randint(2, 6))))
        if kind < 0.94:
            return osc_message(f"/orvelune/{rng.choice(['param', 'norm', 'nothing'])}/no{rng.randint(0, 1 << 30)}",
                               rng.random())
        # Broken: cut short, or noise.
        whole = osc_message(f"/orvelune/norm/{rng.choice(numbers)}", rng.random())
        return whole[:rng.randint(1, len(whole) - 1)] if rng.random() < 0.5 else rng.randbytes(rng.randint(1, 64))
    return (one() for _ in range(count))


def mixed_walk(program, count, rng, rate, limit):
    numbers, choices, switches = osc_keys(program)
    return send_paced(program, mixed_packets(count, rng, numbers, choices, switches), rate, limit)


def free_port(rng):
    for _ in range(100):
        port = rng.randint(20000, 60000)
        with socket.socket() as tcp, socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
            try:
                tcp.bind(("127.0.0.1", port))
                udp.bind(("127.0.0.1", port))
                return port
            except OSError:
                continue
    raise SystemExit("bench-settings-walk: no free port")


def run_walk(name, options, clip, home):
    rng = random.Random(options.seed)
    ports = random.Random()
    agent_port, osc_port = free_port(ports), free_port(ports)
    heaptrack = os.path.join(home, f"heaptrack-{name}") if options.heaptrack else None
    program = Program(options.app, clip, options.display, home, agent_port, osc_port, options.look, heaptrack)
    trace = None
    try:
        if not program.wait_ready():
            raise SystemExit(f"bench-settings-walk: the program did not answer ({home}/program.log)")
        time.sleep(options.settle)
        pid = program.pid
        # On a loaded machine the library's thumbnails may still be
        # compiling their looks' kernels, which would count as the walk's.
        quiet_since = time.monotonic()
        compiled = compiled_maps(pid)
        settle_end = time.monotonic() + options.settle_builds_limit
        while time.monotonic() - quiet_since < options.settle_builds and time.monotonic() < settle_end:
            time.sleep(1)
            now = compiled_maps(pid)
            if now != compiled:
                compiled = now
                quiet_since = time.monotonic()
        before = sample(pid)
        loads = [load()]
        trace = Trace(options.trace and f"{options.trace}-{name}.trace.json", pid, options.trace_every)
        started = time.monotonic()
        limit = options.ceiling
        rounds = []
        detail = {}
        for _ in range(options.rounds):
            if name == "agent":
                walked = agent_walk(program, options.agent_settings, rng, limit)
            elif name == "osc":
                walked = osc_walk(program, options.osc_changes, rng, options.rate, limit)
            elif name == "mixed":
                walked = mixed_walk(program, options.mixed_packets, rng, options.rate, limit)
            elif name == "explore":
                walked = explore_walk(program, options.explore_calls, options.explore_interval, limit)
            elif name == "heaviest":
                walked = apply_once(program, {"name": options.heaviest_look}, "apply_look")
            elif name == "file":
                walked = apply_once(program, {"settings": look_file_settings(options.look_file)})
            else:
                raise SystemExit(f"bench-settings-walk: no walk named {name}")
            for key, value in walked.items():
                detail[key] = detail.get(key, 0) + value if key != "ceiling" else value
            if walked.get("ceiling"):
                rounds.append(sample(pid))
                break
            if options.rounds > 1:
                # Once the frames have caught up with the round, on the look
                # it started on: what the round left behind.
                if not options.keep_walk_settings:
                    program.agent.call("apply_look", {"name": options.look}, timeout=60)
                time.sleep(options.pause)
            rounds.append(sample(pid))
        detail["rounds"] = rounds
        seconds = time.monotonic() - started
        after = sample(pid)
        if not options.keep_walk_settings and name not in ("heaviest", "file"):
            detail["look_again"] = program.agent.call("apply_look", {"name": options.look}, timeout=60)
        trace.ended = time.monotonic()
        # The interface idles meanwhile; sampled every --every seconds, and
        # every second for the highest point. The last look's pipelines may
        # still be building: each new compiled map marks one, and the
        # minute is counted again from the last (up to --later more).
        highest = after["rss"] or 0
        every = []
        begun = time.monotonic()
        last_build = None
        compiled = after["compiled"]
        since_build = []
        end = begun + options.later
        next_sample = begun + options.every
        while time.monotonic() < end and program.process.poll() is None:
            time.sleep(1)
            now = sample(pid)
            highest = max(highest, now["rss"] or 0)
            if now["compiled"] > compiled:
                last_build = time.monotonic() - begun
                since_build = []
                end = min(max(end, time.monotonic() + options.later), begun + 2 * options.later)
            compiled = max(compiled, now["compiled"])
            since_build.append(now["rss"] or 0)
            if time.monotonic() >= next_sample:
                every.append(now["rss"])
                next_sample += options.every
            if limit and highest > limit * 1.5:
                detail["ceiling"] = True
                break
        detail["last_build"] = last_build
        detail["after_build"] = {"first": since_build[0] if since_build else None,
                                 "highest": max(since_build, default=None),
                                 "last": since_build[-1] if since_build else None,
                                 "seconds": len(since_build)}
        later = sample(pid)
        loads.append(load())
        detail["loads"] = loads
        alive = program.process.poll() is None
        answered = program.agent.call("get_status", {}, timeout=30) is not None
        detail["every"] = every
        detail["quit_seconds"] = program.quit() if alive else None
    finally:
        if trace:
            trace.stop()
        program.stop()
    return {"walk": name, "seconds": seconds, "before": before, "after": after, "later": later,
            "highest_after": highest, "alive": alive, "answered": answered, **detail}


options_every = "10"


def built_line(result):
    after = result.get("after_build") or {}
    if result.get("last_build") is None:
        return "; no pipeline built after the end"
    if after.get("highest") is None:
        return f"; last pipeline built {result['last_build']:.0f} s after the end"
    return (f"; last pipeline built {result['last_build']:.0f} s after the end, the {after['seconds']} s after it "
            f"{after['first']:.0f} to {after['last']:.0f} MiB (highest {after['highest']:.0f})")


def describe(result):
    def mib(s):
        return f"{s['rss']:.0f} MiB ({s['compiled']} compiled maps)" if s["rss"] is not None else "gone"
    each = ""
    if len(result.get("rounds", [])) > 1:
        each = " (after each round: " + ", ".join(f"{r['rss']:.0f}" for r in result["rounds"]) + " MiB)"
    return (f"{result['walk']:>6}: {result['sent']} sent in {result['seconds']:.0f} s{each}; "
            f"before {mib(result['before'])}, after {mib(result['after'])}, "
            f"a minute later {mib(result['later'])}; highest after {result['highest_after']:.0f} MiB, "
            f"peak {result['later']['peak'] or 0:.0f} MiB; every {options_every} s after: "
            + ", ".join(f"{r:.0f}" for r in result.get("every", []) if r is not None)
            + built_line(result)
            + (f"; SIGTERM to end {result['quit_seconds']:.1f} s" if result.get("quit_seconds") is not None
               else "; the quit did NOT end within 120 s" if result["alive"] else "")
            + ("; load {:.0f} to {:.0f}".format(*result["loads"]) if result.get("loads") else "")
            + ("; STOPPED at the ceiling" if result.get("ceiling") else "")
            + ("" if result["alive"] else "; the program ENDED")
            + ("" if result["answered"] or not result["alive"] else "; the agent did NOT answer"))


def display_serves(display):
    with socket.socket(socket.AF_UNIX) as x:
        try:
            x.connect(f"/tmp/.X11-unix/X{display}")
            return True
        except OSError:
            return False


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", default=DEFAULT_APP)
    parser.add_argument("--display", type=int, default=80)
    parser.add_argument("--walks", default="agent,osc,mixed")
    parser.add_argument("--agent-settings", type=int, default=5000)
    parser.add_argument("--osc-changes", type=int, default=50000)
    parser.add_argument("--mixed-packets", type=int, default=20000)
    parser.add_argument("--rate", type=float, default=1000, help="OSC packets a second (0: as fast as they go)")
    parser.add_argument("--later", type=float, default=60)
    parser.add_argument("--every", type=float, default=10, help="seconds between the samples after the walk")
    parser.add_argument("--explore-calls", type=int, default=1000)
    parser.add_argument("--explore-interval", type=float, default=0.3)
    parser.add_argument("--heaviest-look", default="Soft Afterimage",
                        help="the built-in look whose frames take the most working memory")
    parser.add_argument("--look-file", help="a saved look whose settings the file walk applies")
    parser.add_argument("--rounds", type=int, default=1,
                        help="walks of that many changes one after another, resident memory after each "
                        "(the look applied again and --pause seconds after)")
    parser.add_argument("--pause", type=float, default=30, help="seconds between rounds")
    parser.add_argument("--look", default="Living Room TV", help="the look the program starts on and goes back to")
    parser.add_argument("--keep-walk-settings", action="store_true",
                        help="leave the walk's last settings on instead of applying the look again")
    parser.add_argument("--settle", type=float, default=SETTLE_SECONDS)
    parser.add_argument("--settle-builds", type=float, default=15,
                        help="then seconds without a new compiled map before the walk starts (0: none)")
    parser.add_argument("--settle-builds-limit", type=float, default=240,
                        help="the most seconds to wait for them")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--ceiling", type=float, default=8192,
                        help="MiB of resident memory past which the walk stops sending (0: none)")
    parser.add_argument("--json", help="where to write the figures")
    parser.add_argument("--trace", help="where to write every sample of each walk (PATH-WALK.trace.json)")
    parser.add_argument("--trace-every", type=float, default=2, help="seconds between the trace's samples")
    parser.add_argument("--heaptrack", action="store_true",
                        help="run each program under heaptrack, its recording left in the walk's home")
    options = parser.parse_args()
    global options_every
    options_every = f"{options.every:g}"

    work = os.path.join(tempfile.gettempdir(), f"orvelune-bench-settings-walk-{options.display}")
    os.makedirs(work, exist_ok=True)
    clip = make_clip(work)
    server = None
    if not display_serves(options.display):
        server = subprocess.Popen(["Xvfb", f":{options.display}", "-screen", "0", "1920x1200x24", "-nolisten",
                                   "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
    results = []
    try:
        for name in options.walks.split(","):
            home = os.path.join(work, f"home-{name}")
            os.makedirs(home, exist_ok=True)
            result = run_walk(name, options, clip, home)
            print(describe(result), flush=True)
            results.append(result)
    finally:
        if server:
            server.terminate()
            server.wait()
    if options.json:
        with open(options.json, "w") as f:
            json.dump({"app": options.app, "results": results}, f, indent=2)


if __name__ == "__main__":
    sys.exit(main())
