#!/usr/bin/env python3
"""scripts/day_page.py: the demonstration's page from a made-up day.txt."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "day_page.py")

DAY = (
    "STEP\tKARVO is installed\n"
    "LINE\tsetup took 300 ms\n"
    "PICTURE\tday_setup_page_1.bmp\tSetup: Welcome\n"
    "PICTURE\tday_setup_page_2.bmp\tSetup: <folder> & more\n"
    "STEP\tThe stick is scanned\n"
    "LINE\tlisted: E:\\notes.txt | Str File\n"
    "PROBLEM\tE:\\worm.exe is not listed\n"
    "PICTURE\tday_stick_scanned.bmp\tThe stick scanned\n"
)


def page(day, timings=None):
    with tempfile.TemporaryDirectory() as folder:
        day_txt = os.path.join(folder, "day.txt")
        with open(day_txt, "w", encoding="utf-8") as f:
            f.write(day)
        out = os.path.join(folder, "index.html")
        args = [sys.executable, SCRIPT, day_txt, os.path.join(folder, "pictures"), out]
        if timings:
            args.append(timings)
        subprocess.run(args, check=True)
        with open(out, encoding="utf-8") as f:
            return f.read()


class DayPageTest(unittest.TestCase):
    def test_pictures_come_in_order_as_png_beside_the_page_with_their_captions(self):
        html = page(DAY)
        self.assertEqual(re.findall(r'<img src="([^"]+)"', html),
                         ["pictures/day_setup_page_1.png", "pictures/day_setup_page_2.png",
                          "pictures/day_stick_scanned.png"])
        self.assertIn("<figcaption>Setup: &lt;folder&gt; &amp; more</figcaption>", html)

    def test_each_step_says_whether_it_went_as_expected(self):
        html = page(DAY)
        first, second = html.split("<h2>")[1:]
        self.assertIn("1. KARVO is installed", first)
        self.assertIn('class="ok"', first)
        self.assertNotIn('class="problem"', first)
        self.assertIn('<li class="problem">E:\\worm.exe is not listed</li>', second)
        self.assertNotIn('class="ok"', second)

    def test_timings_are_shown_when_given(self):
        self.assertIn("<p>building 3 s</p>", page(DAY, "building 3 s"))
        self.assertNotIn("building", page(DAY))


if __name__ == "__main__":
    unittest.main()
