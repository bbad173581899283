# The sample course server's catalogue: the base data (stages, subjects, editions, volumes) and
# the learning plans with their periods. build_content.py turns it into the content folder.
#
# Dates are given as minutes relative to the moment the server starts (negative: in the past), so
# that the plan that has not started yet stays in the future however old the build is.
# "{{SERVER}}" in a web link stands for the server's own base URL, known only once it listens.

MINUTE = 1
HOUR = 60
DAY = 24 * HOUR

# ---------------------------------------------------------------------------------------------
# Base data. Codes follow the server's own scheme (stage C…, subject 1…, edition 2…, volume GO…).
# Subject names carry the stage in their first two characters, which the application drops.
# "明喆版" holds a character outside GB2312 (but inside GBK), as real lists do.

BASE_DATA = [
    ("C0001", "小学", [
        ("10001", "小学语文", [
            ("20001", "启航版", [("GO001", "一年级上册"), ("GO002", "一年级下册")]),
            ("20002", "晨光版", [("GO003", "二年级上册")]),
        ]),
        ("10002", "小学数学", [
            ("20038", "新知版", [("GO004", "三年级上册"), ("GO005", "三年级下册")]),
            ("20039", "明喆版", [("GO004", "三年级上册")]),
        ]),
        ("10003", "小学英语", [
            ("20040", "启航版", [("GO006", "四年级上册")]),
        ]),
    ]),
    ("C0002", "初中", [
        ("10011", "初中语文", [
            ("20011", "晨光版", [("GO007", "七年级上册"), ("GO008", "七年级下册")]),
        ]),
        ("10012", "初中数学", [
            ("20012", "新知版", [("GO007", "七年级上册")]),
        ]),
        ("10013", "初中物理", [
            ("20013", "启航版", [("GO009", "八年级上册")]),
        ]),
    ]),
    ("C0003", "高中", [
        ("10017", "高中数学", [
            ("20003", "新知版", [("GO013", "高一上册"), ("GO014", "高一下册")]),
        ]),
        ("10018", "高中化学", [
            ("20004", "晨光版", [("GO013", "高一上册")]),
        ]),
        ("10019", "高中英语", [
            ("20005", "明喆版", [("GO015", "高二上册")]),
        ]),
    ]),
]

# ---------------------------------------------------------------------------------------------
# Periods. Each helper gives one period as a dict; build_content.py writes its attributes and the
# files it needs into the plan folder.


def video(title, file="lesson.mp4"):
    return {"kind": "video", "title": title, "file": file}


def audio(title, file="reading.mp3"):
    return {"kind": "media", "title": title, "file": file}


def picture(title, art):
    return {"kind": "picture", "title": title, "art": art}


def document(title, page, heading, paragraphs):
    return {"kind": "document", "title": title, "page": page, "heading": heading, "paragraphs": paragraphs}


def paper(title, page, heading, items):
    return {"kind": "paper", "title": title, "page": page, "heading": heading, "items": items}


def weblink(title, url):
    return {"kind": "webpage", "title": title, "url": url}


def unknown(title, type_="flash"):
    return {"kind": "unknown", "title": title, "type": type_}


def page_question(title, qtype, text, options, answer, explanation, type_name=None):
    """A question shown as a web page, with a "Show" page and an "Answer" page of its own."""
    return {"kind": "question", "title": title, "qtype": qtype, "text": text, "options": options,
            "answer": answer, "explanation": explanation, "typeName": type_name}


def interaction(title, qtype, text, options, answer, option_count=None, type_name=None):
    """A question shown as a picture (it has a resource ID); radio and checkbox questions say how
    many options they have."""
    return {"kind": "interaction", "title": title, "qtype": qtype, "text": text, "options": options,
            "answer": answer, "optionCount": option_count, "typeName": type_name}


def letters(n):
    return [chr(ord("A") + i) for i in range(n)]


