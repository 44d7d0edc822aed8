"""The menu bar's menus and the windows beside the deck: guides, About and
Setup's pages."""
from scene import Scene

SETUP_PAGES = ["updates", "output", "osc", "midi", "agents", "appearance"]
MENUS = ["File", "Edit", "View", "Looks", "Perform", "Playback", "Window", "Help"]

SCENES = [
    # Each menu of the bar opened by a click, checked, and closed.
    Scene("menu-bar", [step for menu in MENUS for step in [
        ("click", "text:" + menu), ("capture", menu.lower()), ("key", "Escape"), ("away",)]]),
] + [
    Scene("workflow-guide", [("click", "text:Help"), ("click", "text:Workflow Guide…")], window_manager=True),
    Scene("reference-guide", [("click", "text:Help"), ("click", "text:Reference Guide…")], window_manager=True),
    Scene("about", [("click", "text:ORVELUNE"), ("click", "text:About ORVELUNE")], window_manager=True),
    # Setup opened on its first page, then each page from its rail.
    Scene("setup", [step for page in SETUP_PAGES[1:] for step in [
        ("capture", SETUP_PAGES[SETUP_PAGES.index(page) - 1]), ("click", "setup/nav/" + page)]],
          launch=["--show", SETUP_PAGES[0]], window_manager=True),
    # The session's save panel over the deck: its short title, its message
    # in its body.
    Scene("save-session-panel", [("key", "ctrl+s"), ("pause", 1)]),
]
