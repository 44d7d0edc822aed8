"""The looks sidebar: the library and the session looks."""
from scene import Scene

SCENES = [
    Scene("library", [("key", "ctrl+2"), ("click", "library/filter/Saved/0")], quick=True),
    Scene("session-looks", [("click", "text:Perform"), ("click", "text:Show Session Looks")]),
]
