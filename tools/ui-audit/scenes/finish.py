"""The finish switched while the program runs, through the finder: the views
built before the switch and the ones opened after it must all be drawn in
the new finish, the menu bar and the popovers as much as the deck.

A finish given at launch holds for the whole run, so these scenes start
from the stored choice (none yet: the desktop's, silver under the audit's X
server) whatever finish the audit runs in, and switch to black and back."""
from scene import FULL, Scene

# Past the audit's own --finish, which would keep the finish for the run.
UNFORCED = ["--finish", "system"]

SWITCH = [("key", "ctrl+k"), ("type", "switch finish"), ("key", "Return"), ("away",), ("pause", 0.5)]
CLOSE = [("key", "Escape"), ("away",)]
# In the smallest window the library gives way beside the inspector: a person
# presses LOOKS to bring it.
SHOW_LIBRARY = ("reveal", "library/browse", "monitor/looks")


def views(finish, simple=False):
    """Captures of the deck and what it opens, named after the finish just
    switched to."""
    steps = [("capture", f"{finish}-{'simple' if simple else 'full'}")]
    steps += [("click", "header/source"), ("capture", f"{finish}-source-picker")] + CLOSE
    if not simple:
        steps += [SHOW_LIBRARY, ("click", "library/browse"), ("capture", f"{finish}-browse")] + CLOSE
        steps += [("click", "library/filter/Saved/0"), ("capture", f"{finish}-library")]
    return steps


# Everything opened once in the first finish, so that each view is there
# before the switch, then seen again after it.
OPENED_FIRST = [FULL, ("click", "header/source")] + CLOSE + [SHOW_LIBRARY, ("click", "library/browse")] + CLOSE

SCENES = [
    Scene("finish-switch-full", OPENED_FIRST + SWITCH + views("black") + SWITCH + views("silver"),
          launch=UNFORCED),
    # The simple deck and its panel, switched before the inspector is ever made.
    Scene("finish-switch-simple", [("key", "ctrl+1")] + SWITCH + views("black", simple=True)
          + [FULL, ("capture", "black-full-made-after"), ("key", "ctrl+1")] + SWITCH + views("silver", simple=True),
          launch=UNFORCED),
]
