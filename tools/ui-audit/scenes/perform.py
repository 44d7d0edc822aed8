"""The performance dock: its clock, and a take from the record key to its
review."""
from scene import RECOVER, Scene

SCENES = [
    Scene("live-clock", [("click", "perform/clock")]),
    # With no movie or song to follow, the record key explains what it
    # captures; the take it records is held for review.
    Scene("perform-take", [
        RECOVER, ("click", "perform/record-take"), ("capture", "capture-options"),
        ("click", "perform/start-take"), ("pause", 1), ("click", "perform/record-take"), ("capture", "review"),
        ("click", "perform/discard-take"),
    ], session={"audioSource": "off"}),
]
