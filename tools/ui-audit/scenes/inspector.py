"""The full mode's inspector."""
from scene import FULL, Scene

SCENES = [
    Scene("inspector-search", [FULL, ("click", "inspector/search"), ("type", "line")], quick=True),
]
