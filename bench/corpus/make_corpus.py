#!/usr/bin/env python3
"""Writes the scan benchmark's corpus: thousands of files of mixed kinds and
sizes (text, PE-like programs, random bytes, zeros), some with one of the six
byte-pattern signatures planted, some with near misses (the pattern with one
byte changed, or cut short by its last byte). The same seed gives the same
corpus, byte for byte.

    make_corpus.py OUT [--size-mib 400] [--files 4000] [--seed 1]

Writes OUT/manifest.tsv: one line per planted file, relative path, TAB, the
pattern's name or "near-miss". Every other file is clean.
"""
import argparse
import os
import random
import sys

# pattern (hex), name: the table of the byte-pattern engine.
PATTERNS = [
    ("CA68A137541AED769C3F", "w32.service.exe"),
    ("60AA606F4DD82135B73D", "w32.Burmecia"),
    ("2C245947F84623478D28", "w32.KSpoold"),
    ("15e01040008d4dc88d55d851526a02", "w32.TunggulKawung.C"),
    ("78b5549268a94cfe224200fa6fa17aef", "w32.Service.exe"),
    ("e8b3b6fbff8945f033d2", "w32.spooler"),
]

WORDS = ("the of and to in is that for it as was with be by on not he this are or "
         "his from at which but have an they you were her all she there would their "
         "we him been has when who will more no if out so said what up its about into "
         "than them can only other new some could time these two may then do first any "
         "my now such like our over man me even most made after also did many before "
         "must through back years where much your way well down should because each "
         "just those people how too little state good very make world still own see "
         "men work long get here between both life being under never day same another "
         "know while last might us great old year off come since against go came right "
         "used take three").split()


def text_block(rng, size):
    out = []
    n = 0
    while n < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14))) + "\r\n"
        out.append(line)
        n += len(line)
    return "".join(out).encode("ascii")[:size]


def pe_like(rng, size, random_pool):
    head = bytearray(b"MZ" + bytes(58) + (0x80).to_bytes(4, "little") + bytes(64))
    head += b"PE\0\0" + (0x14C).to_bytes(2, "little") + (4).to_bytes(2, "little")
    head += bytes(512 - len(head))
    body = bytearray()
    while len(head) + len(body) < size:
        kind = rng.random()
        chunk = rng.randint(512, 65536)
        if kind < 0.5:  # code and data: random
            start = rng.randrange(0, len(random_pool) - chunk)
            body += random_pool[start:start + chunk]
        elif kind < 0.8:  # padding
            body += bytes(chunk)
        else:  # strings
            body += text_block(rng, chunk)
    return bytes((head + body)[:size])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--size-mib", type=int, default=400)
    ap.add_argument("--files", type=int, default=4000)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    total = args.size_mib << 20

    # Sizes: log-uniform from 64 bytes to 4 MiB, a few larger ones, scaled
    # so they add up to the requested total.
    sizes = [int(2 ** rng.uniform(6, 22)) for _ in range(args.files)]
    for i in rng.sample(range(args.files), max(1, args.files // 400)):
        sizes[i] = rng.randint(8 << 20, 24 << 20)
    scale = total / sum(sizes)
    sizes = [max(32, int(s * scale)) for s in sizes]

    random_pool = rng.randbytes(8 << 20)
    text_pool = text_block(rng, 4 << 20)
    manifest = []
    os.makedirs(args.out, exist_ok=True)
    for i, size in enumerate(sizes):
        folder = os.path.join(args.out, "d%02d" % (i % 40), "s%d" % (i % 7))
        os.makedirs(folder, exist_ok=True)
        kind = rng.choices(["text", "pe", "random", "zeros"], [3, 4, 2, 1])[0]
        if kind == "text":
            data = bytearray()
            while len(data) < size:
                start = rng.randrange(0, len(text_pool) - 1024)
                data += text_pool[start:start + min(size - len(data), len(text_pool) - start)]
            ext = ".txt"
        elif kind == "pe":
            data = bytearray(pe_like(rng, size, random_pool))
            ext = rng.choice([".exe", ".dll", ".scr"])
        elif kind == "random":
            data = bytearray()
            while len(data) < size:
                start = rng.randrange(0, len(random_pool) - 1)
                data += random_pool[start:start + min(size - len(data), len(random_pool) - start)]
            ext = ".bin"
        else:
            data = bytearray(size)
            ext = ".dat"
        rel = os.path.relpath(os.path.join(folder, "f%05d%s" % (i, ext)), args.out)
        roll = rng.random()
        hex_text, name = PATTERNS[rng.randrange(len(PATTERNS))]
        pattern = bytes.fromhex(hex_text)
        if roll < 0.03 and size >= len(pattern):
            at = rng.randrange(0, size - len(pattern) + 1)
            data[at:at + len(pattern)] = pattern
            manifest.append((rel, name))
        elif roll < 0.06 and size >= len(pattern) + 1:
            if rng.random() < 0.5:  # one byte changed
                altered = bytearray(pattern)
                k = rng.randrange(len(altered))
                altered[k] ^= 1 << rng.randrange(8)
                at = rng.randrange(0, size - len(altered) + 1)
                data[at:at + len(altered)] = altered
            else:  # cut short: the last byte is missing, the file ends
                data[size - len(pattern) + 1:] = pattern[:-1]
            manifest.append((rel, "near-miss"))
        with open(os.path.join(args.out, rel), "wb") as f:
            f.write(data)
    with open(os.path.join(args.out, "manifest.tsv"), "w") as f:
        for rel, name in manifest:
            f.write("%s\t%s\n" % (rel, name))
    print("%s: %d files, %.1f MiB, %d planted, %d near misses" % (
        args.out, len(sizes), sum(sizes) / 1048576.0,
        sum(1 for _, n in manifest if n != "near-miss"),
        sum(1 for _, n in manifest if n == "near-miss")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
