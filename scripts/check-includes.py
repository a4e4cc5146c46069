#!/usr/bin/env python3
"""Fails on an include that goes upward between the source folders.

Core's layers, lowest first: Base, Text, Threads, Xml, Props, Files, Runtime, then Ipc and Net
side by side (neither uses the other); a layer may include its own and lower layers. Toolkit uses Core; Install uses Core and Toolkit; Product uses
Core and Toolkit, never Install. Tests and scripts may use everything.
Usage: check-includes.py [repository root]
"""
import pathlib
import re
import sys

# Lowest first; layers of one rank are independent of each other.
CORE_RANKS = [["Base"], ["Text"], ["Threads"], ["Xml"], ["Props"], ["Files"], ["Runtime"], ["Ipc", "Net"]]
RANK = {layer: rank for rank, layers in enumerate(CORE_RANKS) for layer in layers}
CORE_LAYERS = list(RANK)
ALLOWED = {
    "Toolkit": {"Core", "Toolkit"},
    "Install": {"Core", "Toolkit", "Install"},
    "Product": {"Core", "Toolkit", "Product"},
}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".c", ".rc", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def area(path):
    """("Core", layer) for Core files, (top folder, None) for the others."""
    parts = pathlib.PurePosixPath(path).parts
    if not parts:
        return None, None
    if parts[0] == "Core":
        return "Core", parts[1] if len(parts) > 2 else ""
    return parts[0], None


def problem(source, included):
    top, layer = area(source)
    target_top, target_layer = area(included)
    if top == "Core":
        if layer not in CORE_LAYERS:
            return f"{source} is in no known Core layer ({', '.join(CORE_LAYERS)})"
        if target_top != "Core":
            return f"{source} (Core) includes {included} ({target_top})"
        if target_layer not in CORE_LAYERS:
            return f"{source} includes {included}, which is in no known Core layer"
        if RANK[target_layer] > RANK[layer]:
            return f"{source} (Core/{layer}) includes {included} (Core/{target_layer}, a higher layer)"
        if RANK[target_layer] == RANK[layer] and target_layer != layer:
            return f"{source} (Core/{layer}) includes {included} (Core/{target_layer}, a layer beside it)"
        return None
    allowed = ALLOWED.get(top)
    if allowed is not None and target_top not in allowed:
        return f"{source} ({top}) includes {included} ({target_top})"
    return None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = []
    checked = 0
    for top in ["Core", *ALLOWED]:
        for file in sorted((root / top).rglob("*")):
            if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
                continue
            source = file.relative_to(root).as_posix()
            checked += 1
            for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                # Only includes written from the repository root name a layer; a bare name is
                # a file of the same folder (generated headers, resources).
                if "/" not in included:
                    continue
                found = problem(source, included)
                if found:
                    problems.append(f"{source}:{number}: {found}")
    for line in problems:
        print(line)
    print(f"check-includes: {checked} files, {len(problems)} upward include(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
