#!/usr/bin/env python3
"""Writes Tevara7's help pages from the resource data.

    gen_help.py <data folder> <output folder> <getting-started page>

Output: index.html (the contents: the main menu's commands by pop-up),
keys.html (the accelerator keys and the key commands), getting-started.html
(the first steps, written by hand: its body with {{<command id>}} marks for
links to command pages), and topics/<id>.html, one page per command id,
which the program opens for a command's help id.  A command's page holds
its own texts from the tables: name, status text and tip, menu, the
prompts it shows in order, the controls of its option strips and its keys.
The prompts and strips come from command_steps.tsv beside the
getting-started page, recorded by running the commands (test_commands,
HelpSteps); a command not in it shows the first prompt and the strip of its
table row.  Pages are UTF-8 HTML; nothing but the data folder and the two
files of the help folder is read.
"""
import html
import os
import re
import sys

STYLE = """<style>
body { font-family: sans-serif; margin: 1.5em; max-width: 60em; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.4em; }
table { border-collapse: collapse; } td, th { border: 1px solid #bbb; padding: 2px 8px; }
th { background: #eee; text-align: left; } .id { color: #777; font-size: 0.85em; }
</style>"""


def page(title, body, up=""):
    nav = ('<p><a href="%sindex.html">目次</a> | <a href="%sgetting-started.html">はじめに</a>'
           ' | <a href="%skeys.html">キー操作</a></p>' % (up, up, up))
    return ('<!DOCTYPE html>\n<html lang="ja"><head><meta charset="utf-8">'
            '<title>%s - Tevara7 ヘルプ</title>%s</head><body>%s<h1>%s</h1>%s</body></html>\n'
            % (html.escape(title), STYLE, nav, html.escape(title), body))


def plain(text):
    """A menu text without its mnemonic and accelerator part."""
    text = text.split("\\t")[0]
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "&":
            if i + 1 < len(text) and text[i + 1] == "&":
                out.append("&")
                i += 2
                continue
            if text[i + 1:i + 2] and text[i - 1:i] == "(" and text[i + 2:i + 3] == ")":
                # "(&X)" drops whole.
                out.pop()
                i += 3
                continue
            i += 1
            continue
        out.append(c)
        i += 1
    return "".join(out).strip()


def read_commands(path):
    cmds = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.rstrip("\n").split("\t")
            if len(cells) < 4 or not cells[0].isdigit():
                continue
            texts = cells[3].split("\\n")
            status = texts[0]
            cmds[int(cells[0])] = {
                "name": cells[1],
                "menu": "" if cells[2] == "-" else cells[2],
                "status": status if status != "-" else "",
                "tip": texts[1] if len(texts) > 1 else "",
                "strip": int(cells[5]) if len(cells) > 5 and cells[5].isdigit() else 0,
                "prompt": int(cells[6]) if len(cells) > 6 and cells[6].isdigit() else 0,
            }
    return cmds


