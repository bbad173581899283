#!/usr/bin/env python3
"""The reference of library_scan_vs_python: the offline library's scan written in Python.

    library_scan_reference.py DOCUMENTS_DIR --parser etree|lxml [--serve]

Does the work the application's scan does for a library: lists ".learnPlanDocs/", keeps the plan
folders (a folder holding "{name}.xml" is one at once; any other folder is listed to look for an
item named "….xml"), reads each "{name}/{name}.xml", parses it whole (a document that is not well
formed gives no entry), takes the root's ID and imgSource and the texts of the first learnPlanName,
releaseDate and size, turns the release date into the relative text, tests the cover file and
builds the entry (id, title, releaseDate, size, imgSource as a file URL).

Prints one line per scan: the milliseconds the scan took (timed inside this process, after the
imports) and a digest of the entries. Without --serve it scans once (a fresh process: the cold
figure); with --serve it scans once per line "scan" read from its input.
"""
import datetime
import hashlib
import os
import re
import sys
import time
import urllib.parse

DATE = re.compile(r"(\d{4})-(\d{1,2})-(\d{1,2}) (\d{1,2}):(\d{1,2}):(\d{1,2})\.\d*\Z")


def relative_date(text, now):
    """The relative release text, as the application writes it (device time zone)."""
    m = DATE.match(text)
    if not m:
        return ""
    try:
        t = datetime.datetime(*map(int, m.groups()), tzinfo=datetime.timezone.utc)
    except ValueError:
        return ""
    tl = t.astimezone()
    nl = now.astimezone()
    if t > now:
        if tl.year != nl.year:
            return "%02d/%d/%d开始" % (tl.year % 100, tl.month, tl.day)
        if tl.month != nl.month:
            return "%d/%d开始" % (tl.month, tl.day)
        if tl.day != nl.day:
            d = tl.day - nl.day
            return "%d天后开始" % d if d < 7 else "%d周后开始" % (d // 7)
        if tl.hour != nl.hour:
            return "%d小时后开始" % (tl.hour - nl.hour)
        if tl.minute != nl.minute:
            return "%d分钟后开始" % (tl.minute - nl.minute)
        return "%d秒后开始" % (tl.second - nl.second)
    if tl.year != nl.year:
        return "%02d/%d/%d" % (tl.year % 100, tl.month, tl.day)
    if tl.month != nl.month:
        return "%d/%d" % (tl.month, tl.day)
    if tl.day != nl.day:
        d = nl.day - tl.day
        return "%d天前" % d if d < 7 else "%d周前" % (d // 7)
    if tl.hour != nl.hour:
        return "%d小时前" % (nl.hour - tl.hour)
    if tl.minute != nl.minute:
        return "%d分钟前" % (nl.minute - tl.minute)
    if tl.second != nl.second:
        return "%d秒前" % (nl.second - tl.second)
    return "刚刚"


class Entry:
    __slots__ = ("id", "title", "releaseDate", "size", "imgSource")

    def __init__(self, id, title, releaseDate, size, imgSource):
        self.id = id
        self.title = title
        self.releaseDate = releaseDate
        self.size = size
        self.imgSource = imgSource


def make_scan(parser):
    if parser == "lxml":
        from lxml import etree

        xml_parser = etree.XMLParser(resolve_entities=False, huge_tree=True)

        def parse(data):
            return etree.fromstring(data, xml_parser)

        errors = (etree.XMLSyntaxError,)
    else:
        import xml.etree.ElementTree as etree

        parse = etree.fromstring
        errors = (etree.ParseError,)

    def first_text(root, tag):
        for element in root.iter(tag):
            if element is root:
                continue
            return "".join(element.itertext()).strip()
        return ""

    def scan(documents):
        library = os.path.join(documents, ".learnPlanDocs")
        os.makedirs(library, exist_ok=True)
        kept = []
        with os.scandir(library) as items:
            items = sorted(items, key=lambda e: e.name)
        for item in items:
            if not item.is_dir(follow_symlinks=False):
                continue  # the application deletes it; a scanned library holds none
            name = item.name
            document = os.path.join(item.path, name + ".xml")
            try:
                with open(document, "rb") as f:
                    data = f.read()
            except OSError:
                data = None
                if not any(n.rsplit(".", 1)[-1] == "xml" for n in os.listdir(item.path)):
                    continue
            kept.append((name, item.path, data))
        now = datetime.datetime.now(datetime.timezone.utc)
        entries = []
        for name, folder, data in kept:
            if data is None:
                continue
            try:
                root = parse(data)
            except errors:
                continue
            id = root.get("ID", "")
            if id != name:
                continue
            cover = root.get("imgSource", "")
            if cover and os.path.isfile(folder + cover):
                img = "file://" + urllib.parse.quote(folder + cover)
            else:
                img = "assets/class1.jpg"
            entries.append(Entry(id, first_text(root, "learnPlanName"),
                                 relative_date(first_text(root, "releaseDate"), now),
                                 first_text(root, "size"), img))
        return entries

    return scan


def digest(entries):
    h = hashlib.sha1()
    for e in entries:
        h.update("\x1f".join((e.id, e.title, e.releaseDate, e.size, e.imgSource)).encode())
        h.update(b"\x1e")
    return "%d:%s" % (len(entries), h.hexdigest()[:16])


def main():
    documents = sys.argv[1]
    parser = sys.argv[sys.argv.index("--parser") + 1] if "--parser" in sys.argv else "etree"
    scan = make_scan(parser)
    serve = "--serve" in sys.argv
    while True:
        if serve:
            line = sys.stdin.readline()
            if line.strip() != "scan":
                return
        start = time.perf_counter()
        entries = scan(documents)
        ms = (time.perf_counter() - start) * 1000
        print("%.3f %s" % (ms, digest(entries)), flush=True)
        if not serve:
            return


if __name__ == "__main__":
    main()
