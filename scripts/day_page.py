#!/usr/bin/env python3
"""Writes the demonstration's HTML page from karvo_day's day.txt.

    scripts/day_page.py DAY_TXT PICTURES_DIR OUT_HTML [TIMINGS]

day.txt holds one line per step ("STEP\\ttitle"), per line of what the
program did ("LINE\\ttext"), per picture ("PICTURE\\tfile.bmp\\tcaption") and
per problem ("PROBLEM\\ttext"). Pictures are shown as PICTURES_DIR/<name>.png
(relative to the page). TIMINGS is a line of text shown under the title.
"""

import html
import os
import sys


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    day, pictures, out = sys.argv[1:4]
    timings = sys.argv[4] if len(sys.argv) > 4 else ""
    steps = []
    with open(day, encoding="utf-8", errors="replace") as f:
        for raw in f:
            kind, _, rest = raw.rstrip("\n").partition("\t")
            if kind == "STEP":
                steps.append({"title": rest, "lines": [], "pictures": [], "problems": []})
            elif steps and kind == "LINE":
                steps[-1]["lines"].append(rest)
            elif steps and kind == "PICTURE":
                name, _, caption = rest.partition("\t")
                steps[-1]["pictures"].append((os.path.splitext(name)[0] + ".png", caption))
            elif steps and kind == "PROBLEM":
                steps[-1]["problems"].append(rest)
    rel = os.path.relpath(pictures, os.path.dirname(os.path.abspath(out)))
    e = html.escape
    parts = [
        "<!DOCTYPE html>",
        '<html lang="en"><head><meta charset="utf-8">',
        "<title>KARVO ANTI VIRUS: a user's day</title>",
        "<style>body{font-family:Tahoma,Verdana,sans-serif;margin:2em auto;max-width:1100px;"
        "color:#14203c}h1{color:#0b2a5b}h2{border-bottom:2px solid #0b2a5b;padding-bottom:.2em}"
        "figure{display:inline-block;margin:.5em 1em 1em 0;vertical-align:top}"
        "img{border:1px solid #99a;max-width:100%}figcaption{font-size:.9em;color:#445}"
        "li{font-family:monospace;white-space:pre-wrap}.problem{color:#b00000;font-weight:bold}"
        ".ok{color:#1a7a1a}</style></head><body>",
        "<h1>KARVO ANTI VIRUS: a user's day</h1>",
        "<p>Every picture is a screenshot of the real program, installed by its setup "
        "in a Wine prefix of its own.</p>",
    ]
    if timings:
        parts.append("<p>%s</p>" % e(timings))
    for number, step in enumerate(steps, 1):
        parts.append("<h2>%d. %s</h2>" % (number, e(step["title"])))
        if step["problems"]:
            parts.append("<ul>%s</ul>" % "".join(
                '<li class="problem">%s</li>' % e(p) for p in step["problems"]))
        else:
            parts.append('<p class="ok">As expected.</p>')
        if step["lines"]:
            parts.append("<ul>%s</ul>" % "".join("<li>%s</li>" % e(l) for l in step["lines"]))
        for name, caption in step["pictures"]:
            parts.append('<figure><img src="%s/%s" alt="%s"><figcaption>%s</figcaption></figure>'
                         % (e(rel), e(name), e(caption), e(caption)))
    parts.append("</body></html>")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(parts) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
