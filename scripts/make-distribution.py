#!/usr/bin/env python3
"""Makes a distribution for tests and benchmarks: the program files of "Kestrel Deck\\" in
nested folders, a few system files and fonts, optionally on top of a built distribution.

    make-distribution.py OUT [--mb 300] [--files 3000] [--seed 1]
                             [--base build/sample-dist] [--versioned DIR] [--font FILE]
                             [--promo COUNT] [--promo-ms MS]

The same arguments give byte-identical trees. File sizes are mostly small (log-uniform
1 KiB..256 KiB) with 3% large ones (1..16 MiB), scaled to exactly MB MiB in total; half the
files are low-entropy (compressible), the rest random. --base copies a built distribution
(Setup.exe, the tools library, ...) first; --versioned copies the given folder's libraries
(files with version resources) into "System\\Check Version\\" and "System\\Always Overwrite\\";
--font copies a font into "Fonts\\"; --promo draws COUNT promotional pictures into "Setup\\"
(scripts/make-promo.py) and, with --promo-ms, sets the product description's PromoCount and
PromoMinimumMilliseconds in "Kestrel Deck\\ProductInfo.ini" (when there is one). With --base
build/sample-dist the result is the sample product (program files in subfolders, the registrable
component, system files with version resources, the font, the pictures) grown by the generated
program files. Generated files never take the names of the product's
run-time libraries, which the installer copies on its own.
"""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys

EXTENSIONS = [".dat", ".xml", ".png", ".txt", ".bin", ".lng", ".ini", ".cfg"]
TOP_FOLDERS = ["Skins", "Plugins", "Languages", "Help", "Data", "Codecs", "Visuals", "Extras"]


def sizes_for(rng, total, count):
    def log_uniform(lo, hi):
        return math.exp(rng.uniform(math.log(lo), math.log(hi)))
    weights = [log_uniform(1 << 20, 16 << 20) if rng.random() < 0.03 else log_uniform(1 << 10, 256 << 10)
               for _ in range(count)]
    scale = total / sum(weights)
    sizes = [max(1, int(w * scale)) for w in weights]
    sizes[-1] += total - sum(sizes)
    if sizes[-1] < 1:
        sys.exit("make-distribution.py: too many files for that size")
    return sizes


def relative_path(index):
    top = TOP_FOLDERS[index % len(TOP_FOLDERS)]
    sub = "Part %d" % ((index // len(TOP_FOLDERS)) % 6)
    name = "file%05d%s" % (index, EXTENSIONS[index % len(EXTENSIONS)])
    if index % 10 == 0:   # some files directly in the top folder
        return os.path.join(top, name)
    return os.path.join(top, sub, name)


def write_file(path, size, rng, low_entropy):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    table = bytes((b & 0x0F) + 0x40 for b in range(256))
    with open(path, "wb") as f:
        left = size
        while left:
            n = min(left, 1 << 20)
            block = rng.randbytes(n)
            f.write(block.translate(table) if low_entropy else block)
            left -= n


def set_installer_values(path, values):
    """Sets Name=Value lines of the [Installer] section of a product description."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    out, section, done = [], None, set()
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("["):
            if section == "installer":
                out.extend("%s=%s" % (k, v) for k, v in values.items() if k not in done)
                done.update(values)
            section = stripped.strip("[]").lower()
        elif section == "installer" and "=" in stripped and stripped.split("=", 1)[0].strip() in values:
            key = stripped.split("=", 1)[0].strip()
            out.append("%s=%s" % (key, values[key]))
            done.add(key)
            continue
        out.append(line)
    if section == "installer":
        out.extend("%s=%s" % (k, v) for k, v in values.items() if k not in done)
    elif len(done) < len(values):
        out.append("[Installer]")
        out.extend("%s=%s" % (k, v) for k, v in values.items() if k not in done)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--mb", type=int, default=300)
    parser.add_argument("--files", type=int, default=3000)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--base", help="a built distribution copied first")
    parser.add_argument("--versioned", help="a folder of libraries with version resources")
    parser.add_argument("--font", help="a font file for Fonts\\")
    parser.add_argument("--promo", type=int, help="draw this many promotional pictures into Setup\\")
    parser.add_argument("--promo-ms", type=int, help="the minimum time the pictures are shown, in ms")
    args = parser.parse_args()

    if os.path.exists(args.out):
        sys.exit("make-distribution.py: %s exists" % args.out)
    if args.base:
        shutil.copytree(args.base, args.out)
    os.makedirs(args.out, exist_ok=True)

    rng = random.Random("distribution:" + args.seed)
    program = os.path.join(args.out, "Kestrel Deck")
    for index, size in enumerate(sizes_for(rng, args.mb << 20, args.files)):
        low = rng.randrange(100) < 50
        write_file(os.path.join(program, relative_path(index)), size, rng, low)

    if args.versioned:
        libraries = sorted(n for n in os.listdir(args.versioned) if n.lower().endswith(".dll"))
        for i, name in enumerate(libraries):
            folder = "Check Version" if i % 2 == 0 else "Always Overwrite"
            target = os.path.join(args.out, "System", folder)
            os.makedirs(target, exist_ok=True)
            shutil.copyfile(os.path.join(args.versioned, name), os.path.join(target, name))
    if args.font:
        os.makedirs(os.path.join(args.out, "Fonts"), exist_ok=True)
        shutil.copyfile(args.font, os.path.join(args.out, "Fonts", os.path.basename(args.font)))

    if args.promo:
        subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-promo.py"),
                        os.path.join(args.out, "Setup"), str(args.promo)], check=True)
    description = os.path.join(program, "ProductInfo.ini")
    if args.promo_ms and os.path.exists(description):
        set_installer_values(description, {"PromoCount": str(args.promo or 1),
                                           "PromoMinimumMilliseconds": str(args.promo_ms)})

    print("distribution: %d MiB in %d program files under %s (seed %s)" % (args.mb, args.files, args.out, args.seed),
          file=sys.stderr)


if __name__ == "__main__":
    main()
