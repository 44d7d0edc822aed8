"""The questions the program asks before work is lost or stopped, each on
the deck's sheet."""
from scene import RECOVER, Scene

RENDER_QUEUE_PAUSED = [("click", "text:File"), ("click", "text:Render Queue…"), ("click", "render-queue/pause"),
                       ("click", "render-queue/add"), ("pause", 1), ("type", "{clip}"), ("key", "Return"),
                       ("pause", 1)]

SCENES = [
    # An earlier run ended without saving: the program asks at its start.
    Scene("prompt-recovery", session={}),
    # A recovered session is unsaved work.
    Scene("prompt-save-before-opening", [RECOVER, ("key", "ctrl+n")], session={}),
    Scene("prompt-quit-unsaved", [RECOVER, ("key", "ctrl+q")], session={}),
    # A queued render waits in the paused queue.
    Scene("prompt-quit-rendering", RENDER_QUEUE_PAUSED + [("key", "ctrl+q")]),
]
