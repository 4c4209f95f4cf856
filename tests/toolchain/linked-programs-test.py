#!/usr/bin/env python3
"""Checks the segment layout of every ELF program and shared object below a build folder.

The dynamic loader makes the range of PT_GNU_RELRO read-only once it has applied relocations
(mprotect from the page holding its start). A linker that starts that range below the writable
PT_LOAD it belongs to can put its first page outside every mapping, and the program then fails to
start with "cannot apply additional memory protection after relocation"; whether that page is
mapped depends on where the segment happens to fall, so the rule is checked on every file, not
only the failing ones: the range lies inside one writable loaded segment.

Usage: linked-programs-test.py BUILD_DIR
"""
import os
import subprocess
import sys


def elf_files(root):
    for folder, dirs, files in os.walk(root):
        # The compiler and linker checks of the configure step are not what the build ships.
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            if not (name.endswith(".so") or ".so." in name or os.access(path, os.X_OK)):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    yield path


def segments(path):
    out = subprocess.run(["readelf", "-lW", path], capture_output=True, text=True, check=True).stdout
    loads, relro = [], None
    for line in out.splitlines():
        fields = line.split()
        if not fields or fields[0] not in ("LOAD", "GNU_RELRO"):
            continue
        start, size = int(fields[2], 16), int(fields[5], 16)
        if fields[0] == "LOAD":
            loads.append((start, start + size, "W" in "".join(fields[6:-1])))
        else:
            relro = (start, start + size)
    return loads, relro


def fault(path):
    loads, relro = segments(path)
    if relro is None:
        return None
    start, end = relro
    for seg_start, seg_end, writable in loads:
        # The range may run on to the end of its last page; only its start must be inside.
        if writable and seg_start <= start < seg_end:
            return None
    return "read-only-after-relocation range at 0x%x lies outside every writable segment %s" % (
        start, ["0x%x-0x%x" % (a, b) for a, b, w in loads if w])


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    checked, faults = 0, []
    for path in sorted(elf_files(sys.argv[1])):
        checked += 1
        problem = fault(path)
        if problem:
            faults.append("%s: %s" % (os.path.relpath(path, sys.argv[1]), problem))
    for line in faults:
        print(line)
    if checked == 0:
        print("no ELF files below %s" % sys.argv[1])
        return 1
    print("%d ELF files checked, %d with a layout that can keep them from starting" % (checked, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