def read_strings(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.rstrip("\n").split("\t")
            if len(cells) >= 2 and cells[0].isdigit():
                table[int(cells[0])] = cells[1]
    return table


# The strip's command button: its caption is the running command's name.
COMMAND_BUTTON = 1385


def read_strips(path):
    """{template id: [(control id, kind, caption)]} in tab order."""
    strips, current = {}, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            words = raw.strip().split(" ", 3)
            if words[0] == "STRIP" and len(words) > 1:
                current = strips.setdefault(int(words[1]), [])
            elif words[0] == "CONTROL" and current is not None and len(words) == 4:
                m = re.match(r'"([^"]*)"', words[3])
                ident = words[2].split(" ", 1)
                current.append((int(ident[0]) if ident[0].isdigit() else 0, words[1],
                                 m.group(1) if m else ""))
    return strips


def read_steps(path):
    """{command id: ([prompt ids], [strip ids])} in the order the command
    shows them; empty when the file is missing."""
    steps = {}
    if not os.path.exists(path):
        return steps
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.rstrip("\n").split("\t")
            ids = lambda cell: [int(x) for x in cell.split(",") if x.strip()]
            steps[int(cells[0])] = (ids(cells[1]) if len(cells) > 1 else [],
                                    ids(cells[2]) if len(cells) > 2 else [])
    return steps


# What the option strip's kinds of control are called on a command's page.
KINDS = {
    "button": "ボタン", "check": "チェック", "radio": "選択", "combo": "数値入力",
    "droplist": "リスト", "edit": "入力", "static": "表示",
}


def read_accelerators(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.rstrip("\n").split("\t")
            if len(cells) >= 4 and cells[0] == "128" and cells[3].isdigit():
                mods = "" if cells[2] == "-" else cells[2] + "+"
                rows.append((mods + cells[1], int(cells[3])))
    return rows


def read_main_menu(path):
    """[(popup text, [command ids])] of menu 128, nested pop-ups flattened."""
    popups, inside, current = [], False, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("MENU "):
                inside = line.split()[1] == "128"
                continue
            if not inside or not line.strip() or line.lstrip().startswith("#"):
                continue
            indent = len(line) - len(line.lstrip(" "))
            words = line.strip().split(" ", 2)
            if words[0] == "POPUP" and indent == 2:
                current = (line.strip()[6:].strip('"'), [])
                popups.append(current)
            elif words[0] == "ITEM" and current is not None:
                current[1].append(int(words[1]))
    return popups


def read_command_groups(path):
    """[(group name, [command ids])] of the command groups (the command
    tree's tabs and the draw menu): the menus of the file's first section."""
    groups, current = [], None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("# ---- further"):
                break
            if line.startswith("MENU "):
                words = line.split(" ", 2)
                current = (words[2] if len(words) > 2 else words[1], [])
                groups.append(current)
            elif current is not None and line.strip().startswith("ITEM "):
                cid = int(line.split()[1])
                if cid not in current[1]:
                    current[1].append(cid)
    return groups


def main():
    data, out, started = sys.argv[1], sys.argv[2], sys.argv[3]
    cmds = read_commands(os.path.join(data, "commands.tsv"))
    strings = read_strings(os.path.join(data, "strings.tsv"))
    strips = read_strips(os.path.join(data, "strips.txt"))
    keys = read_accelerators(os.path.join(data, "accelerators.tsv"))
    menu = read_main_menu(os.path.join(data, "menus.txt"))
    groups = read_command_groups(os.path.join(data, "menus.txt"))
    steps = read_steps(os.path.join(os.path.dirname(started), "command_steps.tsv"))
    group_of = {}
    for name, ids in groups:
        for cid in ids:
            group_of.setdefault(cid, name)
    keys_of = {}
    for key, cid in keys:
        keys_of.setdefault(cid, []).append(key)

    os.makedirs(os.path.join(out, "topics"), exist_ok=True)

    def title_of(cid):
        c = cmds[cid]
        return plain(c["menu"]) or c["name"]

    def link(cid, up=""):
        if cid not in cmds:
            return html.escape(str(cid))
        return '<a href="%stopics/%d.html">%s</a> <span class="id">(%d)</span>' % (
            up, cid, html.escape(title_of(cid)), cid)

    rows = ["<tr><th>キー</th><th>コマンド</th></tr>"]
    rows.extend("<tr><td>%s</td><td>%s</td></tr>" % (html.escape(k), link(cid))
                for k, cid in keys)
    body = ("<p>メインウィンドウのショートカット キーです。数字キーと英字キー (Shift 付きも) には"
            "コマンドを割り付けられます。</p><table>%s</table>" % "".join(rows))
    write(os.path.join(out, "keys.html"), page("キー操作", body))

    menu_of = {}
    for text, ids in menu:
        for cid in ids:
            menu_of.setdefault(cid, plain(text))

    for cid, c in sorted(cmds.items()):
        parts = []
        if c["status"]:
            parts.append("<p>%s</p>" % html.escape(c["status"]))
        rows = []
        if c["name"] != title_of(cid):
            rows.append(("名前", html.escape(c["name"])))
        if c["tip"]:
            rows.append(("ツールチップ", html.escape(c["tip"])))
        if c["menu"]:
            where = menu_of.get(cid)
            rows.append(("メニュー", html.escape(
                (where + " > " if where else "") + plain(c["menu"]))))
        if cid in group_of:
            rows.append(("コマンドツリー", html.escape(group_of[cid] + " > " + title_of(cid))))
        if cid in keys_of:
            rows.append(("キー", html.escape(", ".join(keys_of[cid]))))
        if rows:
            parts.append("<table>%s</table>" % "".join(
                "<tr><th>%s</th><td>%s</td></tr>" % r for r in rows))
        if cid in steps:
            prompt_ids, strip_ids = steps[cid]
        else:
            prompt_ids = [c["prompt"]] if c["prompt"] in strings else []
            strip_ids = [c["strip"]] if c["strip"] else []
        prompts = [strings[p] for p in prompt_ids if p in strings]
        if prompts:
            parts.append("<h2>操作の手順</h2><p>ステータスバーに次の指示が順に表示されます。</p><ol>%s</ol>"
                         % "".join("<li>%s</li>" % html.escape(p) for p in prompts))
        controls = []
        for strip in strip_ids:
            for ctl_id, k, t in strips.get(strip, []):
                # The command button shows the running command's name.
                text = c["name"] if ctl_id == COMMAND_BUTTON else plain(t)
                if text and (k, text) not in controls:
                    controls.append((k, text))
        if controls:
            parts.append("<h2>コントロールバー</h2><p>コマンドの実行中、コントロールバーに次の項目が並びます。</p>"
                         "<table><tr><th>項目</th><th>種類</th></tr>%s</table>" % "".join(
                             "<tr><td>%s</td><td>%s</td></tr>" % (html.escape(t), KINDS.get(k, k))
                             for k, t in controls))
        parts.append('<p class="id">コマンド番号 %d</p>' % cid)
        write(os.path.join(out, "topics", "%d.html" % cid),
              page(title_of(cid), "".join(parts), up="../"))

    # The first steps: the hand-written body, its marks made links.
    with open(started, encoding="utf-8") as f:
        text = f.read()
    first_title = re.search(r"<!--\s*title:\s*(.*?)\s*-->", text)

    def mark(m):
        cid = int(m.group(1))
        if cid not in cmds:
            raise SystemExit("getting-started page: no command %d" % cid)
        return '<a href="topics/%d.html">%s</a>' % (cid, html.escape(title_of(cid)))
    body = re.sub(r"\{\{(\d+)\}\}", mark, text)
    write(os.path.join(out, "getting-started.html"),
          page(first_title.group(1) if first_title else "はじめに", body))

    # The contents last: the build takes it as the mark of a complete run.
    body = ["<p>はじめて使うときは <a href=\"getting-started.html\">はじめに (部屋の図面を描く)</a> を"
            "ご覧ください。</p>"
            "<p>Tevara7 のコマンドをメニューの順に示します。"
            "コマンドの実行中に F1 キーを押すと、そのコマンドのページが開きます。</p>"]
    for text, ids in menu:
        body.append("<h2>%s</h2><ul>" % html.escape(plain(text)))
        body.extend("<li>%s</li>" % link(cid) for cid in ids)
        body.append("</ul>")
    body.append("<h2>作図・編集 (コマンドツリー)</h2>"
                "<p>左のコマンドツリーのグループごとに、作図と編集のコマンドを示します。</p>")
    for name, ids in groups:
        body.append("<h3>%s</h3><ul>" % html.escape(name))
        body.extend("<li>%s</li>" % link(cid) for cid in ids)
        body.append("</ul>")
    write(os.path.join(out, "index.html"), page("目次", "".join(body)))


def write(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


if __name__ == "__main__":
    main()
