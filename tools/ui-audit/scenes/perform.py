"""The performance dock: its clock, and a take from the record key to its
review; a selected step's card, and the settings with auto-advance Off."""
from scene import RECOVER, Scene

# Two session looks, each a step of the live sequence, over the movie.
LOOKS = ["5E55104E-0000-4000-8000-000000000001", "5E55104E-0000-4000-8000-000000000002"]
STEPS = ["5E55104E-0000-4000-8000-0000000000A1", "5E55104E-0000-4000-8000-0000000000A2"]
WITH_STEPS = {
    "media": {"path": "{clip}"},
    "cues": [{"id": LOOKS[0], "name": "Tape Night", "lookID": "builtin:VHS Tape", "parameters": {}, "macros": {},
              "modulationTargets": {}},
             {"id": LOOKS[1], "name": "Living Room", "lookID": "builtin:Living Room TV", "parameters": {},
              "macros": {}, "modulationTargets": {}}],
    "performDocument": {"steps": [{"id": STEPS[0], "cueID": LOOKS[0]}, {"id": STEPS[1], "cueID": LOOKS[1]}],
                        "events": [], "workspace": "live"},
}

SCENES = [
    Scene("live-clock", [("click", "perform/clock")]),
    # With no movie or song to follow, the record key explains what it
    # captures; the take it records is held for review.
    Scene("perform-take", [
        RECOVER, ("click", "perform/record-take"), ("capture", "capture-options"),
        ("click", "perform/start-take"), ("pause", 1), ("click", "perform/record-take"), ("capture", "review"),
        ("click", "perform/discard-take"),
    ], session={"audioSource": "off"}),
    # The selected step's card: its close key on the legend's line.
    Scene("step-card", [RECOVER, ("click", "perform/step-" + STEPS[0]), ("away",)], session=WITH_STEPS),
    # The settings as auto-advance Off leaves them: no empty row over the order.
    Scene("set-settings", [("click", "perform/set-menu"), ("click", "text:Auto-advance & Settings…"), ("away",)]),
]