# ---------------------------------------------------------------------------------------------
# Plans. Every plan: ID, list codes (stage, subject, edition, volume), header texts, the start
# offset, the cover (motif and background) and its segments: [(segment, [(activity, [periods])])].

PLANS = []


def plan(**fields):
    PLANS.append(fields)
    return fields


plan(
    id="0427d593-c8c0-4290-9959-9f8322d3c63e", short="FN",
    channelCode="C0003", subjectId="10017", textBookId="20003", gradeLevelCode="GO013",
    name="函数的概念与表示", type="新授课", teacher="李明老师", start=-3 * DAY, playCounts="128",
    shareLevel="校级共享", versionName="1.0.2", version="1.0",
    knowledge="函数的概念；定义域与值域；函数的三种表示法",
    introduction="本课时包含应用能展示的每一种课时：微课视频、朗读音频、函数图像、讲义、预习单、"
                 "各类外链资源、页面题与互动题。适合先整体浏览一遍。",
    cover=("math", "#bfe3d9"),
    segments=[
        ("课前预习", [
            ("观看与聆听", [
                video("函数概念微课"),
                audio("函数概念朗读"),
                picture("一次函数与二次函数的图像", "pic-function"),
            ]),
            ("阅读", [
                document("函数的概念（讲义）", "concept", "函数的概念", [
                    "设 A、B 是非空的数集，如果按照某种确定的对应关系 f，使对于集合 A 中的任意一个数 x，"
                    "在集合 B 中都有唯一确定的数 f(x) 和它对应，那么就称 f：A→B 为从集合 A 到集合 B 的一个函数。",
                    "x 叫做自变量，x 的取值范围 A 叫做函数的定义域；与 x 的值相对应的 f(x) 的值叫做函数值，"
                    "函数值的集合叫做函数的值域。",
                    "函数的三种表示法：解析法、列表法、图像法。"]),
                paper("函数预习单", "preview", "函数预习单", [
                    "写出函数 y = 2x + 1 在 x = 0、1、2 时的函数值。",
                    "用列表法表示某天 6 时到 18 时每隔 3 小时的气温。",
                    "画出 y = x² 的图像，并说出它的定义域和值域。"]),
            ]),
        ]),
        ("课堂学习", [
            ("外链资源", [
                weblink("外链视频（mp4）", "{{SERVER}}web/lesson.mp4"),
                weblink("外链视频（flv）", "{{SERVER}}web/lesson.flv"),
                weblink("外链动画（swf，系统无法播放）", "{{SERVER}}web/animation.swf"),
                weblink("外链音频（mp3）", "{{SERVER}}web/reading.mp3"),
                weblink("外链图片（jpg）", "{{SERVER}}web/lake.jpg"),
                weblink("外链图片（png）", "{{SERVER}}web/chart.png"),
                weblink("外链网页：生活中的函数", "{{SERVER}}web/functions.html"),
                weblink("外链视频（大写扩展名 MP4，按网页打开）", "{{SERVER}}web/LESSON.MP4"),
                weblink("外链视频（地址带查询，按网页打开）", "{{SERVER}}web/lesson.mp4?from=plan"),
            ]),
            ("其他", [
                unknown("旧版动画课时（应用不认识的类型）"),
            ]),
        ]),
        ("课堂练习", [
            ("页面题", [
                page_question("下列对应关系是函数的是", "radio", "下列从集合 A 到集合 B 的对应关系中，是函数的是（　）",
                              ["A 中每个数对应它的平方根", "A 中每个数对应它的平方", "A 中每个正数对应它的倒数的相反数的平方根",
                               "A 中每个数对应比它大的所有整数"],
                              "B", "每个数的平方唯一确定，其余选项或不唯一，或不存在。", type_name="概念辨析"),
                page_question("函数的表示法", "checkbox", "下列属于函数表示法的有（　）",
                              ["解析法", "列表法", "图像法", "举例法"], "ABC", "函数常用的三种表示法是解析法、列表法和图像法。"),
                page_question("映射与函数", "judge", "函数一定是从非空数集到非空数集的对应。",
                              ["正确", "错误"], "A", "函数的定义域与值域都是非空数集。"),
                page_question("举出生活中的函数", "subjective", "请举出一个生活中的函数例子，并说出它的自变量和函数值。",
                              [], "例如：出租车费用是行驶里程的函数。", "只要对应关系确定、每个自变量对应唯一的值即可。"),
                page_question("填空：定义域", "fill", "函数 y = 1/x 的定义域是________。",
                              [], "{x | x ≠ 0}", "分母不能为 0。"),
            ]),
            ("互动题", [
                interaction("选择正确的图像", "radio", "下面哪一个是 y = x² 的图像？", letters(4), "C", option_count=4),
                interaction("哪些是函数", "checkbox", "下列各式中，y 是 x 的函数的有哪些？", letters(5), "ABE", option_count=5),
                interaction("判断：常数函数", "judge", "y = 3 是函数。", ["正确", "错误"], "A"),
                interaction("说说你的理解", "subjective", "用自己的话说说什么是函数。", [], ""),
                interaction("互动练习（未分类）", "", "观察图像，说出函数的单调区间。", [], ""),
            ]),
        ]),
    ],
)

