"""The export review, the render queue and their pickers."""
from scene import Scene

RENDER_QUEUE = [("click", "text:File"), ("click", "text:Render Queue…")]

SCENES = [
    # The review, then the save panel it opens.
    Scene("export-review", [("key", "ctrl+r"), ("capture", "review"), ("click", "export/choose"), ("pause", 1)]),
    Scene("codec-picker", [("key", "ctrl+r"), ("click", "render-queue/codec")], quick=True),
    Scene("render-queue", RENDER_QUEUE + [("capture", "queue"), ("click", "render-queue/codec")]),
]
