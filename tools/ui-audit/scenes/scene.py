"""What the interface audit does in the program to see each of its views.

A scene is what a person does from a fresh start to reach one or more views:
keys, clicks, typing, resting the pointer. The files beside this one each
hold the scenes of one part of the program in a list named SCENES; the
driver (scripts/ui-audit) reads every file here, so a new part of the program
gets a file of its own. The focus crawl's ways in are scenes too, in a list
named WAYS_IN (ways_in.py): where it starts Tabbing.

Steps, in order:
    ("key", "ctrl+k")          keys as xdotool names them
    ("type", "tape")           text typed a letter at a time
    ("click", TARGET)          a left click, then the pointer leaves the window
    ("rclick", TARGET)         the same with the right button
    ("hover", TARGET)          the pointer rests on TARGET and stays there
    ("scroll", TARGET, N)      N wheel notches down over TARGET (a scroll bar,
                               where a wheel turns no knob)
    ("drag", TARGET, DX)       TARGET held with the left button and drawn DX
                               pixels sideways (a column's resizer, as far as
                               it goes)
    ("away",)                  the pointer leaves the window
    ("reveal", TARGET, KEY)    when TARGET is not on screen, a click on KEY, as
                               a person presses the key that brings it (a
                               column that gave way for room in a small window)
    ("pause", 0.5)             seconds
    ("move", TITLE, X, Y)      the window titled TITLE dragged to X, Y on the
                               screen, as by its title bar; a negative Y
                               counts up from the bottom of the deck's frame
    ("capture", "NAME")        check what is shown now, as the view SCENE/NAME
    ("expect", TARGET, STATE)  TARGET is as STATE says: "shown" or "gone" from
                               the screen, its lamp "on" or "off"; else a
                               finding of the view SCENE/TARGET STATE
                               (numbered from its second time on)
    ("tips", PREFIX, ...)      rest the pointer on every element whose id starts
                               with one of the prefixes and that has a help tip,
                               one after another, checking each tip as the view
                               SCENE/tip ID; an element a scene's earlier
                               tips step looked at is not looked at again
TARGET is an element id, or "text:LABEL" for a widget's or a painted row's
text. The scene's end is always checked, as the view SCENE.
"""


class Scene:
    def __init__(self, name, steps=(), launch=(), quick=False, session=None, sizes=None, window_manager=False):
        """`launch`: extra options of the program; `quick`: CI runs it
        (scripts/ui-audit --quick), so keep those few and short.
        `session`: what the program's earlier run left to recover (the
        program asks at its start), as keys over an empty session; in it and
        in typed text "{clip}" and "{song}" stand for the audit's movie and
        song files. `sizes`: the window sizes ((width, height) pairs) the
        scene is run at, of those the audit runs; all of them when None.
        `window_manager`: a window manager (openbox) stacks, decorates and
        activates the windows, as on a desktop: for scenes with more than
        one window, where what lies in front is the manager's to say."""
        self.name = name
        self.steps = [tuple(step) for step in steps]
        self.launch = list(launch)
        self.quick = quick
        self.session = session
        self.sizes = [tuple(size) for size in sizes] if sizes else None
        self.window_manager = window_manager
        for step in self.steps:
            if step[0] not in KINDS or (step[0] == "expect" and step[2] not in STATES):
                raise ValueError(f"scene {name}: unknown step {step!r}")

    def runs_at(self, size):
        return self.sizes is None or tuple(size) in self.sizes

    def views(self):
        """The names of the views the scene checks, in order."""
        named = [f"{self.name}/{step[1]}" if step[0] == "capture" else expect_view(self.name, self.steps, at)
                 for at, step in enumerate(self.steps) if step[0] in ("capture", "expect")]
        return named + [self.name]


def expect_view(name, steps, at):
    """The view of the scene `name`'s expect step `at`: SCENE/TARGET STATE,
    numbered from its second time on."""
    step = steps[at]
    times = sum(1 for earlier in steps[:at + 1] if earlier == step)
    return f"{name}/{step[1]} {step[2]}" + (f" {times}" if times > 1 else "")


KINDS = {"key", "type", "click", "rclick", "hover", "scroll", "away", "pause", "capture", "tips", "reveal",
         "expect", "move", "drag"}
STATES = {"shown", "gone", "on", "off"}

# Reaching the full interface mode and the inspector, which most scenes of
# the inspector start from.
FULL = ("key", "ctrl+2")

# Taking what the earlier run left (a scene's session): the first key of the
# recovery prompt the program starts with.
RECOVER = ("click", "session/prompt/0")
