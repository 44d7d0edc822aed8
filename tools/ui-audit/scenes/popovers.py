"""The popovers, pickers and menus the deck, the library and the inspector
open, several to a launch: each is checked open, then closed with Escape
before the next one opens."""
from prompts import LOOK_ID, WITH_LOOK
from scene import FULL, RECOVER, Scene

CLOSE = ("key", "Escape")


def one_after_another(*openings):
    """Steps that open each (name, steps) in turn, check it and close it."""
    steps = []
    for name, opening in openings:
        steps += list(opening) + [("capture", name), CLOSE, ("away",)]
    return steps


# Four session looks: the fourth pad's menu opens towards the middle of the
# screen, where the detached panel floats.
FOUR_LOOKS = {"cues": [dict(WITH_LOOK["cues"][0], id=LOOK_ID[:-1] + str(n), name=f"Tape Night {n}")
                       for n in range(1, 5)]}

# A session whose colorizer paints with its custom gradient, over the movie.
GRADIENT = {"parameters": {"colorizer": 5}, "media": {"path": "{clip}"}}

SCENES = [
    Scene("deck-popovers", one_after_another(
        ("source-picker", [("click", "header/source")]),
        ("preview-menu", [("rclick", "monitor/picture")]),
        ("look-menu", [("click", "simple/look")]),
        ("control-menu", [("rclick", "simple/screen/knob")]),
    )),
    Scene("browse-popover", [("click", "library/browse")]),
    Scene("tile-menu", [("rclick", "look/builtin:Orvelune/apply")]),
    Scene("inspector-menus", [FULL] + one_after_another(
        ("actions-menu", [("click", "inspector/look-actions")]),
        ("starting-look-menu", [("click", "inspector/look-actions"), ("click", "text:Choose starting look")]),
        ("stage-menu", [("rclick", "inspector/stage/tape")]),
        ("control-menu", [("rclick", "inspector/preExposure/control")]),
        ("filter", [("click", "inspector/filter")]),
    )),
    Scene("gradient-editor", [RECOVER, FULL, ("click", "inspector/stage/source"),
                              ("click", "inspector/colorizerGradient/picker")], session=GRADIENT),
    # A session look's pad and its menu.
    Scene("pad-menu", [RECOVER, ("rclick", "perform/set-strip/pads/pad-" + LOOK_ID)],
          session=dict(WITH_LOOK, media={"path": "{clip}"})),
    # The fourth pad's menu reaches under the detached panel (at 1100x700),
    # and shows whole.
    Scene("pad-menu-over-panel", [RECOVER, ("key", "ctrl+alt+o"), ("pause", 1),
                                  ("rclick", "perform/set-strip/pads/pad-" + FOUR_LOOKS["cues"][3]["id"])],
          session=dict(FOUR_LOOKS, media={"path": "{clip}"}), window_manager=True),
    # The take's options (with no movie, a take asks what it captures) open
    # up from the dock under the detached panel, moved down beside the take's
    # key, and show whole in front of it.
    Scene("record-options-over-panel", [RECOVER, ("key", "ctrl+alt+o"), ("pause", 1),
                                        ("move", "ORVELUNE Modulation", 150, -500), ("pause", 0.5),
                                        ("click", "perform/record-take")],
          session=FOUR_LOOKS, window_manager=True),
    # The search's results, choices panels among them.
    Scene("inspector-search-key", [FULL, ("click", "inspector/search"), ("type", "key")]),
    Scene("set-menu", [("click", "perform/set-menu")]),
]
