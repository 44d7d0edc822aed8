"""The modulation panel."""
from scene import FULL, Scene

SCENES = [
    Scene("modulation", [FULL, ("key", "ctrl+alt+o")]),
]
