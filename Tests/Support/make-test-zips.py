#!/usr/bin/env python3
"""Zip archives for the zip reader's tests, made by independent writers and by hand.

    make-test-zips.py OUTDIR

OUTDIR/good/<name>.zip       archives from Python's zipfile and from the `zip` program
OUTDIR/expected/<name>/      the files each good archive must give, with its folders
OUTDIR/hostile/<name>.zip    archives that must be refused without writing anything
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib


def tree_files():
    """The sample tree: (relative path, bytes); folders end with '/' and have no bytes."""
    text = "".join(f"line {i}: the quick brown fox jumps over the lazy dog\n" for i in range(20000)).encode()
    noise = bytes((i * 7919 + 13) % 256 for i in range(4096))
    return [
        ("readme.txt", b"Aurora Hall test archive\r\n"),
        ("empty.txt", b""),
        ("data/stored.bin", noise),
        ("data/deep/big.txt", text),
        ("data/empty folder/", None),
    ]


def write_expected(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in files:
        path = os.path.join(folder, *name.rstrip("/").split("/"))
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)


def python_archive(path, files, comment=b""):
    with zipfile.ZipFile(path, "w") as z:
        for name, data in files:
            if data is None:
                z.writestr(zipfile.ZipInfo(name), b"")
            else:
                method = zipfile.ZIP_STORED if name.endswith(".bin") else zipfile.ZIP_DEFLATED
                z.writestr(name, data, compress_type=method)
        z.comment = comment


def zip_program_archive(path, files, options):
    with tempfile.TemporaryDirectory() as source:
        write_expected(os.path.join(source, "t"), files)
        if os.path.exists(path):
            os.remove(path)
        subprocess.run(["zip", "-q", "-r", "-X", *options, os.path.abspath(path), "."],
                       cwd=os.path.join(source, "t"), check=True)


def raw_entry(name, data, method=zipfile.ZIP_DEFLATED):
    """One file as (name bytes, method, crc, packed bytes, size) for hand-made archives."""
    if method == zipfile.ZIP_DEFLATED:
        c = zlib.compressobj(6, zlib.DEFLATED, -15)
        packed = c.compress(data) + c.flush()
    else:
        packed = data
    raw = name.encode("utf-8") if isinstance(name, str) else name
    return [raw, method, zlib.crc32(data), packed, len(data)]


def hand_archive(path, entries, flags=0, external=None, made_by=20, local_names=None, size_override=None,
                 offsets=None):
    """Writes entries [name, method, crc, packed, size] with full control over the headers."""
    out = bytearray()
    central = bytearray()
    positions = []
    for i, (name, method, crc, packed, size) in enumerate(entries):
        positions.append(len(out))
        declared = size_override[i] if size_override and size_override[i] is not None else size
        local_name = local_names[i] if local_names and local_names[i] is not None else name
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0x21, crc, len(packed), declared,
                           len(local_name), 0)
        out += local_name + packed
    for i, (name, method, crc, packed, size) in enumerate(entries):
        declared = size_override[i] if size_override and size_override[i] is not None else size
        attributes = external[i] if external else 0
        offset = offsets[i] if offsets else positions[i]
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, made_by, 20, flags, method, 0, 0x21, crc,
                               len(packed), declared, len(name), 0, 0, 0, 0, attributes, offset)
        central += name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(out), 0)
    with open(path, "wb") as f:
        f.write(bytes(out + central + end))


def main():
    out = sys.argv[1]
    good = os.path.join(out, "good")
    expected = os.path.join(out, "expected")
    hostile = os.path.join(out, "hostile")
    for folder in (good, expected, hostile):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)

    files = tree_files()
    small = [("readme.txt", b"Aurora Hall test archive\r\n" * 40), ("data/stored.bin", files[2][1][:600]),
             ("data/sub/", None), ("data/sub/note.txt", b"note " * 100)]
    utf8 = [("M\u00fcsik/na\u00efve \u2013 \u00fc.txt", "gr\u00fc\u00dfe".encode("utf-8")), ("plain.txt", b"x")]

    sets = {
        "python-mixed": (files, lambda p: python_archive(p, files, b"archive comment")),
        "python-small": (small, lambda p: python_archive(p, small)),
        "python-utf8": (utf8, lambda p: python_archive(p, utf8)),
        "zip-deflated": (files, lambda p: zip_program_archive(p, files, ["-9"])),
        "zip-stored": (files, lambda p: zip_program_archive(p, files, ["-0"])),
    }
    for name, (content, make) in sets.items():
        make(os.path.join(good, name + ".zip"))
        write_expected(os.path.join(expected, name), content)

    ok = raw_entry("ok.txt", b"fine\r\n")
    h = lambda name: os.path.join(hostile, name + ".zip")
    # Names that leave the target or that Windows reads as something else.
    for label, name in [("dotdot", "../evil.txt"), ("nested-dotdot", "a/../../evil.txt"),
                        ("backslash-dotdot", "a\\..\\..\\evil.txt"), ("absolute", "/evil.txt"),
                        ("absolute-backslash", "\\evil.txt"), ("drive", "C:/evil.txt"),
                        ("drive-relative", "C:evil.txt"), ("unc", "\\\\host\\share\\evil.txt"),
                        ("stream", "ok2.txt:hidden"), ("dot-blank", ".. /evil.txt"),
                        ("trailing-dot", "a./evil.txt"), ("device", "aux.txt"), ("empty-step", "a//evil.txt"),
                        ("control", "evil\x01.txt")]:
        hand_archive(h("name-" + label), [ok, raw_entry(name, b"evil\r\n")])
    # The zip-slip entry written by Python's zipfile itself, after good entries.
    with zipfile.ZipFile(h("python-slip"), "w") as z:
        z.writestr("good/first.txt", b"first")
        z.writestr(zipfile.ZipInfo("good/../../evil.txt"), b"evil")
    # A symbolic link entry (Unix attributes).
    hand_archive(h("symlink"), [ok, raw_entry("link", b"/etc/passwd", zipfile.ZIP_STORED)],
                 external=[0, (0o120777 << 16)], made_by=(3 << 8) | 20)
    # Sizes: a header that understates what the data inflate to, and one that declares too much.
    bomb = raw_entry("bomb.bin", b"\0" * (1 << 20))
    hand_archive(h("size-understated"), [ok, bomb], size_override=[None, 100])
    hand_archive(h("size-over-limit"), [ok, bomb], size_override=[None, 0xFFFFFFF0])
    # Two entries sharing one stored stream.
    shared = raw_entry("a.bin", b"z" * 1000)
    hand_archive(h("overlap"), [shared, raw_entry("a.bin", b"z" * 1000)], offsets=[0, 0])
    # Damage.
    stored = raw_entry("stored.txt", b"0123456789" * 50, zipfile.ZIP_STORED)
    bad_crc = list(stored)
    bad_crc[2] ^= 1
    hand_archive(h("crc"), [ok, bad_crc])
    hand_archive(h("encrypted"), [ok, raw_entry("e.txt", b"secret")], flags=1)
    method = raw_entry("m.txt", b"bzip2?")
    method[1] = 12
    hand_archive(h("method"), [ok, method])
    hand_archive(h("local-name"), [ok, raw_entry("one.txt", b"1")], local_names=[None, b"two.txt"])
    cut = raw_entry("cut.txt", b"abcdefgh" * 4000)
    cut[3] = cut[3][: len(cut[3]) // 2]
    hand_archive(h("deflate-cut"), [ok, cut])
    with open(os.path.join(good, "python-mixed.zip"), "rb") as f:
        whole = f.read()
    with open(h("truncated-half"), "wb") as f:
        f.write(whole[: len(whole) // 2])
    with open(h("truncated-end"), "wb") as f:
        f.write(whole[:-10])
    with open(h("not-zip"), "wb") as f:
        f.write(bytes((i * 131 + 17) % 256 for i in range(5000)))
    # The end record points the central directory past itself.
    broken = bytearray(whole)
    end = broken.rfind(b"PK\x05\x06")
    struct.pack_into("<I", broken, end + 16, len(broken))
    with open(h("directory-offset"), "wb") as f:
        f.write(bytes(broken))


if __name__ == "__main__":
    main()
