#!/usr/bin/env python3
"""Builds the sample course server's content folder from the sources beside this script.

    build_content.py --out DIR [--rsvg-convert PATH]

DIR receives:
    catalogue.json              what the server lists: plans with their list codes, start offsets,
                                covers and package entries (in archive order)
    plans/{ID}/{ID}.xml         each learning plan document ("{{SERVER}}" and "{{RELEASE_DATE}}" are
                                filled in by the server when it starts) beside its resources
    web/                        the targets of the plans' web links
    appdata/BaseData.zip        the base data package, its lists in GBK (a superset of GB2312)
    download/tvr/APP_Mobile.html  the update page

Pictures are drawn as SVG (art/) and rendered with rsvg-convert; media are the small files in
media/ (made once by media/make-media.sh). Only the standard library is used.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the sources stay as they are
sys.path.insert(0, HERE)
import catalogue  # noqa: E402

THUMBS = {"video": "video", "media": "audio", "picture": "picture", "document": "document",
          "paper": "paper", "webpage": "link", "question": "question", "interaction": "question"}


class Renderer:
    """Renders SVG drawings to PNG once each, into a cache, and copies them where they are needed."""

    def __init__(self, rsvg, cache):
        self.rsvg = rsvg
        self.cache = cache
        self.done = {}

    def render(self, key, svg_text, width, height):
        if key not in self.done:
            src = os.path.join(self.cache, key + ".svg")
            out = os.path.join(self.cache, key + ".png")
            with open(src, "w", encoding="utf-8") as f:
                f.write(svg_text)
            subprocess.run([self.rsvg, "-w", str(width), "-h", str(height), src, "-o", out], check=True)
            self.done[key] = out
        return self.done[key]

    def art(self, name, width, height, replace=None):
        with open(os.path.join(HERE, "art", name + ".svg"), encoding="utf-8") as f:
            text = f.read()
        key = name
        for old, new in (replace or {}).items():
            text = text.replace(old, new)
            key += "-" + new.strip("#")
        return self.render(key, text, width, height)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if isinstance(data, bytes) else {"encoding": "utf-8"})) as f:
        f.write(data)


def copy(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)


def read_source(*parts):
    with open(os.path.join(HERE, *parts), encoding="utf-8") as f:
        return f.read()


PAGE = read_source("pages", "page.html")
STYLE = read_source("pages", "style.css")


def page(title, body, css_class=""):
    return (PAGE.replace("{{TITLE}}", escape(title)).replace("{{STYLE}}", STYLE)
            .replace("{{CLASS}}", css_class).replace("{{BODY}}", body))


def option_list(options):
    items = "".join("<li><b>%s</b>%s</li>" % (chr(ord("A") + i), escape(o)) for i, o in enumerate(options))
    return '<ul class="options">%s</ul>' % items if items else ""


def show_page(p):
    body = '<h1>%s</h1><div class="question"><p>%s</p>%s</div>' % (
        escape(p["title"]), escape(p["text"]), option_list(p["options"]))
    return page(p["title"], body, "show")


def answer_page(p):
    body = '<h1>%s</h1><div class="answer">参考答案：%s</div><p class="explanation">%s</p>' % (
        escape(p["title"]), escape(p["answer"]), escape(p["explanation"]))
    return page(p["title"] + "（答案）", body, "answer")


def text_width(text, size):
    return sum(size if ord(c) > 0x2e80 else size * 0.56 for c in text)


def wrap(text, size, width):
    lines, line = [], ""
    for c in text:
        if text_width(line + c, size) > width and line:
            lines.append(line)
            line = ""
        line += c
    return lines + [line] if line else lines


def question_picture(p):
    """The picture of an interaction question: its text and its options (drawn tiles when the options
    are only letters). Question pictures are labels, so they carry text."""
    font = 'font-family="Noto Sans CJK SC, Noto Sans, sans-serif"'
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="800" height="450" viewBox="0 0 800 450">',
             '<rect width="800" height="450" rx="24" fill="#f5f6f4"/>',
             '<rect x="0" y="0" width="800" height="12" fill="#2e8b7a"/>']
    y = 70
    for line in wrap(p["text"], 30, 720):
        parts.append('<text x="40" y="%d" font-size="30" %s fill="#2b2f2e">%s</text>' % (y, font, escape(line)))
        y += 42
    options = p["options"]
    count = len(options)
    palette = ["#2e8b7a", "#f29d38", "#1f6b5d", "#7fb8d8", "#e8735a"]
    if count and all(len(o) == 1 for o in options):
        cols = min(count, 5)
        rows = (count + cols - 1) // cols
        tile = min(120, (720 - (cols - 1) * 20) // cols)
        top = y + 10
        for i in range(count):
            r, c = divmod(i, cols)
            x0 = 40 + c * (tile + 20)
            y0 = top + r * (tile + 20)
            colour = palette[i % len(palette)]
            parts.append('<rect x="%d" y="%d" width="%d" height="%d" rx="16" fill="#ffffff" stroke="%s" '
                         'stroke-width="5"/>' % (x0, y0, tile, tile, colour))
            shape = i % 3
            cx, cy = x0 + tile / 2, y0 + tile / 2 + 8
            if shape == 0:
                parts.append('<circle cx="%d" cy="%d" r="%d" fill="%s"/>' % (cx, cy, tile / 5, colour))
            elif shape == 1:
                parts.append('<rect x="%d" y="%d" width="%d" height="%d" rx="6" fill="%s"/>' % (
                    cx - tile / 5, cy - tile / 5, tile * 2 / 5, tile * 2 / 5, colour))
            else:
                parts.append('<path d="M%d %d L%d %d L%d %d Z" fill="%s"/>' % (
                    cx, cy - tile / 4, cx + tile / 4, cy + tile / 5, cx - tile / 4, cy + tile / 5, colour))
            parts.append('<text x="%d" y="%d" font-size="24" font-weight="bold" %s fill="#2b2f2e">%s</text>' % (
                x0 + 10, y0 + 30, font, options[i]))
        del rows
    else:
        cols = 2 if count > 3 else 1
        col_width = 720 // cols
        for i, option in enumerate(options):
            r, c = divmod(i, cols)
            x0 = 40 + c * col_width
            y0 = y + 10 + r * 56
            parts.append('<circle cx="%d" cy="%d" r="20" fill="%s"/>' % (x0 + 20, y0 + 20, palette[i % len(palette)]))
            parts.append('<text x="%d" y="%d" font-size="22" font-weight="bold" %s fill="#ffffff" '
                         'text-anchor="middle">%s</text>' % (x0 + 20, y0 + 28, font, chr(ord("A") + i)))
            label = option
            while text_width(label, 26) > col_width - 70 and len(label) > 1:
                label = label[:-1]
            parts.append('<text x="%d" y="%d" font-size="26" %s fill="#2b2f2e">%s</text>' % (
                x0 + 52, y0 + 30, font, escape(label)))
        if not options:
            parts.append('<rect x="40" y="%d" width="720" height="%d" rx="16" fill="#ffffff" stroke="#bfe3d9" '
                         'stroke-width="4" stroke-dasharray="12 10"/>' % (y + 10, max(80, 410 - y - 10)))
    parts.append("</svg>")
    return "\n".join(parts)


def size_text(total):
    if total >= 1024 * 1024:
        return "%.1fMB" % (total / (1024 * 1024))
    return "%dKB" % max(1, round(total / 1024))


def attrs(pairs):
    return " ".join("%s=%s" % (k, quoteattr(v)) for k, v in pairs if v is not None)


def build_plan(p, out, renderer):
    pid = p["id"]
    folder = os.path.join(out, "plans", pid)
    files = {}  # package path -> source file or bytes/str content

    def put(path, content):
        files[path] = content

    motif, background = p["cover"]
    put("cover.png", renderer.art("cover-" + motif, 400, 300, {"BACKGROUND": background}))
    period_xml = []
    segments_xml = []
    index = 0
    for seg_name, activities in p["segments"]:
        acts_xml = []
        for act_name, periods in activities:
            period_xml = []
            for per in periods:
                index += 1
                per_id = "%s-%02d" % (p["short"], index)
                kind = per["kind"]
                thumb = per.get("thumb")
                if thumb is None and kind in THUMBS:
                    thumb = "/img/%s.png" % THUMBS[kind]
                    put(thumb[1:], renderer.art("thumb-" + THUMBS[kind], 240, 180))
                a = [("ID", per_id), ("name", per["title"])]
                if kind == "video":
                    a += [("type", "video"), ("links", "/media/" + per["file"])]
                    put("media/" + per["file"], os.path.join(HERE, "media", per["file"]))
                elif kind == "media":
                    a += [("type", "media"), ("links", "/media/" + per["file"])]
                    put("media/" + per["file"], os.path.join(HERE, "media", per["file"]))
                elif kind == "picture":
                    a += [("type", "picture"), ("links", "/img/%s.png" % per["art"])]
                    put("img/%s.png" % per["art"], renderer.art(per["art"], 800, 600))
                elif kind in ("document", "paper"):
                    folder_name = "doc" if kind == "document" else "paper"
                    a += [("type", kind), ("links", "/%s/%s.html" % (folder_name, per["page"]))]
                    if kind == "document":
                        body = "".join("<p>%s</p>" % escape(t) for t in per["paragraphs"])
                        css = "poem" if per["page"] == "poem" else ""
                        html = page(per["heading"], "<h1>%s</h1><div class=\"%s\">%s</div>" % (
                            escape(per["heading"]), css, body))
                    else:
                        items = "".join("<li>%s</li>" % escape(t) for t in per["items"])
                        html = page(per["heading"], '<h1>%s</h1><ol class="items">%s</ol>' % (
                            escape(per["heading"]), items))
                    put("%s/%s.html" % (folder_name, per["page"]), html)
                elif kind == "webpage":
                    a += [("type", "webpage"), ("links", per["url"])]
                elif kind == "question":
                    a += [("type", "question"), ("questionType", per["qtype"]), ("questionTypeName", per["typeName"]),
                          ("links", "/q")]
                    put("q/%sShow.html" % per_id, show_page(per))
                    put("q/%sAnswer.html" % per_id, answer_page(per))
                elif kind == "interaction":
                    a += [("type", "interaction"), ("questionType", per["qtype"]),
                          ("questionTypeName", per["typeName"]), ("resourceID", "R-" + per_id)]
                    if per["optionCount"] is not None:
                        a += [("optionCount", str(per["optionCount"])), ("answer", per["answer"])]
                    a += [("links", "/interaction/%s.png" % per_id)]
                    put("interaction/%s.png" % per_id,
                        renderer.render("question-" + per_id, question_picture(per), 800, 450))
                elif kind == "unknown":
                    a += [("type", per["type"])]
                else:
                    raise ValueError("unknown period kind " + kind)
                if thumb is not None:
                    a.append(("imgSource", thumb))
                period_xml.append("        <period %s/>" % attrs(a))
            acts_xml.append('      <activity name=%s>\n%s\n      </activity>' % (quoteattr(act_name), "\n".join(period_xml)))
        segments_xml.append('    <segment name=%s>\n%s\n    </segment>' % (quoteattr(seg_name), "\n".join(acts_xml)))

    for missing in p.get("missing", []):
        files.pop(missing, None)

    def content_size(content):
        if isinstance(content, str) and os.path.isfile(content):
            return os.path.getsize(content)
        return len(content.encode("utf-8") if isinstance(content, str) else content)

    # The document names the package's size; the document itself is a small part of it.
    total = sum(content_size(c) for c in files.values()) + 8 * 1024

    root = [("ID", pid), ("imgSource", "/cover.png"), ("versionName", p.get("versionName")),
            ("version", p.get("version")), ("versionDiscribe", p.get("versionDiscribe"))]
    header = [("learnPlanName", p["name"]), ("type", p["type"]), ("channel", stage_name(p["channelCode"])),
              ("grade", volume_name(p)), ("subject", subject_name(p)[2:]), ("textBook", edition_name(p)),
              ("releaseDate", "{{RELEASE_DATE}}"), ("knowledge", p["knowledge"]), ("shareLevel", p["shareLevel"]),
              ("teacher", p["teacher"]), ("size", size_text(total)), ("playCounts", p["playCounts"]),
              ("introduction", p["introduction"])]
    document = ['<?xml version="1.0" encoding="UTF-8"?>',
                "<learnPlan %s>" % attrs(root),
                "  <learnPlanInfo>"]
    document += ["    <%s>%s</%s>" % (k, escape(v), k) for k, v in header]
    document += ["  </learnPlanInfo>", "  <learnPlanBody>"] + segments_xml + ["  </learnPlanBody>", "</learnPlan>", ""]
    files[pid + ".xml"] = "\n".join(document)

    if os.path.exists(folder):
        shutil.rmtree(folder)
    for path, content in files.items():
        target = os.path.join(folder, path)
        if isinstance(content, str) and os.path.isfile(content):
            copy(content, target)
        else:
            write(target, content)

    # Archive order: the folders first (as an archiver lists them), then the files, the plan
    # document last, so that a package is useless until its very last entry has been written.
    paths = sorted(p_ for p_ in files if p_ != pid + ".xml")
    folders = sorted({p_.rsplit("/", 1)[0] + "/" for p_ in paths if "/" in p_})
    entries = folders + paths + [pid + ".xml"]
    return {"id": pid, "name": p["name"], "channelCode": p["channelCode"], "subjectId": p["subjectId"],
            "textBookId": p["textBookId"], "gradeLevelCode": p["gradeLevelCode"],
            "startOffsetMinutes": p["start"], "imgSource": "/%s/cover.png" % pid, "teacher": p["teacher"],
            "folder": "plans/" + pid, "document": pid + ".xml", "packageEntries": entries}


def find(code_path):
    node = catalogue.BASE_DATA
    found = None
    for code in code_path:
        for entry in node:
            if entry[0] == code:
                found = entry
                node = entry[2] if len(entry) > 2 else []
                break
        else:
            raise KeyError("/".join(code_path))
    return found


def stage_name(c):
    return find([c])[1]


def subject_name(p):
    return find([p["channelCode"], p["subjectId"]])[1]


def edition_name(p):
    return find([p["channelCode"], p["subjectId"], p["textBookId"]])[1]


def volume_name(p):
    return find([p["channelCode"], p["subjectId"], p["textBookId"], p["gradeLevelCode"]])[1]


def gbk_json(value):
    return json.dumps(value, ensure_ascii=False, indent=1).encode("gbk")


def build_base_data(out):
    """BaseData.zip: CHANNEL.json, {stage}/SUBJECT.json, {stage}/{subject}/TEXTBOOK.json and
    {stage}/{subject}/{edition}/GRADELEVEL.json under "BaseData/", in GBK. Subject IDs are written as
    JSON numbers and every list carries a key the application does not read, as the server's own
    export does."""
    lists = {"BaseData/CHANNEL.json": [{"ChannelCode": c, "ChannelName": n, "Sort": i + 1}
                                       for i, (c, n, _) in enumerate(catalogue.BASE_DATA)]}
    for c, _, subjects in catalogue.BASE_DATA:
        lists["BaseData/%s/SUBJECT.json" % c] = [{"SubjectID": int(s), "SubjectName": n, "ChannelCode": c}
                                                 for s, n, _ in subjects]
        for s, _, editions in subjects:
            lists["BaseData/%s/%s/TEXTBOOK.json" % (c, s)] = [
                {"TextBookID": t, "TextBookName": n, "SubjectID": s, "ChannelCode": c} for t, n, _ in editions]
            for t, _, volumes in editions:
                lists["BaseData/%s/%s/%s/GRADELEVEL.json" % (c, s, t)] = [
                    {"GradeCode": g, "GradeName": n, "ChannelCode": c, "SubjectID": s, "TextBookID": t}
                    for g, n in volumes]
    target = os.path.join(out, "appdata", "BaseData.zip")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    folders = set()
    for name in lists:
        parts = name.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            folders.add("/".join(parts[:i]) + "/")
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(folders | set(lists)):
            info = zipfile.ZipInfo(name, date_time=(2024, 9, 1, 8, 0, 0))
            if name.endswith("/"):
                info.external_attr = 0o40755 << 16 | 0x10
                z.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o100644 << 16
                z.writestr(info, gbk_json(lists[name]))


def build_web(out, renderer):
    web = os.path.join(out, "web")
    for name in ("lesson.mp4", "lesson.flv", "reading.mp3", "lake.jpg"):
        copy(os.path.join(HERE, "media", name), os.path.join(web, name))
    # Served under a name in capitals too: a link ending in "MP4" opens as a web page.
    copy(os.path.join(HERE, "media", "lesson.mp4"), os.path.join(web, "LESSON.MP4"))
    # Not a real movie: links to "swf" files are refused by the application before anything is loaded.
    write(os.path.join(web, "animation.swf"), b"FWS\x0a" + b"\x00" * 60)
    copy(renderer.art("web-chart", 800, 600), os.path.join(web, "chart.png"))
    for name in ("functions", "author"):
        body = read_source("pages", name + ".html")
        title = body.split("<h1>", 1)[1].split("</h1>", 1)[0]
        write(os.path.join(web, name + ".html"), page(title, body))
    body = read_source("pages", "APP_Mobile.html")
    write(os.path.join(out, "download", "tvr", "APP_Mobile.html"), page("Tavoro 新版本", body))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--rsvg-convert", default="rsvg-convert")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    for sub in ("plans", "web", "appdata", "download"):
        shutil.rmtree(os.path.join(out, sub), ignore_errors=True)
    with tempfile.TemporaryDirectory() as cache:
        renderer = Renderer(args.rsvg_convert, cache)
        plans = [build_plan(p, out, renderer) for p in catalogue.PLANS]
        build_web(out, renderer)
    build_base_data(out)
    with open(os.path.join(out, "catalogue.json"), "w", encoding="utf-8") as f:
        json.dump({"plans": plans}, f, ensure_ascii=False, indent=1)
    with open(os.path.join(out, ".stamp"), "w") as f:
        f.write("%d plans\n" % len(plans))


if __name__ == "__main__":
    main()
