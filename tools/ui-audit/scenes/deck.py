"""The main deck in both interface modes, its finder and its sheets."""
from scene import FULL, Scene

SCENES = [
    Scene("simple", [("key", "ctrl+1")], quick=True),
    Scene("full", [FULL]),
    Scene("no-library", [("key", "ctrl+shift+l")]),
    Scene("finder", [("key", "ctrl+k")]),
    Scene("finder-looks", [("key", "ctrl+k"), ("type", "tv")]),
    Scene("save-look", [("key", "ctrl+shift+s")]),
    Scene("shortcuts", [("key", "question")]),
    Scene("midi-learn", [FULL, ("key", "ctrl+alt+m")]),
]
