#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into fuzz/corpus/<target>/seed-*.

Run from the source tree after a build (it reads the sample server's built content for the plan
documents and the base data package): python3 fuzz/make-seeds.py [BUILD_DIR]. Inputs that
scripts/fuzz adds have other names and are left alone.
"""
import io
import json
import os
import struct
import sys
import urllib.parse
import zipfile

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, 'build')
content = os.path.join(build, 'tools', 'sampleserver', 'content')
corpus = os.path.join(top, 'fuzz', 'corpus')


def put(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(folder, 'seed-' + name), 'wb') as f:
        f.write(data)


def ecma_escape(text):
    out = []
    for unit in struct.unpack('<%dH' % (len(text.encode('utf-16-le')) // 2), text.encode('utf-16-le')):
        c = chr(unit) if unit < 128 else ''
        if c and (c.isalnum() or c in '@*_+-./'):
            out.append(c)
        elif unit < 256:
            out.append('%%%02X' % unit)
        else:
            out.append('%%u%04X' % unit)
    return ''.join(out)


def plan_documents():
    plans = os.path.join(content, 'plans')
    docs = {}
    for plan in sorted(os.listdir(plans)):
        with open(os.path.join(plans, plan, plan + '.xml'), encoding='utf-8') as f:
            docs[plan] = f.read()
    return docs


docs = plan_documents()
small = {k: v for k, v in docs.items() if not k.startswith('f0000000') or k.endswith('1')}

# --- course list answers: as the server sends them, and plain JSON ---------------------------------
entry = {"LearnPlanId": "5f6e7d8c", "LearnPlanName": "有理数的加法", "imgSource": "/cover.png",
         "startDate": "2024-08-30 10:20:30.0", "SubjectId": "10012"}
lists = {
    'plain': {"learnplanlist": [entry], "resource": "http://127.0.0.1:8765/res"},
    'empty': {"learnplanlist": [], "resource": ""},
    'numbers': {"learnplanlist": [{"LearnPlanId": 12, "LearnPlanName": 1.5e3, "imgSource": None,
                                   "startDate": True}], "resource": -0.25},
    'nested': {"resource": {"a": [1, {"b": None}]}, "learnplanlist": [[], "x", {"LearnPlanId": "y"}]},
    'future': {"learnplanlist": [dict(entry, startDate="2030-01-01 00:00:00.0")]},
}
for name, value in lists.items():
    text = json.dumps(value, ensure_ascii=False)
    put('courselist', name, text)
    put('courselist', name + '-answer', '"' + ecma_escape(text) + '"')
put('courselist', 'escapes', '{"learnplanlist":[{"LearnPlanName":"a\\"b\\\\c\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00"}]}')
put('courselist', 'duplicates', '{"learnplanlist":[{"LearnPlanId":"1"}],"learnplanlist":[{"LearnPlanId":"2","LearnPlanId":"3"}]}')
put('courselist', 'bom', '\ufeff{"learnplanlist":[]}')
put('courselist', 'deep', '{"resource":' + '[' * 1030 + ']' * 1030 + '}')

# --- plan documents and detail answers --------------------------------------------------------------
for plan, xml in small.items():
    put('coursedetail', plan[:8], xml.replace('{{RELEASE_DATE}}', '2024-08-30 10:20:30.0'))
first = next(iter(small.values())).replace('{{RELEASE_DATE}}', '2024-08-30 10:20:30.0')
answer = json.dumps({"resource": "http://127.0.0.1:8765/res", "planurl": "http://127.0.0.1:8765/p.zip",
                     "planxml": first}, ensure_ascii=False)
put('coursedetail', 'answer', '"' + ecma_escape(answer) + '"')
put('coursedetail', 'newer', '<learnPlan ID="x" versionName="9.0.0" version="9" versionDiscribe="new"/>')
put('coursedetail', 'nested', '<learnPlan ID="n"><segment><segment><activity><activity><period ID="p" '
    'type="video" links="/v.mp4"/></activity></activity></segment></segment></learnPlan>')
put('coursedetail', 'gbk', '<?xml version="1.0" encoding="GBK"?><learnPlan ID="g"><learnPlanName>'.encode()
    + '喆'.encode('gbk') + b'</learnPlanName></learnPlan>')
put('coursedetail', 'malformed', '<learnPlan ID="m"><segment></learnPlan>')

# --- the library: folder tree descriptions --------------------------------------------------------
plan_xml = small[next(iter(small))].replace('\n', '\\n')
pid = next(iter(small))
put('library', 'plan', 'f .learnPlanDocs/%s/%s.xml\t%s\nf .learnPlanDocs/%s/img/a.png\tpng\n' % (pid, pid, plan_xml, pid))
put('library', 'moves', 'f .learnPlanDocs/a_m/a.xml\t<learnPlan ID="a"/>\nf .learnPlanDocs/a/a.xml\t<learnPlan ID="a">'
    '<learnPlanName>old</learnPlanName></learnPlan>\nf .learnPlanDocs/_m/x.xml\t<x/>\nd .learnPlanDocs/empty\n')
put('library', 'junk', 'f .learnPlanDocs/file.txt\tjunk\nd .learnPlanStaging/partial-abc/d\n'
    'f .learnPlanStaging/partial-abc.old/x\ty\nf .learnPlanDocs/other/b.xml\t<learnPlan ID="c"/>\n')
put('library', 'links', 'l .learnPlanDocs/plan\t@/plan\nl .learnPlanDocs/plan_m\t@/plan_m\n'
    'l .learnPlanDocs/secret\t@/secret.txt\nd .learnPlanDocs/p\nl .learnPlanDocs/p/p.xml\t@/plan/plan.xml\n'
    'l .learnPlanStaging\t@\n')
put('library', 'linked-library', 'l .learnPlanDocs\t@\n')

# --- packages: small ZIP archives -----------------------------------------------------------------
def zip_bytes(entries, compression=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', compression) as z:
        for name, data, *extra in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 9, 1, 8, 0, 0))
            info.compress_type = compression
            if extra:
                info.external_attr = extra[0] << 16
            z.writestr(info, data)
    return out.getvalue()

put('package', 'plan', zip_bytes([('img/a.png', b'\x89PNG....'), ('doc/page.html', '<p>页</p>'),
                                  (pid + '.xml', small[pid].encode())]))
put('package', 'stored', zip_bytes([('a/', b''), ('a/b.txt', b'bee'), ('plan.xml', b'<learnPlan ID="plan"/>')],
                                   zipfile.ZIP_STORED))
put('package', 'escapes', zip_bytes([('../evil.txt', b'x'), ('/abs.txt', b'x'), ('a\\b.txt', b'x'),
                                     ('c:/d.txt', b'x'), ('ok/./../../up.txt', b'x'), ('fine.txt', b'x')]))
put('package', 'symlink', zip_bytes([('link', b'/etc/passwd', 0o120777), ('dev', b'x', 0o020644),
                                     ('real.txt', b'real')]))
put('package', 'duplicates', zip_bytes([('same.txt', b'one'), ('same.txt', b'two'), ('same.txt/x', b'three'),
                                        ('empty.txt', b'')]))
# A name in GBK without the UTF-8 flag, as old archivers write it: a two-byte stand-in name is
# replaced by the two GBK bytes of 喆 (same length, so the headers stay right).
gbk = io.BytesIO()
with zipfile.ZipFile(gbk, 'w', zipfile.ZIP_STORED) as z:
    z.writestr(zipfile.ZipInfo('Qz.txt', date_time=(2024, 9, 1, 8, 0, 0)), b'gbk name')
put('package', 'gbk-name', gbk.getvalue().replace(b'Qz', '喆'.encode('gbk')))
put('package', 'not-a-zip', b'PK\x03\x04 not really')

# --- base data --------------------------------------------------------------------------------------
with open(os.path.join(content, 'appdata', 'BaseData.zip'), 'rb') as f:
    put('basedata', 'sample', f.read())
def gb(value):
    return json.dumps(value, ensure_ascii=False).encode('gb18030')
put('basedata', 'small', zip_bytes([
    ('BaseData/CHANNEL.json', gb([{"channelCode": "C0001", "channelName": "小学"}, {"channelCode": "../x"}])),
    ('BaseData/C0001/SUBJECT.json', gb([{"subjectID": 10001, "subjectName": "语文"}])),
    ('BaseData/C0001/10001/TEXTBOOK.json', gb([{"textBookID": "20001", "textBookName": "明喆版"}])),
    ('BaseData/C0001/10001/20001/GRADELEVEL.json', gb([{"gradeCode": "1", "gradeName": "一年级上册"}])),
    ('outside.txt', b'not base data'), ('BaseData/../escape.txt', b'x')]))
put('basedata', 'broken-lists', zip_bytes([('BaseData/CHANNEL.json', b'{"not": "an array"}'),
                                           ('BaseData/C0001/SUBJECT.json', b'\xff\xfe\x00')]))

# --- store files ----------------------------------------------------------------------------------
user = {"$type": "model.vo.UserVO", "userID": "alice", "userName": "Alice", "userImg": None,
        "userSubject": "10001",
        "channel": {"$type": "model.vo.ChannelVO", "channelCode": "C0001", "channelName": "小学"},
        "grade": {"$type": "model.vo.GradeVO", "gradeCode": "1", "gradeName": "一年级上册"},
        "historyClass": [{"$type": "model.vo.ClassItemVO", "id": "p1", "title": "第一课", "imgSource": "",
                          "releaseDate": "3天前", "size": "1MB"}],
        "userSubjectArray": [{"$type": "model.vo.UserSubjectVO", "subjectID": "10001"}]}
put('store', 'user', json.dumps({"format": 1, "entries": {"user": user}}, ensure_ascii=False, indent=4))
put('store', 'unknown-field', '{"format":1,"entries":{"user":{"$type":"model.vo.UserVO","userID":"old","unknown":1}}}')
put('store', 'unknown-type', '{"format":1,"entries":{"user":{"$type":"model.vo.Nothing"}}}')
put('store', 'wrong-format', '{"format":2,"entries":{}}')
put('store', 'empty-entries', '{"format":1,"entries":{}}')
put('store', 'torn', json.dumps({"format": 1, "entries": {"user": user}})[:150])
put('store', 'types', '{"format":1,"entries":{"user":{"$type":"model.vo.UserVO","userID":5,"channel":"x",'
    '"historyClass":{"a":1},"grade":null}}}')

# --- escape codec -------------------------------------------------------------------------------------
put('escape', 'text', '选A B+/@*_-.%u9009%41%zz%%e9%80%89')
put('escape', 'pairs', '😀 \u00ff\u0100 ~!#$^&()=')
put('escape', 'units', '\ud83d\ude00'.encode('utf-16-le', 'surrogatepass') + '\udc00x'.encode('utf-16-le', 'surrogatepass'))

# --- relative dates: 8 bytes now, 1 byte zone, the text -----------------------------------------------
def dates(name, seconds, zone, text):
    put('dates', name, struct.pack('<q', seconds) + bytes([zone]) + text.encode())
dates('shanghai', 1725177600, 1, '2024-08-30 10:20:30.0')
dates('future', 1725177600, 2, '2030-01-01 00:00:00.0')
dates('berlin-autumn', 1729989000, 2, '2024-10-27 01:10:00.0')
dates('seconds', 1725177600, 0, '2024-09-01 08:00:00.0')
dates('bad', 1725177600, 3, '2024-13-45 99:99:99.0')

# --- version files: own version, then the file ------------------------------------------------------
put('version', 'sample', '1.0.0\n{"updateContent":"新版本","updateUrl":"http://x/APP_Mobile.html","verNum":"1.0.1"}')
put('version', 'older', '2.1\n{"verNum":"1.9.9.9"}')
put('version', 'odd', ' 1.x.3 \n{"verNum":103,"updateContent":null}')
put('version', 'notobject', '1.0.0\n["verNum"]')
