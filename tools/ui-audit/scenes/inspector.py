"""The full mode's inspector."""
from scene import FULL, Scene

SCENES = [
    Scene("inspector-search", [FULL, ("click", "inspector/search"), ("type", "line")], quick=True),
    # The comfortable density's wider cells, in the width each window size
    # leaves the inspector.
    Scene("inspector-larger", [FULL, ("click", "text:View"), ("click", "text:Larger Controls"), ("away",)]),
]