plan(
    id="3d34d99e-7265-4380-baa8-6afbf66dabac", short="MU",
    channelCode="C0001", subjectId="10002", textBookId="20038", gradeLevelCode="GO004",
    name="两位数乘一位数", type="新授课", teacher="王芳老师", start=-5 * HOUR, playCounts="56",
    shareLevel="区级共享", knowledge="口算乘法；两位数乘一位数的笔算",
    introduction="通过分苹果认识“几个几”，学会两位数乘一位数的口算与笔算。",
    cover=("math", "#fbe3c4"),
    segments=[
        ("新课导入", [
            ("看一看", [
                video("分苹果的故事"),
                picture("三篮苹果", "pic-apples"),
            ]),
        ]),
        ("练习", [
            ("做一做", [
                interaction("一共有多少个苹果", "radio", "每篮 6 个苹果，3 篮一共有多少个？", ["16 个", "18 个", "20 个"], "B",
                            option_count=3),
                interaction("选出得数是 36 的算式", "checkbox", "选出得数是 36 的算式。",
                            ["12×3", "18×2", "9×4", "6×7", "4×9", "13×3"], "ABCE", option_count=6),
                page_question("判断：12×3=36", "judge", "12×3 的积是 36。", ["对", "错"], "A", "12×3 = 36。"),
                paper("课后练习单", "homework", "课后练习单", ["口算：21×3、32×2、14×2。", "笔算：23×4、16×5。"]),
            ]),
        ]),
    ],
)

plan(
    id="6b1f2c3a-5d7e-4f80-9a1b-2c3d4e5f6071", short="CX",
    channelCode="C0001", subjectId="10001", textBookId="20001", gradeLevelCode="GO001",
    name="古诗两首：春晓", type="新授课", teacher="陈静老师", start=-40 * DAY, playCounts="342",
    shareLevel="校级共享", knowledge="古诗朗读；生字：眠、晓、闻、啼",
    introduction="听一听、读一读、看一看，感受春天早晨的美好。",
    cover=("chinese", "#d7ecf2"),
    segments=[
        ("读古诗", [
            ("听读", [
                audio("《春晓》朗读"),
                picture("春天的早晨", "pic-spring"),
                document("《春晓》原文", "poem", "春晓", ["春眠不觉晓，", "处处闻啼鸟。", "夜来风雨声，", "花落知多少。"]),
            ]),
        ]),
        ("说一说", [
            ("想一想", [
                page_question("诗里写了哪些声音", "subjective", "读一读古诗，说说诗里写了哪些声音。", [],
                              "鸟叫声、风声、雨声。", "“啼鸟”是鸟叫，“风雨声”是风声和雨声。"),
                interaction("判断：诗写的是秋天", "judge", "《春晓》写的是秋天的早晨。", ["对", "错"], "B"),
                interaction("“晓”是什么意思", "radio", "“春眠不觉晓”中的“晓”是什么意思？", ["天亮", "知道"], "A",
                            option_count=2),
            ]),
        ]),
    ],
)

