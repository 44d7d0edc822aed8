"""The status strip's longest messages, at each window size: whole, or
shortened with an ellipsis, and the readouts beside them kept."""
from scene import FULL, RECOVER, Scene

MOVIE = {"media": {"path": "{clip}"}}

SCENES = [
    Scene("status-recovered", [RECOVER, ("capture", "simple"), FULL], session=MOVIE),
    # The look's own source stage put back over a changed one.
    Scene("status-restored", [RECOVER, FULL, ("click", "inspector/stage/source"), ("click", "inspector/restore-stage"),
                              ("capture", "full"), ("key", "ctrl+1")],
          session=dict(MOVIE, lookID="builtin:VHS Tape", parameters={"colorizer": 5})),
]
