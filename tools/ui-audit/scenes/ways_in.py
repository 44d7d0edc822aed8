"""The focus crawl's ways in: where it starts Tabbing. What the keys there
open (Setup and its pages, Picture Only, the Modulation panel, the popovers,
sheets and menus) the crawl finds and crawls itself; a way in is here only
for a mode, for a window no key opens (the menu bar's), or for a column a
person sets by the pointer, at its limits."""
from perform import WITH_STEPS
from scene import FULL, RECOVER, Scene

SIMPLE = ("key", "ctrl+1")
# A column's resizer drawn as far as it goes either way.
WIDEST, NARROWEST = -3000, 3000
SHOW_LIBRARY = ("reveal", "library/browse", "monitor/looks")


def way_in(name, steps=(), **options):
    return Scene("crawl/" + name, steps, window_manager=True, **options)


WAYS_IN = [
    way_in("simple", [SIMPLE], quick=True),
    way_in("full", [FULL], quick=True),
    # Session looks on the pads and in the sequence, their panel shown.
    way_in("performance", [RECOVER, ("reveal", "sidebar/tabs/1", "monitor/looks"), ("click", "sidebar/tabs/1")],
           session=WITH_STEPS, quick=True),
    way_in("render-queue", [("click", "text:File"), ("click", "text:Render Queue…")]),
    way_in("workflow-guide", [("click", "text:Help"), ("click", "text:Workflow Guide…")]),
    way_in("reference-guide", [("click", "text:Help"), ("click", "text:Reference Guide…")]),
    way_in("shortcuts", [("key", "question")]),
    # The inspector's resizer lies on its left edge, the library's on its
    # right.
    way_in("inspector-widest", [FULL, ("drag", "inspector/resize-groove", WIDEST)]),
    way_in("inspector-narrowest", [FULL, ("drag", "inspector/resize-groove", NARROWEST)]),
    way_in("library-widest", [FULL, SHOW_LIBRARY, ("drag", "library/resize-groove", -WIDEST)]),
    way_in("library-narrowest", [FULL, SHOW_LIBRARY, ("drag", "library/resize-groove", -NARROWEST)]),
]
