"""The audit driver's own parts that need no program: the movie and song it
makes, and the windows' stacking it reads from the X server."""
import importlib.machinery
import importlib.util
import os
import stat
import sys
import tempfile
import unittest
from pathlib import Path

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


if __name__ == "__main__":
    sys.exit(unittest.main())
