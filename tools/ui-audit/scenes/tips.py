"""Every help tip the deck shows, one part of the deck to a launch: the
pointer rests on each element with a tip in turn."""
from scene import FULL, Scene

SCENES = [
    Scene("header-tips", [("tips", "header/", "deck/", "source/", "sidebar/")]),
    # The strips' keys and readouts round the picture.
    Scene("strip-tips", [("tips", "monitor/", "transport/")]),
    Scene("library-tips", [("tips", "library/", "look/")]),
    Scene("simple-tips", [("tips", "simple/")]),
    Scene("inspector-tips", [FULL, ("tips", "inspector/look-", "inspector/stage/", "inspector/master/",
                                    "inspector/search", "inspector/filter", "inspector/restore-stage",
                                    "inspector/neutral-stage", "inspector/save-look")]),
    Scene("perform-tips", [("tips", "perform/", "drawer/")]),
]
