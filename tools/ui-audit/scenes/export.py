"""The export review, the render queue and their pickers."""
from scene import Scene

RENDER_QUEUE = [("click", "text:File"), ("click", "text:Render Queue…")]

SCENES = [
    Scene("export-review", [("key", "ctrl+r")]),
    Scene("codec-picker", [("key", "ctrl+r"), ("click", "render-queue/codec")], quick=True),
    Scene("export-save-panel", [("key", "ctrl+r"), ("click", "export/choose"), ("pause", 1)]),
    Scene("render-queue", RENDER_QUEUE),
    Scene("render-queue-codec", RENDER_QUEUE + [("click", "render-queue/codec")]),
]
