#!/usr/bin/python3
"""Compiles the resource data of cad/res/data into C++ tables.

Usage: gen_res.py <data folder> <output .cpp>

Every text is emitted twice, as UTF-8 (for Qt) and as CP932 bytes (for the model and the
engine).  The data are checked on the way: an id defined twice with different meanings, a
text that CP932 cannot hold, a menu item or button naming an unknown command, or a command
naming an unknown prompt stops the build with a message.
"""
import os
import re
import sys


class DataError(Exception):
    pass


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            n = text[i + 1]
            out.append({'n': '\n', 't': '\t', 'r': '\r', '\\': '\\', '"': '"'}.get(n, '\\' + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def c_bytes(data):
    """A C++ string literal holding exactly these bytes (octal escapes never run on)."""
    parts = []
    for b in data:
        ch = chr(b)
        if ch == '"' or ch == '\\':
            parts.append('\\' + ch)
        elif 32 <= b < 127 and ch != '?':
            parts.append(ch)
        else:
            parts.append('\\%03o' % b)
    return '"' + ''.join(parts) + '"'


def texts(text, where):
    try:
        cp = text.encode('cp932')
    except UnicodeEncodeError as e:
        raise DataError(f'{where}: text cannot be written in CP932: {text!r} ({e})')
    return c_bytes(text.encode('utf-8')), c_bytes(cp), len(text.encode('utf-8')), len(cp)


def sv(text, where):
    u, c, lu, lc = texts(text, where)
    return f'std::string_view({u}, {lu})', f'std::string_view({c}, {lc})'


def data_lines(path):
    with open(path, encoding='utf-8') as f:
        for no, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            yield no, line


def read_commands(path):
    cmds = {}
    for no, line in data_lines(path):
        f = line.split('\t')
        where = f'{os.path.basename(path)}:{no}'
        if len(f) != 9:
            raise DataError(f'{where}: expected 9 fields, found {len(f)}')
        cid = int(f[0])
        rec = dict(id=cid, name=unescape(f[1]), menu='' if f[2] == '-' else unescape(f[2]),
                   string=unescape(f[3]), family=int(f[4]), strip=int(f[5]), prompt=int(f[6]),
                   handler='' if f[7] == '-' else f[7],
                   invented=[] if f[8] == '-' else f[8].split(','), where=where)
        if cid in cmds and cmds[cid] != rec:
            raise DataError(f'{where}: command {cid} defined twice ({cmds[cid]["where"]})')
        cmds[cid] = rec
    return cmds


def read_strings(path):
    strs = {}
    for no, line in data_lines(path):
        f = line.split('\t')
        where = f'{os.path.basename(path)}:{no}'
        if len(f) != 3 or f[2] not in ('given', 'invented'):
            raise DataError(f'{where}: expected id, text and given|invented')
        sid = int(f[0])
        if sid in strs and strs[sid][0] != unescape(f[1]):
            raise DataError(f'{where}: string {sid} defined twice with different texts')
        strs[sid] = (unescape(f[1]), f[2] == 'invented', where)
    return strs


ITEM_RE = re.compile(r'^ITEM (\d+)(?: "((?:[^"\\]|\\.)*)")?$')
POPUP_RE = re.compile(r'^POPUP "((?:[^"\\]|\\.)*)"$')
MENU_RE = re.compile(r'^MENU (\d+)(?: (.+))?$')


def read_menus(path, cmds):
    menus = []
    seen = {}
    cur = None
    stack = None
    for no, line in data_lines(path):
        where = f'{os.path.basename(path)}:{no}'
        body = line.lstrip(' ')
        indent = len(line) - len(body)
        if indent % 2:
            raise DataError(f'{where}: odd indentation')
        depth = indent // 2
        m = MENU_RE.match(body)
        if m and depth == 0:
            mid = int(m.group(1))
            if mid in seen:
                raise DataError(f'{where}: menu {mid} defined twice ({seen[mid]})')
            seen[mid] = where
            cur = dict(id=mid, name=(m.group(2) or '').strip(), items=[])
            stack = [cur['items']]
            menus.append(cur)
            continue
        if cur is None or depth < 1 or depth > len(stack):
            raise DataError(f'{where}: item outside a menu or nested too deep')
        del stack[depth:]
        parent = stack[depth - 1]
        if body == 'SEPARATOR':
            parent.append(dict(kind='sep', id=0, text=''))
            continue
        m = POPUP_RE.match(body)
        if m:
            node = dict(kind='popup', id=0, text=unescape(m.group(1)), items=[])
            parent.append(node)
            stack.append(node['items'])
            continue
        m = ITEM_RE.match(body)
        if not m:
            raise DataError(f'{where}: cannot read {body!r}')
        iid = int(m.group(1))
        if m.group(2) is not None:
            text = unescape(m.group(2))
        else:
            if iid not in cmds:
                raise DataError(f'{where}: item {iid} has no text and names no command')
            text = cmds[iid]['name']
        if iid >= 32768 and iid not in cmds:
            raise DataError(f'{where}: item {iid} names no command')
        parent.append(dict(kind='item', id=iid, text=text))
    return menus


def read_accels(path, cmds):
    out = []
    seen = {}
    mods = {'Ctrl': 1, 'Shift': 2, 'Alt': 4}
    for no, line in data_lines(path):
        where = f'{os.path.basename(path)}:{no}'
        f = line.split('\t')
        if len(f) != 5:
            raise DataError(f'{where}: expected 5 fields')
        table, key, mod, cmd = int(f[0]), f[1], f[2], int(f[3])
        m = 0
        if mod != '-':
            for part in mod.split('+'):
                if part not in mods:
                    raise DataError(f'{where}: unknown modifier {part}')
                m |= mods[part]
        k = (table, key, m)
        if k in seen and seen[k] != cmd:
            raise DataError(f'{where}: key {key} of table {table} bound twice')
        seen[k] = cmd
        if cmd >= 32768 and cmd not in cmds:
            raise DataError(f'{where}: accelerator names unknown command {cmd}')
        out.append((table, key, m, cmd))
    return out


def read_toolbars(path, cmds):
    bars = []
    for no, line in data_lines(path):
        where = f'{os.path.basename(path)}:{no}'
        body = line.strip()
        m = re.match(r'^TOOLBAR (\d+) (\d+) "([^"]*)"$', body)
        if m:
            bars.append(dict(res=int(m.group(1)), bar=int(m.group(2)), text=m.group(3), buttons=[]))
            continue
        if not bars:
            raise DataError(f'{where}: button outside a tool bar')
        if body == 'SEPARATOR':
            bars[-1]['buttons'].append(0)
            continue
        m = re.match(r'^BUTTON (\d+)$', body)
        if not m or int(m.group(1)) not in cmds:
            raise DataError(f'{where}: bad button {body!r}')
        bars[-1]['buttons'].append(int(m.group(1)))
    return bars


KINDS = ['button', 'check', 'radio', 'combo', 'droplist', 'edit', 'spin', 'static']


def read_strips(path):
    strips = []
    seen = {}
    for no, line in data_lines(path):
        where = f'{os.path.basename(path)}:{no}'
        body = line.strip()
        m = re.match(r'^STRIP (\d+)$', body)
        if m:
            sid = int(m.group(1))
            if sid in seen:
                raise DataError(f'{where}: strip {sid} defined twice ({seen[sid]})')
            seen[sid] = where
            strips.append(dict(id=sid, controls=[]))
            continue
        m = re.match(r'^CONTROL (\w+) (\d+) "((?:[^"\\]|\\.)*)" (-?\d+) (-?\d+) (\d+) (\d+)$', body)
        if not m or not strips or m.group(1) not in KINDS:
            raise DataError(f'{where}: cannot read {body!r}')
        ctl = dict(kind=m.group(1), id=int(m.group(2)), text=unescape(m.group(3)),
                   rect=tuple(int(m.group(i)) for i in range(4, 8)))
        if any(c['id'] == ctl['id'] for c in strips[-1]['controls']):
            raise DataError(f'{where}: control {ctl["id"]} twice in strip {strips[-1]["id"]}')
        strips[-1]['controls'].append(ctl)
    return strips


def owner_of(handler):
    cls = handler.split('::')[0]
    return {'CDrawView': 'View', 'CDrawDoc': 'Document', 'CMainFrame': 'Frame',
            'CDrawApp': 'Application'}.get(cls, 'None')


def generate(data, out):
    cmds = read_commands(os.path.join(data, 'commands.tsv'))
    strs = read_strings(os.path.join(data, 'strings.tsv'))
    menus = read_menus(os.path.join(data, 'menus.txt'), cmds)
    accels = read_accels(os.path.join(data, 'accelerators.tsv'), cmds)
    bars = read_toolbars(os.path.join(data, 'toolbars.txt'), cmds)
    strips = read_strips(os.path.join(data, 'strips.txt'))

    # One string table: prompts and messages, then the commands' own strings.
    table = {}
    for sid, (text, inv, where) in strs.items():
        table[sid] = (text, where)
    for cid, c in cmds.items():
        if cid in table and table[cid][0] != c['string']:
            raise DataError(f'{c["where"]}: string {cid} also defined at {table[cid][1]}')
        table[cid] = (c['string'], c['where'])
    for cid, c in cmds.items():
        if c['prompt'] and c['prompt'] not in table:
            raise DataError(f'{c["where"]}: prompt {c["prompt"]} of command {cid} is not in the string table')
    strip_ids = {s['id'] for s in strips}
    for cid, c in cmds.items():
        if c['strip'] and c['strip'] not in strip_ids:
            raise DataError(f'{c["where"]}: strip {c["strip"]} of command {cid} is not defined')

    w = []
    w.append('// Generated by cad/res/gen_res.py from cad/res/data.  Do not edit.')
    w.append('#include "cad/res/res_tables.h"')
    w.append('namespace tv::res::detail {')
    w.append('using std::string_view;')

    w.append('const StringEntry kStrings[] = {')
    for sid in sorted(table):
        u, c = sv(table[sid][0], table[sid][1])
        w.append(f'  {{{sid}u, {u}, {c}}},')
    w.append('};')
    w.append(f'const std::size_t kStringCount = {len(table)};')

    w.append('const CommandInfo kCommands[] = {')
    for cid in sorted(cmds):
        c = cmds[cid]
        nu, nc = sv(c['name'], c['where'])
        mu, mc = sv(c['menu'], c['where'])
        flags = 0
        for i, f in enumerate(('name', 'menu', 'string')):
            if f in c['invented']:
                flags |= 1 << i
        w.append(f'  {{{cid}u, {nu}, {nc}, {mu}, {mc}, {c["family"]}u, {c["strip"]}u, {c["prompt"]}u, '
                 f'string_view("{c["handler"]}"), CommandOwner::{owner_of(c["handler"])}, {flags}u}},')
    w.append('};')
    w.append(f'const std::size_t kCommandCount = {len(cmds)};')

    # Menus: every sibling list is contiguous in kMenuItems; a pop-up points at its children.
    nodes = []

    def place(items):
        first = len(nodes)
        for it in items:
            nodes.append(it)
        for k, it in enumerate(items):
            if it['kind'] == 'popup':
                it['_first'] = place(it['items'])
        return first

    menu_rows = []
    for m in menus:
        first = place(m['items'])
        menu_rows.append((m['id'], m['name'], first, len(m['items'])))
    w.append('const MenuItem kMenuItems[] = {')
    for n in nodes:
        u, c = sv(n['text'], 'menus.txt')
        kind = {'item': 'Item', 'popup': 'Popup', 'sep': 'Separator'}[n['kind']]
        first = n.get('_first', 0)
        count = len(n['items']) if n['kind'] == 'popup' else 0
        w.append(f'  {{MenuItemKind::{kind}, {n["id"]}u, {u}, {c}, {first}u, {count}u}},')
    if not nodes:
        w.append('  {}')
    w.append('};')
    w.append('const MenuRow kMenus[] = {')
    for mid, name, first, count in sorted(menu_rows):
        u, _ = sv(name, 'menus.txt')
        w.append(f'  {{{mid}u, {u}, {first}u, {count}u}},')
    w.append('};')
    w.append(f'const std::size_t kMenuCount = {len(menu_rows)};')

    w.append('const Accelerator kAccelerators[] = {')
    for table_id, key, mods, cmd in accels:
        w.append(f'  {{{table_id}u, string_view("{key}"), {mods}u, {cmd}u}},')
    w.append('};')
    w.append(f'const std::size_t kAcceleratorCount = {len(accels)};')

    buttons = []
    bar_rows = []
    for b in bars:
        bar_rows.append((b['res'], b['bar'], b['text'], len(buttons), len(b['buttons'])))
        buttons.extend(b['buttons'])
    w.append('const unsigned kToolBarButtons[] = {' + ', '.join(f'{x}u' for x in buttons) + '};')
    w.append('const ToolBarRow kToolBars[] = {')
    for res, bar, text, first, count in bar_rows:
        u, c = sv(text, 'toolbars.txt')
        w.append(f'  {{{res}u, {bar}u, {u}, {c}, {first}u, {count}u}},')
    w.append('};')
    w.append(f'const std::size_t kToolBarCount = {len(bar_rows)};')

    ctl_rows = []
    strip_rows = []
    for s in sorted(strips, key=lambda s: s['id']):
        strip_rows.append((s['id'], len(ctl_rows), len(s['controls'])))
        ctl_rows.extend(s['controls'])
    w.append('const StripControl kStripControls[] = {')
    for c in ctl_rows:
        u, cp = sv(c['text'], 'strips.txt')
        x, y, cw, ch = c['rect']
        w.append(f'  {{ControlKind::{c["kind"].capitalize()}, {c["id"]}u, {u}, {cp}, {x}, {y}, {cw}, {ch}}},')
    w.append('};')
    w.append('const StripRow kStrips[] = {')
    for sid, first, count in strip_rows:
        w.append(f'  {{{sid}u, {first}u, {count}u}},')
    w.append('};')
    w.append(f'const std::size_t kStripCount = {len(strip_rows)};')
    w.append('}  // namespace tv::res::detail')

    text = '\n'.join(w) + '\n'
    old = None
    if os.path.exists(out):
        with open(out, encoding='utf-8') as f:
            old = f.read()
    if old != text:
        with open(out, 'w', encoding='utf-8') as f:
            f.write(text)


def main():
    if len(sys.argv) != 3:
        print('usage: gen_res.py <data folder> <output .cpp>', file=sys.stderr)
        return 2
    try:
        generate(sys.argv[1], sys.argv[2])
    except DataError as e:
        print(f'gen_res.py: {e}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
