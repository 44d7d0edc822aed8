"""The modulation panel in its own window, with its popovers and the song
timeline."""
from scene import FULL, RECOVER, Scene

PANEL = [FULL, ("key", "ctrl+alt+o")]
# A route made as a person makes one: what should move, then what drives it.
ROUTE = PANEL + [("click", "modulation/add-route"), ("type", "bloom"), ("capture", "what-should-move"),
                 ("key", "Return"), ("capture", "what-drives-it"), ("click", "modulation/add-source/0")]
SONG = {"audioSource": "file", "audio": {"path": "{song}"}}

SCENES = [
    Scene("modulation", PANEL, window_manager=True),
    Scene("modulation-guide", PANEL + [("click", "drawer/guide")], window_manager=True),
    Scene("modulation-route", ROUTE + [
        ("capture", "route"),
        ("click", "modulation/look/1/source"), ("capture", "source"), ("key", "Escape"),
        ("click", "modulation/look/1/target"), ("type", "exp"), ("capture", "destination-exp"),
        ("key", "Down"), ("key", "Down"),
    ], window_manager=True),
    # The song against the movie, and the song on its own as a loop.
    Scene("song-timeline", [RECOVER] + PANEL,
          session=dict(SONG, media={"path": "{clip}"}), window_manager=True),
    Scene("song-loop", [RECOVER] + PANEL, session=SONG, window_manager=True),
]
