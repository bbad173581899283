#!/usr/bin/env python3
"""Makes the package of the extraction benchmark: a learning plan package of about 200 MB in 2,000
entries, two of them of 50 MB (videos), the others pictures and pages, like a large real plan.

    make_package.py OUT.zip [MEGABYTES]

With MEGABYTES (a multiple of 50, at least 200), more 50 MB videos make the package that large.

Content that is already compressed (videos, pictures) is random bytes; pages are text. Nothing is
done when OUT.zip exists with the expected entry count.
"""
import os
import random
import sys
import zipfile

ENTRIES = 2000
BIG = 2
BIG_SIZE = 50 * 1024 * 1024
PICTURES = 1500
PICTURE_SIZE = 66 * 1024


def up_to_date(path, entries):
    try:
        with zipfile.ZipFile(path) as z:
            return len(z.infolist()) == entries
    except (OSError, zipfile.BadZipFile):
        return False


def main():
    out = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    big = BIG + max(0, (megabytes - 200) // 50)
    if up_to_date(out, ENTRIES - BIG + big):
        return
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    rng = random.Random(7)
    partial = out + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        z.writestr("BENCH.xml", '<learnPlan ID="BENCH"><learnPlanName>bench</learnPlanName></learnPlan>')
        for i in range(big):
            z.writestr("media/video%d.mp4" % i, os.urandom(BIG_SIZE))
        for i in range(PICTURES):
            z.writestr("img/picture%04d.png" % i, os.urandom(PICTURE_SIZE + rng.randrange(-4096, 4096)))
        for i in range(ENTRIES - 1 - BIG - PICTURES):
            z.writestr("q/P%04dShow.html" % i, "<p>第%d页：函数的概念与表示。设 A、B 是非空的数集……</p>\n" % i * 40)
    os.replace(partial, out)


if __name__ == "__main__":
    main()