plan(
    id="9a8b7c6d-1e2f-4a3b-8c4d-5e6f7a8b9c0d", short="EN",
    channelCode="C0001", subjectId="10003", textBookId="20040", gradeLevelCode="GO006",
    name="Unit 1 My Classroom", type="新授课", teacher="赵敏老师", start=-400 * DAY, playCounts="1024",
    shareLevel="公开", knowledge="classroom, window, board, light, picture, door",
    introduction="Let's learn the words of our classroom and talk about it.",
    cover=("english", "#fbe3c4"),
    segments=[
        ("Let's learn", [
            ("Look and listen", [
                video("Classroom words"),
                audio("Listen and repeat"),
                picture("Our classroom", "pic-classroom"),
                weblink("Picture: a chart (png)", "{{SERVER}}web/chart.png"),
            ]),
        ]),
        ("Let's check", [
            ("Choose", [
                interaction("Which one is the window?", "radio", "Which one is the window?", letters(7), "E",
                            option_count=7),
                page_question("What's in the classroom?", "radio", "What's in the classroom?",
                              ["A board.", "A river.", "A mountain.", "A lake."], "A", "A board is in the classroom."),
            ]),
        ]),
    ],
)

plan(
    id="c4d5e6f7-0819-4a2b-b3c4-d5e6f7081920", short="SB",
    channelCode="C0002", subjectId="10011", textBookId="20011", gradeLevelCode="GO007",
    name="散步", type="阅读课", teacher="周文老师", start=-10 * MINUTE, playCounts="77",
    shareLevel="校级共享", knowledge="叙事散文；细节描写；家庭亲情",
    introduction="阅读课文，体会一家人之间的爱，学习抓住细节描写人物。",
    cover=("chinese", "#fbe3c4"),
    segments=[
        ("阅读", [
            ("读课文", [
                document("课文：散步（节选）", "text", "散步（节选）", [
                    "我们在田野散步：我，我的母亲，我的妻子和儿子。",
                    "母亲本不愿出来的。她老了，身体不好，走远一点儿就觉得很累。",
                    "这样，我们在阳光下，向着那菜花、桑树和鱼塘走去。"]),
                paper("阅读练习", "reading", "阅读练习", [
                    "文中写了哪几个人物？", "“我”为什么决定委屈儿子？", "找出文中描写景物的句子。"]),
                weblink("拓展阅读：作者简介", "{{SERVER}}web/author.html"),
            ]),
        ]),
        ("思考", [
            ("答一答", [
                page_question("散步的人物", "radio", "一起散步的有几个人？", ["两个", "三个", "四个", "五个"], "C",
                              "我、母亲、妻子和儿子，共四个人。"),
                page_question("文中的景物", "checkbox", "文中写到了哪些景物？", ["菜花", "桑树", "鱼塘", "高楼"], "ABC",
                              "课文写了菜花、桑树和鱼塘。"),
                interaction("说说你家的散步", "subjective", "写一写你和家人一起散步的一件事。", [], ""),
            ]),
        ]),
    ],
)

