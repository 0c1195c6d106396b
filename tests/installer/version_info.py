#!/usr/bin/env python3
"""Prints the version block of a Windows module: its fixed file and product versions and its
FileVersion and ProductVersion texts, one "name value" line each.
usage: version_info.py FILE"""
import struct
import sys

data = open(sys.argv[1], "rb").read()
fixed = data.find(struct.pack("<I", 0xFEEF04BD))
if fixed < 0:
    print("no version block")
    sys.exit(1)
file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, fixed + 8)
quad = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
print("fixed-file", quad(file_ms, file_ls))
print("fixed-product", quad(product_ms, product_ls))
for key in ("FileVersion", "ProductVersion"):
    at = data.find((key + "\0").encode("utf-16-le"), fixed)
    if at < 0:
        print(key, "(none)")
        continue
    at += 2 * (len(key) + 1)
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    print(key, data[at:end].decode("utf-16-le"))
