#!/usr/bin/env python3
"""Checks the files of JPEG and TIFF file transfers with Debian's own tools, by the list that
file_formats_manager_tests wrote: file_formats_check.py OUT CARD.
  same NAME CARDFILE        the file is the card's file, byte for byte
  perfect NAME CARDFILE DEG the file decodes (djpeg) to what jpegtran -rotate DEG -perfect makes of the card's file
  near NAME EXPECTED.ppm    the file decodes (djpeg) to the expected pixels within the loss of encoding at quality 95
  tiff NAME EXPECTED.ppm    tiffinfo reads the file without a complaint, and libtiff's own reading of it is the pixels
"""
import ctypes
import os
import subprocess
import sys


def pnm(data):
    """Width, height and RGB bytes of a binary PPM or PGM."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    kind, width, height = fields[0], int(fields[1]), int(fields[2])
    pixels = data[at:at + width * height * (3 if kind == b"P6" else 1)]
    if kind == b"P5":
        pixels = bytes(v for v in pixels for _ in range(3))
    return width, height, pixels


def djpeg(path):
    return pnm(subprocess.run(["djpeg", "-pnm", path], check=True, capture_output=True).stdout)


def tiff_pixels(path):
    """The file as libtiff reads it: width, height, RGB top row first."""
    lib = ctypes.CDLL("libtiff.so.6")
    lib.TIFFOpen.restype = ctypes.c_void_p
    lib.TIFFOpen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    lib.TIFFGetField.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p]
    lib.TIFFReadRGBAImageOriented.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32,
                                              ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    lib.TIFFClose.argtypes = [ctypes.c_void_p]
    tif = lib.TIFFOpen(path.encode(), b"r")
    if not tif:
        raise ValueError("libtiff cannot open it")
    width, height = ctypes.c_uint32(), ctypes.c_uint32()
    lib.TIFFGetField(tif, 256, ctypes.byref(width))
    lib.TIFFGetField(tif, 257, ctypes.byref(height))
    raster = (ctypes.c_uint32 * (width.value * height.value))()
    ok = lib.TIFFReadRGBAImageOriented(tif, width, height, raster, 1, 1)  # top left
    lib.TIFFClose(tif)
    if not ok:
        raise ValueError("libtiff cannot read its pixels")
    rgb = bytearray()
    for v in raster:
        rgb += bytes((v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF))
    return width.value, height.value, bytes(rgb)


def main():
    out, card = sys.argv[1], sys.argv[2]
    failures = checked = 0
    with open(os.path.join(out, "checks.txt")) as checks:
        for line in checks:
            words = line.split()
            if not words:
                continue
            kind, name = words[0], os.path.join(out, words[1])
            problem = None
            try:
                if kind == "same":
                    if open(name, "rb").read() != open(os.path.join(card, words[2]), "rb").read():
                        problem = "not the card's bytes"
                elif kind == "perfect":
                    turned = subprocess.run(["jpegtran", "-rotate", words[3], "-perfect", os.path.join(card, words[2])],
                                            check=True, capture_output=True).stdout
                    expected = pnm(subprocess.run(["djpeg", "-pnm"], input=turned, check=True,
                                                  capture_output=True).stdout)
                    if djpeg(name) != expected:
                        problem = "differs from jpegtran -rotate %s -perfect" % words[3]
                elif kind == "near":
                    got, expected = djpeg(name), pnm(open(os.path.join(out, words[2]), "rb").read())
                    if got[:2] != expected[:2]:
                        problem = "size %sx%s, expected %sx%s" % (got[0], got[1], expected[0], expected[1])
                    else:
                        diffs = [abs(a - b) for a, b in zip(got[2], expected[2])]
                        mean = sum(diffs) / len(diffs)
                        if mean > 2.0 or max(diffs) > 64:
                            problem = "mean difference %.2f, largest %d" % (mean, max(diffs))
                elif kind == "tiff":
                    info = subprocess.run(["tiffinfo", name], capture_output=True, text=True)
                    if info.returncode != 0 or info.stderr.strip():
                        problem = "tiffinfo: " + info.stderr.strip()
                    elif tiff_pixels(name) != pnm(open(os.path.join(out, words[2]), "rb").read()):
                        problem = "libtiff reads other pixels"
                else:
                    problem = "unknown check"
            except (OSError, ValueError, subprocess.CalledProcessError) as error:
                problem = str(error)
            checked += 1
            if problem:
                failures += 1
                print("FAILED: %s %s: %s" % (kind, words[1], problem))
            else:
                print("ok: %s %s" % (kind, words[1]))
    if checked == 0:
        print("FAILED: nothing to check")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