plan(
    id="e1f2a3b4-c5d6-4e7f-8091-a2b3c4d5e6f7", short="SY",
    channelCode="C0002", subjectId="10013", textBookId="20013", gradeLevelCode="GO009",
    name="声音的产生与传播", type="实验课", teacher="孙浩老师", start=-2 * DAY, playCounts="215",
    shareLevel="区级共享", knowledge="声音由物体振动产生；声音的传播需要介质",
    introduction="敲一敲鼓，看一看纸屑的跳动，想一想声音是怎样传到耳朵里的。",
    cover=("physics", "#d7ecf2"),
    segments=[
        ("实验", [
            ("观察", [
                video("鼓面上跳动的纸屑"),
                audio("不同物体发出的声音"),
                picture("声音的传播", "pic-sound"),
                weblink("外链实验视频（mp4）", "{{SERVER}}web/lesson.mp4"),
                weblink("外链实验视频（flv）", "{{SERVER}}web/lesson.flv"),
                weblink("外链录音（mp3）", "{{SERVER}}web/reading.mp3"),
            ]),
        ]),
        ("检测", [
            ("选择", [
                interaction("声音能在哪些物质中传播", "checkbox", "声音能在下列哪些物质中传播？（选出所有正确的）",
                            ["空气", "水", "钢铁", "木头", "真空", "玻璃", "泥土", "油", "冰", "石头"], "ABCDFGHIJ",
                            option_count=10),
                interaction("声音在哪种物质中传得最快", "radio", "声音在下列物质中传播得最快的是",
                            ["空气", "水", "钢铁", "木头", "真空", "棉花", "油", "酒精"], "C", option_count=8),
                interaction("哪些现象说明声音由振动产生", "checkbox", "下列现象中，能说明声音是由物体振动产生的有",
                            letters(9), "ACEG", option_count=9),
            ]),
        ]),
    ],
)

plan(
    id="5f6e7d8c-9b0a-4c1d-a2e3-f4a5b6c7d8e9", short="YL",
    channelCode="C0002", subjectId="10012", textBookId="20012", gradeLevelCode="GO007",
    name="有理数的加法", type="新授课", teacher="吴婷老师", start=3 * DAY, playCounts="0",
    shareLevel="校级共享", knowledge="有理数加法法则",
    introduction="这节课三天后开始。开始前，课程卡片上显示“…后开始”，点开只会看到提示。",
    cover=("math", "#d7ecf2"),
    segments=[
        ("新课", [
            ("学习", [
                video("有理数加法法则"),
                page_question("计算 (-3)+5", "radio", "(-3) + 5 = （　）", ["-8", "-2", "2", "8"], "C",
                              "异号两数相加，取绝对值较大的加数的符号。"),
            ]),
        ]),
    ],
)

plan(
    id="a0b1c2d3-e4f5-4607-8899-aabbccddeeff", short="WZ",
    channelCode="C0003", subjectId="10018", textBookId="20004", gradeLevelCode="GO013",
    name="物质的分类", type="新授课", teacher="郑凯老师", start=-1 * DAY, playCounts="12",
    shareLevel="校级共享", versionName="1.1.0", version="2.1",
    versionDiscribe="支持三维分子模型课时与课堂投票。",
    knowledge="纯净物与混合物；单质与化合物",
    introduction="这份学案用了更新的学案格式（1.1.0），应用会提示升级。",
    cover=("chemistry", "#bfe3d9"),
    segments=[
        ("新课", [
            ("学习", [
                video("物质的分类"),
                page_question("属于混合物的是", "radio", "下列物质属于混合物的是（　）", ["氧气", "空气", "水", "铁"], "B",
                              "空气由多种气体组成。"),
            ]),
        ]),
    ],
)

