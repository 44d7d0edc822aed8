"""The status strip's longest messages, at each window size: whole, or
shortened with an ellipsis, and the readouts beside them kept."""
from scene import FULL, RECOVER, Scene

MOVIE = {"media": {"path": "{clip}"}}
# Settings past the live picture's memory: it is drawn with fewer lines.
HEAVY = {"scanlines": 1083.2, "carrier": 0.92, "carrierDirection": 0, "carrierFrequency": 5.66,
         "carrierLumaFM": -2.08, "feedback": 0.41, "feedbackMode": 0, "feedbackDepth": 11.0, "frameHold": 6.98}

SCENES = [
    Scene("status-recovered", [RECOVER, ("capture", "simple"), FULL], session=MOVIE),
    # The look's own source stage put back over a changed one.
    Scene("status-restored", [RECOVER, FULL, ("click", "inspector/stage/source"), ("click", "inspector/restore-stage"),
                              ("capture", "full"), ("key", "ctrl+1")],
          session=dict(MOVIE, lookID="builtin:VHS Tape", parameters={"colorizer": 5})),
    # A library look whose kernels are still being built: its picture is on
    # its way, and the strip says so until it is shown.
    Scene("status-rendering", [RECOVER, ("pause", 2), ("click", "simple/next"),
                               ("capture", "rendering")], session=MOVIE),
    # A look drawn smaller to stay within memory says so once, with its
    # first picture: seconds on the software device.
    Scene("status-drawn-smaller", [RECOVER, ("pause", 12), ("capture", "simple"), FULL],
          session=dict(MOVIE, lookID="builtin:Living Room TV", parameters=HEAVY)),
]
