"""The menu bar's menus and the windows beside the deck: guides, About and
Setup's pages."""
from scene import Scene

SCENES = [
    Scene("menu-" + menu.lower(), [("click", "text:" + menu)])
    for menu in ["File", "View", "Looks", "Perform", "Playback", "Help"]
] + [
    Scene("workflow-guide", [("click", "text:Help"), ("click", "text:Workflow Guide…")]),
    Scene("reference-guide", [("click", "text:Help"), ("click", "text:Reference Guide…")]),
    Scene("about", [("click", "text:ORVELUNE"), ("click", "text:About ORVELUNE")]),
] + [
    Scene("setup-" + page, launch=["--show", page])
    for page in ["updates", "output", "osc", "midi", "agents", "appearance"]
]
