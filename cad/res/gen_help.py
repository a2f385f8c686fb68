#!/usr/bin/env python3
"""Writes Tevara7's help pages from the resource data.

    gen_help.py <data folder> <output folder>

Output: index.html (the contents: the main menu's commands by pop-up),
keys.html (the accelerator keys and the key commands), and topics/<id>.html,
one page per command id, which the program opens for a command's help id.
Pages are UTF-8 HTML; nothing but the data folder is read.
"""
import html
import os
import sys

STYLE = """<style>
body { font-family: sans-serif; margin: 1.5em; max-width: 60em; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.4em; }
table { border-collapse: collapse; } td, th { border: 1px solid #bbb; padding: 2px 8px; }
th { background: #eee; text-align: left; } .id { color: #777; font-size: 0.85em; }
</style>"""


def page(title, body, up=""):
    nav = ('<p><a href="%sindex.html">目次</a> | <a href="%skeys.html">キー操作</a></p>'
           % (up, up))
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
            status, _, tip = cells[3].partition("\\n")
            cmds[int(cells[0])] = {
                "name": cells[1],
                "menu": "" if cells[2] == "-" else cells[2],
                "status": status if status != "-" else "",
                "tip": tip,
            }
    return cmds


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


def main():
    data, out = sys.argv[1], sys.argv[2]
    cmds = read_commands(os.path.join(data, "commands.tsv"))
    keys = read_accelerators(os.path.join(data, "accelerators.tsv"))
    menu = read_main_menu(os.path.join(data, "menus.txt"))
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

    for cid, c in sorted(cmds.items()):
        parts = []
        if c["status"]:
            parts.append("<p>%s</p>" % html.escape(c["status"]))
        if c["menu"]:
            parts.append("<p>メニュー: %s</p>" % html.escape(plain(c["menu"])))
        if cid in keys_of:
            parts.append("<p>キー: %s</p>" % html.escape(", ".join(keys_of[cid])))
        parts.append('<p class="id">コマンド番号 %d</p>' % cid)
        write(os.path.join(out, "topics", "%d.html" % cid),
              page(title_of(cid), "".join(parts), up="../"))

    # The contents last: the build takes it as the mark of a complete run.
    body = ["<p>Tevara7 のコマンドをメニューの順に示します。"
            "コマンドの実行中に F1 キーを押すと、そのコマンドのページが開きます。</p>"]
    for text, ids in menu:
        body.append("<h2>%s</h2><ul>" % html.escape(plain(text)))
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
