"""The performance dock and its clock."""
from scene import Scene

SCENES = [
    Scene("live-clock", [("click", "perform/clock")]),
]
