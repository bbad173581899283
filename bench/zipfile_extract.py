#!/usr/bin/env python3
"""The reference of the extraction benchmark: Python's zipfile.extractall of ZIP into DIR.

    zipfile_extract.py ZIP DIR

Prints the milliseconds from opening the archive to the end of extractall (the interpreter's
start is not counted, as the application's is not).
"""
import sys
import time
import zipfile

start = time.perf_counter()
with zipfile.ZipFile(sys.argv[1]) as z:
    z.extractall(sys.argv[2])
print("%.3f" % ((time.perf_counter() - start) * 1000.0))
