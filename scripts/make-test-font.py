#!/usr/bin/env python3
"""Makes a TrueType font with a face name of its own for font-registration tests:
    make-test-font.py SOURCE.ttf TARGET.ttf [NEWNAME]
The source's names are changed in place, "DejaVu" becoming "OvCopy" or NEWNAME (six letters: same length, so no offset
moves), as the font's licence asks of a modified copy. A system that already knows the source
face then still sees a new one."""
import struct
import sys

OLD, NEW = "DejaVu", "OvCopy"
# Family, unique identifier, full name, PostScript name, typographic and WWS family.
FACE_NAMES = {1, 3, 4, 6, 16, 21}


def main():
    global NEW
    source, target = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3:
        NEW = sys.argv[3]
        if len(NEW) != len(OLD):
            sys.exit("make-test-font.py: the new name must have %d letters" % len(OLD))
    data = bytearray(open(source, "rb").read())
    num_tables = struct.unpack_from(">H", data, 4)[0]
    for i in range(num_tables):
        tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        if tag != b"name":
            continue
        _, count, strings = struct.unpack_from(">HHH", data, offset)
        for r in range(count):
            platform, _, _, name_id, length, start = struct.unpack_from(">HHHHHH", data, offset + 6 + 12 * r)
            if name_id not in FACE_NAMES:
                continue   # copyright and licence texts stay as they are
            at = offset + strings + start
            raw = bytes(data[at:at + length])
            if platform in (0, 3):
                text = raw.decode("utf-16-be", "replace").replace(OLD, NEW).encode("utf-16-be")
            else:
                text = raw.decode("latin-1").replace(OLD, NEW).encode("latin-1")
            if len(text) == length:
                data[at:at + length] = text
        break
    else:
        sys.exit("make-test-font.py: no name table in " + source)
    open(target, "wb").write(data)


if __name__ == "__main__":
    main()
