#!/usr/bin/env python3
"""The library's thumbnails in the real window under its own Xvfb, playing a
generated 1280 x 720 clip: when the tiles in view have their pictures, and
when every look has its own, each against its goal.

The program's interface dump (ORVELUNE_QA_UI_DUMP, written on SIGUSR1) tells
each tile's state: its value reads "Rendering preview" while it waits and
"Preview" once its picture is drawn. The bench reads the dump a few times a
second; once the tiles in view are done it shows every look (the browse
list's "All") and waits for the rest. Each run also tells when the first tile
was drawn and how many looks were drawn 10, 20, 30 and 60 s after the
library opened, which is the rate the thumbnails come at.

  bench_thumbnails.py [--app PATH] [--seconds N] [--size WxH] [--runs N]
                      [--warm SECONDS] [--cold] [--compare PATH]

A first run of each program shows every look once and so warms its pipeline
cache, which the measured runs keep. On a software device the driver compiles a kernel the first time
a frame runs it, which takes far longer than the render, and keeps what it
compiled in its shader cache (under the run's cache folder): each run says
how much that cache held as it started, and with --cold every run starts
without it, as the first start on a machine does.

With --compare the two programs run alternately, --runs times each, so that
the load of a shared machine falls on both alike.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_window  # noqa: E402  the clip, the display and the load

VISIBLE_GOAL = 3.0
ALL_GOAL = 30.0
# Seconds after the library opened at which the looks drawn so far are told.
MARKS = (10, 20, 30, 60)


def overlaps(a, b):
    return (a["x"] < b["x"] + b["width"] and b["x"] < a["x"] + a["width"] and
            a["y"] < b["y"] + b["height"] and b["y"] < a["y"] + a["height"])


def tiles(found):
    # The tile is the group "look/<id>"; its parts carry one more "/".
    return [n for n in found if n.get("role") == "group" and n.get("id", "").startswith("look/")
            and "/" not in n["id"][len("look/"):]]


def click(display, rect):
    x = rect["x"] + rect["width"] // 2
    y = rect["y"] + rect["height"] // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"],
                   env=dict(os.environ, DISPLAY=f":{display}"), check=False)


def shader_cache(cache):
    return os.path.join(cache, "mesa_shader_cache")


def shader_cache_size(cache):
    total = 0
    for folder, _, files in os.walk(shader_cache(cache)):
        total += sum(os.path.getsize(os.path.join(folder, f)) for f in files)
    return total


def environment(display, home, cache, dump_path):
    # The driver keeps no cache in a folder it would have to make itself.
    os.makedirs(shader_cache(cache), exist_ok=True)
    return dict(os.environ, DISPLAY=f":{display}", HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                XDG_CACHE_HOME=cache, XDG_DATA_HOME=os.path.join(home, ".local/share"), QT_QPA_PLATFORM="xcb",
                ORVELUNE_QA_UI_DUMP=dump_path, MESA_SHADER_CACHE_DIR=shader_cache(cache))


def warm(app, clip, display, home, cache, seconds, size):
    """A first run that shows every look's tile, as an earlier start that
    browsed the library did: the library's own device runs kernels the live
    picture never does, and a warming run that left the library alone would
    have every measured run compile them."""
    run_once(app, clip, display, home, cache, seconds, size)


def run_once(app, clip, display, home, cache, seconds, size):
    dump_path = os.path.join(home, "dump.json")
    env = environment(display, home, cache, dump_path)
    width, height = size
    started = time.monotonic()
    process = subprocess.Popen([app, "--open", clip, "--window-frame", f"0,0,{width},{height}"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    dump = bench_window.Dump(process, dump_path)
    result = {"library_open": None, "visible": None, "visible_count": 0, "all": None, "all_count": 0,
              "waiting_seen": False, "shown_all": False, "first": None, "drawn_by": {}}
    asked_all = None
    try:
        while process.poll() is None and time.monotonic() - started < seconds:
            found = dump.read()
            now = time.monotonic() - started
            if not found:
                time.sleep(0.1)
                continue
            shown = tiles(found)
            if not shown:
                time.sleep(0.1)
                continue
            if result["library_open"] is None:
                result["library_open"] = now
            result["waiting_seen"] |= any(t.get("value") == "Rendering preview" for t in shown)
            drawn = sum(1 for t in shown if t.get("value") == "Preview")
            if drawn and result["first"] is None:
                result["first"] = now
            # How many looks had their pictures at each mark, for the rate.
            for mark in MARKS:
                if now - result["library_open"] <= mark:
                    result["drawn_by"][mark] = max(result["drawn_by"].get(mark, 0), drawn)
            area = next((n["rect"] for n in found if n.get("id") == "library/scroll" and n.get("rect")), None)
            if result["visible"] is None and area:
                in_view = [t for t in shown if t.get("rect") and overlaps(t["rect"], area)]
                if in_view and all(t.get("value") == "Preview" for t in in_view):
                    result["visible"] = now
                    result["visible_count"] = len(in_view)
            if result["visible"] is not None and not result["shown_all"]:
                # Every look: the browse list's "All".
                if asked_all is None or now - asked_all > 2.0:
                    browse = next((n for n in found if n.get("id") == "library/browse" and n.get("rect")), None)
                    row = next((n for n in found if n.get("id") == "library/browse/All" and n.get("rect")), None)
                    if row:
                        click(display, row["rect"])
                    elif browse:
                        click(display, browse["rect"])
                    asked_all = now
                if len(shown) > 50:
                    result["shown_all"] = True
            if result["shown_all"] and all(t.get("value") == "Preview" for t in shown):
                result["all"] = now
                result["all_count"] = len(shown)
                break
            result["all_count"] = sum(1 for t in shown if t.get("value") == "Preview")
            # A dump costs the interface thread a moment: a few a second at most.
            time.sleep(0.5)
    finally:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return result


def report(label, r, load_before, shader_bytes):
    print(f"{label}: load {load_before}, driver shader cache {shader_bytes / 2**20:.1f} MiB")
    opened = r["library_open"]
    if opened is None:
        print("  the library never showed a tile")
        return
    print(f"  library open           {opened:.1f} s after launch"
          f"{'' if r['waiting_seen'] else '  (no tile was seen waiting)'}")
    if r["first"] is not None:
        print(f"  first tile drawn       {r['first'] - opened:.1f} s after the library opened")
    if r["drawn_by"]:
        print("  looks drawn by         " + ", ".join(f"{mark} s: {count}" for mark, count in sorted(r["drawn_by"].items())))
    if r["visible"] is None:
        print(f"  tiles in view          not all drawn  goal <= {VISIBLE_GOAL:.0f} s: MISSES")
    else:
        took = r["visible"] - opened
        print(f"  tiles in view          {r['visible_count']} drawn {took:.1f} s after the library opened"
              f"  goal <= {VISIBLE_GOAL:.0f} s: {bench_window.verdict(took <= VISIBLE_GOAL)}")
    if r["all"] is None:
        print(f"  every look             {r['all_count']} drawn when the run ended"
              f"  goal <= {ALL_GOAL:.0f} s: MISSES")
    else:
        took = r["all"] - opened
        print(f"  every look             {r['all_count']} drawn {took:.1f} s after the library opened"
              f"  goal <= {ALL_GOAL:.0f} s: {bench_window.verdict(took <= ALL_GOAL)}")


def check_image_module(app):
    # The program writes each thumbnail as PNG through a module it looks for
    # in ../lib or beside itself; a copy of the program without it would
    # render every thumbnail and never show one.
    folder = os.path.dirname(os.path.realpath(app))
    name = "liborvelune_image_io.so"
    if not any(os.path.exists(p) for p in (os.path.join(folder, "..", "lib", name), os.path.join(folder, name))):
        raise SystemExit(f"bench-thumbnails: {name} is neither beside {app} nor in ../lib; copy it beside the program")


def main():
    parser = argparse.ArgumentParser(description="The library's thumbnails against their goals.")
    parser.add_argument("--app", default=bench_window.DEFAULT_APP)
    parser.add_argument("--compare", help="a second program, run alternately with --app")
    parser.add_argument("--seconds", type=int, default=120, help="the longest a run waits")
    parser.add_argument("--size", default="1280x800", help="the window's size")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--warm", type=int, default=150,
                        help="the longest a first run that fills the pipeline cache waits (0: start cold)")
    parser.add_argument("--cold", action="store_true",
                        help="every run starts without the driver's shader cache (no warming run)")
    options = parser.parse_args()
    if not shutil.which("xdotool"):
        raise SystemExit("bench-thumbnails: xdotool is needed to show every look")
    size = tuple(int(v) for v in options.size.split("x"))

    work = os.path.join(tempfile.gettempdir(), "orvelune-bench-thumbnails")
    os.makedirs(work, exist_ok=True)
    clip = bench_window.make_clip(work)
    display = bench_window.free_display()
    server = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    apps = [("app", options.app)] + ([("compare", options.compare)] if options.compare else [])
    for _, app in apps:
        check_image_module(app)
    try:
        for label, app in apps:
            cache = os.path.join(work, f"cache-{label}")
            shutil.rmtree(cache, ignore_errors=True)
            if options.warm > 0 and not options.cold:
                home = os.path.join(work, f"home-{label}")
                shutil.rmtree(home, ignore_errors=True)
                os.makedirs(home)
                warm(app, clip, display, home, cache, options.warm, size)
        for run in range(options.runs):
            for label, app in apps:
                load_before = bench_window.load()
                # A fresh home each run: no picture is kept from an earlier one;
                # the pipeline cache stays.
                home = os.path.join(work, f"home-{label}")
                shutil.rmtree(home, ignore_errors=True)
                os.makedirs(home)
                cache = os.path.join(work, f"cache-{label}")
                if options.cold:
                    shutil.rmtree(shader_cache(cache), ignore_errors=True)
                shader_bytes = shader_cache_size(cache)
                r = run_once(app, clip, display, home, cache, options.seconds, size)
                report(f"{label} run {run + 1} ({os.path.basename(app)})", r, load_before, shader_bytes)
                sys.stdout.flush()
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
