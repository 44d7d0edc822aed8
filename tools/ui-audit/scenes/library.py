"""The looks sidebar: the library and the session looks."""
from scene import FULL, Scene

# Where the library stands in for the controls, and where it stands beside
# them: the LOOKS key lit while it shows.
LIBRARY_ALONE = [("expect", "library/browse", "shown"), ("expect", "inspector", "gone"),
                 ("expect", "monitor/looks", "on")]
CONTROLS_ALONE = [("expect", "inspector", "shown"), ("expect", "deck/sidebar", "gone"),
                  ("expect", "monitor/looks", "off")]
BOTH = [("expect", "library/browse", "shown"), ("expect", "inspector", "shown"), ("expect", "monitor/looks", "on")]
CONTROLS_KEY = ("click", "deck/mode/full")

SCENES = [
    # In the smallest window the library gives way beside the controls: a
    # person presses LOOKS to bring it.
    Scene("library", [("key", "ctrl+2"), ("reveal", "library/filter/Saved/0", "monitor/looks"),
                      ("click", "library/filter/Saved/0")], quick=True),
    Scene("session-looks", [("click", "text:Perform"), ("click", "text:Show Session Looks")]),
    # A saved look renamed in its tile: the name being typed sits in the
    # tile's dark well in either finish.
    Scene("library-rename", [("key", "ctrl+shift+s"), ("type", "Night"), ("key", "Return"), ("pause", 1),
                             ("click", "library/filter/Saved/0"), ("rclick", "look/user:Night/apply"),
                             ("click", "library/tile-menu/library/rename-look"), ("type", "Dawn")]),
    # In the smallest window the library gives way beside the controls;
    # LOOKS brings it whole in their place, and the lit FULL CONTROLS key
    # brings them back.
    Scene("library-over-controls", [FULL] + CONTROLS_ALONE + [("click", "monitor/looks")] + LIBRARY_ALONE
          + [("capture", "library"), CONTROLS_KEY] + CONTROLS_ALONE, sizes=[(1100, 700)]),
    # With room for both, the lit key leaves the library beside them.
    Scene("library-beside-controls", [FULL] + BOTH + [("capture", "both"), CONTROLS_KEY] + BOTH,
          sizes=[(1920, 1200)]),
]
