"""The menu bar's menus and the windows beside the deck: guides, About and
Setup's pages."""
from scene import Scene

MENUS = ["File", "Edit", "View", "Looks", "Perform", "Playback", "Window", "Help"]

SCENES = [
    # Each menu of the bar opened by a click, checked, and closed.
    Scene("menu-bar", [step for menu in MENUS for step in [
        ("click", "text:" + menu), ("capture", menu.lower()), ("key", "Escape"), ("away",)]]),
] + [
    Scene("workflow-guide", [("click", "text:Help"), ("click", "text:Workflow Guide…")]),
    Scene("reference-guide", [("click", "text:Help"), ("click", "text:Reference Guide…")]),
    Scene("about", [("click", "text:ORVELUNE"), ("click", "text:About ORVELUNE")]),
] + [
    Scene("setup-" + page, launch=["--show", page])
    for page in ["updates", "output", "osc", "midi", "agents", "appearance"]
]