plan(
    id="b7c8d9e0-f1a2-4b3c-9d4e-5f6a7b8c9d0e", short="RT",
    channelCode="C0003", subjectId="10019", textBookId="20005", gradeLevelCode="GO015",
    name="Reading and Thinking：走进英语阅读的世界", type="阅读课", teacher="钱丽老师", start=-7 * DAY,
    playCounts="64", shareLevel="公开", versionName="1.0.0", version="1.0",
    knowledge="skimming; scanning; main idea",
    introduction="A reading lesson with questions of every kind; its question periods carry names of their own.",
    cover=("english", "#bfe3d9"),
    segments=[
        ("Before reading", [
            ("Predict", [
                document("Reading: A Day at the Lake", "lake", "A Day at the Lake", [
                    "Last Sunday, Lily and her friends went to the lake near their town.",
                    "They rowed a small boat, watched the sunset and took many photos.",
                    "It was the best day of their summer holiday."]),
                weblink("Photo of the lake (jpg)", "{{SERVER}}web/lake.jpg"),
            ]),
        ]),
        ("While reading", [
            ("Check", [
                interaction("Main idea", "radio", "What is the passage mainly about?", letters(10), "B",
                            option_count=10, type_name="主旨大意"),
                interaction("True or false options", "checkbox", "Which of the two sentences are true?",
                            ["They rowed a boat.", "It rained all day."], "A", option_count=2, type_name="细节理解"),
                interaction("Who went to the lake", "radio", "Who went to the lake with Lily?", letters(6), "D",
                            option_count=6, type_name="细节理解"),
                page_question("When did they go?", "radio", "When did they go to the lake?",
                              ["Last Saturday.", "Last Sunday.", "This morning.", "Next week."], "B",
                              "The first sentence says: Last Sunday.", type_name="细节理解"),
                page_question("Write a title", "subjective", "Write another title for the passage.", [],
                              "For example: Our Best Summer Day.", "Any title that sums up the passage.",
                              type_name="写作"),
            ]),
        ]),
    ],
)

# A plan with faults a teacher should fix, to show what tavoro-inspect reports and how the
# application copes: its package lacks the answer page of one question, one thumbnail and one
# document page.
plan(
    id="d2e3f4a5-b6c7-4d8e-9f00-112233445566", short="PS",
    channelCode="C0001", subjectId="10001", textBookId="20002", gradeLevelCode="GO003",
    name="课件检查示例：拍手歌", type="识字课", teacher="陈静老师", start=-12 * DAY, playCounts="9",
    shareLevel="校内", knowledge="识字：孔、雀、锦、鸡",
    introduction="这份学案故意缺少几个文件，用来演示检查工具报告的问题和应用的默认图片。",
    cover=("chinese", "#bfe3d9"),
    missing=["img/missing.png", "doc/absent.html", "q/PS-03Answer.html"],
    segments=[
        ("识字", [
            ("读一读", [
                audio("《拍手歌》朗读"),
                {"kind": "document", "title": "课文：拍手歌（缺少页面）", "page": "absent", "heading": "拍手歌",
                 "paragraphs": ["你拍一，我拍一，动物世界很新奇。"], "thumb": "/img/missing.png"},
                page_question("“雀”字有几画", "radio", "“雀”字一共有几画？", ["9 画", "10 画", "11 画", "12 画"], "C",
                              "雀：11 画。"),
            ]),
        ]),
    ],
)

# A series of short practice plans for one volume, so that its list has a second page.
for n, numeral in enumerate(["一", "二", "三", "四", "五", "六"], start=1):
    plan(
        id="f0000000-0000-4000-8000-00000000000%d" % n, short="KS%d" % n,
        channelCode="C0001", subjectId="10002", textBookId="20038", gradeLevelCode="GO004",
        name="口算练习（%s）" % numeral, type="练习课", teacher="王芳老师", start=-(7 * n + 1) * DAY,
        playCounts=str(10 * n), shareLevel="校内", knowledge="两位数乘一位数口算",
        introduction="每天五分钟的口算练习，第 %d 组。" % n,
        cover=("practice", ["#bfe3d9", "#fbe3c4", "#d7ecf2"][n % 3]),
        segments=[
            ("练习", [
                ("口算", [
                    picture("数一数", "pic-apples"),
                    interaction("口算：%d×3" % (10 + n), "radio", "%d×3 = ？" % (10 + n),
                                [str(3 * (10 + n) + d) for d in (-3, 0, 3, 6)], "B", option_count=4),
                    page_question("判断：%d×2=%d" % (10 + n, 2 * (10 + n)), "judge",
                                  "%d×2 的积是 %d。" % (10 + n, 2 * (10 + n)), ["对", "错"], "A", "按口算法则计算。"),
                ]),
            ]),
        ],
    )
