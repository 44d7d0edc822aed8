"""The questions the program asks before work is lost or stopped, each on
the deck's sheet."""
from scene import RECOVER, Scene

# The movies to queue, then the folder for what they become.
RENDER_QUEUE_PAUSED = [("click", "text:File"), ("click", "text:Render Queue…"), ("click", "render-queue/pause"),
                       ("click", "render-queue/add"), ("pause", 1), ("type", "{clip}"), ("key", "Return"),
                       ("pause", 1), ("type", "/tmp"), ("key", "Return"), ("pause", 1)]

# A session look to rename, from its pad's menu.
LOOK_ID = "5E55104E-0000-4000-8000-000000000001"
WITH_LOOK = {"cues": [{"id": LOOK_ID, "name": "Tape Night", "lookID": "builtin:VHS Tape", "parameters": {},
                       "macros": {}, "modulationTargets": {}}]}
RENAME = [("rclick", "perform/set-strip/pads/pad-" + LOOK_ID), ("click", "perform/set-strip/menu/rename")]
# A take held for review, with no movie or song to follow.
HELD_TAKE = [("click", "perform/record-take"), ("click", "perform/start-take"), ("pause", 1),
             ("click", "perform/record-take")]
PANEL = [("key", "ctrl+alt+o"), ("pause", 1)]

SCENES = [
    # An earlier run ended without saving: the program asks at its start.
    Scene("prompt-recovery", session={}),
    # A recovered session is unsaved work.
    Scene("prompt-save-before-opening", [RECOVER, ("key", "ctrl+n")], session={}),
    Scene("prompt-quit-unsaved", [RECOVER, ("key", "ctrl+q")], session={}),
    # A queued render waits in the paused queue.
    Scene("prompt-quit-rendering", RENDER_QUEUE_PAUSED + [("click", "render-queue/intro"), ("key", "ctrl+q")]),
    Scene("prompt-rename", [RECOVER] + RENAME, session=WITH_LOOK),
    Scene("prompt-discard-recording", [RECOVER] + HELD_TAKE + [("click", "perform/discard-take")],
          session={"audioSource": "off"}),
    # The detached Modulation panel floats over the middle of the deck, where
    # the rename asks: the question stands in front of it.
    Scene("prompt-rename-over-panel", [RECOVER] + PANEL + RENAME, session=WITH_LOOK, window_manager=True),
    # Asked from the side windows, the question comes in front of them: the
    # quit from the Workflow guide, the export review with the panel up.
    Scene("prompt-quit-over-guide", [RECOVER] + PANEL + [("click", "text:Help"), ("click", "text:Workflow Guide…"),
                                                         ("pause", 1), ("key", "ctrl+q")],
          session={}, window_manager=True),
    Scene("export-review-over-panel", PANEL + [("click", "header/export")], window_manager=True),
]
