#!/usr/bin/env python3
"""The repository's Python tools (benches, the audit) name nothing they do
not define or import: nothing runs most of them in the suite, and a name
lost in a clean-up surfaces only when someone next runs the tool."""
import builtins
import os
import subprocess
import symtable
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def unknown_names(path):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    module = symtable.symtable(source, path, "exec")
    known = {s.get_name() for s in module.get_symbols() if s.is_assigned() or s.is_imported()}
    known |= set(dir(builtins)) | {"__file__", "__name__", "__doc__"}
    missing = {s.get_name() for s in module.get_symbols() if s.is_referenced() and s.get_name() not in known}

    def walk(table):
        for child in table.get_children():
            for s in child.get_symbols():
                if s.is_referenced() and s.is_global() and not s.is_declared_global() and s.get_name() not in known:
                    missing.add(s.get_name())
            walk(child)

    walk(module)
    return sorted(missing)


def main():
    listed = subprocess.run(["git", "-C", ROOT, "ls-files", "*.py"], capture_output=True, text=True)
    paths = listed.stdout.split() if listed.returncode == 0 else []
    if not paths:
        print("no Python files listed (not a git checkout?)")
        return 0
    failed = False
    for path in paths:
        names = unknown_names(os.path.join(ROOT, path))
        if names:
            failed = True
            print(f"{path}: {', '.join(names)} used but never defined or imported")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
