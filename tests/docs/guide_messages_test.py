#!/usr/bin/env python3
"""The user guide documents every message the source can show: each text of the string tables
that is not a label, status line or key appears, exactly, in the guide's list of messages, and
the rendered guide holds that list, the sections help opens and every table of the Markdown as
a table (no pipe rows left as running text).
usage: guide_messages_test.py GUIDE.md GUIDE.html RESOURCES-DIR"""
import pathlib
import re
import sys

guide_md, guide_html, resources = (pathlib.Path(a) for a in sys.argv[1:4])

# Strings that are not messages: identity, file and face names, keys, list entries, status
# lines, dialog labels, help keys, property labels and values, captions, information lines.
NOT_MESSAGES = set(range(0, 4)) | {16, 17, 18} | set(range(64, 69)) | set(range(80, 88)) \
    | set(range(96, 100)) | {129, 130, 144, 145, 146, 160, 161} | set(range(176, 186)) | set(range(192, 200)) | set(range(208, 212)) \
    | set(range(224, 227)) | set(range(240, 250))

ids = {}
for line in (resources / "resource.h").read_text().splitlines():
    m = re.match(r"#define\s+(IDS_\w+)\s+(\d+)", line)
    if m:
        ids[m.group(1)] = int(m.group(2))

strings = {}
for rc in sorted(resources.glob("*.rc")) + sorted(resources.glob("*.rc.in")):
    for line in rc.read_text(errors="replace").splitlines():
        m = re.match(r'\s*(IDS_\w+|\d+)\s*,\s*L?"((?:[^"\\]|\\.)*)"', line)
        if not m:
            continue
        key = m.group(1)
        number = ids.get(key) if key.startswith("IDS_") else int(key)
        if number is None:
            print(f"FAILED: {rc.name}: {key} has no number in resource.h")
            sys.exit(1)
        strings[number] = m.group(2)

md = guide_md.read_text()
section = md.split('<a id="messages"></a>', 1)
failures = 0
if len(section) != 2:
    print("FAILED: the guide has no list of messages")
    sys.exit(1)
messages = section[1]
for number, text in sorted(strings.items()):
    if number in NOT_MESSAGES or "@" in text:
        continue
    if f'"{text}"' not in messages:
        print(f"FAILED: message {number} is not in the guide's list: \"{text}\"")
        failures += 1
    else:
        print(f"ok: message {number}")

html = guide_html.read_text()
for anchor in ("the-window", "camera-information", "com-port", "messages", "installing", "help"):
    if f'id="{anchor}"' not in html:
        print(f"FAILED: the rendered guide has no section {anchor}")
        failures += 1
for number, text in sorted(strings.items()):
    if number in NOT_MESSAGES or "@" in text:
        continue
    rendered = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    if rendered not in html:
        print(f"FAILED: message {number} is not in the rendered guide")
        failures += 1

# Each pipe table of the Markdown is a table of the page, its header cells as header cells.
tables_md = [m for m in re.finditer(r"^(\|.*\|)\n\|(?:\s*:?-+:?\s*\|)+\s*$", md, re.M)]
tables_html = re.findall(r"<table>.*?</table>", html, re.S)
if len(tables_html) != len(tables_md):
    print(f"FAILED: the Markdown has {len(tables_md)} tables, the rendered guide {len(tables_html)}")
    failures += 1
for m, table in zip(tables_md, tables_html):
    header = [cell.strip() for cell in m.group(1).strip("|").split("|")]
    cells = [re.sub(r"<[^>]+>", "", c).strip() for c in re.findall(r"<th[^>]*>(.*?)</th>", table, re.S)]
    if cells != header:
        print(f"FAILED: a table's header renders as {cells}, not {header}")
        failures += 1
    else:
        print(f"ok: table {header[0]!r} renders")
text = re.sub(r"<[^>]+>", "", html)
for line in text.splitlines():
    if re.match(r"\s*\|.*\|\s*$", line) or "|---|" in line:
        print(f"FAILED: a table row is running text in the rendered guide: {line.strip()[:60]}")
        failures += 1
        break
sys.exit(1 if failures else 0)
