"""The main deck in both interface modes, its finder and its sheets."""
from scene import FULL, Scene

SCENES = [
    Scene("simple", [("key", "ctrl+1")], quick=True),
    Scene("full", [FULL]),
    Scene("no-library", [("key", "ctrl+shift+l")]),
    Scene("finder", [("key", "ctrl+k"), ("capture", "open"), ("type", "tv")]),
    # Sheets over the deck, one after another in one launch.
    Scene("deck-sheets", [("key", "ctrl+shift+s"), ("capture", "save-look"), ("key", "Escape"),
                          ("key", "question"), ("capture", "shortcuts"), ("key", "Escape")]),
    Scene("midi-learn", [FULL, ("key", "ctrl+alt+m")]),
    # The finish switched while --finish holds one: the reason, whole, on
    # the status strip, in each mode (a mode's switch says nothing of it).
    Scene("finish-held", [("key", "ctrl+k"), ("type", "switch finish"), ("key", "Return"), ("away",), ("pause", 0.5)]),
    Scene("finish-held-full", [FULL, ("key", "ctrl+k"), ("type", "switch finish"), ("key", "Return"), ("away",),
                               ("pause", 0.5)]),
]
