"""Every help tip the deck shows, one part of the deck to a launch: the
pointer rests on each element with a tip in turn."""
from scene import FULL, Scene

SCENES = [
    Scene("header-tips", [("tips", "header/", "deck/", "source/", "sidebar/")]),
    # The strips' keys and readouts round the picture.
    Scene("strip-tips", [("tips", "monitor/", "transport/")]),
    Scene("library-tips", [("tips", "library/", "look/")]),
    Scene("simple-tips", [("tips", "simple/")]),
    # The rest of the simple panel, scrolled on by its scroll bar 360 px a
    # round, six rounds to its end. The panel is the same column at the
    # window's right edge at every size; the smallest window has its edges
    # nearest to a card.
    Scene("simple-tips-lower", [("scroll", "simple/scroll-bar", 6), ("tips", "simple/")] * 6, sizes=[(1100, 700)]),
    Scene("inspector-tips", [FULL, ("tips", "inspector/look-", "inspector/stage/", "inspector/master/",
                                    "inspector/search", "inspector/filter", "inspector/restore-stage",
                                    "inspector/neutral-stage", "inspector/save-look")]),
    Scene("perform-tips", [("tips", "perform/", "drawer/")]),
]
