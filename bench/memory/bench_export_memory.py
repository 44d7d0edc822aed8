#!/usr/bin/env python3
"""The highest resident memory of a movie export, against the 2 GiB the
whole process may hold, at each size, for the heavy look and the built-in
looks, from the command line and from the window:

  cli     orvelune --open CLIP --preset LOOK [--set ...] --export OUT, its
          whole run sampled (VmHWM)
  window  the window on the clip with the look, settled, then the agent's
          export tool; the peak counted from the export's start (the
          window's own start-up peak is cleared first)

Each row says whether the look was drawn at lower detail: the command line's
"Rendered at lower detail to save memory" on stderr, the window's
get_status export_detail.

  bench_export_memory.py [--app PATH] [--display N] [--modes cli,window]
                         [--sizes 640x360,1280x720,1920x1080,3840x2160]
                         [--looks heavy,builtin | --looks "Living Room TV,VHS Tape"]
                         [--codec prores|h264|hevc|prores4444] [--seconds 1]
                         [--settle 20] [--json PATH]

"heavy" is Living Room TV with in-range settings that take gigabytes
(HEAVY below); "builtin" every built-in look of the program's table. The
display is taken as given (an Xvfb of the caller's, started here when none
serves it).
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from bench_settings_walk import Program, display_serves, free_port, load, status_field  # noqa: E402

DEFAULT_APP = os.path.join(HERE, "..", "..", "build", "test", "bin", "orvelune")
PRESET_TABLE = os.path.join(HERE, "..", "..", "engine", "model", "src", "preset_table.cpp")
HEAVY = ("sensorResolution=4320,scanlines=1200,footageResolution=2160,feedback=0.9,feedbackMode=0,"
         "feedbackDepth=16,frameHold=8,echoTaps=24,carrier=0.92,carrierFrequency=5.66,carrierLumaFM=-2.08")
BUDGET_MIB = 2048
DRAWN_SMALLER = "Rendered at lower detail to save memory"
EXTENSIONS = {"prores": "mov", "prores4444": "mov", "h264": "mp4", "hevc": "mp4"}


def builtin_looks():
    names = []
    with open(PRESET_TABLE) as f:
        for line in f:
            m = re.match(r'^    \{"([^"]+)", "[A-Z][A-Za-z ]*",$', line.rstrip())
            if m and m.group(1) not in names:
                names.append(m.group(1))
    return names


def looks_for(option):
    looks = []
    for name in option.split(","):
        if name == "heavy":
            looks.append(("heavy", "Living Room TV", HEAVY))
        elif name == "builtin":
            looks += [(n, n, None) for n in builtin_looks()]
        elif name:
            looks.append((name, name, None))
    return looks


def make_clip(folder, size, seconds):
    clip = os.path.join(folder, f"clip-{size}-{seconds:g}.mp4")
    if not os.path.exists(clip):
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        f"testsrc2=size={size}:rate=30", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                        "-t", f"{seconds:g}", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                        clip], check=True)
    return clip


class Sampler:
    """The highest VmRSS of a process, read every 50 ms, beside its VmHWM."""

    def __init__(self, pid):
        self.pid = pid
        self.highest = 0
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping.wait(0.05):
            rss = status_field(self.pid, "VmRSS")
            if rss is None:
                return
            self.highest = max(self.highest, rss)

    def stop(self):
        self.stopping.set()
        self.thread.join()
        return max(self.highest, status_field(self.pid, "VmHWM") or 0)


def private_env(home):
    os.makedirs(home, exist_ok=True)
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local/share"))


def cli_export(options, clip, preset, settings, out, home):
    env = private_env(home)
    env.pop("DISPLAY", None)
    command = [options.app, "--open", clip, "--preset", preset, "--codec", options.codec, "--export", out]
    if settings:
        command[5:5] = ["--set", settings]
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    sampler = Sampler(process.pid)
    _, err = process.communicate()
    peak = sampler.stop()
    return {"peak": peak, "seconds": time.monotonic() - started, "status": process.returncode,
            "drawn_smaller": DRAWN_SMALLER in err, "error": err.strip()[-300:] if process.returncode else ""}


def window_export(options, clip, preset, settings, out, home):
    ports = random.Random()
    os.makedirs(home, exist_ok=True)
    program = Program(options.app, clip, options.display, home, free_port(ports), free_port(ports), preset)
    try:
        if not program.wait_ready():
            return {"peak": None, "error": "the window did not answer"}
        if settings:
            values = {}
            for pair in settings.split(","):
                key, value = pair.split("=")
                values[key] = float(value)
            program.agent.call("set_settings", {"settings": values})
        time.sleep(options.settle)
        before = status_field(program.pid, "VmRSS")
        with open(f"/proc/{program.pid}/clear_refs", "w") as f:
            f.write("5")  # VmHWM from here on
        sampler = Sampler(program.pid)
        started = time.monotonic()
        answer = program.agent.call("export", {"path": out, "codec": options.codec})
        status = {}
        while time.monotonic() - started < 3600:
            time.sleep(0.5)
            text = program.agent.call("get_status", {}, timeout=60)
            if text is None:
                continue
            status = json.loads(text)
            if "export_progress" not in status and time.monotonic() - started > 2:
                break
        peak = sampler.stop()
        written = os.path.exists(out)
        return {"peak": peak, "before": before, "seconds": time.monotonic() - started, "status": 0 if written else 1,
                "drawn_smaller": status.get("export_detail") == DRAWN_SMALLER,
                "error": "" if written else (status.get("export_failed") or answer or "")[:300]}
    finally:
        program.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", default=DEFAULT_APP)
    parser.add_argument("--display", type=int, default=81)
    parser.add_argument("--modes", default="cli,window")
    parser.add_argument("--sizes", default="640x360,1280x720,1920x1080,3840x2160")
    parser.add_argument("--looks", default="heavy")
    parser.add_argument("--codec", default="prores", choices=sorted(EXTENSIONS))
    parser.add_argument("--seconds", type=float, default=1)
    parser.add_argument("--settle", type=float, default=20, help="seconds the window rests before the export")
    parser.add_argument("--json", help="where to write the figures")
    options = parser.parse_args()

    work = os.path.join(tempfile.gettempdir(), f"orvelune-bench-export-memory-{options.display}")
    os.makedirs(work, exist_ok=True)
    server = None
    if "window" in options.modes and not display_serves(options.display):
        server = subprocess.Popen(["Xvfb", f":{options.display}", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
    results = []
    print(f"{'mode':6} {'size':>9} {'look':28} {'highest':>9} {'detail':>7} {'time':>7}  load", flush=True)
    try:
        for size in options.sizes.split(","):
            clip = make_clip(work, size, options.seconds)
            for name, preset, settings in looks_for(options.looks):
                for mode in options.modes.split(","):
                    home = os.path.join(work, f"home-{mode}")
                    out = os.path.join(work, f"out.{EXTENSIONS[options.codec]}")
                    if os.path.exists(out):
                        os.remove(out)
                    run = cli_export if mode == "cli" else window_export
                    result = {"mode": mode, "size": size, "look": name, "codec": options.codec, "load": load(),
                              **run(options, clip, preset, settings, out, home)}
                    results.append(result)
                    peak = result.get("peak")
                    mark = "" if peak is None or peak <= BUDGET_MIB else "  OVER 2 GiB"
                    failed = f"  FAILED: {result['error']}" if result.get("status") else ""
                    print(f"{mode:6} {size:>9} {name[:28]:28} {peak or 0:6.0f} MiB {'lower' if result.get('drawn_smaller') else 'whole':>7} "
                          f"{result.get('seconds', 0):6.0f} s  {result['load']:.0f}{mark}{failed}", flush=True)
    finally:
        if server:
            server.terminate()
            server.wait()
    over = [r for r in results if r.get("peak") and r["peak"] > BUDGET_MIB]
    print(f"{len(results)} exports, highest {max((r.get('peak') or 0 for r in results), default=0):.0f} MiB, "
          f"{len(over)} over 2 GiB, {sum(bool(r.get('drawn_smaller')) for r in results)} at lower detail")
    if options.json:
        with open(options.json, "w") as f:
            json.dump({"app": options.app, "results": results}, f, indent=2)


if __name__ == "__main__":
    sys.exit(main())
