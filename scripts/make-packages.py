#!/usr/bin/env python3
"""Builds the sample distribution's packages from their text sources.

    make-packages.py SOURCE OUT --skin SKIN_FOLDER --plugin PLUGIN_DLL

SOURCE holds the descriptions (*.kdp, copied as they are) and one folder per zipped content
("Help Extras" becomes "Help Extras.zip", its folders kept). Besides them: "Aurora Night.zip",
the skin folder SKIN_FOLDER; "Sample Plug-in.zip", the built PLUGIN_DLL; "Welcome.wav", a short
generated sound. Archives carry fixed dates, so the same sources give the same bytes.
"""
import argparse
import math
import os
import shutil
import struct
import zipfile

DATE = (2026, 1, 1, 12, 0, 0)


def add_file(archive, name, data):
    info = zipfile.ZipInfo(name, DATE)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    archive.writestr(info, data)


def zip_folder(folder, target):
    with zipfile.ZipFile(target, "w") as archive:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            relative = os.path.relpath(root, folder).replace(os.sep, "/")
            if relative != ".":
                archive.writestr(zipfile.ZipInfo(relative + "/", DATE), b"")
            for name in sorted(files):
                path = os.path.join(root, name)
                entry = name if relative == "." else relative + "/" + name
                with open(path, "rb") as f:
                    add_file(archive, entry, f.read())


def welcome_sound(target):
    rate, seconds = 22050, 0.6
    samples = bytes(
        128 + int(90 * math.sin(2 * math.pi * (440 + 220 * i / (rate * seconds)) * i / rate) * (1 - i / (rate * seconds)))
        for i in range(int(rate * seconds)))
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8)
    with open(target, "wb") as f:
        f.write(header + b"data" + struct.pack("<I", len(samples)) + samples)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("out")
    parser.add_argument("--skin", required=True)
    parser.add_argument("--plugin", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    for name in sorted(os.listdir(args.source)):
        path = os.path.join(args.source, name)
        if name.lower().endswith(".kdp"):
            shutil.copyfile(path, os.path.join(args.out, name))
        elif os.path.isdir(path):
            zip_folder(path, os.path.join(args.out, name + ".zip"))
    zip_folder(args.skin, os.path.join(args.out, "Aurora Night.zip"))
    with zipfile.ZipFile(os.path.join(args.out, "Sample Plug-in.zip"), "w") as archive:
        with open(args.plugin, "rb") as f:
            add_file(archive, "OvSamplePlugin.dll", f.read())
    welcome_sound(os.path.join(args.out, "Welcome.wav"))


if __name__ == "__main__":
    main()
