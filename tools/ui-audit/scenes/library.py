"""The looks sidebar: the library and the session looks."""
from scene import Scene

SCENES = [
    Scene("library", [("key", "ctrl+2"), ("click", "library/filter/Saved/0")], quick=True),
    Scene("session-looks", [("click", "text:Perform"), ("click", "text:Show Session Looks")]),
    # A saved look renamed in its tile: the name being typed sits in the
    # tile's dark well in either finish.
    Scene("library-rename", [("key", "ctrl+shift+s"), ("type", "Night"), ("key", "Return"), ("pause", 1),
                             ("click", "library/filter/Saved/0"), ("rclick", "look/user:Night/apply"),
                             ("click", "library/tile-menu/library/rename-look"), ("type", "Dawn")]),
]
